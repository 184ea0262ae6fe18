// platform/title_bar_hints.cpp: tells an X11 window manager which frame a window wants.
#include "platform/title_bar_hints.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(TESSELKA_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace platform {

#if defined(TESSELKA_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

// The fields of _MOTIF_WM_HINTS that say which of the other fields count, and
// the bits of the two that this program uses.
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationTitle = 1u << 3;

xcb_atom_t motifHintsAtom(xcb_connection_t* connection)
{
    static constexpr char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

}  // namespace

void askForCaptionOnly(QWindow& window)
{
    // Other platforms may offer the X11 interface too (offscreen does, for its
    // GL), with no connection behind it.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.handle())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    static const xcb_atom_t atom = motifHintsAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return;
    // flags, functions, decorations, input mode, status. The same connection
    // carries Qt's own hints, so these replace them in the server.
    const std::uint32_t hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove,
                                    kDecorationBorder | kDecorationTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom, atom, 32, 5,
                        hints);
    xcb_flush(connection);
}

#else

void askForCaptionOnly(QWindow&)
{
}

#endif

}  // namespace platform
