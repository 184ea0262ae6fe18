#!/usr/bin/env python3
"""tests/e2e/completion_dialog.py: "Rešenje" and the dialog "Slagalica kompletna !": where it
opens, what it shows, the keys and clicks that it ignores, and its OK."""

import collections
import time

import harness as h


def check_dialog(s, dialog, what):
    main_frame = s.frame_of(s.main)
    frame = s.frame_of(dialog)
    s.check(dialog.name == "Tesselka", "%s: the dialog's title is 'Tesselka' (got %r)" % (what, dialog.name))
    s.check(dialog.size == h.DIALOG_SIZE, "%s: the dialog's client area is 287 x 121 (got %d x %d)"
            % ((what,) + dialog.size))
    s.check((frame[0] - main_frame[0], frame[1] - main_frame[1]) == (100, 150),
            "%s: the dialog's frame opens 100 pixels right of and 150 below the main window's frame "
            "(main frame at %s, dialog frame at %s)" % (what, main_frame[:2], frame[:2]))
    # The program asks for a caption without buttons; openbox still adds its own minimise and
    # close buttons (dialog_frame.py covers them), and its close must then act as OK does (see
    # the end of this test).
    hints = s.motif_hints(dialog)
    s.check(hints == h.CAPTION_ONLY_HINTS,
            "%s: the dialog asks for a border and a caption and to be moved, nothing else "
            "(_MOTIF_WM_HINTS %s, expected %s)" % (what, hints, h.CAPTION_ONLY_HINTS))

    view = s.shot("dialog-" + what.replace(" ", "-")).at(dialog.origin)
    whole = (0, 0) + h.DIALOG_SIZE
    colours = collections.Counter(view.pixels(whole))
    s.check(colours[h.BACKGROUND] >= 0.7 * h.DIALOG_SIZE[0] * h.DIALOG_SIZE[1],
            "%s: the dialog's background is RGB(0, 64, 128) (%s)" % (what, colours.most_common(3)))
    yellow = view.bounds(whole, h.is_yellow)
    mx, my, mw, mh = h.DIALOG_MESSAGE
    s.check(yellow is not None and view.count(h.DIALOG_MESSAGE, h.is_yellow) >= 300
            and yellow[0] >= mx - 1 and yellow[1] >= my - 1 and yellow[2] <= mx + mw and yellow[3] <= my + mh,
            "%s: the yellow message fills its place at (42, 24), 215 x 24 (yellow pixels span %s)" % (what, yellow))
    s.check(yellow is not None and yellow[2] - yellow[0] >= 180,
            "%s: the message is as wide as 'Slagalica kompletna !' (%s)" % (what, yellow))
    lime = view.bounds(whole, h.is_lime)
    ox, oy, ow, oh = h.DIALOG_OK
    s.check(lime is not None and lime[0] >= ox and lime[2] < ox + ow and lime[1] >= oy and lime[3] < oy + oh
            and view.count(h.DIALOG_OK, h.is_lime) >= 40,
            "%s: a lime 'OK' stands in its place at (90, 82), 109 x 28 (lime pixels span %s)" % (what, lime))
    return view


def visible_cells(s, dialog):
    """The cells of the main window that the dialog's frame leaves uncovered."""
    dx, dy, dw, dh = s.frame_of(dialog)
    ox, oy = s.refresh_main().origin
    out = []
    for n in range(1, 50):
        x, y, w, hh = h.cell_rect(n)
        x, y = x + ox, y + oy
        if x + w <= dx or x >= dx + dw or y + hh <= dy or y >= dy + dh:
            out.append(n)
    return out


def scenario(s):
    main = s.start_game()
    board = h.new_game(s)
    zeros = board.region(h.COUNTER_AREA)
    # Let the counter leave "000", so that a frozen counter can be told from a reset one.
    s.wait_until(lambda: s.shot(record=False).region(h.COUNTER_AREA) != zeros, 5, "the first tick")

    dialog = h.solve(s)
    solved_counter = s.shot("dialog-open").region(h.COUNTER_AREA)
    check_dialog(s, dialog, "first completion")
    s.check(s.active_window() == dialog.wid, "the dialog is the active window")

    # Enter and Esc do nothing.
    for key in ("Return", "Escape", "space"):
        s.key(key)
    time.sleep(0.8)
    s.check(s.find_window("Tesselka", h.DIALOG_SIZE) is not None, "Enter, Esc and space leave the dialog open")

    # The main window takes no input: a tile, "Nova Igra" and its close button do nothing.
    under = s.shot("under-dialog")
    s.click(*h.centre(h.cell_rect(1)))
    s.click(*h.centre(h.NEW_GAME))
    fx, fy, fw, _ = s.frame_of(main)
    s.x("xdotool", "mousemove", str(fx + fw - 11), str(fy + 10), "click", "1")
    time.sleep(1.0)
    after = s.shot("clicked-under-dialog")
    s.check(s.find_window("Confirm") is None, "the main window's close button does not ask 'Izlaz ?' "
            "while the dialog shows")
    s.check(s.find_window("Tesselka", h.DIALOG_SIZE) is not None, "clicks on the main window leave the dialog open")
    s.check(h.cell(after, 1) == h.cell(under, 1) and h.is_empty(after, 49),
            "a click on tile 1 moves nothing while the dialog shows")
    visible = visible_cells(s, dialog)
    changed = [n for n in visible if h.cell(after, n) != h.cell(under, n)]
    s.check(len(visible) >= 10 and not changed, "a click on 'Nova Igra' starts no game while the dialog shows "
            "(cells that changed: %s, of %d in sight)" % (changed, len(visible)))
    s.check(after.region(h.COUNTER_AREA) == solved_counter, "the counter stopped when the dialog opened")

    # OK closes it; the main window is active again, with the solved board and the counter still.
    h.close_dialog(s, dialog)
    s.wait_until(lambda: s.active_window() == main.wid, 5, "the main window to be active again")
    time.sleep(1.2)
    closed = s.shot("after-ok")
    s.check(closed.region(h.COUNTER_AREA) == solved_counter, "the counter stays stopped after OK")
    s.check(h.is_empty(closed, 49) and all(h.is_covered(closed, n) for n in range(1, 49)),
            "after OK the board shows the solved picture")
    s.check(closed.region(h.BOARD) != board.region(h.BOARD), "the solved board differs from the shuffled one")
    s.check(s.app.poll() is None, "closing the dialog does not end the game")

    # Wherever the main window stands, the dialog keeps its offset.
    s.x("xdotool", "windowmove", main.wid, "20", "10")
    s.wait_until(lambda: s.frame_of(main)[:2] != s.frame_of(dialog)[:2] and s.refresh_main().x < 200, 5,
                 "the main window to move")
    dialog = h.solve(s)
    check_dialog(s, dialog, "after moving the window")
    h.close_dialog(s, dialog)

    # Near the screen's lower right corner the dialog opens partly off the screen: nothing
    # moves it back.
    s.x("xdotool", "windowmove", main.wid, "900", "750")
    s.wait_until(lambda: s.refresh_main().x > 800, 5, "the main window to move to the lower right")
    dialog = h.solve(s)
    check_dialog(s, dialog, "near the screen's corner")
    frame = s.frame_of(dialog)
    s.check(frame[0] + frame[2] > h.SCREEN[0] or frame[1] + frame[3] > h.SCREEN[1],
            "near the screen's corner the dialog reaches beyond the screen (frame %s)" % (frame,))

    # A close request from the window manager ends the dialog as OK does: no question, and the
    # game goes on.
    s.send_close_request(dialog)
    s.wait_window_gone("Tesselka", h.DIALOG_SIZE, 5)
    time.sleep(0.5)
    s.check(s.find_window("Confirm") is None, "closing the dialog through the window manager asks nothing")
    s.check(s.app.poll() is None and s.find_window("Tesselka", h.CLIENT_SIZE) is not None,
            "closing the dialog through the window manager does not end the game")

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("completion_dialog", scenario, __doc__)
