"""tests/e2e/harness_input.py: a player's input in an end-to-end session: the pointer moved and
clicked and keys pressed through xdotool, at points of a window's client area, what the game's CPU
spent on the keys, and a window asked to close as a window manager asks it."""

import time

from Xlib import X, display as xdisplay
from Xlib.protocol import event as xevent

from harness_base import HarnessError
from harness_layout import CHOOSER
from testkit import cpu_seconds

# The keys whose cost the tests of a long text in the chooser measure: ten typed, two taken back,
# the cursor moved there and back.
TYPED = "x" * 10
PRESSED = ("BackSpace", "BackSpace", "Left", "Right")


class Input:
    """Needs the session's X tools, `display`, `main` (the window whose client area points
    are in by default) and, to measure keys, `app` (the game's process)."""

    def screen_point(self, x, y, window=None):
        w = window or self.main
        return (w.x + x, w.y + y)

    def move(self, x, y, window=None):
        sx, sy = self.screen_point(x, y, window)
        self.x("xdotool", "mousemove", str(sx), str(sy))

    def click(self, x, y, window=None, button=1, repeat=1, delay_ms=50):
        """A click at client point (x, y). Two single clicks at one place are kept further apart
        than a double click, so that they never merge into one."""
        sx, sy = self.screen_point(x, y, window)
        last_pos, last_time = self._last_click
        if repeat == 1 and last_pos == (sx, sy, button):
            wait = 0.8 - (time.monotonic() - last_time)
            if wait > 0:
                time.sleep(wait)
        argv = ["xdotool", "mousemove", str(sx), str(sy), "click"]
        if repeat > 1:
            argv += ["--repeat", str(repeat), "--delay", str(delay_ms)]
        self.x(*argv, str(button))
        self._last_click = ((sx, sy, button), time.monotonic())

    def press(self, x, y, window=None, button=1):
        sx, sy = self.screen_point(x, y, window)
        self.x("xdotool", "mousemove", str(sx), str(sy), "mousedown", str(button))

    def release(self, button=1):
        self.x("xdotool", "mouseup", str(button))

    def key(self, *keys):
        self.x("xdotool", "key", "--delay", "40", *keys)

    def type_text(self, text):
        self.x("xdotool", "type", "--delay", "40", text)

    def cpu_per_key(self, typed=TYPED, pressed=PRESSED, settle=0.5, after_typing=None):
        """The game's CPU time for each key, in seconds: `typed` typed and the keys `pressed`,
        with `settle` seconds after them for the last to be handled. `after_typing()` runs
        between the two, its time counted in."""
        cpu = cpu_seconds(self.app.pid)
        self.type_text(typed)
        if after_typing:
            after_typing()
        self.key(*pressed)
        time.sleep(settle)
        return (cpu_seconds(self.app.pid) - cpu) / (len(typed) + len(pressed))

    def choose_set(self, name):
        """Types a set's name into the chooser, the way a player would."""
        self.click(CHOOSER[0] + 40, CHOOSER[1] + CHOOSER[3] // 2)
        self.key("ctrl+a")
        if name:
            self.type_text(name)
        else:
            self.key("BackSpace")

    def send_close_request(self, window):
        """Asks a window to close as a window manager does: a WM_DELETE_WINDOW message."""
        send_delete_window(self.display, int(window.wid, 0))


def send_delete_window(display, wid):
    """Sends WM_PROTOCOLS/WM_DELETE_WINDOW to a window, as a window manager's close button does."""
    try:
        connection = xdisplay.Display(display)
    except Exception as error:
        raise HarnessError("cannot open display %s: %s" % (display, error))
    try:
        protocols = connection.intern_atom("WM_PROTOCOLS")
        message = xevent.ClientMessage(window=wid, client_type=protocols,
                                       data=(32, [connection.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        connection.create_resource_object("window", wid).send_event(message, event_mask=X.NoEventMask)
        # A round trip, so that the server has taken the message before this client hangs up:
        # the server may drop what a closed connection sent last (flushed alone, it often did).
        connection.sync()
    finally:
        connection.close()
