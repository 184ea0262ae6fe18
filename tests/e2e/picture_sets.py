#!/usr/bin/env python3
"""tests/e2e/picture_sets.py: "Nova Igra" with each of the three picture sets typed into the
chooser, the solved board's look for each, solvable shuffles, and chooser texts that name no set."""

import harness as h

DIGIT = (0xC3, 0xB6, 0x1B)
NUMBER_FIELD = (0x09, 0x35, 0x11)
NERIMO_FRAME = (0xBD, 0xBD, 0x10)


def seams(shot):
    """Mean colour step across the borders between neighbouring cells, and the same two pixels
    further inside the cells: a whole picture has steps at its seams like those inside it."""
    def step(a, b):
        return sum(abs(p - q) for p, q in zip(a, b))

    seam = inner = count = 0
    for row in range(6):
        for col in range(8):
            x0, y0 = 6 + 60 * col, 84 + 60 * row
            for k in range(0, 60, 2):
                if col < 7:
                    seam += step(shot.px(x0 + 59, y0 + k), shot.px(x0 + 60, y0 + k))
                    inner += step(shot.px(x0 + 56, y0 + k), shot.px(x0 + 57, y0 + k))
                    count += 1
                if row < 5:
                    seam += step(shot.px(x0 + k, y0 + 59), shot.px(x0 + k, y0 + 60))
                    inner += step(shot.px(x0 + k, y0 + 56), shot.px(x0 + k, y0 + 57))
                    count += 1
    return seam / count, inner / count


def check_arrangement(s, shot, home, set_name, what):
    """The board shows the set's 48 pieces, tile 1 at home, cell 49 empty, and an even
    arrangement of tiles 2..48, so that moves can solve it."""
    tiles = h.arrangement(shot, home)
    unknown = [n for n in range(1, 49) if tiles[n] is None]
    if not s.check(not unknown, "%s: every cell shows one of the %s pieces (not cells %s)" % (what, set_name, unknown)):
        return None
    s.check(sorted(tiles[1:49]) == list(range(1, 49)), "%s: each of the 48 %s pieces stands on exactly one cell"
            % (what, set_name))
    s.check(tiles[1] == 1, "%s: tile 1 stands on cell 1 (found tile %s)" % (what, tiles[1]))
    s.check(tiles[49] == 0, "%s: cell 49 is empty" % what)
    if sorted(tiles[2:49]) == list(range(2, 49)):
        s.check(h.permutation_is_even(tiles[2:49]), "%s: the shuffle can be solved by moves (tiles 2..48 "
                "stand in an even arrangement: %s)" % (what, tiles[1:49]))
    return tiles


def check_numbers_look(s, shot):
    for n in range(1, 49):
        x, y, _, _ = h.cell_rect(n)
        box = shot.bounds(h.cell_rect(n), lambda p: p == DIGIT)
        if not s.check(box is not None and shot.count(h.cell_rect(n), DIGIT) >= 30,
                       "Brojevi solved: cell %d shows a number in #C3B61B" % n):
            continue
        width = box[2] - box[0] + 1
        lo, hi = (9, 17) if n <= 9 else (25, 34)
        s.check(lo <= width <= hi, "Brojevi solved: cell %d shows a %s-digit number (%d pixels wide)"
                % (n, "one" if n <= 9 else "two", width))
        cx, cy = (box[0] + box[2]) / 2 - x, (box[1] + box[3]) / 2 - y
        s.check(26 <= cx <= 31 and 27.5 <= cy <= 32.5, "Brojevi solved: cell %d's number is centred "
                "(its centre at %.1f, %.1f)" % (n, cx, cy))
        s.check(shot.px(x + 8, y + 8) == NUMBER_FIELD and shot.px(x, y) == NUMBER_FIELD,
                "Brojevi solved: cell %d shows the dark green field #093511 around its number" % n)


def check_nerimo_look(s, shot, shuffled):
    bx, by, bw, bh = h.BOARD
    ring = [(bx, by, bw, 3), (bx, by + bh - 3, bw, 3), (bx, by + 3, 3, bh - 6), (bx + bw - 3, by + 3, 3, bh - 6)]
    ring_pixels = sum(w * hh for _, _, w, hh in ring)
    on_ring = sum(shot.count(r, NERIMO_FRAME) for r in ring)
    s.check(on_ring == ring_pixels, "Nerimo solved: a 3-pixel #BDBD10 frame runs round the whole "
            "board (%d of %d pixels)" % (on_ring, ring_pixels))
    inner = shot.count((bx + 3, by + 3, bw - 6, bh - 6), NERIMO_FRAME)
    s.check(inner < 0.01 * (bw - 6) * (bh - 6), "Nerimo solved: the frame colour stays at the edge "
            "(%d pixels inside)" % inner)
    shuffled_ring = sum(shuffled.count(r, NERIMO_FRAME) for r in ring)
    s.check(shuffled_ring < ring_pixels, "Nerimo shuffled: the frame's pieces are scattered")


def check_whole_picture(s, name, home, shuffled):
    seam, inner = seams(home)
    s.check(seam <= 1.5 * inner + 6, "%s solved: the pieces join into one picture (mean step %.1f at "
            "the seams, %.1f inside the pieces)" % (name, seam, inner))
    shuffled_seam, _ = seams(shuffled)
    s.check(shuffled_seam >= 3 * seam, "%s shuffled: the pieces do not join (mean step %.1f at the "
            "seams, %.1f when solved)" % (name, shuffled_seam, seam))


def scenario(s):
    s.start_game()
    homes, previous = {}, None
    start = s.shot("start")
    s.check(start.count(h.SOLVE, h.is_lime) == 0, "'Rešenje' shows no lime before the first game")

    for name in ("Brojevi", "Zorvela", "Nerimo"):
        if name != "Brojevi":   # the first game runs with the chooser's start-up text
            s.choose_set(name)
        shuffled = h.new_game(s, previous, label="shuffled-" + name)
        s.check(shuffled.count(h.SOLVE, h.is_lime) >= 50, "%s: 'Rešenje' is lime once a game runs" % name)
        covered = [n for n in range(1, 49) if h.is_covered(shuffled, n)]
        s.check(len(covered) == 48, "%s: a tile covers each of cells 1..48 (not %s)"
                % (name, sorted(set(range(1, 49)) - set(covered))))
        s.check(h.is_empty(shuffled, 49), "%s: cell 49 is empty at the start of a game" % name)
        s.kept.append(shuffled)

        dialog = h.solve(s)
        h.close_dialog(s, dialog)
        home = s.shot("home-" + name, keep=True)
        homes[name] = h.board_cells(home)
        pieces = homes[name][1:49]
        s.check(len(set(pieces)) == 48, "%s solved: the 48 pieces all differ" % name)
        s.check(sorted(h.board_cells(shuffled)[1:49]) == sorted(pieces),
                "%s: the solved board shows the same 48 pieces as the shuffled one" % name)
        s.check(h.is_empty(home, 49), "%s solved: cell 49 is empty" % name)
        check_arrangement(s, shuffled, homes[name], name, "%s first game" % name)
        if name == "Brojevi":
            check_numbers_look(s, home)
        elif name == "Nerimo":
            check_nerimo_look(s, home, shuffled)
            check_whole_picture(s, name, home, shuffled)
        else:
            check_whole_picture(s, name, home, shuffled)
        previous = home

    for a, b in (("Zorvela", "Brojevi"), ("Zorvela", "Nerimo"), ("Brojevi", "Nerimo")):
        same = sum(1 for n in range(1, 49) if homes[a][n] == homes[b][n])
        s.check(same == 0, "the solved %s and %s boards share no piece (%d alike)" % (a, b, same))

    # More games of each set: every shuffle keeps tile 1 home and can be solved. Twelve even
    # shuffles in a row would come by chance once in 4096 runs.
    board = previous
    for round_ in range(3):
        for name in ("Brojevi", "Zorvela", "Nerimo"):
            s.choose_set(name)
            board = h.new_game(s, board, label="game-%s-%d" % (name, round_))
            check_arrangement(s, board, homes[name], name, "%s game %d" % (name, round_ + 2))

    # Typing another name during a game changes nothing until the next "Nova Igra".
    s.choose_set("Brojevi")
    board = h.new_game(s, board, label="brojevi-game")
    cells = h.board_cells(board)
    s.choose_set("Nerimo")
    # Moving tile 1 up shows that the typing before it has been handled.
    s.click(*h.centre(h.cell_rect(1)))
    moved = s.wait_shot(lambda sh: h.is_empty(sh, 1) and h.is_covered(sh, 49), 5, "tile 1 to move up",
                        label="typed-during-game")
    s.check(h.cell(moved, 49) == cells[1] and all(h.cell(moved, n) == cells[n] for n in range(2, 49)),
            "typing 'Nerimo' during a game changes no tile's picture")

    # Texts that name no set exactly keep the pictures that the tiles have.
    for text, kept in (("nerimo", "Brojevi"), ("ZORVELA", "Brojevi"), (" Brojevi", "Brojevi")):
        s.choose_set(text)
        board = h.new_game(s, board, label="text-%s" % text.strip())
        check_arrangement(s, board, homes[kept], kept, "a game after typing %r" % text)
    s.choose_set("Nerimo")
    board = h.new_game(s, board, label="nerimo-again")
    check_arrangement(s, board, homes["Nerimo"], "Nerimo", "a game after typing 'Nerimo'")
    for text in ("Nerimo ", "Zorvela2", "Brojev", ""):
        s.choose_set(text)
        board = h.new_game(s, board, label="text-%s" % (text.strip() or "empty"))
        check_arrangement(s, board, homes["Nerimo"], "Nerimo", "a game after typing %r" % text)

    # The chooser keeps the keyboard focus: typing after a click on "Nova Igra" goes into it.
    s.key("ctrl+a")
    s.type_text("Zorvela")
    board = h.new_game(s, board, label="typed-without-click")
    check_arrangement(s, board, homes["Zorvela"], "Zorvela", "a game after typing 'Zorvela' without "
                      "clicking into the chooser")

    # Y answers the exit question.
    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("picture_sets", scenario, __doc__)
