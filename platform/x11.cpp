// platform/x11.cpp: what the game does on X11 behind Qt's back, through libxcb, all in one place.
#include "platform/x11.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(TESSELKA_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace platform::x11 {

std::array<std::uint32_t, 5> captionOnlyHints()
{
    // Which of the other words count, and the bits of the two that say something.
    constexpr std::uint32_t kHintsFunctions = 1u << 0;
    constexpr std::uint32_t kHintsDecorations = 1u << 1;
    constexpr std::uint32_t kFunctionMove = 1u << 2;
    constexpr std::uint32_t kDecorationBorder = 1u << 1;
    constexpr std::uint32_t kDecorationTitle = 1u << 3;
    return {kHintsFunctions | kHintsDecorations, kFunctionMove, kDecorationBorder | kDecorationTitle, 0, 0};
}

void preferSocketImages()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

#if defined(TESSELKA_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

xcb_atom_t motifHintsAtom(xcb_connection_t* connection)
{
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Qt's own connection to the X server, where the window has a native window on one; null
// elsewhere. Other platforms may offer the X11 interface too (offscreen does, for its GL), with
// no connection behind it.
xcb_connection_t* connectionOf(const QWindow& window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.handle())
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

void askForCaptionOnly(QWindow& window)
{
    xcb_connection_t* connection = connectionOf(window);
    if (!connection)
        return;
    static const xcb_atom_t atom = motifHintsAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return;
    // The same connection carries Qt's own hints, so these replace them in the server.
    const std::array<std::uint32_t, 5> hints = captionOnlyHints();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom, atom, 32,
                        hints.size(), hints.data());
    xcb_flush(connection);
}

void startNotMinimised(QWindow& window)
{
    xcb_connection_t* connection = connectionOf(window);
    if (!connection)
        return;
    // WM_HINTS: flags, input, initial state, and six more words; the state counts when the
    // flags hold StateHint.
    constexpr std::uint32_t kStateHint = 1u << 1;
    constexpr std::uint32_t kNormalState = 1;
    constexpr std::uint32_t kIconicState = 3;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 9 * 4) {
        std::array<std::uint32_t, 9> hints;
        std::memcpy(hints.data(), xcb_get_property_value(reply), sizeof hints);
        if ((hints[0] & kStateHint) && hints[2] == kIconicState) {
            hints[2] = kNormalState;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                                hints.size(), hints.data());
            xcb_flush(connection);
        }
    }
    std::free(reply);
}

bool DestroyedWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {  // the high bit marks an event sent by another client
    case 0:                                  // an error: Qt goes on drawing into the window it believes in
        return gone_ != 0 && reinterpret_cast<const xcb_generic_error_t*>(event)->resource_id == gone_;
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        if (gone_ == 0 && window_ && window_->internalWinId() != 0 && window == window_->internalWinId()) {
            gone_ = window;
            destroyed_();
        }
        return false;
    }
    default: return false;
    }
}

#else

void askForCaptionOnly(QWindow&)
{
}

void startNotMinimised(QWindow&)
{
}

bool DestroyedWindowWatch::nativeEventFilter(const QByteArray&, void*, qintptr*)
{
    return false;
}

#endif

}  // namespace platform::x11
