#!/usr/bin/env python3
"""tests/testkit.py: what the end-to-end tests, the Windows tests and the benchmarks share:
a private X server, a window manager and a message bus on it, the stopping of a helper process,
a process's memory, CPU time and wakeups as /proc tells them, the median, and PNG files of
screenshots.

As a program it runs a command on a private display under openbox, for the benchmarks that
need a real X server:

    python3 tests/testkit.py run [--window-manager NAME|none] -- COMMAND [ARGUMENT...]
"""

import argparse
import os
import select
import statistics
import struct
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# How each window manager the tests use is started: its command, the environment it needs
# besides the display's, and whether it wants a session message bus of its own.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable", "--config-file", os.path.join(HERE, "e2e", "openbox-rc.xml")],
                {}, False),
    "metacity": (["metacity", "--sm-disable", "--no-composite"],
                 {"GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"}, False),
    "xfwm4": (["xfwm4", "--compositor=off"], {"NO_AT_BRIDGE": "1"}, True),
}


# The need (cmake/TestNeeds.cmake) each program that a test may start stands for. Run by CTest, a
# test carries the needs it declares in TESSELKA_TEST_NEEDS, and starting a program of a need it
# does not declare fails it: its labels must say what it needs. Run by hand, anything goes.
PROGRAM_NEEDS = {
    "Xvfb": "display",
    "openbox": "window-manager", "metacity": "window-manager", "xfwm4": "window-manager",
    "dbus-daemon": "bus", "at-spi-bus-launcher": "bus",
    "orca": "orca",
    "weston": "weston",
    "valgrind": "valgrind",
    "wine": "wine", "wine64": "wine",
}


class UndeclaredNeed(Exception):
    """A test started a program of a need that it does not declare."""


def check_declared(argv):
    """Raises UndeclaredNeed when `argv` starts a program that stands for a need the running test
    does not declare."""
    declared = os.environ.get("TESSELKA_TEST_NEEDS")
    need = PROGRAM_NEEDS.get(os.path.basename(argv[0]))
    if declared is None or need is None or need in declared.split(","):
        return
    raise UndeclaredNeed("the test starts %s but does not declare the need '%s' (it declares %r): add it to the "
                         "test's NEEDS where the test is defined (cmake/TestNeeds.cmake)"
                         % (argv[0], need, declared))


class DisplayError(Exception):
    """The X server could not be brought up."""


def _first_line(read_end, process, timeout):
    """What `process` writes to the pipe `read_end` up to its first newline; less when it closes
    the pipe, ends, or has not written the line within `timeout` seconds."""
    line = b""
    deadline = time.monotonic() + timeout
    while not line.endswith(b"\n") and process.poll() is None:
        ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
        chunk = os.read(read_end, 256) if ready else b""
        if not chunk:
            break
        line += chunk
    return line.strip()


def _started(command, what, env, log, preexec_fn, timeout):
    """Starts `command`, which writes a line to the file descriptor its "{fd}" stands for once it
    is ready. Returns (process, that line); a process that gives none is ended."""
    check_declared(command)
    read_end, write_end = os.pipe()
    try:
        process = subprocess.Popen([word.replace("{fd}", str(write_end)) for word in command], env=env,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(write_end,),
                                   preexec_fn=preexec_fn)
    finally:
        os.close(write_end)
    try:
        line = _first_line(read_end, process, timeout)
        if not line:
            raise DisplayError("%s did not start" % what)
    except BaseException:
        stop(process)
        raise
    finally:
        os.close(read_end)
    return process, line.decode()


def start_xvfb(screen=(1280, 1024), env=None, log=subprocess.DEVNULL, timeout=20, preexec_fn=None):
    """Starts Xvfb on a display number of its own choosing (-displayfd, so that any number of
    them run side by side). Returns (process, display name such as ":3")."""
    process, number = _started(["Xvfb", "-displayfd", "{fd}", "-screen", "0", "%dx%dx24" % tuple(screen),
                                "-nolisten", "tcp", "-noreset"], "Xvfb", env, log, preexec_fn, timeout)
    if not number.isdigit():
        stop(process)
        raise DisplayError("Xvfb gave no display number (%r)" % number)
    return process, ":" + number


def stop(process, grace=5):
    """Ends a process politely, then firmly if it does not go within `grace` seconds."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def start_bus(env, log=subprocess.DEVNULL, preexec_fn=None, timeout=20):
    """Starts a session message bus of its own (dbus-daemon). Returns (process, its address)."""
    return _started(["dbus-daemon", "--session", "--nofork", "--print-address={fd}"], "dbus-daemon", env, log,
                    preexec_fn, timeout)


def window_manager_ready(env):
    """A window manager has taken the screen and tells its windows' frame sizes."""
    out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED"], env=env,
                         capture_output=True, text=True).stdout
    return "window id #" in out and "_NET_FRAME_EXTENTS" in out


def png(width, height, rgb):
    """An 8-bit RGB PNG file's bytes, from `rgb`: width x height pixels, row by row."""
    stride = 3 * width
    raw = b"".join(b"\x00" + rgb[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


# --- What /proc tells of a process ----------------------------------------------------------

def proc_status(pid, field):
    """A figure of /proc/PID/status: in KiB for memory ("VmRSS", "VmHWM", "RssAnon", ...), a
    count for the others ("voluntary_ctxt_switches")."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            name, _, value = line.partition(":")
            if name == field:
                return int(value.split()[0])
    raise LookupError("no %s for process %d" % (field, pid))


def cpu_seconds(pid):
    """The time that every thread of the process has spent on the CPU so far, in seconds."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()  # the name in brackets may hold spaces
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wakeups_per_second(pid, seconds):
    """How often the process's threads went to sleep and were woken again, a second, over the
    next `seconds` (each thread's voluntary context switches)."""
    def total():
        count = 0
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/status" % (pid, task)) as status:
                count += sum(int(line.split()[1]) for line in status if line.startswith("voluntary_ctxt_switches:"))
        return count

    before = total()
    time.sleep(seconds)
    return (total() - before) / seconds


def median(values):
    """The middle value, or the mean of the two middle ones for an even count."""
    return statistics.median(values)


def run_on_private_display(command, window_manager="openbox"):
    """Runs `command` on a fresh Xvfb display under a window manager (none for "none");
    returns its exit code."""
    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    for name in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    helpers = []
    try:
        if window_manager == "none":
            return subprocess.run(command, env=env).returncode
        argv, extra, needs_bus = WINDOW_MANAGERS[window_manager]
        if needs_bus:
            bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_bus(env)
            helpers.append(bus)
        check_declared(argv)
        helpers.append(subprocess.Popen(argv, env=dict(env, **extra), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + 20
        while not window_manager_ready(env):
            if time.monotonic() > deadline:
                raise DisplayError("%s did not take the screen" % window_manager)
            time.sleep(0.05)
        return subprocess.run(command, env=env).returncode
    finally:
        for process in reversed(helpers + [server]):
            stop(process)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="action", required=True)
    run = sub.add_parser("run", help="run a command on a private display")
    run.add_argument("--window-manager", default="openbox", choices=sorted(WINDOW_MANAGERS) + ["none"])
    run.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    sys.exit(run_on_private_display(command, args.window_manager))


if __name__ == "__main__":
    main()
