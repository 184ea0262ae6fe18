#!/usr/bin/env python3
"""tests/e2e/orca_speech.py: what Debian's Orca screen reader says of the game, with its speech
turned off and its debug log read: the chooser with its caption, a new game, a move and the
completion dialog. Orca, the game and the accessibility bus all run on the test's private display
and message bus, so a screen reader of the tester's own is never reached. Orca starts only once per
user: beside another Orca of the same user this test fails and says so."""

import os
import re
import subprocess
import time

import harness as h
import atspi


def spoken(path):
    """What Orca sent to its speech output, line by line, as its debug log records it."""
    with open(path, errors="replace") as log:
        return [m.group(1) for m in re.finditer(r"SPEECH OUTPUT: '(.*?)'(?:\{[^\n]*)?$", log.read(), re.M)]


def scenario(s):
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
               AT_SPI_BUS_ADDRESS=a.a11y_address)
    orca = s.start_process("orca", ["orca", "--disable", "speech", "--user-prefs", prefs, "--debug-file", log],
                           env)
    s.wait_until(lambda: "ORCA: Starting ATSPI registry" in open(log, errors="replace").read()
                 if os.path.exists(log) else False, 30, "Orca to start")
    # Orca logs no sign of having subscribed to every event it follows; it has done so a moment
    # after it starts its registry.
    time.sleep(1.5)

    # Orca speaks as it handles each event, a moment after it, and its debug log reaches the file
    # in blocks: so each step is given its moment, and the log is read once Orca has ended.
    s.start_game(env=a.game_env())
    time.sleep(1.5)
    h.new_game(s)
    time.sleep(1.5)
    s.click(*h.centre(h.cell_rect(1)))
    time.sleep(1.5)
    dialog = h.solve(s)
    time.sleep(2)
    h.close_dialog(s, dialog)
    time.sleep(1.5)
    s.stop_process(orca)
    said = spoken(log)
    for line in said:
        s.note("Orca: %s" % line)
    # The chooser holds the keyboard focus: Orca reads it with its caption.
    s.check("Slagalica: editable combo box." in said, "Orca reads the chooser with its caption")
    s.check("notification Nova igra, prazno je polje 49." in said, "Orca reads out the new game")
    s.check(any(x.startswith("notification Pločica 1 na polju 49, pripada polju 1") for x in said),
            "Orca reads out the move of tile 1")
    s.check("alert Slagalica kompletna !" in said, "Orca reads the completion dialog as an alert with its message")
    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("orca_speech", scenario, __doc__)
