// platform/handler_error.cpp: an error thrown inside an event handler is shown in a box, and the program goes on.
#include "platform/handler_error.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace platform {

namespace {
QString gErrorBoxTitle;
}  // namespace

void showErrorBox(const QString& message)
{
    const QString title = gErrorBoxTitle.isEmpty() ? QGuiApplication::applicationDisplayName() : gErrorBoxTitle;
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok);
    box.exec();
}

void setErrorBoxTitle(const QString& title)
{
    gErrorBoxTitle = title;
}

void reportHandlerError(std::exception_ptr error)
{
    QString message = QStringLiteral("An unexpected error occurred.");
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& thrown) {
        message = QString::fromLocal8Bit(thrown.what());
    } catch (...) {
    }
    showErrorBox(message);
}

}  // namespace platform
