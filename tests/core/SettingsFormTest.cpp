// The settings window: filling it from Settings.dat, the coupling of the
// row-clear sounds to the sounds, OK and Cancel with the file's bytes, the
// music, and the failures to read and to write.
#include "WindowsFixture.h"
#include "platform/core/Text1252.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QComboBox>
#include <QLabel>

namespace {

using Records = std::vector<std::string>;

// Maps 1 to 7 onto CheckBox1 to CheckBox7; n must stay in that range.
QCheckBox* box(TSettings& s, int n)
{
    return std::vector<QCheckBox*>{s.CheckBox1, s.CheckBox2, s.CheckBox3, s.CheckBox4,
                                   s.CheckBox5, s.CheckBox6, s.CheckBox7}[size_t(n - 1)];
}

// "1011000": the seven boxes, checked or not.
std::string checks(TSettings& s)
{
    std::string out;
    for (int n = 1; n <= 7; ++n)
        out += box(s, n)->isChecked() ? '1' : '0';
    return out;
}

// Presses six pixels in at mid-height, so the click lands on the box at the control's left edge
// and toggles it.
void toggle(QCheckBox* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// An index below zero means nothing is selected, which shows as "(none)"; otherwise the current
// text is turned back with from1252QString.
std::string selectedLanguage(TSettings& s)
{
    return s.ComboBox1->currentIndex() < 0 ? "(none)" : platform::from1252QString(s.ComboBox1->currentText());
}

struct SettingsWindowTest : WindowsTest {
    // The program started on these settings, with the settings window open.
    TSettings& open(const Records& records)
    {
        // The records are written before the start, so the file is already there when the window
        // is shown and reads it.
        writeSettings(records);
        start();
        click(main().Button12);
        EXPECT_TRUE(settings().isVisible());
        return settings();
    }
};

TEST_F(SettingsWindowTest, ShowingFillsTheWindowFromTheFile)
{
    struct Case {
        Records records;
        std::string checks;
        bool box3Enabled;
        std::string language;
    };
    // kDefaultSettings gives "1110100". In the last case, "1 " with its trailing space, the
    // embedded NUL, the empty record, "2" and "11" all count as off, and lowercase "english"
    // matches no listed language.
    const Case cases[] = {
        {kDefaultSettings, "1110100", true, "English"},
        {{"0", "1", "0", "1", "0", "1", "1", "Deutsch"}, "0101011", true, "Deutsch"},
        // Sounds off couples the row-clear sounds off before record 3 is set.
        {{"1", "0", "1", "0", "1", "0", "0", "English"}, "1010100", false, "English"},
        {{"1", "0", "0", "0", "1", "0", "0", "English"}, "1000100", false, "English"},
        // A switch is on only for exactly "1"; the language must match exactly.
        {{"1 ", std::string("1\0", 2), "", "2", "11", "0", "1", "english"}, "0000001", false, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checks);
        TSettings& s = open(c.records);
        EXPECT_EQ(checks(s), c.checks);
        EXPECT_EQ(s.CheckBox3->isEnabled(), c.box3Enabled);
        EXPECT_EQ(selectedLanguage(s), c.language);
        // Destroys the windows so every case reads its file into a freshly made settings window.
        windows.reset();
    }
}

TEST_F(SettingsWindowTest, TheLanguageListIsInAlphabeticalOrderWhateverTheCase)
{
    // Three extra language files with mixed initial case, to show that the sort ignores case.
    for (const char* extra : {"zulu.lng", "Afrikaans.lng", "bairisch.lng"})
        writeBytes(programFolder + "lang/" + extra, "Settings=Settings\n");
    TSettings& s = open({"1", "1", "1", "0", "1", "0", "0", "bairisch"});
    std::vector<std::string> listed;
    for (int i = 0; i < s.ComboBox1->count(); ++i)
        listed.push_back(platform::from1252QString(s.ComboBox1->itemText(i)));
    // Ignoring case, "bairisch" sorts between "Afrikaans" and "Deutsch", and "zulu" comes last.
    EXPECT_EQ(listed, (Records{"Afrikaans", "bairisch", "Deutsch", "English", "zulu"}));
    EXPECT_EQ(selectedLanguage(s), "bairisch");
}

TEST_F(SettingsWindowTest, RowClearSoundsFollowTheSounds)
{
    TSettings& s = open(kDefaultSettings);
    // Turning sounds off both unchecks and disables the row-clear box; turning them on again
    // enables and checks it.
    toggle(s.CheckBox2);
    EXPECT_FALSE(s.CheckBox3->isChecked());
    EXPECT_FALSE(s.CheckBox3->isEnabled());
    toggle(s.CheckBox2);
    EXPECT_TRUE(s.CheckBox3->isChecked());
    EXPECT_TRUE(s.CheckBox3->isEnabled());

    // Checked again whatever it was before.
    toggle(s.CheckBox3);
    EXPECT_FALSE(s.CheckBox3->isChecked());
    toggle(s.CheckBox2);
    toggle(s.CheckBox2);
    EXPECT_TRUE(s.CheckBox3->isChecked());
}

TEST_F(SettingsWindowTest, CancelWritesNothingAndTheNextShowingShowsTheStoredValues)
{
    // Nine records with filler behind the texts: Cancel leaves every byte.
    std::string stored = recordBytes({"1", "1", "0", "0", "1", "0", "0", "English", "spare"});
    // A changed byte at offset 5 means any rewrite of the file, even with the same values, would
    // show in the comparison.
    stored[5] = 'x';
    TSettings& s = open(kDefaultSettings);
    // The file is replaced only after the first showing, so reopening the window reads these nine
    // records instead.
    writeBytes(settingsPath(), stored);
    s.close();
    click(main().Button12);

    toggle(s.CheckBox2);
    toggle(s.CheckBox7);
    s.ComboBox1->setCurrentIndex(s.ComboBox1->findText("Deutsch"));
    click(s.Button2);
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(main().isEnabled());
    EXPECT_EQ(readBytes(settingsPath()), stored);
    // Cancel also leaves the session's language as it was, even though Deutsch was selected.
    EXPECT_EQ(session().Language, "English");

    click(main().Button12);
    // The stored records, not the edits made before Cancel: row-clear box off but enabled, because
    // sounds are on.
    EXPECT_EQ(checks(s), "1100100");
    EXPECT_TRUE(s.CheckBox3->isEnabled());
    EXPECT_EQ(selectedLanguage(s), "English");
}

TEST_F(SettingsWindowTest, OkWritesExactlyEightRecordsAndAppliesTheLanguage)
{
    struct Case {
        const char* name;
        std::string before;
        std::function<void(TSettings&)> change;
        std::string after;
        std::string language;
    };
    std::string nineWithFiller = recordBytes({"1", "1", "1", "0", "1", "0", "0", "English", "ninth"});
    // A changed byte at offset 3 that only a full rewrite removes.
    nineWithFiller[3] = '\x7F';
    const Case cases[] = {
        {"nothing changed, nine records with filler", nineWithFiller, [](TSettings&) {},
         recordBytes(kDefaultSettings), "English"},
        {"every switch turned", recordBytes(kDefaultSettings),
         [](TSettings& s) {
             // Box 3 is left out because turning sounds off already unchecks it.
             for (int n : {1, 2, 4, 5, 6, 7})
                 toggle(box(s, n));
             s.ComboBox1->setCurrentIndex(s.ComboBox1->findText("Deutsch"));
         },
         recordBytes({"0", "0", "0", "1", "0", "1", "1", "Deutsch"}), "Deutsch"},
        // A language that is no longer there leaves no selection: OK stores the empty name.
        {"unlisted language", recordBytes({"1", "1", "1", "0", "1", "0", "0", "Klingon"}), [](TSettings&) {},
         recordBytes({"1", "1", "1", "0", "1", "0", "0", ""}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(settingsPath(), c.before);
        start();
        click(main().Button12);
        c.change(settings());
        click(settings().Button1);
        EXPECT_EQ(readBytes(settingsPath()), c.after);
        EXPECT_EQ(session().Language, c.language);
        EXPECT_FALSE(settings().isVisible());
        EXPECT_TRUE(main().isEnabled());
        EXPECT_TRUE(support::dialogs().boxes().empty());
        windows.reset();
    }
}

TEST_F(SettingsWindowTest, OkSwitchesTheMusicOnOrOff)
{
    struct Case {
        const char* playMusic; // record 1 at start
        bool click;            // CheckBox1 turned
        Records commands;
        platform::PlayerMode mode;
        bool notify;
        uint64_t took;
    };
    const std::string opening = "open " + track("The Game.mp3");
    // Turning music off sends stop and close; turning it on opens the track and plays with notify
    // set. The clock advances 200 when the music changes and not at all when it stays.
    const Case cases[] = {
        {"1", true, {"stop", "close"}, platform::PlayerMode::NotOpen, false, 200},
        {"0", true, {opening, "play"}, platform::PlayerMode::Playing, true, 200},
        {"1", false, {}, platform::PlayerMode::Playing, true, 0},
        {"0", false, {}, platform::PlayerMode::NotOpen, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.playMusic) + (c.click ? " turned" : " kept"));
        support::audio().reset();
        TSettings& s = open({c.playMusic, "1", "1", "0", "1", "0", "0", "English"});
        if (c.click)
            toggle(s.CheckBox1);
        // Drops the commands logged while opening, so only what OK sends is compared.
        support::audio().log->commands.clear();
        const uint64_t before = support::clock().now();
        click(s.Button1);
        EXPECT_EQ(commands(), c.commands);
        EXPECT_EQ(support::audio().lastPlayer->mode(), c.mode);
        EXPECT_EQ(support::audio().lastPlayer->notify, c.notify);
        EXPECT_EQ(support::clock().now() - before, c.took);
        windows.reset();
    }
}

// With the file unwritable, OK shows an error and nothing takes effect: the window stays, the
// music keeps playing and the language and captions stay English.
TEST_F(SettingsWindowTest, AFailedWriteKeepsTheWindowOpenAndChangesNeitherMusicNorLanguage)
{
    TSettings& s = open(kDefaultSettings);
    toggle(s.CheckBox1);
    s.ComboBox1->setCurrentIndex(s.ComboBox1->findText("Deutsch"));
    // A folder in the file's place: it cannot be replaced.
    fs::remove(settingsPath());
    // A folder now sits at the settings path, so the write must fail.
    fs::create_directories(settingsPath());
    support::audio().log->commands.clear();
    support::dialogs().expectError();
    click(s.Button1);
    EXPECT_TRUE(s.isVisible());
    // The main window stays disabled, as it is while the settings window is open.
    EXPECT_FALSE(main().isEnabled());
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(support::audio().lastPlayer->mode(), platform::PlayerMode::Playing);
    EXPECT_EQ(session().Language, "English");
    EXPECT_EQ(platform::from1252QString(main().Button1->text()), "Singleplayer");
}

// Playing the track fails with an error box, yet the file is written and the language applied;
// only notify stays off.
TEST_F(SettingsWindowTest, AMusicTrackThatCannotBePlayedStillLetsTheOtherSettingsTakeEffect)
{
    TSettings& s = open({"0", "1", "1", "0", "1", "0", "0", "English"});
    support::audio().log->unplayable.insert(track("The Game.mp3"));
    toggle(s.CheckBox1);
    s.ComboBox1->setCurrentIndex(s.ComboBox1->findText("Deutsch"));
    support::dialogs().expectError();
    click(s.Button1);
    EXPECT_EQ(readBytes(settingsPath()), recordBytes({"1", "1", "1", "0", "1", "0", "0", "Deutsch"}));
    EXPECT_EQ(session().Language, "Deutsch");
    EXPECT_FALSE(s.isVisible());
    EXPECT_TRUE(main().isEnabled());
    EXPECT_FALSE(support::audio().lastPlayer->notify);
}

TEST_F(SettingsWindowTest, AFileThatCannotBeReadStillShowsTheWindowAsItWas)
{
    writeSettings({"0", "0", "0", "1", "0", "1", "1", "Deutsch"});
    start();
    // Removing the file after the start makes the read on showing fail.
    fs::remove(settingsPath());
    support::dialogs().expectError();
    click(main().Button12);
    TSettings& s = settings();
    EXPECT_TRUE(s.isVisible());
    EXPECT_FALSE(main().isEnabled());
    // The layout's states, no language list, no captions from the language files.
    EXPECT_EQ(checks(s), "1110100");
    EXPECT_EQ(s.ComboBox1->count(), 0);
    EXPECT_TRUE(s.Label1->text().isEmpty());
    EXPECT_EQ(s.Label2->text(), "Language:");
    EXPECT_EQ(s.Button1->text(), "OK");

    click(s.Button2);
    EXPECT_TRUE(main().isEnabled());
}

// How many pixels of the control are (nearly) white.
int whitePixels(QWidget* control)
{
    // Counts a pixel as white only when all three channels exceed 0xF0. So (0xF5, 0xF5, 0xF5)
    // counts and the disabled grey (0x80, 0x80, 0x80) does not.
    const QImage image = control->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 0xF0 && c.green() > 0xF0 && c.blue() > 0xF0;
        }
    return n;
}

TEST_F(SettingsWindowTest, TheDisabledRowClearBoxLooksDisabled)
{
    // Sounds off leaves the row-clear box disabled, so its look can be compared with the enabled
    // sounds box.
    TSettings& s = open({"1", "0", "0", "0", "1", "0", "0", "English"});
    ASSERT_FALSE(s.CheckBox3->isEnabled());
    EXPECT_GT(whitePixels(s.CheckBox2), 0) << "an enabled box: white caption and box";
    EXPECT_EQ(whitePixels(s.CheckBox3), 0) << "a disabled box: grey caption and box";
    EXPECT_EQ(s.CheckBox3->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(0x80, 0x80, 0x80));
    support::screenshot(s, "settings_sounds_off");
}

TEST_F(SettingsWindowTest, TheOkLabelIsWhiteWhenTheWindowIsShownAgain)
{
    TSettings& s = open(kDefaultSettings);
    // The enter event turns the OK label Lime as on hover; after OK and a new showing it must be
    // White again.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(s.Button1, &enter);
    ASSERT_EQ(s.Button1->textColor(), LabelButton::Lime);
    click(s.Button1);
    ASSERT_FALSE(s.isVisible());
    click(main().Button12);
    EXPECT_EQ(s.Button1->textColor(), LabelButton::White);
}

// Start first and write afterwards, so only the window's showing reads the short file. Three
// records set boxes 1 to 3 and leave "0100" from the layout. Seven records set every box but still
// lack the language, so the error comes anyway.
TEST_F(SettingsWindowTest, AShortFileSetsTheBoxesItReachesBeforeTheError)
{
    const struct {
        Records records;
        std::string checks; // the layout's states behind the records read
    } cases[] = {
        {{"0", "0", "0"}, "0000100"},
        {{"0", "1", "0", "1", "0", "1", "1"}, "0101011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checks);
        start();
        writeSettings(c.records);
        support::dialogs().expectError();
        click(main().Button12);
        TSettings& s = settings();
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(checks(s), c.checks);
        EXPECT_EQ(s.ComboBox1->count(), 0) << "the steps after the error are left out";
        EXPECT_TRUE(s.Label1->text().isEmpty());
        windows.reset();
    }
}

TEST_F(SettingsWindowTest, CaptionsComeInTheLanguageOfTheGame)
{
    const struct {
        const char* language;
        const char* title;
        const char* music;
        const char* cancel;
    } cases[] = {{"English", "Settings", "Play music", "Cancel"},
                 {"Deutsch", "Einstellungen", "Musik abspielen", "Abbrechen"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TSettings& s = open({"0", "1", "1", "0", "1", "0", "0", c.language});
        EXPECT_EQ(s.Label1->text().toStdString(), c.title);
        EXPECT_EQ(s.CheckBox1->text().toStdString(), c.music);
        EXPECT_EQ(s.Button2->text().toStdString(), c.cancel);
        EXPECT_EQ(s.Button1->text(), "OK");
        EXPECT_EQ(s.Label2->text(), "Language:");
        // The title and the OK and Language captions stay the same whatever the language.
        EXPECT_EQ(s.windowTitle(), "Brimfall Settings");
        windows.reset();
    }
}

} // namespace
