#!/usr/bin/env python3
"""tests/e2e/windows_installer_pages.py: the Windows installer's pages under Wine, clicked
through as a player does, with the mouse on the buttons where Windows puts them and with the
keys: under a Serbian (Latin) Windows every page speaks the game's ekavian Serbian, its first
page in the very words below, the footer names the game, a Start-menu folder of the player's
own takes the entry, and the finish page's box starts the installed game; the question before
an installation over an older one is Serbian too; a silent uninstall then leaves nothing, the
player's folder included. Under a Croatian and a German Windows the first page is English.

The words are read from the dialogs' controls as Windows holds them (window_texts.exe), and
each page's screenshot must show ink where Windows says each text is (the first page's is
kept)."""

import os
import re
from collections import Counter

import harness as h
import windows_installer as wi

SERBIAN = "sr_RS@latin"
SETUP_TITLE = "Tesselka - instalacija"
# The first page, word for word, in ekavian Serbian ("Pre", "Sledeće"; ijekavian would have
# "Prije", "Sljedeće").
WELCOME = [
    "Dobro došli u instalaciju igre Tesselka",
    "Ovaj vodič će instalirati igru Tesselka na vaš računar.\r\n\r\n"
    "Pre nego što nastavite, zatvorite ostale programe.\r\n\r\n"
    "Kliknite „Sledeće“ za nastavak.",
    "&Sledeće >",
    "Otkaži",
]
# Forms that only ijekavian has, and words of the English pages; neither may show on a Serbian
# page (the licence is quoted as it is written).
IJEKAVIAN = re.compile(r"prije|sljed|mjest|vrijem|cijel|dijel|uvjer|uspješ|obilj|promjen|vjer|tjer", re.I)
ENGLISH = re.compile(r"\b(Next|Back|Cancel|Install|Setup|Welcome|Click|Browse|Agree|Finish|Completed|"
                     r"Choose|Please|Uninstall|Run|Show|Space|Nullsoft)\b")
ENGLISH_WELCOME = ["Welcome to Tesselka Setup", "&Next >", "Cancel"]


def wait_page(s, title, text, timeout=60):
    """Waits for a visible dialog titled `title` (the installer's, or a question of its) to show
    a control whose text is `text`; returns that dialog as window_texts.exe gives it."""
    # Windows is asked only once the window is on the X display: a Wine program started
    # while the installer itself starts up has been seen to hang.
    s.wait_until(lambda: s.x("xdotool", "search", "--onlyvisible", "--name", "^%s *$" % re.escape(title),
                             check=False).strip(), timeout, "a window %r on the display" % title, interval=0.2)
    found = []

    def look():
        # Until the window manager has placed the dialog, Windows may still move it.
        # (NSIS gives the pages after the first their title with a space at its end.)
        seen = [w for w in s.windows_texts() if w["class"] == "#32770" and w["title"].rstrip() == title
                and any(c["text"] == text for c in w["controls"])]
        settled = bool(seen and found and seen[0]["rect"] == found[0]["rect"])
        found[:] = seen
        return settled

    s.wait_until(look, timeout, "the page of %r that shows %r" % (title, text), interval=0.3)
    return found[0]


def texts(page):
    return [c["text"] for c in page["controls"] if c["text"]]


def control(page, text):
    c = next((c for c in page["controls"] if c["text"] == text), None)
    if c is None:
        raise h.Failure("no control %r on the page (it shows %s)" % (text, texts(page)))
    return c


def click(s, page, text):
    """A click with the mouse in the middle of the control that shows `text`."""
    left, top, right, bottom = control(page, text)["rect"]
    s.x("xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1")


def check_serbian(s, page, name, keep=False):
    """No word of the page is English or ijekavian; the screenshot shows ink in every text.
    Returns the screenshot."""
    for text in texts(page):
        words = text if not text.startswith("MIT License") else ""
        s.check(not IJEKAVIAN.search(words), "%s: %r has no ijekavian form" % (name, text))
        s.check(not ENGLISH.search(words), "%s: %r has no English word" % (name, text))
    return check_drawn(s, page, name, keep)


def check_drawn(s, page, name, keep=False):
    shot = s.shot(name, keep=keep)
    for c in page["controls"]:
        left, top, right, bottom = c["rect"]
        if c["class"] == "Static" and c["text"].strip() and right - left > 4 and bottom - top > 4:
            rect = (left, top, right - left, bottom - top)
            background = Counter(shot.pixels(rect)).most_common(1)[0][0]
            ink = shot.count(rect, lambda p: sum(abs(a - b) for a, b in zip(p, background)) > 150)
            s.check(ink >= len(c["text"].replace(" ", "")),
                    "%s: the screenshot shows the text %r where Windows puts it (%d pixels of ink)"
                    % (name, c["text"][:40], ink))
    return shot


def run_setup(s, locale, name):
    env = dict(s.base_env(), **s.windows_language(locale))
    return s.start_process(name, [s.wine, s.args.installer], env)


def serbian_install(s):
    setup = run_setup(s, SERBIAN, "setup-sr")
    page = wait_page(s, SETUP_TITLE, WELCOME[0])
    for text in WELCOME:
        s.check(text in texts(page), "the first page shows %r (it shows %s)" % (text, texts(page)))
    first = check_serbian(s, page, "welcome", keep=True)
    click(s, page, "&Sledeće >")
    page = wait_page(s, SETUP_TITLE, "Licenca")
    s.check(s.shot("licence").region((0, 0, first.width, first.height)) != first.region((0, 0, first.width,
                                                                                          first.height)),
            "the screen changes from the first page to the next")
    s.check("Tesselka %s" % s.version() in [t.strip() for t in texts(page)],
            "the footer names the game and its version (the page shows %s)" % texts(page))
    check_serbian(s, page, "licence")
    s.key("Return")   # the default button, "Prihvatam"

    page = wait_page(s, SETUP_TITLE, "Izbor foldera")
    s.check(wi.INSTALL_DIR in texts(page), "the folder offered is %s (%s)" % (wi.INSTALL_DIR, texts(page)))
    check_serbian(s, page, "folder")
    click(s, page, "&Sledeće >")

    # A Start-menu folder of the player's own.
    page = wait_page(s, SETUP_TITLE, "Folder u meniju Start")
    check_serbian(s, page, "start-menu")
    edit = next(c for c in page["controls"] if c["class"] == "Edit")
    left, top, right, bottom = edit["rect"]
    s.x("xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1")
    s.key("ctrl+a")
    s.type_text("Igre")
    click(s, page, "&Instaliraj")

    page = wait_page(s, SETUP_TITLE, "Instalacija igre Tesselka je gotova")
    check_serbian(s, page, "finish")
    s.check(control(page, "&Pokreni igru Tesselka")["checked"], "the box that starts the game is checked")
    click(s, page, "&Završi")
    s.wait_until(lambda: setup.poll() is not None, 30, "the installer to end")
    s.check(setup.returncode == 0, "the installer ends with exit code 0 (got %s)" % setup.returncode)

    # The finish page's box started the installed game.
    s.adopt_game()
    started = open("/proc/%d/cmdline" % s.game_pid, "rb").read().split(b"\0")[0].decode(errors="replace")
    s.check(started.lower() == (wi.INSTALL_DIR + "\\tesselka.exe").lower(),
            "the finish page's box starts the installed game (its process is %r)" % started)
    h.ask_to_close(s)
    s.key("y")
    s.wait_until(lambda: not os.path.exists("/proc/%d" % s.game_pid), 20, "the game to end")
    s.main = s.game_pid = None
    s.check(wi.start_menu_entries(s) == [os.path.join(wi.START_MENU, "Igre", "Tesselka.lnk")],
            "the Start-menu entry is in the player's folder Igre (found %s)" % wi.start_menu_entries(s))


def serbian_reinstall_question(s):
    """The installer over an installed game first asks whether to remove it, in Serbian;
    Cancel (Esc) ends it and leaves the game as it was."""
    setup = run_setup(s, SERBIAN, "setup-sr-again")
    question = wait_page(s, "Tesselka - instalacija",
                         "Igra Tesselka je već instalirana.\n\nDa li želite da uklonite staru verziju pre "
                         "instalacije nove?")
    check_serbian(s, question, "already-installed")
    s.key("Escape")
    s.wait_until(lambda: setup.poll() is not None, 30, "the installer to end after Cancel")
    s.check(os.path.isfile(os.path.join(s.prefix_path(wi.INSTALL_DIR), "tesselka.exe")),
            "the game stays installed")


def english_elsewhere(s, locale):
    setup = run_setup(s, locale, "setup-" + locale)
    page = wait_page(s, "Tesselka Setup", ENGLISH_WELCOME[0])
    for text in ENGLISH_WELCOME:
        s.check(text in texts(page), "under %s the first page shows %r (it shows %s)" % (locale, text, texts(page)))
    check_drawn(s, page, "welcome-" + locale)
    s.key("Escape")   # Cancel, and Yes (the default) to the question whether to quit
    wait_page(s, "Tesselka Setup", "Are you sure you want to quit Tesselka Setup?")
    s.key("Return")
    s.wait_until(lambda: setup.poll() is not None, 30, "the installer to end after Cancel")
    s.check(not os.path.exists(s.prefix_path(wi.INSTALL_DIR)),
            "under %s the cancelled installer installs nothing" % locale)


def scenario(s):
    s.prepare_wine()
    before = wi.snapshot(s)
    for locale in ("hr_HR", "de_DE"):
        english_elsewhere(s, locale)
    serbian_install(s)
    serbian_reinstall_question(s)
    entry = wi.check_programs_entry(s, s.version())
    wi.uninstall_quietly(s, entry)
    s.check(not wi.start_menu_entries(s), "the uninstall removes the entry from the player's folder (left: %s)"
            % wi.start_menu_entries(s))
    wi.check_nothing_left(s, before)


if __name__ == "__main__":
    h.run("windows_installer_pages", scenario, __doc__)
