// The windows of the program and the main window's design, before any board or setting exists.
#include "AppWindows.h"
#include "MainGlobals.h"
#include "MyLedRect.h"
#include "TestApp.h"
#include "fmDEC.h"
#include "fmDECMDescrmbl.h"
#include "fmDMX.h"
#include "fmHelp.h"
#include "fmHistogramm.h"
#include "fmInfo.h"
#include "fmMRSDescrmbl.h"
#include "fmMain.h"
#include "fmOptions.h"
#include "fmPUInfo.h"
#include "fmPanorama.h"
#include "fmRS.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"
#include "fmVerInf.h"
#include "frmDevParam.h"
#include "platform/FixedDecimalSeparator.h"
#include "platform/Services.h"
#include "widgets/PaintBox.h"
#include "widgets/Timer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test builds all windows with the decimal separator pinned to a comma, and restores the
// previous separator source once they are freed.
class Windows : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        // The source is set before CreateWindows because the main window's create step reads the
        // separator. The lamp test checks it through DecSeparator.
        old = platform::SetDecimalSeparatorSource(&comma);
        CreateWindows();
    }
    void TearDown() override {
        DestroyWindows();
        platform::SetDecimalSeparatorSource(old);
    }

    platform::FixedDecimalSeparator comma{U','};
    platform::DecimalSeparatorSource* old = nullptr;
};

TEST_F(Windows, CreatedInOrderWithNamesAndCaptions) {
    // The rows are listed in creation order, so a row's index is its expected offset from fmMain.
    const std::tuple<TForm*, const char*, const char*> windows[] = {
        {fmMain, "fmMain", "ВИРЕЛ-М V2.2"},
        {fmOptions, "fmOptions", "Настройки"},
        {fmDMX, "fmDMX", "Демультиплексор"},
        {fmInfo, "fmInfo", " Информация"},
        {fmVectDiag, "fmVectDiag", "Векторная диаграмма"},
        {fmPanorama, "fmPanorama", "Панорама"},
        {fmSpectr, "fmSpectr", "Спектр"},
        {fmHistogramm, "fmHistogramm", "Гистограмма"},
        {fmDEC, "fmDEC", "Декодер"},
        {fmDECMDescrmbl, "fmDECMDescrmbl", "Мультипликативный дескремблер"},
        {fmRS, "fmRS", "Декодер Рида-Соломона"},
        {fmMRSDescrmbl, "fmMRSDescrmbl", "Мультипликативный дескремблер"},
        {fmVerInf, "fmVerInf", "О программе"},
        {fmPUInfo, "fmPUInfo", "Информация"},
        {fmHelp, "fmHelp", "Помощь"},
    };
    int k = 0;
    for (const auto& [form, name, caption] : windows) {
        ASSERT_NE(form, nullptr) << name;
        EXPECT_EQ(form->objectName(), name);
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(caption)) << name;
        // CreationOrder counts from fmMain, so fmOptions is expected at 1 and fmHelp at 14.
        EXPECT_EQ(form->CreationOrder() - fmMain->CreationOrder(), k) << name;
        // Creating a window must not show it.
        EXPECT_FALSE(form->Visible()) << name;
        ++k;
    }
}

TEST_F(Windows, MainWindowPagesAndGroups) {
    QTabWidget* pages = fmMain->findChild<QTabWidget*>("MainPageControl");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), "Демодулятор");
    EXPECT_EQ(pages->tabText(1), "Декодер");
    EXPECT_EQ(pages->tabText(2), "Запись");
    const char* const groups[] = {"gbDem", "gbDec", "gbRec"};
    for (int i = 0; i < 3; ++i) {
        QGroupBox* group = fmMain->findChild<QGroupBox*>(groups[i]);
        ASSERT_NE(group, nullptr) << groups[i];
        // isAncestorOf accepts nesting at any depth, so each group only has to lie somewhere
        // inside its own tab.
        EXPECT_TRUE(pages->widget(i)->isAncestorOf(group)) << groups[i];
    }
    EXPECT_TRUE(fmMain->gbRec->isAncestorOf(fmMain->findChild<QPushButton*>("bMRecStop")));
    EXPECT_TRUE(fmMain->gbAru->isAncestorOf(fmMain->findChild<QCheckBox*>("chbRru1")));
    EXPECT_EQ(fmMain->findChild<QPushButton*>("bMRecStop")->text(), "Стоп");
    EXPECT_EQ(fmMain->findChild<QCheckBox*>("chbRru1")->text(), "РРУ1");
}

TEST_F(Windows, FormCreateMakesLampsAndReadsSeparator) {
    EXPECT_EQ(DecSeparator, U',');
    // 38 lamps on paint boxes of the system's names, sizes and places.
    int boxes = 0;
    // 16 numbers times two prefixes gives 32 boxes. The demodulator column is at x 4 and the
    // decoder column at x 27.
    for (int n = 1; n <= 16; ++n) {
        for (const auto& [prefix, x] : {std::pair{"pbiLedMDem", 4}, std::pair{"pbiLedMDec", 27}}) {
            TPaintBox* box = fmMain->findChild<TPaintBox*>(QString("%1%2").arg(prefix).arg(n));
            ASSERT_NE(box, nullptr) << prefix << n;
            EXPECT_EQ(box->parentWidget(), fmMain->iLedMPanel);
            EXPECT_EQ(box->size(), QSize(17, 17));
            EXPECT_EQ(box->x(), x);
            ++boxes;
        }
    }
    // Both checks fit a 19 px step from y 4: 4 + 19 gives 23, and 4 + 19·15 gives 289.
    EXPECT_EQ(fmMain->pbiLedMDems[1]->y(), 23);
    EXPECT_EQ(fmMain->pbiLedMDecs[15]->y(), 289);
    // The five sync boxes share y 35 and a 20 by 20 size. The unnumbered pbiLedMDec is a separate
    // box from the numbered ones.
    for (const auto& [name, x] :
         {std::pair{"pbiLedMVN", 176}, std::pair{"pbiLedMTH", 213}, std::pair{"pbiLedMDec", 276},
          std::pair{"pbiLedMDRs", 345}, std::pair{"pbiLedMPrmg", 383}}) {
        TPaintBox* box = fmMain->findChild<TPaintBox*>(name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->parentWidget(), fmMain->gbMSync);
        EXPECT_EQ(box->geometry(), QRect(x, 35, 20, 20)) << name;
        ++boxes;
    }
    TPaintBox* adc = fmMain->findChild<TPaintBox*>("pbiLedRectangle1");
    ASSERT_NE(adc, nullptr);
    EXPECT_EQ(adc->size(), QSize(14, 14));
    EXPECT_TRUE(fmMain->gbAru->isAncestorOf(adc));
    ++boxes;
    // 32 column boxes, 5 sync boxes and the ADC box make 38.
    EXPECT_EQ(boxes, 38);
    EXPECT_TRUE(fmMain->SyncNotebook->widget(1)->isAncestorOf(fmMain->gbMSync));
    EXPECT_EQ(fmMain->iLedMPanel->toolTip(), "Индикаторы интегральной синхронизации");

    // Every lamp starts inactive, lime when active and red when not.
    std::vector<TMyLedRect*> lamps = {fmMain->iLedMVN.get(),   fmMain->iLedMTH.get(),
                                      fmMain->iLedMDec.get(),  fmMain->iLedMDRs.get(),
                                      fmMain->iLedMPrmg.get(), fmMain->iLedRectangle1.get()};
    // Six named lamps plus 2 · 16 column lamps gives the 38 checked next.
    for (int n = 0; n < 16; ++n) {
        lamps.push_back(fmMain->iLedMDems[n].get());
        lamps.push_back(fmMain->iLedMDecs[n].get());
    }
    ASSERT_EQ(lamps.size(), 38u);
    for (TMyLedRect* lamp : lamps) {
        ASSERT_NE(lamp, nullptr);
        EXPECT_FALSE(lamp->Active());
        EXPECT_EQ(lamp->ActiveColor(), clLime);
        EXPECT_EQ(lamp->InactiveColor(), clRed);
    }
}

TEST_F(Windows, TimersOffInDesign) {
    // Each timer is checked against its design interval and must start disabled.
    const std::pair<const char*, int> timers[] = {{"SyncTimer1", 20},
                                                  {"SyncTimer5", 200},
                                                  {"SyncTimer6", 500},
                                                  {"SyncTimer7", 200},
                                                  {"SyncTimer8", 50}};
    for (const auto& [name, interval] : timers) {
        TTimer* timer = fmMain->findChild<TTimer*>(name);
        ASSERT_NE(timer, nullptr) << name;
        EXPECT_FALSE(timer->Enabled()) << name;
        EXPECT_EQ(timer->interval(), interval) << name;
    }
}

TEST_F(Windows, TimerSwitchedOnAgainKeepsRunning) {
    TTimer* timer = fmMain->SyncTimer6;
    timer->SetEnabled(true);
    // After 100 ms of a 500 ms interval, a remaining time below 450 shows the timer is really
    // counting.
    QTest::qWait(100);
    const int remaining = timer->remainingTime();
    ASSERT_LT(remaining, 450);
    // A second enable while the timer runs must keep the countdown going, so the remaining time
    // can only fall.
    timer->SetEnabled(true); // no restart: the remaining time does not jump back to 500 ms
    EXPECT_LE(timer->remainingTime(), remaining);
    timer->SetEnabled(false);
    EXPECT_FALSE(timer->Enabled());
}

TEST_F(Windows, OptionsBoardPageHoldsIdentityFrame) {
    QTabWidget* pages = fmOptions->findChild<QTabWidget*>("OptNotebook");
    ASSERT_NE(pages, nullptr);
    // The board page is the third of five tabs, index 2, and must contain the identity frame.
    ASSERT_EQ(pages->count(), 5);
    EXPECT_EQ(pages->tabText(2), "Плата");
    TfrmDevParam* frame = fmOptions->findChild<TfrmDevParam*>("frmDevParam1");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(pages->widget(2)->isAncestorOf(frame));
}

} // namespace
