"""tests/e2e/harness_wine.py: the Windows build under Wine in an end-to-end session: a private
Windows installation made once, its tools, and the paths between Unix and Windows."""

import os
import re
import shutil
import subprocess
import time

from harness_base import HarnessError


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

    def windows_path(self, path):
        """The Windows path under which Wine shows a Unix path (its drive Z: is the root)."""
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def prefix_path(self, windows_path):
        """The Unix path of a path on the private installation's drive C:."""
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.tmp, "wine", "drive_c", *windows_path[3:].split("\\"))
