#!/usr/bin/env python3
"""tests/e2e/windows_installer.py: the Windows installer under Wine, as a player or an
administrator runs it: a silent install into Program Files with a Start-menu entry and an entry
in the installed-programs list, the installed game started once, and a silent uninstall that
leaves nothing behind."""

import os
import re
import subprocess
import time

import harness as h

INSTALL_DIR = "C:\\Program Files\\Tesselka"
UNINSTALL_KEY = r"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tesselka"


def registry_entry(s):
    """The installed-programs entry as {value name: text}, None when there is none."""
    path = os.path.join(s.tmp, "wine", "system.reg")
    text = open(path, encoding="utf-8", errors="replace").read() if os.path.exists(path) else ""
    m = re.search(r"^\[%s\][^\n]*\n(.*?)(?:\n\n|\Z)" % re.escape(UNINSTALL_KEY), text, re.S | re.M | re.I)
    if not m:
        return None
    return dict(re.findall(r'^"([^"]+)"="((?:[^"\\]|\\.)*)"', m.group(1), re.M))


def start_menu_entries(s):
    found = []
    for top in ("ProgramData", "users"):
        for dirpath, _, files in os.walk(os.path.join(s.tmp, "wine", "drive_c", top)):
            found += [os.path.join(dirpath, f) for f in files if f.lower() == "tesselka.lnk"]
    return found


def scenario(s):
    kind = subprocess.run(["x86_64-w64-mingw32-objdump", "-f", s.args.installer],
                          capture_output=True, text=True).stdout
    s.check("pei-x86-64" in kind, "the installer is a 64-bit Windows program (%s)" % kind.strip())
    s.prepare_wine()
    folder = s.prefix_path(INSTALL_DIR)

    started = time.monotonic()
    code = s.wine_tool(s.args.installer, "/S", timeout=180)
    s.wineserver("-w", timeout=120)
    s.note("silent install in %.1f s" % (time.monotonic() - started))
    s.require(code == 0, "the silent install ends with exit code 0 (got %s)" % code)
    installed = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    s.require("tesselka.exe" in installed, "the game is installed into %s (found %s)" % (INSTALL_DIR, installed))
    s.check({"Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "platforms", "styles"} <= set(installed),
            "the installed folder holds the libraries and plugins (found %s)" % installed)

    entries = start_menu_entries(s)
    s.check(entries, "the Start menu has an entry named Tesselka")
    for lnk in entries:
        target = open(lnk, "rb").read()
        s.check(b"tesselka.exe" in target.lower() or "tesselka.exe".encode("utf-16-le") in target.lower(),
                "the Start-menu entry %s starts tesselka.exe (and shows its icon)" % lnk)

    entry = registry_entry(s)
    s.require(entry is not None, "the installed-programs list has an entry for Tesselka")
    s.check(entry.get("DisplayName", "").startswith("Tesselka"), "its name is Tesselka (%s)" % entry)
    s.check(entry.get("DisplayVersion") == s.version(), "it gives the version %s (%s)" % (s.version(), entry))
    s.check(entry.get("Publisher") == "Tesselka developers", "it names the publisher (%s)" % entry)
    s.check("tesselka.exe" in entry.get("DisplayIcon", "").lower(), "it shows the game's icon (%s)" % entry)
    s.check("UninstallString" in entry, "it tells Windows how to uninstall the game (%s)" % entry)

    # The installed game starts and ends as the one in the zip does.
    s.start_game(exe=os.path.join(folder, "tesselka.exe"))
    h.new_game(s)
    h.ask_to_close(s)
    s.key("y")
    h.expect_exit(s, timeout=20)
    s.app = s.main = None

    code = s.wine_tool(os.path.join(folder, "Uninstall.exe"), "/S", timeout=120)
    s.wineserver("-w", timeout=120)   # the uninstaller goes on from a copy of itself
    s.check(code == 0, "the silent uninstall ends with exit code 0 (got %s)" % code)
    left = []
    for dirpath, dirs, files in os.walk(folder):
        left += [os.path.join(dirpath, f) for f in files + dirs]
    s.check(not os.path.exists(folder), "the uninstall removes %s and everything in it (left: %s)"
            % (INSTALL_DIR, left))
    s.check(not start_menu_entries(s), "the uninstall removes the Start-menu entry (left: %s)"
            % start_menu_entries(s))
    s.check(registry_entry(s) is None, "the uninstall removes the installed-programs entry")


if __name__ == "__main__":
    h.run("windows_installer", scenario, __doc__)
