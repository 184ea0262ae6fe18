// platform/random.h: the game's random generator, seeded once from the clock.
#pragma once

#include <random>

#include "puzzle/random_source.h"

namespace platform {

// A random source that start-up seeds once per run.
class SeedableRandom : public puzzle::RandomSource {
public:
    virtual void seedFromClock() = 0;
};

// Seeded from the time of day to the millisecond; draws are unbiased.
class ClockRandom final : public SeedableRandom {
public:
    void seedFromClock() override;
    int below(int n) override;

private:
    std::mt19937 engine_;
};

}  // namespace platform
