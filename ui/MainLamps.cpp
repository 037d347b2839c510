// The main window's lamps and its polling timers SyncTimer5, SyncTimer6 and SyncTimer7.
#include "fmMain.h"

#include "MainGlobals.h"
#include "MyLedRect.h"
#include "board/DemodRegisters.h"
#include "board/VirelHWClass.h"
#include "platform/MessageService.h"
#include "platform/Services.h"
#include "widgets/Labelled.h"
#include "widgets/PaintBox.h"
#include "widgets/ReadOut.h"
#include "widgets/Timer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Rows of the two lamp columns beside the channel list (y within iLedMPanel).
constexpr int LampRowY[16] = {3, 23, 42, 60, 80, 99, 118, 137, 156, 175, 194, 213, 232, 251, 270, 289};

enum TPollTimer { Poll5, Poll6, Poll7, PollCount };

// Measured frequency in kHz: fixed, 4 decimals, "." whatever the locale, right-aligned to 9
// characters (a longer text is kept whole).
QString MeasureText(double kHz) {
    return QString::number(kHz, 'f', 4).rightJustified(9, ' ');
}

// Gain in dB: fixed, 1 decimal, right-aligned to 4 characters.
QString GainText(double dB) {
    return QString::number(dB, 'f', 1).rightJustified(4, ' ');
}

QString IntText(std::uint32_t value) {
    return QString::number(value).rightJustified(4, ' ');
}

// Where `box` draws `title` (its own coordinates), by its style.
QRect GroupTitleRect(const QGroupBox* box, const QString& title) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = title;
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

} // namespace

// Runs the polling handlers. The board object shows a failed driver call's error box inside the
// call, and a box runs a nested message loop in which the timers go on firing: a handler is not
// re-entered while one of its runs is still open, and an error text raised by the handlers is
// shown once and then dropped for as long as some handler keeps raising it (a handler's run
// without it releases that handler's hold). Boxes of other threads and of nested events pass.
// While a handler runs, this object stands in for the message service. Main thread.
class TPollingGuard : public platform::MessageService {
  public:
    TPollingGuard() : MainThread(std::this_thread::get_id()) {}

    void Run(int timer, const std::function<void()>& body) {
        TSlot& slot = Slots[timer];
        if (slot.Busy)
            return;
        slot.Busy = true;
        slot.Seen.clear();
        const bool install = Active.empty();
        if (install) {
            platform::MessageService* previous = platform::SetMessageService(this);
            Base.store(previous, std::memory_order_release);
            if (previous == nullptr) // the default service cannot be forwarded to: no filter
                platform::SetMessageService(nullptr);
        }
        Active.push_back(timer);
        struct TEnd {
            TPollingGuard& Guard;
            int Timer;
            bool Install;
            ~TEnd() { Guard.EndRun(Timer, Install); }
        } end{*this, timer, install};
        body();
    }

    void show(platform::MessageKind kind, const std::string& text) override {
        platform::MessageService* base = Base.load(std::memory_order_acquire);
        if (base == nullptr) { // never stood in for a service: pass to the one in force
            platform::MessageService& current = platform::Messages();
            if (&current != this)
                current.show(kind, text);
            return;
        }
        if (std::this_thread::get_id() != MainThread || Active.empty() || Active.back() < 0) {
            base->show(kind, text);
            return;
        }
        if (kind == platform::MessageKind::Error) {
            const int timer = Active.back();
            Slots[timer].Seen.insert(text);
            unsigned& holders = Latched[text];
            const bool shown = holders != 0;
            holders |= 1u << timer;
            if (shown)
                return;
        }
        // Whatever runs inside the box is not part of the handler's own calls.
        Active.push_back(-1);
        struct TPop {
            std::vector<int>& Stack;
            ~TPop() { Stack.pop_back(); }
        } pop{Active};
        base->show(kind, text);
    }

  private:
    void EndRun(int timer, bool install) noexcept {
        Active.pop_back();
        if (install)
            platform::SetMessageService(Base.load(std::memory_order_acquire));
        TSlot& slot = Slots[timer];
        for (auto it = Latched.begin(); it != Latched.end();) {
            if (slot.Seen.count(it->first) == 0)
                it->second &= ~(1u << timer);
            it = it->second == 0 ? Latched.erase(it) : std::next(it);
        }
        slot.Seen.clear();
        slot.Busy = false;
    }

    struct TSlot {
        bool Busy = false;          // a run of the handler is open
        std::set<std::string> Seen; // error texts the open run has raised
    };
    const std::thread::id MainThread;
    std::atomic<platform::MessageService*> Base{nullptr};
    TSlot Slots[PollCount];
    std::vector<int> Active;                 // handlers of the open runs, innermost last; -1: a box
    std::map<std::string, unsigned> Latched; // shown texts: bit per handler still raising it
};

void TfmMain::CreateLamps() {
    // The 38 lamps, each lime when active, red when not, and inactive.
    for (int n = 0; n < 16; ++n) {
        iLedMDems[n] = std::make_unique<TMyLedRect>(&pbiLedMDems[n], clLime, clRed, false);
        iLedMDecs[n] = std::make_unique<TMyLedRect>(&pbiLedMDecs[n], clLime, clRed, false);
    }
    iLedMVN = std::make_unique<TMyLedRect>(&pbiLedMVN, clLime, clRed, false);
    iLedMTH = std::make_unique<TMyLedRect>(&pbiLedMTH, clLime, clRed, false);
    iLedMDec = std::make_unique<TMyLedRect>(&pbiLedMDec, clLime, clRed, false);
    iLedMDRs = std::make_unique<TMyLedRect>(&pbiLedMDRs, clLime, clRed, false);
    iLedMPrmg = std::make_unique<TMyLedRect>(&pbiLedMPrmg, clLime, clRed, false);
    iLedRectangle1 = std::make_unique<TMyLedRect>(&pbiLedRectangle1, clLime, clRed, false);

    const std::pair<TPaintBox*, TMyLedRect*> boxes[] = {
        {pbiLedMVN, iLedMVN.get()},     {pbiLedMTH, iLedMTH.get()},
        {pbiLedMDec, iLedMDec.get()},   {pbiLedMDRs, iLedMDRs.get()},
        {pbiLedMPrmg, iLedMPrmg.get()}, {pbiLedRectangle1, iLedRectangle1.get()}};
    auto bind = [](TPaintBox* box, TMyLedRect* lamp) {
        box->OnPaint = [box, lamp](QPainter& canvas) { lamp->Draw(canvas, box->width(), box->height()); };
    };
    for (const auto& [box, lamp] : boxes)
        bind(box, lamp);
    for (int n = 0; n < 16; ++n) {
        bind(pbiLedMDems[n], iLedMDems[n].get());
        bind(pbiLedMDecs[n], iLedMDecs[n].get());
    }
    NameLamps();
    BindTimers();
}

void TfmMain::NameLamps() {
    // What each lamp shows, as assistive technology announces it; its state is its description.
    for (int n = 0; n < 16; ++n) {
        pbiLedMDems[n]->setAccessibleName(QString("%1 канал: синхронизация демодулятора").arg(n + 1));
        pbiLedMDecs[n]->setAccessibleName(QString("%1 канал: синхронизация декодера").arg(n + 1));
    }
    const std::pair<TPaintBox*, const char*> names[] = {{pbiLedMVN, "ВН"},     {pbiLedMTH, "ТЧ"},
                                                        {pbiLedMDec, "ДЕК"},   {pbiLedMPrmg, "ДРС 2"},
                                                        {pbiLedMDRs, "ДРС 1"}, {pbiLedRectangle1, "АЦП"}};
    for (const auto& [box, name] : names)
        box->setAccessibleName(QString::fromUtf8(name));
}

void TfmMain::BindTimers() {
    PollGuard = std::make_shared<TPollingGuard>();
    SyncTimer5->OnTimer = [this] { PollGuard->Run(Poll5, [this] { SyncTimerTimer5(); }); };
    SyncTimer6->OnTimer = [this] { PollGuard->Run(Poll6, [this] { SyncTimerTimer6(); }); };
    SyncTimer7->OnTimer = [this] { PollGuard->Run(Poll7, [this] { SyncTimerTimer7(); }); };
}

// The board object may be freed while a box raised inside one of its calls is open: every
// handler looks at BoardObj again after each call.
void TfmMain::SyncTimerTimer5() {
    if (BoardObj == nullptr)
        return;
    const std::uint8_t ch = BoardObj->CurrentChannel;
    BoardObj->GetSyncStatus_M(ch);
    if (BoardObj == nullptr)
        return;
    iLedMVN->SetActive(BoardObj->SyncCarrFreq_M[ch]);
    iLedMTH->SetActive(BoardObj->SyncClockFreq_M[ch]);
}

void TfmMain::SyncTimerTimer6() {
    if (BoardObj == nullptr)
        return;
    const std::uint8_t ch = BoardObj->CurrentChannel;
    // ADC level, bits 8-15 of the status register: 255 is overload.
    const std::uint32_t status = BoardObj->ReadPort(demodreg::RegStatus + ch);
    if (BoardObj == nullptr)
        return;
    std::uint32_t adc = 0;
    TBitClass::GetBits(8, 15, status, adc);
    iLedRectangle1->SetActive(adc < 255);

    BoardObj->GetMeasure_M(ch);
    if (BoardObj == nullptr)
        return;
    if (edMCarrFreqMon != nullptr)
        SetReadOut(edMCarrFreqMon, MeasureText(BoardObj->MCCarrFreqMeas[ch] * 1000));
    if (edMClockFreqMon != nullptr)
        SetReadOut(edMClockFreqMon, MeasureText(BoardObj->MCClockFreqMeas[ch] * 1000));

    const std::uint8_t type = BoardObj->LCType;
    if (type <= 1) {
        BoardObj->ReadARU_M(ch);
        if (BoardObj == nullptr)
            return;
        if (type == 0) {
            SetReadOut(edAru1Hard, "АРУ1 = " + IntText(BoardObj->MCARU1Hard) + " дБ");
            SetReadOut(edAru1Soft, IntText(BoardObj->MCARU1Soft));
        } else {
            SetReadOut(edAru1Hard, "АРУ1 = " + GainText(BoardObj->MCARU1HardNew) + " дБ");
        }
    }
    SetReadOut(edAru2, "АРУ2 = " + GainText(BoardObj->MCARU2[ch]) + " дБ");
}

void TfmMain::SyncTimerTimer7() {
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        if (BoardObj == nullptr)
            return;
        BoardObj->GetSyncStatus_M(ch);
    }
    if (BoardObj == nullptr)
        return;
    for (int n = 0; n < 16; ++n)
        iLedMDems[n]->SetActive(BoardObj->SyncCarrFreq_M[n] && BoardObj->SyncClockFreq_M[n]);
}

TPaintBox* TfmMain::AddLamp(QWidget* parent, const QString& name, int x, int y, int size) {
    auto* box = new TPaintBox(name, parent);
    box->setGeometry(x, y, size, size);
    return box;
}

QWidget* TfmMain::BuildLampPanel() {
    iLedMPanel = new QWidget;
    iLedMPanel->setObjectName("iLedMPanel");
    iLedMPanel->setToolTip("Индикаторы интегральной синхронизации");
    iLedMPanel->setFixedSize(48, 312);
    for (int n = 0; n < 16; ++n) {
        pbiLedMDems[n] = AddLamp(iLedMPanel, QString("pbiLedMDem%1").arg(n + 1), 4, LampRowY[n], 17);
        pbiLedMDecs[n] = AddLamp(iLedMPanel, QString("pbiLedMDec%1").arg(n + 1), 27, LampRowY[n], 17);
    }
    return iLedMPanel;
}

void TfmMain::BuildSyncNotebook() {
    SyncNotebook = new QStackedWidget(this);
    SyncNotebook->setObjectName("SyncNotebook");
    auto* first = new QWidget;
    auto* second = new QWidget;
    SyncNotebook->addWidget(first);
    SyncNotebook->addWidget(second);
    gbMSync = new QGroupBox("Синхронизация 1 канала", second);
    gbMSync->setObjectName("gbMSync");
    gbMSync->setGeometry(0, 0, 420, 62);
    // The designed places; where a larger font (a higher font dpi) stretches the title over the
    // captions, they move below it and the lamps below them, and the group grows by as much.
    const QRect title = GroupTitleRect(gbMSync, gbMSync->title());
    const int labelY = title.right() < 179 ? 16 : std::max(16, title.bottom() + 1);
    int lampY = 35;
    const std::pair<const char*, int> labels[] = {{"ВН", 179}, {"ТЧ", 216}, {"ДЕК", 275}, {"ДРС", 362}};
    for (const auto& [text, x] : labels) {
        auto* label = new QLabel(text, gbMSync);
        label->move(x, labelY);
        label->adjustSize();
        lampY = std::max(lampY, labelY + label->height() + 1);
    }
    const int height = lampY + 27;
    gbMSync->resize(420, height);
    second->setMinimumSize(420, height);
    pbiLedMVN = AddLamp(gbMSync, "pbiLedMVN", 176, lampY, 20);
    pbiLedMTH = AddLamp(gbMSync, "pbiLedMTH", 213, lampY, 20);
    pbiLedMDec = AddLamp(gbMSync, "pbiLedMDec", 276, lampY, 20);
    pbiLedMDRs = AddLamp(gbMSync, "pbiLedMDRs", 345, lampY, 20);
    pbiLedMPrmg = AddLamp(gbMSync, "pbiLedMPrmg", 383, lampY, 20);
    SyncNotebook->setCurrentIndex(1);
}

void TfmMain::BuildMeasureGroup() {
    gbMeasure = new QGroupBox("Измерение", this);
    gbMeasure->setObjectName("gbMeasure");
    auto* grid = new QGridLayout(gbMeasure);
    const std::tuple<QLineEdit*&, const char*, const char*> measured[2] = {
        {edMCarrFreqMon, "edMCarrFreqMon", "Измеренное значение несущей частоты"},
        {edMClockFreqMon, "edMClockFreqMon", "Измеренное значение тактовой частоты"}};
    int column = 0;
    for (const auto& [box, name, hint] : measured) {
        box = new QLineEdit;
        box->setObjectName(name);
        box->setReadOnly(true);
        box->setToolTip(hint);
        box->setAccessibleName(hint);
        // Room for a 10 GHz figure with its four decimals.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance("00000000.0000") + 12);
        grid->addWidget(box, 0, column++);
    }
    edDecErrors = new QLineEdit;
    edDecErrors->setObjectName("edDecErrors");
    edDecErrors->setReadOnly(true);
    edDecErrors->setToolTip("Вероятность битовой ошибки на входе декодера.");
    auto* errors = new QHBoxLayout;
    errors->addWidget(BuddyLabel("Ошибки декодера", edDecErrors));
    errors->addWidget(edDecErrors, 1);
    grid->addLayout(errors, 1, 0, 1, 2);
}

void TfmMain::ShowLampChannel() {
    gbMSync->setTitle(QString("Синхронизация %1 канала").arg(BoardObj->CurrentChannel + 1));
}
