/*
 * Drives one Updater run from start to close. FormCreate finishes or undoes an interrupted
 * installation, then reads the installed version and the hosts. ConnectToServer opens the line
 * connection, which ClientTimer polls. ClientRead answers the greeting with "GET Update" and the
 * changelog fetch, gathers the listed names, and on END hands control to InstallUpdate.
 * InstallUpdate checks the list, downloads into "Update/", verifies the signature, and then either
 * starts a full installer or copies the files with UpdateInstaller. The flags polling_,
 * installing_, ended_ and closeStep_ keep waits from re-entering, and they decide what Close may
 * do and whether closing starts another program.
 */
#include "updater/session/UpdateSession.h"

#include "common/names/ProgramNames.h"
#include "common/net/Greeting.h"
#include "common/net/LineConnection.h"
#include "common/text/TextRoutines.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Errors.h"
#include "platform/core/Guard.h"
#include "platform/core/NetModule.h"
#include "platform/core/Shell.h"
#include "updater/installer/UpdateInstaller.h"
#include "updater/release/UpdateList.h"
#include "updater/session/HttpDownload.h"
#include "updater/session/VersionLibrary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A release that did not pass its check: nothing of it is installed or started.
class CheckFailed : public platform::Error {
public:
    using Error::Error;
};

// Clears a flag however the scope is left.
struct FlagScope {
    // Sets the flag on entry and clears it in the destructor, so a throw clears it too. Copying is
    // deleted so that only one scope owns the flag.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    bool& flag_;
};

} // namespace

UpdateSession::UpdateSession(std::string programFolder, const release::PublicKey& publicKey)
    : ProgramFolder(std::move(programFolder)), publicKey_(publicKey)
{
    // Each tick runs inside platform::guarded rather than calling the handler directly.
    Timer1.OnTimer = [this] { platform::guarded([this] { Timer1Timer(); }); };
    ClientTimer.OnTimer = [this] { platform::guarded([this] { ClientTimerTimer(); }); };
}

UpdateSession::~UpdateSession()
{
    // Both timer callbacks capture this, so they are stopped before the object goes away.
    Timer1.setEnabled(false);
    ClientTimer.setEnabled(false);
}

void UpdateSession::Changed()
{
    if (OnChanged)
        OnChanged();
}

// Without a window hook the session closes itself.
void UpdateSession::RequestClose()
{
    if (CloseWindow)
        CloseWindow();
    else
        Close();
}

void UpdateSession::FormCreate()
{
    SelfUpdatePending = false;
    Screen.Loading = true;
    Changed();
    // An update cut short during its installation is finished or undone
    // before anything of the program folder is read.
    ReportRecovery(RecoverInstallation(ProgramFolder));

    // Without version information Updater ends at once. closeStep_ is cleared so that Close starts
    // no program, and ended_ makes a later ConnectToServer return immediately.
    std::optional<InstalledVersionInfo> version = ReadInstalledVersion(ProgramFolder);
    if (!version) {
        platform::MessageBox(platform::BoxKind::Error, "Can't find version information.", platform::BoxButtons::Ok);
        closeStep_ = false;
        ended_ = true;
        platform::terminateApplication();
        return;
    }
    InstalledVersion = version->number;
    Screen.InstalledVersion = version->text;
    Changed();
    hosts_ = ReadUpdaterHosts(ProgramFolder);
}

void UpdateSession::ReportRecovery(const RecoveryResult& recovery)
{
    switch (recovery.outcome) {
    case Recovery::Nothing:
    case Recovery::Busy: // another Updater installs now; its own installation reports
        return;
    case Recovery::Finished:
        platform::MessageBox(platform::BoxKind::Information,
                             "The last update was interrupted after all its files were in place. "
                             "The files it left behind were removed.",
                             platform::BoxButtons::Ok);
        return;
    case Recovery::RolledBack:
        platform::MessageBox(platform::BoxKind::Information,
                             "The last update was interrupted before all its files were in place. "
                             "The files it had replaced were put back.",
                             platform::BoxButtons::Ok);
        return;
    case Recovery::Incomplete:
        platform::MessageBox(platform::BoxKind::Error,
                             "The last update was interrupted, and these files could not be put back or cleared: " +
                                 QuotedNames(recovery.left) + ". Updater tries again at its next start.",
                             platform::BoxButtons::Ok);
        return;
    case Recovery::Refused:
        platform::MessageBox(platform::BoxKind::Error,
                             std::string("The record of an interrupted update (") + kInstallJournalName +
                                 " in the program folder) cannot be read or is not in order. Nothing was changed.",
                             platform::BoxButtons::Ok);
        return;
    }
}

void UpdateSession::ConnectToServer()
{
    if (ended_)
        return;
    UpdateClient = std::make_unique<LineConnection>();
    UpdateClient->Host = hosts_.GameServer.host;
    UpdateClient->Port = hosts_.GameServer.port;
    try {
        UpdateClient->Connect(ConnectTimeoutMs);
    } catch (const platform::NetError& error) {
        // Connect waits, and the window may have been closed during that wait; ended_ is checked
        // again so no box shows after the end.
        if (!ended_)
            ClientError(error);
        return;
    }
    if (!ended_)
        ClientTimer.setEnabled(true);
}

void UpdateSession::ClientError(const platform::NetError& error)
{
    if (UpdateClient)
        UpdateClient->Disconnect();
    ClientTimer.setEnabled(false);
    // The ConnectFailure::Unknown case keeps this default text.
    std::string text = "An unknown error raised!";
    switch (platform::KindOfConnectFailure(error)) {
    case platform::ConnectFailure::NoAnswer: text = "The server does not answer!"; break;
    case platform::ConnectFailure::NoConnection: text = "Brimfall Updater was not able to connect to the server!"; break;
    case platform::ConnectFailure::Unknown: break;
    }
    platform::MessageBox(platform::BoxKind::Error, text, platform::BoxButtons::Ok);
    RequestClose();
}

void UpdateSession::ClientTimerTimer()
{
    // A tick that waits (in a box, the changelog's fetch or the installation)
    // keeps the next lines waiting for their turn.
    if (polling_ || !UpdateClient || !UpdateClient->Connected())
        return;
    FlagScope polling(polling_);
    const std::string line = UpdateClient->ReadLn(10);
    if (line.empty())
        return;
    ClientRead(CutAtBar(line));
}

void UpdateSession::ClientRead(const std::string& line)
{
    const UpdateLine kind = KindOfLine(line);
    switch (kind) {
    case UpdateLine::Greeting: {
        // Only the first greeting of a connection is acted on; repeats are ignored.
        if (greeted_)
            return;
        greeted_ = true;
        int32_t version = 0;
        try {
            version = GreetingVersion(line, 30);
        } catch (const platform::ConvertError&) {
            // Nothing more comes of this connection; closing the window starts the game.
            if (UpdateClient)
                UpdateClient->Disconnect();
            ClientTimer.setEnabled(false);
            // The connection is shut and polling stopped before the conversion error leaves
            // through the tick's guard.
            throw;
        }
        if (!ServerIsNewer(version, InstalledVersion)) {
            platform::MessageBox(platform::BoxKind::Information, "Your version of Brimfall is already up to date.",
                                 platform::BoxButtons::Ok);
            RequestClose();
            return;
        }
        ServerVersion = version;
        // Set before the request goes out, so every list line that follows is accepted.
        updateAsked_ = true;
        if (UpdateClient)
            UpdateClient->WriteLn("GET Update " + std::to_string(InstalledVersion));
        Screen.Status = "Recieving update information";
        Changed();
        try {
            // A failed changelog fetch only shows a box; polling continues afterwards, and the
            // list is still read.
            FetchChangelog();
        } catch (const DownloadError& error) {
            if (!ended_)
                platform::dialogs().errorBox(error.what());
        }
        return;
    }
    case UpdateLine::Locked:
        platform::MessageBox(platform::BoxKind::Error,
                             "The server does not allow new connections at the moment. Please try again later.",
                             platform::BoxButtons::Ok);
        RequestClose();
        return;
    case UpdateLine::Ignored:
        return;
    default:
        break;
    }
    // The list answers "GET Update": nothing before it is taken.
    if (!updateAsked_)
        return;
    // Only reached after "GET Update" was sent; earlier non-greeting lines were dropped above.
    switch (kind) {
    case UpdateLine::VersionString:
        Screen.NewVersion = Substring(16, 25, line);
        Changed();
        break;
    case UpdateLine::Part: UpdateMode = PartMode; break;
    case UpdateLine::Full: UpdateMode = FullMode; break;
    case UpdateLine::End: InstallUpdate(); break;
    default: takeFileName(line); break;
    }
}

void UpdateSession::takeFileName(const std::string& name)
{
    // Names that IsKeptName rejects are dropped without notice.
    if (!IsKeptName(name))
        return;
    // Names past the limit are not stored; the flag makes checkList refuse the whole update. For
    // example, a 1025th name sets it.
    if (UpdateFiles.size() >= kMaxListedFiles) {
        listTooLong_ = true;
        return;
    }
    UpdateFiles.push_back(name);
}

void UpdateSession::FetchChangelog()
{
    HttpDownload fetch(network());
    HttpDownload::Limits limits{MaxChangelogBytes, StallTimeoutMs, true};
    QByteArray body =
        fetch.ToMemory(HttpAddress(hosts_.Web, "/changelog.php", "version=" + std::to_string(InstalledVersion)), limits);
    // If the window was closed during the fetch, the body is discarded.
    if (ended_)
        return;
    Screen.Changelog = body.toStdString();
    Changed();
}

// Creates one client on first use; the changelog, the downloads and the signature all share it.
net::HttpClient& UpdateSession::network()
{
    // The hosts of Brimfall.ini are reached directly.
    if (!network_)
        network_ = net::Network().CreateHttpClient(true);
    return *network_;
}

void UpdateSession::InstallUpdate()
{
    // The list is complete, so the connection is dropped before the long work and nothing more is
    // read.
    ClientTimer.setEnabled(false);
    if (UpdateClient)
        UpdateClient->Disconnect();
    UpdateClient.reset();
    Screen.Loading = false;
    Changed();

    // A full update needs its installer as the first file; an empty part update goes on and
    // installs nothing.
    if (UpdateFiles.empty() && UpdateMode != PartMode) {
        platform::MessageBox(platform::BoxKind::Error, "The update lists no file to start.", platform::BoxButtons::Ok);
        RequestClose();
        return;
    }

    FlagScope installing(installing_);
    // One step more than the number of files: downloads alone reach only FilesMaximum - 1, and
    // copyFiles fills the last step. With 3 files the maximum is 4, downloads bring 3, and a
    // successful installation brings 4.
    Screen.FilesMaximum = int(UpdateFiles.size()) + 1;
    Screen.FilesDone = 0;
    Screen.FileBarShown = true;
    Changed();

    std::vector<InstallItem> items;
    try {
        checkList();
        downloadAll();
        Screen.FileBarShown = false;
        Screen.Status = "Checking the update...";
        Changed();
        items = checkRelease();
    } catch (const CheckFailed& failure) {
        Screen.Status = "Update failed.";
        Changed();
        platform::MessageBox(platform::BoxKind::Error, failure.what(), platform::BoxButtons::Ok);
        // In part mode the window stays open on the failure. In full mode it closes with
        // closeStep_ cleared, so neither the installer nor the game starts.
        if (UpdateMode != PartMode) {
            // No installer that fails its check is started, and nothing else either.
            closeStep_ = false;
            // Cleared by hand because Close refuses while installing_ is set; the FlagScope would
            // clear it only on return.
            installing_ = false;
            RequestClose();
        }
        return;
    } catch (const platform::Error& failure) {
        // Download and I/O errors land here: the progress timer is stopped, the window stays open,
        // and closeStep_ is left as it is.
        Timer1.setEnabled(false);
        Screen.Status = "Update failed.";
        Changed();
        platform::dialogs().errorBox(failure.what());
        return;
    }

    // In full mode the first listed file is the installer.
    if (UpdateMode != PartMode) {
        startInstaller();
        return;
    }
    copyFiles(items);
}

void UpdateSession::checkList() const
{
    // Both checks run before anything is downloaded.
    if (listTooLong_)
        throw CheckFailed("The update lists more than " + std::to_string(kMaxListedFiles) +
                          " files. Nothing was installed.");
    std::vector<std::string> clash = CollidingNames(UpdateFiles);
    if (!clash.empty())
        throw CheckFailed("The update lists '" + clash[0] + "' and '" + clash[1] +
                          "', which would be stored or installed as one file. Nothing was installed.");
}

void UpdateSession::downloadAll()
{
    const std::string updateFolder = ProgramFolder + "Update";
    std::error_code error;
    // When is_directory is false and create_directory fails without an error code, something other
    // than a folder holds that name.
    if (!fs::is_directory(updateFolder, error) && !fs::create_directory(updateFolder, error))
        throw platform::IoError("Cannot create the folder 'Update': " +
                                (error ? error.message() : std::string("a file of that name is in the way")));

    download_ = std::make_unique<HttpDownload>(network());
    // One byte budget covers the whole release. Each file is capped at the smaller of MaxFileBytes
    // and what is left, and the bytes received come off the budget. If the budget were 100 MB and
    // the first file took 70 MB, the next could take at most 30 MB.
    int64_t left = MaxReleaseBytes;
    for (const std::string& name : UpdateFiles) {
        Screen.Status = "Downloading " + name + "...";
        Screen.FileReceived = 0;
        Changed();
        Timer1.setEnabled(true);
        try {
            download_->ToFile(HttpAddress(hosts_.Update, DownloadPath(name)), updateFolder + "/" + StoredName(name),
                              {std::min(MaxFileBytes, left), StallTimeoutMs, false});
        } catch (const DownloadError& failed) {
            // The file's name is added, but the error stays a DownloadError, so InstallUpdate's
            // general handler treats it as a download failure, not as a failed check.
            throw DownloadError("Downloading '" + name + "' failed: " + failed.what());
        }
        Timer1.setEnabled(false);
        left -= download_->Received();
        ++Screen.FilesDone;
        Changed();
    }
}

std::vector<InstallItem> UpdateSession::checkRelease()
{
    QByteArray signatureFile;
    try {
        HttpDownload fetch(network());
        // The signature file is capped at 4096 bytes and must come with status 200.
        signatureFile = fetch.ToMemory(HttpAddress(hosts_.Update, release::SignaturePath(ServerVersion)),
                                       {4096, StallTimeoutMs, false});
    } catch (const DownloadError& error) {
        throw CheckFailed(std::string("The update's signature could not be downloaded: ") + error.what() +
                          " Nothing was installed.");
    }
    std::optional<release::Signature> signature = release::ParseSignatureFile(signatureFile.toStdString());
    if (!signature)
        throw CheckFailed("The update's signature is not readable. Nothing was installed.");

    std::vector<release::ListedFile> listed;
    std::vector<InstallItem> items;
    // Digests are computed from the files as stored on disk, so the signature covers exactly the
    // bytes that will be installed or started.
    for (const std::string& name : UpdateFiles) {
        const std::string stored = ProgramFolder + "Update/" + StoredName(name);
        const std::string sha256 = release::FileSha256(stored);
        listed.push_back({name, sha256});
        items.push_back({stored, MappedName(name), sha256});
    }
    const release::Mode mode = UpdateMode == PartMode ? release::Mode::Part : release::Mode::Full;
    // The message is rebuilt from this run's server version, mode and list order, so none of these
    // can differ from what was signed.
    if (!release::Verify(release::SignedMessage(ServerVersion, mode, listed), *signature, publicKey_))
        throw CheckFailed("The downloaded update does not match its signature: it was not made by the makers of "
                          "Brimfall, or it was changed on its way. Nothing was installed.");
    return items;
}

void UpdateSession::startInstaller()
{
    const std::string updateFolder = ProgramFolder + "Update/";
    const std::string installer = updateFolder + StoredName(UpdateFiles.front());
    // Sets the run bit so the downloaded installer can be started.
    chmod(installer.c_str(), 0755);
    // If the start fails, the window stays open with the failure shown, and closeStep_ is
    // unchanged.
    if (!platform::shell().startProgram(installer, updateFolder)) {
        Screen.Status = "Update failed.";
        Changed();
        platform::dialogs().errorBox("The installer '" + UpdateFiles.front() + "' could not be started.");
        return;
    }
    // The installer runs now, so closing must not also start the game; installing_ is cleared so
    // Close goes through.
    closeStep_ = false;
    installing_ = false;
    RequestClose();
}

void UpdateSession::copyFiles(const std::vector<InstallItem>& items)
{
    Screen.Status = "Copying new files...";
    Changed();
    try {
        // An InstallError leaves the program folder as it was, unless its message says otherwise,
        // and the window stays open on the failure.
        UpdateInstaller(ProgramFolder).Install(items);
    } catch (const InstallError& failure) {
        Screen.Status = "Update failed.";
        Changed();
        platform::dialogs().errorBox(std::string("Installing the update failed: ") + failure.what());
        return;
    }
    // Only a new Updater that is in place makes the close step start Callomir.
    SelfUpdatePending = std::find(UpdateFiles.begin(), UpdateFiles.end(), kNewUpdaterProgram) != UpdateFiles.end();
    Screen.FilesDone = Screen.FilesMaximum;
    Changed();
    for (const InstallItem& item : items)
        std::remove(item.stored.c_str());
    // The files are in place whatever else lies in "Update/": a folder that
    // cannot go now is emptied by the game's clean-up at its next start.
    std::error_code ignored;
    // fs::remove deletes only an empty folder; any error is ignored on purpose.
    fs::remove(ProgramFolder + "Update", ignored);
    Screen.Status = "Update complete!";
    Screen.OkShown = true;
    Changed();
}

void UpdateSession::Timer1Timer()
{
    // Nothing runs before the first download has begun.
    if (!download_)
        return;
    const int64_t received = download_->Received();
    // Without an announced length the whole is what has come so far, so the bar shows full. The
    // clamp to 1 keeps the whole from being zero before the first byte arrives.
    const int64_t whole = download_->Announced() >= 0 ? download_->Announced() : received;
    Screen.FileWhole = std::max<int64_t>(whole, 1);
    Screen.FileReceived = received;
    Changed();
}

void UpdateSession::FormClose()
{
    // Order of choice: Callomir after a self-update, otherwise Nerovast when that file is present,
    // otherwise the game.
    const char* program = kGameProgram;
    std::error_code error;
    if (SelfUpdatePending)
        program = kCallomirProgram;
    else if (fs::is_regular_file(ProgramFolder + kNerovastProgram, error))
        program = kNerovastProgram;
    platform::shell().startProgram(ProgramFolder + program, ProgramFolder);
}

// Returns false only while installing_ is set; otherwise it ends the session and returns true.
bool UpdateSession::Close()
{
    // Closing now would start the game in the middle of the installation.
    if (installing_)
        return false;
    if (ended_)
        return true;
    // Set first so repeat calls return at once and waits already in progress see the end.
    ended_ = true;
    ClientTimer.setEnabled(false);
    Timer1.setEnabled(false);
    if (UpdateClient)
        UpdateClient->Disconnect();
    // With closeStep_ cleared, the session ends without starting another program.
    if (closeStep_)
        platform::guarded([this] { FormClose(); });
    platform::terminateApplication();
    return true;
}
