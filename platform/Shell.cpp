/*
 * Passes shell requests to Qt: documents and addresses open in the desktop's default handlers, and
 * programs start detached in a given working folder. realShell hands out one static instance.
 */
#include "platform/RealServices.h"
#include "platform/core/Shell.h"
#include "platform/core/Text1252.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace platform {
namespace {

class QtShell : public Shell {
public:
    // The second argument is not used.
    void openDocument(const std::string& path, const std::string&) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(pathToQString(path)));
    }

    void openAddress(const std::string& address) override
    {
        // fromUserInput accepts loose forms such as a bare host name.
        QDesktopServices::openUrl(QUrl::fromUserInput(toQString(address)));
    }

    bool startProgram(const std::string& path, const std::string& workingFolder) override
    {
        // The result only tells whether the program started; no handle to it is kept.
        return QProcess::startDetached(pathToQString(path), {}, pathToQString(workingFolder));
    }
};

} // namespace

Shell& realShell()
{
    static QtShell real;
    return real;
}

} // namespace platform
