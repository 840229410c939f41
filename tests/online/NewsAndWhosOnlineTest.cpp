// The who's-online window, the news window with its fade, and the links of
// the news boxes.
#include "common/game/Config.h"
#include "online/NewsBox.h"
#include "online/NewsForm.h"
#include "online/WhosOnlineForm.h"
#include "platform/core/Text1252.h"
#include "tests/support/Support.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

// Delivers pending DeferredDelete events, so windows released with deleteLater are destroyed now
// and their QPointers turn null.
void flushReleases()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- who's online -----------------------------------------------------------------

struct WhosOnlineTest : ::testing::Test {
    TWhosOnline window;
    // The ini's WebHost becomes the host of the profile addresses; the destructor writes an empty
    // ini and reloads it so later tests do not inherit that host.
    WhosOnlineTest()
    {
        writeBytes(support::tempFolder() + "Brimfall.ini", "[General]\nWebHost=www.morvino.example:8080\n");
        LoadConfig(support::tempFolder());
    }
    ~WhosOnlineTest() override
    {
        writeBytes(support::tempFolder() + "Brimfall.ini", "");
        LoadConfig(support::tempFolder());
    }
};

TEST_F(WhosOnlineTest, IsATranslucentWindowWithItsCaptionAndAnEmptyList)
{
    EXPECT_EQ(window.windowTitle(), "Who's online?");
    // 200 / 255 is about 0.784, checked within 0.01.
    EXPECT_NEAR(window.windowOpacity(), 200 / 255.0, 0.01);
    EXPECT_EQ(window.ListBox1->count(), 0);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WhosOnlineTest, ShowsTheNamesInAlphabeticalOrderExactlyAsSent)
{
    // "Zed" after "cy" shows that case is ignored, since in byte order 'Z' precedes 'a'; "a b&c"
    // precedes "al" because a blank sorts before 'l'; a second SetNames replaces the whole list.
    window.SetNames({"bob", "al", "cy", "Zed", "\xE4rger", "a b&c"});
    EXPECT_EQ(window.Names(), (std::vector<std::string>{"a b&c", "al", "bob", "cy", "Zed", "\xE4rger"}));
    window.SetNames({"x"});
    EXPECT_EQ(window.Names(), std::vector<std::string>{"x"});
    window.ShowList();
    EXPECT_TRUE(window.isVisible());
    window.SetNames({"bob", "al", "cy", "Zed", "dora", "eve", "fay", "gus", "hal", "ida", "jo"});
    support::screenshot(window, "whos-online");
}

TEST_F(WhosOnlineTest, ADoubleClickOpensTheSelectedPlayersProfileEncoded)
{
    window.SetNames({"bob", "a b&c"});
    window.ShowList();
    // With nothing selected, a direct call opens nothing; the press and release then select item
    // 0, which is "a b&c" after sorting, and the blank and "&" reach the address as %20 and %26.
    window.ListBox1DblClick();
    EXPECT_TRUE(support::shell().calls.empty()) << "nothing selected";
    QListWidgetItem* item = window.ListBox1->item(0);
    const QRect place = window.ListBox1->visualItemRect(item);
    QTest::mousePress(window.ListBox1->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseRelease(window.ListBox1->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(window.ListBox1->viewport(), Qt::LeftButton, {}, place.center());
    ASSERT_EQ(support::shell().calls.size(), 1u);
    EXPECT_EQ(support::shell().calls[0].kind, support::RecordingShell::Call::Address);
    EXPECT_EQ(support::shell().calls[0].target, "http://www.morvino.example:8080/profiles.php?username=a%20b%26c");
}

TEST_F(WhosOnlineTest, ADoubleClickOnAnEmptyListDoesNothing)
{
    window.ShowList();
    // Neither a double click on an empty viewport nor a direct call opens anything.
    QTest::mouseDClick(window.ListBox1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    window.ListBox1DblClick();
    EXPECT_TRUE(support::shell().calls.empty());
}

// ---- the news window ----------------------------------------------------------------

struct NewsFormTest : ::testing::Test {
    // Each test starts with no news window, and the current one is destroyed here rather than left
    // to the next test.
    ~NewsFormTest() override
    {
        delete CurrentNewsWindow();
        flushReleases();
    }
    // The clock frees a released window as it runs: a window that is gone
    // reads as -1 and fails the comparison instead of being touched.
    static int alphaOf(const QPointer<TNewsForm>& news) { return news ? news->AlphaBlendValue : -1; }
};

TEST_F(NewsFormTest, ShowsTheHeadingAndTheTextAtTheTopLeftCornerAt240)
{
    // Two blocks are expected: a bold "News:" heading, then the server text with its address
    // detected as a link.
    QPointer<TNewsForm> news = ShowNewsWindow("Server maintenance on Sunday. Details: https://www.morvino.example/news");
    EXPECT_EQ(news->windowTitle(), "Brimfall News");
    EXPECT_TRUE(news->isVisible());
    EXPECT_EQ(news->AlphaBlendValue, 240);
    EXPECT_EQ(news->pos(), QPoint(0, 0));
    const QTextDocument* document = news->RichEdit1->document();
    ASSERT_EQ(document->blockCount(), 2);
    EXPECT_EQ(document->firstBlock().text(), "News:");
    // Bold is accepted on either the block's own format or its first fragment.
    EXPECT_TRUE(document->firstBlock().charFormat().fontWeight() == QFont::Bold ||
                document->firstBlock().begin().fragment().charFormat().fontWeight() == QFont::Bold);
    EXPECT_EQ(document->lastBlock().text(), "Server maintenance on Sunday. Details: https://www.morvino.example/news");
    EXPECT_EQ(news->RichEdit1->Links(), std::vector<std::string>{"https://www.morvino.example/news"});
    support::screenshot(*news, "news-window");
}

TEST_F(NewsFormTest, FadesOutAfterEightSecondsAndIsReleasedAbout9200MsAfterItCame)
{
    QPointer<TNewsForm> news = ShowNewsWindow("Hello");
    // Trace: 8000 ms of full alpha, then a tick every 50 ms taking off 10; the first tick at 8000
    // gives 230, and 23 more (1150 ms) reach 0 at 9150, which is the 24th tick.
    support::clock().advance(7999);
    EXPECT_EQ(alphaOf(news), 240);
    support::clock().advance(1);
    EXPECT_EQ(alphaOf(news), 230);
    support::clock().advance(50 * 23);
    EXPECT_EQ(alphaOf(news), 0) << "the 24th tick";
    EXPECT_TRUE(news && news->isVisible());
    // At 9199 ms the window still exists; the 25th tick at 9200 releases it.
    support::clock().advance(49);
    flushReleases();
    ASSERT_TRUE(news);
    support::clock().advance(1);
    flushReleases();
    EXPECT_FALSE(news) << "released on the 25th tick, at 9200 ms";
    EXPECT_EQ(CurrentNewsWindow(), nullptr);
}

TEST_F(NewsFormTest, UnderAnotherTimingTheClockFreesTheFadedWindowAsItRuns)
{
    QPointer<TNewsForm> news = ShowNewsWindow("Hello");
    // With a 5000 ms wait the 24th tick falls at 6150 and the 25th at 6200 frees the window, with
    // no flush from the test.
    news->Timer1.setInterval(5000);
    support::clock().advance(5000 + 23 * 50);
    EXPECT_EQ(alphaOf(news), 0) << "the 24th tick";
    support::clock().advance(50);
    EXPECT_FALSE(news) << "freed without a flush of the test's own";
    EXPECT_EQ(alphaOf(news), -1);
    EXPECT_EQ(CurrentNewsWindow(), nullptr);
}

TEST_F(NewsFormTest, ASecondNewsReplacesTheFirstAndStartsAgainAt240)
{
    QPointer<TNewsForm> first = ShowNewsWindow("one");
    // The first window is mid-fade at 8500 ms; the second replaces it, the first is released, and
    // the second keeps 240 for its own full 8000 ms wait.
    support::clock().advance(8500);
    QPointer<TNewsForm> second = ShowNewsWindow("two");
    flushReleases();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(CurrentNewsWindow(), second.data());
    EXPECT_EQ(alphaOf(second), 240);
    support::clock().advance(7999);
    EXPECT_EQ(alphaOf(second), 240);
}

TEST_F(NewsFormTest, TheCloseBoxReleasesItAtOnce)
{
    QPointer<TNewsForm> news = ShowNewsWindow("bye");
    // Closing releases the window at once and clears the current-window reference.
    news->close();
    flushReleases();
    EXPECT_FALSE(news);
    EXPECT_EQ(CurrentNewsWindow(), nullptr);
}

// ---- links in the news boxes ---------------------------------------------------------------

struct NewsBoxTest : ::testing::Test {
    QWidget window;
    // The box is a child of the fixture's window and is created with it for each test.
    NewsBox* box = new NewsBox(&window, "RichEdit1", 0x3A3A3A, 16);
    NewsBoxTest()
    {
        window.resize(400, 300);
        box->setGeometry(0, 0, 400, 300);
        window.show();
    }
    // The viewport point at the middle of the text's characters from..to.
    QPoint pointOf(int from, int length)
    {
        QTextCursor cursor(box->document());
        cursor.setPosition(from);
        const QRect left = box->cursorRect(cursor);
        cursor.setPosition(from + length);
        const QRect right = box->cursorRect(cursor);
        return QPoint((left.left() + right.left()) / 2, left.center().y());
    }
    void pressAt(const QPoint& point) { QTest::mousePress(box->viewport(), Qt::LeftButton, {}, point); }
};

TEST_F(NewsBoxTest, AClickOnALinkOpensItAndAClickElsewhereOpensNothing)
{
    box->EnableLinkDetection();
    const std::string text = "Read www.morvino.example now or http://a.example/x";
    box->SetNewsText(text);
    // Characters 1 to 3 are plain text; 5 to 19 are the nineteen characters of the www address,
    // which opens as written, without an added scheme.
    pressAt(pointOf(1, 3));
    EXPECT_TRUE(support::shell().calls.empty());
    pressAt(pointOf(5, 19));
    pressAt(pointOf(int(text.find("http")), 20));
    ASSERT_EQ(support::shell().calls.size(), 2u);
    EXPECT_EQ(support::shell().calls[0].target, "www.morvino.example");
    EXPECT_EQ(support::shell().calls[1].target, "http://a.example/x");
}

TEST_F(NewsBoxTest, TextIsNeverMarkupAndOtherSchemesAreNoLinks)
{
    box->EnableLinkDetection();
    // Markup is shown as literal text, and file: and javascript: are not taken as links.
    box->SetNewsText("<a href=\"file:///etc/passwd\">click</a> javascript:alert(1) <b>x</b>");
    EXPECT_EQ(box->toPlainText(), "<a href=\"file:///etc/passwd\">click</a> javascript:alert(1) <b>x</b>");
    EXPECT_TRUE(box->Links().empty());
    // Clicks every 6 px along the first line, from x = 2 to 386, must all open nothing.
    for (int x = 2; x < 390; x += 6)
        pressAt(QPoint(x, pointOf(0, 1).y()));
    EXPECT_TRUE(support::shell().calls.empty());
}

TEST_F(NewsBoxTest, WithoutLinkDetectionAddressesStayPlainText)
{
    // Without EnableLinkDetection even a www address stays plain text.
    box->SetNewsText("www.morvino.example");
    EXPECT_TRUE(box->Links().empty());
    pressAt(pointOf(3, 10));
    EXPECT_TRUE(support::shell().calls.empty());
}

TEST_F(NewsBoxTest, ALineBreakOfTheServerStartsANewParagraph)
{
    // A bare CR and a CR LF each start a paragraph, giving three blocks.
    box->SetNewsText("one\rtwo\r\nthree");
    EXPECT_EQ(box->document()->blockCount(), 3);
}

} // namespace
