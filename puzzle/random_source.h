// puzzle/random_source.h: the only way randomness enters the puzzle.
#pragma once

namespace puzzle {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, n); n > 0. Successive calls continue one sequence.
    virtual int below(int n) = 0;
};

}  // namespace puzzle
