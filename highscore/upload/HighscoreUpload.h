#pragma once
// The high-score upload: one connection to the game server at a time, the
// 250 ms poll that hands its answers on one line per tick, and what each
// answer does. The high-score window owns it and lends it what it needs of
// the window through the hooks below; it has no window of its own, and it
// goes on while the high-score window is hidden.
#include "common/net/LineConnection.h"
#include "highscore/upload/UploadLines.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Errors.h"
#include "platform/core/Guard.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class HighscoreUpload {
public:
    static constexpr uint32_t ConnectTimeoutMs = 10000;
    static constexpr uint32_t ReadTimeoutMs = 10;

    HighscoreUpload();

    // The table as the window shows it now; read when the greeting arrives.
    std::function<UploadTable()> ShownTable;
    // Enables or disables the window's Upload label.
    std::function<void(bool enabled)> EnableUpload;
    // Shows the server's news in a news window, in place of an earlier one.
    std::function<void(const std::string& newsText)> ShowNews;

    // Disables the Upload label, runs reload (an upload by hand loads the
    // shown table from its file again; if that fails the label is enabled
    // again and nothing is sent), closes an earlier upload that is still
    // connected, and connects. A failed connect ends in ClientError by hand
    // and in the silent ClientAutoError otherwise.
    void Start(bool byHand, const std::function<void()>& reload = {});

    void ClientTimerTimer();
    void ClientRead(const std::string& line);
    void ClientError(const platform::NetError& error);
    void ClientAutoError();

    // From the start of an upload until its end.
    bool Running() const { return HighscoreClient != nullptr; }

    platform::Timer ClientTimer {250};
    std::unique_ptr<LineConnection> HighscoreClient;
    bool UploadAdded = false;
    std::vector<std::string> UploadResults;

private:
    void answerGreeting(const std::string& line);
    // Closes the connection and stops the poll.
    void closeConnection();
    // Frees the connection of that upload, unless a later one took its place.
    void release(uint64_t upload, bool enableUpload);
    // Closes, tells the user, and frees.
    void endWithBox(platform::BoxKind kind, const std::string& text);

    // Moves on with every upload, so a handler that waited can tell whether
    // its upload is still the running one.
    platform::Generation uploads_;
};
