"""tests/e2e/harness_processes.py: the processes of an end-to-end session: the environment they
get, starting them with a log each, the X tools run on the session's display, and their end."""

import contextlib
import ctypes
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import testkit  # noqa: E402  (the tests' shared toolkit, one folder up)
from harness_base import HarnessError  # noqa: E402

TOOLS = ("Xvfb", "xdotool", "xwininfo", "xprop", "import")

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


class Processes:
    """Needs `tmp` (the session's folder), `display`, `wine` and `processes`, the list of
    (name, Popen, log path) that the session ends in reverse order."""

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
            # .NET and HTML engines that the game does not use, no debugging chatter, and no
            # menu entries of the Linux desktop made from Start-menu shortcuts (Wine's own
            # bridge, no part of Windows).
            env.update({"WINEPREFIX": os.path.join(self.tmp, "wine"), "WINEDEBUG": "-all",
                        "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d", "WINEARCH": "win64"})
        return env

    def _spawn(self, name, argv, env, **kwargs):
        testkit.check_declared(argv)
        # A name started again gets a log of its own (tesselka-2.log), so that a failed run keeps
        # what every start of the game wrote, not only the last one's.
        used = {started for started, _, _ in self.processes}
        base, count = name, 1
        while name in used:
            count += 1
            name = "%s-%d" % (base, count)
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

    def start_process(self, name, argv, env):
        """Starts a program of the session without waiting for anything (the game on Wayland,
        where the harness sees no window); its output goes to the log `name`."""
        return self._spawn(name, argv, env=env)

    def stop_process(self, proc, timeout=10):
        """Ends one of the session's processes (SIGTERM) and waits for it to be gone."""
        testkit.stop(proc, grace=timeout)

    def log_of(self, proc):
        """What a process started by the session has written on stdout and stderr so far."""
        for _, p, path in self.processes:
            if p is proc:
                with open(path, "rb") as f:
                    return f.read().decode(errors="replace")
        raise HarnessError("no log for process %s" % proc.pid)

    def stop_all(self):
        if self.wine and self.display:
            with contextlib.suppress(Exception):
                self.wineserver("-k", timeout=20)
        for _, proc, _ in reversed(self.processes):
            testkit.stop(proc)
