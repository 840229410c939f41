#pragma once
// Updater without its window: the recovery of an installation cut short, the
// installed version, the exchange with the game server, the changelog, the
// downloads, the signature over the whole release, the installation, and
// which program starts when the window closes. It keeps what the window
// shows in UpdateScreen; TUpdateForm draws that and routes OK and the close
// box here.
//
// The order that keeps users safe lives here: nothing is installed and
// nothing is started before the signature over the whole release holds, and
// the close is refused while files download or install.
#include "common/files/HostSettings.h"
#include "platform/core/Clock.h"
#include "updater/release/ReleaseSignature.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HttpDownload;
class LineConnection;
namespace net {
class HttpClient;
}
struct InstallItem;
struct RecoveryResult;

namespace platform {
class NetError;
}

// What the update window shows. Texts are Windows-1252 bytes.
struct UpdateScreen {
    std::string InstalledVersion;                   // CurVersion
    std::string NewVersion;                         // NewVersion
    std::string Changelog = "Loading...";           // Memo1, as the web host sent it
    std::string Status = "Connecting to server..."; // Label2
    bool Loading = true; // the animation plays over the files' bar until the downloads start
    int FilesMaximum = 100;                         // ProgressBar1
    int FilesDone = 0;
    bool FileBarShown = false; // ProgressBar2 shows, and the window is taller by its height
    int64_t FileWhole = 100;   // ProgressBar2
    int64_t FileReceived = 0;
    bool OkShown = false;      // BitBtn1
};

class UpdateSession {
public:
    static constexpr uint32_t ConnectTimeoutMs = 10000;
    // No byte for this long ends a download or the changelog's fetch.
    static constexpr uint32_t StallTimeoutMs = 30000;
    static constexpr int64_t MaxFileBytes = int64_t(512) << 20;
    static constexpr int64_t MaxReleaseBytes = int64_t(1) << 30;
    static constexpr int64_t MaxChangelogBytes = int64_t(1) << 20;

    enum { NoModeLine = 0, PartMode = 1, FullMode = 2 };

    // programFolder ends with "/". Releases are checked against publicKey.
    UpdateSession(std::string programFolder, const release::PublicKey& publicKey);
    ~UpdateSession();
    UpdateSession(const UpdateSession&) = delete;
    UpdateSession& operator=(const UpdateSession&) = delete;

    // ---- what the window does for it --------------------------------------
    std::function<void()> OnChanged;   // draws Screen
    // Closes the window, which comes back through Close(). Without a window
    // the session closes itself.
    std::function<void()> CloseWindow;

    // ---- the steps ---------------------------------------------------------
    // The recovery and the installed version; ends the program when the
    // version library is missing.
    void FormCreate();
    // The connect to the game server, once the window shows.
    void ConnectToServer();
    // The window's close (OK, the close box): false while files download or
    // install. Otherwise the close step runs once and the program ends.
    bool Close();
    // The program ends: the version library was missing, or the window closed.
    bool Ended() const { return ended_; }
    // Files are downloaded or installed: the window refuses to close.
    bool Installing() const { return installing_; }

    void FormClose(); // the close step: starts the game, Callomir or Nerovast
    void ClientTimerTimer();
    void Timer1Timer();
    void ClientRead(const std::string& line);
    void ClientError(const platform::NetError& error);
    void InstallUpdate();

    UpdateScreen Screen;
    platform::Timer Timer1{500};
    platform::Timer ClientTimer{250};

    const std::string ProgramFolder;
    std::unique_ptr<LineConnection> UpdateClient;
    int32_t InstalledVersion = 0;
    int32_t ServerVersion = 0;
    int UpdateMode = NoModeLine;
    std::vector<std::string> UpdateFiles; // the names taken, in list order
    // Set once a "PART" installation has placed every file of a list that
    // held the new Updater.
    bool SelfUpdatePending = false;

private:
    void Changed();
    void RequestClose();
    void ReportRecovery(const RecoveryResult& recovery);
    void FetchChangelog();
    void takeFileName(const std::string& name);
    void checkList() const;
    void downloadAll();
    std::vector<InstallItem> checkRelease();
    void startInstaller();
    void copyFiles(const std::vector<InstallItem>& items);
    net::HttpClient& network();

    const release::PublicKey publicKey_;
    UpdaterHosts hosts_;
    std::unique_ptr<net::HttpClient> network_;
    std::unique_ptr<HttpDownload> download_;
    bool greeted_ = false;     // the first greeting was handled; later ones are not
    bool updateAsked_ = false; // "GET Update" went out: the list lines count from now on
    bool listTooLong_ = false;
    bool polling_ = false;
    bool installing_ = false;
    bool closeStep_ = true;
    bool ended_ = false;
};
