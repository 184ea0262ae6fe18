#!/usr/bin/env python3
"""tests/e2e/accessibility_pixels.py: the accessibility bridge changes no pixel. The game is played
twice on one display, the same way, first with no accessibility bus and then with one and a screen
reader's listeners registered; the screen is the same in both, pixel for pixel, on the start
screen, in a game, under the completion dialog and under the exit question."""

import hashlib
import time

import atspi
import harness as h

STATES = ("start screen", "under the completion dialog", "in a game", "under the exit question")


def pictures(s, label, seconds=1.6):
    """The whole screen's distinct pictures over `seconds`: the chooser's caret blinks, so a
    window with the focus shows two. Returns {digest: screenshot}."""
    seen = {}
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        shot = s.shot(label, record=False)
        seen.setdefault(hashlib.sha256(shot.data).hexdigest(), shot)
        time.sleep(0.05)
    return seen


def play(s, run, env, started=lambda: None):
    """Plays the fixed course of states; returns {state: pictures}."""
    out = {}
    s.start_game(env=env, name="tesselka-%s" % run)
    started()
    start = s.shot("%s-start" % run)
    out[STATES[0]] = pictures(s, "%s-start" % run)
    # "Rešenje" right after "Nova Igra", before the first tick, so that both runs show "000"; a
    # tick in between (a slow machine) starts the course again.
    for attempt in range(3):
        h.new_game(s, label="%s-new-game" % run)
        dialog = h.solve(s)
        if s.shot("%s-dialog" % run).region(h.COUNTER_AREA) == start.region(h.COUNTER_AREA):
            break
        s.note("%s: the counter ticked before 'Rešenje'; once more" % run)
        h.close_dialog(s, dialog)
    else:
        raise h.Failure("%s: three tries could not solve within the first second" % run)
    out[STATES[1]] = pictures(s, "%s-dialog" % run)
    h.close_dialog(s, dialog)
    s.wait_until(lambda: s.active_window() == s.main.wid, 5, "the main window to be active again")
    s.click(*h.centre(h.cell_rect(1)))  # tile 1 up into the cell above the board
    s.wait_shot(lambda shot: h.is_empty(shot, 1) and h.is_covered(shot, 49), 5, "tile 1 to move up",
                label="%s-moved" % run)
    out[STATES[2]] = pictures(s, "%s-game" % run)
    h.ask_to_close(s)
    out[STATES[3]] = pictures(s, "%s-question" % run)
    s.key("y")
    h.expect_exit(s)
    return out


def difference(a, b):
    """The bounding box of the pixels in which two screenshots differ."""
    box = None
    for y in range(a.height):
        row = 3 * a.width * y
        if a.data[row:row + 3 * a.width] == b.data[row:row + 3 * a.width]:
            continue
        xs = [x for x in range(a.width) if a.data[row + 3 * x:row + 3 * x + 3] != b.data[row + 3 * x:row + 3 * x + 3]]
        box = (min(xs), y, max(xs), y) if box is None else (min(box[0], xs[0]), box[1], max(box[2], xs[-1]), y)
    return box


def scenario(s):
    off = play(s, "off", {})
    a = atspi.Accessibility(s)
    a.start()
    a.listen("object:state-changed", "object:property-change", "object:children-changed", "object:text-changed",
             "window:activate", "focus:")
    # The bridge is on once the game is on the accessibility bus.
    on = play(s, "on", a.game_env(), lambda: a.application(s.app.pid))
    s.check(a.events, "the screen reader's listeners received events (%d)" % len(a.events))
    for state in STATES:
        same = set(on[state]) == set(off[state])
        if not same:
            for shot in list(off[state].values()) + list(on[state].values()):
                s.kept.append(shot)
            first_off, first_on = next(iter(off[state].values())), next(iter(on[state].values()))
            s.note("%s: %d picture(s) without the bridge, %d with it; the first two differ within %s"
                   % (state, len(off[state]), len(on[state]), difference(first_off, first_on)))
        s.check(same, "%s: the screen is the same with and without the accessibility bridge" % state)


if __name__ == "__main__":
    h.run("accessibility_pixels", scenario, __doc__)
