/*
 * Builds the Reed-Solomon window: a list of three code kinds whose selected row picks a notebook
 * page of number fields, a combo or a radio group. Key filters limit the fields to decimal or hex
 * digits, and Enter checks a field through ReadRSField. ShowRS copies the RS record into the
 * widgets. bApplyClick reads every field, substituting defaults after a message, then writes the
 * record and closes. LoadRS hands the record to LoadRSStage only when a board object exists.
 */
#include "fmRS.h"

#include "RSFields.h"
#include "RSLoader.h"
#include "board/Defines.h"
#include "board/VirelHWClass.h"
#include "platform/Services.h"
#include "widgets/KeyFilter.h"
#include "widgets/Labelled.h"
#include "widgets/SlotGuard.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

TfmRS* fmRS = nullptr;

namespace {

// Rows of clbRS and pages of RSNotebook, in the same order.
constexpr int KindCount = 3;
constexpr int DVBKind = 2; // greyed: the operator cannot tick it
// Messages given to the key filters of the decimal and the hex fields.
const char* const NumericOnly = "В данном поле должны вводится только числовые значения!";
const char* const HexOnly = "В данном поле должны вводится только шестнадцатеричные (HEX) значения!";

// Handler run through the general error handler.

// A page of captioned controls, one a row: the caption on the left, the control beside it.
QWidget* FieldPage(const char* Name, std::initializer_list<std::pair<const char*, QWidget*>> Rows) {
    // Builds the rows in order: a caption label on the left, and the control beside it at its own
    // width.
    auto* page = new QWidget;
    page->setObjectName(Name);
    auto* grid = new QGridLayout(page);
    int row = 0;
    for (const auto& [text, control] : Rows) {
        grid->addWidget(BuddyLabel(text, control), row, 0);
        grid->addWidget(control, row, 1, Qt::AlignLeft);
        ++row;
    }
    // Column 1 takes the spare width and the row after the last control takes the spare height, so
    // the controls stay packed at the top left.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return page;
}

bool IsDigit(char32_t c) {
    // Accepts ASCII digits only.
    return c >= U'0' && c <= U'9';
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

TfmRS::TfmRS() : TChainWindow("fmRS", "Декодер Рида-Соломона") {

    clbRS = new QListWidget;
    clbRS->setObjectName("clbRS");
    clbRS->setAccessibleName("Вид кода");
    for (const char* text : {"RS-IESS", "RS-C", "RS-DVB"}) {
        auto* item = new QListWidgetItem(text, clbRS);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // "RS-DVB" stays greyed: it can be selected to look at its page but never ticked.
    QListWidgetItem* dvb = clbRS->item(DVBKind);
    // Dropping ItemIsUserCheckable means the user cannot tick "RS-DVB". The disabled text colour
    // makes it look greyed while it can still be selected.
    dvb->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    dvb->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    clbRS->setFixedWidth(110);
    connect(clbRS, &QListWidget::itemChanged, this,
            GuardedSlot([this](QListWidgetItem* item) { clbRSClickCheck(clbRS->row(item)); }));
    connect(clbRS, &QListWidget::currentRowChanged, this, GuardedSlot([this](int) { clbRSClick(); }));

    RSNotebook = new QStackedWidget;
    RSNotebook->setObjectName("RSNotebook");
    RSNotebook->addWidget(BuildIESSPage());
    RSNotebook->addWidget(BuildRSCPage());
    // Pages are added in row order (0 IESS, 1 RS-C, 2 DVB), so clbRSClick can use the row directly
    // as the page index.
    RSNotebook->addWidget(BuildDVBPage());
    gbRS = LayOutChain(clbRS, {}, "gbRS", RSNotebook, bApply, [this] { bApplyClick(); });
}

QLineEdit* TfmRS::AddField(const TRSField& Field, int MaxLength) {
    auto* edit = new QLineEdit;
    edit->setObjectName(Field.Name);
    // A MaxLength of 0 leaves the default limit in place; edInfSymbCount is made this way.
    if (MaxLength > 0)
        edit->setMaxLength(MaxLength);
    edit->setFixedWidth(60);
    TKeyFilter* filter = nullptr;
    if (Field.Hex) {
        filter = new TKeyFilter(
            edit,
            [](char32_t c) {
                // Allows backspace (8), Enter (13), digits, and hex letters in either case.
                return c == 8 || c == 13 || IsDigit(c) || (c >= U'A' && c <= U'F') ||
                       (c >= U'a' && c <= U'f');
            },
            HexOnly);
        // Typed letters show in upper case.
        connect(edit, &QLineEdit::textEdited, this, GuardedSlot([edit](const QString& text) {
                    const QString upper = text.toUpper();
                    if (upper != text) {
                        const int cursor = edit->cursorPosition();
                        edit->setText(upper);
                        edit->setCursorPosition(cursor);
                    }
                }));
    } else {
        filter = new TKeyFilter(
            edit, [](char32_t c) { return c == 8 || c == 13 || IsDigit(c); }, NumericOnly);
    }
    // Enter checks the field (message and default) without taking its value.
    filter->OnEnter = [this, edit, &Field] { ReadField(edit, Field); };
    return edit;
}

QWidget* TfmRS::BuildIESSPage() {
    edBlockLenIESS = AddField(BlockLenIESSField, 3);
    edInfSymbCount = AddField(InfSymbCountField, 0);
    edStrShiftIESS = AddField(StrShiftIESSField, 3);
    edStrCountIESS = AddField(StrCountIESSField, 3);
    cbAddSCRIESS = new QComboBox;
    cbAddSCRIESS->setObjectName("cbAddSCRIESS");
    cbAddSCRIESS->addItems({"Выкл.", "Вкл."});
    cbAddSCRIESS->setFixedWidth(80);
    new TComboKeysSwallowed(cbAddSCRIESS, false);
    return FieldPage("RS_IESS", {{"Размер блока", edBlockLenIESS},
                                 {"Кол-во инф. символов", edInfSymbCount},
                                 {"Сдвиг строк", edStrShiftIESS},
                                 {"Кол-во строк", edStrCountIESS},
                                 {"Адд. дескремблер", cbAddSCRIESS}});
}

QWidget* TfmRS::BuildRSCPage() {
    edBlockLenRSC = AddField(BlockLenRSCField, 3);
    edStrCountRSC = AddField(StrCountRSCField, 3);
    edSyncRSC = AddField(SyncRSCField, 3);
    return FieldPage("RS_C", {{"Размер блока", edBlockLenRSC},
                              {"Кол-во строк", edStrCountRSC},
                              {"Синхропризнак(HEX)", edSyncRSC}});
}

QWidget* TfmRS::BuildDVBPage() {
    return RadioGroupPage("RS_DVB", "rgRSDVB", "RS-DVB", {"204.188", "160.146"}, rgRSDVB, rgRSDVBButtons);
}

void TfmRS::ShowRS() {
    // A stored kind outside the list ticks nothing; the first page is shown.
    TickOnly(clbRS, RS.Kind);
    clbRSClick();
    edBlockLenIESS->setText(QString::number(RS.RS_IESS.BlockLen));
    edInfSymbCount->setText(QString::number(RS.RS_IESS.InfSymb));
    edStrShiftIESS->setText(QString::number(RS.RS_IESS.StrShift));
    edStrCountIESS->setText(QString::number(RS.RS_IESS.StrCount));
    edBlockLenRSC->setText(QString::number(RS.RS_C.BlockLen));
    edStrCountRSC->setText(QString::number(RS.RS_C.StrCount));
    // The sync value is formatted through RSFieldText for its field, while the other fields are
    // shown in decimal.
    edSyncRSC->setText(Q(RSFieldText(SyncRSCField, RS.RS_C.SyncRS)));
    // Stored values above 1 show as the first entry ("Выкл.", and "204.188" below).
    cbAddSCRIESS->setCurrentIndex(RS.RS_IESS.AddScrOn <= 1 ? RS.RS_IESS.AddScrOn : 0);
    const int dvb = RS.RS_DVB.Kind <= 1 ? RS.RS_DVB.Kind : 0;
    rgRSDVBButtons->button(dvb)->setChecked(true);
}

void TfmRS::clbRSClick() {
    const int selected = clbRS->currentRow();
    if (selected >= 0 && selected < KindCount)
        RSNotebook->setCurrentIndex(selected);
    // Each page is enabled only by its own tick. The DVB group is therefore enabled only when row
    // 2 is ticked, which the user cannot do from the list.
    const auto ticked = [this](int i) { return clbRS->item(i)->checkState() == Qt::Checked; };
    for (QWidget* w : {static_cast<QWidget*>(edBlockLenIESS), static_cast<QWidget*>(edInfSymbCount),
                       static_cast<QWidget*>(edStrShiftIESS), static_cast<QWidget*>(edStrCountIESS),
                       static_cast<QWidget*>(cbAddSCRIESS)})
        w->setEnabled(ticked(0));
    for (QWidget* w : {edBlockLenRSC, edStrCountRSC, edSyncRSC})
        w->setEnabled(ticked(1));
    rgRSDVB->setEnabled(ticked(2));
}

void TfmRS::clbRSClickCheck(int Row) {
    if (Row < 0 || Row >= KindCount)
        return;
    TickOnly(clbRS, Row);
    // The kind is written to the record on the tick itself, before "Применить".
    RS.Kind = static_cast<std::uint8_t>(Row);
    clbRSClick();
}

std::uint32_t TfmRS::ReadField(QLineEdit* Edit, const TRSField& Field) {
    // An Ok reading returns its value and leaves the text as typed.
    const TFieldReading reading = ReadRSField(Field, Edit->text().toStdString());
    if (reading.Verdict == TFieldVerdict::Ok)
        return reading.Value;
    // Any other verdict replaces the text with the shown default. An Empty field gets an error
    // message, and every other verdict gets an information message.
    Edit->setText(Q(reading.Shown));
    if (reading.Verdict == TFieldVerdict::Empty)
        platform::Messages().error(reading.Message);
    else
        platform::Messages().information(reading.Message);
    return reading.Value;
}

void TfmRS::bApplyClick() {
    // Every field is read (message and default for a bad one) before the record takes them all.
    const int addScr = cbAddSCRIESS->currentIndex();
    const int dvb = rgRSDVBButtons->checkedId();
    // The reads run in this order, so the messages for several bad fields appear in the same
    // order, starting with the sync field.
    const auto syncRS = ReadField(edSyncRSC, SyncRSCField);
    const auto strShift = ReadField(edStrShiftIESS, StrShiftIESSField);
    const auto strCountRSC = ReadField(edStrCountRSC, StrCountRSCField);
    const auto blockLenRSC = ReadField(edBlockLenRSC, BlockLenRSCField);
    const auto blockLenIESS = ReadField(edBlockLenIESS, BlockLenIESSField);
    const auto infSymb = ReadField(edInfSymbCount, InfSymbCountField);
    const auto strCountIESS = ReadField(edStrCountIESS, StrCountIESSField);
    // Index 1 stores 1; any other index, including -1, stores 0. The DVB id follows the same rule.
    RS.RS_IESS.AddScrOn = static_cast<std::uint8_t>(addScr == 1 ? 1 : 0);
    RS.RS_DVB.Kind = static_cast<std::uint8_t>(dvb == 1 ? 1 : 0);
    RS.RS_C.SyncRS = static_cast<std::uint16_t>(syncRS);
    RS.RS_IESS.StrShift = static_cast<std::uint16_t>(strShift);
    RS.RS_C.StrCount = static_cast<std::uint16_t>(strCountRSC);
    RS.RS_C.BlockLen = static_cast<std::uint16_t>(blockLenRSC);
    RS.RS_IESS.BlockLen = static_cast<std::uint16_t>(blockLenIESS);
    RS.RS_IESS.InfSymb = static_cast<std::uint16_t>(infSymb);
    RS.RS_IESS.StrCount = static_cast<std::uint16_t>(strCountIESS);
    close();
}

void TfmRS::LoadRS() {
    // Without a board object nothing is loaded, and nothing is reported here.
    if (BoardObj != nullptr)
        LoadRSStage(*BoardObj, RS);
}
