#!/usr/bin/env python3
"""tests/e2e/late_placement.py: the game's windows where its rules place them under a window
manager that is slow to place a window as it maps it, as one on a busy machine is
(`late_window_manager.py`): framed at once, placed and kept on the screen a second later. The
main window is centred, and the completion dialog opens 100 pixels right of and 150 below the
main window's frame also near the screen's corner, where the window manager first puts it on
the screen, the first time and when it is shown again."""

import time

import harness as h
import late_window_manager

HOLD = 1.0  # seconds from framing a window to placing it


def frame_settles(s, window, corner, what):
    """Waits for the frame of `window` to stand at `corner` and checks that it stays there."""
    try:
        s.wait_until(lambda: s.frame_of(window)[:2] == corner, HOLD + 3, "%s to stand at %s" % (what, corner))
    except h.Failure:
        pass  # told by the check below
    time.sleep(0.5)
    frame = s.frame_of(window)
    s.check(frame[:2] == corner, "%s stands at %s once the window manager has placed it (its frame: %s)"
            % (what, corner, frame))
    return frame


def scenario(s):
    wm = late_window_manager.LateWindowManager(s.display, HOLD)
    wm.start()
    main = s.start_game()
    width, height = s.frame_of(main)[2:]
    frame_settles(s, main, ((h.SCREEN[0] - width) // 2, (h.SCREEN[1] - height) // 2),
                  "the main window's frame, centred on the screen,")
    h.new_game(s)

    s.x("xdotool", "windowmove", main.wid, "900", "750")
    s.wait_until(lambda: s.refresh_main().x > 800, 5, "the main window to move to the lower right")
    main_frame = s.frame_of(main)
    corner = (main_frame[0] + 100, main_frame[1] + 150)
    for when in ("first", "shown again"):
        mapped = len(wm.mapped)
        dialog = h.solve(s, timeout=HOLD + 10)
        s.check(len(wm.mapped) > mapped and wm.mapped[-1][0] == int(dialog.wid, 0)
                and wm.mapped[-1][1] != corner,
                "%s: the window manager put the dialog elsewhere as it mapped it (%s)" % (when, wm.mapped[mapped:]))
        frame = frame_settles(s, dialog, corner, "%s: the dialog's frame, 100 right of and 150 below the main "
                              "window's," % when)
        s.check(frame[0] + frame[2] > h.SCREEN[0] or frame[1] + frame[3] > h.SCREEN[1],
                "%s: near the screen's corner the dialog reaches beyond the screen (frame %s)" % (when, frame))
        h.close_dialog(s, dialog)

    h.ask_to_close(s, how="delete-window")
    s.key("y")
    h.expect_exit(s)
    wm.stop()


if __name__ == "__main__":
    h.run("late_placement", scenario, __doc__, window_manager=False)
