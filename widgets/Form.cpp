/*
 * Base window class. Each TForm records its creation order and tracks its visibility in an atomic
 * flag, which only non-spontaneous show and hide events change. The virtual hooks FormShow,
 * FormCloseQuery and FormClose all run through RunGuarded. A close asks FormCloseQuery first and
 * runs FormClose only when the close is allowed.
 */
#include "widgets/Form.h"

#include "platform/qt/ScreenPlacement.h"
#include "widgets/SlotGuard.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QShowEvent>

namespace {
int FormsCreated = 0; // main thread only
} // namespace

TForm::TForm(const QString& name, const QString& caption)
    : QWidget(nullptr, Qt::Window), FCreationOrder(FormsCreated++) {
    setObjectName(name);
    setWindowTitle(caption);
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore from the task bar, and skip
    // both the flag and the hook.
    if (event->spontaneous())
        return;
    FVisible.store(true, std::memory_order_release);
    RunGuarded([this] { FormShow(); });
    // Placement runs after FormShow, so a size or position that FormShow sets is still kept on
    // screen.
    platform::KeepOnScreen(this);
}

void TForm::ShowInFront() {
    show();
    raise();
    activateWindow();
    // With no remembered focus, the focus goes to the first control in tab order.
    if (focusWidget() == nullptr)
        focusNextPrevChild(true);
}

TForm* TForm::FormOf(const QObject* Object) {
    if (Object == nullptr || !Object->isWidgetType())
        return nullptr;
    return dynamic_cast<TForm*>(static_cast<const QWidget*>(Object)->window());
}

void TForm::CloseOnEscape() {
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName("EscClose");
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, [this] { RunGuarded([this] { close(); }); });
}

void TForm::CentreOnOwner() {
    if (parentWidget() != nullptr)
        platform::CentreOn(this, parentWidget()->window());
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FVisible.store(false, std::memory_order_release);
}

void TForm::closeEvent(QCloseEvent* event) {
    bool allowed = true;
    RunGuarded([&] { allowed = FormCloseQuery(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    RunGuarded([this] { FormClose(); });
    event->accept();
}
