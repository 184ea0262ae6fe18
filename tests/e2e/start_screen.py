#!/usr/bin/env python3
"""tests/e2e/start_screen.py: the window as it first shows, before any game, and a Yes to the
exit question clicked with the mouse."""

import collections
import time

import harness as h

def edge_colours(shot, rect):
    """The single colours of a bevel's top, left, bottom and right edges (corners left out);
    None for an edge that is not one colour."""
    x, y, w, hh = rect
    edges = {"top": (x + 1, y, w - 2, 1), "left": (x, y + 1, 1, hh - 2),
             "bottom": (x + 1, y + hh - 1, w - 2, 1), "right": (x + w - 1, y + 1, 1, hh - 2)}
    out = {}
    for name, r in edges.items():
        colours = set(shot.pixels(r))
        out[name] = colours.pop() if len(colours) == 1 else None
    return out


def brightness(colour):
    return sum(colour) if colour else -1


def chooser_text(p):
    # The chooser writes in RGB(128, 255, 0) on the window's blue.
    return p[1] >= 150 and p[0] >= 50 and p[2] <= 90


def scenario(s):
    main = s.start_game()
    shot = s.shot("start", keep=True)

    # The window: its title, its fixed client size, no maximise, centred on the screen.
    s.check(main.name == "Tesselka", "the window's title is 'Tesselka' (got %r)" % main.name)
    s.check(main.size == h.CLIENT_SIZE, "the client area is 494 x 451 (got %d x %d)" % main.size)
    hints = s.prop(main, "WM_NORMAL_HINTS")
    s.check("minimum size: 494 by 451" in hints and "maximum size: 494 by 451" in hints,
            "the window tells the window manager that it cannot be resized: %s" % hints.strip())
    actions = s.prop(main, "_NET_WM_ALLOWED_ACTIONS")
    s.check("MAXIMIZE" not in actions, "the window cannot be maximised: %s" % actions.strip())
    s.check("_NET_WM_ACTION_CLOSE" in actions, "the window can be closed: %s" % actions.strip())
    s.check("Icon (32 x 32)" in s.prop(main, "_NET_WM_ICON"), "the window carries the game's icon, "
            "also at 32 x 32 pixels")
    hints = s.motif_hints(main)
    offered = hints[1] if hints and hints[0] & h.MWM_HINTS_FUNCTIONS else h.MWM_FUNC_ALL
    s.check(offered & h.MWM_FUNC_CLOSE and offered & h.MWM_FUNC_MINIMIZE
            and not offered & (h.MWM_FUNC_MAXIMIZE | h.MWM_FUNC_ALL),
            "the window's title bar offers minimise and close but no maximise (_MOTIF_WM_HINTS %s)" % (hints,))
    frame = s.settled_frame(main, lambda f: f[:2] == ((h.SCREEN[0] - f[2]) // 2, (h.SCREEN[1] - f[3]) // 2))
    fx, fy, fw, fh = frame
    want = ((h.SCREEN[0] - fw) // 2, (h.SCREEN[1] - fh) // 2)
    s.check((fx, fy) == want, "the window's frame (%d x %d) is centred on the %d x %d screen at %s "
            "(got %s)" % (fw, fh, h.SCREEN[0], h.SCREEN[1], want, (fx, fy)))

    # 49 empty cells and not a single tile.
    not_empty = [n for n in range(1, 50) if not h.is_empty(shot, n)]
    s.check(not not_empty, "every cell shows only the cell colour RGB(0, 49, 98) (not: %s)" % not_empty)
    for name, rect in (("left margin", (0, 0, 6, 451)), ("right margin", (486, 0, 8, 451)),
                       ("bottom margin", (0, 444, 494, 7)), ("band above the board", (66, 40, 420, 44)),
                       ("strip left of the counter", (0, 0, 24, 24))):
        others = collections.Counter(p for p in shot.pixels(rect) if p != h.BACKGROUND)
        s.check(not others, "the %s shows the window colour RGB(0, 64, 128) only (also: %s)"
                % (name, others.most_common(3)))

    # The counter: "000" in yellow, starting at x = 26.
    box = shot.bounds(h.COUNTER_AREA, h.is_yellow)
    s.check(box is not None and shot.count(h.COUNTER_AREA, h.is_yellow) >= 15,
            "the counter is written in yellow")
    if box:
        s.check(25 <= box[0] <= 28 and 4 <= box[1] <= 9 and 12 <= box[2] - box[0] + 1 <= 24,
                "the counter's text starts at (26, 5) and is about 18 pixels wide, three digits "
                "(yellow pixels span %s)" % (box,))
        glyphs = h.glyph_columns(shot, h.COUNTER_AREA, h.is_yellow)
        widths = [w for _, w in glyphs]
        s.check(len(glyphs) == 3 and max(widths) - min(widths) <= 1,
                "the counter shows three characters of one width, as '000' does (column runs %s)" % glyphs)

    # "Nova Igra": lime text on a raised bevel.
    s.check(shot.count(h.NEW_GAME, h.is_lime) >= 50, "'Nova Igra' is written in lime")
    bevel = edge_colours(shot, h.NEW_GAME_BEVEL)
    s.check(None not in bevel.values() and brightness(bevel["top"]) > brightness(bevel["bottom"])
            and bevel["top"] == bevel["left"] and bevel["bottom"] == bevel["right"],
            "the bevel of 'Nova Igra' is raised: light top and left edges, dark bottom and right "
            "(%s)" % bevel)

    # "Rešenje": engraved grey, no lime, drawn in the bevel's two colours.
    s.check(shot.count(h.SOLVE, h.is_lime) == 0, "'Rešenje' shows no lime before the first game")
    solve_bevel = edge_colours(shot, h.SOLVE)
    s.check(solve_bevel == bevel, "the bevel of 'Rešenje' is raised like that of 'Nova Igra' (%s)"
            % solve_bevel)
    inside = (h.SOLVE[0] + 1, h.SOLVE[1] + 1, h.SOLVE[2] - 2, h.SOLVE[3] - 2)
    shadow = shot.count(inside, bevel["bottom"]) if bevel["bottom"] else 0
    dark = brightness(bevel["bottom"])
    light = shot.count(inside, lambda p: max(p) - min(p) <= 16 and sum(p) > dark + 60)
    s.check(shadow >= 30 and light >= 10,
            "'Rešenje' is drawn engraved: its text in the shadow colour with a light copy beside it "
            "(%d shadow and %d light pixels)" % (shadow, light))

    # The chooser shows its start-up text in its own green.
    s.check(shot.count(h.CHOOSER, chooser_text) >= 20, "the chooser shows its text in RGB(128, 255, 0)")

    # A click on the disabled "Rešenje" does nothing: no dialog, the board stays empty.
    s.click(*h.centre(h.SOLVE))
    time.sleep(0.7)
    after = s.shot("after-disabled-solve")
    s.check(s.find_window("Tesselka", h.DIALOG_SIZE) is None,
            "a click on the disabled 'Rešenje' shows no completion dialog")
    s.check(after.region((0, 44, 494, 407)) == shot.region((0, 44, 494, 407)),
            "a click on the disabled 'Rešenje' changes nothing on the board")
    s.check(after.count(h.SOLVE, h.is_lime) == 0, "'Rešenje' stays disabled")

    # The exit question, answered with a click on its Yes button, ends the game with code 0.
    box = h.ask_to_close(s, "alt+F4")
    yes, no = h.question_buttons(s, box)
    s.check(yes[0] < no[0], "the exit question's buttons lie side by side")
    s.click(*h.centre(yes), window=box)
    h.expect_exit(s)


if __name__ == "__main__":
    h.run("start_screen", scenario, __doc__)
