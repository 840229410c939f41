/*
 * Checks LangText against .lng files written under a temporary program folder in the shared
 * session, which is restored from a saved copy at the end.
 */
#include "common/game/Session.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Session, LangTextReadsTheProgramFoldersFilesInTheCurrentLanguage)
{
    QTemporaryDir dir;
    const Session saved = session();
    session().ProgramFolder = dir.path().toStdString() + "/";
    writeBytes(session().ProgramFolder + "lang/English.lng", "Score=Score\nLines=Lines\n");
    writeBytes(session().ProgramFolder + "lang/Deutsch.lng", "Score=Punkte\n");

    session().Language = "Deutsch";
    EXPECT_EQ(LangText("Score"), "Punkte");
    EXPECT_EQ(LangText("Lines"), "Lines");
    session().Language = "";
    EXPECT_EQ(LangText("Score"), "Score");

    session() = saved;
}

} // namespace
