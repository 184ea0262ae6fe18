// platform/timer.h: a ticking timer that is switched on and off, not restarted.
#pragma once

#include <QObject>
#include <QTimer>

namespace platform {

// Enabling a stopped timer starts a full interval; enabling a running one
// changes nothing, so the next tick comes when it would have come anyway.
class Timer : public QObject {
    Q_OBJECT
public:
    Timer(QObject* parent, const QString& name, int intervalMs);

    [[nodiscard]] bool isEnabled() const { return timer_.isActive(); }
    void setEnabled(bool enabled);
    [[nodiscard]] int remainingTime() const { return timer_.remainingTime(); }

signals:
    void ticked();

private:
    QTimer timer_;
};

}  // namespace platform
