// platform/confirmation_box.cpp: the modal Yes/No question, centred on the screen.
#include "platform/confirmation_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QProxyStyle>
#include <QPushButton>

#include "platform/window.h"

namespace platform {

namespace {

// The application's style in every respect but one: buttons stand in the order
// they were added, Yes before No, where the desktop's own order (GNOME's and
// Xfce's) would put No first.
class YesFirstStyle final : public QProxyStyle {
public:
    // A proxy owns its base style, so it is given its own copy of the application's.
    YesFirstStyle() : QProxyStyle(QApplication::style()->name()) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

ConfirmationBox::ConfirmationBox(const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Question, QStringLiteral("Confirm"), text, QMessageBox::NoButton, parent)
{
    setObjectName(QStringLiteral("ConfirmationBox"));
    yes_ = addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    no_ = addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    setDefaultButton(yes_);
    setEscapeButton(no_);
    // Only the row of buttons takes the style; the box, its text, its icon and
    // the buttons themselves keep the desktop's look.
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        auto* style = new YesFirstStyle;
        style->setParent(this);
        buttons->setStyle(style);
    }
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
