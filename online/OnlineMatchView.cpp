/*
 * Puts an OnlineMatch on the online window: the match's controls, the two name labels in the side
 * panel and the opponent's-well slot. Clicks on the controls go to the match, Exit through the
 * match's Run. The match's OnChanged resyncs the controls and the names, and the destructor clears
 * it and the match's three mirror hooks, so the match keeps no callback into a destroyed view.
 */
#include "online/OnlineMatchView.h"

#include "common/look/FormLook.h"
#include "online/session/OnlineMatch.h"
#include "platform/core/Text1252.h"

#include <QLabel>

namespace {

constexpr QRgb Aqua = 0x00FFFF;
constexpr QRgb Lime = 0x00FF00;

} // namespace

OnlineMatchView::OnlineMatchView(QWidget& form, OnlineMatch& match) : form_(form), match_(match)
{
    // The window shows the texts of the match in its own StatusLabel.
    Controls_ = std::make_unique<MatchControls>(form_, match_, QPoint(40, 32), false);
    Controls_->OnMenuClick = [this] { match_.MenuButtonClick(); };
    Controls_->OnExitClick = [this] { match_.Run([this] { ExitButtonClick(); }); };
    Controls_->OnStatusImageClick = [this](int image) { match_.StatusImageClick(image); };
    Controls_->Captions();
    mirror_.Serve(match_);

    // The labels live in the form's child named Panel1, not in the view.
    auto* panel1 = form_.findChild<QWidget*>("Panel1");
    LabelUsername = look::makeLabel(panel1, "LabelUsername", {8, 416, 89, 17}, 11, Aqua, Qt::AlignHCenter | Qt::AlignTop);
    Label8 = look::makeLabel(panel1, "Label8", {8, 432, 89, 17}, 11, look::White, Qt::AlignHCenter | Qt::AlignTop);
    Label8->setText("vs.");
    LabelOpponent = look::makeLabel(panel1, "LabelOpponent", {8, 448, 89, 17}, 11, Lime, Qt::AlignHCenter | Qt::AlignTop);
    // Both the controls and the names follow the match.
    match_.OnChanged = [this] {
        Controls_->Sync();
        Sync();
    };
    // The first sync shows names the match already held before the view was made.
    Controls_->Sync();
    Sync();
}

OnlineMatchView::~OnlineMatchView()
{
    match_.OnChanged = nullptr;
    match_.OpenMirrorWindow = nullptr;
    match_.MirrorCells = nullptr;
    match_.ReleaseMirror = nullptr;
}

void OnlineMatchView::Sync()
{
    // Only a name that differs from the one last shown is written, so repeated OnChanged calls
    // leave the label alone.
    if (match_.OwnName != ownShown_) {
        ownShown_ = match_.OwnName;
        LabelUsername->setText(platform::toQString(ownShown_));
    }
    if (match_.OpponentName != opponentShown_) {
        opponentShown_ = match_.OpponentName;
        LabelOpponent->setText(platform::toQString(opponentShown_));
    }
}

void OnlineMatchView::ExitButtonClick()
{
    // Gone all the same when the quit prompt is answered No; the opponent
    // is not told.
    mirror_.Release();
    // The close still runs through the form's own close handling.
    form_.close();
}

void OnlineMatchView::OpponentsFieldClosed()
{
    match_.OpponentsFieldClosed();
}
