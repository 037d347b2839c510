/*
 * Shows messages as modal boxes, titled with the given title or, when none was given, a Russian
 * title per kind. Without an application object it writes through the console service instead. Off
 * the main thread it hands the box to the current invoker.
 */
#include "QtMessageService.h"

#include <QApplication>
#include <QThread>

#include "platform/ConsoleMessageService.h"
#include "platform/qt/OnScreenMessageBox.h"
#include "platform/Services.h"

namespace platform {
namespace {

QString DefaultTitle(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error:
        return QStringLiteral("Ошибка");
    case MessageKind::Warning:
        return QStringLiteral("Предупреждение");
    case MessageKind::Information:
        break;
    }
    return QStringLiteral("Информация");
}

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

QtMessageService::QtMessageService(QString title) : title_(std::move(title)) {}

void QtMessageService::show(MessageKind kind, const std::string& text) {
    if (!qApp) {
        ConsoleMessageService().show(kind, text);
        return;
    }
    // The capture by reference needs the calling thread to stay blocked until the box has closed,
    // as the header describes.
    auto showBox = [&] {
        OnScreenMessageBox box(IconOf(kind), title_.isEmpty() ? DefaultTitle(kind) : title_,
                        QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    };
    if (QThread::currentThread() == qApp->thread())
        showBox();
    else
        Invoker().invoke(showBox);
}

} // namespace platform
