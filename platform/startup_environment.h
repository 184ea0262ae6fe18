// platform/startup_environment.h: what the environment asks of start-up: where the windows can
// go, what a failed start means, and which scale factors to take.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace platform {

// The variables that tell where the game's windows can show.
struct SessionEnvironment {
    QByteArray display;         // DISPLAY: an X11 server
    QByteArray waylandDisplay;  // WAYLAND_DISPLAY: a Wayland compositor's socket
    QByteArray runtimeDir;      // XDG_RUNTIME_DIR: where a relative Wayland socket lies
    QByteArray platform;        // QT_QPA_PLATFORM: the Qt platforms the player chose

    static SessionEnvironment current();
};

// The Qt platforms to try, in order, on an X11 or Wayland desktop where the player chose none:
// X11 where DISPLAY is set, Wayland where WAYLAND_DISPLAY is, X11 first when both are, since
// the game places its windows by screen position and only X11 lets it.
struct PlatformChoice {
    QStringList platforms;  // empty when the session offers none that can work
    QString leftOut;        // why an offered one cannot work, or why there is none to try
};
PlatformChoice choosePlatforms(const SessionEnvironment& session);

// One line that says why no platform could be brought up. `tried` is the list of platforms
// given to Qt (QT_QPA_PLATFORM's syntax; empty when Qt chose its own), `notFound` the
// platforms whose plugin Qt did not find, `available` the plugins it has, `leftOut` what
// choosePlatforms left out.
std::string describeStartFailure(const SessionEnvironment& session, const QString& tried, const QStringList& notFound,
                                 const QStringList& available, const QString& leftOut);

// The range of scale factors that leaves the game's window usable on any screen: below it the
// window shrinks to a few pixels, above it Qt asks for gigabytes of pixels.
inline constexpr double kMinScaleFactor = 0.25;
inline constexpr double kMaxScaleFactor = 8.0;

// A scale factor as Qt reads it from QT_SCALE_FACTOR, if it is a finite number in range.
std::optional<double> saneScaleFactor(const QString& text);

// QT_SCREEN_SCALE_FACTORS ("1.5;2" by screen order, or "name=1.5;other=2") with every entry
// whose factor is not a sane one taken out: a named entry is dropped, an entry by order
// becomes 1, so that the entries after it still reach their screens.
struct ScreenScaleFactors {
    QString kept;
    QStringList rejected;  // the entries taken out, as written
};
ScreenScaleFactors saneScreenScaleFactors(const QString& factors);

}  // namespace platform
