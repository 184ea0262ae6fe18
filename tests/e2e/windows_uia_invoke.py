#!/usr/bin/env python3
"""tests/e2e/windows_uia_invoke.py: the game played through UI Automation's Invoke under Wine, as a
Windows screen reader clicks: "Nova Igra" invoked shows a new game, whose board the tree tells, and
the cell of tile 1 invoked moves it into the empty cell. Skipped where Wine's client gives no Invoke
pattern (Wine 10: its IUIAutomationElement::GetCurrentPatternAs is E_NOTIMPL) or no client at all
(Wine 8)."""

import harness as h
import windows_uia as uia


def scenario(s):
    reason = uia.no_client(s)
    if reason:
        uia.skip(s, reason)
        return
    s.start_game()
    before = s.shot("start")
    code, out = uia.client(s, "Tesselka", "Nova Igra")
    version, _ = uia.wine_version(s)
    if code == uia.NO_PATTERN and uia.E_NOTIMPL in out:
        uia.skip(s, "%s: %s (E_NOTIMPL: this Wine gives its UI Automation client no control patterns, "
                 "so no Invoke)" % (version, out.strip()))
        return
    s.require(code == 0, "the client invokes 'Nova Igra' (exit code %d: %s)" % (code, out.strip()))
    shuffled = s.wait_shot(lambda sh: h.fresh_game_board(sh) and sh.region(h.BOARD) != before.region(h.BOARD), 10,
                           "a new game's board after Invoke on 'Nova Igra'", label="invoked")
    board = uia.main_board(s, uia.trees(s))
    placed, hole = uia.check_board(s, board, "invoked new game")
    s.check(hole == 49 and placed[1] == 1 and board.solve.enabled,
            "the invoked new game leaves cell 49 empty with tile 1 on cell 1, and enables 'Rešenje'")

    # The cell of tile 1 invoked: the tile goes up into cell 49, as a click on it moves it.
    code, out = uia.client(s, "Tesselka", "Polje 1")
    s.require(code == 0, "the client invokes 'Polje 1' (exit code %d: %s)" % (code, out.strip()))
    s.wait_shot(lambda sh: h.is_empty(sh, 1) and h.cell(sh, 49) == h.cell(shuffled, 1), 5,
                "tile 1 to move up into cell 49 after Invoke on 'Polje 1'", label="moved")
    after, hole = uia.check_board(s, uia.main_board(s, uia.trees(s)), "after Invoke on a cell")
    s.check(hole == 1 and after == {**placed, 1: 49}, "after Invoke on 'Polje 1' cell 49 holds tile 1 and cell 1 "
            "says it is empty")

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s, timeout=20)


if __name__ == "__main__":
    uia.run("windows_uia_invoke", scenario, __doc__)
