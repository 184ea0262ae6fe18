// platform/timer.cpp: a ticking timer that is switched on and off, not restarted.
#include "platform/timer.h"

namespace platform {

Timer::Timer(QObject* parent, const QString& name, int intervalMs) : QObject(parent)
{
    setObjectName(name);
    timer_.setInterval(intervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timer::ticked);
}

void Timer::setEnabled(bool enabled)
{
    if (!enabled)
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();  // QTimer::start would also restart a running interval
}

}  // namespace platform
