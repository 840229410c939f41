/*
 * Returns the constant kLoose, so f needs only loose/Loose.h.
 */
#include "loose/Loose.h"
int f() { return kLoose; }
