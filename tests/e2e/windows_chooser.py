#!/usr/bin/env python3
"""tests/e2e/windows_chooser.py: the Windows build under Wine with a megabyte pasted into its
chooser: the caret follows the text to either end and back, keys answer at once and cost a few
milliseconds, and the memory goes when the text is cleared.

The text comes from a clipboard of the test's own on the X display (x11_clipboard.py); Wine hands
it to the game as the Windows clipboard's text."""

import time

import harness as h
from chooser_long_text import FIELD, caret_column, paste_text, wait_caret
from testkit import proc_status


def field_shows(shot, text_colour=lambda p: p[1] >= 150 and p[0] >= 50 and p[2] <= 90):
    return shot.count(FIELD, text_colour)


def scenario(s):
    s.prepare_wine()
    s.start_game()
    pid = s.app.pid
    start = s.shot("start")
    s.check(caret_column(start) is not None or field_shows(start) > 0, "the chooser shows its text")

    before = proc_status(pid, "VmRSS")
    grown = paste_text(s, timeout=60)
    s.check(grown < 16, "the pasted text costs a few times its own size in memory (got %.1f MiB)" % grown)

    # Each key answers at once: typed characters show within a moment, and cost milliseconds.
    shown = field_shows(s.shot(record=False))
    started = time.monotonic()

    def typed_characters_show():
        s.wait_shot(lambda shot: field_shows(shot) != shown, 5, "the typed characters to show")
        s.note("typed characters showed %.2f s after the first was sent" % (time.monotonic() - started))

    per_key = s.cpu_per_key(after_typing=typed_characters_show)
    s.note("a key with the megabyte in the field: %.1f ms of CPU" % (per_key * 1000))
    s.check(per_key < 0.03, "a key costs under 30 ms of CPU with a megabyte in the chooser (got %.1f ms)"
            % (per_key * 1000))

    # The caret follows the text.
    at_end = wait_caret(s, lambda x: x >= FIELD[0] + 100, "the caret at the text's end")
    s.key(*["Left"] * 12)
    moved = wait_caret(s, lambda x: x < at_end - 30, "the caret to move left with the cursor")
    s.check(moved < at_end - 30, "twelve presses of Left move the caret left by %d pixels" % (at_end - moved))
    s.key("Home")
    wait_caret(s, lambda x: x <= FIELD[0] + 6, "the caret at the field's left edge after Home")
    s.key("End")
    wait_caret(s, lambda x: x >= FIELD[0] + 100, "the caret back at the right edge after End")

    # Cleared, the text's memory goes.
    s.key("ctrl+a", "BackSpace")
    s.wait_shot(lambda shot: field_shows(shot) == 0, 10, "the chooser to show no text")
    time.sleep(1)
    left = (proc_status(pid, "VmRSS") - before) / 1024
    s.note("after clearing: %.1f MiB more than before the paste" % left)
    s.check(left < 4, "clearing the text gives its memory back (%.1f MiB more than before the paste)" % left)

    h.ask_to_close(s, "alt+F4")
    s.key("y")
    h.expect_exit(s, timeout=20)


if __name__ == "__main__":
    h.run("windows_chooser", scenario, __doc__)
