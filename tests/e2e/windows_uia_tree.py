#!/usr/bin/env python3
"""tests/e2e/windows_uia_tree.py: the Windows build's tree under Wine, read through UI Automation as
Narrator and NVDA read it (IUIAutomation::ElementFromHandle and a tree walk): what every control
says it is before a game, the board after "Nova Igra" and after a move, each tile where the screen
shows it, the completion dialog, and the keyboard focus on the chooser alone. Skipped where Wine
gives no UI Automation client (Wine 8)."""

import harness as h
import windows_uia as uia


def check_start(s, board):
    root = board.root
    s.check(root.name == "Tesselka" and root.rect == uia.screen_rect(s, (0, 0) + h.CLIENT_SIZE),
            "the root is the window 'Tesselka' with the client area's bounds on the screen (%r, %s)"
            % (root.name, root.rect))
    s.check(board.empty_cells() == set(range(1, 50)) and all(not c.offscreen for c in board.cells.values()),
            "before the first game the 49 cells show and say they are empty")
    astray = [n for n, c in board.cells.items() if c.rect != uia.screen_rect(s, h.cell_rect(n))]
    s.check(not astray, "each cell has its bounds on the screen (not so: %s)" % astray)
    s.check(all(not t.enabled and t.offscreen and t.description == "" for t in board.tiles.values()),
            "before the first game the 48 tiles are buttons that are disabled, off the screen and stand nowhere")
    s.check(board.new_game.enabled and not board.solve.enabled,
            "'Nova Igra' is an enabled button, 'Rešenje' a disabled one until the first game")
    s.check([c.name for c in board.counter] == ["000"], "one text says it is the seconds counter, and it reads "
            "'000' (%s)" % [c.name for c in board.counter])
    field = [e for e in board.elements if e.type == uia.EDIT]
    s.check(len(field) == 1 and field[0].depth == board.chooser.depth + 1,
            "the chooser, named by its caption, holds its edit field (%s)" % field)
    s.note("the chooser's field's value as this Wine's client reads it: %s" % (field[0].properties["value"]
                                                                            if field else None))


def check_focus_rule(s, board, what):
    takers = sorted((e.type, e.name) for e in board.elements[1:] if e.focusable)
    s.check(takers == [(uia.COMBO_BOX, "Slagalica:"), (uia.EDIT, "")],
            "%s: only the chooser and its field take the keyboard focus (%s)" % (what, takers))


def scenario(s):
    reason = uia.no_client(s)
    if reason:
        uia.skip(s, reason)
        return
    s.start_game()
    board = uia.main_board(s, uia.trees(s))
    check_start(s, board)
    check_focus_rule(s, board, "start")

    # A new game by a click: the tree tells the board the screen shows.
    shuffled = h.new_game(s)
    board = uia.main_board(s, uia.trees(s))
    placed, hole = uia.check_board(s, board, "new game")
    s.check(hole == 49 and placed[1] == 1 and board.solve.enabled,
            "the new game leaves cell 49 empty with tile 1 on cell 1, and enables 'Rešenje'")

    # A move by a click: tile 1 goes up into cell 49, and the tree follows.
    s.click(*h.centre(h.cell_rect(1)))
    moved = s.wait_shot(lambda sh: h.is_empty(sh, 1) and h.cell(sh, 49) == h.cell(shuffled, 1), 5,
                        "tile 1 to move up into cell 49", label="moved")
    board = uia.main_board(s, uia.trees(s))
    after, hole = uia.check_board(s, board, "after the move")
    s.check(hole == 1 and after == {**placed, 1: 49}, "after the move tile 1 says it stands on cell 49, "
            "cell 1 says it is empty, and no other tile moved")
    check_focus_rule(s, board, "in a game")

    # "Rešenje": the dialog is a window of its own in the tree, with its message and OK.
    dialog = h.solve(s)
    all_trees = uia.trees(s)
    dialogs = [t for t in all_trees if t[0].rect and t[0].rect[2:] == h.DIALOG_SIZE]
    s.require(len(dialogs) == 1, "the completion dialog is one of the trees (roots %s)"
              % [(t[0].name, t[0].rect) for t in all_trees])
    content = [(e.type, e.name, e.focusable) for e in dialogs[0][1:]]
    s.check(sorted(content) == [(uia.BUTTON, "OK", False), (uia.TEXT, "Slagalica kompletna !", False)],
            "the dialog holds the text 'Slagalica kompletna !' and the button OK, neither taking the focus "
            "(%s)" % content)
    h.close_dialog(s, dialog)
    solved = s.wait_shot(lambda sh: all(h.is_covered(sh, n) for n in range(1, 49)) and h.is_empty(sh, 49), 5,
                         "the solved board", label="solved")
    board = uia.main_board(s, uia.trees(s))
    home, _ = uia.check_board(s, board, "solved")
    s.check(all(home[t] == t for t in home), "after 'Rešenje' every tile says it stands on its home cell")
    # What the tiles said during the game, against the pictures: each tile's picture stood on the
    # cell its description named.
    shown = h.arrangement(moved, h.board_cells(solved))
    wrong = [t for t, c in after.items() if shown[c] != t]
    s.check(not wrong, "during the game each tile's picture stood on the cell its description named (wrong for "
            "tiles %s)" % wrong)

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s, timeout=20)


if __name__ == "__main__":
    uia.run("windows_uia_tree", scenario, __doc__)
