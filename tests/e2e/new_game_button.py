#!/usr/bin/env python3
"""tests/e2e/new_game_button.py: the pressed look of "Nova Igra", a press dragged off it, other
mouse buttons, and "Rešenje", which has no pressed look."""

import time

import harness as h

OFF_LABEL = (250, 60)    # window background between the commands and the board


def edges(shot, rect):
    x, y, w, hh = rect
    top = set(shot.pixels((x + 1, y, w - 2, 1)))
    left = set(shot.pixels((x, y + 1, 1, hh - 2)))
    bottom = set(shot.pixels((x + 1, y + hh - 1, w - 2, 1)))
    right = set(shot.pixels((x + w - 1, y + 1, 1, hh - 2)))
    one = lambda c: next(iter(c)) if len(c) == 1 else None  # noqa: E731
    return one(top), one(left), one(bottom), one(right)


def scenario(s):
    s.start_game()
    start = s.shot("start")
    light, light_left, dark, dark_right = edges(start, h.NEW_GAME_BEVEL)
    s.require(light is not None and dark is not None and light != dark and light == light_left
              and dark == dark_right, "the bevel of 'Nova Igra' starts raised: one light colour on its "
              "top and left edges, another on its bottom and right (%s)" % (edges(start, h.NEW_GAME_BEVEL),))
    raised = (light, light, dark, dark)
    lowered = (dark, dark, light, light)
    counter_000 = start.region(h.COUNTER_AREA)
    solve_bevel = start.region(h.SOLVE)

    def bevel_is(look):
        return lambda sh: edges(sh, h.NEW_GAME_BEVEL) == look

    # Pressing lowers the bevel: the top edge takes the shadow colour. No game starts yet.
    s.press(*h.centre(h.NEW_GAME))
    pressed = s.wait_shot(bevel_is(lowered), 5, "the bevel of 'Nova Igra' to be lowered", label="pressed")
    s.check(all(h.is_empty(pressed, n) for n in range(1, 50)), "pressing 'Nova Igra' alone starts no game")
    s.check(pressed.region(h.SOLVE) == solve_bevel, "'Rešenje' keeps its look while 'Nova Igra' is pressed")

    # Dragged off and released elsewhere: the bevel rises again and no game starts.
    s.move(*OFF_LABEL)
    time.sleep(0.2)
    still = s.shot("dragged-off")
    s.check(edges(still, h.NEW_GAME_BEVEL) == lowered, "the bevel stays lowered while the button is held "
            "off the label")
    s.release()
    up = s.wait_shot(bevel_is(raised), 5, "the bevel of 'Nova Igra' to rise after the release", label="released-off")
    s.check(all(h.is_empty(up, n) for n in range(1, 50)), "a press dragged off 'Nova Igra' starts no game: "
            "the board still shows 49 empty cells")
    s.check(up.count(h.SOLVE, h.is_lime) == 0, "a press dragged off 'Nova Igra' leaves 'Rešenje' disabled")
    time.sleep(1.3)
    later = s.shot("a-second-later")
    s.check(later.region(h.COUNTER_AREA) == counter_000 and all(h.is_empty(later, n) for n in range(1, 50)),
            "a second later the counter still shows '000' and the board is still empty")

    # The right button lowers and raises the bevel but runs no command.
    s.press(*h.centre(h.NEW_GAME), button=3)
    s.wait_shot(bevel_is(lowered), 5, "the bevel to be lowered by the right button", label="right-pressed")
    s.release(button=3)
    up = s.wait_shot(bevel_is(raised), 5, "the bevel to rise after the right button's release", label="right-released")
    time.sleep(0.3)
    up = s.shot("right-click-done")
    s.check(all(h.is_empty(up, n) for n in range(1, 50)) and up.count(h.SOLVE, h.is_lime) == 0,
            "a right click on 'Nova Igra' starts no game")

    # Dragged off and back on before the release: that is a click, and a game starts.
    s.press(*h.centre(h.NEW_GAME))
    s.wait_shot(bevel_is(lowered), 5, "the bevel to be lowered", label="pressed-again")
    s.move(*OFF_LABEL)
    s.move(h.NEW_GAME[0] + 10, h.NEW_GAME[1] + 11)
    s.release()
    game = s.wait_shot(lambda sh: h.fresh_game_board(sh) and bevel_is(raised)(sh), 5,
                       "a new game after a release back on 'Nova Igra', with the bevel raised", label="game")
    s.check(game.count(h.SOLVE, h.is_lime) >= 50, "the game enables 'Rešenje'")

    # "Rešenje" has no pressed look; released off it, it runs nothing.
    s.press(*h.centre(h.SOLVE))
    time.sleep(0.5)
    held = s.shot("solve-held")
    s.check(held.region(h.SOLVE) == game.region(h.SOLVE), "'Rešenje' keeps its look while pressed")
    s.move(*OFF_LABEL)
    s.release()
    time.sleep(0.7)
    s.check(s.find_window("Tesselka", h.DIALOG_SIZE) is None,
            "a press on 'Rešenje' released off it shows no completion dialog")
    after = s.shot("solve-released-off")
    s.check(after.region(h.BOARD) == game.region(h.BOARD), "a press on 'Rešenje' released off it moves no tile")

    # Answered with N, the exit question keeps the game; Y then ends it.
    h.ask_to_close(s)
    s.key("n")
    s.wait_window_gone("Confirm")
    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("new_game_button", scenario, __doc__)
