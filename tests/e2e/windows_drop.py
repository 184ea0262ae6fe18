#!/usr/bin/env python3
"""tests/e2e/windows_drop.py: the Windows build under Wine takes a picture file dropped on its
window (Wine hands an XDND drop to the program as Windows' own drop, its path on drive Z:): the
picture's game starts; a text file under a picture's name is answered with a box and changes
nothing; a picture whose path is longer than 260 characters plays (Wine itself holds no file call
to that old limit, so this shows the long name come through whole, not the prefix that lifts the
limit on Windows); a drawing is refused while dragged."""

import os

import drop_picture as dp
import drop_hostile
import harness as h
import xdnd


def scenario(s):
    picture = os.path.join(s.tmp, "moja slika.png")
    drop_hostile.png_of_pieces(picture, (1200, 900))
    letter = os.path.join(s.tmp, "pismo.png")
    with open(letter, "wb") as out:
        out.write(b"Draga, stigli smo dobro.\n")
    drawing = os.path.join(s.tmp, "crtez.svg")
    with open(drawing, "wb") as out:
        out.write(b"<svg xmlns='http://www.w3.org/2000/svg' width='480' height='360'/>\n")

    s.start_game()
    first = s.shot("start")
    result = dp.drop(s, [xdnd.file_uri(picture)])
    s.require(result.accepted and result.performed, "the picture is taken (%r)" % result)
    played = s.wait_shot(dp.shows_dropped_game, 20, "a game of the dropped picture", label="played")
    s.check(played.region(h.BOARD) != first.region(h.BOARD), "the board changed")
    s.kept.append(played)

    result = dp.drop(s, [xdnd.file_uri(letter)])
    s.check(result.accepted and result.performed, "the letter under a picture's name is taken (%r)" % result)
    s.wait_until(lambda: len(dp.other_windows(s)) == 1, 20, "a box for the letter")
    s.shot("box")
    s.key("Return")
    s.wait_until(lambda: not dp.other_windows(s), 10, "the box to close")
    after = s.wait_shot(lambda sh: sh.region(h.BOARD) == played.region(h.BOARD), 5, "the board as it was",
                        label="after-box")
    s.check(dp.shows_dropped_game(after), "the refused letter left the game as it was")

    # A path longer than Windows' old limit of 260 characters.
    deep = os.path.join(s.tmp, *(["duboka fascikla %02d" % n for n in range(14)]))
    os.makedirs(deep)
    far = os.path.join(deep, "daleka slika.png")
    drop_hostile.png_of_pieces(far, (960, 720))
    s.check(len(far) > 300, "the path is longer than 260 characters (%d)" % len(far))
    result = dp.drop(s, [xdnd.file_uri(far)])
    s.check(result.accepted and result.performed, "the picture far down is taken (%r)" % result)
    s.wait_shot(lambda sh: dp.shows_dropped_game(sh) and sh.region(h.BOARD) != after.region(h.BOARD), 20,
                "a new game of the picture far down", label="played-far")
    s.check(not dp.other_windows(s), "no box for the picture far down")

    # The refusal comes last: Wine 10 tells the program of no leave after a drag it refused, so
    # Qt takes the drags that follow for the refused one still going on, and refuses them too.
    # Windows itself tells of the leave, and the Linux drop tests refuse between takes.
    s.check(not dp.drop(s, [xdnd.file_uri(drawing)]).accepted, "a drawing is refused while dragged")

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s, timeout=20)


if __name__ == "__main__":
    h.run("windows_drop", scenario, __doc__)
