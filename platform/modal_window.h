// platform/modal_window.h: a window that can be shown modally and closes back into its caller.
#pragma once

#include <QWidget>

class QEventLoop;

namespace platform {

// ShowModal() shows the window, makes every other window of the program refuse
// input, and runs an event loop until the window's modal result becomes
// non-zero; then it hides the window, gives the input back, activates again the
// window that was active before and returns the result. A close request while
// the window is shown modally sets the result to kCancel instead of closing.
//
// While shown modally the window and the windows it blocks are minimised and
// restored as one: a window manager that minimises the modal window alone
// would leave a program that takes no input and shows no way back.
class ModalWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCancel = 2;

    explicit ModalWindow(QWidget* parent = nullptr);

    int ShowModal();
    void setModalResult(int result);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followMinimised(QWidget& changed);

    QEventLoop* loop_ = nullptr;
    int modalResult_ = 0;
};

}  // namespace platform
