#include "common/files/Folders.h"
#include "platform/Application.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Guard.h"
#include "platform/core/NetModule.h"
#include "platform/netqt/QtNetBackend.h"
#include "platform/QtDialogs.h"
#include "platform/RealServices.h"
#include "platform/core/Shell.h"
#include "updater/UpdateForm.h"

#include <QApplication>
#include <QTimer>

int main(int, char**)
{
    // Updater reads neither its arguments nor the environment: Qt gets the
    // program's name only.
    static char name[] = "Updater";
    static char* arguments[] = {name, nullptr};
    static int count = 1;
    platform::exitQuietlyWithoutDisplay("Updater");
    QApplication app(count, arguments);
    platform::endDisplayCheck();
    // Boxes and the shell only: Updater plays no sound.
    static platform::QtDialogs boxes;
    platform::setRealDialogs(&boxes);
    platform::setRealShell(&platform::realShell());
    platform::setApplicationTitle("Brimfall Updater");
    platform::loadFonts();
    // Updater may replace the network module: it has the network linked in.
    net::UseBackend(net::QtNetwork());

    // The key the release signatures are checked against is built in.
    static const std::optional<release::PublicKey> key = release::ParsePublicKey(BRIMFALL_UPDATE_PUBLIC_KEY);
    std::string programFolder;
    if (!key || !platform::guarded([&] { programFolder = ExecutableFolder(); }))
        return 1;

    TUpdateForm form(programFolder, *key);
    if (form.Ended())
        return 0;
    form.show();
    QTimer::singleShot(0, &form, [&form] { platform::guarded([&form] { form.ConnectToServer(); }); });
    return app.exec();
}
