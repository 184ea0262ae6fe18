#!/usr/bin/env python3
"""tests/e2e/drop_hostile.py: drops as a hostile or unlucky player makes them, on a game that may
open no more than 16 files at once (prlimit --nofile=16), after a game of each set: a large
picture that takes a while to decode (the window moves a tile meanwhile and refuses another
drag, and Qt's image threads, which each need a descriptor, are not started), a URI of a
megabyte, a file of another machine (refused while dragged), a file of localhost and a name
that is no UTF-8 (played)."""

import os
import struct
import time
import urllib.parse
import zlib

import drop_picture as dp
import harness as h
import xdnd

LARGE = (6000, 4500)  # decoded whole: 108 MB, some tenths of a second


def png_of_pieces(path, size):
    """A PNG of 8 x 6 flat squares in the pieces' colours (drop_picture.piece_colour), written
    row by row: a large one is made in a moment."""
    width, height = size
    side_x, side_y = width // 8, height // 6
    rows = [b"\x00" + b"".join(bytes(dp.piece_colour(1 + column + 8 * row)) * side_x for column in range(8))
            for row in range(6)]
    packer = zlib.compressobj(6)
    data = b"".join(packer.compress(rows[y // side_y]) for y in range(height)) + packer.flush()

    def chunk(kind, payload):
        return (struct.pack(">I", len(payload)) + kind + payload
                + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def played(s, name, what, timeout=10):
    """Waits for the dropped picture's game; the chooser then names the file (read from the
    window's pixels only as a changed chooser)."""
    return s.wait_shot(dp.shows_dropped_game, timeout, "a game of %s" % what, label="played-" + name)


def scenario(s):
    large = os.path.join(s.tmp, "velika slika.png")
    png_of_pieces(large, LARGE)
    small = os.path.join(s.tmp, "mala.png")
    png_of_pieces(small, (960, 720))
    folder = os.fsencode(s.tmp)
    with open(os.path.join(folder, b"\xff.png"), "wb") as out, open(small, "rb") as source:
        out.write(source.read())

    s.start_game(wrapper=("prlimit", "--nofile=16", "--"))
    # The sets' pictures are scaled as a drop's are, without Qt's threads: each set plays.
    previous = s.shot("start")
    for name in ("Zorvela", "Nerimo", "Brojevi"):
        s.choose_set(name)
        previous = h.new_game(s, previous, label="set-" + name)  # Brojevi last: tile 1 at home below cell 49
    s.check(s.app.poll() is None, "the game runs after the three sets under 16 descriptors")

    # A large picture: while it decodes, the window moves tile 1 up at a click and refuses
    # another drag; then its game starts.
    dropped = time.monotonic()
    result = dp.drop(s, [xdnd.file_uri(large)])
    s.require(result.accepted and result.performed, "the large picture is taken (%r)" % result)
    meanwhile = dp.drop(s, [xdnd.file_uri(small)])
    s.check(not meanwhile.accepted, "another drag is refused while the large picture is read (%r)" % meanwhile)
    s.click(*h.centre(h.cell_rect(1)))
    moved = s.wait_shot(lambda sh: h.is_empty(sh, 1) and not h.is_empty(sh, 49), 10, "tile 1 to move up",
                        label="moved-meanwhile")
    answered = time.monotonic() - dropped
    s.note("the window moved the tile %.0f ms after the drop" % (answered * 1000))
    s.check(dp.piece_on(moved, 49) is None,
            "the tile moved in the game of the numbers, before the large picture's game started (cell 49 "
            "shows piece %s of the picture)" % dp.piece_on(moved, 49))
    s.check(not dp.shows_dropped_game(moved), "the large picture's game had not started when the tile moved")
    outcome = []

    def answered_by_game_or_box():
        if dp.other_windows(s):
            outcome[:] = ["box"]
        elif dp.shows_dropped_game(s.shot(record=False)):
            outcome[:] = ["game"]
        return bool(outcome)

    s.wait_until(answered_by_game_or_box, 15, "the large picture's game, or a box at the time limit")
    if outcome == ["box"]:
        # A slow build (the sanitizers') may decode past the limit: it is then answered so, and
        # other drags are refused until the decoding is over.
        s.note("the large picture outlasted the time limit in this build: answered with a box")
        s.key("Return")
        s.wait_until(lambda: not dp.other_windows(s), 5, "the box to close")
        probe = [xdnd.file_uri(small)]
        s.wait_until(lambda: xdnd.drag_and_drop(s.display, s.main.wid, dp.DROP_POINT, probe, drop=False).accepted,
                     30, "drags to be taken again once the large picture's decoding is over", interval=0.2)
    else:
        s.kept.append(s.shot("large-played"))
    s.check(s.app.poll() is None, "the game still runs after a large picture under 16 descriptors")

    # A URI of a megabyte is refused while dragged, at once.
    started = time.monotonic()
    long_uri = "file:///" + "a" * (1 << 20) + ".png"
    result = dp.drop(s, [long_uri])
    took = time.monotonic() - started
    s.check(not result.accepted, "a URI of a megabyte is refused while dragged (%r)" % result)
    s.check(took < 2, "the window answers the drag of a megabyte's URI within 2 s (%.2f s)" % took)
    s.note("a URI of a megabyte was answered in %.0f ms" % (took * 1000))

    # A file of another machine is refused while dragged; one of localhost is this machine's.
    path = urllib.parse.quote(os.path.abspath(small).encode("utf-8"), safe="/")
    s.check(not dp.drop(s, ["file://drugi" + path]).accepted, "a file of another machine is refused while dragged")
    before = s.shot("before-localhost")
    result = dp.drop(s, ["file://localhost" + path])
    s.check(result.accepted and result.performed, "a file of localhost is taken (%r)" % result)
    shot = s.wait_shot(lambda sh: dp.shows_dropped_game(sh) and sh.region(h.BOARD) != before.region(h.BOARD), 10,
                       "a new game of the localhost file", label="played-localhost")

    # A name that is no UTF-8, as a file manager percent-encodes its byte.
    result = dp.drop(s, ["file://" + urllib.parse.quote(folder + b"/\xff.png", safe="/")])
    s.check(result.accepted and result.performed, "the file named by the byte 0xFF is taken (%r)" % result)
    s.wait_shot(lambda sh: dp.shows_dropped_game(sh) and sh.region(h.BOARD) != shot.region(h.BOARD), 10,
                "a new game of the file named by the byte 0xFF", label="played-ff")
    s.check(not dp.other_windows(s), "no box opened for the files that were played")

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("drop_hostile", scenario, __doc__)
