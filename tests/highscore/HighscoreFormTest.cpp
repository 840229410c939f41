/*
 * Tests the high-score window: its layout, keeping the main window disabled while it is shown,
 * placing a new score, the name prompt, the height selector of B-type tables, reset, and its
 * handling of damaged files, unreadable settings and failed writes. Each test builds a form over a
 * standalone main window and calls Show after setting the type, score and starting height. Show
 * reads the table, may prompt for a name, writes the file and fills ten rows of labels. Dialog
 * answers are queued on support::dialogs() before Show, and every box it opens is recorded as a
 * BoxRecord, which the tests inspect afterwards. The files live in a fresh temporary folder
 * together with the default settings.
 */
#include "highscore/HighscoreForm.h"

#include "common/look/LabelButton.h"
#include "common/game/Session.h"
#include "common/files/SettingsFile.h"
#include "platform/core/Text1252.h"
#include "tests/highscore/HighscoreFixtures.h"
#include "tests/support/Support.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <optional>
#include <signal.h>
#include <sys/resource.h>

namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;
using support::BoxRecord;

// Uses \r between the two sentences, as the prompt box receives it.
const std::string kPrompt4 =
    "You reached place 4 in the high-score table!\rPlease enter your name (4 to 14 characters):";
const std::string kInvalidName = "A name needs 4 to 14 characters and must not contain \";\" or \"|\".";

struct HighscoreForm : ::testing::Test {
    std::string folder = support::tempFolder();
    int32_t key = config().TableKey;
    QWidget mainWindow;
    std::unique_ptr<THighscore> form;

    HighscoreForm()
    {
        RegisterTableKey(key);
        session() = {std::string(BRIMFALL_DIST_DIR) + "/", folder, "English"};
        WriteSettings(folder, DefaultSettings());
        newForm();
    }

    // Replaces the form, which destroys the previous one; MainWindow must be set before Show,
    // because that is the window the form disables.
    void newForm()
    {
        form = std::make_unique<THighscore>();
        form->MainWindow = &mainWindow;
    }

    // The height matters only for B-type tables, where it chooses which block of ten rows is
    // shown.
    void show(int type, int32_t score, int height = 1)
    {
        form->HighscoreType = type;
        form->NewScore = score;
        form->StartHeight = height;
        form->Show();
    }

    std::string aTyp() const { return ATypPath(folder); }
    std::string bTyp() const { return BTypPath(folder); }

    // Texts are converted from Windows-1252. A missing label yields a marker naming it, so a
    // comparison fails with that name rather than crashing.
    std::string labelText(const QString& name) const
    {
        auto* label = form->findChild<QLabel*>(name);
        return label ? platform::from1252QString(label->text()) : "<no label " + name.toStdString() + ">";
    }

    // The ten rows as the window shows them.
    std::vector<HighscoreEntry> shownRows() const
    {
        std::vector<HighscoreEntry> rows;
        for (int n = 1; n <= 10; ++n) {
            std::string points = labelText("Punkte" + QString::number(n));
            rows.push_back({labelText("Spieler" + QString::number(n)), points.empty() ? -1 : std::stoi(points)});
        }
        return rows;
    }

    std::vector<BoxRecord> boxesOf(BoxRecord::Type type) const
    {
        std::vector<BoxRecord> found;
        for (const BoxRecord& box : support::dialogs().boxes())
            if (box.type == type)
                found.push_back(box);
        return found;
    }
};

// Inserts entry at position firstRow + row - 1 and drops the entry that is then at firstRow + 10,
// the old last row of that block, so the size stays the same. With firstRow 20 and row 2, it
// inserts at 21, and the old entry 29, now at 30, goes.
std::vector<HighscoreEntry> withEntry(std::vector<HighscoreEntry> table, size_t firstRow, size_t row,
                                      HighscoreEntry entry)
{
    table.insert(table.begin() + long(firstRow + row - 1), entry);
    table.erase(table.begin() + long(firstRow + 10));
    return table;
}

// Height 3 gives entries 20 to 29.
std::vector<HighscoreEntry> rowsOf(const std::vector<HighscoreEntry>& table, int height)
{
    return {table.begin() + (height - 1) * 10, table.begin() + height * 10};
}

TEST_F(HighscoreForm, LayoutPutsEveryComponentInItsPlace)
{
    show(1, 0);
    EXPECT_EQ(form->windowTitle(), "Highscore");
    EXPECT_EQ(form->size(), QSize(393, 481));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    const struct {
        const char* name;
        QRect bounds;
        int pixelHeight; // 0: not a text
        const char* text; // nullptr: not checked
    } components[] = {
        {"LabelTop", {0, 0, 393, 49}, 33, "Highscore"},
        {"LabelTyp", {0, 48, 393, 25}, 20, "A-Type"},
        {"LabelHeight", {16, 56, 57, 17}, 13, nullptr},
        {"UpDown1", {72, 56, 17, 17}, 0, nullptr},
        {"Label1", {16, 88, 41, 25}, 19, "1."},
        {"Spieler1", {72, 88, 185, 25}, 19, "<nobody>"},
        {"Punkte1", {272, 88, 105, 25}, 19, "0"},
        {"Label10", {16, 376, 41, 25}, 19, "10."},
        {"Spieler10", {72, 376, 185, 25}, 19, "<nobody>"},
        {"Punkte10", {272, 376, 105, 25}, 19, "0"},
        {"Button3", {288, 40, 97, 33}, 16, "Reset"},
        {"Image3", {288, 40, 97, 33}, 0, nullptr},
        {"Button2", {8, 416, 169, 57}, 27, "Upload"},
        {"Image2", {8, 416, 169, 57}, 0, nullptr},
        {"Button1", {208, 416, 169, 49}, 27, "Close"},
        {"Image1", {208, 416, 169, 49}, 0, nullptr},
    };
    for (const auto& c : components) {
        QWidget* widget = form->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->geometry(), c.bounds) << c.name;
        if (c.pixelHeight) {
            EXPECT_EQ(widget->font().pixelSize(), c.pixelHeight) << c.name;
        }
        if (c.text) {
            EXPECT_EQ(labelText(c.name), c.text) << c.name;
        }
        auto* label = qobject_cast<QLabel*>(widget);
        // Labels holding text must be plain text, so a name like "<b>Bold</b>" is shown as typed
        // and never as markup.
        if (label && c.pixelHeight) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.name;
        }
    }
    EXPECT_TRUE(form->findChild<QLabel*>("Punkte1")->alignment() & Qt::AlignRight);
    // Both exist only for B-type tables and stay hidden for type 1.
    EXPECT_FALSE(form->LabelHeight->isVisible());
    EXPECT_FALSE(form->UpDown1->isVisible());
    EXPECT_TRUE(form->Button2->isVisible());
    EXPECT_TRUE(form->Button2->image()->isVisible());
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_TRUE(form->Button1->isVisible());
    // The upload timer is off until an upload starts, with an interval of 250 ms.
    EXPECT_FALSE(form->Upload.ClientTimer.enabled());
    EXPECT_EQ(form->Upload.ClientTimer.interval(), 250u);
}

TEST_F(HighscoreForm, AsksBeforeItIsVisibleAndKeepsTheMainWindowDisabledWhileShown)
{
    // The callback runs while the prompt is open: at that point the form is not yet visible, but
    // the main window is already disabled.
    support::dialogs().type("Anna", [&] {
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(mainWindow.isEnabled());
    });
    show(1, 50);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(mainWindow.isEnabled());
    form->Button1Click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(mainWindow.isEnabled());

    // The title bar's close button does the same.
    show(1, 0);
    EXPECT_FALSE(mainWindow.isEnabled());
    // Closing through close() must enable the main window again, just as the Close button does.
    form->close();
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(HighscoreForm, TheCloseLabelIsWhiteWhenTheWindowIsShownAgain)
{
    show(1, 0);
    // Hovering turns the Close label lime; after a click hides the form, showing it again must
    // bring back white.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(form->Button1, &enter);
    ASSERT_EQ(form->Button1->textColor(), LabelButton::Lime);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_FALSE(form->isVisible());
    show(1, 0);
    EXPECT_EQ(form->Button1->textColor(), LabelButton::White);
}

TEST_F(HighscoreForm, NewScoreTakesTheFirstRowItBeats)
{
    // A score enters only when it is strictly higher than a row: 80 ties with row 3 (80 points)
    // and goes to place 4, and 10 ties with row 10, so it does not enter.
    const auto table = numberedEntries(10); // 100, 90, ... 10 points
    const struct {
        int32_t score;
        int place; // 0: no entry
    } cases[] = {
        {80, 4},    // equal to row 3: below it
        {85, 3},
        {11, 10},   // the tenth place: the old row 10 goes
        {10, 0},    // equal to row 10: does not enter
        {101, 1},   // above all
        {0, 0},
    };
    for (const auto& c : cases) {
        support::dialogs().reset();
        // The file is rewritten for every case, so one case's entry does not carry over to the
        // next.
        WriteRecords(aTyp(), highscoreRecords(key, table));
        const std::string before = readBytes(aTyp());
        newForm();
        if (c.place)
            support::dialogs().type("Anna");
        show(1, c.score);

        auto expected = c.place ? withEntry(table, 0, size_t(c.place), {"Anna", c.score}) : table;
        EXPECT_EQ(ReadHighscoreFile(aTyp(), 10), expected) << "score " << c.score;
        EXPECT_EQ(shownRows(), expected) << "score " << c.score;
        auto prompts = boxesOf(BoxRecord::Input);
        ASSERT_EQ(prompts.size(), c.place ? 1u : 0u) << "score " << c.score;
        if (c.place) {
            EXPECT_EQ(prompts[0].caption, "Highscore");
            EXPECT_EQ(prompts[0].defaultValue, "");
            EXPECT_THAT(prompts[0].text, ::testing::StartsWith("You reached place " + std::to_string(c.place) + " "));
        } else {
            // With no entry, the file must not even be rewritten with the same content.
            EXPECT_EQ(readBytes(aTyp()), before) << "score " << c.score;
        }
    }
}

TEST_F(HighscoreForm, MissingFileIsCreatedOnViewAndAnyPositiveScoreTakesRowOneOfDefaults)
{
    // Just viewing creates the A-type file with ten default rows, and only that file.
    show(1, 0);
    const std::vector<HighscoreEntry> defaults(10, {"<nobody>", 0});
    EXPECT_EQ(ReadHighscoreFile(aTyp(), 10), defaults);
    EXPECT_EQ(shownRows(), defaults);
    EXPECT_FALSE(std::filesystem::exists(bTyp()));
    form->close();

    support::dialogs().type("Anna");
    // Any score above 0 beats the default rows of 0 points and takes row 1.
    show(1, 1);
    EXPECT_EQ(ReadHighscoreFile(aTyp(), 10), withEntry(defaults, 0, 1, {"Anna", 1}));
}

TEST_F(HighscoreForm, NamePromptTrimsTheFirstAnswerAndRefusesBadNamesUntilCancel)
{
    const auto table = numberedEntries(10);
    using Answer = std::optional<std::string>; // nullopt: Cancel
    const struct {
        std::vector<Answer> answers; // all but the last are refused
        std::optional<std::string> stored;
    } cases[] = {
        {{"  Anna  "}, "Anna"},
        {{"\t Anna\r\n"}, "Anna"},
        {{"Abcdefghijklmn"}, "Abcdefghijklmn"},                          // 14
        {{"Abc", "Abcd"}, "Abcd"},                                        // 3, then 4
        {{"Abcdefghijklmno", "An;na", "An|na", "J\xF6rg"}, "J\xF6rg"},  // 15, ";", "|"
        {{"Abc", "  Anna  "}, "  Anna  "},                                // a later answer is taken as typed
        {{"  Ab  ", "Anna"}, "Anna"},                                     // trimmed, then too short
        {{"   "}, std::nullopt},                                          // blank first answer: no entry
        {{std::nullopt}, std::nullopt},
        {{"Abc", std::nullopt}, std::nullopt},
        {{"Abc", ""}, std::nullopt},
        {{"Abc", "    "}, "    "},
    };
    for (const auto& c : cases) {
        support::dialogs().reset();
        WriteRecords(aTyp(), highscoreRecords(key, table));
        const std::string before = readBytes(aTyp());
        newForm();
        for (size_t i = 0; i < c.answers.size(); ++i) {
            if (c.answers[i])
                support::dialogs().type(*c.answers[i]);
            else
                support::dialogs().cancel();
            // Every answer but the last is refused, and each refusal box is closed with Ok.
            if (i + 1 < c.answers.size())
                support::dialogs().answer(BoxAnswer::Ok);
        }
        // 75 falls between row 3 (80) and row 4 (70), so every prompt offers place 4.
        show(1, 75);

        const std::string label = c.answers.front().value_or("Cancel");
        auto prompts = boxesOf(BoxRecord::Input);
        ASSERT_EQ(prompts.size(), c.answers.size()) << label;
        for (const BoxRecord& prompt : prompts)
            EXPECT_EQ(prompt.text, kPrompt4) << label;
        auto refusals = boxesOf(BoxRecord::Message);
        ASSERT_EQ(refusals.size(), c.answers.size() - 1) << label;
        for (const BoxRecord& refusal : refusals) {
            EXPECT_EQ(refusal.text, kInvalidName);
            EXPECT_EQ(refusal.kind, BoxKind::Plain);
            EXPECT_EQ(refusal.buttons, BoxButtons::Ok);
        }
        if (c.stored) {
            EXPECT_EQ(ReadHighscoreFile(aTyp(), 10), withEntry(table, 0, 4, {*c.stored, 75})) << label;
        } else {
            EXPECT_EQ(readBytes(aTyp()), before) << label;
            EXPECT_EQ(shownRows(), table) << label;
        }
    }
}

TEST_F(HighscoreForm, CancelLeavesTheBTypeFileAsItWas)
{
    const auto table = numberedEntries(50);
    for (bool atLaterPrompt : {false, true}) {
        support::dialogs().reset();
        WriteRecords(bTyp(), highscoreRecords(key, table));
        const std::string before = readBytes(bTyp());
        newForm();
        if (atLaterPrompt)
            support::dialogs().type("Abc").answer(BoxAnswer::Ok);
        support::dialogs().cancel();
        // 295 would enter height 3, but Cancel at the first prompt, or at a later one after a
        // refusal, must leave the file and the shown rows unchanged.
        show(2, 295, 3);
        EXPECT_EQ(readBytes(bTyp()), before) << atLaterPrompt;
        EXPECT_EQ(shownRows(), rowsOf(table, 3)) << atLaterPrompt;
    }
}

TEST_F(HighscoreForm, BTypeEntryAtHeightThreeRewritesOnlyThatHeight)
{
    const auto table = numberedEntries(50); // height 3: 300, 290, ... 210 points
    WriteRecords(bTyp(), highscoreRecords(key, table));
    const auto recordsBefore = ReadRecords(bTyp());
    support::dialogs().type("Anna");
    show(2, 295, 3);

    // At height 3, 295 beats row 2 (290 points), which is entry 21 of the whole table, and the
    // block's old tenth row (210) drops out.
    const auto expected = withEntry(table, 20, 2, {"Anna", 295});
    EXPECT_EQ(ReadHighscoreFile(bTyp(), 50), expected);
    EXPECT_EQ(shownRows(), rowsOf(expected, 3));
    EXPECT_EQ(labelText("LabelHeight"), "Height 3");
    EXPECT_EQ(labelText("LabelTyp"), "B-Type");
    const auto recordsAfter = ReadRecords(bTyp());
    ASSERT_EQ(recordsAfter.size(), 101u);
    for (size_t r = 0; r < 101; ++r) {
        // Entries 20 to 29 are records 41 to 60 (1 + 2 × 20 up to 2 + 2 × 29); the key record and
        // every other height must keep their exact bytes.
        if (r <= 40 || r > 60) {
            EXPECT_EQ(recordsAfter[r], recordsBefore[r]) << "record " << r;
        }
    }
}

TEST_F(HighscoreForm, HeightSelectorShowsHeightsOneToFiveAndIgnoresStepsBeyond)
{
    const auto table = numberedEntries(50);
    WriteRecords(bTyp(), highscoreRecords(key, table));
    show(2, 0, 1);
    EXPECT_TRUE(form->LabelHeight->isVisible());
    EXPECT_TRUE(form->UpDown1->isVisible());
    EXPECT_EQ(shownRows(), rowsOf(table, 1));

    // Stepping below height 1 is ignored, both in StartHeight and in the selector's position.
    form->UpDown1->step(-1);
    EXPECT_EQ(form->StartHeight, 1);
    EXPECT_EQ(form->UpDown1->position(), 1);
    for (int height = 2; height <= 5; ++height) {
        form->UpDown1->step(+1);
        EXPECT_EQ(form->StartHeight, height);
        EXPECT_EQ(labelText("LabelHeight"), "Height " + std::to_string(height));
        EXPECT_EQ(shownRows(), rowsOf(table, height));
    }
    // Stepping above height 5 is ignored as well.
    form->UpDown1->step(+1);
    EXPECT_EQ(form->StartHeight, 5);
    EXPECT_EQ(form->UpDown1->position(), 5);
    EXPECT_EQ(shownRows(), rowsOf(table, 5));
    // Viewing never writes.
    EXPECT_EQ(ReadRecords(bTyp()), highscoreRecords(key, table));
}

TEST_F(HighscoreForm, ResetEmptiesTheShownTypeAfterAYes)
{
    const struct {
        int type;
        int entries;
    } cases[] = {{1, 10}, {2, 50}};
    for (const auto& c : cases) {
        const std::string path = c.type == 1 ? aTyp() : bTyp();
        const std::string other = c.type == 1 ? bTyp() : aTyp();
        WriteRecords(path, highscoreRecords(key, numberedEntries(c.entries)));
        // The other type's file gets 60 minus this type's entry count, its right size, so it can
        // be shown unchanged afterwards.
        WriteRecords(other, highscoreRecords(key, numberedEntries(60 - c.entries)));
        const std::string before = readBytes(path);
        const std::string otherBefore = readBytes(other);
        support::dialogs().reset();
        newForm();
        show(c.type, 0, 3);

        // After a No, the file keeps its bytes.
        support::dialogs().answer(BoxAnswer::No);
        form->Button3Click();
        EXPECT_EQ(readBytes(path), before) << c.type;

        support::dialogs().answer(BoxAnswer::Yes);
        form->Button3Click();
        const auto reset = support::dialogs().boxes().back();
        EXPECT_EQ(reset.kind, BoxKind::Warning);
        EXPECT_EQ(reset.buttons, BoxButtons::YesNo);
        EXPECT_EQ(reset.text, "Reset this high-score table? All its entries will be deleted.");
        // Every height of a B-type table, not only the one shown.
        EXPECT_EQ(ReadHighscoreFile(path, c.entries),
                  std::vector<HighscoreEntry>(size_t(c.entries), {"<nobody>", 0})) << c.type;
        // The view is refilled with default rows right after the reset, with no reread by hand.
        EXPECT_EQ(shownRows(), std::vector<HighscoreEntry>(10, {"<nobody>", 0})) << c.type;
        EXPECT_EQ(readBytes(other), otherBefore) << c.type;
        form->close();
    }
}

TEST_F(HighscoreForm, DamagedFileShowsTheErrorBoxWritesNothingAndStillComesUp)
{
    const auto table = numberedEntries(10);
    auto good = highscoreRecords(key, table);
    auto pointsNotANumber = good;
    // Record 10 is row 5's points, so rows 1 to 4 are read and shown before the fault stops the
    // read.
    pointsNotANumber[10] = Kodieren("12x", key); // row 5
    auto unknownKey = good;
    unknownKey[0] = md5("1234");
    const struct {
        const char* fault;
        std::vector<std::string> records;
        int rowsShown;
        const char* message;
    } cases[] = {
        {"older file of 20 records", scrambledEntries(key, table), 0, "names no known key"},
        {"key record of an unknown key", unknownKey, 0, "names no known key"},
        {"points 12x", pointsNotANumber, 4, "'12x' is not a valid integer value"},
        {"last record missing", {good.begin(), good.end() - 1}, 9, "holds 20 records"},
    };
    for (const auto& c : cases) {
        support::dialogs().reset();
        WriteRecords(aTyp(), c.records);
        const std::string before = readBytes(aTyp());
        newForm();
        // The error box is expected before Show, since Show reports the read error itself and must
        // not throw.
        support::dialogs().expectError();
        // 55 falls between rows 5 and 6 of the intact table; no prompt may appear, because the
        // read failed.
        show(1, 55); // would take row 6 of the whole table

        EXPECT_THAT(support::dialogs().errors().at(0), ::testing::HasSubstr(c.message)) << c.fault;
        EXPECT_EQ(readBytes(aTyp()), before) << c.fault;
        EXPECT_TRUE(boxesOf(BoxRecord::Input).empty()) << c.fault;
        EXPECT_TRUE(form->isVisible()) << c.fault;
        EXPECT_FALSE(mainWindow.isEnabled()) << c.fault;
        // Rows read before the fault show their texts; the others keep theirs.
        const HighscoreEntry blank {"", -1};
        auto rows = shownRows();
        for (int n = 0; n < 10; ++n)
            EXPECT_EQ(rows[size_t(n)], n < c.rowsShown ? table[size_t(n)] : blank) << c.fault << ", row " << n + 1;
        form->close();
    }
}

TEST_F(HighscoreForm, UnreadableSettingsStopTheShowBeforeAnyEntry)
{
    // Three records are not a valid settings file, so Show stops with an error naming Settings.dat
    // before it reads or creates any table.
    WriteRecords(SettingsPath(folder), {"1", "1", "1"});
    support::dialogs().expectError();
    show(1, 55);
    EXPECT_THAT(support::dialogs().errors().at(0), ::testing::HasSubstr("Settings.dat"));
    EXPECT_FALSE(std::filesystem::exists(aTyp()));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(labelText("Button1"), "Close");
}

TEST_F(HighscoreForm, FailedWriteKeepsTheOldFileAndTheOldView)
{
    const auto table = numberedEntries(10);
    WriteRecords(aTyp(), highscoreRecords(key, table));
    const std::string before = readBytes(aTyp());

    // A file-size limit makes the write fail, even for root.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The limit is set inside the prompt, after the table has been read and before it is written.
    // 1000 bytes is less than the 5376 of an A-type file.
    support::dialogs().type("Anna", [&] {
        rlimit small = saved;
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
    });
    support::dialogs().expectError();
    show(1, 55);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    // The old file and the old rows must survive the failed write.
    EXPECT_EQ(readBytes(aTyp()), before);
    EXPECT_EQ(shownRows(), table);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(HighscoreForm, Screenshots)
{
    const std::vector<HighscoreEntry> aTable = {
        {"Wolfgang Amade", 48250}, {"J\xF6rg", 31075}, {"Anna", 20900}, {"  Kim  ", 12500},
        {"<b>Bold</b>", 8125}, {"WWWWWWWWWWWWWW", 4400}, {"Ola", 1025},
    };
    for (const std::string language : {"English", "Deutsch"}) {
        session().Language = language;
        std::vector<HighscoreEntry> a = aTable;
        // The default name depends on the current language, so the tables are rebuilt for each
        // language.
        a.resize(10, {DefaultEntryName(), 0});
        std::vector<HighscoreEntry> bTable(50, {DefaultEntryName(), 0});
        // Entries 20 to 22 are the first three rows of height 3, the height shown in the B-type
        // screenshot.
        bTable[20] = {"Henrike", 1987654};
        bTable[21] = {"Zo\xEB", 6250};
        bTable[22] = {"Gruber", 175};
        WriteRecords(aTyp(), highscoreRecords(key, a));
        WriteRecords(bTyp(), highscoreRecords(key, bTable));
        newForm();
        show(1, 0);
        support::screenshot(*form, "highscore-a-" + language);
        // The markup-like name shows up as plain text.
        EXPECT_EQ(labelText("Spieler5"), "<b>Bold</b>");
        form->close();
        show(2, 0, 3);
        support::screenshot(*form, "highscore-b3-" + language);
        form->close();
    }
}

} // namespace
