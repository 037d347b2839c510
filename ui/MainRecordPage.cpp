// The main window's recording page: the channel check list and sizes, record formats, destination,
// file mask and block size, the viewers and the popup of the list. The start and stop roads are
// in MainRecordRoads.cpp.
#include "fmMain.h"

#include "MainGlobals.h"
#include "board/Defines.h"
#include "board/RWThread_DMD.h"
#include "board/RWThread_IQ.h"
#include "board/VirelHWClass.h"
#include "fmOptions.h"
#include "fmVectDiag.h"
#include "platform/FailureText.h"
#include "platform/FileExists.h"
#include "platform/Services.h"
#include "widgets/KeyFilter.h"
#include "widgets/KeyboardMenu.h"
#include "widgets/Labelled.h"
#include "widgets/LeftClickSelects.h"
#include "widgets/SlotGuard.h"
#include "widgets/Timer.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>

namespace {

// The index of an entry here is the code that cbMRecSourceChange stores in BoardObj->RecFormat for
// a channel; the first three entries, codes 0 to 2, are the ones the page allows on only one
// channel at a time.
const char* const RecFormatItems[] = {
    "АЦП - 16 бит",           "I/Q - 8 бит", "I/Q - 16 бит",          "Демодулятор - 8 бит",
    "Демодулятор - Упаковка", "Декодер",     "I/Q - 8 бит 16 каналов"};
// ComboBox1Change stores the index, not the number: index 0 is 131072, each next entry halves it,
// down to 16 at index 13, and that index is written into every DMDBufSize entry.
const char* const BlockSizeItems[] = {"131072", "65536", "32768", "16384", "8192", "4096", "2048",
                                      "1024",   "512",   "256",   "128",   "64",   "32",   "16"};
// CopyRecordFormat shows this text alone, while cbMRecSourceChange appends FormatOnceCheckText to
// it.
const char* const FormatOnceText =
    "Формат данных \"АЦП\", \"I/Q - 8 бит\", \"I/Q - 16 бит\" можно выставить только для одного из 16 "
    "каналов!";
const char* const FormatOnceCheckText =
    " Проверьте, возможно в настройках какого-либо канал указан один из этих форматов.";

// The right button's release on the check list pops its menu up at the pointer.
class TMouseUpFilter : public QObject {
  public:
    // The filter is a child of the list, so Qt deletes it with the list; the callback receives the
    // pointer's position in screen coordinates.
    TMouseUpFilter(QObject* parent, std::function<void(QPoint)> onRightUp)
        : QObject(parent), FOnRightUp(std::move(onRightUp)) {}

  protected:
    // Only a right-button release is consumed, and returning true keeps the list from seeing it;
    // the right press and every other event go on to the base filter, so they reach the list as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                // The global position is taken because QMenu::popup places the menu in screen
                // coordinates.
                const QPoint at = mouse->globalPos();
                RunGuarded([&] { FOnRightUp(at); });
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void(QPoint)> FOnRightUp;
};

// The caption of channel `row` (0-based) in the list of recorded channels.
QString ChannelCaption(int row) {
    // Row 0 gives "1 канал" and row 15 gives "16 канал"; the list items and the size cells both
    // use it, so spoken and shown captions agree.
    return QString("%1 канал").arg(row + 1);
}

// A cell of the record-size grid: assistive technology reads it as the grid's name and its
// channel's caption, then the size it shows ("Размер записи, 3 канал: 12 кБ").
class TSizeCell : public QTableWidgetItem {
  public:
    // The row is fixed when the cell is made and is not updated if the cell is later moved to
    // another row.
    explicit TSizeCell(int row) : FRow(row) {}

    // Only the accessible-text role is rewritten, so the text shown on screen comes unchanged from
    // the base item. For row 2 showing "12 кБ" the result is "Размер записи, 3 канал: 12 кБ";
    // while the cell is still empty it is "Размер записи, 3 канал".
    QVariant data(int role) const override {
        if (role != Qt::AccessibleTextRole)
            return QTableWidgetItem::data(role);
        const QString size = text();
        QString name = GridName + ", " + ChannelCaption(FRow);
        return size.isEmpty() ? name : name + ": " + size;
    }

    // The grid itself takes the same string as its accessible name in BuildRecordPage, so the grid
    // and its cells are announced alike.
    static inline const QString GridName = "Размер записи";

  private:
    int FRow;
};

// Sizes up to and including 1024 are shown in bytes and larger ones in kilobytes, rounded by
// nearbyint in the default to-nearest-even mode: 1024 gives "1024 Б", 1025 gives "1 кБ", 1536
// gives "2 кБ" and 2560 gives "2 кБ".
QString SizeText(std::uint32_t bytes) {
    if (bytes <= 1024)
        return QString::number(bytes) + " Б";
    return QString::number(static_cast<std::uint64_t>(std::nearbyint(bytes / 1024.0))) + " кБ";
}

} // namespace

// Builds the 16-row check list and the size grid side by side with equal row heights, puts the
// parameters, the buttons and the search group to their right, then builds the popup and connects
// the signals. The popup is built after clbMRec exists because BuildRecordPopup attaches its
// keyboard menu to the list.
void TfmMain::BuildRecordPage() {
    sgRecSize = new QTableWidget(16, 1);
    sgRecSize->setObjectName("sgRecSize");
    sgRecSize->setAccessibleName(TSizeCell::GridName);
    // Sizes reach the grid only from code (SyncTimerTimer1 and the start roads), never from the
    // user.
    sgRecSize->setEnabled(false);
    sgRecSize->horizontalHeader()->hide();
    sgRecSize->verticalHeader()->hide();
    // Fixed sections keep every grid row at the height set below, so the grid rows stay level with
    // the list items.
    sgRecSize->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sgRecSize->horizontalHeader()->setStretchLastSection(true);
    sgRecSize->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgRecSize->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every cell exists from the start, so later setText calls on item(row, 0) always find a cell,
    // and each cell knows its own row for its accessible text.
    for (int row = 0; row < 16; ++row)
        sgRecSize->setItem(row, 0, new TSizeCell(row));
    // The list's rows and the grid's lie side by side: a line of text and 4 pixels, or the grid's
    // smallest row where a larger font needs more.
    const int rowHeight =
        std::max(fontMetrics().height() + 4, sgRecSize->verticalHeader()->minimumSectionSize());
    sgRecSize->verticalHeader()->setDefaultSectionSize(rowHeight);
    clbMRec = new QListWidget;
    clbMRec->setObjectName("clbMRec");
    clbMRec->setAccessibleName("Каналы записи");
    // The pixel width of the widest caption; the fixed width below adds 48 pixels to it for the
    // rest of the row.
    int listWidth = 0;
    for (int n = 1; n <= 16; ++n) {
        auto* item = new QListWidgetItem(ChannelCaption(n - 1), clbMRec);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // Width 0 and height rowHeight: only the height matters here, and it is the same height
        // the grid rows get.
        item->setSizeHint(QSize(0, rowHeight));
        listWidth = std::max(listWidth, fontMetrics().horizontalAdvance(item->text()));
    }
    clbMRec->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clbMRec->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clbMRec->setUniformItemSizes(true);
    // Sixteen rows plus the frame at the top and bottom: with rowHeight 20 and a 1-pixel frame, 16
    // × 20 + 2 = 322. Both widgets get this height, so neither needs the scroll bars switched off
    // above.
    const int listHeight = 16 * rowHeight + 2 * clbMRec->frameWidth();
    clbMRec->setFixedSize(listWidth + 48, listHeight);

    // Eight digits cover the largest size SizeText can give, since 4294967295 bytes round to
    // 4194304 кБ, which has seven digits; 12 pixels are added for the cell's margins.
    sgRecSize->setFixedSize(fontMetrics().horizontalAdvance("00000000 кБ") + 12, listHeight);
    // Closed for input, yet the sizes read as plainly as in an open grid; the selected row in the
    // list's green, as on the decoder page.
    UseListSelectionColour(sgRecSize);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(2);
    // Top alignment starts both widgets at the same edge, so their rows line up.
    lists->addWidget(clbMRec, 0, Qt::AlignTop);
    lists->addWidget(sgRecSize, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    right->addWidget(BuildRecordParams());
    right->addWidget(BuildRecordButtons());
    right->addWidget(BuildFecSearchGroup());
    right->addStretch(1);

    auto* recLayout = new QHBoxLayout(gbRec);
    recLayout->addLayout(lists);
    // The right column takes all spare width, while the list and the grid keep their fixed sizes.
    recLayout->addLayout(right, 1);
    BuildRecordPopup();

    // itemChanged also fires on code-driven tick changes, so ShowRecordChannel and
    // SetAllRecordTicks block the list's signals; otherwise their ticks would start or stop
    // channels through clbMRecClickCheck during a recording.
    connect(clbMRec, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { RunGuarded([&] { clbMRecClickCheck(clbMRec->row(item)); }); });
    LeftClickSelectsOnly(clbMRec);
    // A press that changes the row runs the click action at once (also the keyboard's moves);
    // the release of that press does not run it again.
    connect(clbMRec, &QListWidget::currentRowChanged, this, [this](int row) {
        // No current row (-1) means nothing is selected, so there is no channel to switch to.
        if (row < 0)
            return;
        FRecRowClicked = row;
        clbMRecClick();
    });
    // Example: the current row is 3 and row 5 is pressed. currentRowChanged(5) sets the marker to
    // 5 and runs the action; the release's itemClicked(5) matches, clears the marker and returns.
    // A later click on row 5 changes no row, so itemClicked finds the marker at -1 and runs
    // clbMRecClick, which brings the board's current channel back to that row.
    connect(clbMRec, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = clbMRec->row(item);
        if (row == FRecRowClicked) {
            FRecRowClicked = -1;
            return;
        }
        clbMRecClick();
    });
    // Mouse events over the items are delivered to the viewport rather than to the list, so the
    // filter is installed there.
    clbMRec->viewport()->installEventFilter(
        new TMouseUpFilter(clbMRec, [this](QPoint at) { pmRec->popup(at); }));
    connect(MainPageControl, &QTabWidget::currentChanged, this, &TfmMain::MainPageControlChange);
    // Both timers are started by the start roads: SyncTimer1 refreshes the size column and
    // SyncTimer8 resends the IQ channel's settings.
    SyncTimer1->OnTimer = [this] { SyncTimerTimer1(); };
    SyncTimer8->OnTimer = [this] { SyncTimerTimer8(); };
}

// The handlers are connected to activated, which Qt emits only for user choices; setCurrentIndex
// calls in ShowRecordChannel and ShowRecordBoxes therefore never reach them, and the blockers
// there cover any other connection.
QWidget* TfmMain::BuildRecordParams() {
    gbMRecParam = new QGroupBox("Параметры");
    gbMRecParam->setObjectName("gbMRecParam");
    cbMRecSource = new QComboBox;
    cbMRecSource->setObjectName("cbMRecSource");
    cbMRecSource->setToolTip("Формат данных записи");
    for (const char* item : RecFormatItems)
        cbMRecSource->addItem(item);
    cbMRecDest = new QComboBox;
    cbMRecDest->setObjectName("cbMRecDest");
    cbMRecDest->addItems({"Файл", "Общая память"});
    edMRecFileName = new QLineEdit;
    edMRecFileName->setObjectName("edMRecFileName");
    // Every key passes; Enter takes the mask.
    auto* maskKeys = new TKeyFilter(
        edMRecFileName, [](char32_t) { return true; }, "");
    // Passing 13 reuses the key handler, which stores the mask only for that code; so the edit's
    // text reaches RecFName only on Enter or when StartRecordToFile reads it at "Пуск".
    maskKeys->OnEnter = [this] { edMRecFileNameKeyPress(13); };
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName("ComboBox1");
    for (const char* item : BlockSizeItems)
        ComboBox1->addItem(item);

    auto* grid = new QGridLayout(gbMRecParam);
    int row = 0;
    // Each pair is a caption and its control, placed in rows 0 to 3 with the label as the
    // control's buddy.
    for (auto [caption, box] : {std::pair<const char*, QWidget*>{"Формат", cbMRecSource},
                                {"Назначение", cbMRecDest},
                                {"Маска файла", edMRecFileName},
                                {"Размер буфера", ComboBox1}}) {
        grid->addWidget(BuddyLabel(caption, box), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    // Only the control column stretches, so the labels keep their natural width.
    grid->setColumnStretch(1, 1);

    connect(cbMRecSource, qOverload<int>(&QComboBox::activated), this, [this] { cbMRecSourceChange(); });
    connect(cbMRecDest, qOverload<int>(&QComboBox::activated), this, [this] { cbMRecDestChange(); });
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { ComboBox1Change(); });
    return gbMRecParam;
}

QWidget* TfmMain::BuildRecordButtons() {
    // The accessible name is the caption itself and the tooltip carries the longer hint.
    auto makeButton = [](const char* name, const char* caption, const char* hint) {
        auto* button = new QPushButton(caption);
        button->setObjectName(name);
        button->setAccessibleName(caption);
        button->setToolTip(hint);
        return button;
    };
    gbMRecView = new QGroupBox("Прсмотр");
    gbMRecView->setObjectName("gbMRecView");
    bMSignal = makeButton("bMSignal", "Сигнал", "Просмотр сигнала");
    bMBitFlow = makeButton("bMBitFlow", "Бит. поток", "Просмотр записанного сигнала в виде битового потока");
    auto* viewLayout = new QHBoxLayout(gbMRecView);
    viewLayout->addWidget(bMSignal);
    viewLayout->addWidget(bMBitFlow);
    bMRecStart = makeButton("bMRecStart", "Пуск", "Запуск записи всех выделенных каналов");
    bMRecStop = makeButton("bMRecStop", "Стоп", "Остановка записи всех выделенных каналов");

    connect(bMSignal, &QPushButton::clicked, this, [this] { bMSignalClick(); });
    connect(bMBitFlow, &QPushButton::clicked, this, [this] { bMBitFlowClick(); });
    connect(bMRecStart, &QPushButton::clicked, this, [this] { bMRecStartClick(); });
    connect(bMRecStop, &QPushButton::clicked, this, [this] { bMRecStopClick(); });

    // A plain container with zero margins keeps the view group and the start/stop row flush with
    // the other groups of the right column.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gbMRecView);
    auto* startStop = new QHBoxLayout;
    startStop->addWidget(bMRecStart);
    startStop->addWidget(bMRecStop);
    layout->addLayout(startStop);
    return box;
}

void TfmMain::BuildRecordPopup() {
    // The menu is popped up by TMouseUpFilter at the pointer; the format submenu and its menu
    // action, together with both tick actions, are disabled by the start road and re-enabled by
    // the stop road.
    pmRec = new QMenu(this);
    pmRec->setObjectName("pmRec");
    new TKeyboardMenu(clbMRec, pmRec);
    pmRecFormat = pmRec->addMenu("Установить формат");
    pmRecFormat->setObjectName("pmRecFormat");
    pmRecForAll = pmRecFormat->addAction("Для всех");
    pmRecForAll->setObjectName("pmRecForAll");
    pmRecChecked = pmRecFormat->addAction("Для выделенных");
    pmRecChecked->setObjectName("pmRecChecked");
    pmRec->addSeparator();
    pmCheckAll = pmRec->addAction("Выделить все");
    pmCheckAll->setObjectName("pmCheckAll");
    pmUncheckAll = pmRec->addAction("Убрать выделение");
    pmUncheckAll->setObjectName("pmUncheckAll");
    connect(pmRecForAll, &QAction::triggered, this, [this] { pmRecForAllClick(); });
    connect(pmRecChecked, &QAction::triggered, this, [this] { pmRecCheckedClick(); });
    connect(pmCheckAll, &QAction::triggered, this, [this] { pmCheckAllClick(); });
    connect(pmUncheckAll, &QAction::triggered, this, [this] { pmUncheckAllClick(); });
}

// Copies the board's current channel, every channel's tick and the current channel's format into
// the page. The list's signals are blocked because setCurrentRow would run clbMRecClick and
// setCheckState would run clbMRecClickCheck, which starts or stops channels while a recording
// runs.
void TfmMain::ShowRecordChannel() {
    const QSignalBlocker listBlocker(clbMRec);
    const QSignalBlocker sourceBlocker(cbMRecSource);
    const int ch = BoardObj->CurrentChannel;
    clbMRec->setCurrentRow(ch);
    for (int row = 0; row < 16; ++row)
        clbMRec->item(row)->setCheckState(BoardObj->RecChEnabled[row] ? Qt::Checked : Qt::Unchecked);
    // Ticks are set for all 16 rows, but RecFormat is read only for a channel below ChannelCount.
    if (ch < ChannelCount)
        cbMRecSource->setCurrentIndex(BoardObj->RecFormat[ch]);
    // The current channel may have changed from outside the page (the constellation's list).
    ApplyRecordLock();
}

// Loads the mask, the destination and the block size into their boxes. RecDest goes through
// atomic_ref because the reader threads also read it.
void TfmMain::ShowRecordBoxes() {
    const QSignalBlocker destBlocker(cbMRecDest);
    const QSignalBlocker sizeBlocker(ComboBox1);
    edMRecFileName->setText(QString::fromStdString(RecFName));
    cbMRecDest->setCurrentIndex(std::atomic_ref<std::uint8_t>(BoardObj->RecDest).load());
    // On BoardKind 3 channel 0's code stands for all channels, because ComboBox1Change writes one
    // code into every entry; other kinds show index 0 with the box disabled, and the stop road
    // re-enables the box only on kind 3.
    if (BoardKind == 3) {
        ComboBox1->setCurrentIndex(BoardObj->DMDBufSize[0]);
    } else {
        ComboBox1->setCurrentIndex(0);
        ComboBox1->setEnabled(false);
    }
}

// Makes the list's current row the board's current channel, marks the same row in the size grid,
// refreshes the other notebooks and the lock, then the vector diagram. Nothing happens until
// RecordReady holds, or for a row at or beyond ChannelCount.
void TfmMain::clbMRecClick() {
    RunGuarded([&] {
        if (!RecordReady())
            return;
        const int row = clbMRec->currentRow();
        if (row < 0 || row >= ChannelCount)
            return;
        sgRecSize->setCurrentCell(row, 0);
        BoardObj->CurrentChannel = static_cast<std::uint8_t>(row);
        UpdateNotebooks();
        ApplyRecordLock();
        // The diagram is refreshed only while visible; it is given lbNumChannel's row when that
        // list exists, else this row.
        if (fmVectDiag != nullptr && fmVectDiag->Visible()) {
            fmVectDiag->VectTimerTimer3();
            fmVectDiag->SelectChannel(lbNumChannel != nullptr ? lbNumChannel->currentRow() : row);
        }
    });
}

// Stores the chosen format for the board's current channel unless that channel is recording, or
// unless the choice would give a second channel one of the codes 0 to 2.
void TfmMain::cbMRecSourceChange() {
    RunGuarded([&] {
        if (!RecordReady())
            return;
        const int ch = BoardObj->CurrentChannel;
        const int format = cbMRecSource->currentIndex();
        if (ch >= ChannelCount || format < 0)
            return;
        // A channel that records keeps its format until it is unticked or "Стоп".
        if (FRecSessionDest && BoardObj->RecChEnabled[ch])
            return;
        // Example: channel 4 holds code 1 and code 0 is chosen for channel 2. The loop finds
        // channel 4, puts the box back to channel 2's stored code and shows the error, so
        // RecFormat stays unchanged; only channels below ChannelCount are compared.
        if (format <= 2) {
            for (int other = 0; other < ChannelCount; ++other) {
                if (other != ch && BoardObj->RecFormat[other] <= 2) {
                    {
                        // The blocker lives only in the inner block, so it is released before the
                        // message is shown.
                        const QSignalBlocker blocker(cbMRecSource);
                        cbMRecSource->setCurrentIndex(BoardObj->RecFormat[ch]);
                    }
                    platform::Messages().error(std::string(FormatOnceText) + FormatOnceCheckText);
                    return;
                }
            }
        }
        BoardObj->RecFormat[ch] = static_cast<std::uint8_t>(format);
    });
}

// Writes the chosen destination atomically for the reader threads; FRecLocked is set at "Пуск" and
// cleared at "Стоп".
void TfmMain::cbMRecDestChange() {
    RunGuarded([&] {
        if (!RecordReady())
            return;
        // Locked from "Пуск" to "Стоп": the readers take the destination at every block.
        if (FRecLocked)
            return;
        const int dest = cbMRecDest->currentIndex();
        if (dest >= 0)
            std::atomic_ref<std::uint8_t>(BoardObj->RecDest).store(static_cast<std::uint8_t>(dest));
    });
}

void TfmMain::edMRecFileNameKeyPress(char32_t Key) {
    RunGuarded([&] {
        if (Key == 13)
            RecFName = edMRecFileName->text().toStdString();
    });
}

// Writes one code into every channel's DMDBufSize, then calls SetBuffersSize, resets the reader
// counters and restarts the master, in that order. A change is ignored from "Пуск" to "Стоп".
void TfmMain::ComboBox1Change() {
    RunGuarded([&] {
        if (!RecordReady())
            return;
        const int code = ComboBox1->currentIndex();
        if (code < 0 || FRecLocked)
            return;
        for (auto& size : BoardObj->DMDBufSize)
            size = static_cast<std::uint8_t>(code);
        BoardObj->SetBuffersSize();
        ResetReaderCounters();
        BoardObj->StartMaster();
    });
}

// Copies the current channel's format to every channel, or with OnlyTicked to the rows ticked in
// the list. Example: the current format is 3 and rows 1 and 5 are ticked, so only those two get 3.
// Codes 0 to 2 are refused because at most one channel may hold one.
void TfmMain::CopyRecordFormat(bool OnlyTicked) {
    if (!RecordReady())
        return;
    const int ch = BoardObj->CurrentChannel;
    if (ch >= ChannelCount)
        return;
    const std::uint8_t format = BoardObj->RecFormat[ch];
    if (format < 3) {
        platform::Messages().error(FormatOnceText);
        return;
    }
    for (int c = 0; c < ChannelCount; ++c)
        if (!OnlyTicked || clbMRec->item(c)->checkState() == Qt::Checked)
            BoardObj->RecFormat[c] = format;
}

void TfmMain::pmRecForAllClick() {
    RunGuarded([&] { CopyRecordFormat(false); });
}

void TfmMain::pmRecCheckedClick() {
    RunGuarded([&] { CopyRecordFormat(true); });
}

// Ticks or unticks every row and RecChEnabled together; with the list's signals blocked,
// clbMRecClickCheck does not run, so no channel is started or stopped by this.
void TfmMain::SetAllRecordTicks(bool Checked) {
    if (!RecordReady())
        return;
    const QSignalBlocker blocker(clbMRec);
    for (int c = 0; c < ChannelCount; ++c) {
        clbMRec->item(c)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
        BoardObj->RecChEnabled[c] = Checked;
    }
}

void TfmMain::pmCheckAllClick() {
    RunGuarded([&] { SetAllRecordTicks(true); });
}

void TfmMain::pmUncheckAllClick() {
    RunGuarded([&] { SetAllRecordTicks(false); });
}

// Copies each DMD reader's RecSize into its row; rows with no reader are skipped, and so is the
// row of a running IQ reader.
void TfmMain::SyncTimerTimer1() {
    RunGuarded([&] {
        if (!RecordReady())
            return;
        // The IQ reader shows the size of its own file in its row.
        const bool iqRecording = IQRWThreadObj && IQRWThreadObj->Go;
        const int iqRow = iqRecording ? IQRWThreadObj->ChCur.load() : -1;
        for (int row = 0; row < ChannelCount; ++row) {
            if (row == iqRow || !DMDRWThreadObj[row])
                continue;
            sgRecSize->item(row, 0)->setText(SizeText(DMDRWThreadObj[row]->RecSize));
        }
    });
}

// Runs only while an ADC-format recording is on: StartFileChannel enables it and StopIQRecording
// disables it. Each tick sends the IQ reader's channel to the board again.
void TfmMain::SyncTimerTimer8() {
    RunGuarded([&] {
        if (!RecordReady())
            return;
        if (IQRWThreadObj)
            BoardObj->SetIQChannel(IQRWThreadObj->ChCur);
    });
}

// Launches the viewer detached with the current channel's record file as its only argument. The
// name comes from RecFName, not from the edit's text; when the mask is refused, RecordFileName has
// already shown its message and nothing is launched.
void TfmMain::StartViewer(const std::string& Program, const char* Missing) {
    if (Program.empty() || !platform::FileExists(Program)) {
        platform::Messages().error(Missing);
        return;
    }
    const std::optional<std::string> file = RecordFileName(BoardObj->CurrentChannel);
    if (!file)
        return;
    const platform::LaunchResult result = platform::Launcher().startDetached(Program, {*file});
    if (!result.started)
        platform::Messages().error(
            platform::FailureText("Не удалось запустить программу просмотра", Program, result.errorText));
}

void TfmMain::bMSignalClick() {
    RunGuarded([&] {
        if (!RecordReady())
            return;
        StartViewer(fmOptions->SignalPath,
                    "Программа просмотра сигнала не найдена! Проверьте настройки пути.");
    });
}

void TfmMain::bMBitFlowClick() {
    RunGuarded([&] {
        if (!RecordReady())
            return;
        StartViewer(fmOptions->BitFlowPath,
                    "Программа просмотра битовых потоков не найдена! Проверьте настройки пути.");
    });
}

// Tab index 0 refreshes the channel display and tab index 2 runs clbMRecClick, so the board's
// current channel follows the list's row; other tabs do nothing, and nothing happens until
// BoardObj exists.
void TfmMain::MainPageControlChange(int Index) {
    RunGuarded([&] {
        if (BoardObj == nullptr)
            return;
        if (Index == 0)
            UpdateMChannel();
        else if (Index == 2)
            clbMRecClick();
    });
}
