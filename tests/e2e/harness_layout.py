"""tests/e2e/harness_layout.py: the game's colours and layout as the end-to-end tests read them
from the screen, and the bits of the frame hints that its dialog sends."""

# Colours of the game (RGB). Its lime (0, 255, 0) and yellow (255, 255, 0) texts are smoothed
# into the background, so is_lime and is_yellow accept the shades near them.
BACKGROUND = (0, 64, 128)
CELL = (0, 49, 98)

# Layout of the main window, in its client coordinates: (left, top, width, height).
CLIENT_SIZE = (494, 451)
DIALOG_SIZE = (287, 121)
NEW_GAME = (84, 15, 103, 22)        # the "Nova Igra" label
NEW_GAME_BEVEL = (84, 15, 103, 25)
SOLVE = (192, 15, 103, 25)          # the "Rešenje" label and its bevel
COUNTER_AREA = (20, 1, 62, 21)      # the counter's text grows right from x = 26
CHOOSER = (312, 18, 139, 21)
BOARD = (6, 84, 480, 360)           # cells 1 to 48
DIALOG_MESSAGE = (42, 24, 215, 24)
DIALOG_OK = (90, 82, 109, 28)

SCREEN = (1280, 1024)

# Bits of _MOTIF_WM_HINTS, through which a program tells the window manager which functions its
# window offers and which parts of a frame it wants.
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 0x1, 0x2
MWM_FUNC_ALL, MWM_FUNC_RESIZE, MWM_FUNC_MOVE = 0x1, 0x2, 0x4
MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x8, 0x10, 0x20
MWM_DECOR_ALL, MWM_DECOR_BORDER, MWM_DECOR_RESIZEH, MWM_DECOR_TITLE = 0x1, 0x2, 0x4, 0x8
MWM_DECOR_MENU, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x10, 0x20, 0x40
# The completion dialog's: moved, nothing else, in a frame of a border and a caption.
CAPTION_ONLY_HINTS = (MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS, MWM_FUNC_MOVE, MWM_DECOR_BORDER | MWM_DECOR_TITLE)


def cell_rect(n):
    """Cell n (1..49) as (left, top, width, height) in client coordinates."""
    if n == 49:
        return (6, 24, 60, 60)
    col, row = (n - 1) % 8, (n - 1) // 8
    return (6 + 60 * col, 84 + 60 * row, 60, 60)


def centre(rect):
    x, y, w, h = rect
    return (x + w // 2, y + h // 2)


def is_lime(p):
    return p[1] >= 200 and p[0] <= 90 and p[2] <= 90


def is_yellow(p):
    return p[0] >= 200 and p[1] >= 200 and p[2] <= 90
