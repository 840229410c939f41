#pragma once
// The online match drawn on the online window: the match's controls (well,
// side panel, opponent-height bar, chat bar), the two names in the side
// panel and the opponent's-well window. It routes the match's clicks to the
// match (OnlineMatch) and draws its state; StatusLabel is the window's own.
#include "lan/MatchControls.h"
#include "lan/OpponentsField.h"
#include "lan/OpponentsFieldSlot.h"

#include <memory>
#include <string>

class OnlineMatch;
class QLabel;
class QWidget;

class OnlineMatchView : public OpponentsFieldOwner {
public:
    OnlineMatchView(QWidget& form, OnlineMatch& match);
    ~OnlineMatchView() override;
    OnlineMatchView(const OnlineMatchView&) = delete;
    OnlineMatchView& operator=(const OnlineMatchView&) = delete;

    QLabel* LabelUsername;
    QLabel* Label8;
    QLabel* LabelOpponent;
    MatchControls& Controls() { return *Controls_; }

    // The open opponent's-well window, or null.
    TOpponentsField* OpponentsField() const { return mirror_.Current(); }
    // Releases the opponent's-well window, then asks the window to close.
    void ExitButtonClick();

    void OpponentsFieldClosed() override;
    QWidget* OwnerWindow() override { return &form_; }

private:
    void Sync();

    QWidget& form_;
    OnlineMatch& match_;
    std::unique_ptr<MatchControls> Controls_;
    OpponentsFieldSlot mirror_{*this, true};
    std::string ownShown_, opponentShown_;
};
