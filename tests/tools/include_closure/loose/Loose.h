/*
 * A header-only constant that f/F.cpp reads; nothing here needs linking.
 */
#pragma once
constexpr int kLoose = 1;
