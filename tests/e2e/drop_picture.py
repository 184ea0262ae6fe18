#!/usr/bin/env python3
"""tests/e2e/drop_picture.py: a picture file of the player's own dropped on the window as a file
manager drops it (XDND, spoken by xdnd.py): the game it starts, a move, "Rešenje" and its dialog,
"Nova Igra" going on with the picture; bad files refused while dragged or answered with a box
that changes nothing; no drop taken under the completion dialog."""

import os
import struct
import subprocess
import time
import zlib

import harness as h
import xdnd

PICTURE_SIZE = (1200, 900)  # the board's shape, more than twice its size: decoded at a reduced size
DROP_POINT = (246, 264)     # over the board


def piece_colour(piece):
    """Piece N's own flat colour: every two pieces differ by at least 33 in one channel."""
    column, row = (piece - 1) % 8, (piece - 1) // 8
    return (20 + 33 * column, 20 + 42 * row, 40 if column % 2 == row % 2 else 220)


def write_picture(path):
    """A JPEG of 8 x 6 flat squares, square N in piece N's colour, made from a PNG."""
    width, height = PICTURE_SIZE
    side = width // 8
    data = bytearray()
    for y in range(height):
        row = bytearray()
        for column in range(8):
            row += bytes(piece_colour(1 + column + 8 * (y // side))) * side
        data += row
    png = path + ".png"
    with open(png, "wb") as out:
        out.write(h.Shot(width, height, bytes(data)).png())
    subprocess.run(["convert", png, "-quality", "95", path], check=True, timeout=60)
    os.remove(png)


def bomb_png():
    """A PNG of a few hundred bytes that claims 50,000 x 50,000 pixels."""
    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", 50000, 50000, 8, 2, 0, 0, 0)
    rows = zlib.compress(b"\x00" * (1 + 3 * 64))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", rows) + chunk(b"IEND", b"")


def piece_on(shot, cell):
    """The piece whose colour cell `cell` shows in its middle, or None: 0 for an empty cell."""
    if h.is_empty(shot, cell):
        return 0
    x, y, _, _ = h.cell_rect(cell)
    colours = list(shot.pixels((x + 15, y + 15, 30, 30)))
    mean = tuple(sum(p[i] for p in colours) / len(colours) for i in range(3))
    for piece in range(1, 49):
        if all(abs(a - b) <= 12 for a, b in zip(mean, piece_colour(piece))):
            return piece
    return None


def pieces_shown(shot):
    return [None] + [piece_on(shot, n) for n in range(1, 50)]


def shows_dropped_game(shot):
    """A new game of the dropped picture: its 48 pieces on cells 1..48, piece 1 at home."""
    shown = pieces_shown(shot)
    return sorted(p for p in shown[1:49] if p) == list(range(1, 49)) and shown[1] == 1 and shown[49] == 0


def still(s, seconds=1.2):
    """The board and counter as they stand, and every look of the chooser over `seconds`: its
    text caret blinks."""
    first = s.shot("still")
    chooser = {first.region(h.CHOOSER)}
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        chooser.add(s.shot(record=False).region(h.CHOOSER))
        time.sleep(0.1)
    return first.region(h.BOARD), first.region(h.COUNTER_AREA), chooser


def unchanged(s, before, what):
    board, counter, chooser = before
    try:
        s.wait_shot(lambda sh: sh.region(h.CHOOSER) in chooser, 3, "the chooser as before", label="after-" + what)
    except h.Failure:
        s.check(False, "%s: the chooser's text is as it was" % what)
    after = s.shot("after-" + what)
    s.check(after.region(h.BOARD) == board, "%s: the board is as it was" % what)
    s.check(after.region(h.COUNTER_AREA) == counter, "%s: the counter is as it was" % what)


def other_windows(s):
    return [w for w in s.windows() if w.wid != s.main.wid]


def drop(s, uris):
    return xdnd.drag_and_drop(s.display, s.main.wid, DROP_POINT, uris)


def scenario(s):
    pictures = os.path.join(s.tmp, "moje slike")
    os.makedirs(pictures)
    good = os.path.join(pictures, "Đurđevdan.jpg")
    write_picture(good)
    with open(good, "rb") as whole:
        jpeg = whole.read()
    bad = {
        "pismo.png": b"Draga, stigli smo dobro.\n",
        "beleske.txt": b"nije slika\n",
        "prekinuta.jpg": jpeg[:len(jpeg) // 2],
    }
    for name, content in bad.items():
        with open(os.path.join(s.tmp, name), "wb") as out:
            out.write(content)
    with open(os.path.join(s.tmp, "bomba.png"), "wb") as out:
        out.write(bomb_png())
    os.makedirs(os.path.join(s.tmp, "fascikla.jpg"))

    main = s.start_game()
    first = s.shot("start")

    # The picture dropped on the start screen starts a game with it.
    result = drop(s, [xdnd.file_uri(good)])
    s.require(result.accepted and result.action == "XdndActionCopy",
              "the window takes the drag of 'moje slike/Đurđevdan.jpg' as a copy (%r)" % result)
    s.check(result.finished and result.performed, "the drop of the picture is performed (%r)" % result)
    shuffled = s.wait_shot(shows_dropped_game, 10, "a game of the dropped picture", label="dropped")
    s.check(shuffled.region(h.BOARD) != first.region(h.BOARD), "the board changed")
    s.check(pieces_shown(shuffled)[1:49] != list(range(1, 49)), "the dropped picture's pieces are shuffled")
    s.check(shuffled.count(h.SOLVE, h.is_lime) >= 50, "'Rešenje' is enabled once the dropped game runs")
    s.kept.append(shuffled)

    # A move: tile 1 goes up into the empty cell above it.
    s.click(*h.centre(h.cell_rect(1)))
    moved = s.wait_shot(lambda sh: h.is_empty(sh, 1) and piece_on(sh, 49) == 1, 5, "tile 1 to move up",
                        label="moved")
    s.check(pieces_shown(moved)[2:49] == pieces_shown(shuffled)[2:49], "the move moved tile 1 alone")

    # "Rešenje" puts the dropped picture together; under its dialog the window takes no drop; OK
    # closes it.
    dialog = h.solve(s)
    under = drop(s, [xdnd.file_uri(good)])
    s.check(not under.accepted, "the drag is refused while the completion dialog shows (%r)" % under)
    h.close_dialog(s, dialog)
    s.wait_until(lambda: s.active_window() == main.wid, 5, "the main window to be active again")
    solved = s.shot("solved", keep=True)
    s.check(pieces_shown(solved)[1:49] == list(range(1, 49)),
            "'Rešenje' shows the dropped picture whole, and no game started under the dialog (cells "
            "show pieces %s)" % pieces_shown(solved)[1:49])

    # "Nova Igra" goes on with the dropped picture: the chooser names the file, not a set.
    again = h.new_game(s, solved, label="new-game-same-picture")
    s.check(shows_dropped_game(again), "'Nova Igra' shuffles the dropped picture again")
    h.close_dialog(s, h.solve(s))  # the counter stands still for the bad drops

    # Bad drops: refused while dragged, or answered with a box; either way nothing changes.
    cases = [
        ("a text file named as a picture", [xdnd.file_uri(os.path.join(s.tmp, "pismo.png"))], "box"),
        ("a text file", [xdnd.file_uri(os.path.join(s.tmp, "beleske.txt"))], "refused"),
        ("a JPEG cut short", [xdnd.file_uri(os.path.join(s.tmp, "prekinuta.jpg"))], "box"),
        ("a decompression bomb", [xdnd.file_uri(os.path.join(s.tmp, "bomba.png"))], "box"),
        ("a folder", [xdnd.file_uri(os.path.join(s.tmp, "fascikla.jpg"))], "refused"),
        ("two pictures", [xdnd.file_uri(good), xdnd.file_uri(os.path.join(s.tmp, "prekinuta.jpg"))], "refused"),
        ("a remote picture", ["https://example.org/slika.jpg"], "refused"),
        ("a file that is gone", [xdnd.file_uri(os.path.join(s.tmp, "nestala.jpg"))], "box"),
    ]
    for what, uris, answer in cases:
        before = still(s)
        result = drop(s, uris)
        if answer == "refused":
            s.check(not result.accepted, "%s: the drag is refused (%r)" % (what, result))
            time.sleep(0.5)
            s.check(not other_windows(s), "%s: no box opens" % what)
        else:
            s.check(result.accepted and result.finished, "%s: the drop is taken and answered (%r)" % (what, result))
            boxes = []

            def box_open():
                boxes[:] = other_windows(s)
                return len(boxes) == 1 and s.active_window() == boxes[0].wid

            try:
                s.wait_until(box_open, 5, "a message box for %s" % what)
            except h.Failure:
                s.check(False, "%s: a message box opens (windows: %s)" % (what, boxes))
                continue
            box = boxes[0]
            s.check(box.size[0] < 600 and box.size[1] < 300, "%s: the box is a short one (%d x %d)"
                    % ((what,) + box.size))
            s.shot("box-" + what.replace(" ", "-"))
            s.key("Return")
            s.wait_until(lambda: not other_windows(s), 5, "the box for %s to close" % what)
            s.wait_until(lambda: s.active_window() == main.wid, 5, "the main window to be active again")
        unchanged(s, before, what)

    # The game goes on after them all: a drop still plays.
    result = drop(s, [xdnd.file_uri(good)])
    s.check(result.accepted and result.performed, "the picture is taken after the bad drops (%r)" % result)
    s.wait_shot(shows_dropped_game, 10, "a new game of the dropped picture", label="dropped-again")
    s.check(s.app.poll() is None, "the game still runs")

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("drop_picture", scenario, __doc__)
