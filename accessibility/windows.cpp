// accessibility/windows.cpp: the program's windows as assistive tools find them: only while they show.
#include "accessibility/windows.h"

#include <QAccessibleObject>
#include <QGuiApplication>
#include <QWindow>

namespace accessibility {

namespace {

// The top-level objects that tools are shown, in the platform's order: those of shown windows,
// popups and the desktop left out as Qt leaves them out.
QObjectList shownWindows()
{
    QObjectList shown;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->type() == Qt::Popup || window->type() == Qt::Desktop || !window->isVisible())
            continue;
        if (QAccessibleInterface* root = window->accessibleRoot(); root && root->object())
            shown.append(root->object());
    }
    return shown;
}

class AccessibleApplication final : public QAccessibleApplication {
public:
    int childCount() const override { return static_cast<int>(shownWindows().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QObjectList shown = shownWindows();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? static_cast<int>(shownWindows().indexOf(child->object())) : -1;
    }
};

}  // namespace

QAccessibleInterface* accessibleApplication()
{
    return new AccessibleApplication;
}

}  // namespace accessibility
