/*
 * Asks through a Yes/No box, in the current language, whether to update. StartUpdaterAndEnd starts
 * the updater from the program folder and then terminates the application.
 */
#include "common/game/UpdateOffer.h"
#include "common/names/ProgramNames.h"
#include "common/game/Session.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Shell.h"

bool UpdateOfferAccepted(const std::string& textKey)
{
    // Both texts come from the current language, and the CR between them separates them in the
    // box.
    return platform::MessageBox(platform::BoxKind::Confirmation, LangText(textKey) + "\r" + LangText("UpdatePrompt"),
                                platform::BoxButtons::YesNo) == platform::BoxAnswer::Yes;
}

void StartUpdaterAndEnd()
{
    const std::string folder = session().ProgramFolder;
    platform::shell().startProgram(folder + kUpdaterProgram, folder);
    platform::terminateApplication();
}
