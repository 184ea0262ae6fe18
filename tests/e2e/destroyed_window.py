#!/usr/bin/env python3
"""tests/e2e/destroyed_window.py: another program destroys the main window (xdotool windowclose,
on a display without a window manager, where nothing stands between it and the game): the game
ends with exit code 1 and one line saying why, whatever it was doing, instead of running on with
no window. The same under openbox."""

import subprocess

import harness as h

LINE = "tesselka: the main window was destroyed by another program; the game ends"


def destroy_and_expect_end(s, what):
    s.x("xdotool", "windowclose", s.main.wid)
    try:
        code = s.app.wait(10)
    except subprocess.TimeoutExpired:
        s.check(False, "%s: the game ends within 10 s of its window's end (it runs on)" % what)
        return
    s.check(code == 1, "%s: the game ends with exit code 1, as when the display goes away (got %s)" % (what, code))
    log = s.log_of(s.app)
    s.check(log.splitlines() == [LINE], "%s: the game writes one line, %r (got %r)" % (what, LINE, log))
    s.check(not s.windows(), "%s: no window of the game is left (%s)" % (what, s.windows()))


def scenario(s):
    s.start_game(name="tesselka-idle")
    destroy_and_expect_end(s, "on the start screen")

    # The exit question open, asked as a window manager would (WM_DELETE_WINDOW): its loop ends too.
    s.start_game(name="tesselka-question")
    h.ask_to_close(s, "delete-window")
    destroy_and_expect_end(s, "with the exit question open")

    # The completion dialog open, inside the click on "Rešenje" that showed it.
    s.start_game(name="tesselka-dialog")
    h.new_game(s)
    h.solve(s)
    destroy_and_expect_end(s, "with the completion dialog open")

    # Under a window manager the window is destroyed inside its frame; the game ends the same way.
    s.start_window_manager()
    s.start_game(name="tesselka-openbox")
    destroy_and_expect_end(s, "under openbox")


if __name__ == "__main__":
    h.run("destroyed_window", scenario, __doc__, window_manager=False)
