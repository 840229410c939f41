/*
 * Saves a grab of a window as a PNG in the screenshot folder, and fails the test when the file
 * cannot be written.
 */
#include "tests/support/Screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

namespace support {

void screenshot(QWidget& window, const std::string& name)
{
    QDir().mkpath(BRIMFALL_SCREENSHOT_DIR);
    // Pending events run first, so changes made just before the call show in the grab.
    QCoreApplication::processEvents();
    QPixmap shot = window.grab();
    QString path = QString(BRIMFALL_SCREENSHOT_DIR) + "/" + QString::fromStdString(name) + ".png";
    EXPECT_TRUE(shot.save(path)) << "could not write " << path.toStdString();
}

} // namespace support
