// platform/accessible_controls.h: what assistive tools are told about the game's own controls and windows.
#pragma once

#include <QString>

class QWidget;

namespace platform {

class Label;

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

// A command that can be pressed now. A press that is not possible is reported
// as a disabled control; a change sends a state-change event. Controls are
// pressable unless told otherwise; a disabled widget never is.
void setAccessiblePressable(QWidget& control, bool pressable);

// `caption` names `field` on screen: the caption is reported as the label of
// the field, and the field as labelled by the caption.
void setAccessibleCaption(QWidget& caption, QWidget& field);
[[nodiscard]] QWidget* accessibleCaptionOf(const QWidget& field);

// Tells assistive tools that a label's text changed: a counter's value, or
// the name of a label named by its text.
void accessibleTextChanged(Label& label);

}  // namespace platform
