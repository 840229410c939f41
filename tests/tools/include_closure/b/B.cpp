/*
 * Defines b() by calling a(), so b depends only on a.
 */
#include "a/A.h"
int b() { return a(); }
