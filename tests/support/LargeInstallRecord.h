#pragma once
// A whole installation record of up to maxBytes, as a start may find it: one
// file per line ("x<n>" with its staged and kept names beside it), either
// all in "Sounds" or each in a first-level folder of its own that the record
// says the installation created.
#include <string>

inline std::string LargeInstallRecord(size_t maxBytes, bool folderPerFile)
{
    const std::string header = "Brimfall installation 1\n";
    std::string folders;
    std::string files;
    size_t count = 0;
    for (;;) {
        const std::string n = std::to_string(count);
        const std::string folder = folderPerFile ? "f" + n : "Sounds";
        const std::string folderLine = folderPerFile ? "folder " + folder + "\n" : std::string();
        const std::string fileLine = "file " + folder + "/x" + n + "\t" + folder + "/.brimfall-update-t-" + n + "\t" +
                                     folder + "/.brimfall-backup-t-" + n + "\n";
        const std::string countLine = "staged " + std::to_string(count + 1) + "\n";
        if (header.size() + folders.size() + files.size() + folderLine.size() + fileLine.size() + countLine.size() >
            maxBytes)
            break;
        folders += folderLine;
        files += fileLine;
        ++count;
    }
    return header + folders + files + "staged " + std::to_string(count) + "\n";
}
