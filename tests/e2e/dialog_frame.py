#!/usr/bin/env python3
"""tests/e2e/dialog_frame.py: the completion dialog's frame under one window manager
(--window-manager openbox, metacity or xfwm4): the caption-only frame it asks for and what the
window manager offers on it, a minimised dialog and the game coming back from it, and the board's
controls staying painted inside the main window (no native windows of their own)."""

import time

import harness as h

# What each window manager makes of the caption-only request: the actions it must not offer on
# the dialog. metacity honours the hints in full; xfwm4 keeps its close action (Alt+F4, which
# ends the dialog as OK does) and its roll-up button; openbox keeps its window menu, minimise
# and close buttons whatever a window asks for, and offers neither resizing nor maximising on a
# window of fixed size.
REFUSED_ACTIONS = {
    "metacity": {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE", "CLOSE"},
    "xfwm4": {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"},
    "openbox": {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"},
}


def check_still_modal(s, dialog, what):
    """The main window takes no click while the dialog is up: tile 1, beside the empty cell 49 of
    the solved board, stays where it is."""
    s.click(*h.centre(h.cell_rect(1)))
    time.sleep(0.5)
    shot = s.shot("clicked-under-dialog-" + what.replace(" ", "-"))
    s.check(h.is_empty(shot, 49) and h.is_covered(shot, 1),
            "%s: a click on tile 1 moves nothing while the dialog shows" % what)
    s.check(s.is_viewable(dialog), "%s: the dialog is still shown" % what)


def minimise_and_bring_back(s, dialog, minimised):
    """Asks the window manager to minimise `minimised` (the dialog or the main window), as a task
    bar or a window menu does, then activates the main window as a task bar does: the game comes
    back whole, the dialog on top, active and still modal."""
    what = "the dialog" if minimised is dialog else "the main window"
    s.x("xdotool", "windowminimize", minimised.wid)
    time.sleep(1.0)
    if s.is_viewable(dialog):
        s.note("%s does not minimise the dialog when %s is minimised" % (s.window_manager_name, what))
        s.check(s.is_viewable(s.main) or minimised is s.main, "the main window stays shown with the dialog")
        if not s.is_viewable(s.main):
            s.x("xdotool", "windowactivate", s.main.wid, check=False)
    else:
        # A game that still shows its main window, dead to every click, with no dialog in sight
        # would leave the player no way on: the two go together.
        s.wait_until(lambda: not s.is_viewable(s.main), 5, "the main window to be minimised with the dialog")
        s.note("%s minimises the dialog and the main window together when %s is minimised"
               % (s.window_manager_name, what))
        s.x("xdotool", "windowactivate", s.main.wid, check=False)
    s.wait_until(lambda: s.is_viewable(s.main) and s.is_viewable(dialog), 5,
                 "the main window and the dialog to come back after %s was minimised" % what)
    s.wait_until(lambda: s.active_window() == dialog.wid, 5, "the dialog to be the active window",
                 explain=lambda: s.focus_report(s.main, dialog))
    stacking = s.stacking()
    main_id, dialog_id = int(s.main.wid, 0), int(dialog.wid, 0)
    s.check(main_id in stacking and dialog_id in stacking
            and stacking.index(dialog_id) > stacking.index(main_id),
            "the dialog stands above the main window (stacking, bottom up: %s)" % [hex(w) for w in stacking])
    h.open_dialog(s)  # drawn again where it was
    check_still_modal(s, dialog, "after %s came back" % what)


def scenario(s):
    s.start_game()
    h.new_game(s)
    before = s.window_count()
    s.check(s.window_count(s.main) == 0, "before the dialog the main window holds no window of its own")

    dialog = h.solve(s)
    s.shot("dialog-frame-" + s.window_manager_name, keep=True)
    hints = s.motif_hints(dialog)
    s.check(hints == h.CAPTION_ONLY_HINTS,
            "the dialog asks for a border and a caption and to be moved, nothing else "
            "(_MOTIF_WM_HINTS %s, expected %s)" % (hints, h.CAPTION_ONLY_HINTS))
    allowed = s.allowed_actions(dialog)
    s.note("%s offers on the dialog: %s" % (s.window_manager_name, ", ".join(sorted(allowed))))
    refused = REFUSED_ACTIONS[s.window_manager_name]
    s.check(not allowed & refused, "%s offers none of %s on the dialog (it offers %s)"
            % (s.window_manager_name, sorted(refused), sorted(allowed)))
    s.check(s.window_count(s.main) == 0 and s.window_count(dialog) == 0,
            "while the dialog shows, the main window and the dialog hold no window of their own "
            "(main window: %d, dialog: %d)" % (s.window_count(s.main), s.window_count(dialog)))

    # Minimised with the dialog up, from either window, and brought back; the next completion's
    # dialog then opens in sight, not minimised as the last one was.
    minimise_and_bring_back(s, dialog, dialog)
    h.close_dialog(s, dialog)
    s.wait_until(lambda: s.active_window() == s.main.wid, 5, "the main window to be active again")
    dialog = h.solve(s)
    minimise_and_bring_back(s, dialog, s.main)
    h.close_dialog(s, dialog)
    s.wait_until(lambda: s.active_window() == s.main.wid, 5, "the main window to be active again")

    # Every cell and tile is still drawn inside the main window; the display holds the windows
    # it held before, and the dialog's own, kept hidden for the next completion.
    after = s.window_count()
    s.check(s.window_count(s.main) == 0, "after the dialog the main window holds no window of its own "
            "(it holds %d)" % s.window_count(s.main))
    s.check(after == before + 1, "the display holds as many windows after the dialog as before it, "
            "and the dialog's (before %d, after %d)" % (before, after))

    # Closed from the window manager the dialog ends as OK does, and leaves nothing behind.
    dialog = h.solve(s)
    s.send_close_request(dialog)
    s.wait_window_gone("Tesselka", h.DIALOG_SIZE, 5)
    time.sleep(0.5)
    s.check(s.find_window("Confirm") is None, "closing the dialog through the window manager asks nothing")
    s.check(s.app.poll() is None, "closing the dialog through the window manager does not end the game")
    s.check(s.window_count() == after, "a second dialog leaves the display's windows as the first did "
            "(%d, then %d)" % (after, s.window_count()))

    h.ask_to_close(s, how="delete-window")
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("dialog_frame", scenario, __doc__)
