#!/usr/bin/env python3
"""tests/e2e/no_display.py: started without a usable display the game says why in one line on
stderr and ends with exit code 1, without a crash; arguments cannot make it start elsewhere.
Each case runs twice: with Qt's plugins as installed, and with a plugin folder that holds the X11
plugin only, as on a machine without the Wayland plugin; the line names the real cause in both."""

import os
import shutil
import subprocess
import tempfile

import harness as h


def build_without_wayland(s):
    """A copy of the game that sees a plugin folder with Qt's X11 platform plugin only (Qt takes
    its plugin folder from a qt.conf beside the program)."""
    if not s.args.xcb_plugin or not os.path.exists(s.args.xcb_plugin):
        raise h.HarnessError("Qt's X11 platform plugin not found (--xcb-plugin %r)" % s.args.xcb_plugin)
    folder = os.path.join(s.tmp, "no-wayland")
    platforms = os.path.join(folder, "plugins", "platforms")
    os.makedirs(platforms)
    os.symlink(os.path.abspath(s.args.xcb_plugin), os.path.join(platforms, os.path.basename(s.args.xcb_plugin)))
    exe = os.path.join(folder, os.path.basename(s.exe))
    shutil.copy2(s.exe, exe)
    with open(os.path.join(folder, "qt.conf"), "w") as f:
        f.write("[Paths]\nPlugins = %s\n" % os.path.join(folder, "plugins"))
    return exe


def start_without_display(s, exe, what, env_changes, says, must_not_say=()):
    """Starts the game with the session's environment changed by `env_changes` (None removes a
    variable, "args" gives arguments) and checks that it ends at once, with exit code 1 and one line naming the cause:
    every text of `says` is in it and none of `must_not_say`."""
    env = s.base_env()
    env.pop("DISPLAY", None)
    env_changes = dict(env_changes)
    args = env_changes.pop("args", [])
    for name, value in env_changes.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    cwd = tempfile.mkdtemp(dir=s.tmp)
    try:
        done = subprocess.run([exe] + args, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        s.check(False, "%s: the game ends by itself instead of waiting (killed after 30 s)" % what)
        return
    err = done.stderr.decode(errors="replace")
    s.note("%s: exit code %s, stderr %r" % (what, done.returncode, err))
    s.check(done.returncode >= 0, "%s: the game is not ended by a signal (got signal %d)" % (what, -done.returncode))
    s.check(done.returncode == 1, "%s: the exit code is 1 (got %d)" % (what, done.returncode))
    lines = err.splitlines()
    s.check(len(lines) == 1 and err.endswith("\n") and lines[0].startswith("tesselka: cannot start: "),
            "%s: stderr holds exactly one line, the game's own (got %d: %r)" % (what, len(lines), err))
    for text in says:
        s.check(text in err, "%s: the line says %r (%r)" % (what, text, err))
    for text in must_not_say:
        s.check(text not in err, "%s: the line does not say %r (%r)" % (what, text, err))
    s.check(not done.stdout, "%s: nothing is written on stdout (%r)" % (what, done.stdout))
    cores = [f for f in os.listdir(cwd) if f.startswith("core") or f.startswith("vgcore")]
    s.check(not cores, "%s: no core file is left behind (%s)" % (what, cores))


def scenario(s):
    dead, held = h.free_dead_display()
    nothing = ["no display is set (neither DISPLAY nor WAYLAND_DISPLAY)"]
    x11_dead = ["the X11 display DISPLAY=%s could not be opened" % dead]
    no_plugin = ["Wayland platform plugin is missing", "qt6-wayland"]
    wayland_dead = ["the Wayland display WAYLAND_DISPLAY=wayland-none could not be opened"]
    # Neither libwayland's "XDG_RUNTIME_DIR is invalid" nor Qt's xcb warnings get through.
    stray = ["error:", "qt.qpa", "xcb"]
    try:
        with_plugin = s.exe
        without_plugin = build_without_wayland(s)
        cases = [
            # what, changes to the environment, what the line says with the plugin, without it
            ("nothing set", {}, nothing, nothing),
            ("DISPLAY empty, no runtime folder", {"DISPLAY": "", "XDG_RUNTIME_DIR": None}, nothing, nothing),
            ("DISPLAY %s with nothing listening" % dead, {"DISPLAY": dead}, x11_dead, x11_dead),
            ("DISPLAY %s, no runtime folder" % dead, {"DISPLAY": dead, "XDG_RUNTIME_DIR": None}, x11_dead, x11_dead),
            ("nothing set, with Qt's -platform argument", {"args": ["-platform", "offscreen"]}, nothing, nothing),
            # The game takes no arguments: it tells no version and no help either.
            ("nothing set, asked for its version and help", {"args": ["--version", "--help", "-v"]}, nothing,
             nothing),
            ("WAYLAND_DISPLAY with no compositor", {"WAYLAND_DISPLAY": "wayland-none"}, wayland_dead, no_plugin),
            ("WAYLAND_DISPLAY, no runtime folder", {"WAYLAND_DISPLAY": "wayland-0", "XDG_RUNTIME_DIR": None},
             ["WAYLAND_DISPLAY=wayland-0 cannot be found: XDG_RUNTIME_DIR is not set"],
             ["WAYLAND_DISPLAY=wayland-0 cannot be found: XDG_RUNTIME_DIR is not set"]),
            ("DISPLAY and WAYLAND_DISPLAY, neither there", {"DISPLAY": dead, "WAYLAND_DISPLAY": "wayland-none"},
             [x11_dead[0] + "; " + wayland_dead[0]], [x11_dead[0] + "; "] + no_plugin),
            ("Wayland chosen by QT_QPA_PLATFORM", {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "wayland-none"},
             wayland_dead, no_plugin),
        ]
        for what, changes, says_with, says_without in cases:
            start_without_display(s, with_plugin, what, changes, says_with, stray)
            start_without_display(s, without_plugin, what + " (no Wayland plugin)", changes, says_without, stray)

        # A platform that Qt does not know is named as such, with the ones it has; the list
        # also shows that the copy without the Wayland plugin sees only the X11 one.
        for exe, has in ((with_plugin, "wayland"), (without_plugin, "(this Qt has: xcb)")):
            start_without_display(s, exe, "QT_QPA_PLATFORM=bogus" + ("" if exe == with_plugin else " (no Wayland plugin)"),
                                  {"QT_QPA_PLATFORM": "bogus", "DISPLAY": dead, "WAYLAND_DISPLAY": "wayland-none"},
                                  ['unknown platform "bogus"', has], ["could not be opened", "no display"])
    finally:
        held.close()


if __name__ == "__main__":
    h.run("no_display", scenario, __doc__, display=False)
