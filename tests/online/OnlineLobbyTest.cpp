// The log-in panel (keys, OK, the server's answers) and the lobby (news,
// counts, search, Cancel, Who?, hover colours) against the scripted server.
#include "OnlineFixture.h"
#include "platform/core/Registry.h"
#include "tolvex/Tolvex.h"

#include <QEnterEvent>

namespace online_test {
namespace {

using platform::BoxAnswer;
using platform::BoxKind;

// A key typed into the window's focused field, as the user would.
void type(QLineEdit* field, int key, const QString& text = {})
{
    // Focus comes first so the field is the focus widget, as it is when the user types into it.
    field->setFocus();
    // Press and release are sent straight to the field with sendEvent, so each key is handled
    // before this returns; text is the character the field would insert.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &release);
}

// Lowercase a to z map to Qt::Key_A onward, e.g. 'c' gives Key_A + 2, which is Key_C; any other
// character goes as Key_unknown with only its text, so the field has to go by the text.
void typeText(QLineEdit* field, const QString& text)
{
    for (QChar c : text)
        type(field, c.unicode() >= 'a' && c.unicode() <= 'z' ? Qt::Key_A + (c.unicode() - 'a') : Qt::Key_unknown,
             QString(c));
}

using LogIn = OnlineTest;

// Seventeen letters are typed: the field keeps the first fifteen and beeps for 'p' and 'q'; a
// Backspace at fifteen is refused with a third beep; Delete, which carries no text, shortens it to
// fourteen, and below fifteen Backspace works again.
TEST_F(LogIn, NeitherFieldTakesATypedCharacterBeyondTheFifteenthBackspaceIncluded)
{
    toLogin();
    for (QLineEdit* field : {online->LoginPanel->Username, online->LoginPanel->Password}) {
        SCOPED_TRACE(field->objectName().toStdString());
        // Beeps are counted from this point, so the first field's beeps do not count against the
        // second.
        const int beeps = support::dialogs().beeps();
        typeText(field, "abcdefghijklmnopq");
        EXPECT_EQ(field->text(), "abcdefghijklmno");
        EXPECT_EQ(support::dialogs().beeps() - beeps, 2);
        type(field, Qt::Key_Backspace, "\b");
        EXPECT_EQ(field->text(), "abcdefghijklmno") << "Backspace is refused too";
        EXPECT_EQ(support::dialogs().beeps() - beeps, 3);
        // Left moves the cursor before the last letter so that Delete has a character to remove.
        type(field, Qt::Key_Left);
        type(field, Qt::Key_Delete);
        EXPECT_EQ(field->text(), "abcdefghijklmn") << "Delete types no character";
        type(field, Qt::Key_Backspace, "\b");
        EXPECT_EQ(field->text(), "abcdefghijklm");
    }
}

TEST_F(LogIn, EnterRunsOkAlsoWhileOkIsDisabledAndInAFullFieldItThenBeeps)
{
    game.answering = false;
    toLogin();
    online->LoginPanel->Username->setText("alice");
    // A fifteen-character password fills the field, so Return both runs OK and counts as a
    // character typed into a full field: one beep.
    online->LoginPanel->Password->setText("123456789012345");
    type(online->LoginPanel->Password, Qt::Key_Return, "\r");
    EXPECT_EQ(support::dialogs().beeps(), 1) << "full field: logs in, then beeps";
    // While the log-in waits for its answer, OK, Button14 and the lobby's Button11 are all
    // disabled.
    EXPECT_FALSE(online->LoginPanel->Button13->isEnabled());
    EXPECT_FALSE(online->LoginPanel->Button14->isEnabled());
    EXPECT_FALSE(online->Lobby.Button11->isEnabled());
    // Enter in the username field runs OK again although OK is disabled; "alice" is not full, so
    // the beep count stays at 1.
    type(online->LoginPanel->Username, Qt::Key_Enter, "\r");
    EXPECT_EQ(support::dialogs().beeps(), 1);
    ASSERT_TRUE(serverGot(3));
    const std::string login = "LOGIN alice;" + md5("123456789012345");
    // "GET Info" is the line sent by reaching the panel, then one LOGIN for each of the two keys;
    // the password goes out as the md5 of its text after the ';'.
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET Info", login, login}));
    // The Enter key inserts nothing into the field.
    EXPECT_EQ(online->LoginPanel->Password->text(), "123456789012345") << "Enter is swallowed";
}

TEST_F(LogIn, OkWithAnEmptyFieldWarnsAndSendsNothing)
{
    game.answering = false;
    toLogin();
    // Each pair leaves a different field empty; both get the same warning, and OK stays enabled
    // for another try.
    for (auto [name, password] : {std::pair{"alice", ""}, std::pair{"", "secret"}}) {
        online->LoginPanel->Username->setText(name);
        online->LoginPanel->Password->setText(password);
        // The scripted answer is set before the click, because the box opens during the click.
        support::dialogs().answer(BoxAnswer::Ok);
        click(online->LoginPanel->Button13);
        EXPECT_EQ(support::dialogs().boxes().back().kind, BoxKind::Warning);
        EXPECT_EQ(support::dialogs().boxes().back().text, "Please fill in every field.");
        EXPECT_TRUE(online->LoginPanel->Button13->isEnabled());
    }
    run(500);
    // After 500 ms the server still holds only the line sent by reaching the panel: no LOGIN left.
    EXPECT_EQ(sent(), std::vector<std::string>{"GET Info"});
}

TEST_F(LogIn, ANameWithALineSeparatorIsRefusedBeforeItIsSent)
{
    game.answering = false;
    toLogin();
    // ';' is the separator inside the "LOGIN name;hash" line, and '|' is refused as well; each
    // name gets an error box, and nothing is sent.
    for (const char* name : {"al;ice", "al|ice"}) {
        online->LoginPanel->Username->setText(name);
        online->LoginPanel->Password->setText("secret");
        support::dialogs().answer(BoxAnswer::Ok);
        click(online->LoginPanel->Button13);
        EXPECT_EQ(support::dialogs().boxes().back().kind, BoxKind::Error);
        EXPECT_TRUE(online->LoginPanel->Button13->isEnabled());
    }
    run(500);
    EXPECT_EQ(sent(), std::vector<std::string>{"GET Info"});
}

// One refused log-in: the name and password typed, and the text its error box must show.
struct Refusal {
    const char* name;
    const char* password;
    const char* text;
};

class RefusedLogIn : public OnlineTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedLogIn, ShowsItsErrorBoxAndTheButtonsComeBackWithTheFieldsUnchanged)
{
    toLogin();
    online->LoginPanel->Username->setText(GetParam().name);
    online->LoginPanel->Password->setText(GetParam().password);
    support::dialogs().answer(BoxAnswer::Ok);
    click(online->LoginPanel->Button13);
    // OK coming back enabled marks the refusal as handled; up to 3 s is allowed for the server's
    // answer.
    ASSERT_TRUE(runUntil([this] { return online->LoginPanel->Button13->isEnabled(); }, 3000));
    EXPECT_EQ(support::dialogs().boxes().back().kind, BoxKind::Error);
    EXPECT_EQ(support::dialogs().boxes().back().text, GetParam().text);
    EXPECT_TRUE(online->LoginPanel->Button14->isEnabled());
    EXPECT_TRUE(online->Lobby.Button11->isEnabled());
    EXPECT_TRUE(online->LoginPanel->isVisible());
    // The fields keep what was typed, so the user can correct the entry and try again.
    EXPECT_EQ(online->LoginPanel->UserNameText(), GetParam().name);
    EXPECT_EQ(online->LoginPanel->PasswordText(), GetParam().password);
    // LoginName holds the name that was tried even though it was refused, but the stored LoginName
    // setting is not written; only a correct log-in writes it.
    EXPECT_EQ(online->LoginName(), GetParam().name) << "the name that was tried";
    EXPECT_FALSE(support::registry().valueExists("Software/Morvino Brimfall", "LoginName"));
}

// The scripted server knows no "nobody", has banned "carol" and holds a different password for
// "alice"; each refusal has its own text.
INSTANTIATE_TEST_SUITE_P(
    LogIn, RefusedLogIn,
    ::testing::Values(Refusal{"nobody", "secret", "This user name is unknown."},
                      Refusal{"carol", "secret", "This account has been banned."},
                      Refusal{"alice", "wrong", "The password is wrong."}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LogIn, ARefusalThatNoLogInAwaitsShowsNoBox)
{
    toLogin();
    // No OK is pending here, so none of the three refusal lines opens a box.
    serve({"LOGIN INCORRECT", "USER BANNED", "USERNAME INCORRECT"});
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(LogIn, AnswersThatComeFasterThanTheBoxIsClosedShowOneBox)
{
    toLogin();
    game.answering = false;
    online->LoginPanel->Username->setText("alice");
    online->LoginPanel->Password->setText("x");
    click(online->LoginPanel->Button13);
    // While the first box is open its answer handler runs 2 s of events, so the other two refusals
    // arrive before it closes; they add no second box.
    support::dialogs().answer(BoxAnswer::Ok, [this] { run(2000); });
    serve({"LOGIN INCORRECT", "LOGIN INCORRECT", "USER BANNED"});
    run(1000);
    EXPECT_EQ(support::dialogs().boxes().size(), 1u);
}

TEST_F(LogIn, LogInCorrectShowsTheLobbyAndStoresTheNameThatLoggedIn)
{
    toLogin();
    online->LoginPanel->Username->setText("alice");
    online->LoginPanel->Password->setText("secret");
    click(online->LoginPanel->Button13);
    // Text typed after OK does not change the name that is stored; the registry and LoginName
    // below still read "alice".
    online->LoginPanel->Username->setText("typed later");
    ASSERT_TRUE(runUntil([this] { return online->Lobby.Shown(); }));
    // Index 1 is the LOGIN line, right after the "GET Info" sent by reaching the panel.
    EXPECT_EQ(sent().at(1), "LOGIN alice;" + md5("secret"));
    EXPECT_FALSE(online->StatusLabel->isVisible());
    EXPECT_FALSE(online->LoginPanel->isVisible());
    EXPECT_TRUE(online->Lobby.Button11->isVisible());
    EXPECT_TRUE(online->Lobby.Button11->isEnabled());
    EXPECT_TRUE(online->Lobby.Button12->isVisible());
    EXPECT_TRUE(online->Lobby.Button15->isVisible());
    // Button10 is the Cancel of a search, so it stays hidden until a level is searched.
    EXPECT_FALSE(online->Lobby.Button10->isVisible());
    EXPECT_EQ(support::registry().readString("Software/Morvino Brimfall", "LoginName"), "alice");
    EXPECT_EQ(online->LoginName(), "alice");
}

TEST_F(LogIn, ACharacterTheCodePageCannotHoldStillGoesOutAsAQuestionMark)
{
    // Accounts that were registered that way can still log in.
    toLogin();
    game.answering = false;
    // U+00E9 has a byte in the code page and goes out as 0xE9; U+6F22 has none and goes out as
    // '?'.
    online->LoginPanel->Username->setText(QString::fromUtf8("Jos\u00E9\u6F22"));
    online->LoginPanel->Password->setText(QString::fromUtf8("p\u6F22ss"));
    click(online->LoginPanel->Button13);
    ASSERT_TRUE(serverGot(2));
    // The password is hashed after the same replacement, so the hash is md5("p?ss").
    EXPECT_EQ(lastSent(), "LOGIN Jos\xE9?;" + md5("p?ss"));
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(LogIn, ALogInCorrectThatNoLogInAskedForStoresTheTypedNameAndLeavesTheOwnNameAlone)
{
    toLogin();
    online->LoginPanel->Username->setText("alice");
    // A LOGIN CORRECT with no OK pending still shows the lobby and stores the name typed in the
    // field.
    serve({"LOGIN CORRECT"});
    ASSERT_TRUE(online->Lobby.Shown());
    EXPECT_EQ(support::registry().readString("Software/Morvino Brimfall", "LoginName"), "alice");
    EXPECT_EQ(online->LoginName(), "") << "set by OK only";
    // Without an own name set, the player's label in the match reads "You".
    serve({"START 3;bob;4444"});
    ASSERT_TRUE(onlineMatch().MatchStarted);
    EXPECT_EQ(text(online->findChild<QLabel*>("LabelUsername")), "You") << "set by OK only";
}

// ---- the lobby ---------------------------------------------------------------------

using Lobby = OnlineTest;

TEST_F(Lobby, ShowsTheNewsWithItsLinksThePlayersOnlineAndTheWaitingCounts)
{
    // The news holds a link followed by a comma, plus markup.
    game.news = "Tournament on Friday! Rules at www.morvino.example/rules, <b>not bold</b>";
    // One count for each of the nine levels; Waiting[i] shows the count at index i.
    game.waiting = {3, 0, 1, 0, 0, 0, 0, 0, 12};
    toLobby();
    // The plain text equals the raw string, so "<b>" is shown as text and not read as markup.
    EXPECT_EQ(online->Lobby.RichEdit1->toPlainText().toStdString(), game.news);
    // The trailing comma is not part of the link.
    EXPECT_EQ(online->Lobby.RichEdit1->Links(), std::vector<std::string>{"www.morvino.example/rules"});
    EXPECT_EQ(text(online->Lobby.PlayerOnline), "Players online: 3");
    EXPECT_EQ(text(online->Lobby.Waiting[0]), "3 waiting");
    EXPECT_EQ(text(online->Lobby.Waiting[1]), "0 waiting");
    EXPECT_EQ(text(online->Lobby.Waiting[8]), "12 waiting");
    support::screenshot(*online, "online-lobby");
}

TEST_F(Lobby, AShortGamesLineLeavesTheMissingCountsEmptyAndRestartsTheWatchdog)
{
    toLobby();
    // Only three counts arrive: levels 1 to 3 get numbers, and levels 4 to 9 keep an empty count
    // before " waiting".
    serve({"GAMES 3,0,1"});
    EXPECT_EQ(text(online->Lobby.Waiting[0]), "3 waiting");
    EXPECT_EQ(text(online->Lobby.Waiting[2]), "1 waiting");
    EXPECT_EQ(text(online->Lobby.Waiting[3]), " waiting");
    EXPECT_EQ(text(online->Lobby.Waiting[8]), " waiting");
    // The watchdog is running again after the line.
    EXPECT_TRUE(online->Session.Timer3.enabled());
}

TEST_F(Lobby, AClickOnALevelSearchesAndCancelEndsTheSearch)
{
    toLobby();
    const size_t before = sent().size();
    // LevelButtons is indexed from 0, so index 3 searches level 4.
    click(online->Lobby.LevelButtons[3]);
    ASSERT_TRUE(serverGot(before + 1));
    EXPECT_EQ(lastSent(), "SEARCH 4");
    EXPECT_EQ(online->Lobby.Shapes[3]->objectName(), "Shape10");
    // Shape10 is the frame of the fourth level; it turns red for the level being searched.
    EXPECT_EQ(online->Lobby.Shapes[3]->fill(), LevelFrame::Red);
    EXPECT_EQ(online->Lobby.SearchedLevel(), 4);
    // All nine level labels and counts are disabled while a search runs, so a second search cannot
    // start.
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_FALSE(online->Lobby.LevelButtons[i]->isEnabled());
        EXPECT_FALSE(online->Lobby.Waiting[i]->isEnabled());
    }
    EXPECT_TRUE(online->Lobby.Button10->isVisible());
    run(500);
    // The server counts the player's own search in that level's count.
    EXPECT_EQ(text(online->Lobby.Waiting[3]), "1 waiting") << "the server counts the search";
    support::screenshot(*online, "online-lobby-searching");

    // Cancel sends "STOP SEARCH" and undoes every change made by the search: white frames, enabled
    // labels, Cancel hidden.
    click(online->Lobby.Button10);
    ASSERT_TRUE(serverGot(before + 2));
    EXPECT_EQ(lastSent(), "STOP SEARCH");
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(online->Lobby.Shapes[i]->fill(), LevelFrame::White);
        EXPECT_TRUE(online->Lobby.LevelButtons[i]->isEnabled());
        EXPECT_TRUE(online->Lobby.Waiting[i]->isEnabled());
    }
    EXPECT_FALSE(online->Lobby.Button10->isVisible());
}

TEST_F(Lobby, AClickOnAWaitingCountSearchesItsLevelLikeTheLevelLabel)
{
    toLobby();
    const size_t before = sent().size();
    // The waiting count of level 4 starts the same search as its level label.
    click(online->Lobby.Waiting[3]);
    ASSERT_TRUE(serverGot(before + 1));
    EXPECT_EQ(lastSent(), "SEARCH 4");
    EXPECT_EQ(online->Lobby.Shapes[3]->fill(), LevelFrame::Red);
    EXPECT_FALSE(online->Lobby.LevelButtons[3]->isEnabled());
}

TEST_F(Lobby, WhoAsksForTheListAndTheAnswerShowsItSorted)
{
    game.playersOnline = {"bob", "Zed", "al", "cy"};
    toLobby();
    const size_t before = sent().size();
    click(online->Lobby.Button15);
    ASSERT_TRUE(serverGot(before + 1));
    EXPECT_EQ(lastSent(), "WHOS ONLINE");
    ASSERT_TRUE(runUntil([this] { return whosOnline.isVisible(); }, 2000));
    // The list is sorted without regard to case: "Zed" comes after "cy".
    EXPECT_EQ(whosOnline.Names(), (std::vector<std::string>{"al", "bob", "cy", "Zed"}));
    serve({"WHOS ONLINE x;y"});
    // A later "WHOS ONLINE" line replaces the list in the open window; from "x;y" only "x" is
    // shown.
    EXPECT_EQ(whosOnline.Names(), std::vector<std::string>{"x"});
    serve({"WHOS ONLINE "});
    // An empty list leaves the window open with no names.
    EXPECT_TRUE(whosOnline.Names().empty());
    EXPECT_TRUE(whosOnline.isVisible());
}

TEST_F(Lobby, LevelLabelsTurnLimeUnderTheMouseAndBlackAgainTheButtonsWhite)
{
    toLobby();
    // Both a level label and a waiting count are LevelLabels; the cast puts them into one list.
    for (QLabel* label : {static_cast<QLabel*>(online->Lobby.LevelButtons[0]), static_cast<QLabel*>(online->Lobby.Waiting[4])}) {
        auto* level = static_cast<LevelLabel*>(label);
        // The enter event gives the same point as local, window and screen position.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(level, &enter);
        EXPECT_EQ(level->textColor(), LevelLabel::Lime);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(level, &leave);
        EXPECT_EQ(level->textColor(), LevelLabel::Black);
    }
    // A match that starts under the mouse hides the level: it comes back black.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(online->Lobby.LevelButtons[2], &enter);
    // Hiding and showing the lobby, as a match does, brings a hovered level back to black without
    // any leave event.
    online->Lobby.Hide();
    online->Lobby.Show();
    EXPECT_EQ(online->Lobby.LevelButtons[2]->textColor(), LevelLabel::Black);
    // The three lobby buttons use white instead of black when the mouse leaves.
    for (LabelButton* button : {online->Lobby.Button11, online->Lobby.Button12, online->Lobby.Button15}) {
        QEnterEvent buttonEnter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &buttonEnter);
        EXPECT_EQ(button->textColor(), LabelButton::Lime);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        EXPECT_EQ(button->textColor(), LabelButton::White);
    }
}

TEST_F(Lobby, LobbyLinesThatComeAgainOnlyRefreshIt)
{
    toLobby();
    // Lines that already brought the lobby only update its news and count; a second LOGIN CORRECT
    // leaves the lobby shown.
    serve({"NEWS second news", "PLAYERONLINE 99", "LOGIN CORRECT"});
    EXPECT_EQ(online->Lobby.RichEdit1->toPlainText(), "second news");
    EXPECT_EQ(text(online->Lobby.PlayerOnline), "Players online: 99");
    EXPECT_TRUE(online->Lobby.Shown());
}

} // namespace
} // namespace online_test
