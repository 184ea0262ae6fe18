"""tests/e2e/harness_display.py: the display servers of an end-to-end session: its private X
server, a window manager on it (with a message bus of its own where the window manager wants
one, or for a test that needs one), and a headless Weston for the Wayland tests."""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import testkit  # noqa: E402  (the tests' shared toolkit, one folder up)
from harness_base import HarnessError  # noqa: E402
from harness_layout import SCREEN  # noqa: E402
from harness_processes import _die_with_parent, require_tools  # noqa: E402

# The window managers a test can run under (--window-manager): the command line, what it needs
# in its environment, and whether it needs a message bus. openbox takes the settings in
# openbox-rc.xml; metacity keeps its settings in memory, and xfwm4 its settings service on a bus
# that the session starts for it and ends with it, so neither reads the machine's settings.
# NO_AT_BRIDGE keeps the accessibility bus, which would outlive the session, from starting.
WINDOW_MANAGERS = testkit.WINDOW_MANAGERS


class Display:
    """Needs the session's processes (harness_processes.Processes), `window_manager_name`, and
    sets `display`, `window_manager` and `wayland`."""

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
            wm_env = dict(wm_env, DBUS_SESSION_BUS_ADDRESS=self.start_bus())
        self._spawn(name, argv, env=dict(self.base_env(), **wm_env))
        self.wait_until(self._wm_ready, 20, "%s to manage the screen" % name)
        self.window_manager = True

    def start_bus(self, name="dbus"):
        """Starts a session message bus of the session's own, ended with the session, its output
        in the log `name`; returns its address."""
        log_path = os.path.join(self.tmp, name + ".log")
        with open(log_path, "wb") as log:
            try:
                proc, address = testkit.start_bus(self.base_env(), log=log, preexec_fn=_die_with_parent)
            except testkit.DisplayError as error:
                raise HarnessError("%s (see %s)" % (error, log_path))
        self.processes.append((name, proc, log_path))
        return address

    def _wm_ready(self):
        return testkit.window_manager_ready(self.base_env())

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
