/*
 * Declares a(), which b, d and k call through this header.
 */
#pragma once
int a();
