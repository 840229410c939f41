/*
 * Declares the routine that turns a level into a fall interval.
 */
#pragma once
#include <cstdint>
/* Rounds 1500 / level^1.3, never below 1; level 1 gives 1500. */
int32_t FallInterval(int32_t level);
