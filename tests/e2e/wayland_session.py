#!/usr/bin/env python3
"""tests/e2e/wayland_session.py: the game in a Wayland session, on a headless Weston. With only
WAYLAND_DISPLAY set it starts on Wayland without trying X11 and without a word on stderr, shows
its fixed-size window and leaves its place to the compositor; with DISPLAY set too it takes X11
first (XWayland's place, here the session's Xvfb), and Wayland when that X server is gone. When
the compositor goes away Qt ends the game with a failure (exit code 1 in Qt 6.4, 255 in 6.8),
saying so.

Headless Weston has no input and no screenshots: the window is read from the protocol the game
speaks (WAYLAND_DEBUG), whose lines are told apart from everything else on stderr, and a close
request comes from a small relay between the game and Weston that speaks for the compositor.
Weston draws no frames around windows, so Qt draws its own around the client area; the window
the compositor is told of is the client area with that frame."""

import array
import os
import re
import select
import socket
import struct
import subprocess
import threading
import time

import harness as h

PROTOCOL_LINE = re.compile(r"^\[\s*\d+\.\d+\]")
# An object in a protocol line: "wl_surface@13" in libwayland up to 1.22, "wl_surface#13" later.
OBJECT = r"%s[@#]\d+"


class CloseProxy:
    """Stands between the game and Weston on a socket of its own, passes every message on both
    ways unchanged (with the file descriptors that travel with them), keeps track of the game's
    top-level windows and their titles, and can send one of them a close request, as a
    compositor does when the player closes a window: headless Weston has no input to do that.
    Wire format: each message is an object id, then its size (high 16 bits) and opcode."""

    def __init__(self, s, upstream):
        self.path = os.path.join(s.base_env()["XDG_RUNTIME_DIR"], "wayland-proxy")
        self.name = os.path.basename(self.path)
        self.upstream = upstream
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(1)
        self.lock = threading.Lock()
        self.game = self.server = None
        self.registries, self.wm_bases, self.xdg_surfaces = set(), set(), set()
        self.toplevels = {}  # id: title
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def close_window(self, title):
        """Sends xdg_toplevel.close (opcode 1, no arguments) to the window titled `title`."""
        with self.lock:
            ids = [i for i, t in self.toplevels.items() if t == title]
            if len(ids) != 1:
                raise h.HarnessError("no single window titled %r to close (windows: %s)" % (title, self.toplevels))
            self.game.sendall(struct.pack("=II", ids[0], (8 << 16) | 1))

    def titles(self):
        with self.lock:
            return sorted(self.toplevels.values())

    @staticmethod
    def _string(payload, at):
        length = struct.unpack_from("=I", payload, at)[0]
        text = payload[at + 4:at + 4 + length - 1].decode(errors="replace")
        return text, at + 4 + (length + 3) // 4 * 4

    def _request(self, target, opcode, payload):
        """Follows the requests that make top-level windows, to know their ids."""
        if target == 1 and opcode == 1:  # wl_display.get_registry(new id)
            self.registries.add(struct.unpack_from("=I", payload)[0])
        elif target in self.registries and opcode == 0:  # wl_registry.bind(name, interface, version, id)
            interface, at = self._string(payload, 4)
            if interface == "xdg_wm_base":
                self.wm_bases.add(struct.unpack_from("=I", payload, at + 4)[0])
        elif target in self.wm_bases and opcode == 2:  # xdg_wm_base.get_xdg_surface(id, surface)
            self.xdg_surfaces.add(struct.unpack_from("=I", payload)[0])
        elif target in self.xdg_surfaces and opcode == 1:  # xdg_surface.get_toplevel(id)
            self.toplevels[struct.unpack_from("=I", payload)[0]] = None
        elif target in self.toplevels and opcode == 2:  # xdg_toplevel.set_title(title)
            self.toplevels[target] = self._string(payload, 0)[0]
        elif target in self.toplevels and opcode == 0:  # xdg_toplevel.destroy()
            del self.toplevels[target]

    def _pass(self, source, sink, pending, fds, parse):
        """Passes on the whole messages read from `source`; returns False at the end of it."""
        data, ancillary, _, _ = source.recvmsg(65536, socket.CMSG_SPACE(28 * 4))
        if not data:
            return False
        for level, kind, payload in ancillary:
            if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                received = array.array("i")
                received.frombytes(payload[:len(payload) - len(payload) % received.itemsize])
                fds.extend(received)
        pending.extend(data)
        whole = 0
        while len(pending) - whole >= 8:
            target, word = struct.unpack_from("=II", pending, whole)
            size = word >> 16
            if size < 8 or len(pending) - whole < size:
                break
            if parse:
                self._request(target, word & 0xFFFF, bytes(pending[whole + 8:whole + size]))
            whole += size
        if whole:
            ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds).tobytes())] if fds else []
            sink.sendmsg([bytes(pending[:whole])], ancillary)
            for fd in fds:
                os.close(fd)
            del fds[:]
            del pending[:whole]
        return True

    def _run(self):
        self.game, _ = self.listener.accept()
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.connect(self.upstream)
        buffers = {self.game: (self.server, bytearray(), [], True), self.server: (self.game, bytearray(), [], False)}
        try:
            while True:
                ready, _, _ = select.select(list(buffers), [], [])
                for source in ready:
                    with self.lock:
                        if not self._pass(source, *buffers[source]):
                            return
        except OSError:
            return
        finally:
            for end in (self.game, self.server, self.listener):
                end.close()


def split_log(text):
    """(protocol lines, every other line) of a game's output under WAYLAND_DEBUG=client."""
    protocol, other = [], []
    for line in text.splitlines():
        (protocol if PROTOCOL_LINE.match(line) else other).append(line)
    return protocol, other


def requests(protocol, name):
    """The arguments of every request `name` (as "xdg_toplevel.set_title") the game sent."""
    interface, request = name.split(".")
    pattern = re.compile(r"-> %s\.%s\((.*)\)$" % (OBJECT % interface, request))
    return [m.group(1) for m in map(pattern.search, protocol) if m]


def sizes(protocol, name):
    """The (width, height) of every request `name` whose last two arguments are a size."""
    return [tuple(int(v) for v in args.split(", ")[-2:]) for args in requests(protocol, name)]


def globals_announced(protocol):
    """The interfaces that the compositor announced to the game."""
    pattern = re.compile(r" %s\.global\(\d+, \"([^\"]+)\", \d+\)$" % (OBJECT % "wl_registry"))
    return {m.group(1) for m in map(pattern.search, protocol) if m}


def start_on_wayland(s, name, x11_display=None, socket_name=None):
    """Starts the game in the Wayland session and waits for its first frame, as the
    compositor sees it: a buffer attached to the surface and committed."""
    env = s.wayland_env(x11_display)
    if socket_name:
        env["WAYLAND_DISPLAY"] = socket_name
    env["WAYLAND_DEBUG"] = "client"
    proc = s.start_process(name, [s.exe], env)

    def drawn():
        if proc.poll() is not None:
            raise h.Failure("%s: the game ended at once (exit code %s): %r" % (name, proc.returncode, s.log_of(proc)))
        protocol, _ = split_log(s.log_of(proc))
        attached = [i for i, line in enumerate(protocol)
                    if re.search(r"-> %s\.attach\(wl_buffer" % (OBJECT % "wl_surface"), line)]
        return any(".commit()" in line for line in protocol[attached[0]:]) if attached else False

    s.wait_until(drawn, 20, "%s: the game's first frame on Wayland" % name)
    return proc


def check_wayland_window(s, proc, what):
    time.sleep(3)  # longer than the game ever went on placing a window
    s.check(proc.poll() is None, "%s: the game keeps running (exit code %s)" % (what, proc.poll()))
    protocol, other = split_log(s.log_of(proc))
    s.check(not other, "%s: the game writes nothing on stdout or stderr (got %r)" % (what, other))
    titles = requests(protocol, "xdg_toplevel.set_title")
    s.check(titles == ['"Tesselka"'], "%s: one top-level window, titled 'Tesselka' (titles %s)" % (what, titles))
    # The compositor finds the window's menu entry, and with it its name and icon, by the app id.
    if s.args.app_id:
        app_ids = requests(protocol, "xdg_toplevel.set_app_id")
        s.check(app_ids == ['"%s"' % s.args.app_id], "%s: the window's app id is the menu entry's name, %s (got %s)"
                % (what, s.args.app_id, app_ids))
    # The window as the compositor knows it: the client area, with Qt's frame around it unless the
    # compositor offered to draw one (xdg-decoration).
    geometries = sizes(protocol, "xdg_surface.set_window_geometry")
    s.check(geometries, "%s: the game tells the compositor its window's geometry" % what)
    window = geometries[-1] if geometries else (0, 0)
    frame = (window[0] - h.CLIENT_SIZE[0], window[1] - h.CLIENT_SIZE[1])
    if "zxdg_decoration_manager_v1" in globals_announced(protocol):
        s.check(frame == (0, 0), "%s: the compositor frames the window, which is its 494 x 451 client area "
                "(got %d x %d)" % ((what,) + window))
    else:
        s.check(0 <= frame[0] < 100 and 0 < frame[1] < 100,
                "%s: the window is its 494 x 451 client area in Qt's own frame, a title bar at least "
                "(got %d x %d)" % ((what,) + window))
    # Fixed size: each minimum comes with the same maximum, the first of them (sent before Qt makes
    # its frame) the client area's. Qt 6.4 keeps to that size; later versions then give the
    # framed window's, as the protocol means it.
    minima, maxima = sizes(protocol, "xdg_toplevel.set_min_size"), sizes(protocol, "xdg_toplevel.set_max_size")
    s.check(minima and minima == maxima and minima[0] == h.CLIENT_SIZE and minima[-1] in (h.CLIENT_SIZE, window),
            "%s: the window's size is fixed at 494 x 451, framed or not (minima %s, maxima %s, window %d x %d)"
            % ((what, minima, maxima) + window))
    buffers = [tuple(int(v) for v in args.split(", ")[2:4])
               for args in requests(protocol, "wl_shm_pool.create_buffer")]
    s.check(any(w >= window[0] and hh >= window[1] for w, hh in buffers),
            "%s: the window is drawn into a buffer that holds all of its %d x %d (buffers %s)"
            % (what, window[0], window[1], buffers))
    # Each attempt to place the window sent one geometry request; Wayland grants none.
    geometry = requests(protocol, "xdg_surface.set_window_geometry")
    s.note("%s: %d geometry request(s), %d protocol requests in all" % (
        what, len(geometry), sum(1 for line in protocol if " -> " in line)))
    s.check(len(geometry) <= 2, "%s: the window's place is left to the compositor: at most 2 geometry requests "
            "(got %d: %s)" % (what, len(geometry), geometry[:5]))


def expect_end_with_compositor(s, proc, what):
    try:
        code = proc.wait(10)
    except subprocess.TimeoutExpired:
        s.check(False, "%s: the game ends when the compositor goes away (still running after 10 s)" % what)
        return
    _, other = split_log(s.log_of(proc))
    # Qt ends the process itself, with exit(1) up to 6.4 and exit(-1) later: a failure either way,
    # neither success nor a signal.
    s.check(code in (1, 255), "%s: the game ends with Qt's failure exit code, 1 or 255, when the compositor "
            "goes away (got %s)" % (what, code))
    # Qt's own line; its event thread and the main thread may both write it.
    s.check(other and all("Wayland connection broke" in line for line in other),
            "%s: Qt's line says that the Wayland connection is gone, and nothing else is written (got %r)"
            % (what, other))


def scenario(s):
    weston = os.path.join(s.base_env()["XDG_RUNTIME_DIR"], s.start_weston())

    # A Wayland session without XWayland: nothing of X11 is tried, so no xcb warning.
    proxy = CloseProxy(s, weston)
    alone = start_on_wayland(s, "tesselka-wayland", socket_name=proxy.name)
    check_wayland_window(s, alone, "WAYLAND_DISPLAY only")

    # The compositor's close request asks "Izlaz ?"; closing the question answers No.
    proxy.close_window("Tesselka")
    s.wait_until(lambda: proxy.titles() == ["Confirm", "Tesselka"], 10, "the exit question to open on Wayland")
    time.sleep(1)
    proxy.close_window("Confirm")
    s.wait_until(lambda: proxy.titles() == ["Tesselka"], 10, "the exit question to close")
    time.sleep(1)
    s.check(alone.poll() is None, "after No to a close request on Wayland the game runs on (exit code %s)" % alone.poll())
    protocol, other = split_log(s.log_of(alone))
    s.check(not other, "the close request and its question write nothing on stderr (got %r)" % other)
    geometry = requests(protocol, "xdg_surface.set_window_geometry")
    s.note("with the question asked and answered: %d geometry request(s)" % len(geometry))
    s.check(len(geometry) <= 4, "the question, too, is placed by the compositor: at most 4 geometry requests "
            "for both windows (got %d)" % len(geometry))

    # XWayland's display set too: X11 comes first (the window shows on the X server). The
    # session's Xvfb stands in for XWayland.
    s.start_game(env=s.wayland_env(x11_display=s.display), name="tesselka-xwayland")
    s.check(s.log_of(s.app) == "", "DISPLAY and WAYLAND_DISPLAY: nothing is written (%r)" % s.log_of(s.app))
    box = h.ask_to_close(s, "delete-window")
    yes, _ = h.question_buttons(s, box)
    s.click(*h.centre(yes), window=box)
    h.expect_exit(s)

    # XWayland gone (a dead DISPLAY): Wayland, without the failed X11 attempt's warnings.
    dead, held = h.free_dead_display()
    try:
        fallback = start_on_wayland(s, "tesselka-x11-gone", x11_display=dead)
        check_wayland_window(s, fallback, "DISPLAY %s dead, WAYLAND_DISPLAY set" % dead)
    finally:
        held.close()

    for name, proc, _ in list(s.processes):
        if name == "weston":
            s.stop_process(proc)
    expect_end_with_compositor(s, alone, "WAYLAND_DISPLAY only")
    expect_end_with_compositor(s, fallback, "DISPLAY dead, WAYLAND_DISPLAY set")


if __name__ == "__main__":
    h.run("wayland_session", scenario, __doc__)
