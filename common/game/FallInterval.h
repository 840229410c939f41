#pragma once
#include <cstdint>

// x rounded to the nearest whole number, a half to the even neighbour.
double RoundHalfEven(double x);

// Milliseconds between two fall steps at level: Round(1500 / Potenz(level, 1.3)),
// at least 1. Levels below 1 fall as level 1.
int32_t FallInterval(int32_t level);
