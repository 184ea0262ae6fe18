#!/usr/bin/env python3
"""tests/e2e/windows_installer.py: the Windows installer under Wine, as a player or an
administrator runs it without questions: setup.exe's version information, a silent install into
Program Files, the game started through its Start-menu entry, the installed-programs entry read
from the registry value by value, and a silent uninstall, by the command that entry gives, that
leaves no file and no registry key of the game's. The figures (installer size, installed size,
the install's and the uninstall's time) are in the output."""

import math
import os
import re
import shlex
import subprocess
import time

import harness as h
from windows_bundle import RT_VERSION, fixed_versions, resources, version_strings

INSTALL_DIR = "C:\\Program Files\\Tesselka"
UNINSTALL_KEY = "hklm\\software\\microsoft\\windows\\currentversion\\uninstall\\tesselka"
PUBLISHER = "Tesselka developers"
START_MENU = os.path.join("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs")


def start_menu_entries(s):
    """The Start-menu entries named Tesselka, as paths inside drive C:."""
    root = os.path.join(s.tmp, "wine", "drive_c")
    found = []
    for top in ("ProgramData", "users"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            found += [os.path.relpath(os.path.join(dirpath, f), root) for f in files if f.lower() == "tesselka.lnk"]
    return sorted(found)


def snapshot(s):
    """The installation's files and registry, to be compared with what an uninstall leaves."""
    return s.drive_c_entries(), s.registry()


def installed_kib(s):
    """The install folder's files, in KiB (rounded up), as the test measures them."""
    total = 0
    for dirpath, _, files in os.walk(s.prefix_path(INSTALL_DIR)):
        total += sum(os.path.getsize(os.path.join(dirpath, f)) for f in files)
    return math.ceil(total / 1024), total


def install_silently(s):
    started = time.monotonic()
    code = s.wine_tool(s.args.installer, "/S", timeout=180)
    s.wineserver("-w", timeout=120)
    took = time.monotonic() - started
    s.require(code == 0, "the silent install ends with exit code 0 (got %s)" % code)
    return took


def check_programs_entry(s, version):
    """Each value of the installed-programs entry, against what the test knows of the install."""
    entry = s.registry().get(UNINSTALL_KEY)
    s.require(entry is not None, "the installed-programs list has an entry for Tesselka")
    kib, size = installed_kib(s)
    uninstaller = INSTALL_DIR + "\\Uninstall.exe"
    expected = {
        "DisplayName": "Tesselka",
        "DisplayVersion": version,
        "Publisher": PUBLISHER,
        "DisplayIcon": INSTALL_DIR + "\\tesselka.exe",
        "UninstallString": '"%s"' % uninstaller,
        "QuietUninstallString": '"%s" /S' % uninstaller,
        "InstallLocation": INSTALL_DIR,
        "EstimatedSize": kib,
    }
    for name, value in expected.items():
        s.check(entry.get(name) == value, "the entry's %s is %r (got %r)" % (name, value, entry.get(name)))
    s.note("installed size: %d bytes, %d KiB" % (size, kib))
    return entry


def uninstall_quietly(s, entry):
    """Runs the entry's QuietUninstallString as Windows' tools run it; returns its time."""
    argv = shlex.split(entry.get("QuietUninstallString", "").replace("\\", "/"))
    s.require(argv, "the entry gives a quiet uninstall command (%r)" % entry.get("QuietUninstallString"))
    argv[0] = argv[0].replace("/", "\\")
    started = time.monotonic()
    code = s.wine_tool(*argv, timeout=120)
    s.wineserver("-w", timeout=120)   # the uninstaller goes on from a copy of itself
    took = time.monotonic() - started
    s.check(code == 0, "the quiet uninstall ends with exit code 0 (got %s)" % code)
    return took


def check_nothing_left(s, before):
    """After an uninstall and a restart of Windows (which removes the uninstaller's copy of
    itself, as Windows does): no file or folder on drive C: that was not there before the
    install, no registry key that was not there, and no value naming the game that was not."""
    s.restart_windows()
    files_before, registry_before = before
    files_after, registry_after = snapshot(s)
    new_files = sorted(p for p in files_after - files_before if not p.startswith("windows" + os.sep))
    # The folder in the user's Temp from which the uninstaller ran a copy of itself: NSIS has
    # the copy removed at the restart and the folder, which it asks to remove first, stays
    # behind, empty, as on Windows, until the system's clean-up of Temp (the user's Temp is
    # users\<name>\Temp under Wine 8, AppData\Local\Temp under Wine 10 as on Windows).
    scratch = [p for p in new_files if re.fullmatch(r"users/[^/]+/(AppData/Local/)?Temp/~nsu\w*\.tmp", p.replace(os.sep, "/"))
               and not os.listdir(os.path.join(s.tmp, "wine", "drive_c", p))]
    if scratch:
        s.note("the uninstaller's empty folder stays in Temp: %s" % scratch)
    new_files = [p for p in new_files if p not in scratch]
    s.check(not new_files, "the uninstall leaves no file or folder on drive C: (left: %s)" % new_files[:20])
    s.check(not os.path.exists(s.prefix_path(INSTALL_DIR)), "%s is gone" % INSTALL_DIR)
    new_keys = sorted(set(registry_after) - set(registry_before))
    s.check(not new_keys, "the uninstall leaves no registry key (left: %s)" % new_keys[:20])
    naming = []
    for key, values in registry_after.items():
        for name, value in values.items():
            if "tesselka" in ("%s %s %s" % (key, name, value)).lower() and registry_before.get(key, {}).get(name) != value:
                naming.append("%s: %s=%r" % (key, name, value))
    s.check(not naming, "no registry value names the game after the uninstall (left: %s)" % naming[:20])


def check_version_resource(s, version):
    res = resources(s.args.installer)
    block = next((v for (kind, _), v in res.items() if kind == RT_VERSION), None)
    s.require(block is not None, "setup.exe has a version resource")
    strings = version_strings(block)
    expected = {
        "ProductName": "Tesselka",
        "ProductVersion": version,
        "FileVersion": version,
        "CompanyName": PUBLISHER,
        "FileDescription": "Tesselka installer",
        "LegalCopyright": PUBLISHER + ", MIT licence",
    }
    for name, value in expected.items():
        s.check(strings.get(name) == value, "setup.exe's %s is %r (got %r)" % (name, value, strings.get(name)))
    numbers = tuple(int(n) for n in version.split(".")) + (0,) * (4 - len(version.split(".")))
    s.check(fixed_versions(block) == (numbers, numbers),
            "setup.exe's file and product version numbers are %s (got %s)" % (numbers, fixed_versions(block)))


def scenario(s):
    kind = subprocess.run(["x86_64-w64-mingw32-objdump", "-f", s.args.installer],
                          capture_output=True, text=True).stdout
    s.check("pei-x86-64" in kind, "the installer is a 64-bit Windows program (%s)" % kind.strip())
    version = s.version()
    size = os.path.getsize(s.args.installer)
    s.note("installer size: %d bytes (%.2f MiB)" % (size, size / 2**20))
    check_version_resource(s, version)

    s.prepare_wine()
    before = snapshot(s)
    s.note("silent install in %.1f s" % install_silently(s))
    folder = s.prefix_path(INSTALL_DIR)
    installed = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    s.require("tesselka.exe" in installed, "the game is installed into %s (found %s)" % (INSTALL_DIR, installed))
    s.check({"Qt6Core.dll", "Qt6Gui.dll", "Qt6Widgets.dll", "platforms", "styles"} <= set(installed),
            "the installed folder holds the libraries and plugins (found %s)" % installed)

    # An administrator's install gives every user the entry, in the common Start menu.
    entries = start_menu_entries(s)
    s.require(entries == [os.path.join(START_MENU, "Tesselka", "Tesselka.lnk")],
              "the Start menu has one entry, Programs\\Tesselka\\Tesselka (found %s)" % entries)
    entry = check_programs_entry(s, version)

    # The game as a player starts it: the Start-menu entry opened as Explorer opens it.
    lnk = os.path.join(s.tmp, "wine", "drive_c", entries[0])
    s.start_game(argv=[s.wine, "start", "/unix", lnk], name="start-menu")
    started = open("/proc/%d/cmdline" % s.game_pid, "rb").read().split(b"\0")[0].decode(errors="replace")
    s.check(started.lower() == (INSTALL_DIR + "\\tesselka.exe").lower(),
            "the Start-menu entry starts the installed game, %s\\tesselka.exe (the window's process is %r)"
            % (INSTALL_DIR, started))
    h.new_game(s)
    h.ask_to_close(s)
    s.key("y")
    # Wine's shell gives `start` no process of what a shortcut started, so that even `start /wait`
    # ends at once, with a code of its own (0 under Wine 8, 4 under Wine 10): the game's end is that
    # of its process. Its exit code after Yes is checked where the game is started by its exe.
    s.wait_until(lambda: not os.path.exists("/proc/%d" % s.game_pid), 20, "the game to end")
    s.app = s.main = s.game_pid = None

    s.note("silent uninstall in %.1f s" % uninstall_quietly(s, entry))
    s.check(not start_menu_entries(s), "the uninstall removes the Start-menu entry (left: %s)" % start_menu_entries(s))
    check_nothing_left(s, before)


if __name__ == "__main__":
    h.run("windows_installer", scenario, __doc__)
