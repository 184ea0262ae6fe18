// ui/Unit2.cpp: the completion dialog, shown modally each time the board is complete.
#include "ui/Unit2.h"

#include <QEvent>
#include <QMetaObject>

#include "accessibility/controls.h"
#include "platform/bevel.h"
#include "platform/label.h"
#include "platform/window.h"
#include "ui/palette.h"

TForm2::TForm2(QWidget* parent) : platform::ModalWindow(parent)
{
    // Read whole by a screen reader when it opens, as OK takes no focus.
    accessibility::setAccessibleRole(*this, accessibility::AccessibleRole::Alert);
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Tesselka"));
    platform::makeFixedWindow(*this, {287, 121}, ui::kWindowColour, {});

    Bevel1 = new platform::Bevel(this, QStringLiteral("Bevel1"), {90, 78, 109, 31});

    Label1 = new platform::Label(this, QStringLiteral("Label1"), {90, 82, 109, 28});
    Label1->setFont(ui::pixelFont(QStringLiteral("Arial"), 19));
    Label1->setText(QStringLiteral("OK"));
    Label1->setTextColour(ui::kCommandColour);
    Label1->setAlignment(platform::Label::Alignment::Centre);
    Label1->setTransparent(true);
    Label1->setHandPointer(true);
    accessibility::setAccessibleRole(*Label1, accessibility::AccessibleRole::Command);
    connect(Label1, &platform::Label::clicked, this, &TForm2::Label1Click);

    Label2 = new platform::Label(this, QStringLiteral("Label2"), {42, 24, 215, 24});
    Label2->setFont(ui::pixelFont(QStringLiteral("Arial"), 21, true));
    Label2->setTextColour(ui::kMessageColour);
    Label2->setFillColour(ui::kWindowColour);
    Label2->setAutoSize(true);
    Label2->setText(QStringLiteral("Slagalica kompletna !"));
    // Its title stays "Tesselka"; to a screen reader the alert is named by its message, which is then
    // read once, not a second time as a label of its own.
    setAccessibleName(Label2->text());
}

void TForm2::Label1Click()
{
    close();  // while shown modally this ends the modal loop
}

void TForm2::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (!focusWidget())
            setFocus(Qt::ActiveWindowFocusReason);
        // Told once the activation is done: Qt gives a window shown again its focus after this.
        QMetaObject::invokeMethod(this, &TForm2::activated, Qt::QueuedConnection);
    }
    platform::ModalWindow::changeEvent(event);
}
