"""tests/e2e/harness_windows.py: the game's windows in an end-to-end session: the game started
and waited for, its top-level windows found and read (place, frame, properties, stacking), and
its end."""

import contextlib
import re
import subprocess

from harness_base import Failure
from harness_layout import BACKGROUND, CELL, CLIENT_SIZE, cell_rect, centre


class Window:
    """A top-level X window: id, title, and client geometry in screen coordinates."""

    def __init__(self, wid, name, x, y, width, height, mapped):
        self.wid, self.name = wid, name
        self.x, self.y, self.width, self.height = x, y, width, height
        self.mapped = mapped

    @property
    def origin(self):
        return (self.x, self.y)

    @property
    def size(self):
        return (self.width, self.height)

    def __repr__(self):
        return "<window %s %r %dx%d at %d,%d>" % (self.wid, self.name, self.width, self.height, self.x, self.y)


class GameWindows:
    """Needs the session's processes, display, screenshots and input; sets `app` (the game's
    process) and `main` (its main Window)."""

    game_pid = None  # the game's process, when the session did not start it itself

    def start_game(self, wrapper=(), timeout=20, exe=None, env=None, name="tesselka", argv=None):
        """Starts the game and waits for its main window to show; returns the main Window.
        `env` sets variables for the game alone (a value of None removes one); `name` names
        its log. `argv` starts it another way than by its exe, as `wine start` with a Start-menu
        shortcut does: the game is then the process that shows the window (see adopt_game), and
        the session's process `app` the one that started it."""
        if self.display is None:
            self.start_display()
        started_otherwise = argv is not None
        if argv is None:
            argv = list(wrapper) + [exe or self.exe]
            if self.wine:
                argv = [self.wine] + argv
        if self.wine:
            self.prepare_wine()
        game_env = self.base_env()
        for variable, value in (env or {}).items():
            if value is None:
                game_env.pop(variable, None)
            else:
                game_env[variable] = value
        self.game_pid = None
        self.app = self._spawn(name, argv, env=game_env)
        if started_otherwise:
            return self.adopt_game(timeout)
        return self._await_main(timeout)

    def adopt_game(self, timeout=20):
        """Takes as the game the process that shows a main window titled Tesselka on the
        session's display, whoever started it (a shortcut, the installer's finish page); waits
        for the window as start_game does and returns it. `game_pid` is then its process id."""
        found = []

        def look():
            out = self.x("xdotool", "search", "--onlyvisible", "--name", "^Tesselka$", check=False)
            for wid in out.split():
                info = self.window_info(wid)
                pid = self.x("xdotool", "getwindowpid", wid, check=False).strip()
                if info and info.mapped and info.size == tuple(CLIENT_SIZE) and pid.isdigit():
                    found.append(int(pid))
                    return True
            return False

        self.wait_until(look, timeout, "a main window 'Tesselka' of any process")
        self.game_pid = found[-1]
        return self._await_main(timeout)

    def _await_main(self, timeout):
        self.main = self.wait_for_window("Tesselka", CLIENT_SIZE, timeout)
        if self.window_manager:
            # The window manager focuses a new window on its own; wait for it, so that keys go there.
            # xfwm4's guard against windows that steal the focus now and then leaves a new window
            # unfocused on a busy machine; a player then clicks it, and so does the test, saying so.
            focused = lambda: self.active_window() == self.main.wid  # noqa: E731
            try:
                self.wait_until(focused, timeout / 2, "the main window to be focused")
            except Failure:
                if self.window_manager_name == "openbox":
                    raise
                self.note("%s did not focus the new window: clicking it" % self.window_manager_name)
                self.wait_until(self._board_drawn, timeout, "the main window to be drawn")
                self.click(250, 60)
                self.wait_until(focused, timeout / 2, "the main window to be focused after a click")
        self.wait_until(self._board_drawn, timeout, "the main window to be drawn")
        return self.main

    def _board_drawn(self):
        shot = self.shot(record=False)
        return shot.px(*centre(cell_rect(49))) == CELL and shot.px(3, 3) == BACKGROUND

    def windows(self):
        """The game's mapped top-level windows."""
        pid = self.game_pid or (self.app.pid if self.app else None)
        if pid is None:
            return []
        out = self.x("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False)
        found = []
        for wid in out.split():
            info = self.window_info(wid)
            if info and info.mapped:
                found.append(info)
        return found

    def window_info(self, wid):
        out = self.x("xwininfo", "-id", str(wid), check=False)
        if "Absolute upper-left X" not in out:
            return None

        def num(label):
            return int(re.search(label + r":\s+(-?\d+)", out).group(1))

        name = re.search(r'xwininfo: Window id: \S+ (?:"(.*)"|\(has no name\))', out)
        state = re.search(r"Map State:\s+(\w+)", out).group(1)
        return Window(str(wid), name.group(1) if name and name.group(1) is not None else "",
                      num("Absolute upper-left X"), num("Absolute upper-left Y"),
                      num("Width"), num("Height"), state == "IsViewable")

    def find_window(self, name, size=None):
        for w in self.windows():
            if w.name == name and (size is None or w.size == tuple(size)):
                return w
        return None

    def wait_for_window(self, name, size=None, timeout=10):
        found = []

        def look():
            w = self.find_window(name, size)
            if w:
                found.append(w)
            return bool(w)

        self.wait_until(look, timeout, "a window %r%s" % (name, " of %dx%d" % tuple(size) if size else ""))
        return found[-1]

    def wait_window_gone(self, name, size=None, timeout=10):
        self.wait_until(lambda: self.find_window(name, size) is None, timeout,
                        "the window %r to close" % name)

    def refresh_main(self):
        self.main = self.window_info(self.main.wid)
        return self.main

    def frame_of(self, window):
        """The window manager's frame around a client: (x, y, width, height) on the screen."""
        wid = window.wid
        while True:
            out = self.x("xwininfo", "-tree", "-id", str(wid))
            root = re.search(r"Root window id: (\S+)", out).group(1)
            parent = re.search(r"Parent window id: (\S+)", out).group(1)
            if parent == root:
                info = self.window_info(wid)
                return (info.x, info.y, info.width, info.height)
            wid = parent

    def focus_main(self, timeout=10):
        """Makes sure that the main window has the focus, as a click on its background gives it."""
        if self.active_window() != self.main.wid:
            self.click(250, 60)
            self.wait_until(lambda: self.active_window() == self.main.wid, timeout, "the main window to take the focus",
                            explain=lambda: self.focus_report(self.main))

    def settled_frame(self, window, good, timeout=2.0):
        """The window's frame once `good(frame)` holds, or, if it never does within `timeout`
        (a window may be placed again just after it is mapped), the frame as it then stands."""
        frames = []

        def look():
            frames.append(self.frame_of(window))
            return good(frames[-1])

        with contextlib.suppress(Failure):
            self.wait_until(look, timeout, "the frame of %s to settle" % window.name)
        if len(set(frames)) > 1:
            self.note("the frame of %r moved after it was mapped: %s" % (window.name, sorted(set(frames))))
        return frames[-1]

    def active_window(self):
        out = self.x("xdotool", "getactivewindow", check=False).strip()
        return out or None

    def focus_report(self, *windows):
        """What the window manager and the X server say of the focus, for a failure's message: the
        active window, the window that has the keyboard, and the state of each of `windows`."""
        parts = ["active window %s" % self.active_window(),
                 "keyboard focus %s" % (self.x("xdotool", "getwindowfocus", check=False).strip() or None)]
        for w in windows:
            state = self.prop(w, "_NET_WM_STATE").split("=", 1)[-1].strip()
            parts.append("%r %s: %s, %s" % (w.name, w.wid, "viewable" if self.is_viewable(w) else "not viewable",
                                           state or "no state"))
        return ", ".join(parts)

    def prop(self, window, name):
        return self.x("xprop", "-id", str(window.wid), name, check=False)

    def allowed_actions(self, window):
        """What the window manager lets the player do with the window (_NET_WM_ALLOWED_ACTIONS),
        as names such as "MINIMIZE" and "CLOSE"."""
        return set(re.findall(r"_NET_WM_ACTION_(\w+)", self.prop(window, "_NET_WM_ALLOWED_ACTIONS")))

    def window_count(self, window=None):
        """How many windows lie below `window` (all its descendants), or on the whole display.
        The 1 x 1 windows in which Qt keeps a window's _NET_WM_USER_TIME, for the window managers
        that read it there, do not count."""
        argv = ["xwininfo", "-tree"] + (["-id", str(window.wid)] if window else ["-root"])
        lines = re.findall(r"^\s+0x[0-9a-fA-F]+ .*$", self.x(*argv), re.M)
        return len([line for line in lines if '"Qt NET_WM User Time Window"' not in line])

    def stacking(self):
        """The managed windows from the bottom up (_NET_CLIENT_LIST_STACKING), as numbers."""
        out = self.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING", check=False)
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out)]

    def is_viewable(self, window):
        info = self.window_info(window.wid)
        return bool(info and info.mapped)

    def motif_hints(self, window):
        """The window's _MOTIF_WM_HINTS as (flags, functions, decorations); None when unset."""
        out = self.prop(window, "_MOTIF_WM_HINTS")
        values = re.findall(r"0x[0-9a-fA-F]+|\b\d+\b", out.split("=", 1)[1]) if "=" in out else []
        if len(values) < 3:
            return None
        return tuple(int(v, 0) for v in values[:3])

    def wait_drawn(self, window, predicate, timeout, what, label):
        """Waits until `predicate(view, window)` holds for a screenshot seen from the window's
        client area; the window's place is read anew each time, as it may still be moving.
        Returns the window as it then stood."""
        current = [window]

        def drawn(shot):
            info = self.window_info(window.wid)
            if info is None or not info.mapped:
                return False
            current[0] = info
            return predicate(shot.at(info.origin), info)

        self.wait_shot(drawn, timeout, what, label=label)
        return current[0]

    def wait_exit(self, timeout=10):
        try:
            return self.app.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end within %s s" % timeout)
