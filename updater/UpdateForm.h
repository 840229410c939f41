#pragma once
// Updater's one window. It draws what its session shows (the versions, the
// changelog, the status, the animation and the two bars) and routes OK and
// the close box to it; the session does the exchange with the game server,
// the downloads, the signature check and the installation.
#include "updater/session/UpdateSession.h"

#include <QWidget>
#include <string>

class QLabel;
class QMovie;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TUpdateForm : public QWidget {
public:
    static constexpr int ClientWidth = 473;
    static constexpr int ClientHeight = 313;

    // programFolder ends with "/". Releases are checked against publicKey.
    TUpdateForm(std::string programFolder, const release::PublicKey& publicKey);
    ~TUpdateForm() override;

    // The connect to the game server, once the window shows.
    void ConnectToServer() { session_.ConnectToServer(); }
    // The program ends: the version library was missing, or the window closed.
    bool Ended() const { return session_.Ended(); }
    // Files are downloaded or installed: the window refuses to close.
    bool Installing() const { return session_.Installing(); }
    UpdateSession& session() { return session_; }

    void FormShow();
    void BitBtn1Click();

    QLabel* Label1;
    QLabel* Label3;
    QLabel* CurVersion;
    QLabel* Label4;
    QLabel* NewVersion;
    QLabel* Label5;
    QPlainTextEdit* Memo1;
    QLabel* Label2;
    QPushButton* BitBtn1;
    QLabel* Animate1;
    QProgressBar* ProgressBar1;
    QProgressBar* ProgressBar2;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Draws the session's screen.
    void Draw();

    UpdateSession session_;
    QMovie* loading_ = nullptr;
    std::string changelogShown_; // the memo is set again only when its text changes
};
