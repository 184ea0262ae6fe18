// platform/random.cpp: the game's random generator, seeded once from the clock.
#include "platform/random.h"

#include <QTime>
#include <stdexcept>

namespace platform {

void ClockRandom::seedFromClock()
{
    engine_.seed(static_cast<std::mt19937::result_type>(QTime::currentTime().msecsSinceStartOfDay()));
}

int ClockRandom::below(int n)
{
    if (n <= 0)
        throw std::invalid_argument("ClockRandom::below needs n > 0");
    return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

}  // namespace platform
