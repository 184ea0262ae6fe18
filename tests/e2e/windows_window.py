#!/usr/bin/env python3
"""tests/e2e/windows_window.py: the Windows build's window under Wine: its title, its fixed
494 x 451 client area, centred on the screen, a window manager's resize request refused, and
the start screen's texts drawn in the faces a stock Windows has (the screenshot is kept)."""

import contextlib
import os
import re
import subprocess
import time

import harness as h


def windows_rect(s, title):
    """Where Windows keeps the window titled `title`, frame and all, as (x, y, width, height),
    and the screen's size, as tests/wine/window_rect.cpp tells them (its path comes from CTest)."""
    helper = os.environ.get("TESSELKA_WINDOW_RECT")
    s.require(helper and os.path.isfile(helper), "the helper window_rect.exe is built (TESSELKA_WINDOW_RECT=%r)"
              % helper)
    out = subprocess.run([s.wine, helper, title], env=s.base_env(), capture_output=True, text=True,
                         timeout=60).stdout
    m = re.search(r"screen (\d+) (\d+) window (-?\d+) (-?\d+) (\d+) (\d+)", out)
    s.require(m, "window_rect.exe tells where the window is (it wrote %r)" % out)
    values = [int(v) for v in m.groups()]
    return tuple(values[2:]), tuple(values[:2])


def scenario(s):
    s.prepare_wine()
    started = time.monotonic()
    main = s.start_game()
    s.note("the first window showed %.2f s after the start (Wine prefix already made)"
           % (time.monotonic() - started))
    shot = s.shot("start-under-wine", keep=True)

    s.check(main.name == "Tesselka", "the window's title is 'Tesselka' (got %r)" % main.name)
    s.check(main.size == h.CLIENT_SIZE, "the client area is 494 x 451 (got %d x %d)" % main.size)
    # The window is centred by the frame Windows draws, whose caption is not openbox's (19 pixels
    # high in Wine 8, 26 in Wine 10, 20 in openbox): its place is Windows' own. Wine moves it by a
    # pixel or two when it takes over where openbox put the window's client area.
    places = []

    def centred():
        places.append(windows_rect(s, "Tesselka"))
        (x, y, width, height), (screen_width, screen_height) = places[-1]
        return abs(x - (screen_width - width) // 2) <= 3 and abs(y - (screen_height - height) // 2) <= 3

    with contextlib.suppress(h.Failure):  # a window may be placed again just after it is mapped
        s.wait_until(centred, 3, "the window to be centred")
    frame, screen = places[-1]
    s.check(centred(), "the window's frame as Windows has it (%d x %d) is centred on its %d x %d screen at %s (got %s)"
            % (frame[2], frame[3], screen[0], screen[1],
               ((screen[0] - frame[2]) // 2, (screen[1] - frame[3]) // 2), frame[:2]))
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
