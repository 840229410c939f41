/*
 * Defines g() through b(), so it reaches a only by way of b.
 */
#include "b/B.h"
int g() { return b(); }
