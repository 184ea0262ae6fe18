// platform/title_bar_hints.h: tells an X11 window manager which frame a window wants.
#pragma once

class QWindow;

namespace platform {

// Asks for a frame with the caption and a border only: no window menu, no
// minimise, maximise or close button, and the window can be moved but nothing
// else. Qt cannot say this on X11 (for a title bar without buttons it sends
// functions and no decorations, and window managers then draw every button),
// so the window's _MOTIF_WM_HINTS are written here, after Qt's own. Call it
// once the native window exists and before it is mapped; window managers that
// honour the hints read them then. Does nothing on other window systems, where
// the window's flags already say it.
void askForCaptionOnly(QWindow& window);

}  // namespace platform
