#pragma once
// Texts of the game are Windows-1252 bytes; Qt widgets and the file system
// speak Unicode. These are the only crossings.
#include <QString>
#include <string>

namespace platform {

// Windows-1252 bytes to Unicode. The five unassigned bytes map to U+FFFD.
QString toQString(const std::string& text1252);

// Unicode to Windows-1252; characters the code page cannot hold become '?'.
std::string from1252QString(const QString& text);

// A file-system path (UTF-8 bytes on Linux) to a QString and back.
QString pathToQString(const std::string& path);
std::string pathFromQString(const QString& path);

// A Windows-1252 text used as part of a file name (a language name, say).
std::string pathPartFrom1252(const std::string& text1252);
// Whether such a text can be part of a file name in its folder: it holds no
// "/" or ".." that could leave the folder, and no NUL or other control byte
// that would cut the name short or hide in it.
bool safeFileNamePart(const std::string& text1252);
// A file name read from a folder, as a Windows-1252 text.
std::string text1252FromPath(const std::string& path);

} // namespace platform
