/*
 * Builds the updater window by hand with fixed pixel geometry and keeps it a view of an
 * UpdateSession. The constructor creates the widgets, points the session's OnChanged at Draw and
 * CloseWindow at close, and then runs FormCreate and draws once. Draw copies the session's Screen
 * into the widgets. The OK click and close requests go back to the session, which decides whether
 * the window may close. The destructor clears both callbacks, so the session, destroyed after the
 * destructor body, cannot call into a form that is going away.
 */
#include "updater/UpdateForm.h"

#include "platform/Application.h"
#include "platform/core/Guard.h"
#include "platform/core/Text1252.h"
#include "platform/Resources.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

// Labels show plain text, so a version or status containing '<' is never read as rich text. The
// parent widget owns the label.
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

// Starts at 0 of 100 with no text shown. Draw sets the real range on each redraw.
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

} // namespace

TUpdateForm::TUpdateForm(std::string programFolder, const release::PublicKey& publicKey)
    : session_(std::move(programFolder), publicKey)
{
    setObjectName("UpdateForm");
    // CustomizeWindowHint with only these hints gives a title bar with a system menu, minimize and
    // close, and no maximize button, which suits the fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle("Brimfall Updater");
    setWindowIcon(QIcon(platform::iconResource("Updater")));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(platform::appFont(11));
    // Centres the window in the primary screen's available area. Without a screen, it stays where
    // Qt places it.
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
    // The click runs through platform::guarded, as do FormCreate in the constructor and FormShow
    // in showEvent.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { platform::guarded([this] { BitBtn1Click(); }); });

    ProgressBar1 = makeBar(this, "ProgressBar1", {16, 272, 441, 25});
    ProgressBar2 = makeBar(this, "ProgressBar2", {16, 304, 441, 25});
    ProgressBar2->hide();

    // Over ProgressBar1 until the downloads start.
    Animate1 = new QLabel(this);
    Animate1->setObjectName("Animate1");
    Animate1->setGeometry(16, 272, 441, 27);
    // The movie is parented to Animate1, which deletes it. Draw starts and stops it.
    loading_ = new QMovie(platform::animationResource("Loading"), QByteArray(), Animate1);
    Animate1->setMovie(loading_);

    // Set before FormCreate so that changes the session makes while starting already redraw the
    // form.
    session_.OnChanged = [this] { Draw(); };
    session_.CloseWindow = [this] { close(); };
    platform::guarded([this] { session_.FormCreate(); });
    // Draws once more even if FormCreate never called OnChanged.
    Draw();
}

TUpdateForm::~TUpdateForm()
{
    session_.OnChanged = nullptr;
    session_.CloseWindow = nullptr;
}

void TUpdateForm::Draw()
{
    const UpdateScreen& screen = session_.Screen;
    CurVersion->setText(platform::toQString(screen.InstalledVersion));
    NewVersion->setText(platform::toQString(screen.NewVersion));
    // setPlainText resets the cursor and scroll position, so the memo is replaced only when the
    // text changes. CRLF becomes LF for the editor.
    if (screen.Changelog != changelogShown_) {
        changelogShown_ = screen.Changelog;
        Memo1->setPlainText(platform::toQString(screen.Changelog).replace("\r\n", "\n"));
    }
    Label2->setText(platform::toQString(screen.Status));
    // start and stop are called only on a real state change, so repeated draws leave a running
    // animation running.
    if (screen.Loading && loading_->state() != QMovie::Running)
        loading_->start();
    if (!screen.Loading && loading_->state() != QMovie::NotRunning)
        loading_->stop();
    Animate1->setVisible(screen.Loading);
    ProgressBar1->setRange(0, screen.FilesMaximum);
    ProgressBar1->setValue(screen.FilesDone);
    // The files' bar needs the window 25 pixels taller while it shows.
    setFixedSize(ClientWidth, screen.FileBarShown ? ClientHeight + 25 : ClientHeight);
    ProgressBar2->setVisible(screen.FileBarShown);
    ProgressBar2->setRange(0, int(screen.FileWhole));
    ProgressBar2->setValue(int(screen.FileReceived));
    BitBtn1->setVisible(screen.OkShown);
}

void TUpdateForm::BitBtn1Click()
{
    close();
}

// Brings the window to the front and gives it focus when the program shows it.
void TUpdateForm::FormShow()
{
    raise();
    activateWindow();
}

void TUpdateForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show the program asks for runs FormShow. A spontaneous show from the window system,
    // such as restoring from minimized, does not.
    if (!event->spontaneous())
        platform::guarded([this] { FormShow(); });
}

void TUpdateForm::closeEvent(QCloseEvent* event)
{
    // The session refuses while files download or install; otherwise it
    // starts the game (or Callomir or Nerovast) and ends the program.
    if (session_.Close())
        event->accept();
    else
        event->ignore();
}
