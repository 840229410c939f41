/*
 * Reads and writes record files. The three public readers all go through readRecords with a record
 * limit, where -1 means all. WriteRecords packs each text behind its length byte and commits the
 * result through QSaveFile, then syncs the folder. RemoveUnfinishedWrites deletes entries that
 * isTemporaryOf, judging by name alone, takes for temporaries of the listed files. Read and write
 * failures surface as platform::IoError, while the folder sync and the clean-up ignore their own
 * errors.
 */
#include "common/files/RecordFile.h"

#include "platform/core/Errors.h"
#include "platform/core/Text1252.h"

#include <QFile>
#include <QSaveFile>
#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

std::vector<std::string> readRecords(const std::string& path, qint64 maxRecords)
{
    QFile file(platform::pathToQString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw platform::IoError("Cannot open file '" + path + "': " + file.errorString().toStdString());
    // Whole records only: a 600-byte file gives available = 2, and its last 88 bytes are never
    // read.
    qint64 available = file.size() / qint64(kRecordSize);
    // A negative maxRecords means no limit; otherwise the smaller count wins, so asking for 8
    // records of a 5-record file reads 5.
    qint64 count = maxRecords < 0 ? available : std::min(available, maxRecords);
    QByteArray bytes = file.read(count * qint64(kRecordSize));
    // A read that comes back shorter than the size promised (the file shrank, or a read error)
    // raises instead of returning fewer records.
    if (bytes.size() != count * qint64(kRecordSize))
        throw platform::IoError("Cannot read file '" + path + "': " + file.errorString().toStdString());

    std::vector<std::string> records;
    records.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        const char* record = bytes.constData() + i * qint64(kRecordSize);
        // The length byte is read unsigned so 255 stays 255; any bytes after the text's length in
        // the record are ignored.
        size_t length = static_cast<unsigned char>(record[0]);
        records.emplace_back(record + 1, length);
    }
    return records;
}

// The rename is only lasting once the folder that holds it is on the disk.
void syncFolderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// name + "." + six letters or digits: the temporary name of a save of name.
bool isTemporaryOf(const std::string& entry, const std::string& name)
{
    constexpr size_t kRandomPart = 6;
    if (entry.size() != name.size() + 1 + kRandomPart || !entry.starts_with(name + "."))
        return false;
    for (size_t i = name.size() + 1; i < entry.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

} // namespace

std::vector<std::string> ReadRecords(const std::string& path)
{
    return readRecords(path, -1);
}

std::vector<std::string> ReadRecordsUpTo(const std::string& path, size_t count)
{
    return readRecords(path, qint64(count));
}

std::vector<std::string> ReadFirstRecords(const std::string& path, size_t count)
{
    std::vector<std::string> records = readRecords(path, qint64(count));
    if (records.size() < count)
        throw platform::IoError("File '" + path + "' holds " + std::to_string(records.size())
                                + " records where " + std::to_string(count) + " are needed");
    return records;
}

void WriteRecords(const std::string& path, const std::vector<std::string>& records)
{
    QByteArray bytes(qsizetype(records.size() * kRecordSize), '\0');
    for (size_t i = 0; i < records.size(); ++i) {
        // Longer texts are cut to 255 bytes, the most a length byte can count; the rest of each
        // 256-byte record keeps the zeros the buffer was filled with.
        size_t length = std::min(records[i].size(), kRecordTextMax);
        char* record = bytes.data() + i * kRecordSize;
        record[0] = char(static_cast<unsigned char>(length));
        std::copy_n(records[i].data(), length, record + 1);
    }

    // Unbuffered, so a short write (file-size limit, full disk) shows in the
    // count: buffered, Qt 6.4 loses it at the flush and commits a cut file.
    QSaveFile file(platform::pathToQString(path));
    // The size check also catches a write that reported success but left the file shorter than the
    // buffer.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && file.write(bytes) == bytes.size() && file.size() == bytes.size();
    if (!written || !file.commit()) {
        // When Qt reports no error, the failure was a short write, so a fixed reason is given
        // rather than an empty text.
        std::string reason = file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                                                 : std::string("not every byte could be written");
        // Dropping the temporary file here leaves the old file as it was.
        file.cancelWriting();
        throw platform::IoError("Cannot write file '" + path + "': " + reason);
    }
    // Best effort: the new file is in place whatever the sync says.
    syncFolderOf(path);
}

void RemoveUnfinishedWrites(const std::string& folder, const std::vector<std::string>& fileNames)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A folder that can't be listed, or a step that fails, ends the walk quietly; this clean-up
    // never raises.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        std::error_code typeError;
        // Only regular files that are not links are removed; an entry whose type can't be read is
        // skipped.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError))
            continue;
        for (const std::string& name : fileNames)
            if (isTemporaryOf(entry, name)) {
                std::error_code removeError;
                // A failed remove is ignored and the walk goes on.
                fs::remove(it->path(), removeError);
            }
    }
}
