"""tests/e2e/xdnd.py: drops files on an X window as a file manager does, speaking XDND itself.

A file manager offers the files it drags as a `text/uri-list` and talks to the window under the
pointer in client messages (the XDND protocol, version 5): it owns the XdndSelection, announces
the drag with XdndEnter, tells where it is with XdndPosition and waits for the XdndStatus that
says whether the window would take it, then sends XdndDrop (or XdndLeave), hands the list over
when the window asks for the selection, and waits for XdndFinished. `drag_and_drop` does all of
that from a source window of its own, with no pointer moved and no toolkit of its own:

    import xdnd
    result = xdnd.drag_and_drop(session.display, session.main.wid, (240, 260),
                                [xdnd.file_uri("/tmp/moje slike/Đurđevdan.jpg")])
    session.check(result.accepted and result.performed, "the picture was taken")

A refused drag is no error: `result.accepted` is False and nothing is dropped. Timeouts and
protocol faults raise `XdndError`. Needs Debian's python3-xlib (for /usr/bin/python3).
"""

import os
import select
import time
import urllib.parse

try:
    from Xlib import X, Xatom, display as xdisplay
    from Xlib.protocol import event as xevent
except ImportError as missing:  # pragma: no cover - depends on the machine
    raise ImportError("xdnd.py needs python3-xlib (apt-get install python3-xlib) for this python: %s"
                      % missing) from missing

URI_LIST = "text/uri-list"
VERSION = 5
POSITIONS = 5  # at most, until the window's answer stands
INCR_CHUNK = 60000  # bytes of a list handed over in one request; a longer one goes in parts


class XdndError(Exception):
    """The drag could not be carried out: no XDND-aware window, or an answer that never came."""


class DropResult:
    """What the target answered.

    accepted:  its XdndStatus said it would take the drop (bit 0)
    action:    the action its XdndStatus named (an atom's name, e.g. "XdndActionCopy"), or None
    finished:  XdndFinished came after the drop (always False for a refused drag)
    performed: XdndFinished said the drop was taken (bit 0, XDND 5)
    requested: the selection targets the window asked for, in order (e.g. ["text/uri-list"])
    """

    def __init__(self):
        self.accepted = False
        self.action = None
        self.finished = False
        self.performed = False
        self.requested = []

    def __repr__(self):
        return "<DropResult accepted=%s action=%s finished=%s performed=%s requested=%s>" % (
            self.accepted, self.action, self.finished, self.performed, self.requested)


def file_uri(path):
    """The file: URI of a local path, as file managers write it: absolute, UTF-8, percent-encoded."""
    return "file://" + urllib.parse.quote(os.path.abspath(path).encode("utf-8"), safe="/")


def drag_and_drop(display, window, point, uris, timeout=5.0, drop=True):
    """Drags `uris` (a list of URI strings) onto `window` (an X window id, int or "0x..." or decimal
    text) at `point`, (x, y) in the window's own coordinates, and drops them there when the window
    accepts and `drop` is true. `display` is a display name such as ":5". Returns a DropResult."""
    session = _Drag(display, int(window, 0) if isinstance(window, str) else int(window), uris, timeout)
    try:
        return session.run(point, drop)
    finally:
        session.close()


class _Drag:
    def __init__(self, display_name, target, uris, timeout):
        self.d = xdisplay.Display(display_name)
        self.timeout = timeout
        self.payload = ("".join(uri + "\r\n" for uri in uris)).encode("ascii")
        self.atom = lambda name: self.d.intern_atom(name)
        self.root = self.d.screen().root
        self.target = self.d.create_resource_object("window", target)
        # A window may let another receive its messages (XdndProxy); the messages still name it.
        self.receiver = self.target
        self.version = self._aware_version()
        self.source = self.root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent, X.InputOnly,
                                              X.CopyFromParent, event_mask=X.PropertyChangeMask)
        self.result = DropResult()

    def close(self):
        try:
            self.source.destroy()
            self.d.sync()
        finally:
            self.d.close()

    # -- the protocol ---------------------------------------------------------------------------

    def run(self, point, drop):
        now = self._server_time()
        self.source.set_selection_owner(self.atom("XdndSelection"), now)
        if self.d.get_selection_owner(self.atom("XdndSelection")) != self.source:
            raise XdndError("could not own the XdndSelection")
        uri_list = self.atom(URI_LIST)
        self.source.change_property(self.atom("XdndTypeList"), Xatom.ATOM, 32, [uri_list])

        at = self.root.translate_coords(self.target, point[0], point[1])
        self._send("XdndEnter", [self.source.id, self.version << 24, uri_list, 0, 0])
        status = self._settled_status(at, now)
        self.result.accepted = bool(status.data[1][1] & 1)
        action = status.data[1][4]
        self.result.action = self.d.get_atom_name(action) if action else None

        if not (self.result.accepted and drop):
            self._send("XdndLeave", [self.source.id, 0, 0, 0, 0])
            self.d.sync()
            return self.result
        self._send("XdndDrop", [self.source.id, 0, now, 0, 0])
        finished = self._wait_for("XdndFinished")
        self.result.finished = True
        self.result.performed = bool(finished.data[1][1] & 1) if self.version >= 5 else True
        return self.result

    def _settled_status(self, at, now):
        """The window's answer once it stands. As a pointer does while it rests on the window,
        the position is told again until two answers in a row agree: Wine 10 answers each
        position with what its program said to the one before (so its first answer to a drag is
        a refusal), where Qt and Wine 8 answer each at once."""
        previous = None
        for _ in range(POSITIONS):
            self._send("XdndPosition", [self.source.id, 0, (at.x << 16) | (at.y & 0xFFFF), now,
                                        self.atom("XdndActionCopy")])
            status = self._wait_for("XdndStatus")
            accepted = bool(status.data[1][1] & 1)
            if accepted == previous:
                break
            previous = accepted
            time.sleep(0.05)
        return status

    def _aware_version(self):
        """The XDND version the target speaks (at most ours), following an XdndProxy."""
        proxy = self.target.get_full_property(self.atom("XdndProxy"), Xatom.WINDOW)
        if proxy and proxy.value:
            self.receiver = self.d.create_resource_object("window", proxy.value[0])
        aware = self.receiver.get_full_property(self.atom("XdndAware"), Xatom.ATOM)
        if not aware or not aware.value:
            raise XdndError("window 0x%x takes no drops (no XdndAware)" % self.target.id)
        return min(VERSION, aware.value[0])

    def _server_time(self):
        """A timestamp of the server's, from the PropertyNotify of a change to our own window:
        the selection and the target's request for it are matched by time."""
        self.source.change_property(self.atom("XdndTypeList"), Xatom.ATOM, 32, [])
        self.d.flush()
        event = self._next(lambda e: e.type == X.PropertyNotify and e.window == self.source,
                           "the server's timestamp")
        return event.time

    def _send(self, kind, data):
        message = xevent.ClientMessage(window=self.target, client_type=self.atom(kind), data=(32, data))
        self.receiver.send_event(message, event_mask=0)
        self.d.flush()

    def _wait_for(self, kind):
        kind_atom = self.atom(kind)
        return self._next(lambda e: e.type == X.ClientMessage and e.client_type == kind_atom
                          and e.window == self.source, kind)

    def _next(self, wanted, what):
        """The next event that `wanted` picks, answering requests for the selection meanwhile:
        a toolkit may ask for the data already while the drag is over it, before the drop."""
        deadline = time.monotonic() + self.timeout
        while True:
            while self.d.pending_events():
                event = self.d.next_event()
                if event.type == X.SelectionRequest:
                    self._hand_over(event)
                elif wanted(event):
                    return event
            left = deadline - time.monotonic()
            if left <= 0:
                raise XdndError("no %s from window 0x%x within %.1f s" % (what, self.target.id, self.timeout))
            self.d.flush()
            select.select([self.d.fileno()], [], [], min(left, 0.1))

    def _hand_over(self, request):
        """Answers a SelectionRequest: the uri-list, the list of targets, or a refusal."""
        target_name = self.d.get_atom_name(request.target)
        prop = request.property or request.target  # an old requestor names no property
        if request.selection != self.atom("XdndSelection"):
            prop = X.NONE
        elif target_name == URI_LIST and len(self.payload) > INCR_CHUNK:
            self.result.requested.append(target_name)
            self._hand_over_in_parts(request, prop)
            return
        elif target_name == URI_LIST:
            self.result.requested.append(target_name)
            request.requestor.change_property(prop, request.target, 8, self.payload)
        elif target_name == "TARGETS":
            self.result.requested.append(target_name)
            request.requestor.change_property(prop, Xatom.ATOM, 32,
                                              [self.atom("TARGETS"), self.atom(URI_LIST)])
        else:
            self.result.requested.append(target_name)
            prop = X.NONE
        notify = xevent.SelectionNotify(time=request.time, requestor=request.requestor,
                                        selection=request.selection, target=request.target, property=prop)
        request.requestor.send_event(notify, event_mask=0)
        self.d.flush()

    def _hand_over_in_parts(self, request, prop):
        """Hands a list too large for one request over as X11's INCR protocol has it: the
        property first says INCR and the size, then takes one part after each time the
        requestor has deleted it, and an empty part at the end."""
        requestor = request.requestor
        requestor.change_attributes(event_mask=X.PropertyChangeMask)
        requestor.change_property(prop, self.atom("INCR"), 32, [len(self.payload)])
        notify = xevent.SelectionNotify(time=request.time, requestor=requestor, selection=request.selection,
                                        target=request.target, property=prop)
        requestor.send_event(notify, event_mask=0)
        self.d.flush()
        parts = [self.payload[at:at + INCR_CHUNK] for at in range(0, len(self.payload), INCR_CHUNK)] + [b""]
        for part in parts:
            self._next(lambda e: e.type == X.PropertyNotify and e.window == requestor and e.atom == prop
                       and e.state == X.PropertyDelete, "the requestor to take a part of the list")
            requestor.change_property(prop, request.target, 8, part)
            self.d.flush()
        requestor.change_attributes(event_mask=0)


if __name__ == "__main__":
    import argparse

    parser = argparse.ArgumentParser(description="Drop files on an X window by XDND.")
    parser.add_argument("--display", default=os.environ.get("DISPLAY"))
    parser.add_argument("--window", required=True, help="the target window's id")
    parser.add_argument("--at", nargs=2, type=int, default=(10, 10), metavar=("X", "Y"),
                        help="the point in the window's coordinates")
    parser.add_argument("--no-drop", action="store_true", help="only ask, then leave")
    parser.add_argument("items", nargs="+", help="files (or URIs with a scheme)")
    args = parser.parse_args()
    items = [i if "://" in i else file_uri(i) for i in args.items]
    print(drag_and_drop(args.display, args.window, tuple(args.at), items, drop=not args.no_drop))
