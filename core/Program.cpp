#include "core/Program.h"

#include "core/MainForm.h"
#include "core/SettingsForm.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

GameWindows::GameWindows(std::function<std::string()> programFolder)
{
    // The order of creation: the main window first, it sets up the folders
    // and the language every other window reads.
    MainForm_ = std::make_unique<TMainForm>(std::move(programFolder));
    Settings_ = std::make_unique<TSettings>(*MainForm_);

    QPointer<TSettings> settings = Settings_.get();
    MainForm_->ShowSettings = [settings] {
        if (settings)
            settings->show();
    };
}

GameWindows::~GameWindows()
{
    // The settings window refers to the main window: it goes first.
    Settings_.reset();
    MainForm_.reset();
}

void GameWindows::ShowMainForm()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        MainForm_->move(area.center() - QPoint(MainForm_->width() / 2, MainForm_->height() / 2));
    }
    MainForm_->show();
}

bool SingleInstanceStep(platform::SingleInstance& lock, const QString& lockFolder)
{
    if (lock.acquire("MorvinoBrimfall", lockFolder) != platform::InstanceLock::AlreadyRunning)
        return true;
    platform::ShowMessage("Brimfall is already running.");
    return false;
}

std::unique_ptr<GameWindows> StartProgram(platform::SingleInstance& lock, const QString& lockFolder,
                                          std::function<std::string()> programFolder)
{
    if (!SingleInstanceStep(lock, lockFolder))
        return nullptr;
    platform::setApplicationTitle("Brimfall");
    platform::loadFonts();
    auto windows = std::make_unique<GameWindows>(std::move(programFolder));
    windows->ShowMainForm();
    return windows;
}
