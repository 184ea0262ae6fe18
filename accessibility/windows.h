// accessibility/windows.h: the program's windows as assistive tools find them: only while they show.
#pragma once

class QAccessibleInterface;

namespace accessibility {

// The application as assistive tools see it: its shown windows alone. A hidden window is not
// among them, so that no tool reads it, and keeps what it read, while it is hidden: the platform's
// bridge tells a tool when a control starts or stops showing, but never that it became visible
// (it reports both at once), so a tool that read a hidden control would hold it as invisible once
// shown.
[[nodiscard]] QAccessibleInterface* accessibleApplication();

}  // namespace accessibility
