/*
 * Makes the same call as b, but includes A.h with angle brackets.
 */
#include <a/A.h>
int k() { return a(); }
