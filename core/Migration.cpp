#include "core/Migration.h"

// Filled in by the clean-up and migration work.
void CleanUpdateFolder(const std::string&) {}
void MigrateOldData(const std::string&) {}
