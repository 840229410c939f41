/*
 * A header-only constant that e/E.cpp reads; nothing here needs linking.
 */
#pragma once
constexpr int kH = 1;
