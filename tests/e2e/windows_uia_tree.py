#!/usr/bin/env python3
"""tests/e2e/windows_uia_tree.py: the Windows build's tree under Wine, read through UI Automation as
Narrator and NVDA read it (IUIAutomation::ElementFromHandle and a tree walk): what every control
says it is before a game, the board cell by cell after "Nova Igra" and after a move, each tile where
the screen shows it and no tile of its own in the tree, the messages read out, the completion
dialog, no control of which takes the keyboard focus, the focus on the chooser alone in the main
window, and the bounds at 192 dots per inch. Skipped where Wine gives no UI Automation client
(Wine 8)."""

import os

import harness as h
import windows_uia as uia

# Windows' scaling of 200 %, as a player sets it on a screen of many pixels.
SCALED_DPI = 192


def check_start(s, board):
    root = board.root
    s.check(root.name == "Tesselka" and root.rect == uia.screen_rect(s, (0, 0) + h.CLIENT_SIZE),
            "the root is the window 'Tesselka' with the client area's bounds on the screen (%r, %s)"
            % (root.name, root.rect))
    uia.check_contents(s, board, "start")
    s.check(board.empty_cells() == set(range(1, 50)) and not any(c.enabled for c in board.cells.values()),
            "before the first game the 49 cells are buttons that say they are empty, and none takes a Press")
    astray = [n for n, c in board.cells.items() if c.offscreen or c.rect != uia.screen_rect(s, h.cell_rect(n))]
    s.check(not astray, "each cell shows, with its bounds on the screen (not so: %s)" % astray)
    s.check(board.new_game.enabled and not board.solve.enabled,
            "'Nova Igra' is an enabled button, 'Rešenje' a disabled one until the first game")
    s.check([c.name for c in board.counter] == ["000"], "one text says it is the seconds counter, and it reads "
            "'000' (%s)" % [c.name for c in board.counter])
    field = [e for e in board.elements if e.type == uia.EDIT]
    s.note("the chooser's field's value as this Wine's client reads it: %s"
           % [e.properties["value"] for e in field])


def focus_holders(tree):
    return sorted((e.type, e.name) for e in tree if e.properties["focused"] == "1")


def check_main_focus(s, board, what):
    """In the main window only the chooser and its field take the keyboard focus, and while the
    window is active they hold it."""
    takers = sorted((e.type, e.name) for e in board.elements[1:] if e.focusable)
    chooser = [(uia.COMBO_BOX, "Slagalica:"), (uia.EDIT, "")]
    s.check(takers == chooser, "%s: only the chooser and its field take the keyboard focus (%s)" % (what, takers))
    holders = focus_holders(board.elements)
    s.check(holders == sorted(chooser + [(uia.WINDOW, "Tesselka")]),
            "%s: the active main window's focus is on the chooser and its field (%s)" % (what, holders))


def check_dialog(s, dialog, all_trees):
    """The completion dialog is a window of its own in the tree, named by its message, with its
    message and OK, where the screen shows them. No control of it takes the keyboard focus: the
    active dialog window holds it, and nothing in the main window does. (Qt's bridge says that
    every active window holds the focus, so the tree does not tell whether the dialog took it
    itself or merely is active; the AT-SPI test tells.)"""
    dialogs = [t for t in all_trees if t[0].rect and t[0].rect[2:] == h.DIALOG_SIZE]
    s.require(len(dialogs) == 1, "the completion dialog is one of the trees (roots %s)"
              % [(t[0].name, t[0].rect) for t in all_trees])
    tree = dialogs[0]
    root = tree[0]
    s.check(root.type == uia.WINDOW and root.name == "Slagalica kompletna !"
            and root.rect == (dialog.x, dialog.y) + h.DIALOG_SIZE,
            "the dialog is the window 'Slagalica kompletna !' with its client area's bounds on the screen (%r, %s, "
            "on the screen at %d,%d)" % (root.name, root.rect, dialog.x, dialog.y))
    content = sorted((e.depth, e.type, e.name, e.enabled) for e in tree[1:])
    s.check(content == [(1, uia.BUTTON, "OK", True), (1, uia.TEXT, "Slagalica kompletna !", True)],
            "the dialog holds the text 'Slagalica kompletna !' and the enabled button OK, and nothing else (%s)"
            % content)
    ok = [e for e in tree if e.name == "OK"]
    s.check(ok and ok[0].rect == (dialog.x + h.DIALOG_OK[0], dialog.y + h.DIALOG_OK[1]) + h.DIALOG_OK[2:],
            "OK has its bounds on the screen (%s)" % [e.rect for e in ok])
    takers = [e.name for e in tree[1:] if e.focusable]
    s.check(not takers, "no control of the dialog takes the keyboard focus (%s)" % takers)
    s.check(focus_holders(tree) == [(uia.WINDOW, "Slagalica kompletna !")],
            "the active dialog window holds the keyboard focus (%s)" % focus_holders(tree))
    others = [focus_holders(t) for t in all_trees if t is not tree]
    s.check(others == [[]], "nothing in the main window holds the focus while the dialog is active (%s)" % others)


def check_scaled(s):
    """At 192 dots per inch Windows shows the window twice as large, and UI Automation gives the
    controls' bounds in the screen's pixels: Qt's bridge scales them itself, and the game adds
    nothing on Windows."""
    reg = os.path.join(s.tmp, "dpi.reg")
    with open(reg, "w", encoding="utf-16") as f:
        f.write("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_CONFIG\\Software\\Fonts]\r\n"
                "\"LogPixels\"=dword:%08x\r\n" % SCALED_DPI)
    s.require(s.wine_tool("regedit", "/S", s.windows_path(reg)) == 0, "regedit sets %d dots per inch" % SCALED_DPI)
    s.wineserver("-w")
    size = (2 * h.CLIENT_SIZE[0], 2 * h.CLIENT_SIZE[1])
    # The game started anew, as the session's game, without waiting for a window of the usual size.
    s.app = s.start_process("tesselka-scaled", [s.wine, s.exe], s.base_env())
    window = s.wait_for_window("Tesselka", size, 30)
    board = uia.main_board(s, uia.trees(s), size)
    x, y = board.root.rect[:2]

    def scaled(rect):
        return (x + 2 * rect[0], y + 2 * rect[1], 2 * rect[2], 2 * rect[3])

    astray = {n: c.rect for n, c in board.cells.items() if c.rect != scaled(h.cell_rect(n))}
    astray.update({e.name: e.rect for e, rect in ((board.new_game, h.NEW_GAME), (board.solve, h.SOLVE))
                   if e.rect != scaled(rect)})
    s.check(not astray, "at %d dots per inch the window is %d x %d on the screen, and each cell and command has "
            "twice its bounds in the window (not so: %s)" % (SCALED_DPI, size[0], size[1], astray))
    s.note("at %d dots per inch UI Automation puts the window at %d,%d; the screen shows it at %d,%d"
           % (SCALED_DPI, x, y, window.x, window.y))


def scenario(s):
    reason = uia.no_client(s)
    if reason:
        uia.skip(s, reason)
        return
    s.start_game(env=uia.MESSAGE_LOG)
    qt = uia.qt_version(s)
    board = uia.main_board(s, uia.trees(s))
    check_start(s, board)
    check_main_focus(s, board, "start")

    # A new game by a click: the tree tells the board the screen shows, cell by cell, and the
    # message names the empty cell and the one tile that may move.
    mark = uia.log_mark(s)
    shuffled = h.new_game(s)
    board = uia.check_read_out(s, mark, qt, "Nova igra, prazno je polje 49: dole 1", "new game")
    # Before Qt 6.8 the message is the window's message element, there from the first message on.
    messages = 1 if qt < (6, 8) else 0
    uia.check_contents(s, board, "new game", messages)
    placed, hole = uia.check_board(s, board, "new game")
    s.check(hole == 49 and placed[1] == 1 and board.solve.enabled,
            "the new game leaves cell 49 empty with tile 1 on cell 1, and enables 'Rešenje'")

    # A move by a click: tile 1 goes up into cell 49, the cells follow, and the message names the
    # tiles beside cell 1 now.
    mark = uia.log_mark(s)
    s.click(*h.centre(h.cell_rect(1)))
    moved = s.wait_shot(lambda sh: h.is_empty(sh, 1) and h.cell(sh, 49) == h.cell(shuffled, 1), 5,
                        "tile 1 to move up into cell 49", label="moved")
    expected = {**placed, 1: 49}
    board = uia.check_read_out(s, mark, qt, "Pločica 1 na polju 49, pripada polju 1, "
                               + uia.empty_cell_message(expected, 1), "after the move")
    uia.check_contents(s, board, "after the move", messages)
    after, hole = uia.check_board(s, board, "after the move")
    s.check(hole == 1 and after == expected, "after the move cell 49 holds tile 1, cell 1 says it is empty, and no "
            "other tile moved")
    check_main_focus(s, board, "in a game")

    # "Rešenje": the dialog is a window of its own in the tree, which holds the focus while active.
    dialog = h.solve(s)
    check_dialog(s, dialog, uia.trees(s))
    h.close_dialog(s, dialog)
    solved = s.wait_shot(lambda sh: all(h.is_covered(sh, n) for n in range(1, 49)) and h.is_empty(sh, 49), 5,
                         "the solved board", label="solved")
    # What the cells said during the game, against the pictures: each tile's picture stood on the
    # cell that named it.
    home_pictures = h.board_cells(solved)
    for shot, told, what in ((shuffled, placed, "the new game"), (moved, after, "the move")):
        shown = h.arrangement(shot, home_pictures)
        wrong = {t: c for t, c in told.items() if shown[c] != t}
        s.check(not wrong, "after %s each tile's picture stood on the cell that named it (not so for tile: cell %s)"
                % (what, wrong))
    all_trees = uia.trees(s)
    s.check(len(all_trees) == 1, "after OK Windows shows the main window alone (roots %s)"
            % [(t[0].name, t[0].rect) for t in all_trees])
    board = uia.main_board(s, all_trees)
    uia.check_contents(s, board, "solved", messages)
    home, _ = uia.check_board(s, board, "solved")
    s.check(all(home[t] == t for t in home), "after 'Rešenje' every cell says its tile stands at home")
    check_main_focus(s, board, "after the dialog")

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s, timeout=20)
    check_scaled(s)


if __name__ == "__main__":
    uia.run("windows_uia_tree", scenario, __doc__)
