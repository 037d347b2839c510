// The main window's demodulator page: the current channel and its demodulator settings.
// Every change goes into the board object's field of the current channel first, then to the board
// through that field's setter; the page never writes a register itself.
#include "fmMain.h"

#include "MainGlobals.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "displays/SpectrumValues.h"
#include "displays/fmSpectr.h"
#include "displays/fmVectDiag.h"
#include "platform/NumberText.h"
#include "platform/Services.h"
#include "widgets/KeyFilter.h"
#include "widgets/KeyboardMenu.h"
#include "widgets/Labelled.h"
#include "widgets/LeftClickSelects.h"
#include "widgets/SlotGuard.h"
#include "widgets/SpinButton.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Rows of the channel list; each row stands beside its two lamps.
constexpr int RowHeight[16] = {20, 19, 18, 20, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19};
// Row n of the list stands for board channel n (0 to 15), so each label is the channel number plus
// one; lbNumChannelClick uses the row index directly as CurrentChannel.
const char* const ChannelItems[16] = {"   1",  "   2", "   3", "   4", "   5", "   6", "   7", "   8",
                                      "   9 ", "  10", "  11", "  12", "  13", "  14", "  15", "  16"};

// Shown by TakeNumber whenever a numeric box's text does not parse.
const char* const BadNumber = "В поле ничего не введено или введено недопустимое значение!";
// Shown by edMCarrFreqEnter when a typed carrier lies farther than CarrierSpan from CentralFreq;
// the carrier then becomes the central frequency itself.
const char* const CarrierOff36 =
    "Несущая частота канала должна находится в пределах +/- 36 МГц от центральной частоты!";

// Central frequency, MHz.
constexpr double CentralDefault = 1000, CentralMin = 950, CentralMax = 2150;
// Carrier, kHz: default of an unparsable entry; farthest distance from the central frequency.
constexpr double CarrierDefault = 70000, CarrierSpan = 36000;
// Clock, kHz: typed and spin-button limits differ.
constexpr double ClockDefault = 1000, ClockTypedMin = 0.178, ClockTypedMax = 1457;
// Only StepClock uses these, so a typed 1.0 kHz is kept, and the first spin click in either
// direction raises it to 2.9.
constexpr double ClockSpinMin = 2.9, ClockSpinMax = 1458;
// Spin-button step, kHz.
constexpr double StepDefault = 0.1, StepMin = 0.00001, StepMax = 999;

// Uses the same DecSeparator as ParseFloat in TakeNumber, so a value written into a box parses
// back unchanged on Enter.
QString NumberText(double value) {
    return QString::fromStdString(platform::FormatFloat(value, DecSeparator));
}

// The box's number into `field`; unparsable text gives the warning and `fallback`. True when the
// text parsed.
bool TakeNumber(const QLineEdit* box, double fallback, double& field) {
    // An empty or malformed text gives no value here and falls through to the warning.
    if (const std::optional<double> typed = platform::ParseFloat(box->text().toStdString(), DecSeparator)) {
        field = *typed;
        return true;
    }
    // The field is written on both paths, so the caller always continues with a usable number: the
    // typed one or the fallback.
    platform::Messages().warning(BadNumber);
    field = fallback;
    return false;
}

// Limits `value` to low..high; true when it lay outside.
bool Limit(double& value, double low, double high) {
    // For example, Limit(2200, 950, 2150) sets 2150 and returns true, and Limit(1000, 950, 2150)
    // leaves 1000 and returns false.
    if (value > high) {
        value = high;
        return true;
    }
    if (value < low) {
        value = low;
        return true;
    }
    return false;
}

// The operator's item of `box` into the current channel's `field`, then the field's setter.
void TakeItem(const QComboBox* box, std::uint8_t (TVirelHWClass::*field)[16],
              void (TVirelHWClass::*setter)(std::uint8_t)) {
    // The combo's index is stored unchanged, so each combo's item order must match the board's
    // codes for that field.
    const std::uint8_t ch = BoardObj->CurrentChannel;
    (BoardObj->*field)[ch] = static_cast<std::uint8_t>(box->currentIndex());
    (BoardObj->*setter)(ch);
}

// The item index is the stored code both ways: TakeItem writes currentIndex and ShowDemodBoxes
// selects by the field's value.
QComboBox* Combo(const char* name, const QStringList& items, const char* hint) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    box->setToolTip(hint);
    return box;
}

// A numeric box; Enter runs `onEnter` (through the general error handler).
QLineEdit* NumberBox(const char* name, const char* hint, std::function<void()> onEnter) {
    // Nothing is parsed while typing; the value is only read when the key filter reports Enter and
    // onEnter runs.
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setToolTip(hint);
    // The filter gets the same DecSeparator that NumberText writes and TakeNumber reads.
    NumericKeyFilter(box, &DecSeparator)->OnEnter = std::move(onEnter);
    return box;
}

// An edit with its spin button on the right.
QWidget* WithSpin(QLineEdit* box, TSpinButton* spin) {
    // The spin button takes the edit's hinted height so the two line up in the form row.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(box, 1);
    layout->addWidget(spin);
    spin->setFixedHeight(box->sizeHint().height());
    return row;
}

// The channel list. Every left click (also on the row already selected) and every row change by
// the keys runs OnClick; the other buttons leave the selected row alone (LeftClickSelectsOnly)
// and their releases are reported. Every release goes to OnMouseUp. The refresh's setCurrentRow
// runs nothing.
class TChannelList : public QListWidget {
  public:
    // Set by BuildDemodPage to lbNumChannelClick, which reads currentRow() to pick the channel.
    std::function<void()> OnClick;
    // Set by BuildDemodPage to lbNumChannelMouseUp, which opens pmApplForAll on a right release.
    std::function<void(Qt::MouseButton, const QPoint&)> OnMouseUp;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // The row is compared before and after, so a key that does not move the selection (Up on
        // the first row, say) leaves the channel as it is.
        const int before = currentRow();
        QListWidget::keyPressEvent(event);
        if (currentRow() != before && OnClick)
            RunGuarded(OnClick);
    }
    // The right release is accepted without the base handler, so it never moves the selection; the
    // menu it opens acts on the channel already current.
    void mouseReleaseEvent(QMouseEvent* event) override {
        const Qt::MouseButton button = event->button();
        // Both values are copied before the handlers run, since the last lambda captures them by
        // reference.
        const QPoint globalPos = event->globalPos();
        if (button == Qt::RightButton)
            event->accept();
        else
            QListWidget::mouseReleaseEvent(event);
        // A left press in the list selected a row (or kept the selected one): that row becomes the
        // current channel.
        if (button == Qt::LeftButton && currentRow() >= 0 && OnClick)
            RunGuarded(OnClick);
        // Every button reaches OnMouseUp, the left one after OnClick has already changed the
        // channel.
        if (OnMouseUp)
            RunGuarded([&] { OnMouseUp(button, globalPos); });
    }
};

// Items of pmApplForAll: the field copied from the current channel and the setter run for every
// channel (none for the step).
struct TApplyItem {
    // The object name given to the menu action.
    const char* name;
    // The menu text of the action.
    const char* caption;
    // Exactly one of byteField and realField is non-null in each ApplyItems row; pmApplForAllClick
    // uses byteField when it is set and realField otherwise.
    std::uint8_t (TVirelHWClass::*byteField)[16];
    double (TVirelHWClass::*realField)[16];
    // Null only for the step, which is copied to the other channels but sent nowhere.
    void (TVirelHWClass::*setter)(std::uint8_t);
};

// The index of a row here is the index of the same item in BuildDemodPage's action array and the
// argument of pmApplForAllClick, so the two orders must stay equal; each setter is the one the
// matching combo or box handler uses.
const TApplyItem ApplyItems[9] = {
    {"pmModKind", "Вид модуляции", &TVirelHWClass::MCModKind, nullptr, &TVirelHWClass::SetKindOFModulation_M},
    {"pmCarrFreq", "Несущая частота", nullptr, &TVirelHWClass::MCCarrFreq, &TVirelHWClass::SetCarrierFreq_M},
    {"pmClockFreq", "Тактовая частота", nullptr, &TVirelHWClass::MCClockFreq, &TVirelHWClass::SetClockFreq_M},
    {"pmFilter", "Фильтр", &TVirelHWClass::MCFilter, nullptr, &TVirelHWClass::LoadFilter_M},
    {"pmFapch", "Полоса ФАПЧ", &TVirelHWClass::MCFapch, nullptr, &TVirelHWClass::SetKindOFModulation_M},
    {"pmPerStep", "Шаг перестройки", nullptr, &TVirelHWClass::MCPerStep, nullptr},
    {"pmClockMon", "Слежение за тактовой", &TVirelHWClass::MCClockFreqMon, nullptr,
     &TVirelHWClass::SetKindOFModulation_M},
    {"pmCarrMon", "Слежение за несущей", &TVirelHWClass::MCCarrMon, nullptr,
     &TVirelHWClass::SetKindOFModulation_M},
    {"pmAPCH", "АПЧ", &TVirelHWClass::MCAPCH, nullptr, &TVirelHWClass::SetKindOFModulation_M},
};

} // namespace

// Creates every widget that ShowDemodChannel, ShowDemodBoxes and the handlers below touch, so it
// must run before any of them.
void TfmMain::BuildDemodPage() {
    auto* channelLabel = new QLabel("№ Канала");
    // Kept as TChannelList to set its two callbacks; the rest of the window sees it only as
    // lbNumChannel.
    auto* channelList = new TChannelList;
    lbNumChannel = channelList;
    lbNumChannel->setObjectName("lbNumChannel");
    lbNumChannel->setAccessibleName("№ Канала");
    QFont listFont = lbNumChannel->font();
    listFont.setPointSize(8);
    lbNumChannel->setFont(listFont);
    // Scroll bars are off and the height is fixed, so all 16 rows must fit: their heights add up
    // to 305 px within the 312 px list.
    for (int n = 0; n < 16; ++n) {
        auto* item = new QListWidgetItem(ChannelItems[n], lbNumChannel);
        item->setSizeHint(QSize(40, RowHeight[n]));
    }
    lbNumChannel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbNumChannel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbNumChannel->setFixedSize(44, 312);
    // From here on only a left press selects a row, as the list class relies on.
    LeftClickSelectsOnly(lbNumChannel);
    channelList->OnClick = [this] { lbNumChannelClick(); };
    channelList->OnMouseUp = [this](Qt::MouseButton button, const QPoint& globalPos) {
        lbNumChannelMouseUp(button, globalPos);
    };

    pmApplForAll = new QMenu(this);
    pmApplForAll->setObjectName("pmApplForAll");
    new TKeyboardMenu(lbNumChannel, pmApplForAll);
    // Same order as ApplyItems; entry i receives the action whose click passes i.
    QAction** const items[9] = {&pmModKind, &pmCarrFreq, &pmClockFreq, &pmFilter, &pmFapch,
                                &pmPerStep, &pmClockMon, &pmCarrMon,   &pmAPCH};
    for (int i = 0; i < 9; ++i) {
        QAction* action = pmApplForAll->addAction(ApplyItems[i].caption);
        action->setObjectName(ApplyItems[i].name);
        // i is captured by value, so each action keeps its own index after the loop.
        connect(action, &QAction::triggered, this,
                [this, i] { RunGuarded([this, i] { pmApplForAllClick(i); }); });
        *items[i] = action;
    }

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(channelLabel);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(lbNumChannel);
    // The lamp panel sits right of the list so each lamp row lines up with its channel row.
    listRow->addWidget(BuildLampPanel());
    listColumn->addLayout(listRow);
    listColumn->addStretch(1);

    edCFreq = NumberBox("edCFreq", "Центральная частота", [this] { edCFreqEnter(); });
    auto* centralRow = new QHBoxLayout;
    centralRow->addWidget(BuddyLabel("Центральная частота, мГц", edCFreq));
    centralRow->addWidget(edCFreq, 1);

    // ShowDemodChannel replaces this title with the current channel's number.
    gbNumChannel = new QGroupBox("1 Канал");
    gbNumChannel->setObjectName("gbNumChannel");
    // The index is the MCModKind code; the internal FEC search treats 0 as the one BPSK case and
    // refuses index 5.
    cbMModKind = Combo("cbMModKind", {"ФМ2", "ФМ4", "ФМ4С", "ФМ8", "КАМ16", "КАМ8"}, "Текущий вид модуляции");
    edMCarrFreq = NumberBox("edMCarrFreq", "Частота несущей", [this] { edMCarrFreqEnter(); });
    sbMCarrFreq = new TSpinButton("sbMCarrFreq");
    sbMCarrFreq->SetCaption("Несущая, кГц");
    edMClockFreq = NumberBox("edMClockFreq", "Тактовая частота", [this] { edMClockFreqEnter(); });
    sbMClockFreq = new TSpinButton("sbMClockFreq");
    sbMClockFreq->SetCaption("Тактовая, кГц");
    cbMFilter = Combo("cbMFilter",
                      {"IBS", "Nyq - 0.2", "Nyq - 0.25", "Nyq - 0.3", "Nyq - 0.4", "Nyq - 0.5", "Nyq - 0.6",
                       "Nyq - 0.4 н.ф.", "Nyq - 0.6 н.ф.", "Широкий"},
                      "Вид цифрового фильтра");
    cbMFapch = Combo("cbMFapch", {"1/50", "1/100", "1/200", "1/400"}, "Полоса ФАПЧ");
    edMPerStep = NumberBox("edMPerStep", "Шаг инкремента/декремнта частоты", [this] { edMPerStepEnter(); });
    // Here index 0 is "on"; the same holds for the carrier tracking box.
    cbMClockFreqMon =
        Combo("cbMClockFreqMon", {"Вкл.", "Выкл."}, "Включение/выключение слежения за тактовой частотой");
    cbMCarrFreqMon =
        Combo("cbMCarrFreqMon", {"Вкл.", "Выкл."}, "Включение/выключение слежения за несущей частотой");
    // Unlike the two tracking boxes, index 0 here is "off", and the stored code is the index.
    cbMAPCH = Combo("cbMAPCH", {"Выкл.", "Вкл."}, "Включение/Выключение автоматической подстройки частоты");

    auto* channelForm = new QFormLayout(gbNumChannel);
    channelForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    channelForm->addRow(BuddyLabel("Вид модуляции", cbMModKind), cbMModKind);
    channelForm->addRow(BuddyLabel("Несущая, кГц", edMCarrFreq), WithSpin(edMCarrFreq, sbMCarrFreq));
    channelForm->addRow(BuddyLabel("Тактовая, кГц", edMClockFreq), WithSpin(edMClockFreq, sbMClockFreq));
    channelForm->addRow(BuddyLabel("Фильтр", cbMFilter), cbMFilter);
    channelForm->addRow(BuddyLabel("Полоса ФАПЧ", cbMFapch), cbMFapch);
    channelForm->addRow(BuddyLabel("Шаг перестройки, кГц", edMPerStep), edMPerStep);
    channelForm->addRow(BuddyLabel("Слежение за тактовой", cbMClockFreqMon), cbMClockFreqMon);
    channelForm->addRow(BuddyLabel("Слежение за несущей", cbMCarrFreqMon), cbMCarrFreqMon);
    channelForm->addRow(BuddyLabel("АПЧ", cbMAPCH), cbMAPCH);

    auto* boxColumn = new QVBoxLayout;
    boxColumn->addLayout(centralRow);
    boxColumn->addWidget(gbNumChannel);
    boxColumn->addStretch(1);

    // The page has three columns: the channel list with lamps, the central frequency with the
    // channel box, and the gain mode box from BuildGainModeBox.
    auto* demLayout = new QHBoxLayout(gbDem);
    demLayout->addLayout(listColumn);
    demLayout->addLayout(boxColumn, 1);
    demLayout->addWidget(BuildGainModeBox());

    // Operator actions only: `activated` does not fire when the refresh selects an item.
    const std::pair<QComboBox*, void (TfmMain::*)()> combos[6] = {
        {cbMModKind, &TfmMain::cbMModKindChange},
        {cbMFilter, &TfmMain::cbMFilterChange},
        {cbMFapch, &TfmMain::cbMFapchChange},
        {cbMClockFreqMon, &TfmMain::cbMClockFreqMonChange},
        {cbMCarrFreqMon, &TfmMain::cbMCarrFreqMonChange},
        {cbMAPCH, &TfmMain::cbMAPCHChange}};
    // handler is copied into its own capture because a structured binding cannot be captured by a
    // lambda in C++17; the handlers read currentIndex themselves rather than the signal's
    // argument.
    for (const auto& [combo, handler] : combos)
        connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                [this, handler = handler] { RunGuarded([this, handler] { (this->*handler)(); }); });

    // The handlers must be set before NotReentered, which wraps whatever is there; assigning one
    // afterwards would drop that button's guard.
    sbMCarrFreq->OnDownClick = [this] { sbMCarrFreqDownClick(); };
    sbMCarrFreq->OnUpClick = [this] { sbMCarrFreqUpClick(); };
    sbMClockFreq->OnDownClick = [this] { sbMClockFreqDownClick(); };
    sbMClockFreq->OnUpClick = [this] { sbMClockFreqUpClick(); };
    NotReentered(sbMCarrFreq);
    NotReentered(sbMClockFreq);
}

// The signal blocker keeps setCurrentRow from reporting a selection change while the list follows
// the board's CurrentChannel.
void TfmMain::ShowDemodChannel() {
    const QSignalBlocker blocker(lbNumChannel);
    lbNumChannel->setCurrentRow(BoardObj->CurrentChannel);
    // CurrentChannel 0 gives "1 Канал", 15 gives "16 Канал".
    gbNumChannel->setTitle(QString("%1 Канал").arg(BoardObj->CurrentChannel + 1));
}

void TfmMain::ShowDemodBoxes() {
    const TVirelHWClass& board = *BoardObj;
    const std::uint8_t ch = board.CurrentChannel;
    // CentralFreq is held in kHz and shown in MHz: 1000000 shows as 1000.
    edCFreq->setText(NumberText(board.CentralFreq / 1000));
    // The central frequency can be typed only while DemMode is 0.
    edCFreq->setEnabled(board.DemMode == 0);
    const std::pair<QComboBox*, std::uint8_t> combos[6] = {
        {cbMModKind, board.MCModKind[ch]},     {cbMFilter, board.MCFilter[ch]},
        {cbMFapch, board.MCFapch[ch]},         {cbMClockFreqMon, board.MCClockFreqMon[ch]},
        {cbMCarrFreqMon, board.MCCarrMon[ch]}, {cbMAPCH, board.MCAPCH[ch]}};
    for (const auto& [combo, value] : combos) {
        const QSignalBlocker blocker(combo);
        // A stored code the combo has no item for shows an empty box instead of some other item;
        // the blocker keeps this from counting as an operator change.
        combo->setCurrentIndex(value < combo->count() ? value : -1);
    }
    // Carrier, clock and step are stored and shown in kHz without conversion.
    edMCarrFreq->setText(NumberText(board.MCCarrFreq[ch]));
    edMClockFreq->setText(NumberText(board.MCClockFreq[ch]));
    edMPerStep->setText(NumberText(board.MCPerStep[ch]));
}

// Combo boxes ---------------------------------------------------------------------------------

void TfmMain::cbMModKindChange() {
    // The item goes into MCModKind of the current channel, then SetKindOFModulation_M sends it.
    TakeItem(cbMModKind, &TVirelHWClass::MCModKind, &TVirelHWClass::SetKindOFModulation_M);
}

// A filter change goes through LoadFilter_M; the other combos on this page share
// SetKindOFModulation_M.
void TfmMain::cbMFilterChange() {
    TakeItem(cbMFilter, &TVirelHWClass::MCFilter, &TVirelHWClass::LoadFilter_M);
}

void TfmMain::cbMFapchChange() {
    // The PLL band, both tracking switches and the frequency control switch are sent with the same
    // setter as the modulation kind.
    TakeItem(cbMFapch, &TVirelHWClass::MCFapch, &TVirelHWClass::SetKindOFModulation_M);
}

void TfmMain::cbMClockFreqMonChange() {
    TakeItem(cbMClockFreqMon, &TVirelHWClass::MCClockFreqMon, &TVirelHWClass::SetKindOFModulation_M);
}

void TfmMain::cbMCarrFreqMonChange() {
    TakeItem(cbMCarrFreqMon, &TVirelHWClass::MCCarrMon, &TVirelHWClass::SetKindOFModulation_M);
}

void TfmMain::cbMAPCHChange() {
    TakeItem(cbMAPCH, &TVirelHWClass::MCAPCH, &TVirelHWClass::SetKindOFModulation_M);
}

// Numeric entries ---------------------------------------------------------------------------

void TfmMain::edCFreqEnter() {
    // CentralFreq holds MHz only between parsing and the rounding below.
    TVirelHWClass& board = *BoardObj;
    TakeNumber(edCFreq, CentralDefault, board.CentralFreq); // MHz here
    // Limited before rounding: typed 1234 becomes 1230000 kHz, shown as 1230; typed 2200 becomes
    // 2150 and then 2150000; unparsable text gives 1000000.
    Limit(board.CentralFreq, CentralMin, CentralMax);
    // A multiple of 10 MHz, halves to the even neighbour; kept in kHz.
    board.CentralFreq = std::nearbyint(board.CentralFreq / 10) * 10000;
    edCFreq->setText(NumberText(board.CentralFreq / 1000));
    // Sent only after the field holds its final kHz value.
    board.SetCentralFreq_M();
}

void TfmMain::edMCarrFreqEnter() {
    TVirelHWClass& board = *BoardObj;
    const std::uint8_t ch = board.CurrentChannel;
    double& carrier = board.MCCarrFreq[ch];
    // On a parse failure the boxes are refreshed to show the 70000 default; the limits below still
    // apply to it.
    if (!TakeNumber(edMCarrFreq, CarrierDefault, carrier))
        UpdateMChannel();
    double low = 0, high = 0;
    // When CarrierRangeKHz returns false, the carrier is neither limited nor checked against the
    // central frequency.
    if (CarrierRangeKHz(board.DemMode, low, high)) {
        Limit(carrier, low, high);
        // With CentralFreq 1000000 kHz, a carrier of 1040000 is 40000 off, more than 36000, so it
        // is replaced by 1000000.
        if (std::fabs(carrier - board.CentralFreq) > CarrierSpan) {
            platform::Messages().warning(CarrierOff36);
            carrier = board.CentralFreq;
        }
    }
    // Sent first, then the boxes are refreshed so they show the value actually stored.
    board.SetCarrierFreq_M(ch);
    UpdateMChannel();
}

// The box keeps the typed text unless a default or a limit replaced it.
void TfmMain::edMClockFreqEnter() {
    // Typed 2000 becomes 1457 and the boxes are refreshed; typed 500 stays in the box as typed;
    // both are then sent.
    TVirelHWClass& board = *BoardObj;
    const std::uint8_t ch = board.CurrentChannel;
    if (!TakeNumber(edMClockFreq, ClockDefault, board.MCClockFreq[ch]))
        UpdateMChannel();
    if (Limit(board.MCClockFreq[ch], ClockTypedMin, ClockTypedMax))
        UpdateMChannel();
    board.SetClockFreq_M(ch);
}

// The step only paces the spin buttons; no register holds it.
void TfmMain::edMPerStepEnter() {
    // Typed 0 becomes StepMin and 5000 becomes StepMax, each followed by a refresh; nothing is
    // sent to the board.
    TVirelHWClass& board = *BoardObj;
    const std::uint8_t ch = board.CurrentChannel;
    if (!TakeNumber(edMPerStep, StepDefault, board.MCPerStep[ch]))
        UpdateMChannel();
    if (Limit(board.MCPerStep[ch], StepMin, StepMax))
        UpdateMChannel();
}

// Spin buttons --------------------------------------------------------------------------------

void TfmMain::NotReentered(TSpinButton* spin) {
    // One flag shared by both arrows of the button, so a click on either is dropped while the
    // other's handler is still running; the shared pointer keeps the flag alive in both wrappers
    // after this call returns.
    auto busy = std::make_shared<bool>(false);
    auto wrap = [busy](std::function<void()>& handler) {
        // The previous handler is moved into the wrapper; an empty one makes the wrapper do
        // nothing.
        handler = [busy, inner = std::move(handler)] {
            if (*busy || !inner)
                return;
            *busy = true;
            // The destructor clears the flag even when inner() throws, so the button is not left
            // blocked for good.
            struct TRelease {
                bool& Busy;
                ~TRelease() { Busy = false; }
            } release{*busy};
            inner();
        };
    };
    wrap(spin->OnUpClick);
    wrap(spin->OnDownClick);
}

void TfmMain::sbMCarrFreqDownClick() {
    // Each arrow moves by the current channel's own MCPerStep; the down arrows negate it.
    StepCarrier(-BoardObj->MCPerStep[BoardObj->CurrentChannel]);
}

void TfmMain::sbMCarrFreqUpClick() {
    StepCarrier(BoardObj->MCPerStep[BoardObj->CurrentChannel]);
}

void TfmMain::sbMClockFreqDownClick() {
    StepClock(-BoardObj->MCPerStep[BoardObj->CurrentChannel]);
}

void TfmMain::sbMClockFreqUpClick() {
    StepClock(BoardObj->MCPerStep[BoardObj->CurrentChannel]);
}

// The input mode's range applies; the 36 MHz rule of the typed carrier does not.
void TfmMain::StepCarrier(double delta) {
    // For example, a carrier of 70000 with step 0.1 goes to 70000.1 on an up click, then is
    // limited to the mode's range when there is one.
    TVirelHWClass& board = *BoardObj;
    const std::uint8_t ch = board.CurrentChannel;
    double& carrier = board.MCCarrFreq[ch];
    carrier += delta;
    double low = 0, high = 0;
    if (CarrierRangeKHz(board.DemMode, low, high))
        Limit(carrier, low, high);
    board.SetCarrierFreq_M(ch);
    UpdateMChannel();
}

void TfmMain::StepClock(double delta) {
    // For example, a clock of 2.95 with step 0.1 goes to 2.85 on a down click and is raised to
    // 2.9.
    TVirelHWClass& board = *BoardObj;
    const std::uint8_t ch = board.CurrentChannel;
    board.MCClockFreq[ch] += delta;
    Limit(board.MCClockFreq[ch], ClockSpinMin, ClockSpinMax);
    board.SetClockFreq_M(ch);
    UpdateMChannel();
}

// Channel list and apply-to-all ------------------------------------------------------------------

void TfmMain::lbNumChannelClick() {
    // Rows outside 0 to 15 (−1 when nothing is selected) and a missing board are ignored.
    const int row = lbNumChannel->currentRow();
    if (row < 0 || row > 15 || BoardObj == nullptr)
        return;
    // CurrentChannel is set first because SetIQChannel and both refreshes below read it.
    SelectCurrentChannel(row);
    // A running IQ recording stays on the channel it records.
    if (!(IQRWThreadObj && IQRWThreadObj->Go))
        BoardObj->SetIQChannel(BoardObj->CurrentChannel);
    // Both refreshes come after the channel is set, so they show the new channel's values.
    UpdateNotebooks();
    UpdateMChannel();
}

void TfmMain::SelectCurrentChannel(int Row) {
    // Only the displays that are open are told of the new channel.
    BoardObj->CurrentChannel = static_cast<std::uint8_t>(Row);
    if (fmVectDiag != nullptr && fmVectDiag->Visible()) {
        fmVectDiag->VectTimerTimer3();
        fmVectDiag->SelectChannel(Row);
    }
    if (fmSpectr != nullptr && fmSpectr->Visible())
        fmSpectr->SelectChannel(Row);
}

void TfmMain::lbNumChannelMouseUp(Qt::MouseButton button, const QPoint& globalPos) {
    // The menu opens at the release point; other buttons do nothing here.
    if (button == Qt::RightButton)
        pmApplForAll->popup(globalPos);
}

// The current channel's value is copied to the other 15 channels, then the setter runs for all 16,
// the current one included. For carrier (item 1) with current channel 3, MCCarrFreq[3] goes to
// channels 0 to 15 except 3, and SetCarrierFreq_M runs for each.
void TfmMain::pmApplForAllClick(int item) {
    if (item < 0 || item >= 9 || BoardObj == nullptr)
        return;
    TVirelHWClass& board = *BoardObj;
    const TApplyItem& apply = ApplyItems[item];
    const std::uint8_t cur = board.CurrentChannel;
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        if (ch != cur) {
            if (apply.byteField != nullptr)
                (board.*apply.byteField)[ch] = (board.*apply.byteField)[cur];
            else
                (board.*apply.realField)[ch] = (board.*apply.realField)[cur];
        }
        if (apply.setter != nullptr)
            (board.*apply.setter)(ch);
    }
    // The boxes are refreshed once after all channels are sent.
    UpdateMChannel();
}
