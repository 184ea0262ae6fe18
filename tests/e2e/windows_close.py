#!/usr/bin/env python3
"""tests/e2e/windows_close.py: "Izlaz ?" in the Windows build under Wine: Yes left of No, No
keeps the game going, Yes ends it with exit code 0."""

import time

import harness as h


def scenario(s):
    s.start_game()
    board = h.new_game(s)
    box = h.ask_to_close(s, "alt+F4")
    s.check(box.name == "Confirm", "the question's title is 'Confirm' (got %r)" % box.name)
    s.shot("exit-question", keep=True)
    yes, no = h.question_buttons(s, box)
    s.check(yes[0] + yes[2] <= no[0], "the two buttons stand side by side (%s, %s)" % (yes, no))

    # The right-hand button is No: it keeps the game as it was.
    s.click(*h.centre(no), window=box)
    s.wait_window_gone("Confirm", None, 10)
    time.sleep(0.3)
    kept = s.shot("after-no")
    s.check(s.app.poll() is None, "after No the game still runs")
    s.check(kept.region(h.BOARD) == board.region(h.BOARD), "after No the board is as it was")

    # The left-hand button is Yes: the game ends at once, with exit code 0.
    box = h.ask_to_close(s, "delete-window")
    yes, no = h.question_buttons(s, box)
    s.click(*h.centre(yes), window=box)
    h.expect_exit(s, timeout=20)


if __name__ == "__main__":
    h.run("windows_close", scenario, __doc__)
