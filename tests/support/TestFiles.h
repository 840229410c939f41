#pragma once
// Small file helpers for the tests: whole files as bytes, and records.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One 256-byte record: length byte, text, then filler (zeros unless told).
inline std::string record(const std::string& text, char filler = '\0')
{
    std::string bytes(256, filler);
    bytes[0] = char(text.size());
    bytes.replace(1, text.size(), text);
    return bytes;
}

// A record file's bytes: each text in its record, zeros behind it.
inline std::string recordBytes(const std::vector<std::string>& texts)
{
    std::string bytes;
    for (const std::string& text : texts)
        bytes += record(text);
    return bytes;
}
