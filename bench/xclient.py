"""bench/xclient.py: the few X11 requests the start-up benchmark polls with, spoken over the display's socket.

A screenshot through this connection costs about a millisecond, where starting
xwd or import for each one costs ten or more; that keeps the timing error of
the start-up benchmark near one poll of this size. Only what the benchmark
needs is here: finding a process's viewable windows by _NET_WM_PID, reading a
window's size, and reading its pixels (depth 24, 32 bits per pixel).
Python standard library only.
"""

from __future__ import annotations

import socket
import struct

MAP_STATE_VIEWABLE = 2
Z_PIXMAP = 2


class XError(Exception):
    """The server answered a request with an error (code, e.g. 3 BadWindow, 8 BadMatch)."""

    def __init__(self, code: int):
        super().__init__(f"X error {code}")
        self.code = code


def _pad(n: int) -> int:
    return (4 - n % 4) % 4


class Connection:
    def __init__(self, display: str):
        number = display.split(":", 1)[1].split(".")[0]
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(f"/tmp/.X11-unix/X{number}")
        # Little-endian, protocol 11.0, no authorisation (Xvfb started without -auth).
        self.sock.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        head = self._read(8)
        extra = self._read(struct.unpack_from("<H", head, 6)[0] * 4)
        if head[0] != 1:
            raise ConnectionError("the X server refused the connection: "
                                  + extra[:head[1]].decode(errors="replace"))
        self._parse_setup(extra)
        self._atoms: dict[str, int] = {}

    def _parse_setup(self, data: bytes):
        vendor_length, = struct.unpack_from("<H", data, 16)
        formats = data[21]
        self.image_byte_order = data[22]        # 0: least significant byte first
        offset = 32 + vendor_length + _pad(vendor_length) + 8 * formats
        (self.root,) = struct.unpack_from("<I", data, offset)
        (self.root_visual,) = struct.unpack_from("<I", data, offset + 32)
        depth_count = data[offset + 39]
        offset += 40
        self.masks = None
        for _ in range(depth_count):
            visual_count, = struct.unpack_from("<H", data, offset + 2)
            offset += 8
            for _ in range(visual_count):
                visual, _class, _bits, _entries, red, green, blue = struct.unpack_from("<IBBHIII", data, offset)
                if visual == self.root_visual:
                    self.masks = (red, green, blue)
                offset += 24

    def close(self):
        self.sock.close()

    # --- wire -------------------------------------------------------------------

    def _read(self, n: int) -> bytes:
        chunks = []
        while n > 0:
            chunk = self.sock.recv(min(n, 1 << 20))
            if not chunk:
                raise ConnectionError("the X server closed the connection")
            chunks.append(chunk)
            n -= len(chunk)
        return b"".join(chunks)

    def _request(self, opcode: int, data_byte: int, body: bytes) -> bytes:
        """Sends one request and returns its whole reply; events that come first are skipped."""
        body += b"\0" * _pad(len(body))
        self.sock.sendall(struct.pack("<BBH", opcode, data_byte, 1 + len(body) // 4) + body)
        while True:
            head = self._read(32)
            if head[0] == 0:
                raise XError(head[1])
            if head[0] == 1:
                extra, = struct.unpack_from("<I", head, 4)
                return head + self._read(extra * 4)
            # An event (a MappingNotify reaches every client): not ours to handle.

    # --- requests ---------------------------------------------------------------

    def atom(self, name: str) -> int:
        if name not in self._atoms:
            encoded = name.encode()
            reply = self._request(16, 0, struct.pack("<Hxx", len(encoded)) + encoded)
            self._atoms[name] = struct.unpack_from("<I", reply, 8)[0]
        return self._atoms[name]

    def property_card32(self, window: int, name: str):
        """The first 32-bit value of a window's property, or None when it has none."""
        reply = self._request(20, 0, struct.pack("<IIIII", window, self.atom(name), 0, 0, 1))
        fmt = reply[1]
        length, = struct.unpack_from("<I", reply, 16)
        if fmt != 32 or length < 1:
            return None
        return struct.unpack_from("<I", reply, 32)[0]

    def children(self, window: int):
        reply = self._request(15, 0, struct.pack("<I", window))
        count, = struct.unpack_from("<H", reply, 16)
        return list(struct.unpack_from(f"<{count}I", reply, 32))

    def is_viewable(self, window: int) -> bool:
        reply = self._request(3, 0, struct.pack("<I", window))
        return reply[26] == MAP_STATE_VIEWABLE

    def size(self, window: int):
        reply = self._request(14, 0, struct.pack("<I", window))
        return struct.unpack_from("<HH", reply, 16)

    def visible_windows(self, pid: int):
        """Viewable windows whose _NET_WM_PID is `pid`, looked for two levels below the
        root: top-level windows, and clients inside the window manager's frames."""
        found = []
        for top in self.children(self.root):
            try:
                for window in [top, *self.children(top)]:
                    if self.property_card32(window, "_NET_WM_PID") == pid and self.is_viewable(window):
                        found.append(window)
            except XError:
                continue    # the window went away while being looked at
        return found

    def pixels(self, window: int):
        """(width, height, stride, data) of the window's pixels as the screen shows them."""
        width, height = self.size(window)
        reply = self._request(73, Z_PIXMAP, struct.pack("<IhhHHI", window, 0, 0, width, height, 0xFFFFFFFF))
        if reply[1] != 24:
            raise ValueError(f"window depth {reply[1]}; run the display at depth 24")
        data = reply[32:]
        stride = len(data) // height if height else 0
        if stride < 4 * width:
            raise ValueError("the display does not store 32 bits per pixel")
        return width, height, stride, data

    def channel_offsets(self):
        """Byte offsets of red, green and blue within a 32-bit pixel."""
        def offset(mask: int) -> int:
            shift = (mask & -mask).bit_length() - 1
            return shift // 8 if self.image_byte_order == 0 else 3 - shift // 8
        return tuple(offset(m) for m in self.masks)
