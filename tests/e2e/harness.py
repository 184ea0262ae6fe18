"""tests/e2e/harness.py: runs the real game on a private X server under a real window manager,
drives it with real X input and reads the pixels of real screenshots.

Each test script builds one `Session` (its own Xvfb display, openbox on it, the game), records
its checks through it, and calls `run()`. A failed run keeps its screenshots and logs in the
artefacts folder and prints their paths; a passed run leaves nothing behind but the pictures
that a script asks to keep.
"""

import argparse
import contextlib
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import testkit  # noqa: E402  (the tests' shared toolkit, one folder up)

HERE = os.path.dirname(os.path.abspath(__file__))

# Colours of the game (RGB). Its lime (0, 255, 0) and yellow (255, 255, 0) texts are smoothed
# into the background, so is_lime and is_yellow accept the shades near them.
BACKGROUND = (0, 64, 128)
CELL = (0, 49, 98)

# Layout of the main window, in its client coordinates: (left, top, width, height).
CLIENT_SIZE = (494, 451)
DIALOG_SIZE = (287, 121)
NEW_GAME = (84, 15, 103, 22)        # the "Nova Igra" label
NEW_GAME_BEVEL = (84, 15, 103, 25)
SOLVE = (192, 15, 103, 25)          # the "Rešenje" label and its bevel
COUNTER_AREA = (20, 1, 62, 21)      # the counter's text grows right from x = 26
CHOOSER = (312, 18, 139, 21)
BOARD = (6, 84, 480, 360)           # cells 1 to 48
DIALOG_MESSAGE = (42, 24, 215, 24)
DIALOG_OK = (90, 82, 109, 28)

SCREEN = (1280, 1024)

# Bits of _MOTIF_WM_HINTS, through which a program tells the window manager which functions its
# window offers and which parts of a frame it wants.
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 0x1, 0x2
MWM_FUNC_ALL, MWM_FUNC_RESIZE, MWM_FUNC_MOVE = 0x1, 0x2, 0x4
MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x8, 0x10, 0x20
MWM_DECOR_ALL, MWM_DECOR_BORDER, MWM_DECOR_RESIZEH, MWM_DECOR_TITLE = 0x1, 0x2, 0x4, 0x8
MWM_DECOR_MENU, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x10, 0x20, 0x40
# The completion dialog's: moved, nothing else, in a frame of a border and a caption.
CAPTION_ONLY_HINTS = (MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS, MWM_FUNC_MOVE, MWM_DECOR_BORDER | MWM_DECOR_TITLE)

TOOLS = ("Xvfb", "xdotool", "xwininfo", "xprop", "import")

# The window managers a test can run under (--window-manager): the command line, what it needs
# in its environment, and whether it needs a message bus. openbox takes the settings in
# openbox-rc.xml; metacity keeps its settings in memory, and xfwm4 its settings service on a bus
# that the session starts for it and ends with it, so neither reads the machine's settings.
# NO_AT_BRIDGE keeps the accessibility bus, which would outlive the session, from starting.
WINDOW_MANAGERS = testkit.WINDOW_MANAGERS


def cell_rect(n):
    """Cell n (1..49) as (left, top, width, height) in client coordinates."""
    if n == 49:
        return (6, 24, 60, 60)
    col, row = (n - 1) % 8, (n - 1) // 8
    return (6 + 60 * col, 84 + 60 * row, 60, 60)


def centre(rect):
    x, y, w, h = rect
    return (x + w // 2, y + h // 2)


def is_lime(p):
    return p[1] >= 200 and p[0] <= 90 and p[2] <= 90


def is_yellow(p):
    return p[0] >= 200 and p[1] >= 200 and p[2] <= 90


class Failure(Exception):
    """A check of the program failed."""


class HarnessError(Exception):
    """The test machinery itself could not do its job (a missing tool, a display that never came)."""


# ---------------------------------------------------------------------------------------------
# Pictures

class Shot:
    """One screenshot of the whole screen, 8-bit RGB, with an origin that `px` and friends
    are relative to (by default the main window's client area)."""

    def __init__(self, width, height, data, label="", origin=(0, 0)):
        self.width, self.height, self.data = width, height, data
        self.label = label
        self.origin = origin

    def at(self, origin):
        return Shot(self.width, self.height, self.data, self.label, origin)

    def px(self, x, y):
        ax, ay = x + self.origin[0], y + self.origin[1]
        if not (0 <= ax < self.width and 0 <= ay < self.height):
            raise HarnessError("pixel (%d, %d) lies off the screen" % (ax, ay))
        i = 3 * (ay * self.width + ax)
        return tuple(self.data[i:i + 3])

    def rows(self, rect):
        """The bytes of `rect` (relative to the origin), row by row, clipped to the screen."""
        x, y, w, h = rect
        ax, ay = x + self.origin[0], y + self.origin[1]
        x0, x1 = max(0, ax), min(self.width, ax + w)
        out = []
        for yy in range(max(0, ay), min(self.height, ay + h)):
            start = 3 * (yy * self.width + x0)
            out.append(bytes(self.data[start:start + 3 * (x1 - x0)]))
        return out

    def region(self, rect):
        """The pixels of `rect` as one bytes object, suitable for equality tests."""
        return b"".join(self.rows(rect))

    def pixels(self, rect):
        for row in self.rows(rect):
            yield from zip(row[0::3], row[1::3], row[2::3])

    def count(self, rect, predicate):
        if isinstance(predicate, tuple):
            colour = predicate
            return sum(1 for p in self.pixels(rect) if p == colour)
        return sum(1 for p in self.pixels(rect) if predicate(p))

    def bounds(self, rect, predicate):
        """Bounding box (x0, y0, x1, y1), relative to the origin, of the pixels in `rect` that
        satisfy `predicate`; None when there are none."""
        x, y, w, h = rect
        found = None
        for dy, row in enumerate(self.rows(rect)):
            for dx, p in enumerate(zip(row[0::3], row[1::3], row[2::3])):
                if predicate(p):
                    px, py = x + dx, y + dy
                    if found is None:
                        found = [px, py, px, py]
                    else:
                        found[0] = min(found[0], px)
                        found[1] = min(found[1], py)
                        found[2] = max(found[2], px)
                        found[3] = max(found[3], py)
        return tuple(found) if found else None

    def png(self):
        return testkit.png(self.width, self.height, self.data)


def parse_ppm(blob):
    m = re.match(rb"P6\s+(?:#[^\n]*\s+)*(\d+)\s+(\d+)\s+(\d+)\s", blob)
    if not m:
        raise HarnessError("screenshot is not a binary PPM")
    width, height, maxval = int(m.group(1)), int(m.group(2)), int(m.group(3))
    if maxval != 255:
        raise HarnessError("screenshot has %d levels per colour, not 256" % (maxval + 1))
    data = blob[m.end():m.end() + 3 * width * height]
    if len(data) != 3 * width * height:
        raise HarnessError("screenshot is cut short")
    return width, height, data


# ---------------------------------------------------------------------------------------------
# Processes

_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    # A child that outlives a harness killed by CTest's timeout would keep a display alive.
    _libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def require_tools(*extra):
    missing = [t for t in TOOLS + extra if shutil.which(t) is None]
    if missing:
        raise HarnessError("missing tools: %s (tools/setup.sh installs them)" % ", ".join(missing))


def free_dead_display():
    """A display name that surely has no server: a TCP display whose port this process holds
    bound but never listens on, so a connection is refused. Returns (name, socket to keep)."""
    import socket
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    if port < 6000:
        raise HarnessError("got a port below 6000")
    return "127.0.0.1:%d" % (port - 6000), sock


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


class Session:
    """One test run: a private X server with openbox and, when started, the game on it."""

    def __init__(self, name, description=""):
        parser = argparse.ArgumentParser(description=description)
        parser.add_argument("--exe", required=True, help="the tesselka executable")
        parser.add_argument("--artifacts", default=None,
                            help="folder for screenshots and logs of a failed run")
        parser.add_argument("--source-dir", default=os.path.dirname(os.path.dirname(HERE)),
                            help="the project's sources (for telling our stack frames from others)")
        parser.add_argument("--valgrind", default=shutil.which("valgrind"), help="valgrind to use")
        parser.add_argument("--keep", action="store_true", help="keep every screenshot, also on success")
        parser.add_argument("--wine", default=None,
                            help="run a Windows build of the game with this wine64 loader")
        parser.add_argument("--zip", default=None, help="the Windows build's zip")
        parser.add_argument("--installer", default=None, help="the Windows build's installer")
        parser.add_argument("--xcb-plugin", default=None, help="Qt's X11 platform plugin, as the game loads it")
        parser.add_argument("--window-manager", default="openbox", choices=sorted(WINDOW_MANAGERS),
                            help="the window manager to run the game under")
        self.args = parser.parse_args()
        self.name = name
        self.window_manager_name = self.args.window_manager
        self.exe = os.path.abspath(self.args.exe)
        self.wine = self.args.wine and os.path.abspath(self.args.wine)
        self.artifacts = os.path.abspath(self.args.artifacts or os.path.join(os.getcwd(), "e2e-artifacts", name))
        self.source_dir = os.path.abspath(self.args.source_dir)
        self.tmp = tempfile.mkdtemp(prefix="tesselka-e2e-%s-" % name)
        self.failures = []         # (message, screenshot label or None)
        self.known_faults = []     # (reason, message) seen as expected
        self.notes = []
        self.shots = []            # recent screenshots, kept for a failed run
        self.kept = []             # screenshots saved whatever the outcome
        self._known = None
        self.processes = []        # (name, Popen, log path)
        self.display = None
        self.window_manager = False  # a window manager runs on the display
        self.wayland = None          # the socket name of the session's Weston, once started
        self.app = None
        self.main = None
        self._last_click = (None, 0.0)
        self._shot_counter = 0
        for sub in ("home", "runtime", "config", "cache", "wine"):
            os.makedirs(os.path.join(self.tmp, sub), mode=0o700)
        shutil.rmtree(self.artifacts, ignore_errors=True)

    # -- environment -----------------------------------------------------------------------

    def base_env(self):
        # The desktop that the tests run under (XDG_CURRENT_DESKTOP and its kin) passes
        # through, as a player's session would give it; a test that needs a given desktop
        # sets it. Only what would tie the game to the tester's own display, session
        # manager or message bus is left out.
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("QT_") and k not in (
                   "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE",
                   "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS")}
        env.update({
            "HOME": os.path.join(self.tmp, "home"),
            "XDG_RUNTIME_DIR": os.path.join(self.tmp, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_CACHE_HOME": os.path.join(self.tmp, "cache"),
            "LC_ALL": "C.UTF-8",
        })
        if self.display:
            env["DISPLAY"] = self.display
        if self.wine:
            # A private Windows installation, made afresh for this run; no pop-ups for the
            # .NET and HTML engines that the game does not use, and no debugging chatter.
            env.update({"WINEPREFIX": os.path.join(self.tmp, "wine"), "WINEDEBUG": "-all",
                        "WINEDLLOVERRIDES": "mscoree,mshtml=", "WINEARCH": "win64"})
        return env

    def _spawn(self, name, argv, env, **kwargs):
        log_path = os.path.join(self.tmp, name + ".log")
        log = open(log_path, "wb")
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=kwargs.pop("stdout", log),
                                stderr=kwargs.pop("stderr", log), preexec_fn=_die_with_parent,
                                cwd=kwargs.pop("cwd", self.tmp), **kwargs)
        log.close()
        self.processes.append((name, proc, log_path))
        return proc

    def x(self, *argv, timeout=10, check=True):
        """Runs an X client tool on the session's display; returns its stdout as text."""
        try:
            done = subprocess.run(argv, env=self.base_env(), capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("%s did not finish in %s s" % (" ".join(argv), timeout))
        if check and done.returncode != 0:
            raise HarnessError("%s failed (%d): %s" % (" ".join(argv), done.returncode,
                                                       done.stderr.decode(errors="replace").strip()))
        return done.stdout.decode(errors="replace")

    # -- display and window manager -------------------------------------------------------

    def start_display(self, window_manager=True):
        """Starts the private X server, and the window manager on it unless `window_manager` is
        false (a bare display, as a kiosk or a session whose window manager died has it)."""
        require_tools()
        log_path = os.path.join(self.tmp, "xvfb.log")
        with open(log_path, "wb") as log:
            try:
                proc, self.display = testkit.start_xvfb(SCREEN, env=self.base_env(), log=log,
                                                        preexec_fn=_die_with_parent)
            except testkit.DisplayError as error:
                raise HarnessError("%s (see %s)" % (error, log_path))
        self.processes.append(("xvfb", proc, log_path))
        self.note("display %s" % self.display)
        if window_manager:
            self.start_window_manager()

    def start_window_manager(self):
        name = self.window_manager_name
        argv, wm_env, needs_bus = WINDOW_MANAGERS[name]
        require_tools(argv[0], *(("dbus-daemon",) if needs_bus else ()))
        if needs_bus:
            wm_env = dict(wm_env, DBUS_SESSION_BUS_ADDRESS=self._start_bus())
        self._spawn(name, argv, env=dict(self.base_env(), **wm_env))
        self.wait_until(self._wm_ready, 20, "%s to manage the screen" % name)
        self.window_manager = True

    def _start_bus(self):
        """Starts a session message bus of the session's own; returns its address."""
        read_end, write_end = os.pipe()
        self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
                    env=self.base_env(), pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            address = pipe.readline().decode().strip()
        if not address:
            raise HarnessError("dbus-daemon gave no address (see %s)" % self.processes[-1][2])
        return address

    def _wm_ready(self):
        return testkit.window_manager_ready(self.base_env())

    # -- Wayland ----------------------------------------------------------------------------

    def start_weston(self, timeout=20):
        """Starts a headless Weston compositor (no screen, no input) with its socket in the
        session's private runtime folder; returns the socket's name, as WAYLAND_DISPLAY takes it."""
        if shutil.which("weston") is None:
            raise HarnessError("missing tool: weston (tools/setup.sh installs it)")
        name = "wayland-e2e"
        path = os.path.join(self.base_env()["XDG_RUNTIME_DIR"], name)
        self._spawn("weston", ["weston", "--backend=headless-backend.so", "--socket=" + name, "--no-config",
                               "--idle-time=0", "--width=%d" % SCREEN[0], "--height=%d" % SCREEN[1]],
                    env=self.base_env())

        def listening():
            import socket
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                try:
                    probe.connect(path)
                    return True
                except OSError:
                    return False

        self.wait_until(listening, timeout, "Weston to listen on %s" % path)
        self.wayland = name
        self.note("Weston listens on %s" % path)
        return name

    def wayland_env(self, x11_display=None):
        """The environment of a Wayland session: WAYLAND_DISPLAY set, DISPLAY only when given
        (XWayland's display, or a dead one)."""
        env = self.base_env()
        env.pop("DISPLAY", None)
        if x11_display is not None:
            env["DISPLAY"] = x11_display
        env["WAYLAND_DISPLAY"] = self.wayland
        return env

    def start_process(self, name, argv, env):
        """Starts a program of the session without waiting for anything (the game on Wayland,
        where the harness sees no window); its output goes to the log `name`."""
        return self._spawn(name, argv, env=env)

    def stop_process(self, proc, timeout=10):
        """Ends one of the session's processes (SIGTERM) and waits for it to be gone."""
        if proc.poll() is None:
            proc.terminate()
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(5)

    def log_of(self, proc):
        """What a process started by the session has written on stdout and stderr so far."""
        for _, p, path in self.processes:
            if p is proc:
                with open(path, "rb") as f:
                    return f.read().decode(errors="replace")
        raise HarnessError("no log for process %s" % proc.pid)

    # -- the game ---------------------------------------------------------------------------

    # -- Wine -------------------------------------------------------------------------------

    def wine_tool(self, *argv, timeout=120):
        """Runs a Windows program (or a Wine tool such as wineboot) to its end; returns its exit
        code. Its output goes to the session's logs."""
        name = "wine-%s" % os.path.basename(argv[0]).lower()
        proc = self._spawn(name, [self.wine] + list(argv), env=self.base_env())
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("%s did not finish in %s s" % (" ".join(argv), timeout))

    def wineserver(self, *flags, timeout=120):
        server = os.path.join(os.path.dirname(self.wine), "wineserver")
        if not os.path.exists(server):
            server = shutil.which("wineserver") or "wineserver"
        subprocess.run([server] + list(flags), env=self.base_env(), timeout=timeout,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def prepare_wine(self, timeout=180):
        """Makes the private Windows installation, once per session."""
        if getattr(self, "_wine_ready", False):
            return
        if self.display is None:
            self.start_display()
        started = time.monotonic()
        code = self.wine_tool("wineboot", "--init", timeout=timeout)
        self.wineserver("-w", timeout=timeout)
        if code != 0:
            raise HarnessError("wineboot failed with exit code %s" % code)
        # A stock Windows has Arial and Microsoft Sans Serif; Wine has neither. Their closest
        # twins here stand in under their names: Liberation Sans (Arial's metrics) and Wine's
        # outline drawing of MS Sans Serif, the face that Microsoft Sans Serif redraws.
        fonts = os.path.join(self.tmp, "fonts.reg")
        with open(fonts, "w", encoding="utf-16") as f:
            f.write("Windows Registry Editor Version 5.00\r\n\r\n"
                    "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"
                    "\"Arial\"=\"Liberation Sans\"\r\n"
                    "\"Microsoft Sans Serif\"=\"MS Sans Serif\"\r\n")
        code = self.wine_tool("regedit", "/S", self.windows_path(fonts), timeout=timeout)
        self.wineserver("-w", timeout=timeout)
        if code != 0:
            raise HarnessError("regedit failed with exit code %s" % code)
        self._wine_ready = True
        self.note("Wine prefix made in %.1f s" % (time.monotonic() - started))

    def version(self):
        """The game's version, as the Windows build's file names give it."""
        m = re.match(r"Tesselka-(.+)-win64", os.path.basename(self.args.zip or self.args.installer or ""))
        if not m:
            raise HarnessError("no version in the name of %s" % (self.args.zip or self.args.installer))
        return m.group(1)

    def windows_path(self, path):
        """The Windows path under which Wine shows a Unix path (its drive Z: is the root)."""
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def prefix_path(self, windows_path):
        """The Unix path of a path on the private installation's drive C:."""
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.tmp, "wine", "drive_c", *windows_path[3:].split("\\"))

    # -- the game ---------------------------------------------------------------------------

    def start_game(self, wrapper=(), timeout=20, exe=None, env=None, name="tesselka"):
        """Starts the game and waits for its main window to show; returns the main Window.
        `env` sets variables for the game alone (a value of None removes one); `name` names
        its log."""
        if self.display is None:
            self.start_display()
        argv = list(wrapper) + [exe or self.exe]
        if self.wine:
            self.prepare_wine()
            argv = [self.wine] + argv
        game_env = self.base_env()
        for variable, value in (env or {}).items():
            if value is None:
                game_env.pop(variable, None)
            else:
                game_env[variable] = value
        self.app = self._spawn(name, argv, env=game_env)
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
        if self.app is None:
            return []
        out = self.x("xdotool", "search", "--onlyvisible", "--pid", str(self.app.pid), check=False)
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
            self.wait_until(lambda: self.active_window() == self.main.wid, timeout, "the main window to take the focus")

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

    # -- screenshots ------------------------------------------------------------------------

    def shot(self, label=None, record=True, keep=False):
        """A screenshot of the whole screen, its origin at the main window's client area."""
        blob = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.base_env(),
                              capture_output=True, timeout=20).stdout
        width, height, data = parse_ppm(blob)
        self._shot_counter += 1
        label = "%03d-%s" % (self._shot_counter, label or "shot")
        if self.main:
            # The window may have moved since it was last looked at (its first-show centring,
            # a move by the test): read its place again.
            self.main = self.window_info(self.main.wid) or self.main
        origin = self.main.origin if self.main else (0, 0)
        s = Shot(width, height, data, label, origin)
        if record:
            self.shots.append(s)
            del self.shots[:-16]
        if keep:
            self.kept.append(s)
        return s

    # -- input ------------------------------------------------------------------------------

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

    # -- waiting and checking ---------------------------------------------------------------

    def wait_until(self, predicate, timeout, what, interval=0.05):
        deadline = time.monotonic() + timeout
        while True:
            if predicate():
                return
            if time.monotonic() >= deadline:
                raise Failure("timed out after %s s waiting for %s" % (timeout, what))
            time.sleep(interval)

    def wait_shot(self, predicate, timeout, what, label=None):
        """Takes screenshots until `predicate(shot)` holds; returns that screenshot."""
        got = []

        def look():
            s = self.shot(label or what.replace(" ", "-")[:40], record=False)
            got[:] = [s]
            return predicate(s)

        try:
            self.wait_until(look, timeout, what, interval=0.03)
        finally:
            if got:
                self.shots.append(got[0])
                del self.shots[:-16]
        return got[0]

    def check(self, condition, message):
        if condition:
            return True
        if self._known is not None:
            self._known.append(message)
            print("EXPECTED FAILURE (known fault: %s): %s" % (self._known_reason, message))
            return False
        label = self.shots[-1].label if self.shots else None
        self.failures.append((message, label))
        print("FAILED: %s%s" % (message, "  [screenshot %s]" % label if label else ""))
        return False

    def require(self, condition, message):
        if not self.check(condition, message):
            raise Failure(message)

    @contextlib.contextmanager
    def known_fault(self, reason, intermittent=False):
        """Marks checks that the program is known to fail. They still run in full: a failure
        inside is reported as an expected failure. If none fails, the mark is out of date and the
        test fails, unless the fault is `intermittent` (shows in some runs only)."""
        outer, outer_reason = self._known, getattr(self, "_known_reason", None)
        self._known, self._known_reason = [], reason
        try:
            yield
        except Failure as failure:
            if not self._known:
                self._known.append(str(failure))
                print("EXPECTED FAILURE (known fault: %s): %s" % (reason, failure))
        finally:
            seen = self._known
            self._known, self._known_reason = outer, outer_reason
        if seen:
            self.known_faults.append((reason, seen))
        elif intermittent:
            self.note("the intermittent known fault %r did not show in this run" % reason)
        else:
            self.check(False, "the known fault %r no longer shows: remove its known_fault mark" % reason)

    def note(self, text):
        self.notes.append(text)
        print("note: %s" % text, flush=True)

    # -- teardown ---------------------------------------------------------------------------

    def stop_all(self):
        if self.wine and self.display:
            with contextlib.suppress(Exception):
                self.wineserver("-k", timeout=20)
        for name, proc, _ in reversed(self.processes):
            if proc.poll() is None:
                with contextlib.suppress(ProcessLookupError):
                    proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    with contextlib.suppress(ProcessLookupError):
                        proc.kill()
                    proc.wait(5)

    def save_artifacts(self, failed):
        saved = []
        chosen = list(self.kept) + (list(self.shots) if failed or self.args.keep else [])
        if not chosen and not failed:
            return saved
        os.makedirs(self.artifacts, exist_ok=True)
        seen = set()
        for s in chosen:
            if s.label in seen:
                continue
            seen.add(s.label)
            path = os.path.join(self.artifacts, s.label + ".png")
            with open(path, "wb") as f:
                f.write(s.png())
            saved.append(path)
        if failed:  # also when only known faults showed: their screenshots go to the report
            for name, _, log in self.processes:
                if os.path.exists(log):
                    target = os.path.join(self.artifacts, name + ".log")
                    shutil.copyfile(log, target)
                    saved.append(target)
        return saved


# ---------------------------------------------------------------------------------------------
# Reading the board and playing

def glyph_columns(shot, rect, predicate):
    """The runs of columns of `rect` that hold a pixel satisfying `predicate`, as (x, width):
    one run per character for small text whose characters do not touch."""
    x0, y0, w, hh = rect
    rows = shot.rows(rect)
    used = [any(predicate(tuple(row[3 * i:3 * i + 3])) for row in rows) for i in range(w)]
    runs, start = [], None
    for i, u in enumerate(used + [False]):
        if u and start is None:
            start = i
        elif not u and start is not None:
            runs.append((x0 + start, i - start))
            start = None
    return runs


def cell(shot, n):
    return shot.region(cell_rect(n))


def board_cells(shot):
    """The pictures of cells 1..49, index 0 unused."""
    return [b""] + [cell(shot, n) for n in range(1, 50)]


def is_empty(shot, n):
    """No tile stands on cell n: every pixel of it shows the cell colour."""
    return shot.count(cell_rect(n), CELL) == 60 * 60


def is_covered(shot, n):
    """A tile stands on cell n: at most a tenth of it shows the cell colour."""
    return shot.count(cell_rect(n), CELL) <= 360


def fresh_game_board(shot):
    return all(is_covered(shot, n) for n in range(1, 49)) and is_empty(shot, 49)


def new_game(s, before=None, timeout=10, label="new-game"):
    """Clicks "Nova Igra" and waits for a newly shuffled board (different from `before`)."""
    s.click(*centre(NEW_GAME))
    old = before.region(BOARD) if before is not None else None
    return s.wait_shot(lambda sh: fresh_game_board(sh) and (old is None or sh.region(BOARD) != old),
                       timeout, "a new game's board", label=label)


def open_dialog(s, timeout=10):
    """Waits for the completion dialog and for it to be drawn; returns its Window."""
    return s.wait_drawn(s.wait_for_window("Tesselka", DIALOG_SIZE, timeout),
                        lambda view, dialog: dialog_drawn(view), timeout,
                        "the completion dialog to be drawn", "dialog")


def dialog_drawn(view):
    return view.count(DIALOG_OK, is_lime) > 20 and view.count(DIALOG_MESSAGE, is_yellow) > 100


def solve(s, timeout=10):
    """Clicks "Rešenje" and waits for the completion dialog."""
    s.click(*centre(SOLVE))
    return open_dialog(s, timeout)


def close_dialog(s, dialog, timeout=10):
    s.click(*centre(DIALOG_OK), window=dialog)
    s.wait_window_gone("Tesselka", DIALOG_SIZE, timeout)


def arrangement(shot, home):
    """Which tile stands on each cell, found by matching every cell's picture with the pictures
    of the solved board `home` (a board_cells list). Returns a list: index = cell 1..49, value =
    tile number, 0 for an empty cell, None for a picture that matches no tile or several."""
    index = {}
    for t in range(1, 49):
        index.setdefault(home[t], []).append(t)
    out = [0]
    for n in range(1, 50):
        if is_empty(shot, n):
            out.append(0)
            continue
        tiles = index.get(cell(shot, n), [])
        out.append(tiles[0] if len(tiles) == 1 else None)
    return out


def permutation_is_even(values):
    """Parity of a permutation given as a list of distinct numbers in any order."""
    position = {v: i for i, v in enumerate(sorted(values))}
    perm = [position[v] for v in values]
    seen = [False] * len(perm)
    transpositions = 0
    for i in range(len(perm)):
        length = 0
        while not seen[i]:
            seen[i] = True
            i = perm[i]
            length += 1
        if length:
            transpositions += length - 1
    return transpositions % 2 == 0


def find_buttons(view, size):
    """Push buttons of a message box, left to right, as client rectangles: the first band of
    rows in the lower two thirds in which two or more long runs differ from the box's colour."""
    width, height = size
    best = []
    for y in range(height // 3, height):
        # The colour at the row's left edge: some styles (Windows') draw the buttons on a
        # band of another colour than the message above them.
        bg = view.px(2, y)
        runs, start = [], None
        for x in range(width + 1):
            inside = x < width and view.px(x, y) != bg
            if inside and start is None:
                start = x
            elif not inside and start is not None:
                runs.append((start, x - start))
                start = None
        runs = [r for r in runs if r[1] >= 2]
        merged = []
        for x, w in runs:  # a letter's hole in a face does not split a button
            if merged and x - (merged[-1][0] + merged[-1][1]) < 4:
                merged[-1] = (merged[-1][0], x + w - merged[-1][0])
            else:
                merged.append((x, w))
        merged = [r for r in merged if r[1] >= 30]
        if len(merged) >= 2:
            best.append((y, merged))
    if not best:
        return []
    # The middle row of the first band holds the buttons' faces and texts.
    band = [best[0]]
    for y, runs in best[1:]:
        if y != band[-1][0] + 1:
            break
        band.append((y, runs))
    top, bottom = band[0][0], band[-1][0]
    _, runs = band[len(band) // 2]
    return [(x, top, w, bottom - top + 1) for x, w in runs]


def ask_to_close(s, how="alt+F4", timeout=10):
    """Asks the main window to close and waits for the exit question; returns its Window."""
    if how == "alt+F4":
        s.focus_main()
        s.key("alt+F4")
        # On a busy machine openbox has been seen to drop the key now and then (no close
        # request reached the game, nothing showed): one more press, said in the output.
        try:
            return wait_for_question(s, timeout / 2)
        except Failure:
            s.note("no exit question %.0f s after Alt+F4: pressing it once more" % (timeout / 2))
            s.focus_main()
            s.key("alt+F4")
    elif how == "close-button":
        x, y, w, _ = s.frame_of(s.main)
        # The theme's close button is the title bar's last button, 11 pixels in from the right.
        s.x("xdotool", "mousemove", str(x + w - 11), str(y + 10), "click", "1")
    elif how == "delete-window":
        s.send_close_request(s.main)
    else:
        raise HarnessError("no close method %r" % how)
    return wait_for_question(s, timeout)


def wait_for_question(s, timeout=10):
    """Waits for the exit question to be on screen and drawn; returns its Window."""
    return s.wait_drawn(s.wait_for_window("Confirm", None, timeout),
                        lambda view, box: len(find_buttons(view, box.size)) == 2,
                        timeout, "the exit question to be drawn", "exit-question")


def question_buttons(s, box):
    """The exit question's buttons (Yes, No) as client rectangles of the box."""
    view = s.shot("exit-question").at(box.origin)
    buttons = find_buttons(view, box.size)
    s.require(len(buttons) == 2, "the exit question shows two buttons (found %d)" % len(buttons))
    return buttons


def expect_exit(s, timeout=15):
    """Waits for the game to end; checks that it ended by itself with exit code 0."""
    code = s.wait_exit(timeout)
    s.check(code == 0, "the game ends with exit code 0 (got %s)" % code)
    return code


def send_delete_window(display, wid):
    """Sends WM_PROTOCOLS/WM_DELETE_WINDOW to a window through Xlib, as a window manager's close
    button does."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        raise HarnessError("cannot open display %s" % display)
    try:
        ev = Event()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = wid
        ev.xclient.message_type = xlib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.data[0] = xlib.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        ev.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(dpy, wid, 0, 0, ctypes.byref(ev))
        xlib.XFlush(dpy)
    finally:
        xlib.XCloseDisplay(dpy)


def run(name, scenario, description="", display=True, window_manager=True):
    """Runs `scenario(session)` and exits with 0 when every check passed, 1 otherwise. With
    `display` the session's X server is started first, under openbox if `window_manager`."""
    session = Session(name, description)

    def stop(signum, frame):
        raise SystemExit("stopped by signal %d" % signum)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    crashed = None
    started = time.monotonic()
    try:
        if display:
            session.start_display(window_manager)
        scenario(session)
    except Failure as failure:
        if not session.failures or session.failures[-1][0] != str(failure):
            session.check(False, str(failure))
    except Exception:  # a broken run (HarnessError or any other) is no pass
        crashed = traceback.format_exc()
        print(crashed)
        last = crashed.strip().splitlines()[-1]
        session.failures.append(("the test could not run to its end: %s" % last, None))
    finally:
        try:
            if session.failures and session.display and session.app and session.app.poll() is None:
                with contextlib.suppress(Exception):
                    session.shot("at-failure")
        finally:
            session.stop_all()
    failed = bool(session.failures)
    saved = session.save_artifacts(failed or bool(session.known_faults))
    shutil.rmtree(session.tmp, ignore_errors=True)
    print("%s: %d check(s) failed, %d known fault(s), %.1f s" % (
        name, len(session.failures), len(session.known_faults), time.monotonic() - started))
    for reason, messages in session.known_faults:
        print("known fault (expected failure): %s" % reason)
        for m in messages:
            print("    %s" % m)
    if failed:
        print("FAILED checks:")
        for message, label in session.failures:
            print("  - %s%s" % (message, " [%s]" % label if label else ""))
    if saved:
        print("artefacts:")
        for path in saved:
            print("  %s" % path)
    sys.exit(1 if failed else 0)
