#pragma once
// The folder rules of the names an update lists, which Updater and the
// recovery of an interrupted installation both apply.
#include <string>

// A name is taken only when its target is a file inside the program folder:
// it is not empty, does not begin with "/" or a drive ("C:"), holds no ".."
// folder part, does not end in "/" or a "." part, and holds no NUL (which
// would cut the path short).
bool IsKeptName(const std::string& name);

// Its place in the program folder: every "!" becomes a blank; "/" stays the
// folder separator.
std::string MappedName(const std::string& name);
