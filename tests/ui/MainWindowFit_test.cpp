// The main window's smallest size fits a laptop's 1366 x 768 screen at 100 % and a 1920 x 1080
// screen at 150 % (Qt's scale factor, or fonts at 144 dpi), task bar and window frame included,
// and at that size no control is squeezed below its own minimum: the pages scroll instead.
// Each scale needs its own application, so each case runs this program again as a probe.
#include "StartupFixture.h"
#include "fmMain.h"
#include "widgets/SpinButton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

const char* const ProbeVariable = "VIRELM_FIT_PROBE";

// Saves the main window's current page for a look when VIRELM_RENDER_DIR names a folder:
// "main-<size>-<page>-<scale>.png", scale the Qt scale factor or the font dpi.
void Render(const char* size, int page) {
    const char* dir = std::getenv("VIRELM_RENDER_DIR");
    if (dir == nullptr)
        return;
    const QString scale =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR")
        : qEnvironmentVariableIsSet("QT_FONT_DPI")   ? qEnvironmentVariable("QT_FONT_DPI") + "dpi"
                                                     : QString("1");
    EXPECT_TRUE(fmMain->grab().save(QString("%1/main-%2-%3-%4.png").arg(dir).arg(size).arg(page).arg(scale)));
}

// Run only as the probe of a case below: shows the main window at its minimum size, checks that
// every control keeps its own minimum and lies inside the window, and prints
// "minimum <width> <height> <device pixel ratio>" (logical pixels).
class MainWindowFitProbe : public TStartup {};

TEST_F(MainWindowFitProbe, PrintsTheMinimum) {
    if (!qEnvironmentVariableIsSet(ProbeVariable))
        GTEST_SKIP() << "run by the MainWindowFit cases";
    Start(255);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fmMain));
    const QSize minimum = fmMain->minimumSize();
    fmMain->resize(minimum);
    for (int page = 0; page < fmMain->MainPageControl->count(); ++page) {
        fmMain->MainPageControl->setCurrentIndex(page);
        QApplication::processEvents();
        ASSERT_EQ(fmMain->size(), minimum);
        Render("min", page);
        for (QWidget* w : fmMain->findChildren<QWidget*>()) {
            if (w->window() != fmMain || !w->isVisible() || w->objectName().startsWith("qt_"))
                continue;
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) &&
                !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QListWidget*>(w))
                continue;
            // Sizes fixed by the design (the channel lists, the spin buttons' arrows) are no squeeze.
            const bool fixed = w->minimumSize() == w->maximumSize() ||
                               dynamic_cast<TSpinButton*>(w->parentWidget()) != nullptr;
            SCOPED_TRACE(page);
            SCOPED_TRACE(w->objectName().toStdString() + " " + w->accessibleName().toStdString());
            if (!fixed) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width());
                EXPECT_GE(w->height(), w->minimumSizeHint().height());
            }
            const QRect inWindow(w->mapTo(fmMain, QPoint(0, 0)), w->size());
            // A page's control may lie outside its scrolled view, never outside the page's content.
            QWidget* scrolled = nullptr;
            for (auto* area : fmMain->findChildren<QScrollArea*>())
                if (area->widget() != nullptr && area->widget()->isAncestorOf(w))
                    scrolled = area->widget();
            if (scrolled != nullptr)
                EXPECT_TRUE(scrolled->rect().contains(QRect(w->mapTo(scrolled, QPoint(0, 0)), w->size())));
            else
                EXPECT_TRUE(fmMain->rect().contains(inWindow));
        }
    }
    // The fixed lists and grids that do not scroll show every row whole.
    for (QAbstractItemView* view : fmMain->findChildren<QAbstractItemView*>()) {
        if (view->window() != fmMain || view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            continue;
        const int rows = view->model()->rowCount();
        ASSERT_GT(rows, 0) << view->objectName().toStdString();
        const QRect last = view->visualRect(view->model()->index(rows - 1, 0));
        EXPECT_LE(last.bottom(), view->viewport()->height() - 1) << view->objectName().toStdString();
    }
    // The synchronisation lamps and their captions keep their places inside the group's frame,
    // off its title, apart from each other, at every font size.
    QGroupBox* group = fmMain->gbMSync;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect frame =
        group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group);
    const QRect title =
        group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    std::vector<QRect> placed;
    for (QWidget* w : group->findChildren<QWidget*>()) {
        const QRect r = w->geometry();
        SCOPED_TRACE(w->objectName().toStdString() + " at " + std::to_string(r.y()) + "+" +
                     std::to_string(r.height()) + ", frame " + std::to_string(frame.y()) + "+" +
                     std::to_string(frame.height()));
        EXPECT_TRUE(frame.adjusted(1, 1, -1, -1).contains(r));
        EXPECT_FALSE(title.intersects(r));
        for (const QRect& other : placed)
            EXPECT_FALSE(other.intersects(r));
        placed.push_back(r);
    }
    EXPECT_TRUE(fmMain->SyncNotebook->currentWidget()->rect().contains(fmMain->gbMSync->geometry()));
    fmMain->resize(fmMain->sizeHint()); // the designed size
    for (int page = 0; page < fmMain->MainPageControl->count(); ++page) {
        fmMain->MainPageControl->setCurrentIndex(page);
        QApplication::processEvents();
        Render("designed", page);
    }
    std::cout << "minimum " << minimum.width() << " " << minimum.height() << " " << fmMain->devicePixelRatioF()
              << std::endl;
}

struct FitCase;
void PrintTo(const FitCase& c, std::ostream* os);

struct FitCase {
    const char* name;
    const char* variable; // environment of the probe; nullptr: none
    const char* value;
    QSize screen;     // device pixels
    double scale;     // the desktop's scale: task bar and window frame grow with it
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class MainWindowFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(MainWindowFit, TheSmallestWindowFitsTheScreen) {
    const FitCase& c = GetParam();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_SCALE_FACTOR");
    env.remove("QT_FONT_DPI");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert(ProbeVariable, "1");
    if (c.variable != nullptr)
        env.insert(c.variable, c.value);
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                {"--gtest_filter=MainWindowFitProbe.PrintsTheMinimum"});
    ASSERT_TRUE(probe.waitForFinished(120000));
    const QString output = QString::fromUtf8(probe.readAll());
    ASSERT_EQ(probe.exitCode(), 0) << output.toStdString();
    const QRegularExpressionMatch m =
        QRegularExpression(R"(minimum (\d+) (\d+) ([0-9.]+))").match(output);
    ASSERT_TRUE(m.hasMatch()) << output.toStdString();
    const double ratio = m.captured(3).toDouble();
    const QSize device(int(std::ceil(m.captured(1).toInt() * ratio)), int(std::ceil(m.captured(2).toInt() * ratio)));

    // A task bar of 30 pixels at 100 %; a frame of a 30-pixel title bar and 4-pixel borders.
    const int taskBar = int(std::lround(30 * c.scale));
    const QSize frame(int(std::lround(8 * c.scale)), int(std::lround(34 * c.scale)));
    const QSize outer = device + frame;
    EXPECT_LE(outer.width(), c.screen.width());
    EXPECT_LE(outer.height(), c.screen.height() - taskBar) << "window " << outer.width() << "x" << outer.height();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MainWindowFit,
    ::testing::Values(FitCase{"laptop_100", nullptr, nullptr, QSize(1366, 768), 1.0},
                      FitCase{"full_hd_scale_150", "QT_SCALE_FACTOR", "1.5", QSize(1920, 1080), 1.5},
                      FitCase{"full_hd_144_dpi", "QT_FONT_DPI", "144", QSize(1920, 1080), 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
