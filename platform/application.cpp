// platform/application.cpp: the application object and the process set-up around it.
#include "platform/application.h"

#include <QMessageBox>
#include <tuple>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/handler_error.h"

// Desktops that speak X11 or Wayland; Windows and macOS have one windowing system
// each, which Qt finds by itself.
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define TESSELKA_X11_OR_WAYLAND 1
#endif

namespace platform {

namespace {

std::string gProgramName = "tesselka";
QtMessageHandler gPreviousHandler = nullptr;
QList<std::tuple<QtMsgType, std::string, std::string>> gHeldMessages;  // type, category, text

std::string displayDescription()
{
#if defined(TESSELKA_X11_OR_WAYLAND)
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty() && wayland.isEmpty())
        return "no display is set (DISPLAY is empty)";
    std::string text = "the display could not be opened (";
    text += display.isEmpty() ? "WAYLAND_DISPLAY=" + wayland.toStdString() : "DISPLAY=" + display.toStdString();
    return text + ")";
#else
    return "the windowing system could not be brought up";
#endif
}

// Holds back Qt's messages while the platform comes up: on success they are
// passed on, on failure one clear line replaces Qt's several.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: cannot start: %s\n", gProgramName.c_str(), displayDescription().c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    gHeldMessages.append({type, context.category ? context.category : "", message.toStdString()});
}

void releaseStartupMessages()
{
    qInstallMessageHandler(gPreviousHandler);
    for (const auto& [type, category, text] : gHeldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, category.c_str());
        if (gPreviousHandler)
            gPreviousHandler(type, context, QString::fromStdString(text));
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    }
    gHeldMessages.clear();
}

}  // namespace

void prepareStartup(const char* programName)
{
    if (programName && *programName)
        gProgramName = programName;
#if defined(TESSELKA_X11_OR_WAYLAND)
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
#endif
    gPreviousHandler = qInstallMessageHandler(startupMessageHandler);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    releaseStartupMessages();
}

Application::~Application() = default;

void Application::registerWindow(QWidget& window)
{
    if (!mainWindow_) {
        mainWindow_ = &window;
        window.setAttribute(Qt::WA_QuitOnClose, true);
    } else {
        window.setAttribute(Qt::WA_QuitOnClose, false);
    }
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportHandlerError(std::current_exception());
    }
    return false;
}

void Application::showError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, applicationDisplayName(), message, QMessageBox::Ok);
    box.exec();
}

}  // namespace platform
