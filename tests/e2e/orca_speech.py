#!/usr/bin/env python3
"""tests/e2e/orca_speech.py: what Debian's Orca screen reader says of the game, with its speech
turned off and its debug log read as it speaks (or, for a message, shows it in braille): the
chooser with its caption, a new game, a move and the completion dialog. Orca, the game and the
accessibility bus all run on the test's private display and message bus, so a screen reader of the
tester's own is never reached. Orca starts only once per user: two runs of this test at once take
turns, and beside the tester's own Orca this test fails and says so."""

import os
import re
import shutil
import socket
import subprocess
import time

import harness as h
import atspi


def spoken(path):
    """What Orca presented, line by line, as its debug log records it: what it sent to its speech
    output, and the messages it shows in braille. With its speech turned off, Orca 48 presents a
    message (an announcement) in braille alone, while Orca 43 still logs it as speech."""
    with open(path, errors="replace") as log:
        text = log.read()
    # "SPEECH OUTPUT: 'text'", then the voice in braces (Orca 43) or after a space (Orca 48).
    speech = re.finditer(r"SPEECH OUTPUT: '(.*?)'(?:\s*\{.*|\s.*)?$", text, re.M)
    braille = re.finditer(r"BRAILLE: Display message: '(.*?)'(?: \(flashTime.*)?$", text, re.M)
    return [m.group(1) for m in sorted(list(speech) + list(braille), key=lambda m: m.start())]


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


def one_orca_at_a_time(s, timeout=180):
    """Waits until no other run of this test has Orca running, and holds that until the test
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
                raise h.HarnessError("another run of this test kept Orca for %d s" % timeout)
            time.sleep(0.2)


def scenario(s):
    s.orca_hold = one_orca_at_a_time(s)
    others = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
    s.require(not others.stdout.strip(),
              "another Orca of this user runs (pid %s), and Orca refuses to start beside it: stop it to run "
              "this test" % " ".join(others.stdout.split()))
    a = atspi.Accessibility(s)
    a.start()
    log = os.path.join(s.tmp, "orca.out")
    prefs = os.path.join(s.tmp, "orca-prefs")
    os.makedirs(prefs)
    env = dict(s.base_env(), DBUS_SESSION_BUS_ADDRESS=a.address, GSETTINGS_BACKEND="memory",
               AT_SPI_BUS_ADDRESS=a.a11y_address, TESSELKA_ORCA_LOG=log)
    user_site = subprocess.run(["/usr/bin/python3", "-c", "import site; print(site.getusersitepackages())"],
                               env=env, capture_output=True, text=True, check=True).stdout.strip()
    os.makedirs(user_site, exist_ok=True)
    with open(os.path.join(user_site, "usercustomize.py"), "w") as custom:
        custom.write(LINE_BY_LINE)
    orca = s.start_process("orca", ["orca", "--disable", "speech", "--user-prefs", prefs, "--debug-file", log],
                           env)
    # Orca 43 logs that it starts "the ATSPI registry", Orca 48 "the Atspi main event loop".
    started = re.compile(r"ORCA: Starting (ATSPI registry|Atspi main event loop)")
    s.wait_until(lambda: bool(started.search(open(log, errors="replace").read())) if os.path.exists(log) else False,
                 30, "Orca to start")

    def says(line, what, timeout=15):
        try:
            s.wait_until(lambda: any(line(x) for x in spoken(log)), timeout, "Orca to say %s" % what)
        except h.Failure:
            os.makedirs(s.artifacts, exist_ok=True)
            shutil.copyfile(log, os.path.join(s.artifacts, "orca-debug.log"))
            s.check(False, "Orca says %s (it said %s)" % (what, spoken(log)))

    # Played as a screen reader's user plays it: by Press, never the mouse, whose clicks Orca
    # follows on its own (a click that opens the dialog moves Orca's focus there unspoken).
    s.start_game(env=a.game_env())
    p = a.pyatspi
    window = a.window(a.application(s.app.pid), p.ROLE_FRAME, "Tesselka")
    # The chooser holds the keyboard focus: Orca reads it with its caption.
    # Orca 43 says "Slagalica: editable combo box.", Orca 48 "Slagalica: Brojevi editable combo box Brojevi."
    says(lambda x: x.startswith("Slagalica: ") and "editable combo box" in x, "the chooser with its caption")
    a.press(a.one(window, p.ROLE_PUSH_BUTTON, "Nova Igra"))
    # A notification for Orca 43 under Qt 6.4, an announcement for Orca 48 under Qt 6.8.
    says(lambda x: x in ("notification Nova igra, prazno je polje 49.", "Nova igra, prazno je polje 49"), "the new game")
    a.press(a.one(window, p.ROLE_PUSH_BUTTON, "Pločica 1"))
    says(lambda x: x.removeprefix("notification ").startswith("Pločica 1 na polju 49, pripada polju 1"),
         "the move of tile 1")
    a.press(a.one(window, p.ROLE_PUSH_BUTTON, "Rešenje"))
    alert = a.window(a.application(s.app.pid), p.ROLE_ALERT, "Slagalica kompletna !")
    says(lambda x: x == "alert Slagalica kompletna !", "the completion dialog as an alert with its message")
    a.press(a.one(alert, p.ROLE_PUSH_BUTTON, "OK"))
    s.wait_window_gone("Tesselka", h.DIALOG_SIZE, 10)
    s.stop_process(orca)
    for line in spoken(log):
        s.note("Orca: %s" % line)
    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("orca_speech", scenario, __doc__)
