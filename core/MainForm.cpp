#include "core/MainForm.h"
#include "common/look/FormLook.h"
#include "common/look/GroupFrame.h"

#include "common/game/Config.h"
#include "common/look/LabelButton.h"
#include "common/files/RecordFile.h"
#include "common/game/Session.h"
#include "common/files/SettingsFile.h"
#include "core/Migration.h"
#include "core/SinglePlayerView.h"
#include "core/engine/WellLayout.h"
#include "lan/LanLobby.h"
#include "platform/Application.h"
#include "platform/core/Dialogs.h"
#include "platform/DisplayModes.h"
#include "platform/core/Guard.h"
#include "platform/Keys.h"
#include "platform/Resources.h"
#include "platform/core/Shell.h"
#include "platform/core/Text1252.h"
#include "quilmar/Quilmar.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QWindowStateChangeEvent>

namespace {

constexpr QRgb Blue = 0x0000FF;
constexpr QRgb Green = 0x008000;
constexpr QRgb MoneyGreen = 0xC0DCC0;
constexpr QRgb Gray = 0x808080;
using look::White;
constexpr QRgb ButtonFace = 0xF0F0F0;

// Our own line in the bottom-left corner.
const char* const kCreditLine = "by Morvino";

using look::setColors;

QGroupBox* groupBox(QWidget* parent, const char* name, QRect bounds)
{
    auto* box = new GroupFrame(parent);
    box->setObjectName(name);
    box->setGeometry(bounds);
    box->setFont(platform::appFont(11));
    setColors(box, White);
    // Opaque: the options cover the Call Website button below them.
    box->setAutoFillBackground(true);
    box->hide();
    return box;
}

// A spin edit changed only by its arrows: the number cannot be typed over.
class SpinEdit : public QSpinBox {
public:
    SpinEdit(QWidget* parent, const char* name, QRect bounds, int maximum) : QSpinBox(parent)
    {
        setObjectName(name);
        setGeometry(bounds);
        setRange(1, maximum);
        setValue(1);
        setFont(platform::appFont(19));
        QPalette p = palette();
        p.setColor(QPalette::Base, QColor::fromRgb(Gray));
        p.setColor(QPalette::Text, QColor::fromRgb(White));
        // The arrows as the system draws them, dark on light.
        p.setColor(QPalette::Button, QColor::fromRgb(ButtonFace));
        p.setColor(QPalette::ButtonText, QColor::fromRgb(0x000000));
        p.setColor(QPalette::WindowText, QColor::fromRgb(0x000000));
        setPalette(p);
        lineEdit()->setReadOnly(true);
        setContextMenuPolicy(Qt::NoContextMenu);
    }
};

} // namespace

TMainForm::TMainForm(std::function<std::string()> programFolder) : programFolder_(std::move(programFolder))
{
    setObjectName("MainForm");
    look::setupWindow(this, "Morvino Brimfall", ClientWidth, ClientHeight,
                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    createControls();
    View_ = std::make_unique<SinglePlayerView>(*this, Game);
    View_->OnMenuVisible = [this](bool visible) { SetMenuVisible(visible); };
    wireGame();
    // The window sees every key before its controls do.
    // While a game is on screen its keys go no further: not to the hidden
    // options, whose level or type they would change for the next game.
    keys_ = std::make_unique<platform::KeyPreview>(
        this, [this](int& key) { Game.FormKeyDown(key); }, [this](int& key) { Game.FormKeyUp(key); },
        [this](int key) { return Game.Screen.PanelVisible && platform::isGameKey(key); });

    // A step that fails stops the rest of it; the window still comes up.
    platform::guarded([this] { FormCreate(); });
}

TMainForm::~TMainForm() = default;

LabelButton* TMainForm::button(QWidget* parent, const char* name, const char* image, QRect bounds, int textHeight,
                               void (TMainForm::*handler)())
{
    auto* b = new LabelButton(parent, name, image, bounds, textHeight);
    if (handler)
        b->OnClick = [this, handler] { (this->*handler)(); };
    return b;
}

void TMainForm::createControls()
{
    // In the layout's order, which is also the stacking order.
    Label1 = look::makeLabel(this, "Label1", {8, 64, 385, 89}, 80, Blue, Qt::AlignHCenter | Qt::AlignTop, true);
    Label1->setText("Brimfall");
    Label11 = look::makeLabel(this, "Label11", {99, 48, 204, 33}, 27, Green, Qt::AlignHCenter | Qt::AlignTop);
    Label11->setText("Morvino");
    Button13 = button(this, "Button13", "Image17", {8, 8, 113, 33}, 16, &TMainForm::Button13Click);
    Button1 = button(this, "Button1", "Image2", {24, 160, 169, 49}, 27, &TMainForm::Button1Click);
    Button2 = button(this, "Button2", "Image3", {208, 160, 169, 49}, 27, &TMainForm::Button2Click);
    Button4 = button(this, "Button4", "Image10", {24, 224, 169, 49}, 19, &TMainForm::Button4Click);
    Button5 = button(this, "Button5", "Image11", {208, 224, 169, 49}, 19, &TMainForm::Button5Click);
    Button14 = button(this, "Button14", "Image18", {120, 288, 169, 41}, 19, &TMainForm::Button14Click);

    // The options' controls and the lobby are made the first time they are
    // needed (makeOptionControls, Lobby()): hidden until then, they keep
    // their set-up, the spin boxes' and the address field's above all, off
    // the start.
    GroupBox1 = groupBox(this, "GroupBox1", {24, 288, 353, 105});
    GroupBox2 = groupBox(this, "GroupBox2", {24, 288, 353, 105});
    Button9 = button(GroupBox2, "Button9", "Image8", {16, 32, 153, 49}, 21, &TMainForm::Button9Click);
    Button10 = button(GroupBox2, "Button10", "Image9", {184, 32, 153, 49}, 21, &TMainForm::Button10Click);
    Button10->setCaption("Online");
    GroupBox3 = groupBox(this, "GroupBox3", {24, 408, 353, 113});

    Button12 = button(this, "Button12", "Image16", {136, 544, 129, 33}, 16, &TMainForm::Button12Click);
    Button6 = button(this, "Button6", "Image12", {280, 544, 105, 33}, 19, &TMainForm::Button6Click);
    Label10 = look::makeLabel(this, "Label10", {0, 576, 121, 25}, 16, MoneyGreen, Qt::AlignLeft | Qt::AlignTop, false, true);
    Label10->setText(kCreditLine);
    VersionLabel = look::makeLabel(this, "VersionLabel", {296, 575, 97, 25}, 16, MoneyGreen, Qt::AlignRight | Qt::AlignTop);
}

void TMainForm::makeOptionControls()
{
    if (SpinEdit1)
        return;
    Label5 = look::makeLabel(GroupBox1, "Label5", {8, 16, 121, 33}, 19, White);
    SpinEdit1 = new SpinEdit(GroupBox1, "SpinEdit1", {128, 16, 33, 33}, 9);
    Button3 = button(GroupBox1, "Button3", "Image4", {184, 16, 161, 41}, 27, &TMainForm::Button3Click);
    RadioButton1 = new QRadioButton(GroupBox1);
    look::setIndicatorColors(RadioButton1);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setGeometry(8, 72, 57, 25);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(GroupBox1);
    look::setIndicatorColors(RadioButton2);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton2->setGeometry(72, 72, 57, 25);
    Label6 = look::makeLabel(GroupBox1, "Label6", {136, 64, 105, 33}, 19, White);
    Label6->hide();
    SpinEdit2 = new SpinEdit(GroupBox1, "SpinEdit2", {248, 64, 33, 33}, 5);
    SpinEdit2->hide();
    // The choice counts whether the radio is clicked or moved to by the keyboard.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            platform::guarded([this] { RadioButton1Enter(); });
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            platform::guarded([this] { RadioButton2Enter(); });
    });
    Button3->loadBitmap();
    optionCaptions();
}

void TMainForm::optionCaptions()
{
    Button3->setCaption(LangText("Start"));
    Label5->setText(platform::toQString(LangText("StartInLevel") + ":"));
    Label6->setText(platform::toQString(LangText("StartHeight") + ":"));
    RadioButton1->setText(look::literal("A-" + LangText("Type")));
    RadioButton2->setText(look::literal("B-" + LangText("Type")));
}

LanLobby& TMainForm::Lobby()
{
    if (!Lobby_) {
        Lobby_ = std::make_unique<LanLobby>(*GroupBox3, *this, std::vector<QWidget*>{GroupBox1, GroupBox2, GroupBox3});
        Lobby_->Session.OwnVersion = GetVersionInt();
        Lobby_->Button7->OnClick = [this] { Button7Click(); };
        Lobby_->Button8->OnClick = [this] { Button8Click(); };
        Lobby_->Button11->OnClick = [this] { Button11Click(); };
        for (LabelButton* b : {Lobby_->Button7, Lobby_->Button8, Lobby_->Button11})
            b->loadBitmap();
        Lobby_->FormShowCaptions();
    }
    return *Lobby_;
}

void TMainForm::wireGame()
{
    Game.ReadSoundSwitches = [](bool& soundsOn, bool& linekillSoundsOn) {
        SettingsReading settings = ReadSettings(session().UserDataFolder, SettingsRecord::PlayLinekillSounds);
        soundsOn = settings.On(SettingsRecord::PlaySounds);
        linekillSoundsOn = settings.On(SettingsRecord::PlayLinekillSounds);
    };
    Game.LangText = ::LangText;
    Game.ShowHighscore = [this](int type, int32_t score, int height) {
        if (ShowHighscore)
            ShowHighscore(type, score, height);
    };
    Game.SwitchToInGameTrack = [this] { GameMusic.SwitchToInGameTrack(); };
}

void TMainForm::FormCreate()
{
    if (platform::displayModes().screenHeight() < 600)
        ChangeDisplayMode(1024, 768, CurrentColorDepth());
    Game.MayClose = true;
    Game.CellSize = (ClientWidth - SidePanelWidth) / WellEngine::Columns;

    Session& s = session();
    s.ProgramFolder = programFolder_();
    // Before the data folder, whose failure stops the start: the hosts and
    // keys hold for this run all the same.
    LoadConfig(s.ProgramFolder);
    // Named before it is made: when it cannot be made, every later use of a
    // user file fails with its own box instead of landing in the working folder.
    s.UserDataFolder = UserDataFolderPath();
    MakeUserDataFolder();
    // A save cut short by a crash leaves its temporary file; it is of no use.
    RemoveUnfinishedWrites(s.UserDataFolder, {"Settings.dat", "ATyp.dat", "BTyp.dat"});

    // Image2 to Image19, the side panel's among them, whichever the window has by now.
    const QPixmap buttonBitmap = platform::bitmapResource("Button");
    for (int n = 2; n <= 19; ++n)
        if (auto* image = findChild<QLabel*>(QString("Image%1").arg(n)))
            image->setPixmap(buttonBitmap);

    CleanUpdateFolder(s.ProgramFolder);
    MigrateOldData(s.UserDataFolder);
    EnsureDefaultSettings(s.UserDataFolder);

    GameMusic.ProgramFolder = s.ProgramFolder;
    GameMusic.selectFirstTrack();
    SettingsReading settings = ReadSettings(s.UserDataFolder, SettingsRecord::Language);
    GameMusic.startAtProgramStart(settings.On(SettingsRecord::PlayMusic));
    s.Language = settings.Text(SettingsRecord::Language);
}

void TMainForm::FormShow()
{
    raise();
    activateWindow();

    Button1->setCaption(LangText("Singleplayer"));
    Button2->setCaption(LangText("Multiplayer"));
    Button4->setCaption("A-" + LangText("Type") + " Highscore");
    Button5->setCaption("B-" + LangText("Type") + " Highscore");
    Button6->setCaption(LangText("Exit"));
    Button9->setCaption(LangText("LocalNetwork"));
    Button12->setCaption(LangText("Settings"));
    Button13->setCaption(LangText("Help"));
    Button14->setCaption(LangText("CallWebsite"));
    View_->FormShowCaptions();
    if (SpinEdit1)
        optionCaptions();
    GroupBox1->setTitle(look::literal(LangText("Singleplayer")));
    GroupBox2->setTitle(look::literal(LangText("Multiplayer")));
    GroupBox3->setTitle(look::literal(LangText("LocalNetwork")));
    if (Lobby_)
        Lobby_->FormShowCaptions();

    VersionLabel->setText(platform::toQString("v " + std::string(GetVersionPChar())));
}

void TMainForm::Button1Click()
{
    makeOptionControls();
    GroupBox1->show();
    GroupBox2->hide();
    GroupBox3->hide();
    // A lobby not made yet has nothing to hide or close.
    if (Lobby_)
        Lobby_->Button1Click();
}

void TMainForm::Button2Click()
{
    GroupBox1->hide();
    GroupBox2->show();
}

void TMainForm::Button9Click()
{
    Lobby();
    GroupBox3->show();
}

void TMainForm::Button10Click()
{
    hide();
    LeaveLobbyForOnline();
    if (OpenOnline)
        OpenOnline();
}

void TMainForm::Button7Click()
{
    Lobby().Button7Click();
}

void TMainForm::Button8Click()
{
    Lobby().Button8Click();
}

void TMainForm::Button11Click()
{
    Lobby().Button11Click();
}

void TMainForm::LeaveLobbyForOnline()
{
    Lobby().LeaveForOnline();
}

void TMainForm::RadioButton1Enter()
{
    Label6->hide();
    SpinEdit2->hide();
}

void TMainForm::RadioButton2Enter()
{
    Label6->show();
    SpinEdit2->show();
}

void TMainForm::Button3Click()
{
    platform::guarded([this] { Game.Button3Click(SpinEdit1->value(), RadioButton1->isChecked(), SpinEdit2->value()); });
}

void TMainForm::Button4Click()
{
    if (ShowHighscore)
        ShowHighscore(1, 0, 0);
}

void TMainForm::Button5Click()
{
    if (ShowHighscore)
        ShowHighscore(2, 0, 1);
}

void TMainForm::Button6Click()
{
    platform::terminateApplication();
}

void TMainForm::Button12Click()
{
    if (!ShowSettings)
        return;
    ShowSettings();
    // The settings window enables us again when it closes.
    setEnabled(false);
}

void TMainForm::Button13Click()
{
    // The language comes from a file the user can edit: a name that could
    // leave the help folder is taken as no name at all.
    std::string language = session().Language;
    if (!platform::safeFileNamePart(language))
        language.clear();
    const std::string helpFolder = session().ProgramFolder + "help/";
    platform::shell().openDocument(helpFolder + "help_" + platform::pathPartFrom1252(language) + ".html",
                                   helpFolder);
}

void TMainForm::Button14Click()
{
    platform::shell().openAddress("http://" + config().WebHost + "/");
}

void TMainForm::SetMenuVisible(bool visible)
{
    for (QLabel* l : {Label1, Label10, Label11})
        l->setVisible(visible);
    for (LabelButton* b : {Button1, Button2, Button4, Button5, Button6, Button12, Button13, Button14})
        b->setShown(visible);
    if (!visible)
        GroupBox1->hide();
}

bool TMainForm::ChangeDisplayMode(int width, int height, int bitsPerPixel)
{
    using platform::ModeTestResult;
    platform::DisplayModes& modes = platform::displayModes();
    bool applied = false;
    platform::DisplayMode mode;
    // Every matching mode (one per refresh rate, say) whose test passes is
    // applied in turn; the last one stays.
    for (int index = 0; modes.mode(index, mode); ++index) {
        if (mode.width != width || mode.height != height || mode.bitsPerPixel != bitsPerPixel)
            continue;
        const char* message = nullptr;
        switch (modes.test(mode)) {
        case ModeTestResult::Restart: message = "Neustart erforderlich"; break;
        case ModeTestResult::BadFlags: message = "Ung\xFCltige Bildschirmeinstellungen"; break;
        case ModeTestResult::NotUpdated: message = "Registry konnte nicht aktualisiert werden"; break;
        case ModeTestResult::BadMode: message = "Bildschirm unterst\xFCtzt diese Aufl\xF6sung nicht"; break;
        case ModeTestResult::Failed: message = "Aufl\xF6sung konnte nicht ge\xE4ndert werden"; break;
        case ModeTestResult::Successful:
        case ModeTestResult::Other: break;
        }
        if (message) {
            platform::ShowMessage(message);
            continue;
        }
        modes.apply(mode);
        applied = true;
    }
    return applied;
}

int TMainForm::CurrentColorDepth()
{
    return platform::displayModes().colorDepth();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A restore from the task bar is no new showing.
    if (!event->spontaneous())
        platform::guarded([this] { FormShow(); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Not while an end-of-game sequence runs, nor while disabled (another
    // window of the game shows): a disabled window takes no input.
    if (!Game.MayClose || !isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    platform::terminateApplication();
}

void TMainForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    const bool is = windowState() & Qt::WindowMinimized;
    if (is && !was)
        platform::guarded([this] { GameMusic.ApplicationEvents1Minimize(); });
    else if (was && !is)
        platform::guarded([this] { GameMusic.ApplicationEvents1Restore(); });
}

void TMainForm::ShowMainWindow()
{
    show();
}

void TMainForm::SwitchToInGameTrack()
{
    GameMusic.SwitchToInGameTrack();
}
