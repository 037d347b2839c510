/*
 * Shows one channel's captured soft symbols as white pixels on a square black bitmap, with the
 * signal-to-noise figure in a panel above. For each block, DrawVector refreshes the modulation
 * kind, redraws the frame with axes and hands the block to DrawBlock. DrawBlock plots each symbol
 * into FBitmap and counts it in FStats; ShowFigure turns FStats and the board's code rates into
 * the label text. PaintBoxPaint copies the bitmap to the screen, and FormResize rebuilds FGeometry
 * and FBitmap whenever the window size changes. OpenAfterPause starts the once-a-second statistics
 * reset and FormClose stops it.
 */
#include "fmVectDiag.h"

#include "SnrFigure.h"
#include "SoftSymbolReader.h"
#include "board/Defines.h"
#include "board/VirelHWClass.h"
#include "platform/NumberText.h"
#include "widgets/DecSeparator.h"
#include "widgets/MainLink.h"
#include "widgets/PaintBox.h"
#include "widgets/SlotGuard.h"
#include "widgets/Timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TfmVectDiag* fmVectDiag = nullptr;

namespace {

const QColor Grey(128, 128, 128);
const QColor Cream(255, 251, 240);
constexpr int PanelHeight = 33;
constexpr int WidthBelowHeight = 29; // client width = client height - 29

} // namespace

TfmVectDiag::TfmVectDiag()
    : TSoftSymbolWindow("fmVectDiag", "Векторная диаграмма", TCaptureWindow::Constellation, "VectTimer1",
                        "VectTimer3") {
    // VectTimer1 and VectTimer3 only alias the timers the base class made under the two names
    // passed to it. VectTimer2 is the only timer created here; every 1000 ms it empties FStats, so
    // the figure covers about the last second.
    VectTimer1 = FCaptureTimer;
    VectTimer3 = FSlowTimer;
    VectTimer2 = new TTimer("VectTimer2", 1000, this);
    VectTimer2->OnTimer = [this] { VectTimerTimer2(); };

    // The window is black so that any area the square bitmap leaves uncovered also reads as black.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    pVect = new QWidget(this);
    pVect->setObjectName("pVect");
    QPalette cream = pVect->palette();
    cream.setColor(QPalette::Window, Cream);
    cream.setColor(QPalette::WindowText, Qt::black);
    pVect->setPalette(cream);
    pVect->setAutoFillBackground(true);
    pVect->setMinimumHeight(PanelHeight);

    cbQamGrid = new QCheckBox("КАМ16 сетка", pVect);
    cbQamGrid->setObjectName("cbQamGrid");
    cbQamGrid->setAccessibleName(cbQamGrid->text());
    cbQamGrid->setToolTip("Сетка точек КАМ16 поверх диаграммы");

    CbNumChannel = new QComboBox(pVect);
    CbNumChannel->setObjectName("CbNumChannel");
    // The entries are numbered from 1 while the index starts at 0; CbNumChannelChange stores the
    // index itself as the board's channel.
    for (int ch = 1; ch <= ChannelCount; ++ch)
        CbNumChannel->addItem(QString("Канал № %1").arg(ch));
    CbNumChannel->setAccessibleName("Канал");
    CbNumChannel->setToolTip("Канал, символы которого показаны");
    // QComboBox::activated is emitted only on the user's choice, so setting the index from code
    // does not switch the board's channel.
    connect(CbNumChannel, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { RunGuarded([&] { CbNumChannelChange(index); }); });

    Label1 = new QLabel(pVect);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // No accessible name: a screen reader reads the figure from the text ("ОСШ = 12,20дБ").
    Label1->setToolTip("Отношение сигнал/шум по скоплениям символов за последнюю секунду");

    // Under the figure while "Eb/No" takes a code rate of 1 for want of a loaded decoder chain.
    lbRateUnknown = new QLabel("скорость кода неизвестна", pVect);
    lbRateUnknown->setObjectName("lbRateUnknown");
    QFont small = lbRateUnknown->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    lbRateUnknown->setFont(small);
    lbRateUnknown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbRateUnknown->setAccessibleName(lbRateUnknown->text());
    lbRateUnknown->setToolTip("Цепочка декодера ещё не загружена: Eb/No посчитано со скоростью кода 1");
    lbRateUnknown->hide();

    // The stretches above and below centre the figure and the code-rate note vertically in the
    // panel.
    auto* figure = new QVBoxLayout;
    figure->setContentsMargins(0, 0, 0, 0);
    figure->setSpacing(0);
    figure->addStretch(1);
    figure->addWidget(Label1);
    figure->addWidget(lbRateUnknown);
    figure->addStretch(1);

    auto* panel = new QHBoxLayout(pVect);
    panel->setContentsMargins(6, 1, 8, 1);
    panel->setSpacing(10);
    panel->addWidget(cbQamGrid);
    panel->addWidget(CbNumChannel);
    // The stretch pushes the figure to the panel's right edge.
    panel->addStretch(1);
    panel->addLayout(figure);

    PaintBox = new TPaintBox("PaintBox", this);
    PaintBox->setAccessibleName("Векторная диаграмма");
    PaintBox->OnPaint = [this](QPainter& painter) { PaintBoxPaint(painter); };
    PaintBox->setMinimumSize(100, 100);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pVect);
    // Stretch factor 1 gives the paint box all the height left under the panel.
    layout->addWidget(PaintBox, 1);

    setMinimumSize(401, 450);
    // The starting size is 421 by 450, which already meets width = height - 29, so the first
    // FormResize asks for no other size.
    resize(450 - WidthBelowHeight, 450);
    // Fills the label from the empty statistics before any block has arrived.
    ShowFigure();
}

// ---- geometry and drawing ---------------------------------------------------------------------

int TfmVectDiag::SquareSide() const {
    // Takes the shorter logical side and scales it to device pixels. For example, a 400 by 421 box
    // at ratio 1.5 gives 600; the max keeps the result from going below 0.
    const int side = std::min(PaintBox->width(), PaintBox->height());
    return std::max(0, static_cast<int>(std::lround(side * PaintBox->devicePixelRatioF())));
}

void TfmVectDiag::resizeEvent(QResizeEvent* event) {
    TSoftSymbolWindow::resizeEvent(event);
    // The base class handles the event first; FormResize then adjusts the size and rebuilds the
    // bitmap.
    RunGuarded([this] { FormResize(); });
}

void TfmVectDiag::FormResize() {
    // The window's width follows its height (client width = client height - 29), so the diagram
    // stays square; not while maximised or full screen. A width the window manager refuses is
    // asked for once only.
    if ((windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) == 0) {
        // For example, a height of 450 asks for 421 by 450. FAskedSize is cleared once the size
        // matches, so a later mismatch is asked for again. If the window manager gives another
        // size, the next event finds want equal to FAskedSize and stops there instead of resizing
        // in a loop.
        const QSize want(height() - WidthBelowHeight, height());
        if (size() == want) {
            FAskedSize = QSize();
        } else if (want != FAskedSize) {
            FAskedSize = want;
            resize(want);
        }
    }
    FGeometry = TConstellationGeometry::Of(SquareSide());
    // With no square to draw in, the bitmap stays null. PaintBoxPaint then shows only black, and
    // the next DrawVector tries FormResize again.
    if (FGeometry.W <= 0) {
        FBitmap = QImage();
        return;
    }
    // Format_RGB32 lets DrawBlock write each pixel straight into a scan line as a QRgb.
    FBitmap = QImage(FGeometry.W, FGeometry.W, QImage::Format_RGB32);
    // Shows the idle frame without axes until the next block redraws it with them.
    DrawFrame(false);
    PaintBox->update();
}

void TfmVectDiag::DrawFrame(bool Axes) {
    const TConstellationGeometry& g = FGeometry;
    // Clearing the whole bitmap for every frame means each block shows only its own symbols.
    FBitmap.fill(Qt::black);
    QPainter p(&FBitmap);
    p.setPen(QPen(Grey, 1));
    p.setBrush(Qt::NoBrush);
    const int c = g.Center;
    if (Axes) {
        p.drawLine(c, 0, c, g.W);
        p.drawLine(0, c, g.W, c);
        if (cbQamGrid->isChecked()) {
            // Together with the axes, the dotted lines at ±Grid2 and the dotted square at ±Grid4
            // cut the area within ±Grid4 into 4 by 4 cells. The solid arms of CrossArm are then
            // drawn over the centre.
            const int g2 = g.Grid2, g4 = g.Grid4, a = g.CrossArm;
            p.setPen(QPen(Grey, 1, Qt::DotLine));
            p.drawLine(c + g2, c + g4, c + g2, c - g4);
            p.drawLine(c - g2, c + g4, c - g2, c - g4);
            p.drawLine(c - g4, c + g2, c + g4, c + g2);
            p.drawLine(c - g4, c - g2, c + g4, c - g2);
            p.drawLine(c - g4, c - g4, c + g4, c - g4); // top
            p.drawLine(c - g4, c + g4, c + g4, c + g4); // bottom
            p.drawLine(c + g4, c - g4, c + g4, c + g4); // right
            p.drawLine(c - g4, c - g4, c - g4, c + g4); // left
            p.setPen(QPen(Grey, 1));
            p.drawLine(c + a, c, c - a, c);
            p.drawLine(c, c + a, c, c - a);
        }
    } else {
        // In the idle look, only a cross with 5-pixel arms marks the centre.
        p.drawLine(c, c - 5, c, c + 5);
        p.drawLine(c - 5, c, c + 5, c);
    }
    // The circle's bounding box runs from CirclX0 to CirclX1 on both axes.
    p.drawEllipse(QRect(QPoint(g.CirclX0, g.CirclX0), QPoint(g.CirclX1, g.CirclX1)));
    // Axis names at the circle's right and top ends.
    QFont font = PaintBox->font();
    // The letter size follows the bitmap, with at least 10 pixels; for example, W = 600 gives 20.
    font.setPixelSize(std::max(10, g.W / 30));
    p.setFont(font);
    const int r = g.CirclX1 - c;
    p.drawText(QPoint(c + r + 4, c - 4), "I");
    p.drawText(QPoint(c + 5, c - r - 2), "Q");
}

void TfmVectDiag::PaintBoxPaint(QPainter& painter) {
    // The whole box is filled first because the bitmap covers only its top-left square.
    painter.fillRect(PaintBox->rect(), Qt::black);
    if (FBitmap.isNull())
        return;
    // Converts device pixels back to logical ones; for example, a 600-pixel bitmap at ratio 1.5 is
    // drawn over 400 logical pixels, one bitmap pixel per device pixel.
    const double side = FBitmap.width() / PaintBox->devicePixelRatioF();
    painter.drawImage(QRectF(0, 0, side, side), FBitmap);
}

void TfmVectDiag::DrawVector(const void* InpMass, std::uint32_t MassLength) {
    // A block that arrives while the display is not open is dropped without being drawn or
    // counted.
    if (!DisplayOpen())
        return;
    // New statistics for a new source, so the figure does not mix two sources.
    if (SourceChanged())
        FStats.Reset();
    // Read again for every block; DrawBlock and ShowFigure both depend on it.
    ModKind = CurrentModKind();
    // The bitmap may still be null after a resize that left no side, so the geometry is built
    // again here.
    if (FBitmap.isNull())
        FormResize();
    if (!FBitmap.isNull())
        DrawFrame(true);
    DrawBlock(InpMass, MassLength);
}

void TfmVectDiag::DrawBlock(const void* InpMass, std::uint32_t MassLength) {
    const TConstellationGeometry& g = FGeometry;
    // Without a bitmap the symbols are still read and counted; only the plotting is skipped.
    const bool draw = !FBitmap.isNull();
    const QRgb white = qRgb(255, 255, 255);
    TSoftSymbolReader reader(InpMass, MassLength, Generation3());
    FStats.BeginBlock(ModKind);
    // Each symbol is counted when the next one has been read, so that the label can show the
    // figure as it stood before the block's last symbol was counted.
    TSoftSymbol s, pending;
    bool havePending = false;
    while (reader.Next(ModKind == 2, ModKind == 5, s)) {
        const int x = g.PixelX(s.I), y = g.PixelY(s.Q);
        // The bounds check drops any symbol whose pixel falls outside the square.
        if (draw && x >= 0 && y >= 0 && x < g.W && y < g.W)
            reinterpret_cast<QRgb*>(FBitmap.scanLine(y))[x] = white;
        if (havePending)
            FStats.AddSymbol(pending.I, pending.Q);
        pending = s;
        havePending = true;
    }
    // An empty block leaves the label as it was. Otherwise the statistics keep growing across
    // blocks until VectTimer2 resets them.
    if (havePending) {
        ShowFigure();
        FStats.AddSymbol(pending.I, pending.Q);
    }
    // The box is repainted even when nothing was plotted.
    PaintBox->update();
}

void TfmVectDiag::ShowFigure() {
    // Without a board, ShowFigure passes kind 0 and code rates of 0.
    const std::uint8_t kind = BoardObj != nullptr ? BoardObj->SNRKind : 0;
    const double cod1 = BoardObj != nullptr ? BoardObj->Cod1 : 0.0;
    const double cod2 = BoardObj != nullptr ? BoardObj->Cod2 : 0.0;
    const TSnrFigure figure =
        SnrFigure(FStats.Figure(ModKind), kind, constellation::BitsPerSymbol(ModKind), cod1, cod2);
    Label1->setText(QString::fromStdString(SnrLabel(figure.Value, platform::Utf8Char(DecSeparator))));
    // The code-rate note is shown or hidden with each new figure, so it never outlives the figure
    // it belongs to.
    lbRateUnknown->setVisible(figure.RateUnknown);
}

// ---- capture, channel, life cycle -------------------------------------------------------------

void TfmVectDiag::VectTimerTimer2() {
    // Runs every 1000 ms and also on each channel change.
    FStats.Reset();
}

void TfmVectDiag::VectTimerTimer3() {
    SlowTick();
}

void TfmVectDiag::SelectChannel(int Row) {
    // A row outside the box is ignored.
    if (Row < 0 || Row >= CbNumChannel->count())
        return;
    // The blocker keeps the box from emitting any signal while its index is set from code.
    const QSignalBlocker block(CbNumChannel);
    CbNumChannel->setCurrentIndex(Row);
}

void TfmVectDiag::CbNumChannelChange(int Index) {
    // The index must be 0..ChannelCount-1, and a missing board is ignored.
    if (BoardObj == nullptr || Index < 0 || Index >= ChannelCount)
        return;
    BoardObj->CurrentChannel = static_cast<std::uint8_t>(Index);
    BoardObj->SetIQChannel(BoardObj->CurrentChannel);
    // Symbols of the old channel must not count towards the new one's figure; the slow tick then
    // runs at once instead of waiting for its timer.
    FStats.Reset();
    VectTimerTimer3();
    // The main window is updated only when MainLink is set.
    if (MainLink != nullptr) {
        MainLink->UpdateNotebooks();
        MainLink->UpdateMChannel();
    }
}

void TfmVectDiag::FormShow() {
    // Other displays are closed before the pause; OpenAfterPause does the opening afterwards.
    CloseOtherDisplays();
    PauseThenOpen();
}

void TfmVectDiag::OpenAfterPause() {
    DisableMainControls(false);
    OpenCapture();
    if (BoardObj != nullptr)
        SelectChannel(BoardObj->CurrentChannel);
    // The figure covers this showing only.
    FStats.Reset();
    ForgetSource();
    ModKind = CurrentModKind();
    FormResize();
    ShowFigure();
    VectTimer2->SetEnabled(true);
}

void TfmVectDiag::FormClose() {
    // The reset timer is stopped first, so it cannot fire after the capture is closed.
    VectTimer2->SetEnabled(false);
    CloseCapture();
    EnableMainControls();
}
