/*
 * Keeps registry keys and values in one INI file through QSettings, each "/" in a key becoming an
 * INI group; every read syncs first to pick up what another process wrote, and every write syncs
 * at once so the file stays current.
 */
#include "platform/core/Registry.h"
#include "platform/core/Text1252.h"

#include <QSettings>
#include <QStandardPaths>

namespace platform {
namespace {

Registry* g_installed = nullptr;

QString group(const std::string& key) { return toQString(key); }

QString valuePath(const std::string& key, const std::string& name)
{
    return toQString(key) + "/" + toQString(name);
}

} // namespace

Registry::Registry(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

Registry::~Registry() = default;

bool Registry::keyExists(const std::string& key)
{
    settings_->sync();
    settings_->beginGroup(group(key));
    // allKeys() includes the values of sub-groups, so a key that holds only sub-keys still counts
    // as existing.
    bool exists = !settings_->allKeys().isEmpty();
    settings_->endGroup();
    return exists;
}

void Registry::deleteKey(const std::string& key)
{
    settings_->remove(group(key));
    settings_->sync();
}

bool Registry::valueExists(const std::string& key, const std::string& name)
{
    settings_->sync();
    return settings_->contains(valuePath(key, name));
}

std::string Registry::readString(const std::string& key, const std::string& name)
{
    settings_->sync();
    // A missing value gives an empty QVariant, so an empty string comes back.
    return from1252QString(settings_->value(valuePath(key, name)).toString());
}

void Registry::writeString(const std::string& key, const std::string& name, const std::string& value)
{
    settings_->setValue(valuePath(key, name), toQString(value));
    settings_->sync();
}

QString defaultRegistryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Brimfall/registry.ini";
}

Registry& registry()
{
    // An installed registry, which is not owned here, wins; setRegistry(nullptr) returns to the
    // file-backed one, built on first need.
    if (g_installed)
        return *g_installed;
    static Registry real(defaultRegistryPath());
    return real;
}

void setRegistry(Registry* r) { g_installed = r; }

} // namespace platform
