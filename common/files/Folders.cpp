/*
 * Finds the program folder from the running executable's link and the user's data folder from Qt's
 * generic data location. Both come back as strings ending in "/". A failure raises IoError rather
 * than returning an empty path.
 */
#include "common/files/Folders.h"

#include "platform/core/Errors.h"
#include "platform/core/Text1252.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>

std::string ExecutableFolder()
{
    std::error_code ec;
    // /proc/self/exe links to the executable's real path, so a symlink used to start the program
    // does not change the folder.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw platform::IoError("Cannot find the program's folder: " + ec.message());
    std::string folder = exe.parent_path().string();
    if (!folder.ends_with('/'))
        folder += '/';
    return folder;
}

std::string UserDataFolderPath()
{
    QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty location would put the folder at the root of the file system.
    if (location.isEmpty())
        throw platform::IoError("The system names no folder for application data");
    return platform::pathFromQString(QDir::cleanPath(location) + "/Brimfall/");
}

std::string MakeUserDataFolder()
{
    const std::string folder = UserDataFolderPath();
    const QString path = platform::pathToQString(folder);
    // mkpath also succeeds when the folder already exists. The isDir check rejects a path that
    // exists but is not a folder.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir())
        throw platform::IoError("Cannot create the folder '" + folder + "'");
    return folder;
}

bool PathExists(const std::string& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present. On error the
    // status it returns makes exists report false.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}
