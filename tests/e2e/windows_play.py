#!/usr/bin/env python3
"""tests/e2e/windows_play.py: the Windows build played under Wine: a shuffled board of
numbered tiles, a move, "Rešenje" and its dialog with its caption-only title bar, and the three
picture sets."""

import harness as h
import picture_sets as sets


def check_caption_only(s, dialog):
    """The dialog's title bar is a caption alone: no system menu and no minimise, maximise or close
    button. Wine hands a window's frame to the X window manager and writes the window's Windows
    styles into its _MOTIF_WM_HINTS: a caption (WS_CAPTION) as title and border, the system menu
    (WS_SYSMENU, which also brings the close button) and the minimise and maximise boxes as
    decorations of their own."""
    hints = s.motif_hints(dialog)
    decorations = hints[2] if hints and hints[0] & h.MWM_HINTS_DECORATIONS else None
    caption = h.MWM_DECOR_TITLE | h.MWM_DECOR_BORDER
    buttons = h.MWM_DECOR_MENU | h.MWM_DECOR_MINIMIZE | h.MWM_DECOR_MAXIMIZE
    s.check(decorations is not None and decorations & caption == caption and not decorations & buttons,
            "the dialog has a caption and no system menu, minimise, maximise or close button "
            "(_MOTIF_WM_HINTS as Wine writes them: %s)" % (hints,))


def scenario(s):
    s.start_game()
    previous = None
    for name in ("Brojevi", "Zorvela", "Nerimo"):
        if name != "Brojevi":   # the first game runs with the chooser's start-up text
            s.choose_set(name)
        shuffled = h.new_game(s, previous, label="shuffled-" + name)
        covered = [n for n in range(1, 49) if h.is_covered(shuffled, n)]
        s.check(len(covered) == 48 and h.is_empty(shuffled, 49),
                "%s: 48 tiles cover cells 1..48 and cell 49 is empty (not covered: %s)"
                % (name, sorted(set(range(1, 49)) - set(covered))))
        if name == "Brojevi":
            # A click on tile 1, beside the empty cell, moves it up into cell 49.
            tile = h.cell(shuffled, 1)
            s.click(*h.centre(h.cell_rect(1)))
            shuffled = s.wait_shot(lambda sh: h.cell(sh, 49) == tile and h.is_empty(sh, 1), 5,
                                   "tile 1 to move up into cell 49", label="moved")
        dialog = h.solve(s)
        if name == "Brojevi":
            check_caption_only(s, dialog)
        h.close_dialog(s, dialog)
        home = s.shot("home-" + name, keep=True)
        s.check(h.is_empty(home, 49) and len(set(h.board_cells(home)[1:49])) == 48,
                "%s solved: 48 different pieces, cell 49 empty" % name)
        if name == "Brojevi":
            sets.check_numbers_look(s, home)
        elif name == "Nerimo":
            sets.check_nerimo_look(s, home, shuffled)
        else:
            sets.check_whole_picture(s, name, home, shuffled)
        previous = home

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s, timeout=20)


if __name__ == "__main__":
    h.run("windows_play", scenario, __doc__)
