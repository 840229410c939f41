/*
 * Declares b(), which d and g call through this header.
 */
#pragma once
int b();
