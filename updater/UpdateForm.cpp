#include "updater/UpdateForm.h"

#include "common/net/Greeting.h"
#include "common/net/LineConnection.h"
#include "common/names/ProgramNames.h"
#include "common/text/TextRoutines.h"
#include "platform/core/AppLifetime.h"
#include "platform/Application.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Errors.h"
#include "platform/core/Guard.h"
#include "platform/Resources.h"
#include "platform/core/Shell.h"
#include "platform/core/Text1252.h"
#include "updater/HttpDownload.h"
#include "updater/installer/UpdateInstaller.h"
#include "updater/release/UpdateList.h"
#include "updater/VersionLibrary.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include "platform/core/NetModule.h"
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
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

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& bounds, int pixelHeight, const char* text,
                  bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(bounds);
    label->setFont(platform::appFont(pixelHeight, bold));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QProgressBar* makeBar(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setGeometry(bounds);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

// Clears a flag however the scope is left.
struct FlagScope {
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    bool& flag_;
};

} // namespace

TUpdateForm::TUpdateForm(std::string programFolder, const release::PublicKey& publicKey)
    : ProgramFolder(std::move(programFolder)), publicKey_(publicKey)
{
    setObjectName("UpdateForm");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle("Brimfall Updater");
    setWindowIcon(QIcon(platform::iconResource("Updater")));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(platform::appFont(11));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(ClientWidth / 2, ClientHeight / 2));

    Label1 = makeLabel(this, "Label1", {0, 0, 473, 33}, 24, "Brimfall Updater", true);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3 = makeLabel(this, "Label3", {8, 48, 113, 25}, 16, "Your Version:");
    CurVersion = makeLabel(this, "CurVersion", {128, 48, 57, 25}, 16, "");
    Label4 = makeLabel(this, "Label4", {8, 72, 113, 25}, 16, "Latest Version:");
    NewVersion = makeLabel(this, "NewVersion", {128, 72, 57, 25}, 16, "");
    Label5 = makeLabel(this, "Label5", {8, 112, 81, 17}, 13, "Changelog:");

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(8, 136, 457, 105);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText("Loading...");

    Label2 = makeLabel(this, "Label2", {16, 248, 441, 25}, 16, "Connecting to server...");

    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(400, 248, 57, 25);
    BitBtn1->hide();
    connect(BitBtn1, &QPushButton::clicked, this, [this] { platform::guarded([this] { BitBtn1Click(); }); });

    ProgressBar1 = makeBar(this, "ProgressBar1", {16, 272, 441, 25});
    ProgressBar2 = makeBar(this, "ProgressBar2", {16, 304, 441, 25});
    ProgressBar2->hide();

    // Over ProgressBar1 until the downloads start.
    Animate1 = new QLabel(this);
    Animate1->setObjectName("Animate1");
    Animate1->setGeometry(16, 272, 441, 27);
    loading_ = new QMovie(platform::animationResource("Loading"), QByteArray(), Animate1);
    Animate1->setMovie(loading_);

    Timer1.OnTimer = [this] { platform::guarded([this] { Timer1Timer(); }); };
    ClientTimer.OnTimer = [this] { platform::guarded([this] { ClientTimerTimer(); }); };

    platform::guarded([this] { FormCreate(); });
}

TUpdateForm::~TUpdateForm()
{
    Timer1.setEnabled(false);
    ClientTimer.setEnabled(false);
}

void TUpdateForm::FormCreate()
{
    SelfUpdatePending = false;
    loading_->start();
    // An update cut short during its installation is finished or undone
    // before anything of the program folder is read.
    ReportRecovery(RecoverInstallation(ProgramFolder));

    std::optional<InstalledVersionInfo> version = ReadInstalledVersion(ProgramFolder);
    if (!version) {
        platform::MessageBox(platform::BoxKind::Error, "Can't find version information.", platform::BoxButtons::Ok);
        closeStep_ = false;
        ended_ = true;
        platform::terminateApplication();
        return;
    }
    InstalledVersion = version->number;
    CurVersion->setText(platform::toQString(version->text));
    hosts_ = ReadUpdaterHosts(ProgramFolder);
}

void TUpdateForm::ReportRecovery(const RecoveryResult& recovery)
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

void TUpdateForm::ConnectToServer()
{
    if (ended_)
        return;
    UpdateClient = std::make_unique<LineConnection>();
    UpdateClient->Host = hosts_.GameServer.host;
    UpdateClient->Port = hosts_.GameServer.port;
    try {
        UpdateClient->Connect(ConnectTimeoutMs);
    } catch (const platform::NetError& error) {
        if (!ended_)
            ClientError(error);
        return;
    }
    if (!ended_)
        ClientTimer.setEnabled(true);
}

void TUpdateForm::ClientError(const platform::NetError& error)
{
    if (UpdateClient)
        UpdateClient->Disconnect();
    ClientTimer.setEnabled(false);
    std::string text = "An unknown error raised!";
    switch (platform::KindOfConnectFailure(error)) {
    case platform::ConnectFailure::NoAnswer: text = "The server does not answer!"; break;
    case platform::ConnectFailure::NoConnection: text = "Brimfall Updater was not able to connect to the server!"; break;
    case platform::ConnectFailure::Unknown: break;
    }
    platform::MessageBox(platform::BoxKind::Error, text, platform::BoxButtons::Ok);
    close();
}

void TUpdateForm::ClientTimerTimer()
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

void TUpdateForm::ClientRead(const std::string& line)
{
    const UpdateLine kind = KindOfLine(line);
    switch (kind) {
    case UpdateLine::Greeting: {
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
            throw;
        }
        if (!ServerIsNewer(version, InstalledVersion)) {
            platform::MessageBox(platform::BoxKind::Information, "Your version of Brimfall is already up to date.",
                                 platform::BoxButtons::Ok);
            close();
            return;
        }
        ServerVersion = version;
        updateAsked_ = true;
        if (UpdateClient)
            UpdateClient->WriteLn("GET Update " + std::to_string(InstalledVersion));
        Label2->setText("Recieving update information");
        try {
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
        close();
        return;
    case UpdateLine::Ignored:
        return;
    default:
        break;
    }
    // The list answers "GET Update": nothing before it is taken.
    if (!updateAsked_)
        return;
    switch (kind) {
    case UpdateLine::VersionString: NewVersion->setText(platform::toQString(Substring(16, 25, line))); break;
    case UpdateLine::Part: UpdateMode = PartMode; break;
    case UpdateLine::Full: UpdateMode = FullMode; break;
    case UpdateLine::End: InstallUpdate(); break;
    default: takeFileName(line); break;
    }
}

void TUpdateForm::takeFileName(const std::string& name)
{
    if (!IsKeptName(name))
        return;
    if (UpdateFiles.size() >= kMaxListedFiles) {
        listTooLong_ = true;
        return;
    }
    UpdateFiles.push_back(name);
}

void TUpdateForm::FetchChangelog()
{
    HttpDownload fetch(network());
    HttpDownload::Limits limits{MaxChangelogBytes, StallTimeoutMs, true};
    QByteArray body =
        fetch.ToMemory(HttpAddress(hosts_.Web, "/changelog.php", "version=" + std::to_string(InstalledVersion)), limits);
    if (ended_)
        return;
    std::string text = body.toStdString();
    Memo1->setPlainText(platform::toQString(text).replace("\r\n", "\n"));
}

net::HttpClient& TUpdateForm::network()
{
    // The hosts of Brimfall.ini are reached directly.
    if (!network_)
        network_ = net::Network().CreateHttpClient(true);
    return *network_;
}

void TUpdateForm::InstallUpdate()
{
    ClientTimer.setEnabled(false);
    if (UpdateClient)
        UpdateClient->Disconnect();
    UpdateClient.reset();
    loading_->stop();
    Animate1->hide();

    if (UpdateFiles.empty() && UpdateMode != PartMode) {
        platform::MessageBox(platform::BoxKind::Error, "The update lists no file to start.", platform::BoxButtons::Ok);
        close();
        return;
    }

    FlagScope installing(installing_);
    ProgressBar1->setRange(0, int(UpdateFiles.size()) + 1);
    ProgressBar1->setValue(0);
    setClientHeight(ClientHeight + 25);
    ProgressBar2->show();

    std::vector<InstallItem> items;
    try {
        checkList();
        downloadAll();
        ProgressBar2->hide();
        setClientHeight(ClientHeight);
        Label2->setText("Checking the update...");
        items = checkRelease();
    } catch (const CheckFailed& failure) {
        Label2->setText("Update failed.");
        platform::MessageBox(platform::BoxKind::Error, failure.what(), platform::BoxButtons::Ok);
        if (UpdateMode != PartMode) {
            // No installer that fails its check is started, and nothing else either.
            closeStep_ = false;
            installing_ = false;
            close();
        }
        return;
    } catch (const platform::Error& failure) {
        Timer1.setEnabled(false);
        Label2->setText("Update failed.");
        platform::dialogs().errorBox(failure.what());
        return;
    }

    if (UpdateMode != PartMode) {
        startInstaller();
        return;
    }
    copyFiles(items);
}

void TUpdateForm::checkList() const
{
    if (listTooLong_)
        throw CheckFailed("The update lists more than " + std::to_string(kMaxListedFiles) +
                          " files. Nothing was installed.");
    std::vector<std::string> clash = CollidingNames(UpdateFiles);
    if (!clash.empty())
        throw CheckFailed("The update lists '" + clash[0] + "' and '" + clash[1] +
                          "', which would be stored or installed as one file. Nothing was installed.");
}

void TUpdateForm::downloadAll()
{
    const std::string updateFolder = ProgramFolder + "Update";
    std::error_code error;
    if (!fs::is_directory(updateFolder, error) && !fs::create_directory(updateFolder, error))
        throw platform::IoError("Cannot create the folder 'Update': " +
                                (error ? error.message() : std::string("a file of that name is in the way")));

    download_ = std::make_unique<HttpDownload>(network());
    int64_t left = MaxReleaseBytes;
    for (const std::string& name : UpdateFiles) {
        Label2->setText(platform::toQString("Downloading " + name + "..."));
        ProgressBar2->setValue(0);
        Timer1.setEnabled(true);
        try {
            download_->ToFile(HttpAddress(hosts_.Update, DownloadPath(name)), updateFolder + "/" + StoredName(name),
                              {std::min(MaxFileBytes, left), StallTimeoutMs, false});
        } catch (const DownloadError& failed) {
            throw DownloadError("Downloading '" + name + "' failed: " + failed.what());
        }
        Timer1.setEnabled(false);
        left -= download_->Received();
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    }
}

std::vector<InstallItem> TUpdateForm::checkRelease()
{
    QByteArray signatureFile;
    try {
        HttpDownload fetch(network());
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
    for (const std::string& name : UpdateFiles) {
        const std::string stored = ProgramFolder + "Update/" + StoredName(name);
        const std::string sha256 = release::FileSha256(stored);
        listed.push_back({name, sha256});
        items.push_back({stored, MappedName(name), sha256});
    }
    const release::Mode mode = UpdateMode == PartMode ? release::Mode::Part : release::Mode::Full;
    if (!release::Verify(release::SignedMessage(ServerVersion, mode, listed), *signature, publicKey_))
        throw CheckFailed("The downloaded update does not match its signature: it was not made by the makers of "
                          "Brimfall, or it was changed on its way. Nothing was installed.");
    return items;
}

void TUpdateForm::startInstaller()
{
    const std::string updateFolder = ProgramFolder + "Update/";
    const std::string installer = updateFolder + StoredName(UpdateFiles.front());
    chmod(installer.c_str(), 0755);
    if (!platform::shell().startProgram(installer, updateFolder)) {
        Label2->setText("Update failed.");
        platform::dialogs().errorBox("The installer '" + UpdateFiles.front() + "' could not be started.");
        return;
    }
    closeStep_ = false;
    installing_ = false;
    close();
}

void TUpdateForm::copyFiles(const std::vector<InstallItem>& items)
{
    Label2->setText("Copying new files...");
    try {
        UpdateInstaller(ProgramFolder).Install(items);
    } catch (const InstallError& failure) {
        Label2->setText("Update failed.");
        platform::dialogs().errorBox(std::string("Installing the update failed: ") + failure.what());
        return;
    }
    // Only a new Updater that is in place makes the close step start Callomir.
    SelfUpdatePending = std::find(UpdateFiles.begin(), UpdateFiles.end(), kNewUpdaterProgram) != UpdateFiles.end();
    ProgressBar1->setValue(ProgressBar1->maximum());
    for (const InstallItem& item : items)
        std::remove(item.stored.c_str());
    // The files are in place whatever else lies in "Update/": a folder that
    // cannot go now is emptied by the game's clean-up at its next start.
    std::error_code ignored;
    fs::remove(ProgramFolder + "Update", ignored);
    Label2->setText("Update complete!");
    BitBtn1->show();
}

void TUpdateForm::Timer1Timer()
{
    if (!download_)
        return;
    const int64_t received = download_->Received();
    const int64_t whole = download_->Announced() >= 0 ? download_->Announced() : received;
    ProgressBar2->setRange(0, int(std::max<int64_t>(whole, 1)));
    ProgressBar2->setValue(int(received));
}

void TUpdateForm::setClientHeight(int height)
{
    setFixedSize(ClientWidth, height);
}

void TUpdateForm::BitBtn1Click()
{
    close();
}

void TUpdateForm::FormShow()
{
    raise();
    activateWindow();
}

void TUpdateForm::FormClose()
{
    const char* program = kGameProgram;
    std::error_code error;
    if (SelfUpdatePending)
        program = kCallomirProgram;
    else if (fs::is_regular_file(ProgramFolder + kNerovastProgram, error))
        program = kNerovastProgram;
    platform::shell().startProgram(ProgramFolder + program, ProgramFolder);
}

void TUpdateForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        platform::guarded([this] { FormShow(); });
}

void TUpdateForm::closeEvent(QCloseEvent* event)
{
    // Closing now would start the game in the middle of the installation.
    if (installing_) {
        event->ignore();
        return;
    }
    event->accept();
    if (ended_)
        return;
    ended_ = true;
    ClientTimer.setEnabled(false);
    Timer1.setEnabled(false);
    if (UpdateClient)
        UpdateClient->Disconnect();
    if (closeStep_)
        platform::guarded([this] { FormClose(); });
    platform::terminateApplication();
}
