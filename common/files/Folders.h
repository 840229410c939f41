#pragma once
// The game's two folders. Paths are file-system bytes and end in "/".
#include <string>

// The folder of the running executable: the program folder.
std::string ExecutableFolder();

// The user's data folder for the game: the generic data location +
// "/Brimfall/", whether or not it exists. Raises platform::IoError when the
// system names no location.
std::string UserDataFolderPath();

// The same folder, created when missing. Raises platform::IoError when the
// system names no location or the folder cannot be created.
std::string MakeUserDataFolder();

// Whether anything (a file, a folder, even a dangling link) lies at path.
bool PathExists(const std::string& path);
