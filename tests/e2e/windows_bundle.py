#!/usr/bin/env python3
"""tests/e2e/windows_bundle.py: the Windows zip as a player unpacks it.

  unpack   unpacks the zip into a fresh folder (the other Windows tests play the game from there)
  check    the folder holds the game and everything it loads, and nothing it does not need:
           every DLL that the exe or a DLL in the folder imports is in the folder or is part of
           Windows itself; the exe carries the icon in all its sizes and its version information
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import zipfile

# What the folder must hold, and all it may hold, by path inside the folder (lower case, as
# Windows does not tell the cases apart), but for the style plugin.
EXPECTED = {
    "tesselka.exe", "qt6core.dll", "qt6gui.dll", "qt6widgets.dll",
    "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
    "platforms/qwindows.dll",
    "imageformats/qjpeg.dll", "imageformats/qgif.dll",
    "license.txt", "credits.txt",
}

# The plugin of Windows' own look (the windowsvista style) by the Qt version that the folder's
# Qt6Core.dll gives: one of its own up to Qt 6.6, from 6.7 shared with the windows11 style.
STYLE_PLUGINS = [((6, 7), "styles/qmodernwindowsstyle.dll"), ((6, 0), "styles/qwindowsvistastyle.dll")]

# DLLs that every Windows 10 and 11 installation has: the system's own libraries and the
# Universal C runtime (a part of Windows since Windows 10), with its api-ms-win-* sets.
WINDOWS_DLLS = {
    "advapi32.dll", "authz.dll", "comctl32.dll", "comdlg32.dll", "d2d1.dll", "d3d11.dll",
    "d3d9.dll", "d3d12.dll", "dwmapi.dll", "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll",
    "msvcrt.dll", "netapi32.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll", "opengl32.dll",
    "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll",
    "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll", "wtsapi32.dll", "mpr.dll",
    "ucrtbase.dll", "winspool.drv", "secur32.dll", "crypt32.dll", "bcrypt.dll",
}


def fail(errors):
    for e in errors:
        print("FAILED: %s" % e)
    sys.exit(1 if errors else 0)


def folder_of(args):
    tops = [e for e in os.listdir(args.into)] if os.path.isdir(args.into) else []
    if len(tops) != 1:
        fail(["the zip unpacks into exactly one folder (found %s)" % sorted(tops)])
    return os.path.join(args.into, tops[0])


def unpack(args):
    shutil.rmtree(args.into, ignore_errors=True)
    os.makedirs(args.into)
    with zipfile.ZipFile(args.zip) as z:
        bad = [n for n in z.namelist() if n.startswith("/") or ".." in n.split("/")]
        if bad:
            fail(["the zip holds paths outside its folder: %s" % bad])
        z.extractall(args.into)
    print("unpacked %s (%d bytes) into %s" % (args.zip, os.path.getsize(args.zip), folder_of(args)))


def imports(objdump, path):
    """The DLLs a PE file imports, normal and delay-loaded, lower case."""
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    return {m.lower() for m in re.findall(r"DLL Name: (\S+)", out)}


# -- PE resources ----------------------------------------------------------------------------

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


def resources(path):
    """The resources of a PE file as {(type, name): data of its first language}; type and name
    are numbers or upper-case strings."""
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("%s is not a PE file" % path)
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, rsrc_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if not rsrc_rva:
        return {}
    table = optional + optional_size
    for i in range(sections):
        _, vsize, vaddr, _, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if vaddr <= rsrc_rva < vaddr + max(vsize, 1):
            base = raw + rsrc_rva - vaddr
            delta = vaddr - raw
            break
    else:
        raise ValueError("%s: no section holds the resources" % path)

    def name_at(entry_name):
        if entry_name & 0x80000000:
            offset = base + (entry_name & 0x7FFFFFFF)
            length = struct.unpack_from("<H", data, offset)[0]
            return data[offset + 2:offset + 2 + 2 * length].decode("utf-16-le").upper()
        return entry_name

    def entries(offset):
        named, numbered = struct.unpack_from("<12xHH", data, base + offset)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
            yield name_at(name), target

    found = {}
    for kind, to_names in entries(0):
        for name, to_languages in entries(to_names & 0x7FFFFFFF):
            _, leaf = next(entries(to_languages & 0x7FFFFFFF))
            rva, size = struct.unpack_from("<II", data, base + leaf)
            found[(kind, name)] = data[rva - delta:rva - delta + size]
    return found


def icon_group_sizes(group):
    count = struct.unpack_from("<HHH", group)[2]
    return sorted((group[6 + 14 * i] or 256) for i in range(count))


def ico_file_sizes(path):
    blob = open(path, "rb").read()
    count = struct.unpack_from("<HHH", blob)[2]
    return sorted((blob[6 + 16 * i] or 256) for i in range(count))


def version_strings(block):
    """The texts of a version resource, by name."""
    text = block.decode("utf-16-le", errors="replace")
    out = {}
    for key in ("FileVersion", "ProductVersion", "ProductName", "CompanyName", "FileDescription",
                "LegalCopyright"):
        m = re.search(key + r"\x00+([^\x00]+)", text)
        if m:
            out[key] = m.group(1)
    return out


def fixed_versions(block):
    """The file and product version numbers of a version resource (its VS_FIXEDFILEINFO), each
    as four numbers; None when the block has none."""
    at = block.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", block, at + 8)
    return ((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF),
            (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF))


def check(args):
    folder = folder_of(args)
    errors = []
    name = os.path.basename(folder)
    version = re.match(r"Tesselka-(.+)-win64$", name)
    if not version:
        errors.append("the folder is named Tesselka-<version>-win64 (got %r)" % name)

    present = {}
    for dirpath, _, files in os.walk(folder):
        for f in files:
            path = os.path.join(dirpath, f)
            present[os.path.relpath(path, folder).replace(os.sep, "/").lower()] = path
    expected = set(EXPECTED)
    qt = version_strings(next((v for (k, _), v in resources(present["qt6core.dll"]).items() if k == RT_VERSION),
                              b"")).get("FileVersion", "") if "qt6core.dll" in present else ""
    qt_version = tuple(int(part) for part in re.findall(r"\d+", qt)[:2])
    style = next((plugin for since, plugin in STYLE_PLUGINS if qt_version >= since), None)
    if style:
        expected.add(style)
    else:
        errors.append("Qt6Core.dll gives a Qt 6 version in its version information (got %r)" % qt)
    print("Qt %s: the style plugin is %s" % (qt, style))
    missing = sorted(expected - set(present))
    extra = sorted(set(present) - expected)
    if missing:
        errors.append("the folder lacks %s" % missing)
    if extra:
        errors.append("the folder holds files the game does not need: %s" % extra)

    # Every import is satisfied: by the folder itself (Windows looks beside the exe first) or
    # by Windows.
    beside = {os.path.basename(p) for p in present if p.endswith(".dll")}
    for rel, path in sorted(present.items()):
        if not rel.endswith((".exe", ".dll")):
            continue
        for dll in sorted(imports(args.objdump, path)):
            if dll in beside or dll in WINDOWS_DLLS or dll.startswith(("api-ms-win-", "ext-ms-win-")):
                continue
            errors.append("%s imports %s, which neither the folder nor Windows has" % (rel, dll))

    exe = present.get("tesselka.exe")
    if exe:
        out = subprocess.run([args.objdump, "-f", exe], capture_output=True, text=True).stdout
        if "pei-x86-64" not in out:
            errors.append("tesselka.exe is a 64-bit Windows program (objdump says %r)" % out.strip())
        if "Subsystem\t\t00000002" not in subprocess.run([args.objdump, "-p", exe], capture_output=True,
                                                         text=True).stdout:
            errors.append("tesselka.exe is a windowed program (subsystem 2), so no console opens")
        res = resources(exe)
        group = res.get((RT_GROUP_ICON, "MAINICON"))
        want = ico_file_sizes(os.path.join(args.source_dir, "artwork", "icon", "tesselka.ico"))
        if group is None:
            errors.append("tesselka.exe has no icon named MAINICON (resources: %s)" % sorted(map(str, res)))
        elif icon_group_sizes(group) != want:
            errors.append("MAINICON holds the sizes %s, the icon file %s" % (icon_group_sizes(group), want))
        info = version_strings(next((v for (k, _), v in res.items() if k == RT_VERSION), b""))
        if version and info.get("ProductVersion") != version.group(1):
            errors.append("the exe's version information gives version %r, the folder %r (%s)"
                          % (info.get("ProductVersion"), version.group(1), info))
        if info.get("ProductName") != "Tesselka":
            errors.append("the exe's version information names the product Tesselka (%s)" % info)
        print("tesselka.exe: icon sizes %s, version information %s" % (
            icon_group_sizes(group) if group else None, info))

    for rel in ("license.txt", "credits.txt"):
        if rel in present and b"\r\n" not in open(present[rel], "rb").read():
            errors.append("%s has Windows line ends (CRLF), so that every editor shows its lines" % rel)
    size = sum(os.path.getsize(p) for p in present.values())
    print("folder %s: %d files, %.1f MB; zip %.1f MB" % (
        name, len(present), size / 1e6, os.path.getsize(args.zip) / 1e6))
    fail(errors)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("action", choices=("unpack", "check"))
    parser.add_argument("--into", required=True, help="the folder the zip is unpacked into")
    parser.add_argument("--zip", required=True)
    parser.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    parser.add_argument("--source-dir", default=os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))))
    parser.add_argument("--installer")
    parser.add_argument("--exe")
    args = parser.parse_args()
    if not os.path.isfile(args.zip):
        fail(["%s is missing: tools/windows.sh makes it" % args.zip])
    (unpack if args.action == "unpack" else check)(args)


if __name__ == "__main__":
    main()
