// The main window: its start, menu, captions, the buttons that leave the
// window, closing, and the keys and window states it hands on.
#include "WindowsFixture.h"
#include "lan/LanLobby.h"
#include "core/SinglePlayerView.h"
#include "common/game/Config.h"
#include "highscore/HighscoreForm.h"
#include "platform/Application.h"
#include "platform/core/Text1252.h"
#include "quilmar/Quilmar.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <tuple>

namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;
using platform::DisplayMode;
using platform::ModeTestResult;
using Records = std::vector<std::string>;

// Turn widget text back into single-byte strings with platform::from1252QString, so that it
// compares byte for byte with the expected literals, escapes included.
std::string text(QLabel* l) { return platform::from1252QString(l->text()); }
std::string text(QAbstractButton* b) { return platform::from1252QString(b->text()); }
std::string text(QGroupBox* g) { return platform::from1252QString(g->title()); }

using MainFormTest = WindowsTest;

// ---- menu -------------------------------------------------------------------

TEST_F(MainFormTest, MenuClicksShowTheirGroups)
{
    // clicks names the menu buttons pressed in order: Singleplayer, Multiplayer, and any other
    // name for the local-network button; the flags say which of the options, multiplayer and lobby
    // groups must show after the last click.
    struct Case {
        std::vector<const char*> clicks;
        bool options, multiplayer, lobby;
    };
    // Local network opens the lobby beside the multiplayer group and a further Multiplayer click
    // keeps both, while Singleplayer hides them and shows the options.
    const Case cases[] = {
        {{}, false, false, false},
        {{"Singleplayer"}, true, false, false},
        {{"Multiplayer"}, false, true, false},
        {{"Multiplayer", "LocalNetwork"}, false, true, true},
        {{"Multiplayer", "LocalNetwork", "Multiplayer"}, false, true, true},
        {{"Multiplayer", "LocalNetwork", "Singleplayer"}, true, false, false},
        {{"Singleplayer", "Multiplayer"}, false, true, false},
        {{"Multiplayer", "Singleplayer", "Singleplayer"}, true, false, false},
    };
    for (const Case& c : cases) {
        // Each case builds the window anew, so no group is left over from the case before.
        start();
        std::string trace;
        for (const char* name : c.clicks) {
            trace += std::string(name) + " ";
            LabelButton* b = std::string(name) == "Singleplayer" ? main().Button1
                : std::string(name) == "Multiplayer"            ? main().Button2
                                                                : main().Button9;
            // A button has to show before it is clicked, or the sequence would press something no
            // player could reach.
            ASSERT_TRUE(b->isVisible()) << trace;
            click(b);
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(main().GroupBox1->isVisible(), c.options);
        EXPECT_EQ(main().GroupBox2->isVisible(), c.multiplayer);
        EXPECT_EQ(main().GroupBox3->isVisible(), c.lobby);
        // The first menu's Call Website button lies under whichever group box shows.
        EXPECT_TRUE(main().Button14->isVisible());
        // A widget at the button's centre other than the button itself covers it; covered is
        // expected exactly when the options or the multiplayer group show.
        bool covered = main().childAt(main().Button14->geometry().center()) != main().Button14;
        EXPECT_EQ(covered, c.options || c.multiplayer);
    }
}

TEST_F(MainFormTest, GroupBoxesHaveALightFrameThroughTheMiddleOfTheirCaptionAboveTheirControls)
{
    start();
    for (QGroupBox* box : {main().GroupBox1, main().GroupBox2, main().GroupBox3}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // The options open from Singleplayer; the multiplayer and lobby groups both need
        // Multiplayer and then the local-network button.
        if (box == main().GroupBox1) {
            click(main().Button1);
        } else {
            click(main().Button2);
            click(main().Button9);
        }
        ASSERT_TRUE(box->isVisible());
        // The box alone, without its controls.
        QImage image(box->size(), QImage::Format_RGB32);
        // Rendering with only DrawWindowBackground leaves the children out, so no control hides
        // the frame.
        box->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        // A pixel counts as light from gray 0x90 up.
        auto light = [&](int x, int y) { return qGray(image.pixel(x, y)) >= 0x90; };
        const int w = image.width(), h = image.height();

        // The top line, found from the right where no caption lies.
        int line = -1;
        // The first light pixel from the top, 10 px in from the right edge, is taken as the
        // frame's top line.
        for (int y = 0; y < h && line < 0; ++y)
            if (light(w - 10, y))
                line = y;
        ASSERT_GE(line, 0) << "no visible frame";
        EXPECT_TRUE(light(w / 2, line));
        EXPECT_TRUE(light(0, h / 2)) << "left side";
        EXPECT_TRUE(light(w - 1, h / 2)) << "right side";
        EXPECT_TRUE(light(w / 2, h - 1)) << "bottom";

        // The caption lies on the line: its text reaches above and below it.
        const QString caption = box->title();
        const int captionWidth = box->fontMetrics().horizontalAdvance(caption);
        bool above = false, below = false;
        // Pixels brighter than 0xE0 over the caption's width, from x 8, are taken for its text;
        // text found on both sides of the line means the line runs through the caption.
        for (int x = 8; x < 8 + captionWidth; ++x)
            for (int y = 0; y < h / 2; ++y)
                if (qGray(image.pixel(x, y)) > 0xE0) {
                    above |= y < line;
                    below |= y > line;
                }
        EXPECT_TRUE(above && below) << "caption above " << above << ", below " << below << ", line " << line;
        // The controls lie below the line: it runs through none of them.
        for (QWidget* control : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_GT(control->y(), line) << control->objectName().toStdString();
    }
}

TEST_F(MainFormTest, TheGameTypeDecidesWhetherTheStartHeightShows)
{
    start();
    click(main().Button1);
    EXPECT_TRUE(main().RadioButton1->isChecked());
    // The A type is checked at first, so the start height is hidden.
    EXPECT_FALSE(main().Label6->isVisible());
    EXPECT_FALSE(main().SpinEdit2->isVisible());

    // By the mouse ...
    QTest::mouseClick(main().RadioButton2, Qt::LeftButton, {}, QPoint(6, 12));
    EXPECT_TRUE(main().RadioButton2->isChecked());
    EXPECT_TRUE(main().Label6->isVisible());
    EXPECT_TRUE(main().SpinEdit2->isVisible());
    QTest::mouseClick(main().RadioButton1, Qt::LeftButton, {}, QPoint(6, 12));
    EXPECT_FALSE(main().Label6->isVisible());
    EXPECT_FALSE(main().SpinEdit2->isVisible());

    // ... and by the keyboard, which moves to the other radio and chooses it.
    main().RadioButton1->setFocus();
    // The focus must be on the A-type radio for the arrow key to reach it.
    ASSERT_EQ(QApplication::focusWidget(), main().RadioButton1);
    // The right arrow moves the focus to the B-type radio and checks it, which shows the start
    // height.
    support::pressKey(main(), Qt::Key_Right);
    EXPECT_TRUE(main().RadioButton2->isChecked());
    EXPECT_TRUE(main().SpinEdit2->isVisible());
}

TEST_F(MainFormTest, SpinEditsChangeOnlyByTheirArrowsWithinTheirRange)
{
    start();
    click(main().Button1);
    // The B type first, so that the start height's spin box shows.
    QTest::mouseClick(main().RadioButton2, Qt::LeftButton, {}, QPoint(6, 12));
    // The level goes up to 9, the start height up to 5, each from 1.
    const struct {
        QSpinBox* spin;
        int maximum;
    } cases[] = {{main().SpinEdit1, 9}, {main().SpinEdit2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spin->objectName().toStdString());
        EXPECT_EQ(c.spin->value(), 1);
        c.spin->setFocus();
        // A typed digit leaves the value as it was.
        support::pressKey(main(), Qt::Key_3);
        EXPECT_EQ(c.spin->value(), 1) << "a typed digit";
        // Twelve steps each way are more than either range, so the value must stop at each end.
        for (int i = 0; i < 12; ++i)
            c.spin->stepUp();
        EXPECT_EQ(c.spin->value(), c.maximum);
        for (int i = 0; i < 12; ++i)
            c.spin->stepDown();
        EXPECT_EQ(c.spin->value(), 1);
    }
}

TEST_F(MainFormTest, StartPassesTheChosenLevelTypeAndHeightToTheGame)
{
    struct Case {
        bool bType;
        int level, height;
        int gameType, startHeight, lines;
    };
    // The A type passes game type 1, a start height of 1 whatever the spin box holds, and 0 lines;
    // the B type passes 2, the chosen height 3 and 25 lines.
    const Case cases[] = {{false, 4, 3, 1, 1, 0}, {true, 7, 3, 2, 3, 25}};
    for (const Case& c : cases) {
        start();
        click(main().Button1);
        if (c.bType)
            QTest::mouseClick(main().RadioButton2, Qt::LeftButton, {}, QPoint(6, 12));
        main().SpinEdit1->setValue(c.level);
        main().SpinEdit2->setValue(c.height);
        click(main().Button3);
        EXPECT_EQ(main().Game.Level, c.level);
        EXPECT_EQ(main().Game.GameType, c.gameType);
        EXPECT_EQ(main().Game.StartHeight, c.startHeight);
        EXPECT_EQ(main().Game.Lines, c.lines);
        EXPECT_TRUE(main().Game.Timer1.enabled());
        // Tears the windows down so the next case starts fresh.
        windows.reset();
    }
}

TEST_F(MainFormTest, AStartThatCannotReadTheSettingsShowsTheErrorAndStaysInTheMenu)
{
    start();
    click(main().Button1);
    // With the settings file gone the start cannot read the settings, and one error box is
    // expected.
    fs::remove(settingsPath());
    support::dialogs().expectError();
    click(main().Button3);
    EXPECT_FALSE(main().Game.Timer1.enabled());
    EXPECT_TRUE(main().isVisible());
    // The menu is back, without the options, and no game is on screen.
    for (QWidget* w : std::initializer_list<QWidget*>{main().Label1, main().Button1, main().Button2, main().Button6})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(main().GroupBox1->isVisible());
    // The game's panel stays hidden.
    EXPECT_FALSE(main().findChild<QWidget*>("Panel1")->isVisible());
    EXPECT_TRUE(main().Game.Cells.empty());
    // No widget whose name begins with StomraObjekt exists either.
    EXPECT_EQ(main().findChildren<QWidget*>(QRegularExpression("^StomraObjekt")).size(), 0);
}

TEST_F(MainFormTest, TheMenuGoesWhileAGameIsOnScreenAndComesBackWithoutTheOptions)
{
    start();
    click(main().Button1);
    const std::vector<QWidget*> menu = {main().Label1,   main().Label10,  main().Label11,  main().Button1,
                                        main().Button2,  main().Button4,  main().Button5,  main().Button6,
                                        main().Button12, main().Button13, main().Button14};
    // Hides the menu as a running game does.
    main().View().OnMenuVisible(false);
    for (QWidget* w : menu) {
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        // A LabelButton's image is a widget of its own and has to follow the button.
        if (auto* b = dynamic_cast<LabelButton*>(w)) {
            EXPECT_FALSE(b->image()->isVisible()) << w->objectName().toStdString();
        }
    }
    EXPECT_FALSE(main().GroupBox1->isVisible());

    main().View().OnMenuVisible(true);
    for (QWidget* w : menu) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        if (auto* b = dynamic_cast<LabelButton*>(w)) {
            EXPECT_TRUE(b->image()->isVisible()) << w->objectName().toStdString();
        }
    }
    // The options stay hidden when the menu comes back.
    EXPECT_FALSE(main().GroupBox1->isVisible());
}

// ---- captions ---------------------------------------------------------------

struct Captions {
    std::string singleplayer, multiplayer, start, aHighscore, bHighscore, exit, localNetwork, settings, help,
        website, startLevel, startHeight, aType, bType;
};

// The options' captions can be seen once the options show: Singleplayer first.
Captions captionsOf(TMainForm& m)
{
    // Opens the options, and leaves them open, so that their captions can be read.
    m.Button1Click();
    return {text(m.Button1),      text(m.Button2),  text(m.Button3),  text(m.Button4),  text(m.Button5),
            text(m.Button6),      text(m.Button9),  text(m.Button12), text(m.Button13), text(m.Button14),
            text(m.Label5),       text(m.Label6),   text(m.RadioButton1), text(m.RadioButton2)};
}

void expectCaptions(TMainForm& m, const Captions& want)
{
    Captions got = captionsOf(m);
    EXPECT_EQ(got.singleplayer, want.singleplayer);
    EXPECT_EQ(got.multiplayer, want.multiplayer);
    EXPECT_EQ(got.start, want.start);
    EXPECT_EQ(got.aHighscore, want.aHighscore);
    EXPECT_EQ(got.bHighscore, want.bHighscore);
    EXPECT_EQ(got.exit, want.exit);
    EXPECT_EQ(got.localNetwork, want.localNetwork);
    EXPECT_EQ(got.settings, want.settings);
    EXPECT_EQ(got.help, want.help);
    EXPECT_EQ(got.website, want.website);
    EXPECT_EQ(got.startLevel, want.startLevel);
    EXPECT_EQ(got.startHeight, want.startHeight);
    EXPECT_EQ(got.aType, want.aType);
    EXPECT_EQ(got.bType, want.bType);
    // The group boxes carry the same captions as the buttons that open them.
    EXPECT_EQ(text(m.GroupBox1), want.singleplayer);
    EXPECT_EQ(text(m.GroupBox2), want.multiplayer);
    EXPECT_EQ(text(m.GroupBox3), want.localNetwork);
    // Layout texts stay whatever the language.
    EXPECT_EQ(m.windowTitle(), "Morvino Brimfall");
    EXPECT_EQ(text(m.Label1), "Brimfall");
    EXPECT_EQ(text(m.Label11), "Morvino");
    EXPECT_EQ(text(m.Button10), "Online");
    EXPECT_FALSE(text(m.Label10).empty());
    // VersionLabel reads "v " followed by the program's version.
    EXPECT_EQ(text(m.VersionLabel), "v " + std::string(GetVersionPChar()));
}

const Captions kEnglish = {"Singleplayer", "Multiplayer", "Start", "A-Type Highscore", "B-Type Highscore",
                           "Exit",         "Local Network", "Settings", "Help", "Website",
                           "Start level:", "Start height:", "A-Type", "B-Type"};
const Captions kGerman = {"Einzelspieler", "Mehrspieler", "Start", "A-Typ Highscore", "B-Typ Highscore",
                          "Beenden",       "Lokales Netz", "Einstellungen", "Hilfe", "Webseite",
                          "Startlevel:",   "Starth\xF6he:", "A-Typ", "B-Typ"};

TEST_F(MainFormTest, ShowingSetsTheCaptionsInTheStoredLanguage)
{
    // An empty or path-like language falls back to English captions while the session keeps the
    // text as stored.
    const struct {
        const char* language;
        const Captions& captions;
    } cases[] = {{"English", kEnglish}, {"Deutsch", kGerman}, {"", kEnglish}, {"../Deutsch", kEnglish}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Eight records, the first turning music on with "1" and the last being the language.
        writeSettings({"0", "1", "1", "0", "1", "0", "0", c.language});
        start();
        EXPECT_EQ(session().Language, c.language);
        expectCaptions(main(), c.captions);
        windows.reset();
    }
}

TEST_F(MainFormTest, AfterTheSettingsChangeTheLanguageEveryCaptionFollows)
{
    writeSettings({"0", "1", "1", "0", "1", "0", "0", "English"});
    start();
    expectCaptions(main(), kEnglish);
    // Cleared so the next check proves the language change sets the version label again.
    main().VersionLabel->clear();

    click(main().Button12);
    // Chooses the other language in the settings window and confirms with its first button.
    settings().ComboBox1->setCurrentIndex(settings().ComboBox1->findText("Deutsch"));
    click(settings().Button1);
    EXPECT_EQ(session().Language, "Deutsch");
    expectCaptions(main(), kGerman);

    click(main().Button12);
    settings().ComboBox1->setCurrentIndex(settings().ComboBox1->findText("English"));
    click(settings().Button1);
    expectCaptions(main(), kEnglish);
}

TEST_F(MainFormTest, OptionsAndLobbyFirstShownAfterALanguageChangeShowTheNewLanguage)
{
    writeSettings({"0", "1", "1", "0", "1", "0", "0", "English"});
    start();
    click(main().Button12);
    settings().ComboBox1->setCurrentIndex(settings().ComboBox1->findText("Deutsch"));
    click(settings().Button1);
    expectCaptions(main(), kGerman);
    click(main().Button2);
    click(main().Button9);
    // The lobby, first built after the change, has the caption of the new language and its images
    // loaded.
    EXPECT_EQ(text(main().Lobby().Button7), "Er\xF6" "ffnen");
    for (const char* image : {"Image4", "Image13", "Image14", "Image15"})
        EXPECT_FALSE(main().findChild<QLabel*>(image)->pixmap().isNull()) << image;
}

// ---- buttons that leave the window --------------------------------------------

TEST_F(MainFormTest, HelpOpensThePageOfTheLanguageAndNeverLeavesTheHelpFolder)
{
    // The page is "help_" and the language, unless the language holds a slash, a "..", a tab or a
    // NUL, when it is left out; a single-byte character becomes its UTF-8 bytes in the file name.
    const struct {
        std::string language;
        std::string page;
    } cases[] = {
        {"English", "help_English.html"},
        {"Deutsch", "help_Deutsch.html"},
        {"", "help_.html"},
        {"Fran\xE7" "ais", "help_Fran\xC3\xA7" "ais.html"}, // the file name in UTF-8
        {"../x", "help_.html"},
        {"..", "help_.html"},
        {"sub/English", "help_.html"},
        {"a..b", "help_.html"},
        {std::string("English\0", 8), "help_.html"},
        {"Eng\tlish", "help_.html"},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Cleared so only this click's call is counted.
        support::shell().reset();
        session().Language = c.language;
        click(main().Button13);
        ASSERT_EQ(support::shell().calls.size(), 1u);
        const auto& call = support::shell().calls[0];
        EXPECT_EQ(call.kind, support::RecordingShell::Call::Document);
        // The page lies in the help folder under the program folder, and that folder is also the
        // working folder.
        EXPECT_EQ(call.target, programFolder + "help/" + c.page);
        EXPECT_EQ(call.workingFolder, programFolder + "help/");
    }
}

TEST_F(MainFormTest, CallWebsiteOpensTheWebHostsStartPage)
{
    // The page is the web host's root; a port in WebHost is kept, and without the entry the
    // default web host is used.
    const struct {
        std::string ini;
        std::string address;
    } cases[] = {
        {"[General]\nWebHost=www.morvino.example\n", "http://www.morvino.example/"},
        {"[General]\nWebHost=127.0.0.1:8080\n", "http://127.0.0.1:8080/"},
        {"", "http://www.morvino.example/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(c.ini);
        support::shell().reset();
        start();
        click(main().Button14);
        ASSERT_EQ(support::shell().calls.size(), 1u);
        EXPECT_EQ(support::shell().calls[0].kind, support::RecordingShell::Call::Address);
        EXPECT_EQ(support::shell().calls[0].target, c.address);
        windows.reset();
    }
}

TEST_F(MainFormTest, HighscoreButtonsOpenTheirTableToLookAt)
{
    start();
    std::vector<std::tuple<int, int32_t, int>> shown;
    // The callback stands in for the high-score window; the A-type button passes 1, the B-type one
    // 2, each with a score of 0.
    main().ShowHighscore = [&](int type, int32_t score, int height) { shown.emplace_back(type, score, height); };
    click(main().Button4);
    click(main().Button5);
    EXPECT_EQ(shown, (std::vector<std::tuple<int, int32_t, int>>{{1, 0, 0}, {2, 0, 1}}));
}

TEST_F(MainFormTest, ExitEndsTheProgramAtOnceWithoutAQuestion)
{
    start();
    click(main().Button6);
    // The program ends with no box shown.
    EXPECT_TRUE(platform::applicationTerminated());
    EXPECT_TRUE(support::dialogs().boxes().empty());
}

TEST_F(MainFormTest, ClosingIsRefusedWhileAnEndOfGameSequenceRuns)
{
    start();
    // With MayClose false, as during an end-of-game sequence, the close is refused and the program
    // goes on.
    main().Game.MayClose = false;
    EXPECT_FALSE(main().close());
    EXPECT_TRUE(main().isVisible());
    EXPECT_FALSE(platform::applicationTerminated());

    main().Game.MayClose = true;
    EXPECT_TRUE(main().close());
    EXPECT_TRUE(platform::applicationTerminated());
}

TEST_F(MainFormTest, ADisabledMainWindowIgnoresACloseRequest)
{
    // Disabled while the settings window or the high-score window shows.
    for (const bool settingsWindow : {true, false}) {
        SCOPED_TRACE(settingsWindow ? "settings" : "high scores");
        start();
        click(settingsWindow ? main().Button12 : main().Button4);
        // The main window is disabled while the other window shows.
        ASSERT_FALSE(main().isEnabled());
        EXPECT_FALSE(main().close());
        EXPECT_TRUE(main().isVisible());
        EXPECT_FALSE(platform::applicationTerminated());
        windows.reset();
    }
}

TEST_F(MainFormTest, TheSettingsWindowShowsOverADisabledMainWindow)
{
    start();
    click(main().Button12);
    EXPECT_TRUE(settings().isVisible());
    EXPECT_FALSE(main().isEnabled());
    EXPECT_TRUE(settings().isEnabled());
    EXPECT_TRUE(settings().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(settings().windowTitle(), "Brimfall Settings");
    // The settings window is centred on the main window to within 2 pixels.
    EXPECT_LE((settings().frameGeometry().center() - main().frameGeometry().center()).manhattanLength(), 2);

    // The close box counts like Cancel.
    settings().close();
    EXPECT_TRUE(main().isEnabled());
}

// ---- keys and window states -------------------------------------------------------

TEST_F(MainFormTest, GameKeysReachTheGameAndNeverTheOptionsUsedBeforeTheStart)
{
    // The options as a player sets them: the spin box's arrows, then (or
    // not) a radio button, each of which keeps the focus.
    for (const bool clickRadio : {false, true}) {
        SCOPED_TRACE(clickRadio ? "focus on the B-type radio" : "focus on the level's spin box");
        start();
        click(main().Button1);
        QSpinBox* level = main().SpinEdit1;
        // Two clicks near the spin box's top right corner, on its up arrow, take the level from 1
        // to 3, and the spin box keeps the focus.
        QTest::mouseClick(level, Qt::LeftButton, {}, QPoint(level->width() - 4, 4));
        QTest::mouseClick(level, Qt::LeftButton, {}, QPoint(level->width() - 4, 4));
        ASSERT_EQ(level->value(), 3);
        if (clickRadio)
            QTest::mouseClick(main().RadioButton2, Qt::LeftButton, {}, QPoint(6, 12));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(focused, clickRadio ? static_cast<QWidget*>(main().RadioButton2) : level);
        click(main().Button3);
        ASSERT_TRUE(main().Game.Timer1.enabled());
        support::clock().advance(main().Game.Timer1.interval()); // the first piece enters

        ASSERT_TRUE(main().Game.PieceFalling);
        const Cell pivot = main().Game.PieceBlock(1); // a turn leaves it where it is
        // Down, then Left, Up as a turn, Right and Left twice: three Lefts against one Right leave
        // the piece further left, and Down leaves it lower.
        for (int qtKey : {Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left}) {
            support::pressKey(main(), qtKey);
            support::releaseKey(main(), qtKey);
        }
        // None of the keys changed the options.
        EXPECT_EQ(level->value(), 3);
        EXPECT_EQ(main().RadioButton2->isChecked(), clickRadio);
        EXPECT_EQ(main().RadioButton1->isChecked(), !clickRadio);
        EXPECT_EQ(main().SpinEdit2->value(), 1);
        // ... while the game got them.
        const Cell& now = main().Game.PieceBlock(1);
        EXPECT_GT(now.Top, pivot.Top) << "Down reached the game";
        EXPECT_LT(now.Left, pivot.Left) << "Left reached the game";

        // P pauses and Pause resumes.
        support::pressKey(main(), Qt::Key_P);
        EXPECT_FALSE(main().Game.Timer1.enabled()) << "paused";
        support::pressKey(main(), Qt::Key_Pause);
        EXPECT_TRUE(main().Game.Timer1.enabled()) << "resumed";
        windows.reset();
    }
}

TEST_F(MainFormTest, MinimisingPausesTheMusicAndRestoringResumesIt)
{
    start();
    ASSERT_EQ(support::audio().lastPlayer->mode(), platform::PlayerMode::Playing);
    // Cleared so only the commands caused by the window state show.
    support::audio().log->commands.clear();
    main().setWindowState(Qt::WindowMinimized);
    // Minimising pauses the menu track, and restoring plays it on.
    EXPECT_EQ(support::audio().lastPlayer->mode(), platform::PlayerMode::Paused);
    main().setWindowState(Qt::WindowNoState);
    EXPECT_EQ(support::audio().lastPlayer->mode(), platform::PlayerMode::Playing);
    EXPECT_EQ(commands(), (Records{"pause", "play"}));
}

// ---- the start ----------------------------------------------------------------------

TEST_F(MainFormTest, StartSetsTheFoldersAndStartsTheMenuTrackWhenMusicIsOn)
{
    for (const char* music : {"1", "0"}) {
        SCOPED_TRACE(music);
        support::audio().reset();
        writeSettings({music, "1", "1", "0", "1", "0", "0", "Deutsch"});
        start();
        // The session takes the program and user-data folders the fixture set up.
        EXPECT_EQ(session().ProgramFolder, programFolder);
        EXPECT_EQ(session().UserDataFolder, userData);
        EXPECT_EQ(session().Language, "Deutsch");
        EXPECT_EQ(main().Game.CellSize, 30);
        EXPECT_TRUE(main().Game.MayClose);
        // The player is made with the menu track either way; it is opened and played, and notify
        // set, only with music on.
        EXPECT_EQ(support::audio().lastPlayer->fileName, track("The Game.mp3"));
        const Records started = {"open " + track("The Game.mp3"), "play"};
        // With music off no command reaches the player.
        EXPECT_EQ(commands(), std::string(music) == "1" ? started : Records{});
        EXPECT_EQ(support::audio().lastPlayer->notify, std::string(music) == "1");
        windows.reset();
    }
}

TEST_F(MainFormTest, AMissingOrUnplayableMenuTrackIsReportedAndTheStartGoesOn)
{
    // The fake audio marks the menu track as unplayable, so one error box is expected and the
    // start goes on.
    support::audio().log->unplayable.insert(track("The Game.mp3"));
    writeSettings({"1", "1", "1", "0", "1", "0", "0", "Deutsch"});
    support::dialogs().expectError();
    start();
    EXPECT_EQ(session().Language, "Deutsch");
    EXPECT_TRUE(main().isVisible());
}

TEST_F(MainFormTest, TheStartRemovesWhatSavesCutShortLeftBehindAndNothingElse)
{
    // A leftover is Settings.dat, ATyp.dat or BTyp.dat, a dot and exactly six letters or digits;
    // seven characters, a dash, three characters, another base name, an empty suffix, a longer
    // prefix or lower case keep a file.
    const std::vector<std::string> leftovers = {"Settings.dat.MxCtId", "ATyp.dat.a1B2c3", "BTyp.dat.000000"};
    const std::vector<std::string> kept = {
        "Settings.dat",       "Settings.dat.bak",     "Settings.dat.abcdefg", "Settings.dat.abc-ef",
        "Notes.dat.abcdef",   "ATyp.dat.",            "XATyp.dat.abcdef",     "settings.dat.abcdef",
    };
    fs::create_directories(userData);
    writeSettings(kDefaultSettings);
    for (const std::string& name : leftovers)
        writeBytes(userData + name, "half a save");
    for (const std::string& name : kept)
        if (name != "Settings.dat")
            writeBytes(userData + name, "someone else's");
    // Neither a folder nor a link with a leftover's name is removed.
    fs::create_directory(userData + "ATyp.dat.Folder"); // a folder is no leftover
    fs::create_symlink(userData + "Notes.dat.abcdef", userData + "BTyp.dat.Linked");
    start();
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(userData + name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(userData + name)) << name;
    EXPECT_TRUE(fs::is_directory(userData + "ATyp.dat.Folder"));
    EXPECT_TRUE(fs::is_symlink(userData + "BTyp.dat.Linked"));
    // The settings file itself is left as it was.
    EXPECT_EQ(readBytes(settingsPath()), recordBytes(kDefaultSettings));
}

TEST_F(MainFormTest, TheSettingsFileAtStart)
{
    std::string junk;
    // A fixed byte pattern from the formula, 2404 bytes long; the first 4 * 256 + 255 = 1279 of
    // them make four and a half records.
    for (int i = 0; i < 9 * 256 + 100; ++i)
        junk += char((i * 7919 + 13) % 251);
    std::string shortJunk = junk.substr(0, 4 * 256 + 255);
    // Twelve records, more than the eight written elsewhere.
    const std::string twelve = recordBytes({"0", "1", "1", "0", "1", "0", "0", "Deutsch", "x", "y", "z", "w"});
    struct Case {
        const char* name;
        std::optional<std::string> before; // none: no file
        std::string after;                 // the file after the start
        std::string language;
        bool music;
    };
    const std::string defaults = recordBytes(kDefaultSettings);
    // Files of four and a half records or less are replaced with the defaults, English and music
    // on; twelve records and the 2404 junk bytes stay as they are, the language read from the
    // eighth record, whose first byte gives the length of the text after it.
    const Case cases[] = {
        {"missing", std::nullopt, defaults, "English", true},
        {"empty", std::string(), defaults, "English", true},
        {"one record", recordBytes({"0"}), defaults, "English", true},
        {"four records", recordBytes({"0", "0", "0", "0"}), defaults, "English", true},
        {"four and a half records", shortJunk, defaults, "English", true},
        {"twelve records", twelve, twelve, "Deutsch", false},
        {"junk", junk, junk, junk.substr(7 * 256 + 1, size_t((unsigned char)junk[7 * 256])), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the user-data folder.
        fs::remove_all(userData);
        if (c.before)
            writeBytes(settingsPath(), *c.before);
        support::audio().reset();
        start();
        EXPECT_EQ(readBytes(settingsPath()), c.after);
        EXPECT_EQ(session().Language, c.language);
        EXPECT_EQ(support::audio().lastPlayer->mode() == platform::PlayerMode::Playing, c.music);
        EXPECT_TRUE(main().isVisible());
        // No case shows a box.
        EXPECT_TRUE(support::dialogs().boxes().empty());
        windows.reset();
    }
}

TEST_F(MainFormTest, ASettingsFileThatCannotBeReadStopsTheStartWithTheErrorAndTheWindowStillComesUp)
{
    // A folder where the file should be: it can be neither read nor replaced.
    fs::create_directories(settingsPath());
    support::dialogs().expectError();
    start();
    EXPECT_TRUE(main().isVisible());
    // The start stopped before the settings, so the language stays empty and no music command was
    // sent.
    EXPECT_EQ(session().Language, "");
    EXPECT_TRUE(commands().empty());
    // The captions come anyway, in English for the empty language.
    expectCaptions(main(), kEnglish);
}

// The data location below a plain file, so the game's folder cannot be made,
// and the working folder one of the test's own, for one test.
class UnmakeableDataFolder {
public:
    // Points XDG_DATA_HOME below a plain file, so the game's data folder cannot be made there, and
    // makes a fresh working folder current; the destructor puts both back.
    UnmakeableDataFolder()
        : savedHome_(qgetenv("XDG_DATA_HOME")), savedCurrent_(QDir::currentPath())
    {
        // The blocker has to be a file, not a folder, for the creation below it to fail.
        writeBytes(blocker, "a file where a folder belongs");
        qputenv("XDG_DATA_HOME", QFile::encodeName(QString::fromStdString(blocker + "/data")));
        fs::create_directories(working);
        QDir::setCurrent(QString::fromStdString(working));
    }
    ~UnmakeableDataFolder()
    {
        QDir::setCurrent(savedCurrent_);
        qputenv("XDG_DATA_HOME", savedHome_);
    }
    UnmakeableDataFolder(const UnmakeableDataFolder&) = delete;
    UnmakeableDataFolder& operator=(const UnmakeableDataFolder&) = delete;

    const std::string blocker = support::tempFolder() + "a-file";
    const std::string working = support::tempFolder() + "working/";
    // intended is built from blocker, so it has to stay declared after it, as members are
    // initialised in declaration order.
    const std::string intended = blocker + "/data/Brimfall/";

private:
    QByteArray savedHome_;
    QString savedCurrent_;
};

TEST_F(MainFormTest, ADataFolderThatCannotBeMadeFailsEveryUserFileWithItsBoxAndNothingLandsInTheWorkingFolder)
{
    UnmakeableDataFolder data;
    writeIni("[General]\nGameServerHost=games.example:4000\nWebHost=www.morvino.example\n");
    support::dialogs().expectError();
    start();
    // The only box of the start names the folder it could not make.
    ASSERT_EQ(support::dialogs().errors(), Records{"Cannot create the folder '" + data.intended + "'"});
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(session().UserDataFolder, data.intended);
    // Brimfall.ini comes before the folder: its hosts hold for this run.
    EXPECT_EQ(config().GameServerHost, "games.example:4000");
    // The start stopped at the folder: no settings, so no music and no language.
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(session().Language, "");

    // Start: the settings cannot be read, no game runs.
    click(main().Button1);
    // Start needs the settings and fails on them.
    support::dialogs().expectError();
    click(main().Button3);
    EXPECT_FALSE(main().Game.Timer1.enabled());
    EXPECT_TRUE(main().Game.Cells.empty());

    // The settings window: its show reads the file, its OK writes it.
    support::dialogs().expectError();
    // Opening the settings window reads the file and fails.
    click(main().Button12);
    ASSERT_TRUE(settings().isVisible());
    support::dialogs().expectError();
    // OK tries to write the file and fails; after it the second button brings the main window
    // back.
    click(settings().Button1);
    click(settings().Button2);
    ASSERT_TRUE(main().isEnabled());

    // The high-score window reads the settings before its table.
    support::dialogs().expectError();
    click(main().Button4);
    // The high-score window is closed again.
    windows->Highscore().close();

    const std::vector<std::string> errors = support::dialogs().errors();
    // Five boxes in all: the folder, the start, the settings window's show and its OK, and the
    // high-score window; each after the first names Settings.dat in the intended folder.
    EXPECT_EQ(errors.size(), 5u);
    for (size_t n = 1; n < errors.size(); ++n)
        EXPECT_NE(errors[n].find(data.intended + "Settings.dat"), std::string::npos) << errors[n];
    // No user file was written to the working folder instead, and the blocker is still a plain
    // file.
    EXPECT_TRUE(fs::is_empty(data.working));
    EXPECT_TRUE(fs::is_regular_file(data.blocker));
}

// ---- the screen mode ------------------------------------------------------------------

DisplayMode mode(int w, int h, int bits, int hz = 60) { return {w, h, bits, hz}; }

TEST_F(MainFormTest, ASmallScreenIsSwitchedTo1024x768AtItsColourDepth)
{
    using Entry = support::FakeDisplayModes::Entry;
    // height and depth describe the current screen, modes the modes offered with each one's test
    // result, messages the boxes expected, applied the modes set, and tested how many were tried.
    struct Case {
        const char* name;
        int height, depth;
        std::vector<Entry> modes;
        std::vector<std::string> messages;
        std::vector<DisplayMode> applied;
        size_t tested;
    };
    const DisplayMode m60 = mode(1024, 768, 32, 60), m75 = mode(1024, 768, 32, 75), m85 = mode(1024, 768, 32, 85);
    const DisplayMode m16 = mode(1024, 768, 16), other = mode(800, 600, 32), wide = mode(1280, 768, 32);
    // A screen under 600 high is switched: every offered 1024 x 768 mode at the screen's depth is
    // tested in turn and applied when its test succeeds or gives another result, while each
    // failure shows its own box. Other sizes and depths are never tested, so "several rates" tries
    // three modes and applies two.
    const Case cases[] = {
        {"600 high keeps its mode", 600, 32, {{m60, ModeTestResult::Successful}}, {}, {}, 0},
        {"599 high", 599, 32, {{other, ModeTestResult::Successful}, {m60, ModeTestResult::Successful}}, {}, {m60}, 1},
        {"restart", 599, 32, {{m60, ModeTestResult::Restart}}, {"Neustart erforderlich"}, {}, 1},
        {"bad flags", 599, 32, {{m60, ModeTestResult::BadFlags}}, {"Ung\xFCltige Bildschirmeinstellungen"}, {}, 1},
        {"not updated", 599, 32, {{m60, ModeTestResult::NotUpdated}},
         {"Registry konnte nicht aktualisiert werden"}, {}, 1},
        {"bad mode", 599, 32, {{m60, ModeTestResult::BadMode}},
         {"Bildschirm unterst\xFCtzt diese Aufl\xF6sung nicht"}, {}, 1},
        {"failed", 599, 32, {{m60, ModeTestResult::Failed}}, {"Aufl\xF6sung konnte nicht ge\xE4ndert werden"}, {}, 1},
        {"other result", 599, 32, {{m60, ModeTestResult::Other}}, {}, {m60}, 1},
        {"several rates", 599, 32,
         {{m60, ModeTestResult::Successful}, {m75, ModeTestResult::Failed}, {m85, ModeTestResult::Successful}},
         {"Aufl\xF6sung konnte nicht ge\xE4ndert werden"}, {m60, m85}, 3},
        {"the current depth only", 480, 16, {{m60, ModeTestResult::Successful}, {m16, ModeTestResult::Successful}},
         {}, {m16}, 1},
        {"no such mode", 599, 32, {{other, ModeTestResult::Successful}, {wide, ModeTestResult::Successful}}, {}, {}, 0},
        {"no modes at all", 599, 32, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& modes = support::displayModes();
        modes.reset();
        modes.height = c.height;
        modes.depth = c.depth;
        modes.modes = c.modes;
        support::dialogs().reset();
        // One Ok answer is queued for each box expected.
        for (size_t i = 0; i < c.messages.size(); ++i)
            support::dialogs().answer(BoxAnswer::Ok);
        // Removed so the start writes fresh default settings.
        fs::remove_all(userData);
        start();
        std::vector<std::string> shown;
        // Each box is a plain one with only an Ok button.
        for (const auto& box : support::dialogs().boxes()) {
            EXPECT_EQ(box.kind, BoxKind::Plain);
            EXPECT_EQ(box.buttons, BoxButtons::Ok);
            shown.push_back(box.text);
        }
        EXPECT_EQ(shown, c.messages);
        ASSERT_EQ(modes.applied.size(), c.applied.size());
        for (size_t i = 0; i < c.applied.size(); ++i)
            EXPECT_TRUE(support::FakeDisplayModes::same(modes.applied[i], c.applied[i])) << i;
        EXPECT_EQ(modes.tested.size(), c.tested);
        // The start goes on after the walk.
        EXPECT_EQ(readBytes(settingsPath()), recordBytes(kDefaultSettings));
        windows.reset();
    }
}

} // namespace
