#pragma once
// The online window is made on demand; the registration and mail windows
// live for the whole run. Each reaches the other through these interfaces,
// never through the other's class.
#include <string>

// What the registration and mail windows ask of the online window.
class OnlineWindowLink {
public:
    virtual ~OnlineWindowLink() = default;
    // Sends the registration line over the game-server connection (it is
    // stored as the last line sent, as every line of the online window).
    virtual void SendRegister(const std::string& userName, const std::string& password,
                              const std::string& mailLowerCase, const std::string& mailReply) = 0;
    // The user name of the current log-in.
    virtual std::string LoginName() const = 0;
    // Closing the registration window shows the online window again.
    virtual void ShowOnlineWindow() = 0;
    // Closing the mail window makes the online window take clicks and keys again.
    virtual void EnableOnlineWindow() = 0;
};

// The registration and mail windows outlive every online window: the online
// window hands itself to them when it is made and withdraws when it is
// released, so a window that waited sees it gone.
class OnlineWindowHolder {
public:
    virtual ~OnlineWindowHolder() = default;
    void HandOnlineWindow(OnlineWindowLink* window) { online_ = window; }
    // Only the window given: one released after the next was made leaves
    // that one in place.
    void WithdrawOnlineWindow(const OnlineWindowLink* window)
    {
        if (online_ == window)
            online_ = nullptr;
    }
    // The online window while it exists, else null.
    OnlineWindowLink* OnlineWindow() const { return online_; }

private:
    OnlineWindowLink* online_ = nullptr;
};

// What the online window asks of the registration window.
class RegistrationLink : public OnlineWindowHolder {
public:
    virtual void ShowRegistration() = 0;
    // The game server's answers to the registration line. The registration
    // window shows each answer's box itself (the reader shows none) and
    // drops an answer to no line it sent.
    virtual void UsernameExists() = 0;
    virtual void MailExists() = 0;
    virtual void Registered() = 0;
};

// What the online window asks of the mail window.
class MailLink : public OnlineWindowHolder {
public:
    virtual void ShowMail() = 0;
};
