/*
 * Builds the help window: a browser for the local HTML guide and three navigation buttons whose
 * enabled state follows the browser's history. Clicked links are not opened by the browser itself;
 * FollowLink resolves them against the page shown and loads only existing local .html or .htm
 * files. ShowContents loads the index page and brings the window forward, and the first show
 * centres it over its owner.
 */
#include "fmHelp.h"

#include "platform/ExePath.h"
#include "platform/Services.h"
#include "widgets/SlotGuard.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTextCodec>
#include <QToolButton>
#include <QVBoxLayout>

TfmHelp* fmHelp = nullptr;

namespace {

// Reads pages in the encoding they name (byte-order mark or meta charset), UTF-8 when they name
// none. Everything else is loaded by the browser from local files only; nothing runs scripts.
class THelpBrowser : public QTextBrowser {
  public:
    QVariant loadResource(int type, const QUrl& name) override {
        const QVariant data = QTextBrowser::loadResource(type, name);
        // Other resource types, and data not returned as raw bytes, go back exactly as the base
        // class loaded them.
        if (type != QTextDocument::HtmlResource || data.type() != QVariant::ByteArray)
            return data;
        const QByteArray bytes = data.toByteArray();
        QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
        return QTextCodec::codecForHtml(bytes, utf8)->toUnicode(bytes);
    }
};

// The suffix test ignores case: "Page.HTM" counts, while "page.html.txt" does not.
bool IsPage(const QString& file) {
    const QString suffix = QFileInfo(file).suffix().toLower();
    return suffix == "html" || suffix == "htm";
}

QToolButton* NavigationButton(const char* name, const QString& caption, const QIcon& icon,
                              const QKeySequence& shortcut, const QString& hint) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setShortcut(shortcut);
    // The tooltip carries the shortcut in the platform's notation, for example "Предыдущая
    // страница (Alt+Left)".
    button->setToolTip(hint + " (" + shortcut.toString(QKeySequence::NativeText) + ")");
    return button;
}

} // namespace

TfmHelp::TfmHelp() : TForm("fmHelp", "Помощь") {
    bBack = NavigationButton("bBack", "Назад", style()->standardIcon(QStyle::SP_ArrowBack),
                             QKeySequence("Alt+Left"), "Предыдущая страница");
    bForward = NavigationButton("bForward", "Вперёд", style()->standardIcon(QStyle::SP_ArrowForward),
                                QKeySequence("Alt+Right"), "Следующая страница");
    bContents = NavigationButton("bContents", "Содержание", style()->standardIcon(QStyle::SP_DirHomeIcon),
                                 QKeySequence("Alt+Home"), "Оглавление справки");
    // Both buttons start disabled, and the backwardAvailable and forwardAvailable connections
    // below enable them once the history has an entry.
    bBack->setEnabled(false);
    bForward->setEnabled(false);

    Browser = new THelpBrowser;
    Browser->setObjectName("Browser");
    Browser->setAccessibleName("Текст справки");
    // Links are followed by FollowLink, never handed to the desktop.
    Browser->setOpenLinks(false);
    Browser->setOpenExternalLinks(false);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(bBack);
    buttons->addWidget(bForward);
    buttons->addWidget(bContents);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(buttons);
    layout->addWidget(Browser, 1);

    // About 110 characters of text by 36 lines, whatever the font.
    const QFontMetrics metrics(Browser->font());
    // With an average character 7 px wide and 16 px lines this asks for 770 x 576; neither side is
    // ever below 760 x 560.
    resize(QSize(metrics.averageCharWidth() * 110, metrics.lineSpacing() * 36).expandedTo(QSize(760, 560)));

    connect(Browser, &QTextBrowser::backwardAvailable, bBack, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, bForward, &QToolButton::setEnabled);
    // Like the button slots, the link handler is wrapped in RunGuarded.
    connect(Browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { RunGuarded([this, link] { FollowLink(link); }); });
    connect(bBack, &QToolButton::clicked, this, [this] { RunGuarded([this] { Browser->backward(); }); });
    connect(bForward, &QToolButton::clicked, this, [this] { RunGuarded([this] { Browser->forward(); }); });
    connect(bContents, &QToolButton::clicked, this, [this] { RunGuarded([this] { ShowContents(); }); });
    CloseOnEscape();
}

std::string TfmHelp::ContentsFile() {
    return platform::ExePath() + "Help/index.html";
}

bool TfmHelp::ShowContents() {
    const std::string file = ContentsFile();
    const QString path = QString::fromStdString(file);
    if (!QFileInfo(path).isFile()) {
        platform::Messages().error("Не найден файл справки " + file);
        return false;
    }
    Browser->setSource(QUrl::fromLocalFile(path));
    // The contents always open at their top.
    Browser->verticalScrollBar()->setValue(0);
    ShowInFront();
    return true;
}

void TfmHelp::FollowLink(const QUrl& link) {
    // Resolving against the current source points relative links into the shown page's folder and
    // bare anchors such as "#part" into the page itself.
    const QUrl target = Browser->source().resolved(link);
    // Web and mail links resolve to non-file URLs and are dropped without a message.
    if (!target.isLocalFile())
        return;
    const QString file = target.toLocalFile();
    if (!IsPage(file))
        return;
    // The check comes before setSource, so a broken link reports its path and leaves the current
    // page and history unchanged.
    if (!QFileInfo(file).isFile()) {
        platform::Messages().error("Не найдена страница справки " + file.toStdString());
        return;
    }
    Browser->setSource(target);
}

void TfmHelp::FormShow() {
    // Centring happens once, and only when the owner is already visible, so it uses the owner's
    // shown geometry. A show before that leaves FPlaced false, and a later show tries again.
    if (FPlaced || parentWidget() == nullptr || !parentWidget()->isVisible())
        return;
    FPlaced = true;
    CentreOnOwner();
}
