// The QApplication of a Qt services test program: made by the first test suite that needs it,
// kept to the program's end.
#pragma once

#include <QApplication>

inline void EnsureTestQApp() {
    static int argc = 1;
    static char name[] = "platform_qt_test";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}
