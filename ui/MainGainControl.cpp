// The main window's gain-control group: both automatic gain controls, manual and stepped, and
// the second control's mode on the demodulator page.
#include "fmMain.h"

#include "MainGlobals.h"
#include "board/VirelHWClass.h"
#include "platform/NumberText.h"
#include "platform/Services.h"
#include "widgets/KeyFilter.h"
#include "widgets/Labelled.h"
#include "widgets/PaintBox.h"
#include "widgets/SlotGuard.h"
#include "widgets/SpinButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace {

// The hint shared by both step buttons.
const char* const StepHint = "Увеличение/Уменьшения уровня.";
// Shown when a box of the user-defined second gain control mode does not parse.
const char* const BadNumberText = "В поле ничего не введено или введено недопустимое значение!";
// Light 3D background of the read-outs (the platform's cl3DLight).
const QColor Light3D(227, 227, 227);
// Larger typed time constants are cut to 5, not rejected: "9" is stored as 5.
constexpr std::uint8_t MaxTimeConstant = 5;
// Coefficients outside MinCoef to MaxCoef are clamped, not rejected: 2 is stored as 1.3.
constexpr double MinCoef = 0.7;
constexpr double MaxCoef = 1.3;

// Runs an action on every mouse-button release over the watched widget, and on Space or Enter
// while it has the keyboard focus (the keyboard's click); the widget still gets the events.
class TChooseFilter : public QObject {
  public:
    // Parented to the watched widget, so the filter is deleted with it.
    TChooseFilter(QWidget* watched, std::function<void()> onChoose)
        : QObject(watched), OnChoose(std::move(onChoose)) {
        watched->installEventFilter(this);
    }

  protected:
    // Returns the base filter's result, so the watched box still handles every event it sees here.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Any button's release chooses, the right one included.
        if (event->type() == QEvent::MouseButtonRelease)
            RunGuarded(OnChoose);
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
                RunGuarded(OnChoose);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> OnChoose;
};

// A read-only box the program fills; the operator uses it only to choose an attenuator.
QLineEdit* ReadOut(const char* name, const QString& accessibleName, const char* hint, const QString& widest) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    // Tab reaches it (its value, the attenuator choice); a click leaves the focus where it is.
    box->setFocusPolicy(Qt::TabFocus);
    box->setAccessibleName(accessibleName);
    box->setToolTip(hint);
    box->setCursor(Qt::PointingHandCursor);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Active, QPalette::Base, Light3D);
    palette.setColor(QPalette::Inactive, QPalette::Base, Light3D);
    box->setPalette(palette);
    // Room for the widest read-out in the bold face.
    QFont bold = box->font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(widest);
    // The width is the bold advance of widest plus two average bold characters plus 8 px, so a
    // value drawn bold by Emphasize still fits.
    box->setMinimumWidth(text + 2 * QFontMetrics(bold).averageCharWidth() + 8);
    return box;
}

// Hidden until chbRru1Click or chbRru2Click turns manual gain on.
TSpinButton* StepButton(const char* name, const QString& caption) {
    auto* button = new TSpinButton(name);
    button->SetCaption(caption, StepHint);
    // The layout keeps the place of a hidden button, so nothing moves when it comes and goes.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    button->setVisible(false);
    return button;
}

// Decimal integer of an integer box: optional blanks around decimal digits only (no sign, no
// separator, no hexadecimal); nullopt otherwise or beyond 32 bits.
std::optional<std::int32_t> ParseDecimal(const std::string& text) {
    // Only spaces are trimmed; a tab or any other character makes the check below fail.
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    // last exists whenever first does, so the span is never empty: " 12 " gives "12".
    const std::string digits = text.substr(first, last - first + 1);
    // "-1", "1.5", "0x10" and "1 2" all give nullopt here.
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return platform::ParseInt(digits);
}

std::optional<std::uint8_t> ParseTimeConstant(const QLineEdit* box) {
    const std::optional<std::int32_t> value = ParseDecimal(box->text().toStdString());
    if (!value)
        return std::nullopt;
    // The value is cut to 5 before the narrowing cast, so "300" becomes 5 rather than wrapping.
    return static_cast<std::uint8_t>(std::min<std::int32_t>(*value, MaxTimeConstant));
}

std::optional<double> ParseCoef(const QLineEdit* box) {
    // Parsed with DecSeparator, like the other numeric boxes.
    const std::optional<double> value = platform::ParseFloat(box->text().toStdString(), DecSeparator);
    if (!value)
        return std::nullopt;
    return std::clamp(*value, MinCoef, MaxCoef);
}

// Writes with the same DecSeparator that ParseCoef reads.
QString CoefText(double value) {
    return QString::fromStdString(platform::FormatFloat(value, DecSeparator));
}

} // namespace

void TfmMain::BuildMeasurePanel() {
    // ShowGainChannel later puts the current channel's number into this title.
    gbAru = new QGroupBox("Режимы АРУ 1 канала", this);
    gbAru->setObjectName("gbAru");
    auto* layout = new QHBoxLayout(gbAru);
    layout->setSpacing(4);
    auto* adcLamp = new QWidget;
    adcLamp->setFixedSize(14, 14);
    pbiLedRectangle1 = AddLamp(adcLamp, "pbiLedRectangle1", 0, 0, 14);
    layout->addWidget(adcLamp);

    chbRru1 = new QCheckBox("РРУ1");
    chbRru1->setObjectName("chbRru1");
    chbRru1->setToolTip("Включение первой ручной регулировки усиления.");
    // clicked is emitted only by the operator, not by setChecked, so ShowGainChannel can set the
    // box under its blocker and then call the handler itself.
    connect(chbRru1, &QCheckBox::clicked, this, [this] { RunGuarded([this] { chbRru1Click(); }); });
    layout->addWidget(chbRru1);
    // Each read-out's width comes from the widest text it is meant to show.
    edAru1Hard = ReadOut("edAru1Hard", "РРУ1 дискретный аттенюатор",
                         "Первая схема регулировки усиления. Дискретный аттенюатор.", "АРУ1 = 62.0 дБ");
    layout->addWidget(edAru1Hard);
    edAru1Soft = ReadOut("edAru1Soft", "РРУ1 плавный аттенюатор",
                         "Первая схема регулировки усиления. Плавный аттенюатор.", "  31");
    layout->addWidget(edAru1Soft);
    // A click on the coarse box chooses the coarse attenuator and one on the fine box the fine
    // one; ChooseAttenuator ignores both outside manual mode.
    new TChooseFilter(edAru1Hard, [this] { ChooseAttenuator(false); });
    new TChooseFilter(edAru1Soft, [this] { ChooseAttenuator(true); });
    sbRRU1 = StepButton("sbRRU1", "РРУ1");
    sbRRU1->OnUpClick = [this] { StepARU1(true); };
    sbRRU1->OnDownClick = [this] { StepARU1(false); };
    // Wrapped only after both arrow handlers are set.
    NotReentered(sbRRU1);
    layout->addWidget(sbRRU1);
    layout->addSpacing(8);

    chbRru2 = new QCheckBox("РРУ2");
    chbRru2->setObjectName("chbRru2");
    chbRru2->setToolTip("Включение второй ручной регулировки усиления.");
    connect(chbRru2, &QCheckBox::clicked, this, [this] { RunGuarded([this] { chbRru2Click(); }); });
    layout->addWidget(chbRru2);
    edAru2 = ReadOut("edAru2", "РРУ2 уровень", "Вторая схема регулировки усиления.", "АРУ2 = 50.0 дБ");
    layout->addWidget(edAru2);
    sbRRU2 = StepButton("sbRRU2", "РРУ2");
    sbRRU2->OnUpClick = [this] { StepARU2(true); };
    sbRRU2->OnDownClick = [this] { StepARU2(false); };
    NotReentered(sbRRU2);
    layout->addWidget(sbRRU2);
    layout->addStretch(1);
}

QWidget* TfmMain::BuildGainModeBox() {
    auto* box = new QWidget;
    box->setObjectName("GainModeBox");
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    cbRegARU2 = new QComboBox;
    cbRegARU2->setObjectName("cbRegARU2");
    // The item index is the stored Kind; index 4 is the user-defined mode that shows GroupBox1.
    cbRegARU2->addItems({"Медленный", "Нормальный", "Быстрый", "Импульсный", "Пользовательский"});
    // activated is emitted only for the operator's choice, so ShowGainBoxes' setCurrentIndex
    // writes nothing back.
    connect(cbRegARU2, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { RunGuarded([this, index] { cbRegARU2Change(index); }); });
    layout->addWidget(BuddyLabel("Режим АРУ 2", cbRegARU2));
    layout->addWidget(cbRegARU2);

    GroupBox1 = new QGroupBox("Пользовательский");
    GroupBox1->setObjectName("GroupBox1");
    auto* grid = new QGridLayout(GroupBox1);
    // which tells GainFieldEnter which value to store: 0 for Edit2 (T_hi), 1 for Edit3 (T_lo), 2
    // for Edit1 (ARUCoef).
    auto field = [this, grid](QLineEdit*& edit, const char* name, const char* label, int row, int which) {
        edit = new QLineEdit;
        edit->setObjectName(name);
        // Wide enough for seven digits plus 12 px.
        edit->setMaximumWidth(QFontMetrics(edit->font()).horizontalAdvance("0000000") + 12);
        NumericKeyFilter(edit, &DecSeparator)->OnEnter = [this, which] { GainFieldEnter(which); };
        grid->addWidget(BuddyLabel(label, edit), row, 0);
        grid->addWidget(edit, row, 1);
    };
    field(Edit2, "Edit2", "Пост. вр. 1", 0, 0);
    field(Edit3, "Edit3", "Пост. вр. 2", 1, 1);
    field(Edit1, "Edit1", "Коэфф. АРУ2", 2, 2);
    // Stores all three values of the user-defined mode at once, where Enter in a box stores only
    // that box.
    Button1 = new QPushButton("Загрузить");
    Button1->setObjectName("Button1");
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    grid->addWidget(Button1, 3, 0, 1, 2);
    // The place stays reserved while the group is hidden (kinds 0 to 3).
    QSizePolicy policy = GroupBox1->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    GroupBox1->setSizePolicy(policy);
    GroupBox1->setVisible(false);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);
    return box;
}

// The checkbox follows the new channel's MCRRU2 under a blocker, then its handler runs so the
// channel's mode and level are sent again.
void TfmMain::ShowGainChannel() {
    const std::uint8_t ch = BoardObj->CurrentChannel;
    gbAru->setTitle(QString("Режимы АРУ %1 канала").arg(ch + 1));
    {
        const QSignalBlocker blocker(chbRru2);
        chbRru2->setChecked(BoardObj->MCRRU2[ch] == 1);
    }
    // Sends the channel's second control again (in manual with its last read-back level).
    chbRru2Click();
}

// Converter type 0 enables the fine attenuator box and type 1 disables it.
void TfmMain::ShowGainBoxes() {
    // Other converter types leave the box as it is.
    if (BoardObj->LCType <= 1)
        edAru1Soft->setEnabled(BoardObj->LCType == 0);
    const TRegARU2& mode = BoardObj->RegARU2Arr[BoardObj->CurrentChannel];
    {
        const QSignalBlocker blocker(cbRegARU2);
        // A Kind above 4 shows an empty box, and the blocker keeps this from counting as a choice.
        cbRegARU2->setCurrentIndex(mode.Kind <= 4 ? mode.Kind : -1);
    }
    ShowUserMode(mode);
}

// The boxes are filled only for Kind 4; for other kinds the group is hidden and its text is left
// as it was.
void TfmMain::ShowUserMode(const TRegARU2& mode) {
    GroupBox1->setVisible(mode.Kind == 4);
    if (mode.Kind != 4)
        return;
    Edit2->setText(QString::number(mode.T_hi));
    Edit3->setText(QString::number(mode.T_lo));
    Edit1->setText(CoefText(mode.ARUCoef));
}

// Bold red marks what the step buttons act on; normal black marks the rest.
void TfmMain::Emphasize(QLineEdit* box, bool on) {
    QFont font = box->font();
    font.setBold(on);
    box->setFont(font);
    QPalette palette = box->palette();
    const QColor text = on ? QColor(Qt::red) : QColor(Qt::black);
    palette.setColor(QPalette::Active, QPalette::Text, text);
    palette.setColor(QPalette::Inactive, QPalette::Text, text);
    box->setPalette(palette);
}

// Only converter types 0 and 1 have the first manual control; other types leave the board alone.
void TfmMain::chbRru1Click() {
    if (BoardObj == nullptr)
        return;
    TVirelHWClass& board = *BoardObj;
    if (board.LCType > 1)
        return;
    if (chbRru1->isChecked()) {
        // The manual setting starts from the levels last read back.
        board.MCRRU1 = 1;
        sbRRU1->setVisible(true);
        if (board.LCType == 0) {
            // Codes are taken from the last read-back: a coarse level of 20 gives HARU1 10, and a
            // fine level of 3 gives SARU1 384.
            board.HARU1 = board.MCARU1Hard / 2;
            board.SARU1 = board.MCARU1Soft * 128;
        } else {
            board.HARU1 = board.AR1Newye;
        }
        board.SetARU1_M();
        // Steps start on the coarse attenuator, which is why only that box is emphasized.
        HardSoft = 0;
        Emphasize(edAru1Hard, true);
    } else {
        board.MCRRU1 = 0;
        sbRRU1->setVisible(false);
        board.SetARU1_M();
        Emphasize(edAru1Hard, false);
        Emphasize(edAru1Soft, false);
    }
}

void TfmMain::ChooseAttenuator(bool soft) {
    // Choosing matters only in manual mode; otherwise the click changes nothing.
    if (BoardObj == nullptr || BoardObj->MCRRU1 != 1)
        return;
    Emphasize(edAru1Hard, !soft);
    Emphasize(edAru1Soft, soft);
    // StepARU1 reads HardSoft to pick the attenuator it steps.
    HardSoft = soft ? 1 : 0;
}

void TfmMain::StepARU1(bool up) {
    if (BoardObj == nullptr)
        return;
    // Down lowers and up raises the attenuation shown; each step starts from the last read-back.
    TVirelHWClass& board = *BoardObj;
    // Coarse: a read-back of 20 gives code 11 going up and 9 going down; 50 going up gives 26,
    // held at 25; 0 going down gives −1, held at 0.
    if (board.LCType == 0 && HardSoft == 0) {
        // Down is bounded by code 0 only, up by code 25 (50 dB) only.
        const double code = (board.MCARU1Hard + (up ? 2.0 : -2.0)) / 2;
        board.HARU1 = static_cast<std::uint32_t>(std::ceil(up ? std::min(code, 25.0) : std::max(code, 0.0)));
    } else if (board.LCType == 0 && HardSoft == 1) {
        // Fine: a read-back of 0.5 going up gives 1.5 and a code of 192; any result below 1
        // becomes 0, so 1 going down gives code 0.
        double step = board.MCARU1Soft + (up ? 1.0 : -1.0);
        step = step < 1 ? 0 : std::min(step, 31.0);
        board.SARU1 = static_cast<std::uint32_t>(std::ceil(step * 128));
    } else if (board.LCType == 1) {
        // The code counts attenuation downwards: a higher code is less attenuation.
        const double code = board.AR1Newye + (up ? -1.0 : 1.0);
        // Type 1: a read-back of 127 going down gives 128, held at 127.
        board.HARU1 = static_cast<std::uint32_t>(std::ceil(std::clamp(code, 0.0, 127.0)));
    } else {
        // Other converter types send nothing.
        return;
    }
    // Only the code is sent; the read-outs change when the board's levels are read back.
    board.SetARU1_M();
}

void TfmMain::chbRru2Click() {
    if (BoardObj == nullptr)
        return;
    TVirelHWClass& board = *BoardObj;
    const std::uint8_t ch = board.CurrentChannel;
    const bool manual = chbRru2->isChecked();
    // Stored for the current channel only; each channel keeps its own manual flag.
    board.MCRRU2[ch] = manual ? 1 : 0;
    if (manual)
        board.HARU2 = board.ARU2ye[ch]; // the level last read back
    sbRRU2->setVisible(manual);
    // Sent in both modes, so turning manual off also reaches the board.
    board.SetARU2_M(ch);
    Emphasize(edAru2, manual);
}

void TfmMain::StepARU2(bool up) {
    if (BoardObj == nullptr)
        return;
    TVirelHWClass& board = *BoardObj;
    const std::uint8_t ch = board.CurrentChannel;
    // The level moves 0.5 dB from the last read-back and is held between 1 and 50 dB.
    const double db = std::clamp(board.MCARU2[ch] + (up ? 0.5 : -0.5), 1.0, 50.0);
    // The code is 4096 times the linear gain, rounded up: 20.5 dB gives 10^(−1.025)·4096 ≈ 386.7,
    // so 387; 50 dB gives 13; 1 dB gives 3651.
    board.HARU2 = static_cast<std::uint32_t>(std::ceil(std::pow(10.0, -db / 20) * 4096));
    board.SetARU2_M(ch);
}

void TfmMain::cbRegARU2Change(int index) {
    // Indexes outside the five kinds, −1 included, are ignored.
    if (BoardObj == nullptr || index < 0 || index > 4)
        return;
    TVirelHWClass& board = *BoardObj;
    TRegARU2& mode = board.RegARU2Arr[board.CurrentChannel];
    mode.Kind = static_cast<std::uint8_t>(index);
    // The user-defined group is shown or hidden before the new kind is sent.
    ShowUserMode(mode);
    board.SetARU2_M(board.CurrentChannel);
}

void TfmMain::GainFieldEnter(int field) {
    if (BoardObj == nullptr)
        return;
    TVirelHWClass& board = *BoardObj;
    TRegARU2& mode = board.RegARU2Arr[board.CurrentChannel];
    if (field == 2) {
        const std::optional<double> coef = ParseCoef(Edit1);
        // On a bad value nothing is stored or sent, and the box keeps the text as typed.
        if (!coef) {
            platform::Messages().warning(BadNumberText);
            return;
        }
        mode.ARUCoef = *coef;
        // The box is rewritten with the stored value, so a clamped 2 shows as 1.3.
        Edit1->setText(CoefText(mode.ARUCoef));
    } else {
        QLineEdit* edit = field == 0 ? Edit2 : Edit3;
        const std::optional<std::uint8_t> value = ParseTimeConstant(edit);
        if (!value) {
            platform::Messages().warning(BadNumberText);
            return;
        }
        (field == 0 ? mode.T_hi : mode.T_lo) = *value;
        // A typed "7" is stored and shown as 5.
        edit->setText(QString::number(*value));
    }
    // Every accepted Enter sends the channel's whole second gain control mode.
    board.SetARU2_M(board.CurrentChannel);
}

void TfmMain::Button1Click() {
    // All three are checked before any is stored; the boxes keep the text as typed.
    const std::optional<std::uint8_t> high = ParseTimeConstant(Edit2);
    const std::optional<std::uint8_t> low = ParseTimeConstant(Edit3);
    const std::optional<double> coef = ParseCoef(Edit1);
    // One bad box blocks all three, with a single warning.
    if (!high || !low || !coef) {
        platform::Messages().warning(BadNumberText);
        return;
    }
    // The boxes are parsed before the board check, so a bad value is reported even with no board.
    if (BoardObj == nullptr)
        return;
    TVirelHWClass& board = *BoardObj;
    TRegARU2& mode = board.RegARU2Arr[board.CurrentChannel];
    mode.T_hi = *high;
    mode.T_lo = *low;
    mode.ARUCoef = *coef;
    // One send for all three values.
    board.SetARU2_M(board.CurrentChannel);
}
