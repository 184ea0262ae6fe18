// platform/tests/x11_window_test.cpp: what the game writes behind Qt's back on a real X server,
// read back from the server (run on a private Xvfb with no window manager).
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

#include "platform/modal_window.h"
#include "platform/window.h"
#include "tests/support/qt_test_main.h"

namespace {

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The 32-bit words of a window's property, as the server holds them now.
std::vector<std::uint32_t> windowProperty(QWidget& window, xcb_atom_t name)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, xcb_window_t(window.winId()), name, XCB_ATOM_ANY, 0, 64),
        nullptr);
    std::vector<std::uint32_t> words;
    if (reply && reply->format == 32) {
        words.resize(std::size_t(xcb_get_property_value_length(reply)) / 4);
        std::memcpy(words.data(), xcb_get_property_value(reply), words.size() * 4);
    }
    std::free(reply);
    return words;
}

constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

// The state a window manager maps the window in: WM_HINTS' initial state where its flags say it
// counts (StateHint, 1 << 1), the normal state where they do not.
std::uint32_t initialState(QWidget& window)
{
    const std::vector<std::uint32_t> hints = windowProperty(window, XCB_ATOM_WM_HINTS);
    if (hints.size() < 3 || !(hints[0] & (1u << 1)))
        return kNormalState;
    return hints[2];
}

// Writes the window's WM_STATE as a window manager does when it minimises or restores it.
void setWmState(QWidget& window, std::uint32_t state)
{
    const xcb_atom_t wmState = atom("WM_STATE");
    const std::uint32_t words[2] = {state, XCB_WINDOW_NONE};
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), wmState, wmState, 32, 2,
                        words);
    xcb_flush(connection());
    QTest::qWait(50);
}

class Dialog : public platform::ModalWindow {
public:
    Dialog()
    {
        // A caption and nothing else, as the completion dialog asks for.
        platform::makeFixedWindow(*this, {287, 121}, Qt::darkBlue, {});
    }
};

}  // namespace

class X11WindowTest : public QObject {
    Q_OBJECT
private slots:
    void captionOnlyHintsReachTheServer();
    void aDialogOnceMinimisedIsShownAgainInSight();
};

void X11WindowTest::captionOnlyHintsReachTheServer()
{
    Dialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // flags (functions and decorations count), functions (move), decorations (border and title).
    const std::vector<std::uint32_t> expected = {0x1 | 0x2, 0x4, 0x2 | 0x8, 0, 0};
    QCOMPARE(windowProperty(dialog, atom("_MOTIF_WM_HINTS")), expected);
}

void X11WindowTest::aDialogOnceMinimisedIsShownAgainInSight()
{
    Dialog dialog;
    std::vector<std::uint32_t> statesWhileShown;
    int shows = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!dialog.isVisible())
            return;
        QCoreApplication::processEvents();
        statesWhileShown.push_back(initialState(dialog));
        if (shows == 1) {
            // Minimised through Qt while shown, as the game minimises the dialog with the main
            // window; then brought back by the window manager, as a window manager restores a
            // dialog with its main window, which Qt only learns from the window's WM_STATE.
            dialog.setWindowState(Qt::WindowMinimized);
            QCoreApplication::processEvents();
            statesWhileShown.push_back(initialState(dialog));
            setWmState(dialog, kIconicState);
            setWmState(dialog, kNormalState);
            QTRY_VERIFY(!dialog.isMinimized());
        }
        dialog.setModalResult(platform::ModalWindow::kCancel);
    });
    look.start(50);
    for (shows = 1; shows <= 2; ++shows)
        QCOMPARE(dialog.ShowModal(), platform::ModalWindow::kCancel);
    const std::vector<std::uint32_t> expected = {kNormalState, kIconicState, kNormalState};
    QCOMPARE(statesWhileShown, expected);
}

// Its windows are read back from a real X server.
int main(int argc, char** argv)
{
    return test_support::runQtTest<X11WindowTest>(argc, argv, "xcb");
}

#include "x11_window_test.moc"
