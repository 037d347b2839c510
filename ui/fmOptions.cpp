/*
 * Settings dialog with five pages (view, demodulator, board, miscellaneous, paths) and a close
 * button; it edits the shared globals (IntSyncConf, ChSyncConf, SignalPath, BitFlowPath, SavePath)
 * and fields of BoardObj. FormShow reads the board's identity and device parameters, makes sure a
 * bit-field object exists, copies the current settings into the controls through ShowSettings, and
 * starts TempTimer. Operator actions write back at once: demodulator changes are also sent to the
 * board and refresh the main window. While the dialog is visible, TempTimer polls the FPGA
 * temperatures once a second; every hide stops it. Closing takes the two program paths from their
 * boxes. Only BitBtn1Click takes the save folder and then refreshes the main window, which calls
 * ApplyFaceOpt back.
 */
#include "fmOptions.h"

#include "MainGlobals.h"
#include "board/BitClass.h"
#include "board/VirelHWClass.h"
#include "fmMain.h"
#include "fmPanorama.h"
#include "frmDevParam.h"
#include "platform/NumberText.h"
#include "platform/Services.h"
#include "widgets/KeyFilter.h"
#include "widgets/Labelled.h"
#include "widgets/ReadOut.h"
#include "widgets/SlotGuard.h"
#include "widgets/TextFile.h"
#include "widgets/Timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>

TfmOptions* fmOptions = nullptr;

namespace {

// Cap on BoardObj->MaxARU2; it is also the value stored when the entered text cannot be parsed.
constexpr std::uint32_t MaxARU2Limit = 4032;
// Centre of the band of each input mode, kHz: L-band converter, IF 140 MHz, IF 70 MHz.
constexpr double ModeCentre[3] = {1000000, 140000, 70000};
// Decoder and Reed-Solomon FPGA temperature registers (low 8 bits: deg C).
constexpr std::uint32_t RegDecTemp = 526;
constexpr std::uint32_t RegRsTemp = 654;
// Suffix of every temperature read-out.
const char* const Degrees = " °C";

// The wheel never changes the choice of a drop-down list.
class TWheelGuard : public QObject {
  public:
    // The filter is a child of the box, so it is destroyed with it; it watches the box from
    // construction on.
    explicit TWheelGuard(QComboBox* box) : QObject(box) { box->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true swallows every wheel event, whatever the base filter answers; all other
        // events go to the base filter.
        return event->type() == QEvent::Wheel || QObject::eventFilter(watched, event);
    }
};

// Handler run through the general error handler.
template <class F> auto Guarded(F fn) {
    // The copy of fn lives in the returned lambda; the signal's arguments are passed by reference
    // into the inner lambda, which RunGuarded calls before returning, so those references never
    // outlive the call.
    return [fn](auto&&... args) { RunGuarded([&] { fn(args...); }); };
}

// A 32-bit float reading as the decimal number it was measured as (47.3f shows 47.3, not the
// binary neighbour 47.2999992370605).
double ShortestDouble(float value) {
    char text[32];
    // Without a format, to_chars writes the shortest text that reads back as the same float; 32
    // characters hold any float.
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = value;
    // If parsing fails, from_chars leaves result untouched, so the plain widening assigned above
    // is returned.
    std::from_chars(text, written.ptr, result);
    return result;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

TfmOptions::TfmOptions() : TForm("fmOptions", "Настройки") {
    setWindowFlags(Qt::Tool);
    // The pages are laid out for the small dialog font, like the identity frame.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    OptNotebook = new QTabWidget;
    OptNotebook->setObjectName("OptNotebook");
    BuildViewPage();
    BuildDemodPage();
    BuildBoardPage();
    BuildMiscPage();
    BuildPathsPage();

    BitBtn1 = new QPushButton("Закрыть");
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setShortcut(Qt::Key_Escape);
    // Escape clicks this button, so it takes the same path as the button: save folder, close,
    // refresh of the main window.
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this](bool) { BitBtn1Click(); }));

    TempTimer = new TTimer("TempTimer", 1000, this);
    // Runs TempTimerTimer every 1000 ms while enabled; FormShow and showEvent enable it, hideEvent
    // and FormClose disable it.
    TempTimer->OnTimer = [this] { TempTimerTimer(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(OptNotebook, 1);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    setFixedSize(463, 375);
}

// Each page holds one group with a bold caption; the controls inside use the regular font.
QGroupBox* TfmOptions::AddPage(const QString& caption, const QString& groupCaption) {
    auto* page = new QWidget;
    auto* group = new QGroupBox(groupCaption, page);
    QFont bold = group->font();
    bold.setBold(true);
    group->setFont(bold);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(group);
    // Tabs appear in the order of the AddPage calls, so index 0, chosen by FormShow, is "Вид".
    OptNotebook->addTab(page, caption);
    return group;
}

namespace {

// The inner area of a page's group, in the regular font.
QWidget* GroupBody(QGroupBox* group, const QFont& windowFont) {
    auto* body = new QWidget;
    QFont regular = windowFont;
    regular.setBold(false);
    body->setFont(regular);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(body);
    return body;
}

QLineEdit* ReadOnlyBox(const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    QPalette palette = box->palette();
    // A read-only box gets the button colour as its background, so it does not look editable.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    box->setPalette(palette);
    return box;
}

} // namespace

void TfmOptions::BuildViewPage() {
    QWidget* body = GroupBody(AddPage("Вид", "Настройки внешнего вида"), font());
    cbIntSync = new QCheckBox("Датчики интегральной синхронизации");
    cbIntSync->setObjectName("cbIntSync");
    cbChSync = new QCheckBox("Датчики синхронизации по каналу");
    cbChSync->setObjectName("cbChSync");
    connect(cbIntSync, &QCheckBox::clicked, this, Guarded([this](bool) { cbIntSyncClick(); }));
    connect(cbChSync, &QCheckBox::clicked, this, Guarded([this](bool) { cbChSyncClick(); }));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 6, 4, 4);
    layout->addWidget(cbIntSync);
    layout->addWidget(cbChSync);
    layout->addStretch(1);
}

void TfmOptions::BuildDemodPage() {
    QWidget* body = GroupBody(AddPage("Демодулятор", "Настройки демодулятора"), font());
    edMaxARU2 = new QLineEdit;
    edMaxARU2->setObjectName("edMaxARU2");
    edMaxARU2->setFixedWidth(80);
    MaxARU2Filter = new TKeyFilter(
        edMaxARU2, [](char32_t c) { return c == 8 || c == 13 || c == U'.' || (c >= U'0' && c <= U'9'); },
        "В данном поле должны вводится только числовые значения!");
    // Enter in the box applies the limit to all channels.
    MaxARU2Filter->OnEnter = [this] { TakeMaxARU2(); };
    cbDemMode = new QComboBox;
    cbDemMode->setObjectName("cbDemMode");
    cbDemMode->addItems({"L-конвертор", "ПЧ-140", "ПЧ-70"});
    cbDemMode->setFixedWidth(120);
    new TComboKeysSwallowed(cbDemMode); // typed characters never select an input mode
    // activated fires only on an operator's choice, not on setCurrentIndex, so ShowSettings
    // filling the box sends nothing to the board.
    connect(cbDemMode, qOverload<int>(&QComboBox::activated), this,
            Guarded([this](int index) { cbDemModeChange(index); }));

    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(4, 6, 4, 4);
    grid->addWidget(BuddyLabel("Ограничение макс. усиления АРУ2", edMaxARU2), 0, 0);
    grid->addWidget(edMaxARU2, 0, 1, Qt::AlignLeft);
    grid->addWidget(BuddyLabel("Режим работы", cbDemMode), 1, 0);
    grid->addWidget(cbDemMode, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

void TfmOptions::BuildBoardPage() {
    gbDevInfo = AddPage("Плата", "Информация устройства");
    QWidget* body = GroupBody(gbDevInfo, font());
    frmDevParam1 = new TfrmDevParam("frmDevParam1", body);
    // The frame's captions stand in fixed 170-pixel cells.
    QFont frameFont = body->font();
    frameFont.setPointSizeF(7.5);
    frmDevParam1->setFont(frameFont);

    edDemTemp = ReadOnlyBox("edDemTemp");
    edDecTemp = ReadOnlyBox("edDecTemp");
    edRsTemp = ReadOnlyBox("edRsTemp");
    edHWSN = ReadOnlyBox("edHWSN");
    edMSN = ReadOnlyBox("edMSN");
    // Beside the frame: each temperature under its caption.
    auto* temps = new QVBoxLayout;
    temps->setSpacing(2);
    for (const auto& [box, text] :
         {std::pair{edDemTemp, "Температура ПЛИС DEM"}, std::pair{edDecTemp, "Температура ПЛИС DEC"},
          std::pair{edRsTemp, "Температура ПЛИС RS"}}) {
        QLabel* label = BuddyLabel(text, box);
        label->setWordWrap(true);
        temps->addSpacing(4);
        temps->addWidget(label);
        temps->addWidget(box);
    }
    // Fetched on every show, never shown.
    for (const auto& [box, text] :
         {std::pair{edHWSN, "Серийный номер устройства"}, std::pair{edMSN, "Версия модуля"}}) {
        QLabel* label = BuddyLabel(text, box);
        temps->addWidget(label);
        temps->addWidget(box);
        // Labels and boxes stay in the layout, hidden, but FormShow still fills the boxes.
        label->hide();
        box->hide();
    }
    temps->addStretch(1);

    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(frmDevParam1, 0, Qt::AlignTop);
    layout->addLayout(temps, 1);
}

void TfmOptions::BuildMiscPage() {
    QWidget* body = GroupBody(AddPage("Разное", "Разные настройки"), font());
    cbLoadDecoder = new QCheckBox("Загружать декодер при старте программы");
    cbLoadDecoder->setObjectName("cbLoadDecoder");
    // The right-to-left direction places the caption before the box.
    cbLoadDecoder->setLayoutDirection(Qt::RightToLeft); // text left of the box
    connect(cbLoadDecoder, &QCheckBox::clicked, this, Guarded([this](bool) { cbLoadDecoderClick(); }));
    cbSNRKind = new QComboBox;
    cbSNRKind->setObjectName("cbSNRKind");
    cbSNRKind->addItems({"Ps/Pn", "Eb/No"});
    cbSNRKind->setFixedWidth(90);
    new TWheelGuard(cbSNRKind);
    connect(cbSNRKind, qOverload<int>(&QComboBox::activated), this,
            Guarded([this](int index) { cbSNRKindChange(index); }));

    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(4, 6, 4, 4);
    grid->addWidget(cbLoadDecoder, 0, 0, 1, 2, Qt::AlignAbsolute | Qt::AlignLeft);
    grid->addWidget(BuddyLabel("Способ отбражения ОСШ", cbSNRKind), 1, 0);
    grid->addWidget(cbSNRKind, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
}

QPushButton* TfmOptions::AddPathRow(QGridLayout* grid, int row, const QString& label, const QString& name,
                                    QLineEdit*& edit, const QString& buttonName) {
    edit = new QLineEdit;
    edit->setObjectName(name);
    auto* button = new QPushButton("...");
    button->setObjectName(buttonName);
    button->setFixedWidth(32);
    // Each path row takes two grid rows: the label across both columns on 2*row, the edit and
    // button on 2*row + 1; for example row 2 uses grid rows 4 and 5.
    grid->addWidget(BuddyLabel(label, edit), 2 * row, 0, 1, 2);
    grid->addWidget(edit, 2 * row + 1, 0);
    grid->addWidget(button, 2 * row + 1, 1);
    return button;
}

void TfmOptions::BuildPathsPage() {
    QWidget* body = GroupBody(AddPage("Пути", "Настройки путей"), font());
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(4, 6, 4, 4);
    grid->setVerticalSpacing(4);
    bPath = AddPathRow(grid, 0, "Путь к программе просмотра сигнала :", "edPath", edPath, "bPath");
    bPath2 =
        AddPathRow(grid, 1, "Путь к программе просмотра битового потока :", "edPath2", edPath2, "bPath2");
    bPath3 =
        AddPathRow(grid, 2, "Папка сохранения записанного сигнала :", "edSavePath", edSavePath, "bPath3");
    for (QPushButton* button : {bPath, bPath2})
        button->setToolTip("Выбрать программу");
    bPath->setAccessibleName("Выбрать программу просмотра сигнала");
    bPath2->setAccessibleName("Выбрать программу просмотра битового потока");
    bPath3->setToolTip("Выбрать папку");
    bPath3->setAccessibleName("Выбрать папку сохранения записанного сигнала");
    // Grid row 6 is the first one after the three path rows; its stretch pushes them to the top.
    grid->setRowStretch(6, 1);
    connect(bPath, &QPushButton::clicked, this, Guarded([this](bool) { bPathClick(); }));
    connect(bPath2, &QPushButton::clicked, this, Guarded([this](bool) { bPath2Click(); }));
    connect(bPath3, &QPushButton::clicked, this, Guarded([this](bool) { bPath3Click(); }));
}

void TfmOptions::FormShow() {
    CentreOnOwner();
    OptNotebook->setCurrentIndex(0);
    if (BoardObj != nullptr) {
        // The identity is read again on every show.
        edHWSN->setText(DecodeText(BoardObj->GetHardwareSN()));
        // The driver wants a pause between the two identity queries; without a board there is none.
        if (BoardObj->DeviceNum != 255)
            QThread::msleep(100);
        edMSN->setText(DecodeText(BoardObj->GetModuleVerHardware()));
    }
    // Without a board the main window does not create the shared bit-field object.
    if (BitClassObj == nullptr)
        BitClassObj = new TBitClass;
    ShowSettings();
    TempTimer->SetEnabled(true);
    frmDevParam1->TranslateFrame(0);
    if (BoardObj != nullptr) {
        BoardObj->GetDevParams();
        frmDevParam1->ShowDevParameters();
    }
}

// Board fields are shown only with a board object; without one, those controls keep whatever they
// showed before.
void TfmOptions::ShowSettings() {
    cbIntSync->setChecked(IntSyncConf);
    cbChSync->setChecked(ChSyncConf);
    edPath->setText(Q(SignalPath));
    edPath2->setText(Q(BitFlowPath));
    if (BoardObj != nullptr)
        edMaxARU2->setText(QString::number(BoardObj->MaxARU2));
    if (BoardObj != nullptr) {
        // A stored value beyond the list gives index -1, which clears the selection; for example
        // DemMode 3 with three items shows an empty box.
        cbDemMode->setCurrentIndex(BoardObj->DemMode < cbDemMode->count() ? BoardObj->DemMode : -1);
        cbSNRKind->setCurrentIndex(BoardObj->SNRKind < cbSNRKind->count() ? BoardObj->SNRKind : -1);
    }
    edSavePath->setText(Q(SavePath));
    if (BoardObj != nullptr)
        cbLoadDecoder->setChecked(BoardObj->LoadDecOnStart);
}

bool TfmOptions::FormCloseQuery() {
    // Only the program paths are taken on close; the save folder reaches SavePath only through
    // BitBtn1Click.
    BitFlowPath = edPath2->text().toStdString();
    SignalPath = edPath->text().toStdString();
    // The close is never refused.
    return true;
}

void TfmOptions::FormClose() {
    StopTimers();
}

void TfmOptions::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    // A show from the window system, such as a restore, restarts the timer that hideEvent stopped;
    // FormShow enables it for a show the program asks for.
    if (event->spontaneous() && Visible())
        TempTimer->SetEnabled(true);
}

void TfmOptions::hideEvent(QHideEvent* event) {
    TForm::hideEvent(event);
    // No temperature registers are read while the dialog is hidden.
    StopTimers();
}

void TfmOptions::StopTimers() {
    TempTimer->SetEnabled(false);
}

void TfmOptions::cbIntSyncClick() {
    IntSyncConf = cbIntSync->isChecked();
}

void TfmOptions::cbChSyncClick() {
    ChSyncConf = cbChSync->isChecked();
}

void TfmOptions::TakeMaxARU2() {
    if (BoardObj == nullptr)
        return;
    // nullopt for empty text or text that is not an integer.
    const std::optional<std::int32_t> value = platform::ParseInt(edMaxARU2->text().toStdString());
    if (!value) {
        platform::Messages().warning("В поле ничего не введено или введено недопустимое значение!");
        BoardObj->MaxARU2 = MaxARU2Limit;
    } else {
        // Compared as unsigned: a pasted negative number is a huge limit, cut to the maximum.
        BoardObj->MaxARU2 = std::min(static_cast<std::uint32_t>(*value), MaxARU2Limit);
    }
    // Every channel's second gain control is re-sent so the new limit applies to all, whichever
    // branch set it.
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch)
        BoardObj->SetARU2_M(ch);
}

void TfmOptions::cbDemModeChange(int index) {
    // -1 (no choice) or an index past the centre table is ignored.
    if (BoardObj == nullptr || index < 0 || index > 2)
        return;
    // For example index 1 (ПЧ-140) gives 140000 kHz.
    const double centre = ModeCentre[index];
    BoardObj->DemMode = static_cast<std::uint8_t>(index);
    BoardObj->CentralFreq = centre;
    BoardObj->SetCentralFreq_M();
    // Each channel's carrier is reset to the new band's centre and sent, so no carrier stays at a
    // frequency of the old band.
    for (std::uint8_t ch = 0; ch < ChannelCount; ++ch) {
        BoardObj->MCCarrFreq[ch] = centre;
        BoardObj->SetCarrierFreq_M(ch);
    }
    // The main window's current-channel boxes (edCFreq enabled only in mode 0) are refreshed; the
    // panorama is marked to redraw.
    if (fmMain != nullptr)
        fmMain->UpdateMChannel();
    if (fmPanorama != nullptr)
        fmPanorama->NeedUpdate = true;
}

void TfmOptions::cbLoadDecoderClick() {
    if (BoardObj != nullptr)
        BoardObj->LoadDecOnStart = cbLoadDecoder->isChecked();
}

void TfmOptions::cbSNRKindChange(int index) {
    // -1, no choice, leaves SNRKind unchanged.
    if (BoardObj != nullptr && index >= 0)
        BoardObj->SNRKind = static_cast<std::uint8_t>(index);
}

void TfmOptions::ChooseProgram(QLineEdit* edit, std::string& path) {
    platform::FileDialogOptions options;
    options.fileName = LastProgram;
    options.filter = "Executable|*";
    const std::optional<std::string> chosen = platform::Dialogs().openFile(options);
    if (!chosen)
        return;
    const QFileInfo file(Q(*chosen));
    // A choice that is not an executable regular file is refused after the message, and neither
    // the path nor LastProgram changes.
    if (!file.isFile() || !file.isExecutable()) {
        platform::Messages().error("Файл " + *chosen + " не является исполняемой программой!");
        return;
    }
    // Offered as the starting name at the next choice of either program.
    LastProgram = *chosen;
    // The referenced global (SignalPath or BitFlowPath) is set at once, not only on close.
    path = file.absoluteFilePath().toStdString();
    edit->setText(Q(path));
}

void TfmOptions::bPathClick() {
    ChooseProgram(edPath, SignalPath);
}

void TfmOptions::bPath2Click() {
    ChooseProgram(edPath2, BitFlowPath);
}

void TfmOptions::bPath3Click() {
    const std::optional<std::string> folder =
        platform::Dialogs().browseFolder("Выберите папку", edSavePath->text().toStdString());
    if (!folder)
        return;
    std::string text = *folder;
    // A trailing slash is ensured; for example "/data" becomes "/data/". Only the box changes
    // here.
    if (text.empty() || text.back() != '/')
        text += '/';
    edSavePath->setText(Q(text));
}

void TfmOptions::TempTimerTimer() {
    // The board object is gone once the main window has shut down.
    if (BoardObj == nullptr)
        return;
    // A temperature that could not be read is not shown (the board object reports the failure
    // once per outage). The board object may be freed while such a box is open.
    const bool read = BoardObj->GetFPGATemp();
    if (BoardObj == nullptr)
        return;
    SetReadOut(edDemTemp,
               read ? Q(platform::FormatFloat(ShortestDouble(BoardObj->FPGATemp), DecSeparator)) + Degrees
                    : QString());
    // Without a loaded decoder, the two decoder boxes are not touched and keep their last text.
    if (!BoardObj->DECLoaded)
        return;
    const std::pair<QLineEdit*, std::uint32_t> fields[] = {{edDecTemp, RegDecTemp}, {edRsTemp, RegRsTemp}};
    for (const auto& [field, reg] : fields) {
        if (BoardObj == nullptr)
            return;
        const std::optional<std::uint32_t> word = BoardObj->TryReadPort(reg);
        // Only the low byte is shown; for example word 0x12A gives 0x2A, 42 °C. A failed read
        // empties the box.
        SetReadOut(field, word ? QString::number(*word & 0xFF) + Degrees : QString());
    }
}

void TfmOptions::BitBtn1Click() {
    // An empty box leaves SavePath as it was.
    std::string folder = edSavePath->text().toStdString();
    if (!folder.empty()) {
        // The recordings' file names are appended to the folder as it stands.
        if (folder.back() != '/')
            folder += '/';
        SavePath = folder;
    }
    close();
    // The refresh is what applies the sync-lamp options to the main window, and only while a board
    // object exists.
    if (fmMain != nullptr)
        fmMain->UpdateNotebooks();
}

void TfmOptions::ApplyFaceOpt() {
    if (fmMain == nullptr)
        return;
    // IntSyncConf shows or hides the integral lamp panel; ChSyncConf shows or hides the current
    // channel's lamp notebook.
    fmMain->iLedMPanel->setVisible(IntSyncConf);
    fmMain->SyncNotebook->setVisible(ChSyncConf);
}
