/*
 * Loads the installation's settings from the ini file in the program folder into one static Config
 * that config() hands out. Each key falls back to the value of a default-built Config when it is
 * missing, blank or not an integer. Until LoadConfig runs, config() gives the built-in values.
 */
#include "common/Config.h"

#include "common/StrictInt.h"
#include "platform/Text1252.h"
#include "tolvex/Tolvex.h"

#include <QSettings>

namespace {

Config& current()
{
    // A function-local static built with the struct's defaults on first use, so any earlier call
    // sees the shipped values.
    static Config value;
    return value;
}

std::string readText(const QSettings& ini, const char* key, const std::string& fallback)
{
    std::string value = ini.value(key).toString().trimmed().toStdString();
    // A value of only blanks trims to empty and so falls back too.
    return value.empty() ? fallback : value;
}

int32_t readInt(const QSettings& ini, const char* key, int32_t fallback)
{
    int32_t value = 0;
    // The value is used only when TryStrToInt succeeds; any failure gives the fallback.
    return TryStrToInt(ini.value(key).toString().trimmed().toStdString(), value) ? value : fallback;
}

// A comma-separated list of keys; values that are no keys are left out.
std::vector<int32_t> readInts(const QSettings& ini, const char* key)
{
    std::vector<int32_t> values;
    // The INI format hands a value with commas over as a list already.
    for (const QString& part : ini.value(key).toStringList()) {
        // The INI reader may hand "1, x,3" over as the parts "1", " x" and "3". Splitting again
        // also covers a list that arrives as one string. Either way the result is {1, 3}.
        for (const QString& item : part.split(',')) {
            int32_t value = 0;
            if (TryStrToInt(item.trimmed().toStdString(), value))
                values.push_back(value);
        }
    }
    return values;
}

} // namespace

const Config& LoadConfig(const std::string& programFolder)
{
    const Config defaults;
    QSettings ini(platform::pathToQString(programFolder + "Brimfall.ini"), QSettings::IniFormat);
    Config loaded;
    loaded.GameServerHost = readText(ini, "GameServerHost", defaults.GameServerHost);
    loaded.WebHost = readText(ini, "WebHost", defaults.WebHost);
    loaded.TableKey = readInt(ini, "TableKey", defaults.TableKey);
    loaded.UploadCheckKey = readInt(ini, "UploadCheckKey", defaults.UploadCheckKey);
    loaded.PreviousTableKeys = readInts(ini, "PreviousTableKeys");
    // The current key and every earlier key are registered before the config becomes current.
    RegisterTableKey(loaded.TableKey);
    for (int32_t key : loaded.PreviousTableKeys)
        RegisterTableKey(key);
    // Assigned over the static, so references already taken from config() stay valid and see the
    // new values.
    current() = loaded;
    return current();
}

const Config& config()
{
    return current();
}
