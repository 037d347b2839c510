/*
 * Builds and runs the decoder settings window. The kind list on the left picks which page of a
 * stacked notebook is shown, and its single tick marks the decoder kind that Apply stores. ShowDEC
 * copies the DEC record into the radio groups, combo boxes and numeric and hexadecimal fields.
 * bApplyClick reads them back through ReadNumeric and ReadHex, which restore a bad field's default
 * and show a message, and then closes the window. When a board object is set, loading, error
 * reading and scrambler sync are passed on to TDecLoader.
 */
#include "fmDEC.h"

#include "DecCodes.h"
#include "DecFields.h"
#include "board/BitClass.h"
#include "board/Defines.h"
#include "platform/ExePath.h"
#include "platform/Services.h"
#include "widgets/KeyFilter.h"
#include "widgets/Labelled.h"
#include "widgets/SlotGuard.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

TfmDEC* fmDEC = nullptr;

namespace {

// Items of the kind list (index = DECKind) and the kinds the operator cannot tick.
const char* const KindItems[DecKindCount] = {"НСК K=7",     "ССК", "НСК DVB",      "Trellis",    "РВК",
                                             "TPC-Hamming", "TPC", "Дем-сор LDPC", "НСК 1/2 К=8"};
// These four kinds are greyed in the list and built without the checkable flag, so the operator
// cannot tick them.
constexpr bool Greyed(int kind) {
    return kind == DecSSK || kind == DecDVB || kind == DecRVK || kind == DecLDPC;
}
// Items of pmModCode in MODCode order.
const char* const ModCodeItems[4] = {"EN300744", "EN300429", "Comtech AHA", "Файл"};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Upper-case hexadecimal of at least `digits` digits.
QString HexText(std::uint32_t value, int digits) {
    // The result is zero-padded to at least the given number of digits: 0x1A with 4 gives "001A",
    // and a wider value keeps all its digits.
    return QString("%1").arg(value, digits, 16, QChar('0')).toUpper();
}

// A stored list index, or none when it lies outside the list.
int ListIndex(int value, int count) {
    // A stored index out of range becomes -1, which leaves a combo box with no current item rather
    // than showing a wrong one.
    return value >= 0 && value < count ? value : -1;
}

// A stored hexadecimal text in its field, whole: a text longer than the field admits (from a
// settings file) widens the field rather than being cut, so that Apply keeps it.
void ShowHex(QLineEdit* box, const QString& text) {
    // With a field limit of 8 and a stored text of 10 characters, the limit becomes 10 for this
    // showing.
    const THexField& f = HexField(box->objectName().toStdString());
    box->setMaxLength(std::max(f.MaxLength, int(text.size())));
    box->setText(text);
}

// A stored number in its field, whole: a value with more digits than the field admits (from a
// settings file) is not cut to another value but shown, and refused on Apply with its range.
void ShowNumber(QLineEdit* box, std::int64_t value) {
    const TNumericField& f = NumericField(box->objectName().toStdString());
    const QString text = QString::number(value);
    box->setMaxLength(std::max(f.MaxLength, int(text.size())));
    box->setText(text);
}

void ShowMessage(const TFieldMessage& m) {
    platform::Messages().show(m.Kind, m.Text);
}

// Rows of a label, an optional "0x" before the field, and one or two fields, in a scroll box.
// A second field of a row gets the label's text as its name too.
class TFieldRows {
  public:
    // Body is held here until Box hands it to the scroll area, which then owns it; Row counts the
    // rows added so far.
    explicit TFieldRows(const char* name) : Body(new QWidget), Grid(new QGridLayout(Body)) {
        Body->setObjectName(name);
        Grid->setContentsMargins(6, 6, 6, 6);
        Grid->setVerticalSpacing(3);
    }
    void Add(const char* text, QWidget* a, QWidget* b = nullptr, const char* prefix = nullptr) {
        // Column 0 holds the label made for field a, column 1 the optional prefix, and column 2
        // the fields followed by a stretch.
        Grid->addWidget(BuddyLabel(text, a), Row, 0);
        if (prefix)
            Grid->addWidget(new QLabel(prefix), Row, 1, Qt::AlignRight);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(a);
        if (b) {
            b->setAccessibleName(text);
            cell->addWidget(b);
        }
        cell->addStretch(1);
        Grid->addLayout(cell, Row, 2);
        ++Row;
    }
    QScrollArea* Box(const char* name) {
        // Stretching column 2 and the empty row after the last one keeps the fields packed to the
        // left and the rows packed to the top.
        Grid->setColumnStretch(2, 1);
        Grid->setRowStretch(Row, 1);
        auto* box = new QScrollArea;
        box->setObjectName(name);
        box->setWidgetResizable(true);
        box->setWidget(Body);
        box->setFocusPolicy(Qt::NoFocus); // Tab stops at the fields, each scrolled into view
        return box;
    }

  private:
    QWidget* Body;
    QGridLayout* Grid;
    int Row = 0;
};
} // namespace

// Radio group ----------------------------------------------------------------------------------

TDecRadioGroup::TDecRadioGroup(const QString& name, const QString& caption, const QStringList& items,
                               int columns)
    : QGroupBox(caption), FGroup(new QButtonGroup(this)) {
    setObjectName(name);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    // Buttons fill columns from top to bottom: 7 items in 2 columns give 4 rows, with items 0 to 3
    // in column 0 and 4 to 6 in column 1.
    const int rows = (items.size() + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i]);
        button->setObjectName(name + QString::number(i));
        FGroup->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    // OnClick is looked up on each click, so it can be set after construction, as BuildTPCHPage
    // does. It runs through the general error handler.
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick)
            RunGuarded(OnClick);
    });
}

int TDecRadioGroup::ItemIndex() const {
    // Returns -1 when nothing is checked, which TakeIndex treats as keeping the stored value.
    return FGroup->checkedId();
}

void TDecRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < Count()) {
        FGroup->button(index)->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while every button is cleared.
    FGroup->setExclusive(false);
    for (QAbstractButton* b : FGroup->buttons())
        b->setChecked(false);
    FGroup->setExclusive(true);
}

QRadioButton* TDecRadioGroup::Button(int index) const {
    // The cast holds because the constructor adds only QRadioButtons to the group.
    return static_cast<QRadioButton*>(FGroup->button(index));
}

int TDecRadioGroup::Count() const {
    return FGroup->buttons().size();
}

// Window ---------------------------------------------------------------------------------------

TfmDEC::TfmDEC() : TChainWindow("fmDEC", "Декодер") {
    clbDEC = new QListWidget;
    clbDEC->setObjectName("clbDEC");
    clbDEC->setAccessibleName("Вид декодера");
    for (int i = 0; i < DecKindCount; ++i) {
        auto* item = new QListWidgetItem(KindItems[i], clbDEC);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Greyed kinds are drawn in the palette's disabled text colour and get no checkable flag.
        if (Greyed(i))
            item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
        else
            flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        // Every row starts unticked; ShowDEC sets the tick from DECKind.
        item->setCheckState(Qt::Unchecked);
    }
    // The width fits the widest item, both frames and 16 pixels more.
    clbDEC->setFixedWidth(clbDEC->sizeHintForColumn(0) + 2 * clbDEC->frameWidth() + 16);
    // itemChanged reports tick changes, which clbDECClickCheck turns into a single tick.
    // currentRowChanged only switches the page and the enabled state.
    connect(clbDEC, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { RunGuarded([&] { clbDECClickCheck(item); }); });
    connect(clbDEC, &QListWidget::currentRowChanged, this, GuardedSlot([this](auto&&...) { clbDECClick(); }));

    OptNotebook = new QStackedWidget;
    OptNotebook->setObjectName("OptNotebook");
    // BuildKindPages adds one page per kind in kind order, so a list row is also a notebook page
    // index.
    BuildKindPages();
    gbSettings = new QGroupBox("Настройки");
    gbSettings->setObjectName("gbSettings");
    auto* settingsLayout = new QVBoxLayout(gbSettings);
    settingsLayout->setContentsMargins(6, 6, 6, 6);
    settingsLayout->addWidget(OptNotebook);

    bApply = new QPushButton("Применить");
    bApply->setObjectName("bApply");
    connect(bApply, &QPushButton::clicked, this, GuardedSlot([this](auto&&...) { bApplyClick(); }));

    auto* top = new QHBoxLayout;
    top->addWidget(clbDEC);
    top->addWidget(gbSettings, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top, 1);
    layout->addWidget(bApply, 0, Qt::AlignRight);
    resize(660, 600);
}

QLineEdit* TfmDEC::NumericEdit(const char* name) {
    const TNumericField& f = NumericField(name);
    auto* box = new QLineEdit;
    // The object name is the key that ShowNumber and ReadNumeric later use to find this field's
    // limits again, so renaming it must keep the field table in step.
    box->setObjectName(name);
    box->setMaxLength(f.MaxLength);
    // The width fits one more digit than the larger of MaxLength and 3; MaxLength 5, for example,
    // leaves room for six zeros.
    box->setFixedWidth(fontMetrics().horizontalAdvance(QString(std::max(f.MaxLength, 3) + 1, '0')) + 12);
    auto* filter = new TKeyFilter(box, NumericKey, NumericOnlyText);
    // Enter reads the field at once, so a bad value is reset and reported before Apply.
    filter->OnEnter = [this, box] { ReadNumeric(box); };
    return box;
}

QLineEdit* TfmDEC::HexEdit(const char* name) {
    const THexField& f = HexField(name);
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setMaxLength(f.MaxLength);
    // Hex fields are sized by the letter D, with one place more than MaxLength.
    box->setFixedWidth(fontMetrics().horizontalAdvance(QString(f.MaxLength + 1, 'D')) + 12);
    auto* filter = new TKeyFilter(box, HexKey, HexOnlyText);
    filter->OnEnter = [this, box] { ReadHex(box); };
    return box;
}

QComboBox* TfmDEC::ChoiceList(const char* name, const QStringList& items) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->addItems(items);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    new TComboKeysSwallowed(box, false);
    return box;
}

void TfmDEC::BuildKindPages() {
    // Each page is appended to OptNotebook as it is built, so the calls below must follow the
    // KindItems order: NSK K=7, SSK, DVB, Trellis, RVK, TPC-Hamming, TPC, LDPC, then an empty page
    // for the ninth kind.
    const auto page = [this](std::initializer_list<QWidget*> widgets) {
        auto* p = new QWidget;
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        for (QWidget* w : widgets)
            l->addWidget(w);
        l->addStretch(1);
        OptNotebook->addWidget(p);
        return p;
    };
    const auto emptyGroup = [](const char* name, bool enabled) {
        auto* g = new QGroupBox("Дополнительные настройки");
        g->setObjectName(name);
        g->setMinimumHeight(60);
        g->setEnabled(enabled);
        return g;
    };

    rgNSK = new TDecRadioGroup("rgNSK", "НСК K=7", {"НСК 1/2", "НСК 3/4", "НСК 7/8"});
    page({rgNSK, emptyGroup("gbNSKOptions", true)});

    rgSSK = new TDecRadioGroup("rgSSK", "ССК", {"ССК 1/2", "ССК 3/4", "ССК 7/8"});
    auto* gbVyk = new QGroupBox("Выкалывание");
    gbVyk->setObjectName("gbVyk");
    cbVyk = ChoiceList("cbVyk", {"ПД", "ДП"});
    cbVyk->setAccessibleName("Выкалывание");
    auto* vykLayout = new QHBoxLayout(gbVyk);
    vykLayout->addWidget(cbVyk);
    vykLayout->addStretch(1);
    page({rgSSK, gbVyk});

    rgDVB = new TDecRadioGroup("rgDVB", "НСК DVB", {"DVB 2/3", "DVB 3/4", "DVB 5/6", "DVB 7/8"});
    // The DVB options group is built disabled.
    page({rgDVB, emptyGroup("gbDVBOptions", false)});

    rgTrellis = new TDecRadioGroup("rgTrellis", "Trellis", {"Trellis 2/3"});
    page({rgTrellis});

    rgRVK = new TDecRadioGroup("rgRVK", "РВК", {"РВК 1/2", "РВК 3/4", "РВК 7/8"});
    page({rgRVK});

    OptNotebook->addWidget(BuildTPCHPage());

    rgTPC = new TDecRadioGroup("rgTPC", "TPC", {"(32,26)x(32,21)"});
    auto* gbBlocks = new QGroupBox("Кол-во блоков");
    gbBlocks->setObjectName("gbTPCNumBlocks");
    edTPCNumBlocks = NumericEdit("edTPCNumBlocks");
    edTPCNumBlocks->setAccessibleName("Кол-во блоков");
    auto* blocksLayout = new QHBoxLayout(gbBlocks);
    blocksLayout->addWidget(edTPCNumBlocks);
    blocksLayout->addStretch(1);
    page({rgTPC, gbBlocks});

    OptNotebook->addWidget(BuildLDPC());
    // The empty page keeps the ninth kind's row matched to a notebook page.
    page({});
}

QWidget* TfmDEC::BuildTPCHPage() {
    QStringList items;
    // The standard codes take ids 0 to TPCHStandardCount-1, and the nonstandard entry gets the
    // next id.
    for (int i = 0; i < TPCHStandardCount; ++i)
        items << StandardTPCHCode(std::uint8_t(i))->Name;
    items << "Нестандарт";
    rgTPCH = new TDecRadioGroup("rgTPCH", "TPC-Hamming", items, 2);
    // Picking an entry shows the nonstandard fields only when that entry is chosen.
    rgTPCH->OnClick = [this] { rgTPCHClick(); };
    sbxTPCH = BuildNonStandard();
    auto* p = new QWidget;
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(rgTPCH);
    l->addWidget(sbxTPCH, 1);
    l->addStretch(0);
    return p;
}

QScrollArea* TfmDEC::BuildNonStandard() {
    TFieldRows rows("NonStandardOptions");
    edNX = NumericEdit("edNX");
    edKX = NumericEdit("edKX");
    rows.Add("ПУ код Х (nX , kX)", edNX, edKX);
    // The two fields of a row share the row's accessible name, so descriptions tell them apart.
    edNX->setAccessibleDescription("nX");
    edKX->setAccessibleDescription("kX");
    edNY = NumericEdit("edNY");
    edKY = NumericEdit("edKY");
    rows.Add("ПУ код Y (nY , kY)", edNY, edKY);
    edNY->setAccessibleDescription("nY");
    edKY->setAccessibleDescription("kY");
    edNZ = NumericEdit("edNZ");
    edKZ = NumericEdit("edKZ");
    rows.Add("ПУ код Z (nZ , kZ)", edNZ, edKZ);
    edNZ->setAccessibleDescription("nZ");
    edKZ->setAccessibleDescription("kZ");
    edReduce1 = NumericEdit("edReduce1");
    rows.Add("Сокращение 1-й оси", edReduce1);
    edReduce2 = NumericEdit("edReduce2");
    rows.Add("Сокращение 1-й плоскости", edReduce2);
    cbDopOs = ChoiceList("cbDopOs", {"Откл.", "Вкл."});
    rows.Add("Дополнительная четность", cbDopOs);
    edNumBlocks = NumericEdit("edNumBlocks");
    rows.Add("Кол-во блоков", edNumBlocks);
    edUWLen = NumericEdit("edUWLen");
    rows.Add("Длина ун. слова", edUWLen);
    edUW1 = HexEdit("edUW1");
    // Typed letters appear in upper case.
    connect(edUW1, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so the position is saved and restored. setText
            // does not emit textEdited, so this handler does not run again.
            const int cursor = edUW1->cursorPosition();
            edUW1->setText(upper);
            edUW1->setCursorPosition(cursor);
        }
    });
    rows.Add("Уника-ое слово (0:31)", edUW1, nullptr, "0x");
    edUW2 = HexEdit("edUW2");
    rows.Add("Уника-ое слово (32:63)", edUW2, nullptr, "0x");
    edUW3 = HexEdit("edUW3");
    rows.Add("Уника-ое слово (64:95)", edUW3, nullptr, "0x");
    cbUWDel = ChoiceList("cbUWDel", {"До ПУ", "После ПУ"});
    rows.Add("Удаление ун. слова", cbUWDel);
    cbDPRMG = ChoiceList("cbDPRMG", {"Откл.", "Вкл."});
    rows.Add("Деперемежитель", cbDPRMG);
    edSyncFindGain = NumericEdit("edSyncFindGain");
    rows.Add("Порог синхр. при поиске", edSyncFindGain);
    edSyncCheckGain = NumericEdit("edSyncCheckGain");
    rows.Add("Порог синхр. при проверке", edSyncCheckGain);
    edAddSCRPol = HexEdit("edAddSCRPol");
    rows.Add("Адд. скремблер полином", edAddSCRPol, nullptr, "0x");
    edAddSCRSet = HexEdit("edAddSCRSet");
    rows.Add("Адд. скремблер установка", edAddSCRSet, nullptr, "0x");
    cbAddSCRON = ChoiceList("cbAddSCRON", {"После Дек.", "До Дек."});
    rows.Add("Адд. скремблер включение", cbAddSCRON);
    edModCode = ModCodeBox();
    rows.Add("Модуляционный код", edModCode);
    edDelLastBit = NumericEdit("edDelLastBit");
    rows.Add("Удаление последних бит", edDelLastBit);
    cbSyncADDSCR = ChoiceList("cbSyncADDSCR", {"По кадру", "По суперкадру"});
    rows.Add("Синхр. адд. скремблера", cbSyncADDSCR);
    return rows.Box("sbxTPCH");
}

QLineEdit* TfmDEC::ModCodeBox() {
    auto* box = new QLineEdit;
    box->setObjectName("edModCode");
    // The field is read-only; a table is chosen only through the context menu.
    box->setReadOnly(true);
    box->setMinimumWidth(fontMetrics().horizontalAdvance("Comtech AHA") + 24);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    box->setToolTip("Выбор таблицы: контекстное меню поля");
    pmModCode = new QMenu(this);
    pmModCode->setObjectName("pmModCode");
    auto* group = new QActionGroup(pmModCode);
    group->setExclusive(true);
    // The four actions are in MODCode order, 0 to 2 for the fixed tables and 3 for a file, and
    // this table stores each one into its member.
    QAction** actions[4] = {&EN300744, &EN3004291, &ComtechAHA1, &FileN};
    const char* names[4] = {"EN300744", "EN3004291", "ComtechAHA1", "FileN"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = pmModCode->addAction(ModCodeItems[i]);
        a->setObjectName(names[i]);
        a->setCheckable(true);
        group->addAction(a);
        *actions[i] = a;
    }
    // The fixed tables set MODCode directly, while FileN opens a file dialog first.
    connect(EN300744, &QAction::triggered, this, GuardedSlot([this](auto&&...) { ModCodeChosen(0); }));
    connect(EN3004291, &QAction::triggered, this, GuardedSlot([this](auto&&...) { ModCodeChosen(1); }));
    connect(ComtechAHA1, &QAction::triggered, this, GuardedSlot([this](auto&&...) { ModCodeChosen(2); }));
    connect(FileN, &QAction::triggered, this, GuardedSlot([this](auto&&...) { FileNClick(); }));
    // Before each showing, the check marks are brought in line with the stored MODCode.
    connect(pmModCode, &QMenu::aboutToShow, this, GuardedSlot([this](auto&&...) { pmModCodePopup(); }));
    connect(box, &QLineEdit::customContextMenuRequested, this,
            [this, box](const QPoint& at) { pmModCode->popup(box->mapToGlobal(at)); });
    return box;
}

QScrollArea* TfmDEC::BuildLDPC() {
    TFieldRows rows("LDPCOptions");
    edLDPCBlockLen = NumericEdit("edLDPCBlockLen");
    rows.Add("Размер блока", edLDPCBlockLen);
    edLDPCUWLen = NumericEdit("edLDPCUWLen");
    rows.Add("Длина ун. слова", edLDPCUWLen);
    edLDPCUW0_31 = HexEdit("edLDPCUW0_31");
    rows.Add("Уника-ое слово (0:31)", edLDPCUW0_31, nullptr, "0x");
    edLDPCUW32_63 = HexEdit("edLDPCUW32_63");
    rows.Add("Уника-ое слово (32:63)", edLDPCUW32_63, nullptr, "0x");
    edLDPCUW64_95 = HexEdit("edLDPCUW64_95");
    rows.Add("Уника-ое слово (64:95)", edLDPCUW64_95, nullptr, "0x");
    edLDPCInfLen = NumericEdit("edLDPCInfLen");
    rows.Add("Длина инф. блока", edLDPCInfLen);
    edLDPCDPRMG = ChoiceList("edLDPCDPRMG", {"Откл.", "Вкл."});
    rows.Add("Деперемежитель", edLDPCDPRMG);
    edLDPCRowCount = NumericEdit("edLDPCRowCount");
    rows.Add("Кол-во строк", edLDPCRowCount);
    edLDPCColCount = NumericEdit("edLDPCColCount");
    rows.Add("Кол-во столбцов", edLDPCColCount);
    edLDPCReadOrder = ChoiceList("edLDPCReadOrder", {"Прямой", "Обратный"});
    rows.Add("Порядок чтения столбцов", edLDPCReadOrder);
    edLDPCScrPol = HexEdit("edLDPCScrPol");
    rows.Add("Адд. скремблер полином", edLDPCScrPol, nullptr, "0x");
    edLDPCScrUst = HexEdit("edLDPCScrUst");
    rows.Add("Адд. скремблер установка", edLDPCScrUst, nullptr, "0x");
    // The scroll box is kept so that clbDECClick can enable it with the LDPC kind.
    sbxLDPC = rows.Box("sbxLDPC");
    return sbxLDPC;
}

// Loader ---------------------------------------------------------------------------------------

bool TfmDEC::LoadDEC(std::uint8_t ModKind, double ClockFreq) {
    // Without a board object nothing is loaded and false is returned.
    if (BoardObj == nullptr)
        return false;
    return Loader.LoadDEC(*BoardObj, {DEC, DECChOrder, DECSpectrInv}, ModKind, ClockFreq);
}

std::optional<double> TfmDEC::ReadDECErrors() {
    if (BoardObj == nullptr)
        return std::nullopt;
    // nullopt tells the caller that there is no board object, apart from any error result from the
    // loader.
    return Loader.ReadDECErrors(*BoardObj, DEC);
}

void TfmDEC::Sync_i_scr(std::int32_t sync) {
    if (BoardObj != nullptr)
        TDecLoader::Sync_i_scr(*BoardObj, sync);
}

// Show -----------------------------------------------------------------------------------------

void TfmDEC::ShowSettings() {
    ShowDEC();
}

QString TfmDEC::ModCodeText() const {
    const TTPCOptions& o = DEC.TPCH.TPCOptions;
    // MODCode 0 to 2 names a fixed table and 3 shows the chosen file's path; any other value
    // leaves the field empty.
    if (o.MODCode < 3)
        return ModCodeItems[o.MODCode];
    if (o.MODCode == 3)
        return Q(o.ModeCodeFile);
    return {};
}

void TfmDEC::ShowDEC() {
    {
        // The ticks are set with the list's signals blocked so that clbDECClickCheck does not run.
        // A DECKind outside the list leaves every row unticked.
        const QSignalBlocker block(clbDEC);
        for (int i = 0; i < clbDEC->count(); ++i)
            clbDEC->item(i)->setCheckState(i == DEC.DECKind ? Qt::Checked : Qt::Unchecked);
    }
    rgNSK->SetItemIndex(DEC.NSK.Kind);
    rgSSK->SetItemIndex(DEC.SSK.Kind);
    cbVyk->setCurrentIndex(ListIndex(DEC.SSK.Vikol, cbVyk->count()));
    rgDVB->SetItemIndex(DEC.DVB.Kind);
    rgTrellis->SetItemIndex(DEC.Trellis.Kind);
    rgRVK->SetItemIndex(DEC.RVK.Kind);
    rgTPCH->SetItemIndex(DEC.TPCH.Kind);
    rgTPC->SetItemIndex(DEC.TPC.Kind);
    ShowNumber(edTPCNumBlocks, DEC.TPC.NumBlocks);

    const TTPCOptions& o = DEC.TPCH.TPCOptions;
    ShowNumber(edNX, o.nX);
    ShowNumber(edKX, o.kX);
    ShowNumber(edNY, o.nY);
    ShowNumber(edKY, o.kY);
    ShowNumber(edNZ, o.nZ);
    ShowNumber(edKZ, o.kZ);
    ShowNumber(edReduce1, o.Reduce1);
    ShowNumber(edReduce2, o.Reduce2);
    ShowNumber(edNumBlocks, o.NumBlocks);
    ShowNumber(edUWLen, o.UWLen);
    ShowHex(edUW1, Q(o.UW0_31));
    ShowHex(edUW2, Q(o.UW32_63));
    ShowHex(edUW3, Q(o.UW64_95));
    ShowNumber(edSyncFindGain, o.SyncGain);
    ShowNumber(edSyncCheckGain, o.FindGain);
    ShowHex(edAddSCRPol, HexText(o.AddSCRPol, 4));
    ShowHex(edAddSCRSet, HexText(o.AddSCRSet, 4));
    ShowNumber(edDelLastBit, o.DelLastBit);
    cbUWDel->setCurrentIndex(ListIndex(o.UWDel, cbUWDel->count()));
    cbDPRMG->setCurrentIndex(ListIndex(o.DPRMG, cbDPRMG->count()));
    cbAddSCRON->setCurrentIndex(ListIndex(o.AddSCRON, cbAddSCRON->count()));
    cbSyncADDSCR->setCurrentIndex(ListIndex(o.AddScrSync, cbSyncADDSCR->count()));
    cbDopOs->setCurrentIndex(ListIndex(o.DopOs, cbDopOs->count()));
    edModCode->setText(ModCodeText());
    // The nonstandard fields are visible only when the stored code is the nonstandard entry.
    sbxTPCH->setVisible(DEC.TPCH.Kind == TPCHNonStandard);

    {
        const QSignalBlocker block(clbDEC);
        // A DECKind outside the list selects row 0, the same as TickOnly does.
        clbDEC->setCurrentRow(DEC.DECKind < DecKindCount ? DEC.DECKind : 0);
    }

    const TLDPC& l = DEC.LDPC;
    ShowNumber(edLDPCBlockLen, l.BlockLen);
    ShowNumber(edLDPCUWLen, l.UWLen);
    ShowHex(edLDPCUW0_31, Q(l.UW0_31));
    ShowHex(edLDPCUW32_63, Q(l.UW32_63));
    ShowHex(edLDPCUW64_95, Q(l.UW64_95));
    ShowNumber(edLDPCInfLen, l.IfBlockLen);
    edLDPCDPRMG->setCurrentIndex(ListIndex(l.DPRMG, edLDPCDPRMG->count()));
    ShowNumber(edLDPCRowCount, l.RowCount);
    ShowNumber(edLDPCColCount, l.ColCount);
    edLDPCReadOrder->setCurrentIndex(ListIndex(l.ColReadOrder, edLDPCReadOrder->count()));
    ShowHex(edLDPCScrPol, HexText(l.AddSCRPol, 4));
    ShowHex(edLDPCScrUst, HexText(l.AddSCRSet, 4));

    // This runs last, so the page shown and the enabled groups follow the ticks just set.
    clbDECClick();
}

// Kind list ------------------------------------------------------------------------------------

void TfmDEC::clbDECClick() {
    const int current = clbDEC->currentRow();
    // A row with no page, or no current row at all, leaves the shown page as it is.
    if (current >= 0 && current < OptNotebook->count())
        OptNotebook->setCurrentIndex(current);
    // Each option group is enabled only while its kind is ticked, so browsing to another page
    // shows its options without letting them be edited.
    const auto ticked = [this](int kind) { return clbDEC->item(kind)->checkState() == Qt::Checked; };
    rgNSK->setEnabled(ticked(DecNSK7));
    rgSSK->setEnabled(ticked(DecSSK));
    cbVyk->setEnabled(ticked(DecSSK));
    rgDVB->setEnabled(ticked(DecDVB));
    rgTrellis->setEnabled(ticked(DecTrellis));
    rgRVK->setEnabled(ticked(DecRVK));
    rgTPCH->setEnabled(ticked(DecTPCH));
    sbxTPCH->setEnabled(ticked(DecTPCH));
    rgTPC->setEnabled(ticked(DecTPC));
    edTPCNumBlocks->setEnabled(ticked(DecTPC));
    sbxLDPC->setEnabled(ticked(DecLDPC));
}

void TfmDEC::clbDECClickCheck(QListWidgetItem* item) {
    // Ticking or unticking any row leaves exactly that row ticked. The others are unticked and the
    // row is re-ticked, so clicking the ticked row cannot clear the choice.
    if (item == nullptr)
        return;
    {
        // The blocker is needed because each setCheckState would otherwise emit itemChanged back
        // into this method.
        const QSignalBlocker block(clbDEC);
        for (int i = 0; i < clbDEC->count(); ++i)
            if (clbDEC->item(i) != item && clbDEC->item(i)->checkState() == Qt::Checked)
                clbDEC->item(i)->setCheckState(Qt::Unchecked);
        if (item->checkState() != Qt::Checked)
            item->setCheckState(Qt::Checked);
        clbDEC->setCurrentItem(item);
    }
    clbDECClick();
}

void TfmDEC::rgTPCHClick() {
    sbxTPCH->setVisible(rgTPCH->ItemIndex() == TPCHNonStandard);
}

// Apply ----------------------------------------------------------------------------------------

std::int64_t TfmDEC::ReadNumeric(QLineEdit* box) {
    const TNumericField& f = NumericField(box->objectName().toStdString());
    const TFieldRead<std::int64_t> r = ReadNumericField(f, box->text().toStdString());
    // On a bad text the field falls back to its default and a message is shown. r.Value is
    // returned either way, so Apply goes on with the value ReadNumericField gave.
    if (r.Message) {
        box->setText(QString::number(f.Default));
        ShowMessage(*r.Message);
    }
    return r.Value;
}

std::string TfmDEC::ReadHex(QLineEdit* box) {
    const THexField& f = HexField(box->objectName().toStdString());
    const TFieldRead<std::string> r = ReadHexField(f, box->text().toStdString());
    if (r.Message) {
        box->setText(f.Default);
        ShowMessage(*r.Message);
    }
    return r.Value;
}

namespace {

// A list's chosen index into a byte field; with nothing chosen the field keeps its value.
void TakeIndex(std::uint8_t& field, int index) {
    // The -1 from an empty combo box or radio group leaves the field as it was. For example, a
    // stored Vikol of 5 is shown as no item and stays 5 on Apply.
    if (index >= 0)
        field = static_cast<std::uint8_t>(index);
}

} // namespace

void TfmDEC::bApplyClick() {
    // The last ticked row wins; with no tick, DECKind keeps its value.
    for (int i = 0; i < DecKindCount; ++i)
        if (clbDEC->item(i)->checkState() == Qt::Checked)
            DEC.DECKind = static_cast<std::uint8_t>(i);
    TakeIndex(DEC.NSK.Kind, rgNSK->ItemIndex());
    TakeIndex(DEC.SSK.Kind, rgSSK->ItemIndex());
    TakeIndex(DEC.SSK.Vikol, cbVyk->currentIndex());
    TakeIndex(DEC.DVB.Kind, rgDVB->ItemIndex());
    TakeIndex(DEC.Trellis.Kind, rgTrellis->ItemIndex());
    TakeIndex(DEC.RVK.Kind, rgRVK->ItemIndex());
    TakeIndex(DEC.TPCH.Kind, rgTPCH->ItemIndex());
    TakeIndex(DEC.TPC.Kind, rgTPC->ItemIndex());
    // The 64-bit value read from the field is narrowed to the record's 16-bit field.
    DEC.TPC.NumBlocks = static_cast<std::uint16_t>(ReadNumeric(edTPCNumBlocks));
    ReadTPCHOptions();
    ReadLDPCOptions();
    // The window closes only after every field has been read. A bad field shows its message but
    // does not stop Apply.
    close();
}

void TfmDEC::ReadTPCHOptions() {
    TTPCOptions& o = DEC.TPCH.TPCOptions;
    const auto u16 = [this](QLineEdit* box) { return static_cast<std::uint16_t>(ReadNumeric(box)); };
    o.nX = u16(edNX);
    o.kX = u16(edKX);
    o.nY = u16(edNY);
    o.kY = u16(edKY);
    o.nZ = u16(edNZ);
    o.kZ = u16(edKZ);
    o.Reduce1 = u16(edReduce1);
    o.Reduce2 = u16(edReduce2);
    o.NumBlocks = u16(edNumBlocks);
    o.UWLen = u16(edUWLen);
    // SyncGain comes from the search-threshold field and FindGain from the check-threshold field,
    // matching ShowDEC.
    o.SyncGain = u16(edSyncFindGain);
    o.FindGain = u16(edSyncCheckGain);
    o.DelLastBit = u16(edDelLastBit);
    // The unique-word parts are stored as hex text, while the scrambler values below are converted
    // to numbers.
    o.UW0_31 = ReadHex(edUW1);
    o.UW32_63 = ReadHex(edUW2);
    o.UW64_95 = ReadHex(edUW3);
    o.AddSCRPol = static_cast<std::uint32_t>(TBitClass::MyHexToDec(ReadHex(edAddSCRPol)));
    o.AddSCRSet = static_cast<std::uint32_t>(TBitClass::MyHexToDec(ReadHex(edAddSCRSet)));
    TakeIndex(o.UWDel, cbUWDel->currentIndex());
    TakeIndex(o.DPRMG, cbDPRMG->currentIndex());
    TakeIndex(o.AddSCRON, cbAddSCRON->currentIndex());
    TakeIndex(o.AddScrSync, cbSyncADDSCR->currentIndex());
    TakeIndex(o.DopOs, cbDopOs->currentIndex());
}

void TfmDEC::ReadLDPCOptions() {
    TLDPC& l = DEC.LDPC;
    l.BlockLen = static_cast<std::uint32_t>(ReadNumeric(edLDPCBlockLen));
    l.UWLen = static_cast<std::uint16_t>(ReadNumeric(edLDPCUWLen));
    l.UW0_31 = ReadHex(edLDPCUW0_31);
    l.UW32_63 = ReadHex(edLDPCUW32_63);
    l.UW64_95 = ReadHex(edLDPCUW64_95);
    l.IfBlockLen = static_cast<std::uint32_t>(ReadNumeric(edLDPCInfLen));
    TakeIndex(l.DPRMG, edLDPCDPRMG->currentIndex());
    l.RowCount = static_cast<std::uint32_t>(ReadNumeric(edLDPCRowCount));
    l.ColCount = static_cast<std::uint16_t>(ReadNumeric(edLDPCColCount));
    TakeIndex(l.ColReadOrder, edLDPCReadOrder->currentIndex());
    // The LDPC scrambler values are narrowed to 16 bits, whereas the TPC-Hamming ones above are
    // kept at 32.
    l.AddSCRPol = static_cast<std::uint16_t>(TBitClass::MyHexToDec(ReadHex(edLDPCScrPol)));
    l.AddSCRSet = static_cast<std::uint16_t>(TBitClass::MyHexToDec(ReadHex(edLDPCScrUst)));
}

// Modulation code menu -------------------------------------------------------------------------

void TfmDEC::ModCodeChosen(std::uint8_t code) {
    DEC.TPCH.TPCOptions.MODCode = code;
    // Only the menu calls this, with codes 0 to 2, so the index stays inside ModCodeItems.
    edModCode->setText(ModCodeItems[code]);
}

void TfmDEC::FileNClick() {
    platform::FileDialogOptions options;
    // The dialog starts in the User folder under the program folder.
    options.startFolder = platform::ExePath() + "User";
    options.filter = "Все файлы|*";
    const std::optional<std::string> chosen = platform::Dialogs().openFile(options);
    if (!chosen)
        return; // cancelled: the previous choice stays
    TTPCOptions& o = DEC.TPCH.TPCOptions;
    o.MODCode = 3;
    o.ModeCodeFile = *chosen;
    // The chosen path is stored even if the file no longer exists, but the field is then shown
    // empty.
    edModCode->setText(QFileInfo::exists(Q(*chosen)) ? Q(*chosen) : QString());
}

void TfmDEC::pmModCodePopup() {
    const std::uint8_t code = DEC.TPCH.TPCOptions.MODCode;
    QAction* actions[4] = {EN300744, EN3004291, ComtechAHA1, FileN};
    // A MODCode above 3 leaves all four actions unchecked.
    for (int i = 0; i < 4; ++i)
        actions[i]->setChecked(i == code);
}
