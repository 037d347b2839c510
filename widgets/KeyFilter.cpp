/*
 * Event filter that keeps a QLineEdit to the characters an admit function allows. Typed keys go
 * through KeyPress, which maps Enter and Backspace to 13 and 8, lets keys that type nothing pass,
 * and refuses a single bad character with a message. Pastes, drops, input-method commits and
 * multi-character keys pass only when AdmitsText accepts the whole text. The context menu's paste
 * item checks the clipboard first. TComboKeysSwallowed is a separate filter for combo boxes.
 */
#include "widgets/KeyFilter.h"

#include "platform/Services.h"
#include "widgets/SlotGuard.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <algorithm>

namespace {

// C0 and C1 control characters, DEL among them: no box shows them as text.
bool IsControl(uint c) {
    // For example, 0x09 (Tab), 0x7f (DEL) and 0x85 are control characters; 0xa0 is not.
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

QString ClipboardText(QClipboard::Mode mode = QClipboard::Clipboard) {
    return QGuiApplication::clipboard()->text(mode);
}

} // namespace

TKeyFilter::TKeyFilter(QLineEdit* box, std::function<bool(char32_t)> Admits, std::string Refused,
                       platform::MessageKind Kind)
    : QObject(box), FBox(box), FAdmits(std::move(Admits)), FRefused(std::move(Refused)), FKind(Kind) {
    box->installEventFilter(this);
}

std::function<bool(char32_t)> TKeyFilter::Numeric(char32_t separator) {
    return [separator](char32_t c) {
        // The separator is compared only when it is at most 255, so a wider separator is never
        // admitted.
        return c == 8 || c == 13 || (c >= U'0' && c <= U'9') || (c <= 255 && c == separator);
    };
}

bool TypesNoCharacter(int key) {
    switch (key) {
    case Qt::Key_Delete: // X11 reports it with the text "\x7f"
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Insert:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

bool TKeyFilter::AdmitsText(const QString& Text) const {
    const QVector<uint> codes = Text.toUcs4();
    // Control characters are refused here even when FAdmits would take them, so a pasted Backspace
    // or Enter code never enters; an empty text gives true.
    return std::all_of(codes.begin(), codes.end(),
                       [this](uint c) { return !IsControl(c) && FAdmits(static_cast<char32_t>(c)); });
}

void TKeyFilter::Refuse() {
    if (!FRefused.empty())
        RunGuarded([this] { platform::Messages().show(FKind, FRefused); });
}

bool TKeyFilter::KeyPress(QKeyEvent* key) {
    if (key->matches(QKeySequence::Paste)) {
        // X11 pastes its selection on Ctrl+Shift+Insert, the clipboard on the other keys.
        const bool selection = key->key() == Qt::Key_Insert && (key->modifiers() & Qt::ControlModifier);
        // Returning true swallows the paste when any clipboard character is refused; otherwise the
        // box pastes as usual.
        return !AdmitsText(ClipboardText(selection ? QClipboard::Selection : QClipboard::Clipboard));
    }
    if (TypesNoCharacter(key->key()))
        return false;
    char32_t c = 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        c = 13;
        break;
    case Qt::Key_Backspace:
        c = 8;
        break;
    default: {
        const QString text = key->text();
        const QVector<uint> codes = text.toUcs4();
        // No character typed: function keys, Esc, Ctrl+letter as X11 reports it.
        if (std::all_of(codes.begin(), codes.end(), IsControl))
            return false;
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            // The box's own shortcut, without the character reported with it (Alt+letter or
            // Alt+digit would type it).
            QKeyEvent bare(key->type(), key->key(), key->modifiers(), QString(), key->isAutoRepeat(),
                           key->count());
            // The copy passes through this filter again, where its empty text lets it reach the
            // box; the original event, with its character, is swallowed.
            QCoreApplication::sendEvent(FBox, &bare);
            return true;
        }
        if (codes.size() > 1)
            return !AdmitsText(text); // all of it or nothing
        c = static_cast<char32_t>(codes.front());
    }
    }
    // Enter and Backspace reach this test as 13 and 8, so an admit function that rejects them
    // blocks those keys too.
    if (!FAdmits(c)) {
        Refuse();
        return true;
    }
    if (c == 13) {
        // Enter is swallowed even when OnEnter is empty, so the box never sees it.
        if (OnEnter)
            RunGuarded(OnEnter);
        return true;
    }
    return false;
}

QMenu* TKeyFilter::ContextMenu() {
    QMenu* menu = FBox->createStandardContextMenu();
    for (QAction* item : menu->actions()) {
        // The box connects its paste item by the slot's name; only that connection goes.
        if (!QObject::disconnect(item, SIGNAL(triggered()), FBox, SLOT(paste())))
            continue;
        item->setObjectName("edit-paste");
        item->setEnabled(item->isEnabled() && AdmitsText(ClipboardText()));
        connect(item, &QAction::triggered, FBox, [this] {
            // The clipboard is checked again when the item is triggered, because it may change
            // while the menu is open.
            if (AdmitsText(ClipboardText()))
                FBox->paste();
        });
    }
    return menu;
}

bool TKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FBox)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return KeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
        auto* input = static_cast<QInputMethodEvent*>(event);
        const QString commit = input->commitString();
        if (AdmitsText(commit))
            return false;
        const QVector<uint> codes = commit.toUcs4();
        if (codes.size() == 1 && !IsControl(codes.front()))
            Refuse(); // one character: typed
        // The composition goes on; only its result stays out.
        QInputMethodEvent kept(input->preeditString(), input->attributes());
        QCoreApplication::sendEvent(FBox, &kept);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Drops without text, or with admitted text, are left to the box.
        if (!drop->mimeData()->hasText() || AdmitsText(drop->mimeData()->text()))
            return false;
        drop->ignore();
        return true;
    }
    case QEvent::ContextMenu:
        if (FBox->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        RunGuarded([this, event] {
            QMenu* menu = ContextMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        });
        return true;
    case QEvent::MouseButtonRelease: {
        // X11 pastes its selection on the middle button.
        const QClipboard* clipboard = QGuiApplication::clipboard();
        // The middle release is swallowed only where the platform has a selection and that
        // selection holds a refused character.
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
               clipboard->supportsSelection() && !AdmitsText(clipboard->text(QClipboard::Selection));
    }
    default:
        return false;
    }
}

TKeyFilter* NumericKeyFilter(QLineEdit* box, const char32_t* separator) {
    return new TKeyFilter(
        box, [separator](char32_t c) { return TKeyFilter::Numeric(*separator)(c); },
        "В данном поле должны вводится только числовые значения!");
}

TComboKeysSwallowed::TComboKeysSwallowed(QComboBox* box, bool SwallowWheel)
    : QObject(box), FSwallowWheel(SwallowWheel) {
    box->installEventFilter(this);
}

bool TComboKeysSwallowed::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && FSwallowWheel)
        return true;
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Only the first character is tested; a printable one counts as typed and is eaten, so
        // keyboard search never starts.
        if (!text.isEmpty() && text.at(0).isPrint())
            return true;
    }
    return QObject::eventFilter(watched, event);
}
