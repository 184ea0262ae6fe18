#!/usr/bin/env python3
"""tests/e2e/chooser_long_text.py: a megabyte pasted into the chooser of the real game: the caret
follows the text, a key costs a few milliseconds, another program can take the selected
megabyte through the X11 primary selection, and the memory goes when the text is cleared; idle on
the start screen the game wakes only for the caret's blink.

The text comes from a clipboard owner of the test's own (x11_clipboard.py), in increments as large
texts travel between X11 programs."""

import os
import time

import harness as h
import x11_clipboard
from testkit import proc_status, wakeups_per_second

TEXT = ("Zorvela Nerimo Brojevi " * 50000)[:1 << 20]
CARET = (255, 191, 127)   # the caret inverts the field's colour, RGB(0, 64, 128)
FIELD = (h.CHOOSER[0], h.CHOOSER[1], h.CHOOSER[2] - 19, h.CHOOSER[3])   # the chooser less its button
FIELD_POINT = (h.CHOOSER[0] + 40, h.CHOOSER[1] + h.CHOOSER[3] // 2)
BLINKS_PER_SECOND = 2     # Qt's default flash time, 1000 ms: on for 500, off for 500


def caret_column(shot):
    """The client x of the chooser's caret, or None when no single column shows it."""
    x0, y0, w, hh = FIELD
    columns = [x for x in range(x0, x0 + w) if shot.count((x, y0, 1, hh), CARET) >= 6]
    return columns[0] if len(columns) == 1 else None


def wait_caret(s, predicate, what, timeout=10):
    """Waits until the caret is drawn where `predicate(x)` holds (blinks are waited out)."""
    found = []

    def look(shot):
        x = caret_column(shot)
        found[:] = [x]
        return x is not None and predicate(x)

    s.wait_shot(look, timeout, what)
    return found[0]


def paste_text(s, timeout):
    """Pastes TEXT into the chooser over whatever it holds, from a clipboard of the test's own,
    and waits for the caret to follow it; returns the resident memory it added, in MiB."""
    before = proc_status(s.app.pid, "VmRSS")
    offer = x11_clipboard.Offer(s.display, TEXT)
    try:
        s.click(*FIELD_POINT)
        s.key("ctrl+a")
        started = time.monotonic()
        s.key("ctrl+v")
        wait_caret(s, lambda x: x >= FIELD[0] + 100, "the caret after the pasted text", timeout=timeout)
        s.note("pasted %d characters in %.2f s" % (len(TEXT), time.monotonic() - started))
    finally:
        offer.close()
    s.check(offer.served >= 1, "the text was pasted from the test's clipboard")
    grown = (proc_status(s.app.pid, "VmRSS") - before) / 1024
    s.note("the pasted megabyte added %.1f MiB" % grown)
    return grown


def scenario(s):
    # Built with the sanitizers, the game would keep what it frees in quarantine: it goes back
    # at once here, so that its memory can be read as a player's build has it.
    sanitizers = os.environ.get("ASAN_OPTIONS", "")
    s.start_game(wrapper=["env", "ASAN_OPTIONS=%s%squarantine_size_mb=0" % (sanitizers, ":" if sanitizers else "")])
    pid = s.app.pid

    # Idle on the start screen only the caret's blink wakes the game, once a blink (its pixels go
    # to the X server without a wait for an answer). Without the focus nothing wakes it at all.
    time.sleep(2)
    rate = wakeups_per_second(pid, 6)
    s.note("idle with the caret blinking: %.1f wakeups a second" % rate)
    # The margin is for a busy machine; Qt's shared-memory painting waited twice more a blink.
    s.check(rate <= 1.5 * BLINKS_PER_SECOND + 0.5,
            "idle on the start screen the game wakes only for the caret's blink, once a blink "
            "(got %.1f a second)" % rate)

    # A megabyte pasted into the chooser.
    before = proc_status(pid, "VmRSS")
    grown = paste_text(s, timeout=30)
    # QLineEdit added 56 MiB; the text itself holds 2 MiB (two bytes a character).
    s.check(grown < 12, "the pasted text costs a few times its own size in memory (got %.1f MiB)" % grown)

    # Keys with a megabyte in the field: each costs milliseconds, as in a short text.
    per_key = s.cpu_per_key()
    s.note("a key with the megabyte in the field: %.1f ms of CPU" % (per_key * 1000))
    s.check(per_key < 0.02, "a key costs under 20 ms of CPU with a megabyte in the chooser (got %.1f ms)"
            % (per_key * 1000))

    # The caret follows the text: twelve presses of Left take it a good way left, and End and Home
    # take it to the field's two ends.
    at_end = wait_caret(s, lambda x: x >= h.CHOOSER[0] + 100, "the caret at the text's end")
    s.key(*["Left"] * 12)
    moved = wait_caret(s, lambda x: x < at_end - 30, "the caret to move left with the cursor")
    s.check(moved < at_end - 30, "twelve presses of Left move the caret left by %d pixels" % (at_end - moved))
    s.key("Home")
    wait_caret(s, lambda x: x <= h.CHOOSER[0] + 6, "the caret at the field's left edge after Home")
    s.key("End")
    wait_caret(s, lambda x: x >= h.CHOOSER[0] + 100, "the caret back at the right edge after End")

    # Selected, the megabyte is another program's to paste: the primary selection gives it whole.
    s.key("ctrl+a")
    time.sleep(0.5)
    s.check(x11_clipboard.selection_owner(s.display, "PRIMARY") != 0, "selecting all offers the primary selection")
    started = time.monotonic()
    pasted = x11_clipboard.read_selection(s.display, "PRIMARY")
    s.check(pasted == TEXT + "xxxxxxxx",
            "another program gets all %d characters of the selection (got %s)"
            % (len(TEXT) + 8, "nothing" if pasted is None else "%d characters" % len(pasted)))
    s.note("the primary selection gave the megabyte in %.2f s" % (time.monotonic() - started))

    # Cleared, the text's memory goes.
    s.key("BackSpace")
    s.wait_shot(lambda shot: shot.count(FIELD, lambda p: p[1] >= 150 and p[0] >= 50 and p[2] <= 90) == 0,
                10, "the chooser to show no text")
    time.sleep(1)
    left = (proc_status(pid, "VmRSS") - before) / 1024
    s.note("after clearing: %.1f MiB more than before the paste" % left)
    if sanitizers:
        # AddressSanitizer's shadow of the freed blocks stays resident, so the process cannot
        # shrink back here; the player's build (the test preset) checks that it does.
        s.note("built with the sanitizers: the memory given back is checked in the test build")
        s.check(left <= grown + 1, "clearing the text keeps no more than the paste added (%.1f MiB more "
                "than before the paste, %.1f MiB with the text)" % (left, grown))
    else:
        s.check(left < 3, "clearing the text gives its memory back (%.1f MiB more than before the paste)" % left)

    # Without the focus, nothing wakes the game.
    other = s._spawn("other-window", ["xmessage", "-geometry", "+0+0", "another window"], env=s.base_env())
    s.wait_until(lambda: s.active_window() not in (None, s.main.wid), 10, "another window to take the focus")
    time.sleep(1)
    rate = wakeups_per_second(pid, 4)
    s.check(rate < 0.5, "without the focus the game does not wake (got %.1f wakeups a second)" % rate)
    s.stop_process(other)

    h.ask_to_close(s, "alt+F4")
    s.key("y")
    h.expect_exit(s, timeout=20)


if __name__ == "__main__":
    h.run("chooser_long_text", scenario, __doc__)
