#include "common/game/FallInterval.h"

#include "tolvex/Tolvex.h"

#include <cmath>

double RoundHalfEven(double x)
{
    double down = std::floor(x);
    double rest = x - down;
    if (rest > 0.5)
        return down + 1;
    if (rest < 0.5)
        return down;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

int32_t FallInterval(int32_t level)
{
    // Level 0 would divide by zero and a negative level has no real power.
    if (level < 1)
        level = 1;
    double interval = RoundHalfEven(1500.0 / Potenz(level, 1.3));
    return interval < 1 ? 1 : int32_t(interval);
}
