// Language files: lang/<Name>.lng, UTF-8, lines "Key=Text". Texts are handed
// out as Windows-1252. Files are parsed once and kept until they change on disk.
#include "tolvex/Tolvex.h"
#include "tolvex/LangCache.h"

#include "platform/core/Text1252.h"

#include <QStringDecoder>
#include <algorithm>
#include <filesystem>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

using Texts = std::unordered_map<std::string, std::string>;

// What identifies one version of a file on disk.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct CachedFile {
    FileStamp stamp;
    std::shared_ptr<const Texts> texts;
};

// One entry per file read, whatever name led to it.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

struct FileIdHash {
    size_t operator()(const FileId& id) const
    {
        return std::hash<uint64_t>()(uint64_t(id.device) * 1000003u ^ uint64_t(id.inode));
    }
};

std::mutex cacheMutex;
std::unordered_map<FileId, CachedFile, FileIdHash>& cache()
{
    static std::unordered_map<FileId, CachedFile, FileIdHash> files;
    return files;
}

// A language name that could leave the language folder, or be cut short on
// its way to the file system, is never used as a path.
bool usableLanguageName(const std::string& language)
{
    return !language.empty() && platform::safeFileNamePart(language);
}

std::shared_ptr<const Texts> parse(std::string content)
{
    auto texts = std::make_shared<Texts>();
    if (content.starts_with("\xEF\xBB\xBF"))
        content.erase(0, 3);

    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            end = content.size();
        std::string_view line(content.data() + pos, end - pos);
        pos = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        // A line that is not valid UTF-8 is dropped whole rather than shown garbled.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString decoded = decoder.decode(QByteArrayView(line.data(), qsizetype(line.size())));
        if (decoder.hasError())
            continue;
        std::string line1252 = platform::from1252QString(decoded);
        size_t at = line1252.find('=');
        (*texts)[line1252.substr(0, at)] = line1252.substr(at + 1);
    }
    return texts;
}

// The whole content of an open file.
std::string readAll(int fd)
{
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        content.append(buffer, size_t(got));
    }
    return content;
}

// The parsed texts of the file at path; null when it cannot be read. The
// file is identified by what was opened, so the stamp and the texts are of
// one and the same file.
std::shared_ptr<const Texts> load(const std::string& path)
{
    // Not held up by a pipe or a device that has taken the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    std::shared_ptr<const Texts> texts;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const FileStamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
        const FileId id{st.st_dev, st.st_ino};
        std::lock_guard lock(cacheMutex);
        auto found = cache().find(id);
        if (found != cache().end() && found->second.stamp == stamp) {
            texts = found->second.texts;
        } else {
            texts = parse(readAll(fd));
            cache()[id] = CachedFile{stamp, texts};
        }
    }
    ::close(fd);
    return texts;
}

bool lookUp(const std::string& path, const std::string& key, std::string& text)
{
    auto texts = load(path);
    if (!texts)
        return false;
    auto found = texts->find(key);
    if (found == texts->end())
        return false;
    text = found->second;
    return true;
}

} // namespace

size_t CachedLanguageFiles()
{
    std::lock_guard lock(cacheMutex);
    return cache().size();
}

std::string GetLangText(const std::string& langFolder, const std::string& language, const std::string& key)
{
    std::string text;
    if (usableLanguageName(language)
        && lookUp(langFolder + platform::pathPartFrom1252(language) + ".lng", key, text))
        return text;
    if (language != "English" && lookUp(langFolder + "English.lng", key, text))
        return text;
    return key;
}

std::vector<std::string> ListLanguages(const std::string& langFolder)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(langFolder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        std::string fileName = it->path().filename().string();
        if (fileName.size() <= 4 || !fileName.ends_with(".lng"))
            continue;
        std::string base = fileName.substr(0, fileName.size() - 4);
        std::string name = platform::text1252FromPath(base);
        // Only names that lead GetLangText back to this very file.
        if (usableLanguageName(name) && platform::pathPartFrom1252(name) == base)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}
