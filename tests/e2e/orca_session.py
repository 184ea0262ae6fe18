"""tests/e2e/orca_session.py: Debian's Orca screen reader in a test session, as a blind player
runs it: started before the game, on the session's own accessibility bus, with its speech on and
its cache on, and driven by its own keys alone, sent through XTEST (xdotool), as a keyboard sends
them. There is no synthesizer: Orca finds no speech server, and its debug log keeps each line it
would have spoken (`SPEECH OUTPUT`), which `heard` reads. Orca starts only once per user: two runs
at once take turns, and beside the tester's own Orca a test fails and says so.

Orca's keys for a game of painted controls (the desktop layout, NumLock off, as Orca names them):
KP_Subtract turns flat review on and off, KP_Home / KP_Up / KP_Page_Up are the previous, current
and next line, KP_Left / KP_Begin / KP_Right the previous, current and next word, Insert+KP_Left
and Insert+KP_Right the line above and below at the same place, Insert+KP_Home the top left, and
KP_Divide clicks what is under review."""

import os
import re
import shutil
import socket
import subprocess
import time

import harness as h

# Orca writes its debug log through a buffer, so a line may reach the file long after Orca spoke
# it. Loaded into Orca's Python as the user's customisation (from the test's own home folder), this
# has the log written line by line, so that the test can wait for each line as it is spoken.
LINE_BY_LINE = """
import builtins, os
_open = builtins.open
def _open_line_by_line(file, mode="r", buffering=-1, *args, **kwargs):
    if file == os.environ.get("TESSELKA_ORCA_LOG") and "w" in mode:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)
builtins.open = _open_line_by_line
"""

# "SPEECH OUTPUT: 'text'", then the voice in braces or brackets (Orca 43) or after a space (Orca 48).
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'(?:\s*[\[{].*|\s.*)?$", re.M)
BRAILLE_MESSAGE = re.compile(r"BRAILLE: Display message: '(.*?)'(?: \(flashTime.*)?$", re.M)


def one_orca_at_a_time(s, timeout=180):
    """Waits until no other test of this user has Orca running, and holds that until the test
    ends. Orca refuses to start beside another Orca of the same user, as two runs of the suite at
    once would have it (for two releases on one machine). The hold is a socket name of the
    machine's, which no folder of a system made apart from it (a chroot) keeps from the others."""
    hold = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    deadline = time.monotonic() + timeout
    while True:
        try:
            hold.bind("\0tesselka-e2e-orca-speech")
            return hold
        except OSError:
            if time.monotonic() > deadline:
                raise h.HarnessError("another test kept Orca for %d s" % timeout)
            time.sleep(0.2)


class Orca:
    """Orca on the session `s`'s accessibility bus (an atspi.Accessibility, started)."""

    def __init__(self, s, a):
        self.s, self.a = s, a
        self.log = os.path.join(s.tmp, "orca.out")
        self.proc = None
        self.keys = 0   # Orca keys sent so far
        self._read = 0  # the lines of `heard()` that `said_since` has passed

    def env(self):
        speech_socket = os.path.join(self.s.tmp, "no-speech-server")
        return dict(self.s.base_env(), DBUS_SESSION_BUS_ADDRESS=self.a.address, GSETTINGS_BACKEND="memory",
                    AT_SPI_BUS_ADDRESS=self.a.a11y_address, TESSELKA_ORCA_LOG=self.log,
                    # No speech server: none listens there, and none may be started for it.
                    SPEECHD_ADDRESS="unix_socket:" + speech_socket, SPEECHD_CMD=speech_socket)

    def start(self):
        s = self.s
        s.orca_hold = one_orca_at_a_time(s)
        others = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
        s.require(not others.stdout.strip(),
                  "another Orca of this user runs (pid %s), and Orca refuses to start beside it: stop it to run "
                  "this test" % " ".join(others.stdout.split()))
        prefs = os.path.join(s.tmp, "orca-prefs")
        os.makedirs(prefs)
        env = self.env()
        user_site = subprocess.run(["/usr/bin/python3", "-c", "import site; print(site.getusersitepackages())"],
                                   env=env, capture_output=True, text=True, check=True).stdout.strip()
        os.makedirs(user_site, exist_ok=True)
        with open(os.path.join(user_site, "usercustomize.py"), "w") as custom:
            custom.write(LINE_BY_LINE)
        self.proc = s.start_process("orca", ["orca", "--user-prefs", prefs, "--debug-file", self.log], env)
        # Orca 43 logs that it starts "the ATSPI registry", Orca 48 "the Atspi main event loop".
        started = re.compile(r"ORCA: Starting (ATSPI registry|Atspi main event loop)")
        s.wait_until(lambda: bool(started.search(self.text())), 30, "Orca to start")
        return self

    def stop(self):
        self.s.stop_process(self.proc)

    def text(self):
        if not os.path.exists(self.log):
            return ""
        with open(self.log, errors="replace") as log:
            return log.read()

    def heard(self):
        """What Orca presented, line by line: what it sent to speech, and the messages it shows in
        braille (Orca 48 shows an announcement in braille alone while it has no speech server)."""
        text = self.text()
        found = sorted(list(SPEECH.finditer(text)) + list(BRAILLE_MESSAGE.finditer(text)), key=lambda m: m.start())
        return [m.group(1) for m in found]

    def keep_log(self):
        os.makedirs(self.s.artifacts, exist_ok=True)
        shutil.copyfile(self.log, os.path.join(self.s.artifacts, "orca-debug.log"))

    def says(self, line, what, timeout=15, since=0):
        """Waits for Orca to say a line that `line` accepts, from line `since` of `heard()` on;
        returns the index after it."""
        found = []

        def look():
            lines = self.heard()
            for index in range(since, len(lines)):
                if line(lines[index]):
                    found[:] = [index + 1]
                    return True
            return False

        try:
            self.s.wait_until(look, timeout, "Orca to say %s" % what)
        except h.Failure:
            self.keep_log()
            raise h.Failure("Orca says %s (it said %s)" % (what, self.heard()[since:]))
        return found[0]

    def press(self, *keys, settle=0.4, answer=3.0):
        """Presses Orca's keys one after another, as a player does, each once Orca has answered the
        one before: once it has said something after it (within `answer` seconds; a key it answers
        with silence costs that wait) and its log has then stayed still for `settle` seconds.
        Returns what Orca said meanwhile."""
        before = len(self.heard())
        for key in keys:
            said = len(self.heard())
            self.s.x("xdotool", "key", key)
            self.keys += 1
            deadline = time.monotonic() + answer
            while len(self.heard()) == said and time.monotonic() < deadline:
                time.sleep(0.05)
            self.quiet(settle)
        return self.heard()[before:]

    def quiet(self, settle=0.4, timeout=10):
        """Waits until Orca's log has stayed still for `settle` seconds."""
        deadline = time.monotonic() + timeout
        size, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.log)
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= settle:
                return
            time.sleep(0.05)
