#pragma once
// Record files: fixed 256-byte records, no header. Each record holds one text
// of 0 to 255 Windows-1252 bytes: a length byte, the bytes, then zeros.
// "Settings.dat", "ATyp.dat" and "BTyp.dat" are record files.
// Every failure raises platform::IoError.
#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kRecordSize = 256;
constexpr size_t kRecordTextMax = 255;

// All records of the file, the first one first. A partial record at the end
// (size not a multiple of 256) is ignored. Missing or unreadable: IoError.
std::vector<std::string> ReadRecords(const std::string& path);

// The first count records, or as many as the file holds when fewer.
std::vector<std::string> ReadRecordsUpTo(const std::string& path, size_t count);

// The first count records; a file with fewer raises IoError.
std::vector<std::string> ReadFirstRecords(const std::string& path, size_t count);

// Writes the file anew with these records, each cut to 255 bytes. The write
// goes through a temporary file and a rename: when it fails (IoError) the old
// file is left as it was. Once written, the folder is synced too, so that
// the new file is there for good.
void WriteRecords(const std::string& path, const std::vector<std::string>& records);

// Removes what writes of the named files in folder left behind when the
// program was killed between the temporary file and its rename: files named
// like "Settings.dat.Ab12Cd". Nothing else in the folder is touched.
void RemoveUnfinishedWrites(const std::string& folder, const std::vector<std::string>& fileNames);
