"""tests/e2e/harness_play.py: reading the game from its screenshots and playing it: the board's
cells and tiles, a new game, the completion dialog, the exit question and its buttons, the end."""

from harness_base import Failure, HarnessError
from harness_layout import (BOARD, CELL, DIALOG_MESSAGE, DIALOG_OK, DIALOG_SIZE, NEW_GAME, SOLVE, cell_rect,
                            centre, is_lime, is_yellow)


def glyph_columns(shot, rect, predicate):
    """The runs of columns of `rect` that hold a pixel satisfying `predicate`, as (x, width):
    one run per character for small text whose characters do not touch."""
    x0, y0, w, hh = rect
    rows = shot.rows(rect)
    used = [any(predicate(tuple(row[3 * i:3 * i + 3])) for row in rows) for i in range(w)]
    runs, start = [], None
    for i, u in enumerate(used + [False]):
        if u and start is None:
            start = i
        elif not u and start is not None:
            runs.append((x0 + start, i - start))
            start = None
    return runs


def cell(shot, n):
    return shot.region(cell_rect(n))


def board_cells(shot):
    """The pictures of cells 1..49, index 0 unused."""
    return [b""] + [cell(shot, n) for n in range(1, 50)]


def is_empty(shot, n):
    """No tile stands on cell n: every pixel of it shows the cell colour."""
    return shot.count(cell_rect(n), CELL) == 60 * 60


def is_covered(shot, n):
    """A tile stands on cell n: at most a tenth of it shows the cell colour."""
    return shot.count(cell_rect(n), CELL) <= 360


def fresh_game_board(shot):
    return all(is_covered(shot, n) for n in range(1, 49)) and is_empty(shot, 49)


def new_game(s, before=None, timeout=10, label="new-game"):
    """Clicks "Nova Igra" and waits for a newly shuffled board (different from `before`)."""
    s.click(*centre(NEW_GAME))
    old = before.region(BOARD) if before is not None else None
    return s.wait_shot(lambda sh: fresh_game_board(sh) and (old is None or sh.region(BOARD) != old),
                       timeout, "a new game's board", label=label)


def open_dialog(s, timeout=10):
    """Waits for the completion dialog and for it to be drawn; returns its Window."""
    return s.wait_drawn(s.wait_for_window("Tesselka", DIALOG_SIZE, timeout),
                        lambda view, dialog: dialog_drawn(view), timeout,
                        "the completion dialog to be drawn", "dialog")


def dialog_drawn(view):
    return view.count(DIALOG_OK, is_lime) > 20 and view.count(DIALOG_MESSAGE, is_yellow) > 100


def solve(s, timeout=10):
    """Clicks "Rešenje" and waits for the completion dialog."""
    s.click(*centre(SOLVE))
    return open_dialog(s, timeout)


def close_dialog(s, dialog, timeout=10):
    s.click(*centre(DIALOG_OK), window=dialog)
    s.wait_window_gone("Tesselka", DIALOG_SIZE, timeout)


def arrangement(shot, home):
    """Which tile stands on each cell, found by matching every cell's picture with the pictures
    of the solved board `home` (a board_cells list). Returns a list: index = cell 1..49, value =
    tile number, 0 for an empty cell, None for a picture that matches no tile or several."""
    index = {}
    for t in range(1, 49):
        index.setdefault(home[t], []).append(t)
    out = [0]
    for n in range(1, 50):
        if is_empty(shot, n):
            out.append(0)
            continue
        tiles = index.get(cell(shot, n), [])
        out.append(tiles[0] if len(tiles) == 1 else None)
    return out


def permutation_is_even(values):
    """Parity of a permutation given as a list of distinct numbers in any order."""
    position = {v: i for i, v in enumerate(sorted(values))}
    perm = [position[v] for v in values]
    seen = [False] * len(perm)
    transpositions = 0
    for i in range(len(perm)):
        length = 0
        while not seen[i]:
            seen[i] = True
            i = perm[i]
            length += 1
        if length:
            transpositions += length - 1
    return transpositions % 2 == 0


def find_buttons(view, size):
    """Push buttons of a message box, left to right, as client rectangles: the first band of
    rows in the lower two thirds in which two or more long runs differ from the box's colour."""
    width, height = size
    best = []
    for y in range(height // 3, height):
        # The colour at the row's left edge: some styles (Windows') draw the buttons on a
        # band of another colour than the message above them.
        bg = view.px(2, y)
        runs, start = [], None
        for x in range(width + 1):
            inside = x < width and view.px(x, y) != bg
            if inside and start is None:
                start = x
            elif not inside and start is not None:
                runs.append((start, x - start))
                start = None
        runs = [r for r in runs if r[1] >= 2]
        merged = []
        for x, w in runs:  # a letter's hole in a face does not split a button
            if merged and x - (merged[-1][0] + merged[-1][1]) < 4:
                merged[-1] = (merged[-1][0], x + w - merged[-1][0])
            else:
                merged.append((x, w))
        merged = [r for r in merged if r[1] >= 30]
        if len(merged) >= 2:
            best.append((y, merged))
    if not best:
        return []
    # The middle row of the first band holds the buttons' faces and texts.
    band = [best[0]]
    for y, runs in best[1:]:
        if y != band[-1][0] + 1:
            break
        band.append((y, runs))
    top, bottom = band[0][0], band[-1][0]
    _, runs = band[len(band) // 2]
    return [(x, top, w, bottom - top + 1) for x, w in runs]


def ask_to_close(s, how="alt+F4", timeout=10):
    """Asks the main window to close and waits for the exit question; returns its Window."""
    if how == "alt+F4":
        s.focus_main()
        s.key("alt+F4")
        # On a busy machine openbox has been seen to drop the key now and then (no close
        # request reached the game, nothing showed): one more press, said in the output.
        try:
            return wait_for_question(s, timeout / 2)
        except Failure:
            s.note("no exit question %.0f s after Alt+F4: pressing it once more" % (timeout / 2))
            s.focus_main()
            s.key("alt+F4")
    elif how == "close-button":
        x, y, w, _ = s.frame_of(s.main)
        # The theme's close button is the title bar's last button, 11 pixels in from the right.
        s.x("xdotool", "mousemove", str(x + w - 11), str(y + 10), "click", "1")
    elif how == "delete-window":
        s.send_close_request(s.main)
    else:
        raise HarnessError("no close method %r" % how)
    return wait_for_question(s, timeout)


def box_painted(view, size):
    """Whether a message box's face is painted: its top corners in one light colour, and its
    bottom corners too (some styles put the buttons on a band of their own). A box mapped but not
    yet painted, or painted again after its frame came, shows what lay under it: here the game's
    board, whose rows of tiles would pass for buttons."""
    width, height = size
    light = lambda *points: len({view.px(x, y) for x, y in points}) == 1 and min(view.px(*points[0])) >= 160  # noqa: E731
    return light((2, 2), (width - 3, 2)) and light((2, height - 3), (width - 3, height - 3))


def wait_for_question(s, timeout=10):
    """Waits for the exit question to be on screen and drawn; returns its Window."""
    return s.wait_drawn(s.wait_for_window("Confirm", None, timeout),
                        lambda view, box: box_painted(view, box.size) and len(find_buttons(view, box.size)) == 2,
                        timeout, "the exit question to be drawn", "exit-question")


def question_buttons(s, box, timeout=10):
    """The exit question's buttons (Yes, No) as client rectangles of the box, read from a
    screenshot in which the box is painted."""
    found = []

    def drawn(view, info):
        found[:] = find_buttons(view, info.size) if box_painted(view, info.size) else []
        return len(found) == 2

    s.wait_drawn(box, drawn, timeout, "the exit question to show its two buttons", "exit-question")
    return found


def expect_exit(s, timeout=15):
    """Waits for the game to end; checks that it ended by itself with exit code 0."""
    code = s.wait_exit(timeout)
    s.check(code == 0, "the game ends with exit code 0 (got %s)" % code)
    return code
