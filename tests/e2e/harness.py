"""tests/e2e/harness.py: runs the real game on a private X server under a real window manager,
drives it with real X input and reads the pixels of real screenshots.

Each test script builds one `Session` (its own Xvfb display, openbox on it, the game), records
its checks through it, and calls `run()`. A failed run keeps its screenshots and logs in the
artefacts folder and prints their paths; a passed run leaves nothing behind but the pictures
that a script asks to keep.

The session is made of one part for each concern, in the modules beside this one: the checks
(harness_base), its processes (harness_processes), the display servers and window managers
(harness_display), the game's windows (harness_windows), a player's input (harness_input),
screenshots (harness_screenshots) and Wine (harness_wine); harness_layout holds the game's
colours and layout, harness_play the reading and playing of the board. Everything a test uses is
reachable from here: `import harness as h`.
"""

import argparse
import contextlib
import os
import shutil
import signal
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import testkit  # noqa: E402,F401  (the tests' shared toolkit, one folder up)
from harness_base import Checks, Failure, HarnessError  # noqa: E402,F401
from harness_display import WINDOW_MANAGERS, Display  # noqa: E402
from harness_input import Input, send_delete_window  # noqa: E402,F401
from harness_layout import *  # noqa: E402,F401,F403  (the game's colours and layout)
from harness_play import *  # noqa: E402,F401,F403  (reading and playing the board)
from harness_processes import TOOLS, Processes, free_dead_display, require_tools  # noqa: E402,F401
from harness_screenshots import Screenshots, Shot, parse_ppm  # noqa: E402,F401
from harness_windows import GameWindows, Window  # noqa: E402,F401
from harness_wine import Wine  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


class Session(Checks, Processes, Display, Wine, GameWindows, Input, Screenshots):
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
        parser.add_argument("--app-id", default=None, help="the application's id the game was built with")
        parser.add_argument("--stalled-reads", default=None,
                            help="the library that makes one file's reads wait (drop_stalled)")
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
        self.notes = []
        self.shots = []            # recent screenshots, kept for a failed run
        self.kept = []             # screenshots saved whatever the outcome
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
    saved = session.save_artifacts(failed)
    shutil.rmtree(session.tmp, ignore_errors=True)
    print("%s: %d check(s) failed, %.1f s" % (name, len(session.failures), time.monotonic() - started))
    if failed:
        print("FAILED checks:")
        for message, label in session.failures:
            print("  - %s%s" % (message, " [%s]" % label if label else ""))
    if saved:
        print("artefacts:")
        for path in saved:
            print("  %s" % path)
    sys.exit(1 if failed else 0)
