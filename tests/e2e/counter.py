#!/usr/bin/env python3
"""tests/e2e/counter.py: the seconds counter: still before the first game, "000" then 1, 2, 3
once a game runs, back to "000" at a new game, and frozen by the completion dialog."""

import time

import harness as h


def watch_counter(s, seconds, changes, label, first=None):
    """Watches the counter for up to `seconds` until it has changed `changes` times. Returns the
    pictures seen as (time first seen, picture, screenshot), the time a monotonic clock reading.
    `first` is a (time, screenshot) already seen, such as the new game's board: on a busy machine
    the next screenshot may come too late for the first picture."""
    seen = [(first[0], first[1].region(h.COUNTER_AREA), first[1])] if first else []
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        shot = s.shot(record=False)
        now = time.monotonic()
        picture = shot.region(h.COUNTER_AREA)
        if not seen or picture != seen[-1][1]:
            seen.append((now, picture, shot))
            shot.label = "%s-%d" % (label, len(seen))
            s.shots.append(shot)
            if len(seen) > changes:
                break
        time.sleep(0.02)
    return seen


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
    s.check(len(seen) == 1 and seen[0][1] == zeros, "before the first game the counter stays at '000'")

    # A game: "000" first, then one change a second.
    clicked = time.monotonic()
    board = h.new_game(s)
    seen = watch_counter(s, 5.0, 3, "count", first=(time.monotonic(), board))
    s.require(len(seen) == 4, "the counter changes three times in about three seconds of play "
              "(%d pictures seen)" % len(seen))
    s.check(seen[0][1] == zeros, "a new game shows '000' first")
    times = [t for t, _, _ in seen]
    s.note("changes seen %s s after 'Nova Igra'" % ", ".join("%.2f" % (t - clicked) for t in times))
    s.check(0.8 <= times[1] - clicked <= 1.7, "the first tick comes about a second after 'Nova Igra' "
            "(after %.2f s)" % (times[1] - clicked))
    for a, b in ((1, 2), (2, 3)):
        s.check(0.7 <= times[b] - times[a] <= 1.4, "the counter ticks once a second (%.2f s between "
                "changes %d and %d)" % (times[b] - times[a], a, b))
    pictures = [p for _, p, _ in seen]
    s.check(len(set(pictures)) == 4, "'000', 1, 2 and 3 look different from each other")
    for i, (_, _, shot) in enumerate(seen[1:], 1):
        left, width = width_of(shot)
        s.check(abs(left - zeros_left) <= 2 and width <= zeros_width * 0.6,
                "tick %d shows one digit at the counter's left end, no leading zeros (%d pixels wide "
                "from x = %d; '000' is %d wide)" % (i, width, left, zeros_width))
        s.check(len(h.glyph_columns(shot, h.COUNTER_AREA, h.is_yellow)) == 1,
                "tick %d shows a single character" % i)
    one = pictures[1]

    # "Nova Igra" during a game sets the counter back, and it counts 1 again. The timer's
    # interval is not restarted, so that 1 comes at the end of the second already running.
    last_tick = times[-1]
    time.sleep(max(0.0, last_tick + 0.5 - time.monotonic()))
    pressed = time.monotonic()
    into_interval = pressed - last_tick
    board = h.new_game(s, seen[-1][2])
    seen = watch_counter(s, 3.0, 2, "restart")
    pictures = [p for _, p, _ in seen]
    s.check(one in pictures, "after 'Nova Igra' during a game the counter counts from '000' to 1 again")
    if one in pictures:
        until_one = seen[pictures.index(one)][0] - pressed
        s.note("pressed %.2f s into an interval; 1 seen %.2f s later" % (into_interval, until_one))
        s.check(until_one < 1.0 - into_interval + 0.35,
                "the 1 comes at the end of the running interval, not a full second after 'Nova Igra' "
                "(%.2f s after it, pressed %.2f s into the interval)" % (until_one, into_interval))

    # Completion freezes the counter, during the dialog and after it.
    dialog = h.solve(s)
    frozen = s.shot("dialog").region(h.COUNTER_AREA)
    seen = watch_counter(s, 1.5, 1, "dialog")
    s.check(len(seen) == 1 and seen[0][1] == frozen, "the counter stands still while the dialog shows")
    h.close_dialog(s, dialog)
    seen = watch_counter(s, 1.5, 1, "after-dialog")
    s.check(len(seen) == 1 and seen[0][1] == frozen, "the counter stays frozen after the dialog")

    # A new game after completion starts a full second again.
    clicked = time.monotonic()
    board = h.new_game(s, board)
    seen = watch_counter(s, 3.0, 1, "after-completion", first=(time.monotonic(), board))
    s.check(seen[0][1] == zeros, "a new game after completion shows '000'")
    s.check(len(seen) == 2 and seen[1][1] == one, "and then 1")
    if len(seen) == 2:
        s.check(seen[1][0] - clicked >= 0.8, "the first tick after a stopped timer comes a full second "
                "after 'Nova Igra' (after %.2f s)" % (seen[1][0] - clicked))

    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("counter", scenario, __doc__)
