#pragma once
// The registration window: a new account on the game server. Register asks
// the web host for the address's hash, then sends the registration line
// through the online window; the online window's reader hands the server's
// answer back here. Created at start, it lives for the whole run.
#include "online/session/OnlineLinks.h"
#include "platform/core/Clock.h"
#include "platform/core/Guard.h"
#include "platform/netapi/NetSockets.h"

#include <QWidget>

class LabelButton;
class QLabel;
class QLineEdit;

class TRegistration : public QWidget, public RegistrationLink {
public:
    static constexpr int ClientWidth = 361;
    static constexpr int ClientHeight = 250;
    // Typed characters each edit takes: Edit1 to Edit3, and Edit4.
    static constexpr int NameLimit = 15;
    static constexpr int MailLimit = 50;
    // A sent registration line that no answer follows within this time
    // gives the window back to the user.
    static constexpr uint32_t AnswerTimeoutMs = 30000;

    TRegistration();
    ~TRegistration() override;

    // What the online window asks of this window. Each answer shows its own
    // box; an answer that no line of this window asked for is dropped.
    void ShowRegistration() override;
    void UsernameExists() override;
    void MailExists() override;
    void Registered() override;

    // Event handlers, by their names in the layout.
    void FormCreate();
    void FormShow();
    void FormClose();
    void Button1Click(); // Register; also Enter in any edit
    void Button2Click(); // Cancel
    // A character typed into one of the four edits (8 Backspace, 13 Enter);
    // sets key to 0 to swallow it.
    void EditKeyPress(QLineEdit* edit, char& key);

    // Waiting for the server's answer: both buttons off, no close box.
    bool Waiting() const { return waiting_; }

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QLabel* Label3;
    QLineEdit* Edit2;
    QLabel* Label4;
    QLineEdit* Edit3;
    QLabel* Label5;
    QLineEdit* Edit4;
    LabelButton* Button1;
    LabelButton* Button2;
    // Made at the first post, so that the program's start does not wait for it.
    std::unique_ptr<net::HttpClient> IdHTTP1;
    // Runs out when the answer to the last registration line does not come.
    platform::Timer AnswerTimer{AnswerTimeoutMs};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* makeEdit(const char* name, int top, bool masked);
    void setWaiting(bool waiting);
    void setBorderIcons(bool systemMenu);
    // Takes one awaited answer; false when none was awaited.
    bool takeAnswer();
    void refused(const std::string& text);
    void AnswerTimerTimer();

    bool waiting_ = false;
    bool reshowing_ = false; // back on the screen after new border icons
    int awaitedAnswers_ = 0;
    // Moves on at every close: a Register that waited can tell.
    platform::Generation closes_;
};
