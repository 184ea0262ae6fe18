#!/usr/bin/env python3
"""tests/e2e/accessibility_scale.py: at QT_SCALE_FACTOR 2 and 3, where the window is two and three
times as large on screen, assistive tools find the game's controls where they are on screen, in the
screen's own pixels: the window, the cells, the commands, a cell's text, the control at a point, and a
click at the place they give "Nova Igra" starts a game. Qt's own controls (the exit question's
buttons) are still given in Qt's unscaled pixels: Qt's bridge to AT-SPI passes Qt's rectangles on
unchanged, which the game maps for its own. Should Qt's bridge ever map them itself, the game's
mapping would count twice and this test says so."""

import atspi
import harness as h


def extents(a, node):
    e = node.queryComponent().getExtents(a.pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def scaled(window, rect, scale):
    """A rectangle of the window's client area, on screen at the scale."""
    x, y, width, height = rect
    return (window.x + scale * x, window.y + scale * y, scale * width, scale * height)


def at_scale(s, a, scale):
    p = a.pyatspi
    name = "tesselka-scale-%d" % scale
    env = s.base_env()
    for variable, value in dict(a.game_env(), QT_SCALE_FACTOR=str(scale)).items():
        if value is None:
            env.pop(variable, None)
        else:
            env[variable] = value
    s.app = s._spawn(name, [s.exe], env=env)
    size = (h.CLIENT_SIZE[0] * scale, h.CLIENT_SIZE[1] * scale)
    s.main = s.wait_for_window("Tesselka", size, 20)
    app = a.application(s.app.pid)
    frame = a.window(app, p.ROLE_FRAME, "Tesselka")
    # The window manager places the window once it is mapped; Qt hears of its place a little later.
    placed = []

    def settled():
        placed[:] = [s.window_info(s.main.wid)]
        return extents(a, frame) == (placed[0].x, placed[0].y, placed[0].width, placed[0].height)

    try:
        s.wait_until(settled, 5, "the window to settle")
    except h.Failure:
        pass
    s.main = window = placed[0]
    s.check(extents(a, frame) == (window.x, window.y, window.width, window.height),
            "x%d: the window's extents are its place on screen (%s, on screen %s)" % (scale, extents(a, frame), window))
    for cell in (1, 12, 48, 49):
        node = a.one(frame, p.ROLE_PUSH_BUTTON, "Polje %d" % cell)
        want = scaled(window, h.cell_rect(cell), scale)
        s.check(extents(a, node) == want, "x%d: cell %d lies at %s on screen (told %s)"
                % (scale, cell, want, extents(a, node)))
        char = tuple(node.queryText().getCharacterExtents(0, p.DESKTOP_COORDS))
        s.check(char == want, "x%d: cell %d's text lies over the cell (%s)" % (scale, cell, char))
    x, y, width, height = scaled(window, h.cell_rect(12), scale)
    hit = frame.queryComponent().getAccessibleAtPoint(x + width // 2, y + height // 2, p.DESKTOP_COORDS)
    s.check(hit is not None and hit.name == "Polje 12", "x%d: the control at cell 12's middle on screen is that cell "
            "(%s)" % (scale, hit.name if hit else None))
    new_game = a.one(frame, p.ROLE_PUSH_BUTTON, "Nova Igra")
    s.check(extents(a, new_game) == scaled(window, h.NEW_GAME, scale),
            "x%d: 'Nova Igra' lies where it shows (%s)" % (scale, extents(a, new_game)))
    # A screen reader's click lands where the extents say: on "Nova Igra", which starts a game.
    x, y, width, height = extents(a, new_game)
    s.x("xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
    cell1 = a.one(frame, p.ROLE_PUSH_BUTTON, "Polje 1")
    s.wait_until(lambda: cell1.description == "Pločica 1, na svom mestu", 5,
                 "x%d: a click at the extents of 'Nova Igra' to start a game" % scale)
    # Qt's own controls: the exit question's buttons, in Qt's pixels.
    h.ask_to_close(s)
    question = a.window(app, p.ROLE_ALERT, "Confirm")
    box = s.wait_for_window("Confirm", None, 5)
    yes = extents(a, a.one(question, p.ROLE_PUSH_BUTTON, "Yes"))
    s.check(box.x // scale <= yes[0] < (box.x + box.width) // scale,
            "x%d: Qt's bridge still gives Qt's own buttons in Qt's unscaled pixels (Yes at %s, the box at %s on screen);"
            " if Qt now maps them to the screen itself, the game's own mapping counts twice and must go"
            % (scale, yes, box))
    s.note("x%d: Qt's own Yes told at %s; its box on screen at %s" % (scale, yes, box))
    s.key("y")
    h.expect_exit(s)


def scenario(s):
    a = atspi.Accessibility(s)
    a.start()
    for scale in (2, 3):
        at_scale(s, a, scale)


if __name__ == "__main__":
    h.run("accessibility_scale", scenario, __doc__)
