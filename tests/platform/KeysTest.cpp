/*
 * Checks virtualKey, which maps Qt key codes to virtual key codes, and KeyPreview, which is
 * attached to a window and sees its keys before the focused control does. KeyPreview takes a down
 * handler that may change the code through its reference, an up handler, an optional predicate
 * that keeps a key from the control, and an optional callback for typed characters. The tests send
 * presses and compare the handlers' log with what the control received.
 */
#include "platform/Keys.h"
#include "tests/support/Support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(Keys, QtKeysMapToVirtualKeyCodes)
{
    // Each pair is a Qt key and the code virtualKey must return for it; Key_unknown gives 0.
    const std::pair<int, int> table[] = {
        {Qt::Key_Left, 37}, {Qt::Key_Up, 38},   {Qt::Key_Right, 39}, {Qt::Key_Down, 40},
        {Qt::Key_Space, 32}, {Qt::Key_Pause, 19}, {Qt::Key_P, 80},    {Qt::Key_Alt, 18},
        {Qt::Key_F10, 121}, {Qt::Key_F8, 119},  {Qt::Key_F9, 120},   {Qt::Key_Return, 13},
        {Qt::Key_A, 65},    {Qt::Key_5, 53},    {Qt::Key_unknown, 0},
    };
    for (auto [qt, vk] : table)
        EXPECT_EQ(platform::virtualKey(qt), vk) << "Qt key " << qt;
}

struct PreviewFixture : ::testing::Test {
    QWidget form;
    QLineEdit* edit = new QLineEdit(&form);
    std::vector<std::string> seen;
    // Both handlers log each code; the down handler sets code 18 to 0 to swallow it.
    platform::KeyPreview preview{&form,
                                 [this](int& key) {
                                     seen.push_back("down " + std::to_string(key));
                                     if (key == 18)
                                         key = 0;
                                 },
                                 [this](int& key) { seen.push_back("up " + std::to_string(key)); }};
};

TEST_F(PreviewFixture, TheFormSeesAKeyOnceBeforeTheFocusedControl)
{
    form.show();
    form.activateWindow();
    edit->setFocus();
    support::pressKey(form, Qt::Key_Left);
    support::releaseKey(form, Qt::Key_Left);
    // With the edit focused, the form still sees exactly one down and one up.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 37", "up 37"}));
}

TEST_F(PreviewFixture, AutoRepeatReleasesAreDroppedAndRepeatedPressesPass)
{
    support::pressKey(form, Qt::Key_Down);
    support::releaseKey(form, Qt::Key_Down, true);
    support::pressKey(form, Qt::Key_Down, true);
    support::releaseKey(form, Qt::Key_Down);
    // The autorepeat release is dropped, while the repeated press passes as a second down.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 40", "down 40", "up 40"}));
}

TEST_F(PreviewFixture, ASwallowedKeyNeverReachesTheControl)
{
    form.show();
    form.activateWindow();
    edit->setFocus();
    support::pressKey(form, Qt::Key_Alt);
    support::pressKey(form, Qt::Key_A);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 18", "down 65"}));
}

} // namespace

namespace {

// A control that counts the keys it gets.
struct CountingEdit : QLineEdit {
    using QLineEdit::QLineEdit;
    int keys = 0;
    void keyPressEvent(QKeyEvent* e) override
    {
        ++keys;
        QLineEdit::keyPressEvent(e);
    }
};

TEST(KeyPreviewKeeps, KeptKeysAndEveryKeyForAHiddenControlGoNoFurtherThanTheWindow)
{
    QWidget form;
    auto* edit = new CountingEdit(&form);
    bool gameOn = true;
    int seen = 0;
    // The up handler is empty; the fourth argument decides, key by key, whether a key is kept from
    // the control.
    platform::KeyPreview preview{&form, [&](int&) { ++seen; }, {},
                                 [&](int key) { return gameOn && platform::isGameKey(key); }};
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    support::pressKey(form, Qt::Key_Left);
    support::pressKey(form, Qt::Key_Space);
    // Left and Space are game keys and the game is on, so neither reaches the edit.
    EXPECT_EQ(edit->keys, 0) << "the game's keys while it runs";
    support::pressKey(form, Qt::Key_A);
    EXPECT_EQ(edit->keys, 1) << "a key the game does not use";
    gameOn = false;
    support::pressKey(form, Qt::Key_Left);
    EXPECT_EQ(edit->keys, 2) << "no game, no keeping";

    edit->hide(); // keeps the focus: nothing else can take it
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // These keys go to a hidden but focused control, and none of them reach it.
    for (int qtKey : {Qt::Key_Left, Qt::Key_A, Qt::Key_PageUp, Qt::Key_F35})
        support::pressKey(form, qtKey);
    EXPECT_EQ(edit->keys, 2) << "a hidden control";
    // seen is 4 from the earlier presses plus 3 of these four: one key here has no code, so the
    // down handler is not called for it.
    EXPECT_EQ(seen, 7) << "the window saw every key with a code";
}

} // namespace

namespace {

TEST(KeyPreviewTyped, TypedCharactersFollowTheirKeyAndAKeptPressTypesForTheWindowOnly)
{
    QWidget form;
    auto* edit = new CountingEdit(&form);
    bool gameOn = true;
    std::string order;
    // The keep predicate ignores the key and keeps everything while gameOn; the fifth callback
    // receives typed characters.
    platform::KeyPreview preview{&form, [&](int& key) { order += "down" + std::to_string(key) + " "; }, {},
                                 [&](int) { return gameOn; },
                                 [&](char c) { order += std::string("typed ") + c + " "; }};
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_A, Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_Exclam, Qt::NoModifier); // no key code: typed only
    // Each typed character follows its key's down; Exclam has no key code, so only its character
    // is logged.
    EXPECT_EQ(order, "down65 typed a typed ! ");
    EXPECT_EQ(edit->text(), "") << "kept while the game runs";

    gameOn = false;
    order.clear();
    QTest::keyClicks(edit, "b!");
    EXPECT_EQ(order, "down66 typed b typed ! ");
    // With the game off, the same log appears, and the edit also gets the text.
    EXPECT_EQ(edit->text(), "b!") << "not kept: the control gets them too";
}

} // namespace
