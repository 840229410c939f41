/*
 * Looks up compiled-in resources by name, ignoring case. The first lookup of a kind lists that
 * kind's folder once into an index that maps each lower-case base name to its path, so later
 * lookups are a single hash lookup. Bitmaps and icons are decoded once and kept in Qt's pixmap
 * cache under their path. Sounds come back as raw file bytes, and animations come back as their
 * path only.
 */
#include "platform/Resources.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPixmapCache>

namespace platform {
namespace {

const char* folderOf(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind::Bitmap: return ":/bitmaps";
    case ResourceKind::Sound: return ":/sounds";
    case ResourceKind::Animation: return ":/animation";
    case ResourceKind::Icon: return ":/icons";
    }
    return ":/";
}

// Lower-case base name -> resource path, one index per kind.
const QHash<QString, QString>& index(ResourceKind kind)
{
    // Slots are indexed by the enum's value, one for each of the four kinds; a kind's folder is
    // listed only on its first lookup.
    static QHash<QString, QString> indexes[4];
    static bool built[4] = {};
    int k = int(kind);
    if (!built[k]) {
        built[k] = true;
        QDirIterator it(folderOf(kind), QDir::Files);
        while (it.hasNext()) {
            QString path = it.next();
            // The key drops everything after the first dot and is lower-cased, so
            // ":/bitmaps/Plock.bmp" is found as "plock"; a later file with the same key replaces
            // the earlier one.
            indexes[k].insert(QFileInfo(path).completeBaseName().toLower(), path);
        }
    }
    return indexes[k];
}

QString find(ResourceKind kind, const std::string& name)
{
    // An unknown name yields an empty path, which every caller treats as "no such resource".
    return index(kind).value(QString::fromLatin1(name.data(), qsizetype(name.size())).toLower());
}

QPixmap pixmapAt(const QString& path)
{
    QPixmap pixmap;
    // A missing resource gives a null pixmap without touching the cache.
    if (path.isEmpty())
        return pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        // The name says the format: no image-format plugin is loaded to
        // guess it from the content.
        QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
        reader.setAutoDetectImageFormat(false);
        pixmap = QPixmap::fromImage(reader.read());
        // The pixmap is stored under its path, so the file is decoded again only after the cache
        // has dropped it.
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

} // namespace

QPixmap bitmapResource(const std::string& name) { return pixmapAt(find(ResourceKind::Bitmap, name)); }

QPixmap iconResource(const std::string& name) { return pixmapAt(find(ResourceKind::Icon, name)); }

QByteArray soundResource(const std::string& name)
{
    QString path = find(ResourceKind::Sound, name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString animationResource(const std::string& name) { return find(ResourceKind::Animation, name); }

bool resourceExists(ResourceKind kind, const std::string& name) { return !find(kind, name).isEmpty(); }

} // namespace platform
