#include "ProgramEntry.h"

#include "AppWindows.h"
#include "CmdLine.h"
#include "FftPlanner.h"
#include "fmMain.h"
#include "platform/ConsoleMessageService.h"
#include "platform/ExePath.h"
#include "platform/Services.h"
#include "platform/qt/QtServices.h"
#include "widgets/AppFont.h"
#include "widgets/QtTranslation.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// Test runs without a desktop: VIRELM_TEST_MESSAGES=stderr writes the message boxes to stderr
// instead of showing them; VIRELM_TEST_CLOSE_MS=n closes the main window n ms after start-up,
// through its normal close, after writing its caption to stdout ("caption: " + text): as an
// operator would, it first dismisses a modal box that is open then (its Esc answer) and closes
// only once the main window's first show has returned and no modal box is open, so the
// shutdown never runs inside a box that a start-up step is waiting on;
// VIRELM_TEST_TIMES=1 writes to stdout when the main window's first show (the start-up) has
// ended ("shown: " + t) and when that test close is requested ("close: " + t), t in seconds of
// the monotonic clock (CLOCK_MONOTONIC), for the shutdown benchmark.
bool ConsoleMessages() {
    const char* value = std::getenv("VIRELM_TEST_MESSAGES");
    return value != nullptr && std::string(value) == "stderr";
}

std::optional<int> CloseAfterMs() {
    const char* value = std::getenv("VIRELM_TEST_CLOSE_MS");
    if (value == nullptr)
        return std::nullopt;
    bool ok = false;
    const int ms = QString(value).toInt(&ok);
    return ok && ms >= 0 ? std::optional<int>(ms) : std::nullopt;
}

bool PrintTimes() {
    const char* value = std::getenv("VIRELM_TEST_TIMES");
    return value != nullptr && std::string(value) == "1";
}

void PrintTime(const char* what) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%s: %lld.%09ld\n", what, static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stdout);
}

// The test close (VIRELM_TEST_CLOSE_MS); lives on the GUI thread for the whole message loop.
class TTestClose {
  public:
    explicit TTestClose(bool times) : times_(times) {}

    // Due time reached: dismisses an open modal box and tries again from the loop that runs
    // after it, or closes the main window once its show has returned.
    void Due() {
        due_ = true;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close(); // a box without an Esc answer refuses the close
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog != nullptr && dialog->isVisible())
                dialog->reject();
            if (!modal->isVisible())
                QTimer::singleShot(0, fmMain, [this] { Due(); });
            return;
        }
        if (!shown_ || closed_)
            return; // Shown() closes
        closed_ = true;
        std::printf("caption: %s\n", fmMain->windowTitle().toUtf8().constData());
        if (times_)
            PrintTime("close");
        std::fflush(stdout);
        fmMain->close();
    }

    // The main window's first show has returned.
    void Shown() {
        shown_ = true;
        if (due_)
            QTimer::singleShot(0, fmMain, [this] { Due(); });
    }

  private:
    bool times_;
    bool due_ = false;
    bool shown_ = false;
    bool closed_ = false;
};

} // namespace

int RunProgram(QApplication& app) {
    platform::ConsoleMessageService console; // outlives the services, which restore the default
    platform::QtServices services("VIRELMM");
    UseDesktopFont(app);
    InstallQtTranslation(app); // without it Qt's own texts stay English
    if (ConsoleMessages())
        platform::SetMessageService(&console);

    std::vector<std::string> args;
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i)
        args.push_back(arguments[i].toStdString());
    const TCmdLine cmd = ParseCmdLine(args);
    if (!cmd.Valid) {
        platform::Messages().error(cmd.Error);
        return 0;
    }

    app.setQuitOnLastWindowClosed(false); // the main window's close ends the program
    // The displays' transforms: measured plans made off this thread, wisdom kept in the folder.
    TFftPlanner planner({platform::ExePath() + TFftPlanner::WisdomFileName, true, {}});
    TFftPlanner::Install(&planner);
    CreateWindows();
    fmMain->DevNum = cmd.DeviceNum;
    const bool times = PrintTimes();
    TTestClose testClose(times);
    const std::optional<int> closeMs = CloseAfterMs();
    if (closeMs)
        QTimer::singleShot(*closeMs, fmMain, [&testClose] { testClose.Due(); });
    fmMain->show();
    if (times)
        PrintTime("shown");
    if (closeMs)
        testClose.Shown();
    const int code = app.exec();
    DestroyWindows();
    return code;
}
