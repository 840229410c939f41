#pragma once
// The local-network match window: the own well beside the opponent-height
// bar, the side panel and the chat bar, drawn from its match (NetworkMatch),
// and the opponent's-well window when the opponent shares its well. The
// window sees every key first and keeps them all: none reaches a control.
// It releases itself at the end of the match, once no handler of it runs.
#include "lan/MatchControls.h"
#include "lan/match/MatchServer.h"
#include "lan/match/NetworkMatch.h"
#include "lan/OpponentsField.h"
#include "lan/OpponentsFieldSlot.h"

#include <QWidget>
#include <memory>

class MainWindowLink;
namespace platform {
class KeyPreview;
}

class TNetworkGame : public QWidget, public OpponentsFieldOwner {
public:
    TNetworkGame(MainWindowLink& mainWindow, LanEndpoint endpoint, RandomSource& random = gameRandom());
    ~TNetworkGame() override;

    NetworkMatch Match;

    void FormCreate();
    void FormShow();
    void ExitButtonClick();

    // The open opponent's-well window, or null.
    TOpponentsField* OpponentsField() const;
    void OpponentsFieldClosed() override;
    QWidget* OwnerWindow() override { return this; }

    MatchControls& Controls() { return *Controls_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<MatchControls> Controls_;
    std::unique_ptr<platform::KeyPreview> keys_;
    OpponentsFieldSlot mirror_{*this, false};
    bool closing_ = false;
};
