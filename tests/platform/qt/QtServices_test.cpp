/*
 * Tests QtServices, which installs Qt-backed global services for its lifetime and restores the
 * earlier ones when destroyed. Message requests made from another thread are shown as message
 * boxes on the main thread, and a timer answers each box. Invoker calls from other threads run on
 * the main thread. They are served by a running Qt event loop or by waitAndServe while the main
 * thread waits for readers. A quit requested before exec sets exec's result, and toQtFilter turns
 * "name|pattern" pairs into Qt filter strings.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "TestQApp.h"
#include "platform/Services.h"
#include "platform/qt/QtServices.h"

using namespace std::chrono_literals;

namespace {

class QtServicesTest : public ::testing::Test {
  protected:
    // One QApplication serves the whole suite.
    static void SetUpTestSuite() { EnsureTestQApp(); }

    // Presses OK on the next message box shown, remembering its text, icon and thread.
    void answerNextBox() {
        // The timer belongs to the main thread and polls every 10 ms, since a shown box blocks in
        // its own loop; it deletes itself after pressing OK once.
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shownText = box->text().toStdString();
            shownIcon = box->icon();
            shownOnMain = QThread::currentThread() == qApp->thread();
            buttons = box->buttons().size();
            box->button(QMessageBox::Ok)->click();
            timer->deleteLater();
        });
        timer->start(10);
    }

    std::string shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    bool shownOnMain = false;
    int buttons = 0;
};

TEST_F(QtServicesTest, BoxFromAReaderThreadIsShownOnTheMainThread) {
    platform::QtServices services;
    answerNextBox();
    std::atomic<bool> returned{false};
    std::thread reader([&] {
        // The call blocks the reader until the box is closed, so returned turns true only after OK
        // is pressed.
        platform::Messages().error("Не удалось подключить разделяемую память для канала №3");
        returned = true;
    });
    QEventLoop loop;
    QTimer poll;
    // A local loop keeps the main thread processing events, which both shows the reader's box and
    // fires the answering timer.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (returned)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    reader.join();
    EXPECT_EQ(shownText, "Не удалось подключить разделяемую память для канала №3");
    EXPECT_EQ(shownIcon, QMessageBox::Critical);
    EXPECT_TRUE(shownOnMain);
    // The error box offers OK alone.
    EXPECT_EQ(buttons, 1);
}

TEST_F(QtServicesTest, ReaderCallsAreServedWhileTheMainThreadWaitsForReaders) {
    platform::QtServices services;
    answerNextBox(); // the box runs its own loop inside the served call
    std::atomic<bool> ended{false};
    std::thread::id ranOn;
    std::thread reader([&] {
        // invoke runs the function on the main thread; ranOn shows which thread that was.
        platform::Invoker().invoke([&] { ranOn = std::this_thread::get_id(); });
        platform::Messages().warning("Ошибка отключения от общей памяти");
        ended = true;
        // Wakes the waiting main thread so it sees ended without sitting out the rest of the 1000
        // ms.
        platform::Invoker().notify();
    });
    // No event loop runs here; each waitAndServe serves pending calls for up to one second, and
    // the message box itself runs inside one of them.
    while (!ended)
        services.invoker().waitAndServe(1000ms);
    reader.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(shownText, "Ошибка отключения от общей памяти");
    EXPECT_EQ(shownIcon, QMessageBox::Warning);
}

TEST_F(QtServicesTest, EventLoopServesInvokedCalls) {
    platform::QtServices services;
    std::atomic<int> done{0};
    std::thread reader([&] {
        for (int i = 0; i < 50; ++i)
            platform::Invoker().invoke([&] { ++done; });
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done == 50)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    reader.join();
    EXPECT_EQ(done.load(), 50);
}

TEST_F(QtServicesTest, QuitAskedBeforeTheLoopEndsItWithTheCode) {
    platform::QtServices services;
    // The code is kept until the loop starts; exec then ends at once with 3.
    platform::Exit().requestQuit(3);
    EXPECT_EQ(QApplication::exec(), 3);
}

TEST_F(QtServicesTest, ServicesAreRestoredAfterwards) {
    platform::MessageService* before = &platform::Messages();
    {
        platform::QtServices services;
        // Inside the scope the Qt message service replaces the earlier one.
        EXPECT_NE(&platform::Messages(), before);
    }
    EXPECT_EQ(&platform::Messages(), before);
}

TEST(QtDialogService, FiltersInTheSystemsFormBecomeQtFilters) {
    EXPECT_EQ(platform::QtDialogService::toQtFilter("Configuration|*.cfg"), "Configuration (*.cfg)");
    // Each name|pattern pair becomes "name (pattern)", pairs are joined with ";;", and ';' between
    // patterns becomes a space.
    EXPECT_EQ(platform::QtDialogService::toQtFilter("Executable|*.exe|All|*"), "Executable (*.exe);;All (*)");
    EXPECT_EQ(platform::QtDialogService::toQtFilter("Tables|*.bit;*.txt"), "Tables (*.bit *.txt)");
    EXPECT_EQ(platform::QtDialogService::toQtFilter(""), "");
}

} // namespace
