#!/usr/bin/env python3
"""tests/e2e/log_off.py: the game in a desktop session with a session manager. A log-off asks
"Izlaz ?": No refuses it; a Yes to a log-off that is then called off leaves every later close
asking; a Yes to a log-off that goes ahead ends the game with exit code 0 and no second question,
also while the completion dialog is open."""

import time

import harness as h
from session_manager import SessionManager


def log_off_question(s, sm, what):
    """Starts a log-off and waits for the game to ask; returns the question's (Yes, No) buttons
    and its Window."""
    saves = len(sm.saves_done)
    sm.end_session()
    box = h.wait_for_question(s)
    yes, no = h.question_buttons(s, box)
    s.check(sm.interact_requests > 0, "%s: the game asked the session manager before asking the player" % what)
    return yes, no, box, saves


def answer(s, sm, box, button, saves, what):
    s.click(*h.centre(button), window=box)
    s.wait_window_gone("Confirm", None, 5)
    s.wait_until(lambda: len(sm.saves_done) > saves, 5, "the game to tell the session manager it is done (%s)" % what)


def no_question_shows(s, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if s.find_window("Confirm") is not None:
            return False
        if s.app.poll() is not None:
            return True
        time.sleep(0.05)
    return True


def scenario(s):
    sm = SessionManager()
    try:
        s.start_game(env={"SESSION_MANAGER": sm.address})
        s.wait_until(lambda: sm.registered, 10, "the game to register with the session manager")
        board = h.new_game(s)

        # No: the log-off is refused, and the game goes on.
        yes, no, box, saves = log_off_question(s, sm, "the first log-off")
        answer(s, sm, box, no, saves, "No")
        s.check(sm.interactions_done[-1] is True and sm.saves_done[-1] is False,
                "after No the game calls the log-off off (interactions %s, saves %s)"
                % (sm.interactions_done, sm.saves_done))
        time.sleep(0.3)
        s.check(s.app.poll() is None, "after No to the log-off the game still runs")

        # Yes, and then another program calls the log-off off: the game lives on, and a close of
        # the player's asks again.
        yes, no, box, saves = log_off_question(s, sm, "the second log-off")
        answer(s, sm, box, yes, saves, "Yes")
        s.check(sm.saves_done[-1] is True and not sm.interactions_done[-1],
                "after Yes the game lets the log-off go ahead (interactions %s, saves %s)"
                % (sm.interactions_done, sm.saves_done))
        sm.cancel_end()
        time.sleep(0.5)
        s.check(s.app.poll() is None, "a log-off that was called off leaves the game running")
        after = s.shot("after-cancelled-log-off")
        s.check(after.region(h.BOARD) == board.region(h.BOARD), "the board is as it was before the log-off")
        # The close request as the window manager sends it for Alt+F4 or the close button: by
        # its key binding the request would go only to a window the window manager has focused,
        # and on a loaded machine it has been seen to have none focused here (the main window's
        # title inactive), so that no request reached the game at all.
        s.send_close_request(s.main)
        s.wait_until(lambda: s.find_window("Confirm") is not None or s.app.poll() is not None, 10,
                     "the game to ask or to end after a close request")
        s.require(s.app.poll() is None, "a close request after a cancelled log-off asks \"Izlaz ?\" "
                  "instead of ending the game (exit code %s)" % s.app.poll())
        box = h.wait_for_question(s)
        yes, no = h.question_buttons(s, box)
        s.click(*h.centre(no), window=box)
        s.wait_window_gone("Confirm", None, 5)
        time.sleep(0.3)
        s.check(s.app.poll() is None, "after No to the close request the game still runs")

        # Yes, and the log-off goes ahead: the game ends at once, without a second question.
        yes, no, box, saves = log_off_question(s, sm, "the third log-off")
        answer(s, sm, box, yes, saves, "Yes")
        sm.die()
        s.check(no_question_shows(s, 10), "a log-off that goes ahead asks no second question")
        h.expect_exit(s)

        # The same, with the completion dialog open: its own event loop ends as well.
        sm.registered = False
        s.start_game(env={"SESSION_MANAGER": sm.address}, name="tesselka-dialog")
        s.wait_until(lambda: sm.registered, 10, "the second game to register with the session manager")
        h.new_game(s)
        h.solve(s)
        yes, no, box, saves = log_off_question(s, sm, "a log-off under the completion dialog")
        answer(s, sm, box, yes, saves, "Yes under the completion dialog")
        sm.die()
        s.check(no_question_shows(s, 10), "a log-off under the completion dialog asks no second question")
        h.expect_exit(s, timeout=5)
    finally:
        sm.stop()


if __name__ == "__main__":
    h.run("log_off", scenario, __doc__)
