#include "platform/WindowManagerHints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace platform {

namespace {

// The Motif hints' fields and bits, as X11 window managers read them.
constexpr uint32_t kMotifFunctions = 1u << 0;
constexpr uint32_t kMotifDecorations = 1u << 1;
constexpr uint32_t kMotifFunctionMove = 1u << 2;
constexpr uint32_t kMotifFunctionMinimise = 1u << 3;
constexpr uint32_t kMotifFunctionClose = 1u << 5;
constexpr uint32_t kMotifDecorBorder = 1u << 1;
constexpr uint32_t kMotifDecorTitle = 1u << 3;
constexpr uint32_t kMotifDecorMenu = 1u << 4;
constexpr uint32_t kMotifDecorMinimise = 1u << 5;

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != "xcb")
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

enum Atom { MotifHints, WindowType, TypeNormal, TypeMenu, AtomCount };

// Asked for together, once: the connection is the program's for the whole run.
const std::array<xcb_atom_t, AtomCount>& atoms(xcb_connection_t* connection)
{
    static const std::array<xcb_atom_t, AtomCount> found = [connection] {
        const std::array<const char*, AtomCount> names{"_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE",
                                                       "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_MENU"};
        std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
        for (int i = 0; i < AtomCount; ++i)
            cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(names[i])), names[i]);
        std::array<xcb_atom_t, AtomCount> result{};
        for (int i = 0; i < AtomCount; ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
            result[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
        return result;
    }();
    return found;
}

// Type and Motif hints, read by the window manager when it takes the window
// on: written after Qt made the native window and before it maps it.
void askBorder(xcb_connection_t* connection, xcb_window_t window, Qt::WindowFlags flags)
{
    const bool minimise = flags & Qt::WindowMinimizeButtonHint;
    const bool close = flags & Qt::WindowCloseButtonHint;
    const std::array<uint32_t, 5> motif{
        kMotifFunctions | kMotifDecorations,
        kMotifFunctionMove | (minimise ? kMotifFunctionMinimise : 0u) | (close ? kMotifFunctionClose : 0u),
        kMotifDecorBorder | kMotifDecorTitle | ((flags & Qt::WindowSystemMenuHint) ? kMotifDecorMenu : 0u) |
            (minimise ? kMotifDecorMinimise : 0u),
        0, 0};
    const auto& names = atoms(connection);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, names[MotifHints], names[MotifHints], 32,
                        motif.size(), motif.data());
    // Window managers that pass over the Motif functions (openbox) drop
    // minimise and maximise for a pinned menu's type: that is the window
    // that offers only its close box. A dialog's type does not drop them.
    const xcb_atom_t type = names[minimise ? TypeNormal : TypeMenu];
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, names[WindowType], XCB_ATOM_ATOM, 32, 1, &type);
}

class WindowManagerAsker : public QObject {
public:
    explicit WindowManagerAsker(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }

    static constexpr const char* kName = "WindowManagerAsker";

    void setOwner(QWidget* owner)
    {
        if (owner == owner_)
            return;
        if (owner_)
            owner_->removeEventFilter(this);
        owner_ = owner;
        if (owner_)
            owner_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_) {
            if (event->type() == QEvent::Show)
                beforeMap();
            else if (event->type() == QEvent::ShowToParent)
                afterMap();
        } else if (watched == owner_ && event->type() == QEvent::WindowActivate) {
            bringBack();
        }
        return false;
    }

private:
    void beforeMap()
    {
        if (xcb_connection_t* connection = x11Connection())
            askBorder(connection, xcb_window_t(window_->winId()), window_->windowFlags());
    }

    // Qt clears WM_TRANSIENT_FOR of a plain window as it maps it: the
    // owner is told after that, and the window manager reads the change.
    void afterMap()
    {
        xcb_connection_t* connection = x11Connection();
        if (!connection)
            return;
        if (owner_ && owner_->windowHandle()) {
            const auto ownerWindow = xcb_window_t(owner_->winId());
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window_->winId()),
                                XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerWindow);
        }
        xcb_flush(connection);
        // A window manager gives a window of a menu's type no focus of its
        // own accord; the game's windows take it when they show.
        if (!(window_->windowFlags() & Qt::WindowMinimizeButtonHint) &&
            !window_->testAttribute(Qt::WA_ShowWithoutActivating))
            window_->activateWindow();
    }

    // The owner is disabled while this window shows: with this one
    // minimised there would be nothing on the screen to go on with.
    void bringBack()
    {
        if (!owner_ || owner_->isEnabled() || !window_->isVisible() || !window_->isMinimized())
            return;
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
    }

    QWidget* window_;
    QPointer<QWidget> owner_;
};

} // namespace

void askWindowManager(QWidget* window, QWidget* owner)
{
    auto* asker = static_cast<WindowManagerAsker*>(
        window->findChild<QObject*>(WindowManagerAsker::kName, Qt::FindDirectChildrenOnly));
    if (!asker)
        asker = new WindowManagerAsker(window);
    if (owner)
        asker->setOwner(owner);
}

} // namespace platform
