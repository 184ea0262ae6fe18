// tests/support/random_sources.h: the random sources tests draw from: exact draws that
// give an exact board, or a seeded engine. Plain C++, for the puzzle's tests too.
#pragma once

#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/board.h"
#include "puzzle/random_source.h"

namespace test_support {

// Gives exactly the draws it was made with, in order. A draw out of the range
// asked for, or one more than the script holds, is a broken script: it throws
// rather than being bent into range, so the test fails where the script is wrong.
class ScriptedRandom final : public puzzle::RandomSource {
public:
    explicit ScriptedRandom(std::vector<int> draws) : draws_(std::move(draws)) {}
    int below(int n) override
    {
        if (next_ >= draws_.size())
            throw std::out_of_range("the script of draws has run out after " + std::to_string(next_));
        const int v = draws_[next_++];
        if (v < 0 || v >= n)
            throw std::out_of_range("scripted draw " + std::to_string(v) + " is not below " + std::to_string(n));
        return v;
    }
    [[nodiscard]] std::size_t used() const { return next_; }

private:
    std::vector<int> draws_;
    std::size_t next_ = 0;
};

// The same sequence for the same seed, on every machine.
class SeededRandom final : public puzzle::RandomSource {
public:
    explicit SeededRandom(unsigned seed) : engine_(seed) {}
    int below(int n) override { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

private:
    std::mt19937 engine_;
};

// Draws 0, 1, ..., 46: every slot keeps its first draw and every tile starts at home.
inline std::vector<int> homeDraws()
{
    std::vector<int> draws;
    for (int i = 0; i < puzzle::kTileCount - 1; ++i)
        draws.push_back(i);
    return draws;
}

}  // namespace test_support
