"""tests/e2e/x11_clipboard.py: an X11 clipboard of the tests' own, for texts of any size.

`Offer` owns an X selection (CLIPBOARD by default) and gives its text to whoever asks, as a text
editor of another program does: all at once when it is small, in increments (the ICCCM's INCR
transfer) when it is larger than one request may carry. `read_selection` asks the owner of a
selection for its text the same way, as a program that pastes it does. Both talk to libX11
through ctypes, as harness.py does, so that nothing beyond Python and the X libraries is needed.
"""

import ctypes
import select
import threading
import time

# X11 constants
CURRENT_TIME = 0
PROP_MODE_REPLACE = 0
PROPERTY_CHANGE_MASK = 1 << 22
SELECTION_REQUEST, SELECTION_NOTIFY, PROPERTY_NOTIFY = 30, 31, 28
PROPERTY_NEW_VALUE, PROPERTY_DELETE = 0, 1
ANY_PROPERTY_TYPE = 0
CHUNK = 64 * 1024  # bytes per increment; far below any server's request size


class _SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class _Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _Property(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("request", _SelectionRequest), ("selection", _Selection),
                ("property", _Property), ("pad", ctypes.c_long * 24)]


def _xlib():
    x = ctypes.CDLL("libX11.so.6")
    vp, ul, c_int = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int
    x.XOpenDisplay.restype = vp
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [vp]
    x.XDefaultRootWindow.restype = ul
    x.XDefaultRootWindow.argtypes = [vp]
    x.XCreateSimpleWindow.restype = ul
    x.XCreateSimpleWindow.argtypes = [vp, ul, c_int, c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ul, ul]
    x.XInternAtom.restype = ul
    x.XInternAtom.argtypes = [vp, ctypes.c_char_p, c_int]
    x.XSetSelectionOwner.argtypes = [vp, ul, ul, ul]
    x.XGetSelectionOwner.restype = ul
    x.XGetSelectionOwner.argtypes = [vp, ul]
    x.XConvertSelection.argtypes = [vp, ul, ul, ul, ul, ul]
    x.XChangeProperty.argtypes = [vp, ul, ul, ul, c_int, c_int, ctypes.c_void_p, c_int]
    x.XDeleteProperty.argtypes = [vp, ul, ul]
    x.XGetWindowProperty.argtypes = [vp, ul, ul, ctypes.c_long, ctypes.c_long, c_int, ul,
                                     ctypes.POINTER(ul), ctypes.POINTER(c_int), ctypes.POINTER(ul),
                                     ctypes.POINTER(ul), ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [vp]
    x.XSelectInput.argtypes = [vp, ul, ctypes.c_long]
    x.XSendEvent.argtypes = [vp, ul, c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [vp]
    x.XSync.argtypes = [vp, c_int]
    x.XPending.argtypes = [vp]
    x.XNextEvent.argtypes = [vp, ctypes.c_void_p]
    x.XConnectionNumber.argtypes = [vp]
    return x


class _Connection:
    def __init__(self, display):
        self.x = _xlib()
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display %s" % display)
        self.window = self.x.XCreateSimpleWindow(self.dpy, self.x.XDefaultRootWindow(self.dpy),
                                                 0, 0, 1, 1, 0, 0, 0)
        self.x.XSelectInput(self.dpy, self.window, PROPERTY_CHANGE_MASK)

    def atom(self, name):
        return self.x.XInternAtom(self.dpy, name.encode(), 0)

    def next_event(self, timeout):
        """The next event, or None when none came within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while not self.x.XPending(self.dpy):
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.x.XConnectionNumber(self.dpy)], [], [], min(left, 0.1))
        event = _Event()
        self.x.XNextEvent(self.dpy, ctypes.byref(event))
        return event

    def read_property(self, window, prop):
        """(type atom, bytes) of a window's property, deleting it as it is read."""
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        items, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        self.x.XGetWindowProperty(self.dpy, window, prop, 0, 1 << 28, 1, ANY_PROPERTY_TYPE,
                                  ctypes.byref(actual_type), ctypes.byref(actual_format),
                                  ctypes.byref(items), ctypes.byref(after), ctypes.byref(data))
        size = items.value * {8: 1, 16: 2, 32: ctypes.sizeof(ctypes.c_long)}.get(actual_format.value, 0)
        raw = ctypes.string_at(data, size) if data.value else b""
        if data.value:
            self.x.XFree(data)
        return actual_type.value, raw

    def close(self):
        self.x.XCloseDisplay(self.dpy)


class Offer:
    """Owns `selection` on `display` with `text` until closed; serves requests in a thread."""

    def __init__(self, display, text, selection="CLIPBOARD"):
        self.data = text.encode("utf-8")
        self.conn = _Connection(display)
        self.selection = self.conn.atom(selection)
        self.targets = self.conn.atom("TARGETS")
        self.incr = self.conn.atom("INCR")
        self.atom_type = self.conn.atom("ATOM")
        self.texts = [self.conn.atom(n) for n in ("UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT")]
        self.transfers = {}   # (requestor, property) -> (target, offset)
        self.served = 0       # complete transfers
        self._stop = False
        x = self.conn.x
        x.XSetSelectionOwner(self.conn.dpy, self.selection, self.conn.window, CURRENT_TIME)
        x.XSync(self.conn.dpy, 0)
        if x.XGetSelectionOwner(self.conn.dpy, self.selection) != self.conn.window:
            raise RuntimeError("could not take the selection")
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _notify(self, request, prop):
        reply = _Event()
        reply.selection.type = SELECTION_NOTIFY
        reply.selection.requestor = request.requestor
        reply.selection.selection = request.selection
        reply.selection.target = request.target
        reply.selection.property = prop
        reply.selection.time = request.time
        self.conn.x.XSendEvent(self.conn.dpy, request.requestor, 0, 0, ctypes.byref(reply))

    def _answer(self, request):
        x, dpy = self.conn.x, self.conn.dpy
        prop = request.property or request.target
        if request.target == self.targets:
            atoms = (ctypes.c_ulong * (1 + len(self.texts)))(self.targets, *self.texts)
            x.XChangeProperty(dpy, request.requestor, prop, self.atom_type, 32, PROP_MODE_REPLACE,
                              atoms, len(atoms))
        elif request.target in self.texts:
            if len(self.data) <= CHUNK:
                x.XChangeProperty(dpy, request.requestor, prop, request.target, 8, PROP_MODE_REPLACE,
                                  self.data, len(self.data))
                self.served += 1
            else:
                # INCR: the size first; a chunk each time the requestor deletes the property.
                x.XSelectInput(dpy, request.requestor, PROPERTY_CHANGE_MASK)
                size = (ctypes.c_ulong * 1)(len(self.data))
                x.XChangeProperty(dpy, request.requestor, prop, self.incr, 32, PROP_MODE_REPLACE, size, 1)
                self.transfers[(request.requestor, prop)] = (request.target, 0)
        else:
            prop = 0  # refused
        self._notify(request, prop)
        x.XFlush(dpy)

    def _next_chunk(self, window, prop):
        target, offset = self.transfers[(window, prop)]
        chunk = self.data[offset:offset + CHUNK]
        x, dpy = self.conn.x, self.conn.dpy
        x.XChangeProperty(dpy, window, prop, target, 8, PROP_MODE_REPLACE, chunk, len(chunk))
        x.XFlush(dpy)
        if chunk:
            self.transfers[(window, prop)] = (target, offset + len(chunk))
        else:  # the empty chunk ends the transfer
            del self.transfers[(window, prop)]
            self.served += 1

    def _serve(self):
        while not self._stop:
            event = self.conn.next_event(0.2)
            if event is None:
                continue
            if event.type == SELECTION_REQUEST:
                self._answer(event.request)
            elif (event.type == PROPERTY_NOTIFY and event.property.state == PROPERTY_DELETE
                  and (event.property.window, event.property.atom) in self.transfers):
                self._next_chunk(event.property.window, event.property.atom)

    def close(self):
        self._stop = True
        self.thread.join(5)
        self.conn.close()


def selection_owner(display, selection="PRIMARY"):
    """The window that owns a selection, 0 for none."""
    conn = _Connection(display)
    try:
        return conn.x.XGetSelectionOwner(conn.dpy, conn.atom(selection))
    finally:
        conn.close()


def read_selection(display, selection="PRIMARY", timeout=20):
    """The text that a selection's owner gives for UTF8_STRING, taking increments as they come;
    None when it refuses or does not answer."""
    conn = _Connection(display)
    x, dpy = conn.x, conn.dpy
    try:
        prop, utf8, incr = conn.atom("TESSELKA_TEST_PASTE"), conn.atom("UTF8_STRING"), conn.atom("INCR")
        x.XConvertSelection(dpy, conn.atom(selection), utf8, prop, conn.window, CURRENT_TIME)
        x.XFlush(dpy)
        deadline = time.monotonic() + timeout
        while True:
            event = conn.next_event(max(0.0, deadline - time.monotonic()))
            if event is None:
                return None
            if event.type == SELECTION_NOTIFY:
                break
        if event.selection.property == 0:
            return None
        kind, data = conn.read_property(conn.window, prop)  # deleting it asks for the first increment
        x.XFlush(dpy)
        if kind != incr:
            return data.decode("utf-8")
        parts = []
        while True:
            event = conn.next_event(max(0.0, deadline - time.monotonic()))
            if event is None:
                return None
            if event.type == PROPERTY_NOTIFY and event.property.atom == prop \
                    and event.property.state == PROPERTY_NEW_VALUE:
                _, chunk = conn.read_property(conn.window, prop)
                x.XFlush(dpy)
                if not chunk:
                    return b"".join(parts).decode("utf-8")
                parts.append(chunk)
    finally:
        conn.close()
