#!/usr/bin/env python3
"""tests/e2e/counter.py: the seconds counter: still before the first game, "000" then 1, 2, 3
once a game runs, back to "000" at a new game, and frozen by the completion dialog."""

import time

import harness as h


class Seen:
    """A picture of the counter, the first screenshot that showed it, and the times (a monotonic
    clock's) between which it came: after the screenshot before it was begun, and before this one
    was done. A screenshot takes a while, on a busy machine a long while, so a change is known
    only within those two; None where nothing was seen before."""

    def __init__(self, picture, shot, earliest, latest):
        self.picture, self.shot, self.earliest, self.latest = picture, shot, earliest, latest


def watch_counter(s, seconds, changes, label, first=None):
    """Watches the counter for up to `seconds` until it has changed `changes` times. Returns a
    Seen for each picture in turn. `first` is (a time before it was taken, a screenshot) already
    seen, such as the new game's board: on a busy machine the next screenshot may come too late
    for the first picture."""
    seen, last_begun = [], None
    if first:
        last_begun = first[0]
        seen.append(Seen(first[1].region(h.COUNTER_AREA), first[1], None, None))
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        begun = time.monotonic()
        shot = s.shot(record=False)
        picture = shot.region(h.COUNTER_AREA)
        if not seen or picture != seen[-1].picture:
            seen.append(Seen(picture, shot, last_begun, time.monotonic()))
            shot.label = "%s-%d" % (label, len(seen))
            s.shots.append(shot)
            if len(seen) > changes:
                break
        last_begun = begun
        time.sleep(0.02)
    return seen


def between(a, b):
    """The least and the most time that can have passed from the change to `a` to that to `b`."""
    return b.earliest - a.latest, b.latest - a.earliest


def width_of(shot):
    box = shot.bounds(h.COUNTER_AREA, h.is_yellow)
    return box and (box[0], box[2] - box[0] + 1)


def scenario(s):
    s.start_game()
    start = s.shot("start")
    zeros = start.region(h.COUNTER_AREA)
    zeros_left, zeros_width = width_of(start)

    # No game, no counting.
    seen = watch_counter(s, 1.4, 1, "no-game")
    s.check(len(seen) == 1 and seen[0].picture == zeros, "before the first game the counter stays at '000'")

    # A game: "000" first, then one change a second. The game's second begins between the click
    # and the new game's board on the screen.
    clicked = time.monotonic()
    board = h.new_game(s)
    shown = time.monotonic()
    seen = watch_counter(s, 5.0, 3, "count", first=(clicked, board))
    s.require(len(seen) == 4, "the counter changes three times in about three seconds of play "
              "(%d pictures seen)" % len(seen))
    s.check(seen[0].picture == zeros, "a new game shows '000' first")
    s.note("changes seen between %s s after 'Nova Igra'"
           % ", ".join("%.2f and %.2f" % (t.earliest - clicked, t.latest - clicked) for t in seen[1:]))
    least, most = seen[1].earliest - shown, seen[1].latest - clicked
    s.check(most >= 0.8 and least <= 1.7, "the first tick comes about a second after 'Nova Igra' "
            "(between %.2f and %.2f s after it)" % (least, most))
    for a, b in ((1, 2), (2, 3)):
        least, most = between(seen[a], seen[b])
        s.check(most >= 0.7 and least <= 1.4, "the counter ticks once a second (between %.2f and %.2f s from "
                "change %d to change %d)" % (least, most, a, b))
    pictures = [t.picture for t in seen]
    s.check(len(set(pictures)) == 4, "'000', 1, 2 and 3 look different from each other")
    for i, tick in enumerate(seen[1:], 1):
        left, width = width_of(tick.shot)
        s.check(abs(left - zeros_left) <= 2 and width <= zeros_width * 0.6,
                "tick %d shows one digit at the counter's left end, no leading zeros (%d pixels wide "
                "from x = %d; '000' is %d wide)" % (i, width, left, zeros_width))
        s.check(len(h.glyph_columns(tick.shot, h.COUNTER_AREA, h.is_yellow)) == 1,
                "tick %d shows a single character" % i)
    one = pictures[1]

    # "Nova Igra" during a game sets the counter back, and it counts 1 again. The timer's
    # interval is not restarted, so that 1 comes at the end of the second already running, a
    # second after the last tick, not a second after the click, half a second into it.
    last_tick = seen[-1]
    time.sleep(max(0.0, last_tick.latest + 0.5 - time.monotonic()))
    pressed = time.monotonic()
    board = h.new_game(s, last_tick.shot)
    seen = watch_counter(s, 3.0, 2, "restart", first=(pressed, board))
    pictures = [t.picture for t in seen]
    s.check(one in pictures, "after 'Nova Igra' during a game the counter counts from '000' to 1 again")
    if one in pictures:
        least, most = between(last_tick, seen[pictures.index(one)])
        s.note("pressed %.2f to %.2f s after the last tick; 1 seen %.2f to %.2f s after it"
               % (pressed - last_tick.latest, pressed - last_tick.earliest, least, most))
        s.check(least < 1.35, "the 1 comes at the end of the running interval, not a full second after 'Nova Igra' "
                "(between %.2f and %.2f s after the last tick, pressed %.2f s or more after it)"
                % (least, most, pressed - last_tick.latest))

    # Completion freezes the counter, during the dialog and after it.
    dialog = h.solve(s)
    frozen = s.shot("dialog").region(h.COUNTER_AREA)
    seen = watch_counter(s, 1.5, 1, "dialog")
    s.check(len(seen) == 1 and seen[0].picture == frozen, "the counter stands still while the dialog shows")
    h.close_dialog(s, dialog)
    seen = watch_counter(s, 1.5, 1, "after-dialog")
    s.check(len(seen) == 1 and seen[0].picture == frozen, "the counter stays frozen after the dialog")

    # A new game after completion starts a full second again.
    clicked = time.monotonic()
    board = h.new_game(s, board)
    seen = watch_counter(s, 3.0, 1, "after-completion", first=(clicked, board))
    s.check(seen[0].picture == zeros, "a new game after completion shows '000'")
    s.check(len(seen) == 2 and seen[1].picture == one, "and then 1")
    if len(seen) == 2:
        s.check(seen[1].latest - clicked >= 0.8, "the first tick after a stopped timer comes a full second "
                "after 'Nova Igra' (at most %.2f s after it)" % (seen[1].latest - clicked))

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("counter", scenario, __doc__)
