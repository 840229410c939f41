// The real boxes, briefly: what they show of a text.
#include "platform/QtDialogs.h"
#include "platform/core/Text1252.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs inspect on the modal box once it is open, then closes it.
void whenOpen(std::function<void(QWidget& box)> inspect)
{
    // A zero single-shot fires only once the box's modal loop runs, because inputBox and
    // messageBox block; reject() closes the box so the call returns.
    QTimer::singleShot(0, [inspect] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        inspect(*box);
        static_cast<QDialog*>(box)->reject();
    });
}

TEST(QtDialogs, BoxesShowMarkupInTheirTextsAsPlainText)
{
    const std::string markup = "<b>Anna</b> & <i>Ben</i>";
    platform::QtDialogs dialogs;
    for (const bool inputBox : {true, false}) {
        SCOPED_TRACE(inputBox ? "input box" : "message box");
        bool seen = false;
        whenOpen([&](QWidget& box) {
            for (QLabel* label : box.findChildren<QLabel*>()) {
                // Only labels showing exactly the text are checked; seen requires that at least
                // one exists.
                if (label->text() != platform::toQString(markup))
                    continue;
                seen = true;
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
        });
        // A rejected input box returns an empty string.
        if (inputBox)
            EXPECT_EQ(dialogs.inputBox("Highscore", markup, ""), "");
        else
            dialogs.messageBox(platform::BoxKind::Plain, markup, platform::BoxButtons::Ok, "");
        EXPECT_TRUE(seen) << "no label shows the text";
    }
}

} // namespace
