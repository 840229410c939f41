#include "core/FallInterval.h"
#include <algorithm>
#include <cmath>
// Stand-in until the shared routine arrives.
int32_t FallInterval(int32_t level)
{
    return std::max<int32_t>(1, int32_t(std::nearbyint(1500.0 / std::pow(double(level), 1.3))));
}
