/*
 * Runs the demultiplexer window, which covers five levels; each level is one checkable row of
 * clbDMX and one page of DMXNotebook. Ticking or selecting a row shows that level's page and
 * enables the controls of every ticked level. ShowDMX copies the DMX record into the controls, and
 * the apply button reads ticks and controls back into it. Numeric fields are checked through
 * CheckField both on Enter and on apply. LoadDMX hands the record to the board loader. File fields
 * write their chosen path straight into the record.
 */
#include "fmDMX.h"

#include "DMXLoader.h"
#include "DMXRanges.h"
#include "board/VirelHWClass.h"
#include "platform/ExePath.h"
#include "platform/FailureText.h"
#include "platform/Services.h"
#include "widgets/KeyFilter.h"
#include "widgets/Labelled.h"
#include "widgets/MainLink.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>
#include <vector>

TfmDMX* fmDMX = nullptr;

namespace {

constexpr int LevelCount = 5;
// The row order of clbDMX and the page order of DMXNotebook; the constructor adds both in this
// order, and ShowDMX and bApplyClick index the level flags the same way.
enum TLevel { LevelDop, LevelSecond, LevelFirst, LevelDemux, LevelNS };

const char* const NumericOnly = "В данном поле должны вводится только числовые значения!";
// Relative to ExePath(); BrowseFile opens its dialog in this folder.
const char* const FirmwareFolder = "Firmware/DMX/";

using TFieldCheck = TDMXFieldCheck (*)(std::string_view);

// Captioned rows: the caption on the left, the control (or a row of controls) beside it; the
// first control of a row takes the caption as its accessible name.
struct TRow {
    const char* Caption;
    // Must hold at least one control, since CaptionedRows makes the first one the caption's buddy.
    std::vector<QWidget*> Controls;
};

// Column 0 holds the captions and column 1 the controls. Column 1 takes the spare width
// (setColumnStretch below).
QGridLayout* CaptionedRows(std::initializer_list<TRow> Rows) {
    auto* grid = new QGridLayout;
    int row = 0;
    for (const TRow& r : Rows) {
        grid->addWidget(BuddyLabel(r.Caption, r.Controls.front()), row, 0);
        auto* line = new QHBoxLayout;
        for (QWidget* control : r.Controls)
            line->addWidget(control, control == r.Controls.front() && r.Controls.size() > 1 ? 1 : 0);
        // A lone control keeps its natural width and is pushed left by the trailing stretch.
        if (r.Controls.size() == 1)
            line->addStretch(1);
        grid->addLayout(line, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    return grid;
}

// The trailing stretch keeps the content at the top of its stacked page instead of spreading it
// over the page's height.
QWidget* Page(const char* Name, QLayout* Content) {
    auto* page = new QWidget;
    page->setObjectName(Name);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(Content);
    layout->addStretch(1);
    return page;
}

// Accepts the codes 8 and 13 (backspace and carriage return) and the digits 0 to 9; AddNumberField
// pairs it with the NumericOnly text.
bool IsNumericKey(char32_t c) {
    return c == 8 || c == 13 || (c >= U'0' && c <= U'9');
}

// Checks the text of a numeric field: an empty or out-of-range field shows its default after the
// message; a text that is no number keeps it after the message and gives no value.
std::optional<std::uint16_t> CheckField(QLineEdit* Edit, TFieldCheck Check) {
    // A failed check carries the message, its box, its kind and in Value the default to fall back
    // to.
    const TDMXFieldCheck result = Check(Edit->text().toStdString());
    if (result.Ok())
        return result.Value;
    // Empty or out-of-range text is replaced by the default before the message appears, so the
    // field already shows what will be stored.
    if (result.Kind != TDMXFieldCheck::NotANumber)
        Edit->setText(QString::number(result.Value));
    platform::Messages().show(result.Box, result.Message);
    // Text that is no number gives no value, so ReadDopLevel stops there and the record keeps its
    // old value.
    if (result.Kind == TDMXFieldCheck::NotANumber)
        return std::nullopt;
    // For the other failures the default itself is returned and stored.
    return result.Value;
}

// currentIndex() is -1 for a box with no current item; it reads as 0 instead of turning into 255
// in the uint8_t cast.
std::uint8_t Index(const QComboBox* Box) {
    return static_cast<std::uint8_t>(Box->currentIndex() > 0 ? Box->currentIndex() : 0);
}

// checkedId() is -1 when no button is checked; that reads as 0.
std::uint8_t Checked(const QButtonGroup* Group) {
    return static_cast<std::uint8_t>(Group->checkedId() > 0 ? Group->checkedId() : 0);
}

// A stored value outside the box's items shows the first item rather than none.
void SetIndex(QComboBox* Box, int Index) {
    Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : 0);
}

// An id with no button leaves the group's current check as it was.
void SetChecked(QButtonGroup* Group, int Id) {
    if (QAbstractButton* button = Group->button(Id))
        button->setChecked(true);
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

TfmDMX::TfmDMX() : TChainWindow("fmDMX", "Демультиплексор") {
    clbDMX = new QListWidget;
    clbDMX->setObjectName("clbDMX");
    clbDMX->setAccessibleName("Уровни");
    // Five rows in TLevel order; all start unticked, so the stage reads as off until the operator
    // ticks a level.
    for (const char* text : {"Доп. уровень", "2-й уровень", "1-й уровень", "Демультиплексор", "Нестандарт"}) {
        auto* item = new QListWidgetItem(text, clbDMX);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Fixed to the widest caption plus both frames and 12 pixels.
    clbDMX->setFixedWidth(clbDMX->sizeHintForColumn(0) + 2 * clbDMX->frameWidth() + 12);
    // A tick change selects its level, as a click on the item does.
    connect(clbDMX, &QListWidget::itemChanged, this, GuardedSlot([this](QListWidgetItem* item) {
                clbDMX->setCurrentItem(item);
                clbDMXClick();
            }));
    connect(clbDMX, &QListWidget::currentRowChanged, this, GuardedSlot([this](int) { clbDMXClick(); }));

    DMXNotebook = new QStackedWidget;
    DMXNotebook->setObjectName("DMXNotebook");
    // Pages are added in TLevel order so that a row index is also a page index.
    DMXNotebook->addWidget(BuildDopLevelPage());
    DMXNotebook->addWidget(BuildSecondLevelPage());
    DMXNotebook->addWidget(BuildFirstLevelPage());
    DMXNotebook->addWidget(BuildDemuxPage());
    DMXNotebook->addWidget(BuildNSPage());
    gbDMX = LayOutChain(clbDMX, {}, "gbDMX", DMXNotebook, bApply, [this] { bApplyClick(); });

    // The first level and the first kind are shown; no level is ticked yet, so every level's
    // controls start disabled.
    {
        // Blocked so this row change does not run clbDMXClick early; it runs once below.
        const QSignalBlocker block(clbDMX);
        clbDMX->setCurrentRow(0);
    }
    // Starts on the IBS choice (id 0) with its parameter page shown.
    SetChecked(rgDopLevButtons, 0);
    DopLevNotebook->setCurrentIndex(0);
    clbDMXClick();
}

QLineEdit* TfmDMX::AddNumberField(const char* Name, TFieldCheck Check) {
    auto* edit = new QLineEdit;
    edit->setObjectName(Name);
    // Wide enough for seven digits plus a margin.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("0000000") + 12);
    auto* filter = new TKeyFilter(edit, IsNumericKey, NumericOnly);
    // Enter corrects the field (message and default) without taking its value into the record.
    filter->OnEnter = [edit, Check] { CheckField(edit, Check); };
    return edit;
}

QComboBox* TfmDMX::AddCombo(const char* Name, std::initializer_list<const char*> Items) {
    auto* box = new QComboBox;
    box->setObjectName(Name);
    for (const char* item : Items)
        box->addItem(item);
    box->setCurrentIndex(0);
    new TComboKeysSwallowed(box, false);
    return box;
}

// Browse and Edit receive the two new buttons. Target is captured by address, so it must live as
// long as the window, as the record fields DMX.Demux.Mask and DMX.NS.Descript do.
QLineEdit* TfmDMX::AddFileField(const char* Name, const char* BrowseName, QPushButton*& Browse,
                                const char* EditName, QPushButton*& Edit, const QString& Of,
                                std::string& Target) {
    auto* field = new QLineEdit;
    field->setObjectName(Name);
    field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 32); // room for a path
    Browse = new QPushButton("Обзор...");
    Browse->setObjectName(BrowseName);
    Browse->setToolTip("Выбрать файл " + Of);
    Edit = new QPushButton("Правка");
    Edit->setObjectName(EditName);
    Edit->setToolTip("Открыть файл " + Of + " в текстовом редакторе");
    connect(Browse, &QPushButton::clicked, this,
            GuardedSlot([this, field, target = &Target](bool) { BrowseFile(field, *target); }));
    // Opens whatever path the field shows, which may be text typed by hand rather than a browsed
    // file.
    connect(Edit, &QPushButton::clicked, this, GuardedSlot([this, field](bool) { EditFile(field); }));
    return field;
}

QWidget* TfmDMX::BuildDopLevelPage() {
    rgDopLev =
        RadioGroup("rgDopLev", "Доп. уровень", {"IBS", "IDR", "EDMAC", "K2944", "K128"}, rgDopLevButtons);
    // The clicked id picks the parameter page in rgDopLevClick, so the pages below follow the
    // button order IBS, IDR, EDMAC, K2944, K128.
    connect(rgDopLevButtons, &QButtonGroup::idClicked, this,
            GuardedSlot([this](int id) { rgDopLevClick(id); }));

    edIBSPeriod = AddNumberField("edIBSPeriod", &CheckIBSPeriod);
    edIBSKadr = AddNumberField("edIBSKadr", &CheckIBSKadr);
    cbIBSDecr = AddCombo("cbIBSDecr", {"Откл.", "Вкл."});
    cbIDRSpeed = AddCombo("cbIDRSpeed", {"1544", "2048", "6144", "8448"});
    edEDMACPeriod = AddNumberField("edEDMACPeriod", &CheckEDMACPeriod);
    edK2944SKadr = AddNumberField("edK2944SKadr", &CheckK2944SKadr);
    edK2944Kadr = AddNumberField("edK2944Kadr", &CheckK2944Kadr);

    DopLevNotebook = new QStackedWidget;
    DopLevNotebook->setObjectName("DopLevNotebook");
    DopLevNotebook->addWidget(Page(
        "IBS",
        CaptionedRows({{"Период", {edIBSPeriod}}, {"Кадр", {edIBSKadr}}, {"Дескремблер", {cbIBSDecr}}})));
    DopLevNotebook->addWidget(Page("IDR", CaptionedRows({{"Скорость", {cbIDRSpeed}}})));
    DopLevNotebook->addWidget(Page("EDMAC", CaptionedRows({{"Период", {edEDMACPeriod}}})));
    DopLevNotebook->addWidget(
        Page("K2944", CaptionedRows({{"Суперкадр", {edK2944SKadr}}, {"Кадр", {edK2944Kadr}}})));
    // K128 has no parameters; its empty page keeps the page index equal to the kind.
    auto* k128 = new QWidget;
    k128->setObjectName("K128");
    DopLevNotebook->addWidget(k128);

    // Wrapping the notebook in a group lets clbDMXClick disable every parameter page at once.
    gbDopParams = new QGroupBox("Дополнительные параметры");
    gbDopParams->setObjectName("gbDopParams");
    auto* params = new QVBoxLayout(gbDopParams);
    params->addWidget(DopLevNotebook);

    cbDopLevInv = AddCombo("cbDopLevInv", {"Откл.", "Вкл."});

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(rgDopLev);
    kinds->addWidget(gbDopParams, 1);
    auto* layout = new QVBoxLayout;
    layout->addLayout(kinds);
    layout->addLayout(CaptionedRows({{"Инверсия", {cbDopLevInv}}}));
    return Page("DopLevel", layout);
}

QWidget* TfmDMX::BuildSecondLevelPage() {
    rg2Level = RadioGroup("rg2Level", "2-й уровень", {"G.742", "G.743", "G.745", "G.747", "G.747B"},
                          rg2LevelButtons);
    // Shows threads 1 to 4 while the record keeps 0 to 3: stored 2 shows as 3 and reads back as 2.
    ps2LevThread = new QSpinBox;
    ps2LevThread->setObjectName("ps2LevThread");
    ps2LevThread->setRange(1, 4);
    cb2LevInv = AddCombo("cb2LevInv", {"Откл.", "Вкл."});
    auto* layout = new QVBoxLayout;
    layout->addWidget(rg2Level);
    layout->addLayout(CaptionedRows({{"Поток", {ps2LevThread}}, {"Инверсия", {cb2LevInv}}}));
    return Page("SecondLevel", layout);
}

QWidget* TfmDMX::BuildFirstLevelPage() {
    rg1Lev =
        RadioGroup("rg1Lev", "1-й уровень", {"G.732-16", "G.732-0", "G.733-12", "G.733-24"}, rg1LevButtons);
    gb1LevParams = new QGroupBox("Дополнительные настройки");
    gb1LevParams->setObjectName("gb1LevParams");
    // Kept at least three text lines high although it holds no controls.
    gb1LevParams->setMinimumHeight(gb1LevParams->fontMetrics().height() * 3);
    cb1LevInv = AddCombo("cb1LevInv", {"Откл.", "Вкл."});
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(rg1Lev);
    kinds->addWidget(gb1LevParams, 1);
    auto* layout = new QVBoxLayout;
    layout->addLayout(kinds);
    layout->addLayout(CaptionedRows({{"Инверсия", {cb1LevInv}}}));
    return Page("FirstLevel", layout);
}

QWidget* TfmDMX::BuildDemuxPage() {
    cbDMXON = AddCombo("cbDMXON", {"Доп. уровень", "1-й уровень"});
    cbDMXSync = AddCombo("cbDMXSync", {"Кадр", "Суперкадр"});
    // Bound to DMX.Demux.Mask, so a browsed file is written into the record at once, before Apply.
    edDMXMask =
        AddFileField("edDMXMask", "bMaskPath", bMaskPath, "bMaskEdit", bMaskEdit, "маски", DMX.Demux.Mask);
    return Page("Demux", CaptionedRows({{"Включение", {cbDMXON}},
                                        {"Синхронизация", {cbDMXSync}},
                                        {"Маска", {edDMXMask, bMaskPath, bMaskEdit}}}));
}

QWidget* TfmDMX::BuildNSPage() {
    cbNSON = AddCombo("cbNSON", {"Доп. уровень", "1-й уровень"});
    cbNSInv = AddCombo("cbNSInv", {"Откл.", "Вкл."});
    edNSPath =
        AddFileField("edNSPath", "bNSPath", bNSPath, "bNSEdit", bNSEdit, "описания кадра", DMX.NS.Descript);
    return Page("NS", CaptionedRows({{"Включение", {cbNSON}},
                                     {"Инверсия", {cbNSInv}},
                                     {"Описание", {edNSPath, bNSPath, bNSEdit}}}));
}

void TfmDMX::ShowDMX() {
    {
        // Blocked so that setting the ticks does not run the itemChanged handler once per row.
        const QSignalBlocker block(clbDMX);
        const bool on[LevelCount] = {DMX.DopLevel.ON_OFF, DMX.SecondLevel.ON_OFF, DMX.FirstLevel.ON_OFF,
                                     DMX.Demux.ON_OFF, DMX.NS.ON_OFF};
        for (int i = 0; i < LevelCount; ++i)
            clbDMX->item(i)->setCheckState(on[i] ? Qt::Checked : Qt::Unchecked);
    }
    // The record goes through CheckDMXRanges before any of its values reach the controls.
    CheckDMXRanges(DMX);

    const TDopLevel& dop = DMX.DopLevel;
    SetChecked(rgDopLevButtons, dop.Kind);
    // The parameter page follows the stored kind, as a click on the radio button would select it.
    DopLevNotebook->setCurrentIndex(dop.Kind);
    SetIndex(cbDopLevInv, dop.Inversion);
    edIBSPeriod->setText(QString::number(dop.IBSPeriod));
    edIBSKadr->setText(QString::number(dop.IBSKadr));
    SetIndex(cbIBSDecr, dop.IBSDecrmb);
    SetIndex(cbIDRSpeed, dop.IDRSpeed);
    edEDMACPeriod->setText(QString::number(dop.EDMACPeriod));
    edK2944SKadr->setText(QString::number(dop.K2944SKadr));
    edK2944Kadr->setText(QString::number(dop.K2944Kadr));

    SetChecked(rg2LevelButtons, DMX.SecondLevel.Kind);
    // The record counts threads from 0, the spin box from 1.
    ps2LevThread->setValue(DMX.SecondLevel.NumThread + 1);
    SetIndex(cb2LevInv, DMX.SecondLevel.Inversion);

    SetChecked(rg1LevButtons, DMX.FirstLevel.Kind);
    SetIndex(cb1LevInv, DMX.FirstLevel.Inversion);

    SetIndex(cbDMXON, DMX.Demux.WhereOn);
    SetIndex(cbDMXSync, DMX.Demux.Sync);
    edDMXMask->setText(Q(DMX.Demux.Mask));

    SetIndex(cbNSON, DMX.NS.WhereOn);
    SetIndex(cbNSInv, DMX.NS.Inversion);
    edNSPath->setText(Q(DMX.NS.Descript));
}

void TfmDMX::clbDMXClick() {
    // -1 when no row is current; the shown page then stays as it was.
    const int selected = clbDMX->currentRow();
    if (selected >= 0 && selected < LevelCount)
        DMXNotebook->setCurrentIndex(selected);
    const auto enable = [this](int level, std::initializer_list<QWidget*> controls) {
        // Enabling depends only on each level's tick, not on which level is selected, so all five
        // levels are refreshed on every call.
        const bool ticked = clbDMX->item(level)->checkState() == Qt::Checked;
        for (QWidget* control : controls)
            control->setEnabled(ticked);
    };
    enable(LevelDop, {rgDopLev, gbDopParams, cbDopLevInv, cbIBSDecr, edIBSKadr, edIBSPeriod, cbIDRSpeed,
                      edEDMACPeriod, edK2944SKadr, edK2944Kadr});
    enable(LevelSecond, {rg2Level, ps2LevThread, cb2LevInv});
    enable(LevelFirst, {rg1Lev, cb1LevInv});
    enable(LevelDemux, {cbDMXON, cbDMXSync, edDMXMask, bMaskPath, bMaskEdit});
    enable(LevelNS, {cbNSON, cbNSInv, edNSPath, bNSPath, bNSEdit});
}

void TfmDMX::rgDopLevClick(int Kind) {
    // An id with no page is ignored.
    if (Kind >= 0 && Kind < DopLevNotebook->count())
        DopLevNotebook->setCurrentIndex(Kind);
}

// The ticks and DMXON are stored before any field is read, so they stay stored even when a field
// rejects Apply.
void TfmDMX::bApplyClick() {
    bool any = false;
    bool* const on[LevelCount] = {&DMX.DopLevel.ON_OFF, &DMX.SecondLevel.ON_OFF, &DMX.FirstLevel.ON_OFF,
                                  &DMX.Demux.ON_OFF, &DMX.NS.ON_OFF};
    for (int i = 0; i < LevelCount; ++i) {
        *on[i] = clbDMX->item(i)->checkState() == Qt::Checked;
        any = any || *on[i];
    }
    // A ticked level switches the stage on, no tick switches it off.
    DMX.DMXON = any;
    // A numeric field of the extra level that holds no number keeps the window open and leaves the
    // other levels unread.
    if (!ReadDopLevel())
        return;
    ReadSecondLevel();
    ReadFirstLevel();
    ReadDemux();
    ReadNS();
    // The window closes only after every level has been read.
    close();
}

// Reads the fields of every kind, not only the chosen one. The read chain stops at the first field
// holding no number: with "abc" in edIBSKadr, IBSPeriod is stored, but IBSDecrmb, IDRSpeed and the
// EDMAC and K2944 values keep their old record values and raise no message.
bool TfmDMX::ReadDopLevel() {
    TDopLevel& dop = DMX.DopLevel;
    // Writes Target only when CheckField gives a value, and reports whether it did.
    const auto read = [](QLineEdit* Edit, TFieldCheck Check, std::uint16_t& Target) {
        const std::optional<std::uint16_t> value = CheckField(Edit, Check);
        if (value)
            Target = *value;
        return value.has_value();
    };
    dop.Kind = Checked(rgDopLevButtons);
    dop.Inversion = Index(cbDopLevInv);
    if (!read(edIBSPeriod, &CheckIBSPeriod, dop.IBSPeriod) || !read(edIBSKadr, &CheckIBSKadr, dop.IBSKadr))
        return false;
    dop.IBSDecrmb = Index(cbIBSDecr);
    dop.IDRSpeed = Index(cbIDRSpeed);
    return read(edEDMACPeriod, &CheckEDMACPeriod, dop.EDMACPeriod) &&
           read(edK2944SKadr, &CheckK2944SKadr, dop.K2944SKadr) &&
           read(edK2944Kadr, &CheckK2944Kadr, dop.K2944Kadr);
}

void TfmDMX::ReadSecondLevel() {
    DMX.SecondLevel.Kind = Checked(rg2LevelButtons);
    // Spin values 1 to 4 become 0 to 3.
    DMX.SecondLevel.NumThread = static_cast<std::uint8_t>(ps2LevThread->value() - 1);
    DMX.SecondLevel.Inversion = Index(cb2LevInv);
}

void TfmDMX::ReadFirstLevel() {
    DMX.FirstLevel.Kind = Checked(rg1LevButtons);
    DMX.FirstLevel.Inversion = Index(cb1LevInv);
}

void TfmDMX::ReadDemux() {
    DMX.Demux.WhereOn = Index(cbDMXON);
    DMX.Demux.Sync = Index(cbDMXSync);
    // The path is taken as typed; an empty field stores an empty path.
    DMX.Demux.Mask = edDMXMask->text().toStdString();
}

void TfmDMX::ReadNS() {
    DMX.NS.WhereOn = Index(cbNSON);
    DMX.NS.Inversion = Index(cbNSInv);
    DMX.NS.Descript = edNSPath->text().toStdString();
}

// Starts in the firmware folder with the last file chosen in either file field preselected. A
// cancelled dialog leaves the field, the record and FLastFile unchanged; a choice updates all
// three at once.
void TfmDMX::BrowseFile(QLineEdit* Edit, std::string& Target) {
    platform::FileDialogOptions options;
    options.startFolder = platform::ExePath() + FirmwareFolder;
    options.fileName = FLastFile;
    options.filter = "Все файлы|*";
    const std::optional<std::string> chosen = platform::Dialogs().openFile(options);
    if (!chosen)
        return;
    FLastFile = *chosen;
    Target = *chosen;
    Edit->setText(Q(*chosen));
}

void TfmDMX::EditFile(const QLineEdit* Edit) {
    const std::string path = Edit->text().toStdString();
    // A failed start shows an error naming the path and the launcher's error text.
    const platform::LaunchResult result = platform::Launcher().openDocument(path);
    if (!result.started)
        platform::Messages().error(platform::FailureText("Не удалось открыть файл", path, result.errorText));
}

void TfmDMX::LoadDMX() {
    // With no board object nothing is loaded and no report appears.
    if (BoardObj == nullptr)
        return;
    ::LoadDMX(*BoardObj, DMX, platform::ExePath(), [](const std::string& ReportPath) {
        // MainLink is checked when the report arrives, not when loading starts.
        if (MainLink != nullptr)
            MainLink->ShowInfo(ReportPath);
    });
}
