// platform/confirmation_box.cpp: the modal Yes/No question, centred on the screen.
#include "platform/confirmation_box.h"

#include <QPushButton>

#include "platform/window.h"

namespace platform {

ConfirmationBox::ConfirmationBox(const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton, parent)
{
    setObjectName(QStringLiteral("ConfirmationBox"));
    yes_ = addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    no_ = addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    setDefaultButton(yes_);
    setEscapeButton(no_);
}

bool ConfirmationBox::ask(const QString& text, QWidget* parent)
{
    ConfirmationBox box(text, parent);
    box.exec();
    return box.clickedButton() == box.yes_;
}

void ConfirmationBox::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event);
    centreOnScreen(*this);
    yes_->setFocus(Qt::OtherFocusReason);
}

}  // namespace platform
