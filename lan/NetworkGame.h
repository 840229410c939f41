#pragma once
// The local-network match window: the own well beside the opponent-height
// bar, the side panel and the chat bar, drawn from its match (NetworkMatch),
// and the opponent's-well window when the opponent shares its well. The
// window sees every key first and keeps them all: none reaches a control.
// It releases itself at the end of the match, once no handler of it runs.
#include "lan/MatchControls.h"
#include "lan/MatchServer.h"
#include "lan/NetworkMatch.h"
#include "lan/OpponentsField.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class MainWindowLink;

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
    class Keys;
    void OpenOpponentsField();
    void ReleaseOpponentsField();

    std::unique_ptr<MatchControls> Controls_;
    std::unique_ptr<Keys> keys_;
    QPointer<TOpponentsField> opponentsField_;
    bool closing_ = false;
};
