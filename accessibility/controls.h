// accessibility/controls.h: what assistive tools are told about the game's own controls and windows.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QWidget;

namespace platform {
class PaintedControl;
}

namespace accessibility {

// Gives screen readers and other assistive tools (through AT-SPI on Linux, UI
// Automation on Windows) an account of the game's painted labels, images and
// bevels, its windows and its chooser, in place of the unnamed fillers that Qt
// gives a plain widget. Call once, after the application object exists. None of
// it changes what is drawn or which control takes the keyboard focus.
void installAccessibleControls();

// What a control is to an assistive tool.
enum class AccessibleRole {
    Text,        // read as it stands, named by its text or accessibleName (a label's default)
    Command,     // a push button with a Press action (an image's default)
    Counter,     // text whose value is the whole number it shows
    Decoration,  // drawn only, not reported as showing (a bevel's default)
    Window,      // a top-level window
    Dialog,      // a window that asks or tells something (a modal window's default)
    Alert,       // a window that tells something at once, read whole when it opens
};

// Set before the control's accessible name or description, as their change
// events already ask for its interface.
void setAccessibleRole(QWidget& control, AccessibleRole role);

// What the controls of one window say about the game as it stands, asked each time an assistive
// tool reads a control, so that nothing is kept up to date while no tool listens. A child object
// of the window, where its controls find it.
class AccessibleFacts : public QObject {
    Q_OBJECT
public:
    explicit AccessibleFacts(QWidget& window);

    // Where the control stands in the game; nothing leaves its own accessibleDescription.
    [[nodiscard]] virtual std::optional<QString> description(const QWidget& control) const = 0;
    // Whether a command's Press would do anything now; one that would not is reported as
    // disabled. A disabled widget is never pressable.
    [[nodiscard]] virtual bool pressable(const QWidget& control) const = 0;
    // What the control holds, as the text that a screen reader reads of it; nothing gives it no text.
    [[nodiscard]] virtual std::optional<QString> content(const QWidget& control) const;
    // Whether assistive tools read this control through another that stands for it, and are not
    // shown it itself.
    [[nodiscard]] virtual bool readThroughAnother(const QWidget& control) const;
    // The control that a Press on `control` clicks: the control itself unless it stands for another.
    [[nodiscard]] virtual platform::PaintedControl* pressTarget(QWidget& control) const;

    [[nodiscard]] static const AccessibleFacts* of(const QWidget& window);
};

// Tells listening assistive tools that what the facts say of the control has changed.
void accessibleDescriptionChanged(QWidget& control);
void accessiblePressableChanged(QWidget& control);

}  // namespace accessibility
