#!/usr/bin/env python3
"""tests/e2e/close_question.py: the question "Izlaz ?" before the window closes: No, Esc and N
keep the game as it was while the counter goes on; Yes from the title bar's close button ends it;
and Yes is the left-hand button whichever desktop the session names."""

import subprocess
import time

import harness as h

def counter_now(s):
    return s.shot(record=False).region(h.COUNTER_AREA)


def check_box(s, box, main_frame):
    s.check(box.name == "Confirm", "the question's title is 'Confirm' (got %r)" % box.name)
    def centred(f):
        return abs(f[0] - (h.SCREEN[0] - f[2]) // 2) <= 1 and abs(f[1] - (h.SCREEN[1] - f[3]) // 2) <= 1

    fx, fy, fw, fh = s.settled_frame(box, centred)
    want = ((h.SCREEN[0] - fw) // 2, (h.SCREEN[1] - fh) // 2)
    s.check(abs(fx - want[0]) <= 1 and abs(fy - want[1]) <= 1,
            "the question is centred on the screen, not on the window at %s: its frame at %s, the "
            "centre place %s" % (main_frame[:2], (fx, fy), want))


def answer_keeps_game(s, how, answer, board):
    """Asks to close, keeps the question open for a while, answers it with `answer` and checks
    that the game goes on untouched; returns the board's screenshot afterwards."""
    main_frame = s.frame_of(s.main)
    before = counter_now(s)
    box = h.ask_to_close(s, how)
    check_box(s, box, main_frame)
    # The counter goes on counting under the question.
    s.wait_until(lambda: counter_now(s) != before, 3, "the counter to tick while the question is open (%s)" % how)
    answer(box)
    s.wait_window_gone("Confirm", None, 5)
    time.sleep(0.3)
    shot = s.shot("after-%s" % how)
    s.check(s.find_window("Tesselka", h.CLIENT_SIZE) is not None, "after %s the window is still there" % how)
    s.check(s.app.poll() is None, "after %s the game still runs" % how)
    s.check(shot.region(h.BOARD) == board.region(h.BOARD) and h.is_empty(shot, 49),
            "after %s the board is as it was" % how)
    s.wait_until(lambda: counter_now(s) != shot.region(h.COUNTER_AREA), 3,
                 "the counter to keep counting after %s" % how)
    return shot


def scenario(s):
    main = s.start_game()
    # Away from the screen's centre, so that a question centred on the window would show it.
    s.x("xdotool", "windowmove", main.wid, "40", "30")
    s.wait_until(lambda: s.frame_of(main)[:2] != ((h.SCREEN[0] - 496) // 2, (h.SCREEN[1] - 472) // 2), 5,
                 "the window to move")
    s.refresh_main()
    board = h.new_game(s)

    def click_no(box):
        yes, no = h.question_buttons(s, box)
        s.click(*h.centre(no), window=box)

    board = answer_keeps_game(s, "alt+F4", click_no, board)
    board = answer_keeps_game(s, "alt+F4", lambda box: s.key("Escape"), board)
    board = answer_keeps_game(s, "close-button", lambda box: s.key("n"), board)

    # Still playable: tile 1 goes up into cell 49.
    cell1 = h.cell(board, 1)
    s.click(*h.centre(h.cell_rect(1)))
    board = s.wait_shot(lambda sh: h.cell(sh, 49) == cell1 and h.is_empty(sh, 1), 5,
                        "tile 1 to move up after the answers", label="played-on")

    # A close request as a window manager sends it, answered with Yes: the game ends at once,
    # with exit code 0, and asks nothing more.
    box = h.ask_to_close(s, "delete-window")
    yes, no = h.question_buttons(s, box)
    s.click(*h.centre(yes), window=box)
    h.expect_exit(s)


# The variables by which a session names its desktop, and the values that GNOME (Debian's and
# Ubuntu's), KDE Plasma and Xfce sessions give them. Qt lays out a message box's buttons in the
# order of the desktop it finds there, which for GNOME and Xfce puts No first.
DESKTOP_VARIABLES = ("XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                     "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "KDE_SESSION_VERSION")
DESKTOPS = (
    ("no desktop named", {}),
    ("GNOME", {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_DESKTOP": "gnome", "DESKTOP_SESSION": "gnome"}),
    ("Ubuntu's GNOME", {"XDG_CURRENT_DESKTOP": "ubuntu:GNOME", "XDG_SESSION_DESKTOP": "ubuntu",
                        "DESKTOP_SESSION": "ubuntu"}),
    ("KDE", {"XDG_CURRENT_DESKTOP": "KDE", "XDG_SESSION_DESKTOP": "KDE", "DESKTOP_SESSION": "plasma",
             "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "5"}),
    ("XFCE", {"XDG_CURRENT_DESKTOP": "XFCE", "XDG_SESSION_DESKTOP": "xfce", "DESKTOP_SESSION": "xfce"}),
)


def yes_is_left_on_every_desktop(s):
    """On each desktop: the left-hand button of the exit question ends the game."""
    for desktop, variables in DESKTOPS:
        env = dict.fromkeys(DESKTOP_VARIABLES)
        env.update(variables)
        s.start_game(env=env)
        box = h.ask_to_close(s, "alt+F4")
        left, right = h.question_buttons(s, box)
        s.check(left[0] + left[2] <= right[0], "%s: the two buttons stand side by side (%s, %s)"
                % (desktop, left, right))
        s.click(*h.centre(left), window=box)
        try:
            code = s.app.wait(10)
        except subprocess.TimeoutExpired:
            code = None
        s.check(code == 0, "%s: the left-hand button is Yes and ends the game with exit code 0 (%s)"
                % (desktop, "the game runs on" if code is None else "exit code %s" % code))
        if code is None:
            s.stop_process(s.app)


def scenario_with_desktops(s):
    scenario(s)
    yes_is_left_on_every_desktop(s)


if __name__ == "__main__":
    h.run("close_question", scenario_with_desktops, __doc__)
