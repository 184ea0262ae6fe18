"""tests/e2e/harness_wine.py: the Windows build under Wine in an end-to-end session: a private
Windows installation made once, its tools, the paths between Unix and Windows, its registry and
files as they stand, a Windows language for a program, and what Windows' windows show."""

import os
import re
import shutil
import subprocess
import time

from harness_base import HarnessError

_REG_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "0": "\0"}


def _unescape_reg(text):
    """A name or string of Wine's registry files as it is, without their escapes."""
    def one(m):
        s = m.group(1)
        if s[0] == "x":
            return chr(int(s[1:], 16))
        return _REG_ESCAPES.get(s, s)
    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)", one, text)


def read_registry_file(path):
    """One of Wine's registry files as {key path (lower case): {value name: value}}: strings as
    text, DWORDs as numbers, anything else as its text in the file; "@" is the default value."""
    keys = {}
    values = None
    pending = ""
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = pending + line.rstrip("\n")
            if line.endswith("\\") and values is not None and not line.startswith("["):
                pending = line[:-1]
                continue
            pending = ""
            header = re.match(r"^\[(.*)\](?: \d+)?$", line)
            if header:
                values = keys.setdefault(_unescape_reg(header.group(1)).lower(), {})
                continue
            entry = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
            if values is None or not entry:
                continue
            name = "@" if entry.group(1) == "@" else _unescape_reg(entry.group(2))
            raw = entry.group(3)
            text = re.match(r'^(?:str\(\d\):)?"((?:[^"\\]|\\.)*)"$', raw)
            if text:
                values[name] = _unescape_reg(text.group(1))
            elif raw.startswith("dword:"):
                values[name] = int(raw[6:], 16)
            else:
                values[name] = raw
    return keys


class Wine:
    """Needs the session's processes and display, `wine` (the wine64 loader) and `args` (the
    Windows build's zip or installer)."""

    def wine_tool(self, *argv, timeout=120):
        """Runs a Windows program (or a Wine tool such as wineboot) to its end; returns its exit
        code. Its output goes to the session's logs."""
        name = "wine-%s" % os.path.basename(argv[0]).lower()
        proc = self._spawn(name, [self.wine] + list(argv), env=self.base_env())
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("%s did not finish in %s s" % (" ".join(argv), timeout))

    def wineserver(self, *flags, timeout=120):
        server = os.path.join(os.path.dirname(self.wine), "wineserver")
        if not os.path.exists(server):
            server = shutil.which("wineserver") or "wineserver"
        subprocess.run([server] + list(flags), env=self.base_env(), timeout=timeout,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def prepare_wine(self, timeout=180):
        """Makes the private Windows installation, once per session."""
        if getattr(self, "_wine_ready", False):
            return
        if self.display is None:
            self.start_display()
        started = time.monotonic()
        code = self.wine_tool("wineboot", "--init", timeout=timeout)
        self.wineserver("-w", timeout=timeout)
        if code != 0:
            raise HarnessError("wineboot failed with exit code %s" % code)
        # A stock Windows has Arial and Microsoft Sans Serif; Wine has neither. Their closest
        # twins here stand in under their names: Liberation Sans (Arial's metrics) and Wine's
        # outline drawing of MS Sans Serif, the face that Microsoft Sans Serif redraws.
        fonts = os.path.join(self.tmp, "fonts.reg")
        with open(fonts, "w", encoding="utf-16") as f:
            f.write("Windows Registry Editor Version 5.00\r\n\r\n"
                    "[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"
                    "\"Arial\"=\"Liberation Sans\"\r\n"
                    "\"Microsoft Sans Serif\"=\"MS Sans Serif\"\r\n")
        code = self.wine_tool("regedit", "/S", self.windows_path(fonts), timeout=timeout)
        self.wineserver("-w", timeout=timeout)
        if code != 0:
            raise HarnessError("regedit failed with exit code %s" % code)
        self._wine_ready = True
        self.note("Wine prefix made in %.1f s" % (time.monotonic() - started))

    def version(self):
        """The game's version, as the Windows build's file names give it."""
        m = re.match(r"Tesselka-(.+)-win64", os.path.basename(self.args.zip or self.args.installer or ""))
        if not m:
            raise HarnessError("no version in the name of %s" % (self.args.zip or self.args.installer))
        return m.group(1)

    def registry(self):
        """The private installation's registry, once every Windows program of the session has
        ended (Wine then writes it out): {"hklm\\<key>" or "hkcu\\<key>", lower case:
        {value name: value}}."""
        self.wineserver("-w")
        found = {}
        for hive, name in (("HKLM", "system.reg"), ("HKCU", "user.reg")):
            path = os.path.join(self.tmp, "wine", name)
            for key, values in (read_registry_file(path) if os.path.exists(path) else {}).items():
                found[hive.lower() + "\\" + key] = values
        return found

    def drive_c_entries(self):
        """Every file and folder on the private installation's drive C:, as paths inside it."""
        root = os.path.join(self.tmp, "wine", "drive_c")
        found = set()
        for dirpath, dirs, files in os.walk(root):
            found.update(os.path.relpath(os.path.join(dirpath, n), root) for n in dirs + files)
        return found

    def restart_windows(self, timeout=120):
        """Restarts the private installation as Windows restarts: what a program asked to have
        deleted or renamed at the next start (an uninstaller's copy of itself) happens now."""
        code = self.wine_tool("wineboot", "--restart", timeout=timeout)
        self.wineserver("-w", timeout=timeout)
        if code != 0:
            raise HarnessError("wineboot --restart failed with exit code %s" % code)

    def windows_language(self, locale):
        """The variables that give a Windows program under Wine the language of a Unix locale
        such as sr_RS@latin, made into the session's own folder of locales with localedef (from
        the locales package), so that the machine needs none of its own."""
        folder = os.path.join(self.tmp, "locale")
        language, _, modifier = locale.partition("@")
        name = language + ".UTF-8" + ("@" + modifier if modifier else "")
        if not os.path.isdir(os.path.join(folder, name)):
            os.makedirs(folder, exist_ok=True)
            done = subprocess.run(["localedef", "-i", locale, "-f", "UTF-8", os.path.join(folder, name)],
                                  capture_output=True, text=True, timeout=120)
            if not os.path.isdir(os.path.join(folder, name)):
                raise HarnessError("localedef could not make the locale %s (tools/setup.sh --windows installs "
                                   "the locales package): %s" % (name, done.stderr.strip()))
        return {"LC_ALL": name, "LOCPATH": folder}

    def windows_texts(self):
        """What the visible top-level windows of Windows programs show, as Windows holds it
        (tests/wine/window_texts.cpp, whose path comes from CTest): a list of windows, each a
        dict with "title", "class", "rect" (screen left, top, right, bottom) and "controls", a
        list of dicts with "class", "rect", "checked" and "text"."""
        helper = os.environ.get("TESSELKA_WINDOW_TEXTS")
        if not helper or not os.path.isfile(helper):
            raise HarnessError("the helper window_texts.exe is not built (TESSELKA_WINDOW_TEXTS=%r)" % helper)
        try:
            out = subprocess.run([self.wine, helper], env=self.base_env(), capture_output=True, timeout=20).stdout
        except subprocess.TimeoutExpired:
            raise HarnessError("window_texts.exe did not finish in 20 s")
        windows = []
        for line in out.decode("utf-8", errors="replace").splitlines():
            fields = line.split("\t")
            text = re.sub(r"\\(.)", lambda m: {"n": "\n", "r": "\r", "t": "\t"}.get(m.group(1), m.group(1)),
                          fields[-1]) if len(fields) > 7 else ""
            rect = tuple(int(v) for v in fields[3:7]) if len(fields) > 7 else None
            if fields[0] == "window" and len(fields) == 8:
                windows.append({"class": fields[2], "rect": rect, "title": text, "controls": []})
            elif fields[0] == "control" and len(fields) == 9 and windows:
                windows[-1]["controls"].append({"class": fields[2], "rect": rect, "checked": fields[7] == "1",
                                                "text": text})
        return windows

    def windows_path(self, path):
        """The Windows path under which Wine shows a Unix path (its drive Z: is the root)."""
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def prefix_path(self, windows_path):
        """The Unix path of a path on the private installation's drive C:."""
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.tmp, "wine", "drive_c", *windows_path[3:].split("\\"))
