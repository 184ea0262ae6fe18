// platform/application.cpp: the application object and the process set-up around it.
#include "platform/application.h"

#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <tuple>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/handler_error.h"
#include "platform/memory_limit.h"
#include "platform/startup_environment.h"
#include "platform/x11.h"

// Desktops that speak X11 or Wayland; Windows and macOS have one windowing system
// each, which Qt finds by itself.
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define TESSELKA_X11_OR_WAYLAND 1
#endif

namespace platform {

namespace {

std::string gProgramName = "tesselka";
QString gLeftOut;  // a platform that the session offers but that cannot work, and why
StartupSteps gSteps;
bool gHoldingMessages = false;
QtMessageHandler gPreviousHandler = nullptr;
std::mutex gHeldMessagesLock;  // Qt may report from a thread of its own while the platform comes up
QList<std::tuple<QtMsgType, std::string, std::string>> gHeldMessages;  // type, category, text

const char* const kPluginCategory = "qt.qpa.plugin";

void say(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", gProgramName.c_str(), text.c_str());
    std::fflush(stderr);
}

[[noreturn]] void cannotStart(const std::string& reason)
{
    reportStartFailure(reason);
    std::_Exit(1);
}

QStringList triedPlatforms()
{
    QStringList names;
    for (const QString& entry : qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts))
        names << entry.section(u':', 0, 0).trimmed().toLower();
    return names;
}

// Qt's own account of a failed platform start: the plugins it has ("Available platform
// plugins are: a, b." in its fatal message, no such line when it has none), and for each
// platform tried, whether it found the plugin and could not bring it up.
std::string describePlatformFailure(const QString& fatalMessage)
{
    QStringList available;
    static const QRegularExpression availableLine(QStringLiteral("Available platform plugins are: ([^\\n]*)\\."));
    if (const auto match = availableLine.match(fatalMessage); match.hasMatch())
        available = match.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    static const QRegularExpression foundLine(QStringLiteral("^Could not load the Qt platform plugin \"([^\"]+)\""));
    for (const auto& [type, category, text] : std::as_const(gHeldMessages)) {
        if (category == kPluginCategory) {
            if (const auto match = foundLine.match(QString::fromStdString(text)); match.hasMatch())
                available << match.captured(1);
        }
    }
    QStringList notFound;
    for (const QString& platform : triedPlatforms()) {
        if (!available.contains(platform, Qt::CaseInsensitive))
            notFound << platform;
    }
    return describeStartFailure(SessionEnvironment::current(), qEnvironmentVariable("QT_QPA_PLATFORM"), notFound,
                                available, gLeftOut);
}

// Holds back Qt's messages while the platform comes up: on success they are
// passed on, on failure one clear line replaces Qt's several.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        const std::lock_guard lock(gHeldMessagesLock);
        if (message.contains(QLatin1String("no Qt platform plugin could be initialized")))
            cannotStart(describePlatformFailure(message));
        cannotStart(message.section(u'\n', 0, 0).toStdString());
    }
    const std::lock_guard lock(gHeldMessagesLock);
    gHeldMessages.append({type, context.category ? context.category : "", message.toStdString()});
}

// Qt's complaints about the platforms it tried before the one that came up are no news to
// a player whose game runs.
bool isAboutAnotherPlatform(const std::string& category, const QString& platform)
{
    if (category == kPluginCategory)
        return true;
    for (const char* other : {"xcb", "wayland"}) {
        const std::string prefix = std::string("qt.qpa.") + other;
        if (category.rfind(prefix, 0) == 0 && !platform.startsWith(QLatin1String(other)))
            return true;
    }
    return false;
}

void releaseStartupMessages()
{
    if (!gHoldingMessages)
        return;
    gHoldingMessages = false;
    qInstallMessageHandler(gPreviousHandler);
    const std::lock_guard lock(gHeldMessagesLock);
    const QString platform = QGuiApplication::platformName();
    for (const auto& [type, category, text] : std::as_const(gHeldMessages)) {
        if (isAboutAnotherPlatform(category, platform))
            continue;
        const QMessageLogContext context(nullptr, 0, nullptr, category.c_str());
        if (gPreviousHandler)
            gPreviousHandler(type, context, QString::fromStdString(text));
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    }
    gHeldMessages.clear();
}

// Qt's scaling from the environment, kept to factors that leave the window usable; Qt
// itself takes any positive number and shows a window of a few pixels or of gigabytes.
void keepScaleFactorsSane()
{
    const QString range =
        QStringLiteral("a scale factor is a number from %1 to %2").arg(kMinScaleFactor).arg(kMaxScaleFactor);
    if (const QString factor = qEnvironmentVariable("QT_SCALE_FACTOR"); !factor.isEmpty() && !saneScaleFactor(factor)) {
        say(QStringLiteral("ignoring QT_SCALE_FACTOR=%1: %2").arg(factor, range).toStdString());
        qunsetenv("QT_SCALE_FACTOR");
    }
    const QString screens = qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS");
    const ScreenScaleFactors sane = saneScreenScaleFactors(screens);
    if (sane.rejected.isEmpty())
        return;
    say(QStringLiteral("ignoring %1 in QT_SCREEN_SCALE_FACTORS=%2: %3")
            .arg(u'"' + sane.rejected.join(QLatin1String("\", \"")) + u'"', screens, range)
            .toStdString());
    if (sane.kept.isEmpty())
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
    else
        qputenv("QT_SCREEN_SCALE_FACTORS", sane.kept.toLocal8Bit());
}

}  // namespace

void reportStartFailure(const std::string& reason)
{
    say("cannot start: " + reason);
}

void prepareStartup(const char* programName, const StartupSteps& steps)
{
    gSteps = steps;
    if (programName && *programName)
        gProgramName = programName;
#ifdef __GLIBC__
    // Decoding a picture set or a dropped photograph frees a few blocks of
    // megabytes. glibc serves such a block from a map of its own, but raises
    // that threshold as soon as one is freed, so from the second picture on the
    // blocks come from the heap, which keeps them: the game would grow by
    // several megabytes for good. Fixed at glibc's starting value, each block
    // goes back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    if (const auto shortfall = addressSpaceShortfall(addressSpaceLimit()))
        cannotStart(*shortfall);
    keepScaleFactorsSane();
#if defined(TESSELKA_X11_OR_WAYLAND)
    // GTK's platform theme, which a desktop's Qt brings, starts GTK in the game's process, and
    // with it GTK's own accessibility bridge: assistive tools would find a second "tesselka"
    // beside the game's, with nothing in it. The game's bridge is Qt's; GTK's stays off.
    qputenv("NO_AT_BRIDGE", "1");
    if (steps.socketImages)
        x11::preferSocketImages();
    if (steps.choosePlatforms && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const PlatformChoice choice = choosePlatforms(SessionEnvironment::current());
        if (choice.platforms.isEmpty())
            cannotStart(choice.leftOut.toStdString());
        gLeftOut = choice.leftOut;
        qputenv("QT_QPA_PLATFORM", choice.platforms.join(u';').toLocal8Bit());
    }
#endif
    if (steps.holdMessages) {
        gPreviousHandler = qInstallMessageHandler(startupMessageHandler);
        gHoldingMessages = true;
    }
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv),
      destroyedWindowWatch_(std::make_unique<x11::DestroyedWindowWatch>([this] { mainWindowDestroyed(); }))
{
    releaseStartupMessages();
    if (gSteps.destroyedWindowWatch && platformName() == QLatin1String("xcb"))
        installNativeEventFilter(destroyedWindowWatch_.get());
}

Application::~Application() = default;

void Application::registerWindow(QWidget& window)
{
    if (!mainWindow_) {
        mainWindow_ = &window;
        window.setAttribute(Qt::WA_QuitOnClose, true);
        destroyedWindowWatch_->watch(window);
        setErrorBoxTitle(window.windowTitle());
    } else {
        window.setAttribute(Qt::WA_QuitOnClose, false);
    }
}

void Application::mainWindowDestroyed()
{
    // As when the display goes away: the game cannot go on and ends with exit code 1. Every
    // loop ends, an open question or dialog included; nothing more is asked.
    say("the main window was destroyed by another program; the game ends");
    exit(1);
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

}  // namespace platform
