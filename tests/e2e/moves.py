#!/usr/bin/env python3
"""tests/e2e/moves.py: clicks on tiles: which tiles move into the empty cell and which do not,
a double click, another mouse button, and play on from a board that "Rešenje" solved."""

import time

import harness as h


class Board:
    """What the test expects on every cell: the picture of a tile (bytes) or None for empty."""

    def __init__(self, shot):
        self.cells = h.board_cells(shot)
        self.empty = 49

    def slide(self, n):
        """The tile on cell n moves into the empty cell."""
        self.cells[self.empty], self.cells[n] = self.cells[n], None
        self.empty = n


def compare(s, board, shot, what):
    wrong = []
    for n in range(1, 50):
        want = board.cells[n]
        if want is None:
            ok = h.is_empty(shot, n)
        else:
            ok = h.cell(shot, n) == want
        if not ok:
            wrong.append(n)
    return s.check(not wrong, "%s: the board is as expected (cells that differ: %s)" % (what, wrong))


def settled(board):
    """A screenshot predicate: the board shows what `board` expects."""
    def test(shot):
        for n in range(1, 50):
            want = board.cells[n]
            if want is None:
                if not h.is_empty(shot, n):
                    return False
            elif h.cell(shot, n) != want:
                return False
        return True
    return test


def play(s, board, refused, allowed, what):
    """Clicks every cell in `refused`, then the movable tile on cell `allowed`. The allowed move
    shows that the clicks before it have been handled too; none of them may have moved a tile."""
    for n in refused:
        s.click(*h.centre(h.cell_rect(n)))
    board.slide(allowed)
    s.click(*h.centre(h.cell_rect(allowed)))
    try:
        shot = s.wait_shot(settled(board), 5, "%s: the tile on cell %d to move" % (what, allowed), label=what)
    except h.Failure:
        compare(s, board, s.shot(what), what)
        raise
    return shot


def scenario(s):
    s.start_game()
    shot = h.new_game(s, label="new-game")
    board = Board(shot)

    # The empty cell 49 has one neighbour, cell 1: the tile on cell 2 lies diagonally, those on
    # cells 9 and 3 two steps away.
    play(s, board, refused=[2, 9, 3, 10], allowed=1, what="empty cell 49")
    shot = s.shot("tile-1-up")
    s.check(h.is_empty(shot, 1), "after tile 1 moved up, cell 1 shows only the cell colour")

    # With cell 1 empty exactly three tiles may move: from cells 2, 49 and 9.
    play(s, board, refused=[3, 10, 17, 11], allowed=2, what="empty cell 1, tile from cell 2")
    play(s, board, refused=[49, 9, 4, 11], allowed=1, what="empty cell 2, the tile back from cell 1")
    play(s, board, refused=[10, 3], allowed=49, what="empty cell 1, tile 1 back down")
    play(s, board, refused=[2, 9], allowed=1, what="empty cell 49 again")
    play(s, board, refused=[10, 3, 17], allowed=9, what="empty cell 1, tile from cell 9")

    # Cell 8 ends the row above cell 9 and cell 16 ends its own row: neither is a neighbour.
    play(s, board, refused=[8, 16, 25, 49, 2], allowed=10, what="empty cell 9")
    play(s, board, refused=[1, 3, 17, 19, 12], allowed=18, what="empty cell 10")

    # A double click moves a tile once: if it moved twice, it would stand where it was and the
    # tile below the cell it left could not follow.
    s.click(*h.centre(h.cell_rect(19)), repeat=2, delay_ms=60)
    board.slide(19)
    play(s, board, refused=[], allowed=27, what="after a double click on cell 19")

    # Other mouse buttons move nothing.
    for button in (3, 2):
        s.click(*h.centre(h.cell_rect(26)), button=button)
    play(s, board, refused=[], allowed=35, what="after right and middle clicks on cell 26")
    # A click on the empty cell itself does nothing.
    play(s, board, refused=[35], allowed=34, what="after a click on the empty cell 35")

    # "Rešenje" now puts every tile home; play then goes on as from a solved board, with the
    # empty cell 49: only tile 1 moves, also not the tiles beside the cell that was empty.
    dialog = h.solve(s)
    h.close_dialog(s, dialog)
    home = s.shot("solved")
    s.check(h.is_empty(home, 49), "after 'Rešenje' cell 49 is empty")
    home_board = Board(home)
    moved_tiles = [n for n in range(1, 49) if home_board.cells[n] is None]
    s.check(not moved_tiles, "after 'Rešenje' a tile stands on every cell of the board (not on %s)" % moved_tiles)
    play(s, home_board, refused=[33, 26, 42, 35, 2, 9], allowed=1, what="solved board, tile 1 up")
    time.sleep(0.5)
    s.check(s.find_window("Tesselka", h.DIALOG_SIZE) is None, "with 47 tiles at home no dialog shows")

    # Bringing tile 1 home again completes the board by a move: the dialog shows again.
    s.click(*h.centre(h.cell_rect(49)))
    home_board.slide(49)
    dialog = h.open_dialog(s)
    h.close_dialog(s, dialog)
    shot = s.shot("completed-by-move")
    compare(s, home_board, shot, "completed by a move")

    # "Rešenje" on a solved board moves nothing and shows the dialog again.
    dialog = h.solve(s)
    h.close_dialog(s, dialog)
    again = s.shot("solved-again")
    compare(s, home_board, again, "'Rešenje' on a solved board")

    # A new game after all this starts with the one movable tile on cell 1 again.
    shot = h.new_game(s, again, label="second-game")
    board = Board(shot)
    play(s, board, refused=[2, 9, 49], allowed=1, what="second game, empty cell 49")

    # Enter answers the exit question with its default, Yes.
    h.ask_to_close(s)
    time.sleep(0.2)
    s.key("Return")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("moves", scenario, __doc__)
