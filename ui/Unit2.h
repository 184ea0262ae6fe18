// ui/Unit2.h: the completion dialog, shown modally each time the board is complete.
#pragma once

#include "platform/modal_window.h"

namespace platform {
class Bevel;
class Label;
}  // namespace platform

// "Slagalica kompletna !" with one command, "OK". It has no close button and
// no default or cancel button: Enter and Esc do nothing, only "OK" or a close
// request from the window system ends it. Hidden again afterwards, and reused.
// No control of it takes the keyboard focus: while it is active the window
// holds the focus itself, as it takes the keys, so that a screen reader
// follows the focus into it and reads it.
class TForm2 : public platform::ModalWindow {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    void Label1Click();

signals:
    // Each time the dialog has become the active window while shown, and holds the focus.
    void activated();

protected:
    void changeEvent(QEvent* event) override;

private:
    platform::Bevel* Bevel1 = nullptr;
    platform::Label* Label1 = nullptr;
    platform::Label* Label2 = nullptr;
};
