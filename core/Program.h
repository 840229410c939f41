#pragma once
// The program's start: one running copy per user, then the windows that
// live for the whole run, created in their fixed order (the hidden ones when
// they are first needed) and wired to each other. main() adds only the
// application object and the message loop.
#include "common/files/Folders.h"
#include "platform/core/SingleInstance.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class TMainForm;
class THighscore;
class TSettings;
class TMail;
class TRegistration;
class QWidget;
class TOnline;
class TWhosOnline;

class GameWindows {
public:
    // programFolder: where the installation lies (tests give their own).
    explicit GameWindows(std::function<std::string()> programFolder = ExecutableFolder);
    ~GameWindows();
    GameWindows(const GameWindows&) = delete;
    GameWindows& operator=(const GameWindows&) = delete;

    TMainForm& MainForm() { return *MainForm_; }
    // The other five are made, all together and in their order, the first
    // time one of them is asked for.
    THighscore& Highscore();
    TSettings& Settings();
    // The online window, made on demand, reaches these two as its
    // MailLink and RegistrationLink and hands itself to them while it
    // exists (online/session/OnlineLinks.h).
    TMail& Mail();
    TRegistration& Registration();
    TWhosOnline& WhosOnline();
    // Whether they have been made yet.
    bool OtherWindowsMade() const { return Highscore_ != nullptr; }
    // The online window while one exists.
    TOnline* Online() const;

    // Centred on the screen; the first showing runs the main window's FormShow.
    void ShowMainForm();

private:
    void makeOtherWindows();

    std::unique_ptr<TMainForm> MainForm_;
    std::unique_ptr<THighscore> Highscore_;
    std::unique_ptr<TSettings> Settings_;
    std::unique_ptr<TMail> Mail_;
    std::unique_ptr<TRegistration> Registration_;
    std::unique_ptr<TWhosOnline> WhosOnline_;
    QPointer<QWidget> Online_;
};

// Takes the lock "MorvinoBrimfall". When another copy holds it, shows
// "Brimfall is already running." and returns false: the program ends with
// nothing else started. A lock that cannot be tried at all lets the game start.
bool SingleInstanceStep(platform::SingleInstance& lock,
                        const QString& lockFolder = platform::SingleInstance::defaultFolder());

// Everything before the message loop: the single-instance step, the
// application's title and fonts, the windows, the main window shown.
// Null when another copy runs.
std::unique_ptr<GameWindows> StartProgram(platform::SingleInstance& lock,
                                          const QString& lockFolder = platform::SingleInstance::defaultFolder(),
                                          std::function<std::string()> programFolder = ExecutableFolder);
