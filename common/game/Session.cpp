/*
 * Keeps one Session for the whole process and looks language texts up in the lang/ folder beneath
 * its program folder.
 */
#include "common/game/Session.h"

#include "tolvex/Tolvex.h"

Session& session()
{
    static Session current;
    return current;
}

std::string LangText(const std::string& key)
{
    return GetLangText(session().ProgramFolder + "lang/", session().Language, key);
}
