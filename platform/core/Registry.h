#pragma once
// The per-user registry: keys with "/" between their parts
// ("Software/Morvino Brimfall"), kept in an INI file in the user's
// configuration folder. Values are Windows-1252 texts.
#include <QString>
#include <memory>
#include <string>

class QSettings;

namespace platform {

class Registry {
public:
    explicit Registry(const QString& iniPath);
    ~Registry();

    // A key exists while it holds a value or a sub-key.
    bool keyExists(const std::string& key);
    // Removes the key with everything it holds; a missing key is no error.
    void deleteKey(const std::string& key);
    bool valueExists(const std::string& key, const std::string& name);
    std::string readString(const std::string& key, const std::string& name);
    void writeString(const std::string& key, const std::string& name, const std::string& value);

private:
    std::unique_ptr<QSettings> settings_;
};

// The user's registry file (created on first write).
QString defaultRegistryPath();
Registry& registry();
void setRegistry(Registry* registry);

} // namespace platform
