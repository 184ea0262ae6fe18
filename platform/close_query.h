// platform/close_query.h: the main window's close query, asked at every close of the player's and once per log-off.
#pragma once

#include <QObject>
#include <functional>

class QSessionManager;
class QWidget;

namespace platform {

// Runs the window's close query handler (given a may-close flag, true on entry) when
// the window is asked to close, and lets the window close only when the handler
// leaves the flag true; a handler that fails does not agree. The same question
// answers a log-off or shut-down of the desktop session: a No refuses it, a Yes lets
// it go ahead. A Yes holds only for that log-off: the termination it brings closes
// the window without asking again, while a close request of the player's always
// asks, also after a log-off that was answered Yes and then cancelled.
class CloseQuery final : public QObject {
    Q_OBJECT
public:
    CloseQuery(QWidget& window, std::function<void(bool& CanClose)> handler);

    // Answers a log-off or shut-down as the session manager asks it. When the
    // manager lets the program ask, the question is asked and the answer kept for
    // that log-off alone: true for Yes. When it does not, nothing is asked, the
    // log-off is not refused (true), and no earlier answer stands: the closing it
    // brings asks as a close of the player's does.
    bool answerSessionEnd(bool mayAsk);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sessionEndRequested(QSessionManager& manager);
    [[nodiscard]] bool agrees();
    void keepSessionEndAnswer(bool yes);

    QWidget& window_;
    std::function<void(bool&)> handler_;
    // The termination of a log-off that the player said Yes to has begun.
    bool sessionEnding_ = false;
};

}  // namespace platform
