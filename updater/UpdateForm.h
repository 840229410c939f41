#pragma once
// Updater's one window. It reads the installed version, asks the game server
// for the update, shows the changelog, downloads every listed file and the
// release's signature, and only when the signature holds installs the files
// (or starts a full installer). When it closes it starts the game again, or
// Callomir or Nerovast in its place.
#include "common/files/HostSettings.h"
#include "platform/core/Clock.h"
#include "updater/release/ReleaseSignature.h"

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HttpDownload;
class LineConnection;
namespace net {
class HttpClient;
}
class QLabel;
class QMovie;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
struct InstallItem;
struct RecoveryResult;

namespace platform {
class NetError;
}

class TUpdateForm : public QWidget {
public:
    static constexpr int ClientWidth = 473;
    static constexpr int ClientHeight = 313;
    static constexpr uint32_t ConnectTimeoutMs = 10000;
    // No byte for this long ends a download or the changelog's fetch.
    static constexpr uint32_t StallTimeoutMs = 30000;
    static constexpr int64_t MaxFileBytes = int64_t(512) << 20;
    static constexpr int64_t MaxReleaseBytes = int64_t(1) << 30;
    static constexpr int64_t MaxChangelogBytes = int64_t(1) << 20;

    enum { NoModeLine = 0, PartMode = 1, FullMode = 2 };

    // programFolder ends with "/". Releases are checked against publicKey.
    TUpdateForm(std::string programFolder, const release::PublicKey& publicKey);
    ~TUpdateForm() override;

    // The connect to the game server, once the window shows.
    void ConnectToServer();
    // The program ends: the version library was missing, or the window closed.
    bool Ended() const { return ended_; }
    // Files are downloaded or installed: the window refuses to close.
    bool Installing() const { return installing_; }

    void FormCreate();
    void FormShow();
    void FormClose(); // the close step: starts the game, Callomir or Nerovast
    void ClientTimerTimer();
    void Timer1Timer();
    void BitBtn1Click();
    void ClientRead(const std::string& line);
    void ClientError(const platform::NetError& error);
    void InstallUpdate();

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
    platform::Timer Timer1{500};
    platform::Timer ClientTimer{250};

    std::string ProgramFolder;
    std::unique_ptr<LineConnection> UpdateClient;
    int32_t InstalledVersion = 0;
    int32_t ServerVersion = 0;
    int UpdateMode = NoModeLine;
    std::vector<std::string> UpdateFiles; // the names taken, in list order
    // Set once a "PART" installation has placed every file of a list that
    // held the new Updater.
    bool SelfUpdatePending = false;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ReportRecovery(const RecoveryResult& recovery);
    void FetchChangelog();
    void takeFileName(const std::string& name);
    void checkList() const;
    void downloadAll();
    std::vector<InstallItem> checkRelease();
    void startInstaller();
    void copyFiles(const std::vector<InstallItem>& items);
    void setClientHeight(int height);
    net::HttpClient& network();

    const release::PublicKey publicKey_;
    UpdaterHosts hosts_;
    std::unique_ptr<net::HttpClient> network_;
    std::unique_ptr<HttpDownload> download_;
    QMovie* loading_ = nullptr;
    bool greeted_ = false;    // the first greeting was handled; later ones are not
    bool updateAsked_ = false; // "GET Update" went out: the list lines count from now on
    bool listTooLong_ = false;
    bool polling_ = false;
    bool installing_ = false;
    bool closeStep_ = true;
    bool ended_ = false;
};
