// platform/modal_window.cpp: a window that can be shown modally and closes back into its caller.
#include "platform/modal_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>

namespace platform {

ModalWindow::ModalWindow(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setWindowModality(Qt::ApplicationModal);
}

int ModalWindow::ShowModal()
{
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    QPointer<ModalWindow> self(this);
    QEventLoop loop;
    loop_ = &loop;
    modalResult_ = 0;
    show();
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return kCancel;
    loop_ = nullptr;
    hide();
    if (previouslyActive)
        previouslyActive->activateWindow();
    return modalResult_;
}

void ModalWindow::setModalResult(int result)
{
    modalResult_ = result;
    if (loop_ && result != 0)
        loop_->exit();
}

void ModalWindow::closeEvent(QCloseEvent* event)
{
    if (loop_) {
        event->ignore();  // the modal loop hides the window when it ends
        setModalResult(kCancel);
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace platform
