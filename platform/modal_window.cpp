// platform/modal_window.cpp: a window that can be shown modally and closes back into its caller.
#include "platform/modal_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>

#include "platform/x11.h"

namespace platform {

namespace {

// The program's own windows that a modal window keeps company: dialogs and
// main windows, not menus, tool tips or other passing windows.
bool isCompanion(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    return widget.isWindow() && widget.isVisible() && (type == Qt::Window || type == Qt::Dialog);
}

// Returns whether the window had to change.
bool setMinimised(QWidget& window, bool minimised)
{
    if (window.isMinimized() == minimised)
        return false;
    window.setWindowState(minimised ? window.windowState() | Qt::WindowMinimized
                                    : window.windowState() & ~Qt::WindowMinimized);
    return true;
}

}  // namespace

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
    if (QWindow* handle = windowHandle())
        x11::startNotMinimised(*handle);  // it may have been minimised while shown before
    show();
    activateWindow();
    qApp->installEventFilter(this);
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return kCancel;
    qApp->removeEventFilter(this);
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

bool ModalWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (loop_ && event->type() == QEvent::WindowStateChange && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == this || isCompanion(*widget))
            followMinimised(*widget);
    }
    return false;
}

// Brings this window and its companions to the minimised state that `changed`
// has just taken. A window restored by the window manager or the player brings
// the others back with it, this one on top and active, still modal.
void ModalWindow::followMinimised(QWidget& changed)
{
    const bool minimised = changed.isMinimized();
    bool followed = setMinimised(*this, minimised);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && isCompanion(*window))
            followed = setMinimised(*window, minimised) || followed;
    }
    if (followed && !minimised) {
        raise();
        activateWindow();
    }
}

}  // namespace platform
