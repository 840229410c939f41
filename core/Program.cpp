#include "core/Program.h"

#include "core/MainForm.h"
#include "core/SettingsForm.h"
#include "highscore/HighscoreForm.h"
#include "online/Mail.h"
#include "online/NewsForm.h"
#include "online/OnlineForm.h"
#include "online/Registration.h"
#include "online/WhosOnlineForm.h"
#include "platform/Application.h"
#include "platform/WindowManagerHints.h"
#include "platform/Resources.h"
#include "platform/core/Dialogs.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>

GameWindows::GameWindows(std::function<std::string()> programFolder)
{
    // The order of creation: the main window first, it sets up the folders
    // and the language every other window reads.
    MainForm_ = std::make_unique<TMainForm>(std::move(programFolder));
    MainForm_->OpenOnline = [this] {
        makeOtherWindows();
        OnlineNeighbours online;
        online.Main = MainForm_.get();
        online.Registration = Registration_.get();
        online.Mail = Mail_.get();
        online.WhosOnline = WhosOnline_.get();
        Online_ = OpenOnlineWindow(online);
        // The online window is disabled while the mail window shows.
        platform::askWindowManager(Mail_.get(), Online_.data());
    };
    MainForm_->ShowHighscore = [this](int type, int32_t newScore, int startHeight) {
        THighscore& highscore = Highscore();
        highscore.HighscoreType = type;
        highscore.NewScore = newScore;
        if (startHeight != 0)
            highscore.StartHeight = startHeight;
        highscore.Show();
    };
    MainForm_->ShowSettings = [this] { Settings().show(); };
}

void GameWindows::makeOtherWindows()
{
    // The other windows that live for the whole run, in their order. Hidden
    // until they are asked for, they are made the first time one of them is,
    // so that the start shows the main window without them.
    if (Highscore_)
        return;
    // Not a child of the main window: that one is disabled while this shows.
    Highscore_ = std::make_unique<THighscore>();
    Highscore_->MainWindow = MainForm_.get();
    // The upload's "NEWS" shows in the news window.
    Highscore_->ShowNews = [](const std::string& newsText) { ShowNewsWindow(newsText); };
    Settings_ = std::make_unique<TSettings>(*MainForm_);
    Mail_ = std::make_unique<TMail>(MainForm_.get());
    Registration_ = std::make_unique<TRegistration>();
    WhosOnline_ = std::make_unique<TWhosOnline>();
}

THighscore& GameWindows::Highscore()
{
    makeOtherWindows();
    return *Highscore_;
}

TSettings& GameWindows::Settings()
{
    makeOtherWindows();
    return *Settings_;
}

TMail& GameWindows::Mail()
{
    makeOtherWindows();
    return *Mail_;
}

TRegistration& GameWindows::Registration()
{
    makeOtherWindows();
    return *Registration_;
}

TWhosOnline& GameWindows::WhosOnline()
{
    makeOtherWindows();
    return *WhosOnline_;
}

GameWindows::~GameWindows()
{
    // The other windows refer to the main window: they go first.
    delete Online_.data();
    delete CurrentNewsWindow();
    WhosOnline_.reset();
    Registration_.reset();
    Mail_.reset();
    Settings_.reset();
    Highscore_.reset();
    MainForm_.reset();
}

TOnline* GameWindows::Online() const
{
    return static_cast<TOnline*>(Online_.data());
}

void GameWindows::ShowMainForm()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // Right after a switch of the screen mode the desktop may not have
        // told its new free area yet: then the whole screen, where it fits.
        const QRect whole = screen->geometry();
        const QSize size = MainForm_->size();
        if ((area.width() < size.width() || area.height() < size.height()) && whole.width() >= size.width() &&
            whole.height() >= size.height())
            area = whole;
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
    // Every window of the game carries the program's icon. Its picture is
    // read once the main window is on its way to the screen, so that the
    // start does not wait for it, and kept small: window managers show it
    // in title bars and task bars.
    QTimer::singleShot(0, [] {
        QGuiApplication::setWindowIcon(QIcon(
            platform::iconResource("Brimfall").scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });
    return windows;
}
