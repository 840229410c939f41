/*
 * Returns the constant kH, so e needs only the header h/H.h.
 */
#include "h/H.h"
int e() { return kH; }
