/*
 * Creates the test program's single QApplication on first call, offscreen unless QT_QPA_PLATFORM
 * is already set, and applies UseDesktopFont to it.
 */
#include "TestApp.h"

#include "widgets/AppFont.h"

#include <QApplication>
#include <cstdlib>

QApplication& TestApp() {
    // QApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* created = new QApplication(argc, argv);
        UseDesktopFont(*created);
        return created;
    }();
    return *app;
}
