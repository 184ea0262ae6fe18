"""tests/e2e/x11_clipboard.py: an X11 clipboard of the tests' own, for texts of any size.

`Offer` owns an X selection (CLIPBOARD by default) and gives its text to whoever asks, as a text
editor of another program does: all at once when it is small, in increments (the ICCCM's INCR
transfer) when it is larger than one request may carry. `read_selection` asks the owner of a
selection for its text the same way, as a program that pastes it does. Both speak X11 through
Debian's python3-xlib, as the other helpers of the tests do.
"""

import select
import threading
import time

try:
    from Xlib import X, Xatom, display as xdisplay
    from Xlib.protocol import event as xevent
except ImportError as missing:  # pragma: no cover - depends on the machine
    raise ImportError("x11_clipboard.py needs python3-xlib (apt-get install python3-xlib) for this python: %s"
                      % missing) from missing

CHUNK = 64 * 1024  # bytes per increment; far below any server's request size


class _Connection:
    """A connection of its own with a 1 x 1 window that hears changes to its properties."""

    def __init__(self, display):
        try:
            self.d = xdisplay.Display(display)
        except Exception as error:
            raise RuntimeError("cannot open display %s: %s" % (display, error))
        self.window = self.d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly,
                                                         X.CopyFromParent, event_mask=X.PropertyChangeMask)

    def atom(self, name):
        return self.d.intern_atom(name)

    def next_event(self, timeout):
        """The next event, or None when none came within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        self.d.flush()
        while not self.d.pending_events():
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.d.fileno()], [], [], min(left, 0.1))
        return self.d.next_event()

    def read_property(self, prop):
        """(type atom, bytes) of the window's property, deleting it as it is read."""
        reply = self.window.get_property(prop, X.AnyPropertyType, 0, 1 << 28, delete=True)
        if reply is None:
            return X.NONE, b""
        value = reply.value
        return reply.property_type, value if isinstance(value, bytes) else bytes(value)

    def close(self):
        # A round trip first: the server may drop what a closed connection sent last.
        self.d.sync()
        self.d.close()


class Offer:
    """Owns `selection` on `display` with `text` until closed; serves requests in a thread."""

    def __init__(self, display, text, selection="CLIPBOARD"):
        self.data = text.encode("utf-8")
        self.conn = _Connection(display)
        self.selection = self.conn.atom(selection)
        self.targets = self.conn.atom("TARGETS")
        self.incr = self.conn.atom("INCR")
        self.texts = [self.conn.atom(n) for n in ("UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT")]
        self.transfers = {}   # (requestor, property) -> (requestor window, target, offset)
        self.served = 0       # complete transfers
        self._stop = False
        self.conn.window.set_selection_owner(self.selection, X.CurrentTime)
        if self.conn.d.get_selection_owner(self.selection) != self.conn.window:
            raise RuntimeError("could not take the selection")
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _answer(self, request):
        prop = request.property or request.target  # an old requestor names no property
        requestor = request.requestor
        if request.target == self.targets:
            requestor.change_property(prop, Xatom.ATOM, 32, [self.targets, *self.texts])
        elif request.target in self.texts:
            if len(self.data) <= CHUNK:
                requestor.change_property(prop, request.target, 8, self.data)
                self.served += 1
            else:
                # INCR: the size first; a chunk each time the requestor deletes the property.
                requestor.change_attributes(event_mask=X.PropertyChangeMask)
                requestor.change_property(prop, self.incr, 32, [len(self.data)])
                self.transfers[(requestor.id, prop)] = (requestor, request.target, 0)
        else:
            prop = X.NONE  # refused
        requestor.send_event(xevent.SelectionNotify(time=request.time, requestor=requestor,
                                                    selection=request.selection, target=request.target,
                                                    property=prop), event_mask=0)
        self.conn.d.flush()

    def _next_chunk(self, key):
        requestor, target, offset = self.transfers[key]
        chunk = self.data[offset:offset + CHUNK]
        requestor.change_property(key[1], target, 8, chunk)
        self.conn.d.flush()
        if chunk:
            self.transfers[key] = (requestor, target, offset + len(chunk))
        else:  # the empty chunk ends the transfer
            del self.transfers[key]
            self.served += 1

    def _serve(self):
        while not self._stop:
            event = self.conn.next_event(0.2)
            if event is None:
                continue
            if event.type == X.SelectionRequest:
                self._answer(event)
            elif event.type == X.PropertyNotify and event.state == X.PropertyDelete \
                    and (event.window.id, event.atom) in self.transfers:
                self._next_chunk((event.window.id, event.atom))

    def close(self):
        self._stop = True
        self.thread.join(5)
        self.conn.close()


def selection_owner(display, selection="PRIMARY"):
    """The window that owns a selection, 0 for none."""
    conn = _Connection(display)
    try:
        owner = conn.d.get_selection_owner(conn.atom(selection))
        return owner.id if owner else 0
    finally:
        conn.close()


def read_selection(display, selection="PRIMARY", timeout=20):
    """The text that a selection's owner gives for UTF8_STRING, taking increments as they come;
    None when it refuses or does not answer."""
    conn = _Connection(display)
    try:
        prop, utf8, incr = conn.atom("TESSELKA_TEST_PASTE"), conn.atom("UTF8_STRING"), conn.atom("INCR")
        conn.window.convert_selection(conn.atom(selection), utf8, prop, X.CurrentTime)
        deadline = time.monotonic() + timeout
        while True:
            event = conn.next_event(max(0.0, deadline - time.monotonic()))
            if event is None:
                return None
            if event.type == X.SelectionNotify:
                break
        if event.property == X.NONE:
            return None
        kind, data = conn.read_property(prop)  # deleting it asks for the first increment
        if kind != incr:
            return data.decode("utf-8")
        parts = []
        while True:
            event = conn.next_event(max(0.0, deadline - time.monotonic()))
            if event is None:
                return None
            if event.type == X.PropertyNotify and event.atom == prop and event.state == X.PropertyNewValue:
                _, chunk = conn.read_property(prop)
                if not chunk:
                    return b"".join(parts).decode("utf-8")
                parts.append(chunk)
    finally:
        conn.close()
