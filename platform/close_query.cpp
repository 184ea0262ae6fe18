// platform/close_query.cpp: the main window's close query, asked at every close of the player's and once per log-off.
#include "platform/close_query.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

#include "platform/handler_error.h"

namespace platform {

CloseQuery::CloseQuery(QWidget& window, std::function<void(bool& CanClose)> handler)
    : QObject(&window), window_(window), handler_(std::move(handler))
{
    window.installEventFilter(this);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, &CloseQuery::sessionEndRequested);
}

void CloseQuery::sessionEndRequested(QSessionManager& manager)
{
    const bool mayAsk = manager.allowsInteraction();
    const bool agreed = answerSessionEnd(mayAsk);
    if (mayAsk)
        manager.release();
    if (!agreed)
        manager.cancel();
}

bool CloseQuery::answerSessionEnd(bool mayAsk)
{
    keepSessionEndAnswer(false);  // an earlier log-off's answer does not carry over
    if (!mayAsk)
        return true;
    const bool yes = agrees();
    keepSessionEndAnswer(yes);
    return yes;
}

bool CloseQuery::agrees()
{
    bool canClose = true;
    bool answered = false;  // a close query that fails does not agree
    runHandler([&] {
        handler_(canClose);
        answered = true;
    });
    return answered && canClose;
}

// Qt tells an application neither that a log-off went ahead nor that it was
// cancelled; a log-off that goes ahead ends the application with a quit request
// to the application object, which then closes the windows. So a Yes watches
// for that request, and only the closing it brings passes without the question.
void CloseQuery::keepSessionEndAnswer(bool yes)
{
    if (yes)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool CloseQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        // The log-off goes ahead, and so the program ends, from wherever it is. A
        // dialog shown modally answers a close request by ending its own loop
        // later, and so refuses the closing of the windows that this request
        // starts; Qt then stops short of ending the program, which would run on
        // with no window. So every loop is told to end here, and the main window
        // closes, without asking, whichever window Qt would have tried first.
        sessionEnding_ = true;
        QCoreApplication::exit(0);
        window_.close();
        return false;
    }
    if (event->type() != QEvent::Close || watched != &window_ || sessionEnding_)
        return false;
    // A close request of the player's: whatever log-off was answered did not
    // take place, and this request asks afresh.
    keepSessionEndAnswer(false);
    if (agrees())
        return false;
    event->ignore();
    return true;
}

}  // namespace platform
