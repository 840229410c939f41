#pragma once
// The opponent's-well window: a small, slightly transparent tool window
// beside the match window that mirrors the opponent's settled cells from
// the "FIELD" lines. It takes no keys: when it becomes active it hands the
// keyboard back to the match window. Closing it tells the opponent to stop
// sending; the owner releases it without a word at the end of a match.
#include "core/wellview/WellView.h"
#include "lan/match/OpponentWell.h"

#include <QWidget>

// What the window asks of the match window that owns it.
class OpponentsFieldOwner {
public:
    virtual ~OpponentsFieldOwner() = default;
    // The user closed the mirror: "GET FIELD NO" goes to the opponent.
    virtual void OpponentsFieldClosed() = 0;
    virtual QWidget* OwnerWindow() = 0;
};

class TOpponentsField : public QWidget {
public:
    static constexpr int ClientWidth = 300;
    static constexpr int ClientHeight = 600;

    // isOnline: which kind of match owns it.
    TOpponentsField(OpponentsFieldOwner& owner, bool isOnline);
    ~TOpponentsField() override;

    const bool IsOnline;
    OpponentWell Cells;

    // Beside the owner's window, 50 pixels apart; when that would leave the
    // screen, both move left so that they stand side by side.
    void PlaceBeside(QWidget& ownerWindow);
    // Goes without telling the opponent; Released() holds from now on.
    void Release();
    bool Released() const { return released_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormClose();
    void FormActivate();

    OpponentsFieldOwner& owner_;
    WellView images_;
    bool released_ = false;
};
