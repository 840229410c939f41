#include "platform/Shell.h"
#include "platform/Text1252.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace platform {
namespace {

class QtShell : public Shell {
public:
    void openDocument(const std::string& path, const std::string&) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(pathToQString(path)));
    }

    void openAddress(const std::string& address) override
    {
        QDesktopServices::openUrl(QUrl::fromUserInput(toQString(address)));
    }

    bool startProgram(const std::string& path, const std::string& workingFolder) override
    {
        return QProcess::startDetached(pathToQString(path), {}, pathToQString(workingFolder));
    }
};

Shell* g_installed = nullptr;

} // namespace

Shell& shell()
{
    static QtShell real;
    return g_installed ? *g_installed : real;
}

void setShell(Shell* s) { g_installed = s; }

} // namespace platform
