/*
 * Builds the current configuration from the installation ini. Each key falls back to the built-in
 * default when it is absent, empty or not a strict integer. The result replaces the one static
 * Config that config() returns, and every table key is registered with Tolvex. Before LoadConfig
 * runs, config() returns a default-constructed Config.
 */
#include "common/game/Config.h"

#include "common/files/InstallationIni.h"
#include "common/files/StrictInt.h"
#include "tolvex/Tolvex.h"

namespace {

Config& current()
{
    // A function-local static, so config() works before LoadConfig and both hand out the same
    // object.
    static Config value;
    return value;
}

using Ini = std::map<std::string, std::string>;

std::string readText(const Ini& ini, const char* key, const std::string& fallback)
{
    std::string value = IniValue(ini, key);
    return value.empty() ? fallback : value;
}

int32_t readInt(const Ini& ini, const char* key, int32_t fallback)
{
    int32_t value = 0;
    return TryStrToInt(IniValue(ini, key), value) ? value : fallback;
}

// A comma-separated list of keys; values that are no keys are left out.
std::vector<int32_t> readInts(const Ini& ini, const char* key)
{
    std::vector<int32_t> values;
    std::string list = IniValue(ini, key);
    size_t start = 0;
    // The test uses <= so the text after the last comma is read too: "1,,2" gives the items "1",
    // "" and "2", and the empty one is dropped.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        int32_t value = 0;
        if (TryStrToInt(item, value))
            values.push_back(value);
        // Moving past the end stops the loop after the last item; an empty list yields one empty
        // item and no values.
        start = comma == std::string::npos ? list.size() + 1 : comma + 1;
    }
    return values;
}

} // namespace

const Config& LoadConfig(const std::string& programFolder)
{
    const Config defaults;
    const Ini ini = ReadInstallationIni(programFolder);
    Config loaded;
    loaded.GameServerHost = readText(ini, "GameServerHost", defaults.GameServerHost);
    loaded.WebHost = readText(ini, "WebHost", defaults.WebHost);
    loaded.TableKey = readInt(ini, "TableKey", defaults.TableKey);
    loaded.UploadCheckKey = readInt(ini, "UploadCheckKey", defaults.UploadCheckKey);
    loaded.PreviousTableKeys = readInts(ini, "PreviousTableKeys");
    RegisterTableKey(loaded.TableKey);
    for (int32_t key : loaded.PreviousTableKeys)
        RegisterTableKey(key);
    current() = loaded;
    return current();
}

const Config& config()
{
    return current();
}
