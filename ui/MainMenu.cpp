// The main window's menu bar.
#include "fmMain.h"

#include "fmHelp.h"
#include "fmHistogramm.h"
#include "fmOptions.h"
#include "fmPanorama.h"
#include "fmSpectr.h"
#include "fmVectDiag.h"
#include "fmVerInf.h"
#include "widgets/MenuBarKeys.h"
#include "widgets/MenuShortcuts.h"
#include "widgets/SlotGuard.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <functional>

namespace {

// A small picture drawn on a 16 × 16 grid, also rendered at twice the size for high-density
// screens.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw) {
    // Paints the same drawing twice, at 16 and 32 pixels, on a transparent background so that only
    // the strokes show; the icon then picks whichever pixmap suits the size it is drawn at.
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawing code always works on the 16-unit grid: at 32 pixels the scale is 2, so the point
        // (8, 8) lands on pixel (16, 16).
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        // Painting finishes before the pixmap is handed to the icon, so the icon receives the
        // complete picture.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Frame of a plot with its axes.
void PlotFrame(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(250, 250, 235));
    // The half-unit offset puts the 1-wide pen centred on whole pixels: the frame spans 1.5 to
    // 14.5, so its edges fill pixel columns 1 and 14 at 16 px instead of blurring across two
    // columns.
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
}

QIcon VectDiagIcon() {
    return DrawnIcon([](QPainter& p) {
        PlotFrame(p);
        p.setPen(QPen(QColor(150, 150, 150), 0.8));
        p.drawLine(QPointF(8, 2), QPointF(8, 14));
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 90, 200));
        // One dot at the centre of each quadrant formed by the grey axes drawn above.
        for (const QPointF& c : {QPointF(5, 5), QPointF(11, 5), QPointF(5, 11), QPointF(11, 11)})
            p.drawEllipse(c, 1.6, 1.6);
    });
}

// A spectrum trace; wide: a band of many lines, otherwise one carrier.
QIcon TraceIcon(bool wide) {
    return DrawnIcon([wide](QPainter& p) {
        PlotFrame(p);
        QPainterPath trace;
        if (wide) {
            // Eleven samples spread from x = 2.5 to 2.5 + 1.1 × 10 = 13.5, inside the frame;
            // smaller y values sit higher, so 5 is the tallest peak.
            const double y[] = {12, 11, 7, 9, 5, 8, 6, 10, 7, 11, 12};
            trace.moveTo(2.5, y[0]);
            for (int i = 1; i < 11; ++i)
                trace.lineTo(2.5 + 1.1 * i, y[i]);
        } else {
            // A single carrier: a floor near y = 12 with one narrow peak rising to y = 3.5 at the
            // centre, x = 8.
            trace.moveTo(2.5, 12.5);
            trace.lineTo(6, 12);
            trace.lineTo(7.2, 8);
            trace.lineTo(8, 3.5);
            trace.lineTo(8.8, 8);
            trace.lineTo(10, 12);
            trace.lineTo(13.5, 12.5);
        }
        p.setPen(QPen(QColor(200, 30, 30), 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(trace);
    });
}

QIcon HistogrammIcon() {
    return DrawnIcon([](QPainter& p) {
        PlotFrame(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 130, 60));
        // Six bars spaced 1.9 apart and 1.6 wide; the last one starts at 2.5 + 9.5 = 12 and ends
        // at 13.6, inside the frame. Each bar stands on y = 14 because its top is 14 minus its
        // height.
        const double heights[] = {2, 5, 9, 10, 6, 3};
        for (int i = 0; i < 6; ++i)
            p.drawRect(QRectF(2.5 + 1.9 * i, 14 - heights[i], 1.6, heights[i]));
    });
}

// A cogwheel.
QIcon ConfigIcon() {
    return DrawnIcon([](QPainter& p) {
        // Moving the origin to the centre makes every rotation turn about the wheel's middle.
        p.translate(8, 8);
        p.setPen(QPen(QColor(60, 60, 60), 0.8));
        p.setBrush(QColor(150, 150, 160));
        // Eight teeth turned 45° apart make one full turn. Each tooth spans y −7.2 to −4.0, and
        // the body of radius 5 drawn afterwards covers the teeth's inner ends so that they join
        // it.
        for (int k = 0; k < 8; ++k) {
            p.drawRect(QRectF(-1.3, -7.2, 2.6, 3.2));
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 5, 5);
        p.setBrush(QColor(250, 250, 250));
        p.drawEllipse(QPointF(0, 0), 2, 2);
    });
}

// A standard picture with a small "D" in its lower right corner: the decoder's file items.
QIcon DecoderIcon(QStyle::StandardPixmap base) {
    // The standard icon is fetched once and captured by value; it is painted on the 16-unit grid,
    // so at 32 px it is scaled up together with the badge.
    const QIcon standard = QApplication::style()->standardIcon(base);
    return DrawnIcon([standard](QPainter& p) {
        standard.paint(&p, QRect(0, 0, 16, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 70, 170));
        // The badge fills the lower right corner, from 8.5 to 15.5 in both directions.
        p.drawRoundedRect(QRectF(8.5, 8.5, 7, 7), 1.5, 1.5);
        QFont font = p.font();
        // A 7-pixel letter fits the 7-unit badge; the painter's scale makes it 14 pixels in the
        // 32-pixel version.
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(8.5, 8.5, 7, 7), Qt::AlignCenter, "D");
    });
}

QIcon StandardIcon(QStyle::StandardPixmap which) {
    return QApplication::style()->standardIcon(which);
}

} // namespace

void TfmMain::BuildMenu() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu");
    // Placed as the layout's menu bar, it sits above the window's contents instead of being laid
    // out among them.
    layout()->setMenuBar(MainMenu);

    // The menu and its menu action get the same object name, so either one can be found by that
    // name.
    const auto addMenu = [this](const char* name, const QString& caption) {
        QMenu* menu = MainMenu->addMenu(caption);
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        return menu;
    };
    const auto addItem = [this](QMenu* menu, const char* name, const QString& caption, const QIcon& icon,
                                const QKeySequence& shortcut) {
        QAction* item = menu->addAction(icon, caption);
        item->setObjectName(name);
        item->setShortcut(shortcut);
        // The shortcut works whenever this window is the active window, not only while the menu is
        // open.
        item->setShortcutContext(Qt::WindowShortcut);
        // Also the window's own action, so that its shortcut is live wherever the window has focus.
        addAction(item);
        return item;
    };

    mFile = addMenu("mFile", "Файл");
    mOpenConf = addItem(mFile, "mOpenConf", "Загрузить конфигурацию",
                        StandardIcon(QStyle::SP_DialogOpenButton), QKeySequence("Ctrl+O"));
    mSaveConf = addItem(mFile, "mSaveConf", "Сохранить конфигурацию",
                        StandardIcon(QStyle::SP_DialogSaveButton), QKeySequence("Ctrl+S"));
    mFile->addSeparator();
    mOpenDec = addItem(mFile, "mOpenDec", "Загрузить конфигурацию декодера",
                       DecoderIcon(QStyle::SP_DialogOpenButton), QKeySequence("Ctrl+D"));
    mSaveDec = addItem(mFile, "mSaveDec", "Сохранить конфигурацию декодера",
                       DecoderIcon(QStyle::SP_DialogSaveButton), QKeySequence("Ctrl+Z"));
    mFile->addSeparator();
    mConfig = addItem(mFile, "mConfig", "Настройки", ConfigIcon(), QKeySequence());
    mFile->addSeparator();
    mExit = addItem(mFile, "mExit", "Выход", StandardIcon(QStyle::SP_DialogCloseButton), QKeySequence());

    mView = addMenu("mView", "Просмотр");
    mVectDiag = addItem(mView, "mVectDiag", "Векторная диаграмма", VectDiagIcon(), QKeySequence(Qt::Key_F5));
    mView->addSeparator();
    mPanorama = addItem(mView, "mPanorama", "Панорама", TraceIcon(true), QKeySequence(Qt::Key_F6));
    mSpectr = addItem(mView, "mSpectr", "Спектр", TraceIcon(false), QKeySequence(Qt::Key_F7));
    mView->addSeparator();
    mHistogramm = addItem(mView, "mHistogramm", "Гистограмма", HistogrammIcon(), QKeySequence(Qt::Key_F8));

    mCondition = addMenu("mCondition", "Режим");
    // The mode item has no icon and no shortcut. It starts out ticked, because multichannel is the
    // only mode offered.
    mMChannel = addItem(mCondition, "mMChannel", "Многоканальный", QIcon(), QKeySequence());
    mMChannel->setCheckable(true);
    mMChannel->setChecked(true);
    // The only mode: an exclusive group keeps it ticked when it is chosen again.
    auto* modes = new QActionGroup(this);
    modes->setExclusive(true);
    modes->addAction(mMChannel);

    mInf = addMenu("mInf", "Справка");
    mHelp =
        addItem(mInf, "mHelp", "Помощь", StandardIcon(QStyle::SP_DialogHelpButton), QKeySequence(Qt::Key_F1));
    mInf->addSeparator();
    mAbout = addItem(mInf, "mAbout", "О программе", StandardIcon(QStyle::SP_MessageBoxInformation),
                     QKeySequence());

    // Every item goes through ConnectMenuItem rather than being connected directly, so the same
    // checks run whether the item is clicked or reached by its shortcut.
    ConnectMenuItem(mOpenConf, &TfmMain::mOpenConfClick);
    ConnectMenuItem(mSaveConf, &TfmMain::mSaveConfClick);
    ConnectMenuItem(mOpenDec, &TfmMain::mOpenDecClick);
    ConnectMenuItem(mSaveDec, &TfmMain::mSaveDecClick);
    ConnectMenuItem(mConfig, &TfmMain::mConfigClick);
    ConnectMenuItem(mExit, &TfmMain::mExitClick);
    ConnectMenuItem(mVectDiag, &TfmMain::mVectDiagClick);
    ConnectMenuItem(mPanorama, &TfmMain::mPanoramaClick);
    ConnectMenuItem(mSpectr, &TfmMain::mSpectrClick);
    ConnectMenuItem(mHistogramm, &TfmMain::mHistogrammClick);
    ConnectMenuItem(mHelp, &TfmMain::mHelpClick);
    ConnectMenuItem(mAbout, &TfmMain::mAboutClick);

    new TMenuShortcuts(MainMenu);
    new TMenuBarKeys(MainMenu);
}

// One helper serves all twelve items through a pointer to a member function. The window is the
// connection's context, so the connection ends when the window is destroyed. On each trigger
// TMenuShortcuts::ItemLive decides first whether the item may act, and only then does the handler
// run inside RunGuarded.
void TfmMain::ConnectMenuItem(QAction* item, void (TfmMain::*handler)()) {
    connect(item, &QAction::triggered, this, [this, item, handler] {
        if (!TMenuShortcuts::ItemLive(item))
            return;
        RunGuarded([this, handler] { (this->*handler)(); });
    });
}

namespace {

// A window created at start-up, shown non-modal in front of the others with the keyboard focus.
void OpenInFront(TForm* form) {
    // A window that was never created is skipped silently.
    if (form != nullptr)
        form->ShowInFront();
}

} // namespace

void TfmMain::mConfigClick() {
    OpenInFront(fmOptions);
}

// Exit takes the window's normal close path instead of quitting the application directly.
void TfmMain::mExitClick() {
    close();
}

void TfmMain::mVectDiagClick() {
    OpenInFront(fmVectDiag);
}

void TfmMain::mPanoramaClick() {
    OpenInFront(fmPanorama);
}

void TfmMain::mSpectrClick() {
    OpenInFront(fmSpectr);
}

void TfmMain::mHistogrammClick() {
    OpenInFront(fmHistogramm);
}

// Help opens its contents page through the help window rather than through OpenInFront.
void TfmMain::mHelpClick() {
    if (fmHelp != nullptr)
        fmHelp->ShowContents();
}

void TfmMain::mAboutClick() {
    OpenInFront(fmVerInf);
}
