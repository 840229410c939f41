#pragma once
// Two steps of every start, before "Settings.dat" is read: what Updater left
// in the program folder goes, and files of older versions are brought to
// their present form.
#include <string>

// Settles an update that was cut short during its installation, empties and
// removes programFolder + "Update/", deletes Nerovast. Silent.
void CleanUpdateFolder(const std::string& programFolder);
// Converts the high-score files and "Settings.dat" in userDataFolder and
// removes the registry keys of older versions. File errors raise IoError.
void MigrateOldData(const std::string& userDataFolder);
