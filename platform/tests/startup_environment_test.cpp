// platform/tests/startup_environment_test.cpp: the platforms start-up tries, what it says when
// none comes up, which scale factors it takes from the environment, the least address space, and
// GTK's accessibility bridge kept off.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "platform/application.h"
#include "platform/memory_limit.h"
#include "platform/startup_environment.h"

using platform::SessionEnvironment;

void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '"' << list.join("\", \"").toStdString() << '"';
}

namespace {

SessionEnvironment session(const char* display, const char* wayland, const char* runtimeDir = "/run/user/1000")
{
    return {display, wayland, runtimeDir, {}};
}

}  // namespace

TEST(StartupEnvironment, TriesOnlyWhatTheSessionOffers)
{
    struct Case {
        SessionEnvironment env;
        QStringList platforms;
        const char* leftOut;  // a part of the reason, "" for none
        const char* why;
    };
    // clang-format off
    const Case cases[] = {
        {session(":0", ""), {"xcb"}, "", "an X11 session"},
        {session("", "wayland-0"), {"wayland"}, "", "Wayland without XWayland: no X11 attempt"},
        {session(":0", "wayland-0"), {"xcb", "wayland"}, "", "Wayland with XWayland: X11 first"},
        {session("", ""), {}, "no display is set", "nothing set: nothing to try"},
        {session("", "wayland-0", ""), {}, "XDG_RUNTIME_DIR is not set",
         "a relative socket without a runtime folder cannot be found"},
        {session("", "wayland-0", "run/user"), {}, "XDG_RUNTIME_DIR is not an absolute path",
         "libwayland takes only an absolute runtime folder"},
        {session("", "/tmp/wl/socket", ""), {"wayland"}, "", "an absolute socket needs no runtime folder"},
        {session(":0", "wayland-0", ""), {"xcb"}, "WAYLAND_DISPLAY=wayland-0",
         "X11 still tried when Wayland cannot be found"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const platform::PlatformChoice choice = platform::choosePlatforms(c.env);
        EXPECT_EQ(choice.platforms, c.platforms);
        if (*c.leftOut)
            EXPECT_TRUE(choice.leftOut.contains(QLatin1String(c.leftOut))) << choice.leftOut.toStdString();
        else
            EXPECT_TRUE(choice.leftOut.isEmpty()) << choice.leftOut.toStdString();
    }
}

TEST(StartupEnvironment, FailureNamesTheRealCause)
{
    struct Case {
        SessionEnvironment env;
        const char* tried;
        QStringList notFound;
        QStringList available;
        const char* leftOut;
        std::vector<std::string> says;
        std::vector<std::string> doesNotSay;
        const char* why;
    };
    const QStringList installed{"offscreen", "wayland", "xcb"};
    // clang-format off
    const Case cases[] = {
        {session("", "wl-9"), "wayland", {"wayland"}, {"offscreen", "xcb"}, "",
         {"Wayland platform plugin is missing", "qt6-wayland"}, {"could not be opened"},
         "no Wayland plugin: the package to install, not a display fault"},
        {session("", "wl-9"), "wayland", {}, installed, "", {"Wayland display WAYLAND_DISPLAY=wl-9 could not be opened"},
         {"qt6-wayland"}, "a compositor that is not there"},
        {session(":9", ""), "xcb", {}, installed, "", {"X11 display DISPLAY=:9 could not be opened"}, {"Wayland"},
         "an X server that is not there"},
        {session("", ""), "xcb", {}, installed, "", {"no X11 display is set"}, {}, "X11 chosen, DISPLAY empty"},
        {session(":9", "wl-9"), "xcb;wayland", {"wayland"}, {"xcb"}, "",
         {"DISPLAY=:9 could not be opened; ", "qt6-wayland"}, {}, "both tried: both reasons, in order"},
        {session(":0", ""), "bogus", {"bogus"}, {"xcb", "wayland", "offscreen", "xcb"}, "",
         {"unknown platform \"bogus\"", "offscreen, wayland, xcb"}, {"could not be opened", "display"},
         "a platform name Qt does not know"},
        {session(":0", ""), "eglfs", {}, installed, "", {"platform \"eglfs\" could not be brought up"}, {"unknown"},
         "a known platform that fails"},
        {session(":9", ""), "XCB:nomitshm", {}, installed, "", {"DISPLAY=:9 could not be opened"}, {"unknown"},
         "a platform's name before its arguments, in any case"},
        {session(":9", ""), "xcb", {"xcb"}, {}, "", {"X11 platform plugin (xcb) is missing"}, {"could not be opened"},
         "Qt without its X11 plugin"},
        {session(":9", "wayland-0", ""), "xcb", {}, installed, "the Wayland display cannot be found",
         {"DISPLAY=:9 could not be opened; the Wayland display cannot be found"}, {}, "what was left out is said too"},
        {session("", ""), "", {}, {}, "", {"the windowing system could not be brought up"}, {},
         "Qt chose its own platform"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string line = platform::describeStartFailure(c.env, QString::fromLatin1(c.tried), c.notFound,
                                                                c.available, QString::fromLatin1(c.leftOut));
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        for (const std::string& part : c.says)
            EXPECT_NE(line.find(part), std::string::npos) << "\"" << line << "\" lacks \"" << part << "\"";
        for (const std::string& part : c.doesNotSay)
            EXPECT_EQ(line.find(part), std::string::npos) << "\"" << line << "\" has \"" << part << "\"";
    }
}

TEST(StartupEnvironment, NamesAMissingWaylandPluginOnce)
{
    const std::string line = platform::describeStartFailure(session("", "wl-0"), "wayland;wayland-egl",
                                                            {"wayland", "wayland-egl"}, {"xcb"}, {});
    EXPECT_EQ(line.find("qt6-wayland"), line.rfind("qt6-wayland")) << line;
}

TEST(StartupEnvironment, ScaleFactorInRangeOnly)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    // clang-format off
    const Case cases[] = {
        {"1", 1.0},        {"2.5", 2.5},      {" 2 ", 2.0},       {"0.25", 0.25},      {"8", 8.0},
        {"1e0", 1.0},      {"0", std::nullopt}, {"-1", std::nullopt}, {"0.01", std::nullopt},
        {"0.2499", std::nullopt}, {"8.001", std::nullopt}, {"1000", std::nullopt}, {"1e308", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt}, {"abc", std::nullopt},
        {"", std::nullopt}, {"1,5", std::nullopt},  // Qt reads numbers in the C locale
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::saneScaleFactor(QString::fromLatin1(c.text)), c.expected);
    }
}

TEST(StartupEnvironment, ScreenScaleFactorsKeepTheirScreens)
{
    struct Case {
        const char* factors;
        const char* kept;
        QStringList rejected;
        const char* why;
    };
    const Case cases[] = {
        {"2;1.5", "2;1.5", {}, "all sane: unchanged"},
        {"nan;2", "1;2", {"nan"}, "a bad first entry keeps the second on the second screen"},
        {"2;0", "2", {"0"}, "a bad last entry is left to Qt's own factor"},
        {"2;0;1e308", "2", {"0", "1e308"}, "every bad entry is named"},
        {"HDMI-1=2;DP-1=0", "HDMI-1=2", {"DP-1=0"}, "a bad named entry is dropped"},
        {"odd=name=3", "odd=name=3", {}, "the factor follows the last '='"},
        {"DP-1=", "", {"DP-1="}, "a named entry without a factor"},
        {"1;;2", "1;2", {}, "Qt skips an empty entry, so it counts no screen"},
        {"0;-1", "", {"0", "-1"}, "nothing sane left"},
        {"", "", {}, "not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const platform::ScreenScaleFactors result = platform::saneScreenScaleFactors(QString::fromLatin1(c.factors));
        EXPECT_EQ(result.kept.toStdString(), c.kept);
        EXPECT_EQ(result.rejected, c.rejected);
    }
}

TEST(StartupEnvironment, AnAddressSpaceLimitTooSmallIsNamed)
{
    struct Case {
        std::optional<qint64> limit;
        const char* reason;  // "" for none
    };
    const qint64 mib = qint64(1) << 20;
    const Case cases[] = {
        {std::nullopt, ""},
        {100 * mib, "the address space is limited to 100 MiB (ulimit -v), and the game needs at least 256 MiB"},
        {256 * mib - 1, "the address space is limited to 255 MiB (ulimit -v), and the game needs at least 256 MiB"},
        {256 * mib, ""},
        {qint64(8) << 40, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::addressSpaceShortfall(c.limit).value_or(""), c.reason);
}

// GTK's platform theme starts GTK inside the game; GTK then starts its own accessibility bridge
// unless NO_AT_BRIDGE is set, and assistive tools find the game twice.
TEST(StartupEnvironment, GtksAccessibilityBridgeStaysOff)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    qunsetenv("NO_AT_BRIDGE");
    platform::prepareStartup("startup_environment_tests", {false, false, false, false});
    EXPECT_EQ(qgetenv("NO_AT_BRIDGE"), "1");
#else
    GTEST_SKIP() << "GTK's accessibility bridge is a thing of X11 and Wayland desktops";
#endif
}
