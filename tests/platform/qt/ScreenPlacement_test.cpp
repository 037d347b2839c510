// Placement of windows inside the screen's available area, and of message boxes over their owner.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "TestQApp.h"
#include "platform/Services.h"
#include "platform/qt/QtMessageService.h"
#include "platform/qt/ScreenPlacement.h"

namespace {

// A small desktop away from the origin (a second monitor, a task bar on the left and top).
const QRect Area(100, 50, 800, 600);

class ScreenPlacement : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureTestQApp(); }
    void SetUp() override {
        Previous = platform::SetScreenAreaSource([](const QPoint&) { return Area; });
    }
    void TearDown() override { platform::SetScreenAreaSource(std::move(Previous)); }

    platform::ScreenAreaSource Previous;
};

struct KeepCase {
    const char* name;
    QRect start;
    QSize minimum;
    QRect expected; // client area; the windows have no frame
};

void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.name;
}

class KeepOnScreen : public ScreenPlacement, public ::testing::WithParamInterface<KeepCase> {};

// The least move that brings the window in; a window larger than the area shrinks to it, never
// below its minimum, and then shows its top-left corner.
TEST_P(KeepOnScreen, MovesAndShrinksTheWindowIntoTheArea) {
    const KeepCase& c = GetParam();
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setMinimumSize(c.minimum);
    window.setGeometry(c.start);
    platform::KeepOnScreen(&window);
    EXPECT_EQ(window.geometry(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepOnScreen,
    ::testing::Values(KeepCase{"inside", QRect(200, 100, 300, 200), {}, QRect(200, 100, 300, 200)},
                      KeepCase{"touching_the_corner", QRect(600, 450, 300, 200), {}, QRect(600, 450, 300, 200)},
                      KeepCase{"over_the_right_edge", QRect(700, 100, 300, 200), {}, QRect(600, 100, 300, 200)},
                      KeepCase{"over_the_bottom", QRect(200, 500, 300, 200), {}, QRect(200, 450, 300, 200)},
                      KeepCase{"left_of_and_above", QRect(0, 0, 300, 200), {}, QRect(100, 50, 300, 200)},
                      KeepCase{"larger_than_the_area", QRect(50, 20, 1000, 700), {}, QRect(100, 50, 800, 600)},
                      KeepCase{"minimum_wider_than_the_area", QRect(300, 300, 900, 300), QSize(900, 100),
                               QRect(100, 300, 900, 300)}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame counts: a shown, framed window ends with its whole frame inside the area.
TEST_F(ScreenPlacement, TheFrameLiesInsideTheArea) {
    QWidget window;
    window.resize(400, 300);
    window.move(Area.right() - 100, Area.bottom() - 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    platform::KeepOnScreen(&window);
    const QRect frame = window.frameGeometry();
    EXPECT_NE(frame, window.geometry());
    EXPECT_TRUE(Area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
    EXPECT_EQ(frame.right(), Area.right());
    EXPECT_EQ(frame.bottom(), Area.bottom());
}

TEST_F(ScreenPlacement, CentresOnTheAnchor) {
    QWidget anchor(nullptr, Qt::Window | Qt::FramelessWindowHint);
    anchor.setGeometry(200, 100, 400, 300);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(200, 100);
    platform::CentreOn(&window, &anchor);
    // Centre of the anchor: (200 + 599) / 2, (100 + 399) / 2.
    EXPECT_EQ(window.pos(), QPoint(399 - 100, 249 - 50));
}

// A message box stands over the centre of the active window, moved inside the screen where that
// window is partly off it.
TEST_F(ScreenPlacement, MessageBoxesOpenOverTheirOwnerInsideTheScreen) {
    platform::QtMessageService service;
    const struct {
        const char* name;
        QPoint owner;
        bool centred;
    } cases[] = {{"owner inside", QPoint(200, 150), true}, {"owner half off", QPoint(-200, -150), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        owner.resize(400, 300);
        owner.move(c.owner);
        owner.show();
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &owner; }, 5000));
        // Answers the box once it is shown, after noting where it stands.
        QRect box;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (shown == nullptr || !shown->isVisible())
                return;
            answer.stop();
            box = shown->frameGeometry();
            shown->button(QMessageBox::Ok)->click();
        });
        answer.start(10);
        service.show(platform::MessageKind::Warning, "Проверка положения окна сообщения");
        ASSERT_TRUE(box.isValid());
        EXPECT_TRUE(Area.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        if (c.centred) {
            EXPECT_LE((box.center() - owner.frameGeometry().center()).manhattanLength(), 2);
        }
    }
}

} // namespace
