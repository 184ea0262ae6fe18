// platform/confirmation_box.h: the modal Yes/No question, centred on the screen.
#pragma once

#include <QMessageBox>
#include <QPushButton>

namespace platform {

// Title "Confirm", the question icon, "&Yes" (default, focused) and "&No"
// (cancel: Esc and the box's own close button answer No), Yes left of No on
// every desktop. Y and N press their buttons. The box opens centred on the
// screen, not on its parent window.
class ConfirmationBox : public QMessageBox {
    Q_OBJECT
public:
    ConfirmationBox(const QString& text, QWidget* parent);

    [[nodiscard]] QAbstractButton* yesButton() const { return yes_; }
    [[nodiscard]] QAbstractButton* noButton() const { return no_; }

    // Shows the box modally and returns true only for Yes.
    static bool ask(const QString& text, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* yes_;
    QPushButton* no_;
};

}  // namespace platform
