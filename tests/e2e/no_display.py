#!/usr/bin/env python3
"""tests/e2e/no_display.py: started without a usable display the game says so in one line on
stderr and ends with exit code 1, without a crash; arguments cannot make it start elsewhere."""

import os
import subprocess
import tempfile

import harness as h


def start_without_display(s, what, display, extra_args=(), runtime_dir=True):
    env = s.base_env()
    env.pop("DISPLAY", None)
    if display is not None:
        env["DISPLAY"] = display
    if not runtime_dir:
        env.pop("XDG_RUNTIME_DIR", None)
    cwd = tempfile.mkdtemp(dir=s.tmp)
    try:
        done = subprocess.run([s.exe] + list(extra_args), env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        s.check(False, "%s: the game ends by itself instead of waiting (killed after 30 s)" % what)
        return
    err = done.stderr.decode(errors="replace")
    s.note("%s: exit code %s, stderr %r" % (what, done.returncode, err))
    s.check(done.returncode >= 0, "%s: the game is not ended by a signal (got signal %d)" % (what, -done.returncode))
    s.check(done.returncode == 1, "%s: the exit code is 1 (got %d)" % (what, done.returncode))
    lines = err.splitlines()
    s.check(len(lines) == 1 and err.endswith("\n") and lines[0].strip(),
            "%s: stderr holds exactly one line (got %d: %r)" % (what, len(lines), err))
    s.check("tesselka" in err.lower() or "display" in err.lower(),
            "%s: the line says what went wrong (%r)" % (what, err))
    s.check(not done.stdout, "%s: nothing is written on stdout (%r)" % (what, done.stdout))
    cores = [f for f in os.listdir(cwd) if f.startswith("core") or f.startswith("vgcore")]
    s.check(not cores, "%s: no core file is left behind (%s)" % (what, cores))


def scenario(s):
    dead, held = h.free_dead_display()
    try:
        start_without_display(s, "DISPLAY unset", None)
        start_without_display(s, "DISPLAY empty", "", runtime_dir=False)
        start_without_display(s, "DISPLAY %s with nothing listening" % dead, dead)
        start_without_display(s, "DISPLAY %s, no runtime folder" % dead, dead, runtime_dir=False)
        start_without_display(s, "DISPLAY unset, with Qt's -platform argument", None,
                              extra_args=["-platform", "offscreen"])
    finally:
        held.close()


if __name__ == "__main__":
    h.run("no_display", scenario, __doc__, display=False)
