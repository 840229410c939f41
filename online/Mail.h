#pragma once
// The mail window: a message to the developer, posted to the web host with
// the user name of the current log-in. Created at start, it lives for the
// whole run; the online window shows it and is disabled meanwhile.
#include "online/session/OnlineLinks.h"
#include "platform/core/Guard.h"
#include "platform/netapi/NetSockets.h"

#include <QPointer>
#include <QWidget>
#include <string>

class LabelButton;
class QLabel;
class QPlainTextEdit;

class TMail : public QWidget, public MailLink {
public:
    static constexpr int ClientWidth = 425;
    static constexpr int ClientHeight = 257;

    // centreOn: the main window, which the mail window is centred on.
    explicit TMail(QWidget* centreOn = nullptr);
    ~TMail() override;

    // What the online window asks of this window.
    void ShowMail() override;

    // Event handlers, by their names in the layout.
    void FormCreate();
    void FormShow();
    void FormClose();
    void Button1Click(); // Send
    void Button2Click(); // Cancel

    QLabel* Label1;
    QPlainTextEdit* Memo1;
    LabelButton* Button1;
    LabelButton* Button2;
    // Made at the first post, so that the program's start does not wait for it.
    std::unique_ptr<net::HttpClient> IdHTTP1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setButtonsEnabled(bool enabled);

    QPointer<QWidget> centreOn_;
    // The user name of the log-in that opened the window: still known when
    // the online window has ended meanwhile.
    std::string loginName_;
    // Moves on at every close: a Send that waited can tell.
    platform::Generation closes_;
};
