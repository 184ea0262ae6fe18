// platform/startup_environment.cpp: what the environment asks of start-up: where the windows can
// go, what a failed start means, and which scale factors to take.
#include "platform/startup_environment.h"

#include <QtGlobal>
#include <cmath>

namespace platform {

namespace {

bool isAbsolute(const QByteArray& path)
{
    return path.startsWith('/');
}

bool isWayland(const QString& platform)
{
    return platform.startsWith(QLatin1String("wayland"));
}

QString describe(const QString& name, const QByteArray& value)
{
    return name + u'=' + QString::fromLocal8Bit(value);
}

QString whyNotStarted(const QString& platform, bool found, const SessionEnvironment& session,
                      const QStringList& available)
{
    if (platform == QLatin1String("xcb")) {
        if (!found)
            return QStringLiteral("Qt's X11 platform plugin (xcb) is missing");
        if (session.display.isEmpty())
            return QStringLiteral("no X11 display is set (DISPLAY is empty)");
        return QStringLiteral("the X11 display %1 could not be opened").arg(describe("DISPLAY", session.display));
    }
    if (isWayland(platform)) {
        if (!found)
            return QStringLiteral("Qt's Wayland platform plugin is missing: install the package qt6-wayland");
        if (session.waylandDisplay.isEmpty())
            return QStringLiteral("the Wayland display wayland-0 could not be opened (WAYLAND_DISPLAY is empty)");
        return QStringLiteral("the Wayland display %1 could not be opened")
            .arg(describe("WAYLAND_DISPLAY", session.waylandDisplay));
    }
    if (!found) {
        QString text = QStringLiteral("QT_QPA_PLATFORM names an unknown platform \"%1\"").arg(platform);
        if (!available.isEmpty()) {
            QStringList names = available;
            names.sort();
            names.removeDuplicates();
            text += QStringLiteral(" (this Qt has: %1)").arg(names.join(QLatin1String(", ")));
        }
        return text;
    }
    return QStringLiteral("the platform \"%1\" could not be brought up").arg(platform);
}

bool isBlank(const QString& entry)
{
    return entry.trimmed().isEmpty();
}

}  // namespace

SessionEnvironment SessionEnvironment::current()
{
    return {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_RUNTIME_DIR"), qgetenv("QT_QPA_PLATFORM")};
}

PlatformChoice choosePlatforms(const SessionEnvironment& session)
{
    PlatformChoice choice;
    if (!session.display.isEmpty())
        choice.platforms << QStringLiteral("xcb");
    if (!session.waylandDisplay.isEmpty()) {
        // libwayland finds a relative socket name only under an absolute XDG_RUNTIME_DIR, and
        // otherwise writes its own complaint to standard error, outside Qt's messages.
        if (isAbsolute(session.waylandDisplay) || isAbsolute(session.runtimeDir)) {
            choice.platforms << QStringLiteral("wayland");
        } else {
            choice.leftOut = QStringLiteral("the Wayland display %1 cannot be found: XDG_RUNTIME_DIR %2")
                                 .arg(describe("WAYLAND_DISPLAY", session.waylandDisplay),
                                      session.runtimeDir.isEmpty() ? QStringLiteral("is not set")
                                                                   : QStringLiteral("is not an absolute path"));
        }
    }
    if (choice.platforms.isEmpty() && choice.leftOut.isEmpty())
        choice.leftOut = QStringLiteral("no display is set (neither DISPLAY nor WAYLAND_DISPLAY)");
    return choice;
}

std::string describeStartFailure(const SessionEnvironment& session, const QString& tried, const QStringList& notFound,
                                 const QStringList& available, const QString& leftOut)
{
    QStringList reasons;
    for (const QString& entry : tried.split(u';', Qt::SkipEmptyParts)) {
        // An entry may carry arguments after a colon: "xcb:nomitshm".
        const QString platform = entry.section(u':', 0, 0).trimmed().toLower();
        if (platform.isEmpty())
            continue;
        const QString reason =
            whyNotStarted(platform, !notFound.contains(platform, Qt::CaseInsensitive), session, available);
        if (!reasons.contains(reason))
            reasons << reason;
    }
    if (!leftOut.isEmpty())
        reasons << leftOut;
    if (reasons.isEmpty())
        reasons << QStringLiteral("the windowing system could not be brought up");
    return reasons.join(QLatin1String("; ")).toStdString();
}

std::optional<double> saneScaleFactor(const QString& text)
{
    bool ok = false;
    const double factor = text.toDouble(&ok);  // as Qt reads it: C locale, blanks around allowed
    if (!ok || !std::isfinite(factor) || factor < kMinScaleFactor || factor > kMaxScaleFactor)
        return std::nullopt;
    return factor;
}

ScreenScaleFactors saneScreenScaleFactors(const QString& factors)
{
    ScreenScaleFactors result;
    QStringList kept;
    qsizetype placeholders = 0;  // stand-ins for rejected entries at the end of `kept`
    for (const QString& entry : factors.split(u';')) {
        // Qt reads the factor after the last '=', so a screen name may hold '=' itself.
        const qsizetype equals = entry.lastIndexOf(u'=');
        const QString factor = equals < 0 ? entry : entry.mid(equals + 1);
        if (equals < 0 && isBlank(entry))
            continue;  // Qt skips it too
        if (saneScaleFactor(factor)) {
            kept << entry;
            placeholders = 0;
            continue;
        }
        result.rejected << entry;
        if (equals < 0) {
            kept << QStringLiteral("1");
            ++placeholders;
        }
    }
    // A screen after the last given factor keeps the factor that Qt works out for it.
    kept.resize(kept.size() - placeholders);
    result.kept = kept.join(u';');
    return result;
}

}  // namespace platform
