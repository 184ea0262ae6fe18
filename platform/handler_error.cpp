// platform/handler_error.cpp: an error thrown inside an event handler is shown, and the program goes on.
#include "platform/handler_error.h"

#include <QString>

#include "platform/application.h"

namespace platform {

void reportHandlerError(std::exception_ptr error)
{
    QString message = QStringLiteral("An unexpected error occurred.");
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& thrown) {
        message = QString::fromLocal8Bit(thrown.what());
    } catch (...) {
    }
    Application::showError(message);
}

}  // namespace platform
