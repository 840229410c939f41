/*
 * Builds the LAN lobby's controls inside the group box, wires Session's callbacks to drawing,
 * hiding the menu groups and making the match window, and forwards clicks and the address field's
 * Enter key to Session. Every Session change calls draw, which sets visibility and Search's
 * enabled state from Session.Screen. The match window is held in a QPointer, so after it deletes
 * itself, NetworkGame and OpenedMatch give null.
 */
#include "lan/LanLobby.h"
#include "common/game/Session.h"
#include "common/link/MainWindowLink.h"
#include "common/look/FormLook.h"
#include "common/look/LabelButton.h"
#include "lan/NetworkGame.h"
#include "platform/Application.h"
#include "platform/core/Guard.h"
#include "platform/core/Text1252.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr QRgb Gray = 0x808080;

// Enter in the address field searches, even while Search is disabled.
class EnterSearches : public QObject {
public:
    // The edit is the filter's QObject parent, so the filter goes with the field.
    EnterSearches(QLineEdit* edit, std::function<void()> search) : QObject(edit), search_(std::move(search))
    {
        edit->installEventFilter(this);
    }

protected:
    // Returning true consumes Enter, so the line edit does not handle it as well; Button11Click is
    // called directly, which is why Enter works while the button is disabled.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        platform::guarded(search_);
        return true;
    }

private:
    std::function<void()> search_;
};

} // namespace

LanLobby::LanLobby(QWidget& groupBox, MainWindowLink& mainWindow, std::vector<QWidget*> menuGroups)
    : main_(mainWindow), menuGroups_(std::move(menuGroups))
{
    // The main window binds the buttons' clicks to its handlers.
    auto button = [&](const char* name, const char* image, QRect bounds) {
        return new LabelButton(&groupBox, name, image, bounds, 19);
    };
    Button7 = button("Button7", "Image13", {8, 16, 129, 41});
    Button8 = button("Button8", "Image14", {8, 64, 129, 41});
    Label7 = look::makeLabel(&groupBox, "Label7", {152, 16, 73, 33}, 16, look::White, Qt::AlignLeft | Qt::AlignVCenter);
    Edit1 = new QLineEdit(&groupBox);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(224, 16, 121, 33);
    Edit1->setFont(platform::appFont(16));
    look::setColors(Edit1, look::White, Gray, true);
    new EnterSearches(Edit1, [this] { Button11Click(); });
    Button11 = button("Button11", "Image15", {224, 56, 121, 49});
    Label8 = look::makeLabel(&groupBox, "Label8", {152, 16, 193, 33}, 16, look::White, Qt::AlignLeft | Qt::AlignVCenter,
                             true);
    Label9 = look::makeLabel(&groupBox, "Label9", {152, 48, 193, 57}, 11);
    Label9->setWordWrap(true);

    // Session is a member, so it goes with this object, and these captures of this cannot outlive
    // it.
    Session.OnChanged = [this] { draw(); };
    Session.HideMenuGroups = [this] {
        for (QWidget* group : menuGroups_)
            group->hide();
    };
    Session.OpenMatchWindow = [this] {
        // The window has no parent and is a top-level window; it ends its own life through the
        // match's ReleaseWindow.
        auto* window = new TNetworkGame(main_, Session.Endpoint);
        networkGame_ = window;
        // The pointer is valid only while the window exists.
        return &window->Match;
    };
    Session.OpenedMatch = [this] { return networkGame_ ? &networkGame_->Match : nullptr; };
    // This needs a window from OpenMatchWindow that still exists, since networkGame_ is used here
    // without a null test.
    Session.ShowMatchWindow = [this] {
        main_.MainWindow()->hide();
        networkGame_->show();
    };
    draw();
}

// If the window has already deleted itself, the QPointer is null and nothing is deleted twice.
LanLobby::~LanLobby()
{
    // A match window that is still there goes with the main window.
    if (networkGame_)
        delete networkGame_.data();
}

void LanLobby::draw()
{
    const LobbyScreen& screen = Session.Screen;
    Label7->setVisible(screen.JoiningShown);
    Edit1->setVisible(screen.JoiningShown);
    Button11->setShown(screen.JoiningShown);
    // The enabled state is set apart from the shown state, so Search can be visible yet inert.
    Button11->setEnabled(screen.SearchEnabled);
    Label8->setVisible(screen.WaitingShown);
    Label9->setVisible(screen.WaitingShown);
}

void LanLobby::FormShowCaptions()
{
    Button7->setCaption(LangText("HostGame"));
    Button8->setCaption(LangText("JoinGame"));
    Button11->setCaption(LangText("Search"));
    // The colon is appended to the language text.
    Label7->setText(platform::toQString(LangText("HostsIP") + ":"));
    Label8->setText(platform::toQString(LangText("HostWaiting")));
    Label9->setText(platform::toQString(LangText("PortHint")));
}

TNetworkGame* LanLobby::NetworkGame() const
{
    return networkGame_.data();
}

void LanLobby::Button1Click()
{
    Session.Singleplayer();
}

void LanLobby::LeaveForOnline()
{
    Session.LeaveForOnline();
}

void LanLobby::Button7Click()
{
    Session.HostGame();
}

void LanLobby::Button8Click()
{
    Session.JoinGame();
    // Focus moves to the address field, so typing and Enter go straight into it.
    Edit1->setFocus();
}

void LanLobby::Button11Click()
{
    // The typed text becomes Windows-1252 bytes before Session sees it.
    Session.Search(platform::from1252QString(Edit1->text()));
}
