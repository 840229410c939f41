#include "lan/NetworkGame.h"
#include "common/FormLook.h"
#include "common/LabelButton.h"
#include "common/Session.h"
#include "common/SettingsFile.h"
#include "platform/Guard.h"
#include "platform/Keys.h"
#include "platform/Text1252.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

// Every key of the window goes to the match first and no further: the
// window holds no control that takes keys, and a key the match uses must
// never move anything else.
class TNetworkGame::Keys : public QObject {
public:
    Keys(TNetworkGame& form) : form_(form) { qApp->installEventFilter(this); }
    ~Keys() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &form_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyRelease) {
            if (!key->isAutoRepeat())
                form_.Match.KeyUp(platform::virtualKey(key->key()));
            return true;
        }
        QPointer<TNetworkGame> alive(&form_);
        int vk = platform::virtualKey(key->key());
        if (vk != 0)
            form_.Match.KeyDown(vk);
        const std::string typed = platform::from1252QString(key->text());
        for (char c : typed) {
            if (!alive)
                break;
            form_.Match.KeyPress(c);
        }
        return true;
    }

private:
    TNetworkGame& form_;
};

TNetworkGame::TNetworkGame(MainWindowLink& mainWindow, LanEndpoint endpoint, RandomSource& random)
    : Match(mainWindow, endpoint, random)
{
    setObjectName("NetworkGame");
    look::setupWindow(this, "Brimfall Multiplayer", MatchLayout::ClientWidth, MatchLayout::ClientHeight,
                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFocusPolicy(Qt::StrongFocus);
    Controls_ = std::make_unique<MatchControls>(*this, Match);
    Controls_->OnMenuClick = [this] { Match.MenuButtonClick(); };
    Controls_->OnExitClick = [this] { ExitButtonClick(); };
    Controls_->OnStatusImageClick = [this](int image) { Match.StatusImageClick(image); };
    keys_ = std::make_unique<Keys>(*this);

    Match.ReleaseWindow = [this] {
        hide();
        deleteLater();
    };
    Match.OpenMirrorWindow = [this] { OpenOpponentsField(); };
    Match.MirrorCells = [this]() -> OpponentWell* {
        TOpponentsField* field = OpponentsField();
        return field ? &field->Cells : nullptr;
    };
    Match.ReleaseMirror = [this] { ReleaseOpponentsField(); };

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // A step that fails (an unreadable settings file) stops the rest of it;
    // the window still comes up.
    platform::guarded([this] { FormCreate(); });
}

TNetworkGame::~TNetworkGame()
{
    keys_.reset();
    if (opponentsField_)
        delete opponentsField_.data();
}

void TNetworkGame::FormCreate()
{
    Match.Well.CellSize =
        (MatchLayout::ClientWidth - MatchLayout::PanelWidth - MatchLayout::BarWidth) / MatchWell::Columns;
    Match.Screen.GegnerHeight = MatchWell::Rows * Match.Well.CellSize;
    Match.SpaceDropOn = true;
    Controls_->Sync();
    const SettingsReading settings = ReadSettings(session().UserDataFolder, SettingsRecord::AllowField);
    Match.Well.Sounds.SoundsOn = settings.On(SettingsRecord::PlaySounds);
    Match.Well.Sounds.LinekillSoundsOn = settings.On(SettingsRecord::PlayLinekillSounds);
    Match.ChatOn = settings.On(SettingsRecord::Chat);
    Match.Well.ShowFieldOn = settings.On(SettingsRecord::ShowField);
    Match.Well.AllowFieldOn = settings.On(SettingsRecord::AllowField);
    Controls_->Sync();
}

void TNetworkGame::FormShow()
{
    Controls_->Captions();
    if (!Match.Ending())
        Match.Screen.StatusText = LangText("NGConnecting");
    Controls_->Sync();
}

void TNetworkGame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        platform::guarded([this] { FormShow(); });
    activateWindow();
    setFocus();
}

void TNetworkGame::ExitButtonClick()
{
    close();
}

void TNetworkGame::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    if (!Match.FormCloseQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    Match.FormClose();
}

TOpponentsField* TNetworkGame::OpponentsField() const
{
    return opponentsField_ && !opponentsField_->Released() ? opponentsField_.data() : nullptr;
}

void TNetworkGame::OpenOpponentsField()
{
    auto* field = new TOpponentsField(*this, false);
    opponentsField_ = field;
    // Placed once shown, when the window system has given it its frame.
    field->show();
    field->PlaceBeside(*this);
}

void TNetworkGame::ReleaseOpponentsField()
{
    if (opponentsField_)
        opponentsField_->Release();
    opponentsField_ = nullptr;
}

void TNetworkGame::OpponentsFieldClosed()
{
    Match.OpponentsFieldClosed();
}
