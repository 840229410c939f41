/*
 * Defines a(), which returns 1, including its own header by root-relative path.
 */
#include "a/A.h"
int a() { return 1; }
