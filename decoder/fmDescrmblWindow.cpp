/*
 * Builds the descrambler window. It has a ticked list of three kinds, a stacked notebook whose
 * page follows the selected row, a V.35 variant radio group, and a two-row grid where the
 * polynomial is typed digit by digit through FGrid. ShowDescrmbl copies the bound record into the
 * widgets, bApplyClick copies them back and closes, and LoadDescrmbl passes the record and chain
 * flags with FRegisters to LoadDescrmblStage. Bind must have set FFields before ShowDescrmbl or
 * bApplyClick run, since both dereference its pointers without a check. Typed characters reach the
 * grid only through eventFilter, which hands them to FGrid and then redraws the digit row from it.
 */
#include "fmDescrmblWindow.h"

#include "board/Defines.h"
#include "board/VirelHWClass.h"
#include "widgets/KeyFilter.h"
#include "widgets/Labelled.h"
#include "widgets/SlotGuard.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Rows of clbMScrmbl. Row numbers outside 0..KindCount-1, such as the -1 of no selection, are
// ignored by the list handlers.
constexpr int KindCount = 3;
constexpr int CellSize = 15; // grid columns and rows, pixels
// Row 1 of sgPolynom holds the digits, and row 0 holds the column numbers.
constexpr int DigitRow = 1;
// Notebook page of each kind: "V35", "ww" (no parameters), "NonStandart".
constexpr int PageV35 = 0;
constexpr int PageNonStandart = 1;
constexpr int PageNone = 2;
// Maps a list row to its notebook page. Row 0 "V.35" goes to page 0, row 1 "3.20C" to page 2
// (empty), and row 2 "Нестандартный" to page 1. The constructor inserts the pages at exactly these
// indices.
constexpr int KindPage[KindCount] = {PageV35, PageNone, PageNonStandart};

// Cells of 15 pixels: the text is drawn centred over the whole cell, without the view's margins,
// so that the two-digit column numbers fit.
class TCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the selection highlight if the cell is selected, else the item's own background brush
    // (the button brush of the column numbers), else nothing. It then draws the text centred in
    // the enabled or disabled palette colour, skipping the style's margins.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QBrush background = index.data(Qt::BackgroundRole).value<QBrush>();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        else if (background.style() != Qt::NoBrush)
            painter->fillRect(option.rect, background);
        // Save and restore keep this cell's font and pen from carrying over to the next cell drawn
        // with the same painter.
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(
            option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled,
            selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

} // namespace

// FFields stays all null here; the derived window fills it through Bind after construction.
TDescrmblWindow::TDescrmblWindow(const QString& Name, const TDescrmblRegisters& Registers)
    : TChainWindow(Name, "Мультипликативный дескремблер"), FRegisters(Registers) {

    clbMScrmbl = new QListWidget;
    clbMScrmbl->setObjectName("clbMScrmbl");
    clbMScrmbl->setAccessibleName("Вид дескремблера");
    QFont bold = clbMScrmbl->font();
    bold.setBold(true);
    for (const char* text : {"V.35", "3.20C", "Нестандартный"}) {
        auto* item = new QListWidgetItem(text, clbMScrmbl);
        // Without ItemIsEditable the captions cannot be renamed; only the check box and the
        // selection respond.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setFont(bold);
        item->setSizeHint(QSize(0, 41));
    }
    // Wide enough for the longest caption beside its check box.
    clbMScrmbl->setFixedWidth(QFontMetrics(bold).horizontalAdvance("Нестандартный") + 48);
    // Each row is 41 pixels high, so three rows plus the frame fit exactly and the list never
    // scrolls.
    clbMScrmbl->setFixedHeight(3 * 41 + 2 * clbMScrmbl->frameWidth());
    // A tick change sends the item's row to clbMScrmblClickCheck, while a change of selection only
    // switches the page and the enabled states.
    connect(clbMScrmbl, &QListWidget::itemChanged, this,
            GuardedSlot([this](QListWidgetItem* item) { clbMScrmblClickCheck(clbMScrmbl->row(item)); }));
    connect(clbMScrmbl, &QListWidget::currentRowChanged, this,
            GuardedSlot([this](int) { clbMScrmblClick(); }));

    // Page "V35".
    QWidget* pageV35 = RadioGroupPage("V35", "rgV35", "V.35", {"IESS", "V.35"}, rgV35, rgV35Buttons);

    // Page "NonStandart".
    auto* pagePolynom = new QWidget;
    pagePolynom->setObjectName("NonStandart");
    // Two rows of TPolynomGrid::CellCount cells: column numbers above, digits below.
    sgPolynom = new QTableWidget(2, TPolynomGrid::CellCount);
    sgPolynom->setObjectName("sgPolynom");
    sgPolynom->horizontalHeader()->hide();
    sgPolynom->verticalHeader()->hide();
    sgPolynom->horizontalHeader()->setMinimumSectionSize(CellSize);
    sgPolynom->verticalHeader()->setMinimumSectionSize(CellSize);
    sgPolynom->horizontalHeader()->setDefaultSectionSize(CellSize);
    sgPolynom->verticalHeader()->setDefaultSectionSize(CellSize);
    sgPolynom->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgPolynom->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgPolynom->setEditTriggers(QAbstractItemView::NoEditTriggers); // digits are typed into the row
    sgPolynom->setSelectionMode(QAbstractItemView::SingleSelection);
    sgPolynom->setItemDelegate(new TCellDelegate(sgPolynom));
    QFont gridFont = sgPolynom->font();
    gridFont.setPointSizeF(7);
    sgPolynom->setFont(gridFont);
    // Each column gets a number c+1 in row 0, which can be enabled but not selected and has a
    // button background, and an empty selectable digit cell in row 1.
    for (int c = 0; c < TPolynomGrid::CellCount; ++c) {
        auto* header = new QTableWidgetItem(QString::number(c + 1));
        header->setFlags(Qt::ItemIsEnabled);
        header->setTextAlignment(Qt::AlignCenter);
        header->setBackground(palette().brush(QPalette::Button));
        sgPolynom->setItem(0, c, header);
        auto* digit = new QTableWidgetItem;
        digit->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        digit->setTextAlignment(Qt::AlignCenter);
        sgPolynom->setItem(DigitRow, c, digit);
    }
    // The size holds all columns and both rows plus the frame exactly; with scroll bars off, no
    // cell is ever hidden.
    sgPolynom->setFixedSize(TPolynomGrid::CellCount * CellSize + 2 * sgPolynom->frameWidth(),
                            2 * CellSize + 2 * sgPolynom->frameWidth());
    // The window filters the grid's key presses so that typed characters go to FGrid instead of
    // the table.
    sgPolynom->installEventFilter(this);
    // Only the digit row takes the entry: a move into the column numbers goes to the digit below.
    connect(sgPolynom, &QTableWidget::currentCellChanged, this,
            GuardedSlot([this](int row, int column, int, int) {
                // A column of -1 means no current cell and is passed on as it is. The redirect to
                // DigitRow fires this slot again, and that second call reaches SetColumn.
                if (row != DigitRow && column >= 0) {
                    sgPolynom->setCurrentCell(DigitRow, column);
                    return;
                }
                // Keeps FGrid's entry column equal to the table's current cell, so the next typed
                // digit lands in the cell the user picked.
                FGrid.SetColumn(column);
            }));
    auto* polynomLabel = BuddyLabel("Полином:", sgPolynom);
    auto* pagePolynomLayout = new QVBoxLayout(pagePolynom);
    pagePolynomLayout->addWidget(polynomLabel);
    pagePolynomLayout->addWidget(sgPolynom);
    pagePolynomLayout->addStretch(1);

    // Page "ww": "3.20C" has no parameters.
    auto* pageNone = new QWidget;
    pageNone->setObjectName("ww");

    Notebook = new QStackedWidget;
    Notebook->setObjectName("Notebook");
    Notebook->insertWidget(PageV35, pageV35);
    Notebook->insertWidget(PageNonStandart, pagePolynom);
    Notebook->insertWidget(PageNone, pageNone);
    gbMScrmbl =
        LayOutChain(clbMScrmbl, Qt::AlignTop, "gbMScrmbl", Notebook, bApply, [this] { bApplyClick(); });
}

void TDescrmblWindow::ShowDescrmbl() {
    // Dereferenced without a check: Bind must have run before the window is shown.
    const int kind = *FFields.Kind;
    // A stored kind outside the list ticks nothing; the first page is shown.
    TickOnly(clbMScrmbl, kind);
    // The button group has only ids 0 and 1, so any other stored variant shows as 0; for example,
    // a stored 5 shows "IESS".
    const int variant = FFields.V35->Kind <= 1 ? FFields.V35->Kind : 0;
    rgV35Buttons->button(variant)->setChecked(true);
    FGrid.Show(FFields.NonStandart->PolynomC);
    ShowGrid();
    // Runs last, so the page and the enabled states follow the ticks just set.
    clbMScrmblClick();
}

void TDescrmblWindow::ShowGrid() {
    // Blocks the table's signals so that setCurrentCell below does not come back through
    // currentCellChanged into FGrid.SetColumn.
    const QSignalBlocker block(sgPolynom);
    for (int c = 0; c < TPolynomGrid::CellCount; ++c)
        sgPolynom->item(DigitRow, c)->setText(QString::fromStdString(FGrid.Cell(c)));
    sgPolynom->setCurrentCell(DigitRow, FGrid.Column());
}

void TDescrmblWindow::clbMScrmblClick() {
    const int selected = clbMScrmbl->currentRow();
    // With no row selected (-1) the current page stays as it is.
    if (selected >= 0 && selected < KindCount)
        Notebook->setCurrentIndex(KindPage[selected]);
    // Enabling follows the ticks, not the selection, so an unticked kind's page can be viewed but
    // stays greyed.
    rgV35->setEnabled(clbMScrmbl->item(0)->checkState() == Qt::Checked);
    sgPolynom->setEnabled(clbMScrmbl->item(2)->checkState() == Qt::Checked);
}

void TDescrmblWindow::clbMScrmblClickCheck(int Row) {
    if (Row < 0 || Row >= KindCount)
        return;
    // The kind goes into the record at once, on the tick itself, not on "Применить".
    TickOnly(clbMScrmbl, Row);
    *FFields.Kind = static_cast<std::uint8_t>(Row);
    clbMScrmblClick();
}

bool TDescrmblWindow::sgPolynomKeyPress(char32_t Key) {
    if (!FGrid.KeyPress(Key))
        return false;
    // The digit row is redrawn only when FGrid took the key.
    ShowGrid();
    return true;
}

bool TDescrmblWindow::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != sgPolynom || Event->type() != QEvent::KeyPress)
        return TChainWindow::eventFilter(Watched, Event);
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (TypesNoCharacter(key->key()))
        return false; // Delete, arrows, Home, Tab: the grid edits and moves as usual
    char32_t c = 0;
    // Backspace is passed as code 8 because its text is not printable. Any printable text passes
    // its first code point.
    if (key->key() == Qt::Key_Backspace)
        c = 8;
    else if (!key->text().isEmpty() && key->text().at(0).isPrint())
        c = key->text().toUcs4().value(0);
    else
        return false; // no character typed (function keys)
    // The result is ignored: whether FGrid took the key or not, the event is consumed below.
    RunGuarded([&] { sgPolynomKeyPress(c); });
    return true; // taken or dropped: the grid itself never sees a typed character
}

void TDescrmblWindow::bApplyClick() {
    // Scans from the last row down, so the highest ticked row wins. If no row is ticked, Kind
    // keeps its stored value.
    for (int i = KindCount - 1; i >= 0; --i)
        if (clbMScrmbl->item(i)->checkState() == Qt::Checked) {
            *FFields.Kind = static_cast<std::uint8_t>(i);
            break;
        }
    // Only id 1 stores 1. Id 0, or no checked button (-1), stores 0.
    FFields.V35->Kind = static_cast<std::uint8_t>(rgV35Buttons->checkedId() == 1 ? 1 : 0);
    // Both the digit text, used by ShowDescrmbl, and the polynomial value, used by LoadDescrmbl,
    // are stored.
    FFields.NonStandart->PolynomC = FGrid.PolynomText();
    FFields.NonStandart->Polynom = FGrid.Polynom();
    close();
}

void TDescrmblWindow::LoadDescrmbl() {
    // Returns quietly when there is no board object or Bind has not run.
    if (BoardObj == nullptr || FFields.On == nullptr)
        return;
    TDescrmblSettings settings;
    settings.On = *FFields.On;
    settings.Kind = *FFields.Kind;
    settings.V35Kind = FFields.V35->Kind;
    settings.Polynom = FFields.NonStandart->Polynom;
    settings.Diff = *FFields.Diff;
    settings.Invertor = *FFields.Invertor;
    // Diff and Invertor are the chain flags of this stage, sent together with the record's fields.
    LoadDescrmblStage(*BoardObj, FRegisters, settings);
}
