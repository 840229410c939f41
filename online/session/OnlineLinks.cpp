/*
 * Holds the current online window pointer, null until set; setting replaces it unconditionally.
 */
#include "online/session/OnlineLinks.h"

namespace {
OnlineWindowLink* g_current = nullptr;
} // namespace

OnlineWindowLink* currentOnlineWindow() { return g_current; }
void setCurrentOnlineWindow(OnlineWindowLink* window) { g_current = window; }
