#!/usr/bin/env python3
"""tests/e2e/scale_factor.py: a scale factor from the environment that is not a number from 0.25 to
8 (QT_SCALE_FACTOR, or an entry of QT_SCREEN_SCALE_FACTORS) is ignored with one line saying so,
and the game starts as usual; a sane factor is taken."""

import harness as h


def start_with(s, name, variables):
    env = s.base_env()
    env.update(variables)
    return s.start_game(env=env, name=name)


def scenario(s):
    # Qt would make this window 32767 pixels square and ask for gigabytes.
    main = start_with(s, "tesselka-huge", {"QT_SCALE_FACTOR": "1000"})
    s.check(main.size == h.CLIENT_SIZE, "QT_SCALE_FACTOR=1000: the window is 494 x 451 (got %d x %d)" % main.size)
    want = "tesselka: ignoring QT_SCALE_FACTOR=1000: a scale factor is a number from 0.25 to 8"
    s.check(s.log_of(s.app).splitlines() == [want],
            "QT_SCALE_FACTOR=1000: one line says it is ignored (%r)" % s.log_of(s.app))
    box = h.ask_to_close(s, "delete-window")
    yes, _ = h.question_buttons(s, box)
    s.click(*h.centre(yes), window=box)
    h.expect_exit(s)

    # Qt would show no window at all for a screen factor of 0.
    main = start_with(s, "tesselka-screens", {"QT_SCREEN_SCALE_FACTORS": "0"})
    s.check(main.size == h.CLIENT_SIZE, "QT_SCREEN_SCALE_FACTORS=0: the window is 494 x 451 (got %d x %d)" % main.size)
    log = s.log_of(s.app)
    s.check(len(log.splitlines()) == 1 and 'ignoring "0" in QT_SCREEN_SCALE_FACTORS=0' in log,
            "QT_SCREEN_SCALE_FACTORS=0: one line says it is ignored (%r)" % log)
    s.stop_process(s.app)

    # A sane factor stands, and nothing is said.
    env = s.base_env()
    env["QT_SCALE_FACTOR"] = "2"
    s.app = s.start_process("tesselka-sane", [s.exe], env)
    scaled = (h.CLIENT_SIZE[0] * 2, h.CLIENT_SIZE[1] * 2)
    s.wait_for_window("Tesselka", scaled, 20)
    s.check(s.log_of(s.app) == "", "QT_SCALE_FACTOR=2: nothing is written (%r)" % s.log_of(s.app))
    s.stop_process(s.app)


if __name__ == "__main__":
    h.run("scale_factor", scenario, __doc__)
