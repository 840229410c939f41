/*
 * Asks the user, in a yes/no box, whether to update. When the user accepts, the updater is started
 * from the program folder and this program ends.
 */
#include "common/UpdateOffer.h"
#include "common/ProgramNames.h"
#include "common/Session.h"
#include "platform/AppLifetime.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

bool UpdateOfferAccepted(const std::string& textKey)
{
    // The offer's text and the common prompt are joined by a carriage return.
    return platform::MessageBox(platform::BoxKind::Confirmation, LangText(textKey) + "\r" + LangText("UpdatePrompt"),
                                platform::BoxButtons::YesNo) == platform::BoxAnswer::Yes;
}

void StartUpdaterAndEnd()
{
    const std::string folder = session().ProgramFolder;
    // The program folder is also the updater's working folder.
    platform::shell().startProgram(folder + kUpdaterProgram, folder);
    platform::terminateApplication();
}
