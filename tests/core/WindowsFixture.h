#pragma once
// The program's windows built as at start, over a program folder of the
// test's own (the shipped language files, a Brimfall.ini) and a fresh user
// data folder.
#include "common/look/LabelButton.h"
#include "common/game/Session.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/SettingsForm.h"
#include "tests/support/Support.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline const std::vector<std::string> kDefaultSettings = {"1", "1", "1", "0", "1", "0", "0", "English"};

inline void click(LabelButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

struct WindowsTest : ::testing::Test {
    std::string programFolder = support::tempFolder() + "program/";
    std::string userData = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                               .toStdString()
        + "/Brimfall/";
    std::unique_ptr<GameWindows> windows;

    WindowsTest()
    {
        const std::string source = std::string(BRIMFALL_SOURCE_DIR) + "/data/lang/";
        for (const char* language : {"English.lng", "Deutsch.lng"})
            writeBytes(programFolder + "lang/" + language, readBytes(source + language));
        writeIni("[General]\nWebHost=www.morvino.example\n");
        // Each case starts without the files an earlier one left, and with
        // draws of its own.
        fs::remove_all(userData);
        session() = Session{};
        gameRandom() = RandomSource{};
        gameRandom().fix(11);
    }
    ~WindowsTest() override
    {
        windows.reset();
        fs::remove_all(userData);
    }

    void writeIni(const std::string& text) { writeBytes(programFolder + "Brimfall.ini", text); }
    std::string settingsPath() const { return userData + "Settings.dat"; }
    void writeSettings(const std::vector<std::string>& records) { writeBytes(settingsPath(), recordBytes(records)); }

    // The windows as the program creates them, the main window not yet shown.
    GameWindows& create()
    {
        windows = std::make_unique<GameWindows>([this] { return programFolder; });
        return *windows;
    }
    // ... and shown, as at the start of the message loop.
    GameWindows& start()
    {
        create();
        windows->ShowMainForm();
        QApplication::setActiveWindow(&main());
        return *windows;
    }
    TMainForm& main() { return windows->MainForm(); }
    TSettings& settings() { return windows->Settings(); }

    const std::vector<std::string>& commands() const { return support::audio().log->commands; }
    std::string track(const std::string& name) const { return programFolder + name; }
};
