// accessibility/windows.h: the program's windows as assistive tools find them: only while they show.
#pragma once

class QAccessibleInterface;
class QWidget;

namespace accessibility {

// The application as assistive tools see it: its shown windows alone. A hidden window is not
// among them, so that no tool reads it, and keeps what it read, while it is hidden: the platform's
// bridge tells a tool when a control starts or stops showing, but never that it became visible
// (it reports both at once), so a tool that read a hidden control would hold it as invisible once
// shown.
[[nodiscard]] QAccessibleInterface* accessibleApplication();

// Has listening tools told that the window's controls show and hide with it, as the platform's
// bridge tells only of the window itself. Set on a window that is shown and hidden again.
void tellControlsShownWithWindow(QWidget& window);

}  // namespace accessibility
