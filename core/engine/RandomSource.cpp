/*
 * Scripted draws come first, then the Mersenne generator; gameRandom hands out one instance, made
 * on its first call.
 */
#include "core/engine/RandomSource.h"
#include "platform/core/Clock.h"

int RandomSource::next(int n)
{
    // For n of 1 or less, no draw is used up, scripted ones included.
    if (n <= 1)
        return 0;
    if (!scripted_.empty()) {
        int v = scripted_.front();
        scripted_.pop_front();
        // Maps any scripted value into 0 to n - 1, negative ones too: with v = -3 and n = 7, -3 %
        // 7 = -3, and (-3 + 7) % 7 = 4.
        return ((v % n) + n) % n;
    }
    return std::uniform_int_distribution<int>(0, n - 1)(generator_);
}

void RandomSource::reseedFromClock()
{
    // Once fix has run, this does nothing, so a test's seed holds through every NewGame.
    if (!fixed_)
        generator_.seed(platform::TickCount() ^ std::random_device{}());
}

void RandomSource::fix(uint32_t seed)
{
    fixed_ = true;
    generator_.seed(seed);
}

void RandomSource::script(std::initializer_list<int> draws)
{
    scripted_.insert(scripted_.end(), draws.begin(), draws.end());
}

void RandomSource::script(const std::deque<int>& draws)
{
    scripted_.insert(scripted_.end(), draws.begin(), draws.end());
}

RandomSource& gameRandom()
{
    static RandomSource source;
    return source;
}
