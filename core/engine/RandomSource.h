#pragma once
// The one source of random draws of a game. The real game reseeds it from
// the clock at each new game; tests fix the seed or script the draws.
#include <cstdint>
#include <deque>
#include <random>

class RandomSource {
public:
    // A uniform number from 0 to n - 1.
    int next(int n);
    // Seeds anew from the clock, unless the draws are fixed for a test.
    void reseedFromClock();

    // Tests: a fixed seed that reseeding keeps, and draws given in advance
    // (each taken modulo the range asked for), used before the generator.
    void fix(uint32_t seed);
    void script(std::initializer_list<int> draws);
    void script(const std::deque<int>& draws);
    size_t scriptedLeft() const { return scripted_.size(); }

private:
    std::mt19937 generator_{std::random_device{}()};
    std::deque<int> scripted_;
    bool fixed_ = false;
};

// The source the game uses.
RandomSource& gameRandom();
