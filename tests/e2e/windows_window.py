#!/usr/bin/env python3
"""tests/e2e/windows_window.py: the Windows build's window under Wine: its title, its fixed
494 x 451 client area, centred on the screen, a window manager's resize request refused, and
the start screen's texts drawn in the faces a stock Windows has (the screenshot is kept)."""

import time

import harness as h


def scenario(s):
    s.prepare_wine()
    started = time.monotonic()
    main = s.start_game()
    s.note("the first window showed %.2f s after the start (Wine prefix already made)"
           % (time.monotonic() - started))
    shot = s.shot("start-under-wine", keep=True)

    s.check(main.name == "Tesselka", "the window's title is 'Tesselka' (got %r)" % main.name)
    s.check(main.size == h.CLIENT_SIZE, "the client area is 494 x 451 (got %d x %d)" % main.size)
    frame = s.settled_frame(main, lambda f: f[:2] == ((h.SCREEN[0] - f[2]) // 2, (h.SCREEN[1] - f[3]) // 2))
    want = ((h.SCREEN[0] - frame[2]) // 2, (h.SCREEN[1] - frame[3]) // 2)
    # Wine lays the window out with Windows' frame metrics, which differ from openbox's real
    # frame by a pixel or two: the window is centred by the frame Windows would draw.
    s.check(abs(frame[0] - want[0]) <= 3 and abs(frame[1] - want[1]) <= 3,
            "the window's frame (%d x %d) is centred on the screen at %s (got %s)"
            % (frame[2], frame[3], want, frame[:2]))
    hints = s.prop(main, "WM_NORMAL_HINTS")
    s.check("minimum size: 494 by 451" in hints and "maximum size: 494 by 451" in hints,
            "the window tells the window manager that it cannot be resized: %s" % hints.strip())
    actions = s.prop(main, "_NET_WM_ALLOWED_ACTIONS")
    s.check("MAXIMIZE" not in actions and "RESIZE" not in actions,
            "the window offers neither maximising nor resizing: %s" % actions.strip())

    # A resize request from outside, as a window manager's or a tool's, leaves it as it is.
    for width, height in ((700, 600), (300, 200)):
        s.x("xdotool", "windowsize", main.wid, str(width), str(height))
        time.sleep(1.0)
        now = s.refresh_main()
        s.check(now.size == h.CLIENT_SIZE, "after a request to resize it to %d x %d the client area "
                "is still 494 x 451 (got %d x %d)" % (width, height, now.width, now.height))
    after = s.shot("after-resize-requests")
    s.check(after.px(*h.centre(h.cell_rect(49))) == h.CELL and after.px(3, 3) == h.BACKGROUND,
            "the window is drawn as before after the resize requests")

    # The captions are drawn: a yellow "000", lime "Nova Igra", the chooser's green text.
    s.check(shot.count(h.COUNTER_AREA, h.is_yellow) >= 15, "the counter is written in yellow")
    glyphs = h.glyph_columns(shot, h.COUNTER_AREA, h.is_yellow)
    s.check(len(glyphs) == 3, "the counter shows three characters (column runs %s)" % glyphs)
    s.check(shot.count(h.NEW_GAME, h.is_lime) >= 50, "'Nova Igra' is written in lime")
    s.check(shot.count(h.CHOOSER, lambda p: p[1] >= 150 and p[0] >= 50 and p[2] <= 90) >= 20,
            "the chooser shows its text in its green")

    h.ask_to_close(s, "alt+F4")
    s.key("y")
    h.expect_exit(s, timeout=20)


if __name__ == "__main__":
    h.run("windows_window", scenario, __doc__)
