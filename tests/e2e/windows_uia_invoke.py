#!/usr/bin/env python3
"""tests/e2e/windows_uia_invoke.py: "Nova Igra" invoked through UI Automation under Wine, as a
Windows screen reader clicks it (the Invoke pattern): the screen shows a new game and the tree
tells its board. Skipped where Wine's client gives no Invoke pattern (Wine 10: its
IUIAutomationElement::GetCurrentPatternAs is E_NOTIMPL) or no client at all (Wine 8)."""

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
    s.wait_shot(lambda sh: h.fresh_game_board(sh) and sh.region(h.BOARD) != before.region(h.BOARD), 10,
                "a new game's board after Invoke on 'Nova Igra'", label="invoked")
    board = uia.main_board(s, uia.trees(s))
    _, hole = uia.check_board(s, board, "invoked new game")
    s.check(hole == 49 and board.solve.enabled, "the invoked new game leaves cell 49 empty and enables 'Rešenje'")

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s, timeout=20)


if __name__ == "__main__":
    uia.run("windows_uia_invoke", scenario, __doc__)
