/*
 * Defines d() from a() and b(), including both headers directly.
 */
#include "b/B.h"
#include "a/A.h"
int d() { return a() + b(); }
