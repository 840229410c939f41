#include "highscore/upload/HighscoreUpload.h"
#include "common/game/ConnectErrorText.h"

#include "common/game/Config.h"
#include "common/net/Greeting.h"
#include "common/game/Session.h"
#include "common/game/UpdateOffer.h"
#include "platform/core/AppLifetime.h"
#include "quilmar/Quilmar.h"

using platform::BoxButtons;
using platform::BoxKind;

HighscoreUpload::HighscoreUpload()
{
    // Errors of a tick go to the default error box; the poll goes on.
    ClientTimer.OnTimer = [this] { platform::guarded([this] { ClientTimerTimer(); }); };
}

void HighscoreUpload::Start(bool byHand, const std::function<void()>& reload)
{
    if (EnableUpload)
        EnableUpload(false);
    if (reload) {
        try {
            reload();
        } catch (...) {
            // A damaged table: nothing is sent, and the label stays usable.
            if (EnableUpload)
                EnableUpload(true);
            throw;
        }
    }

    // Only one upload at a time: one that is still connected gives way.
    closeConnection();
    HighscoreClient.reset();
    uploads_.next();
    const uint64_t upload = uploads_.current();
    UploadAdded = false;
    UploadResults.clear();

    HighscoreClient = std::make_unique<LineConnection>();
    const HostAndPort server = SplitHostPort(config().GameServerHost, kGameServerPort);
    HighscoreClient->Host = server.host;
    HighscoreClient->Port = server.port;
    try {
        HighscoreClient->Connect(ConnectTimeoutMs);
    } catch (const platform::NetError& error) {
        // A later upload took this one's place during the wait, or the
        // program is ending: nothing to report.
        if (!uploads_.still(upload) || platform::applicationTerminated())
            return;
        if (byHand)
            ClientError(error);
        else
            ClientAutoError();
        return;
    } catch (...) {
        if (byHand || !uploads_.still(upload))
            throw;
        ClientAutoError();
        return;
    }
    if (uploads_.still(upload))
        ClientTimer.setEnabled(true);
}

void HighscoreUpload::ClientTimerTimer()
{
    if (!HighscoreClient || !HighscoreClient->Connected())
        return;
    const uint64_t upload = uploads_.current();
    std::string line;
    try {
        line = HighscoreClient->ReadLn(ReadTimeoutMs);
    } catch (const platform::NetError&) {
        // The server closed the connection, or broke its limits, before
        // "END": the upload ends, and the error is reported once.
        if (uploads_.still(upload)) {
            closeConnection();
            release(upload, true);
        }
        throw;
    }
    if (!uploads_.still(upload) || line.empty())
        return;
    ClientRead(CutAtBar(line));
}

void HighscoreUpload::ClientRead(const std::string& line)
{
    switch (ClassifyUploadReply(line)) {
    case UploadReply::Greeting:
        answerGreeting(line);
        return;
    case UploadReply::Locked:
        endWithBox(BoxKind::Warning, LangText("ServerLocked"));
        return;
    case UploadReply::NotConnected:
        endWithBox(BoxKind::Warning, LangText("ServerDBProb"));
        return;
    case UploadReply::Added:
        UploadAdded = true;
        if (UploadResults.size() < kMaxUploadResults)
            UploadResults.push_back(UploadAddedText(LangText("HSAddedOnline"), line));
        return;
    case UploadReply::News:
        if (ShowNews)
            ShowNews(UploadNewsText(line));
        return;
    case UploadReply::End: {
        closeConnection();
        release(uploads_.current(), true);
        if (UploadAdded)
            platform::MessageBox(BoxKind::Information, UploadAddedMessage(UploadResults, LangText("HSUploadMsg")),
                                 BoxButtons::Ok);
        else
            platform::MessageBox(BoxKind::Plain,
                                 UploadNobodyMessage(LangText("HSNobodyAdded1"), LangText("HSNobodyAdded2"),
                                                     LangText("HSNobodyAdded3"), LangText("HSUploadMsg")),
                                 BoxButtons::Ok);
        return;
    }
    case UploadReply::Other:
        return;
    }
}

void HighscoreUpload::answerGreeting(const std::string& line)
{
    const uint64_t upload = uploads_.current();
    if (!ServerIsNewer(GreetingVersion(line, 25), GetVersionInt())) {
        // The labels and the height as they are now.
        if (HighscoreClient && ShownTable)
            HighscoreClient->WriteLn(HighscoreLine(ShownTable(), config().UploadCheckKey));
        return;
    }
    // Either answer ends the upload: what the server sends meanwhile is not read.
    ClientTimer.setEnabled(false);
    if (UpdateOfferAccepted("HSUpdate")) {
        StartUpdaterAndEnd();
        return;
    }
    if (!uploads_.still(upload))
        return;
    closeConnection();
    platform::MessageBox(BoxKind::Error, LangText("VersionTooOld"), BoxButtons::Ok);
    // The Upload label stays disabled: this version cannot upload.
    release(upload, false);
}

void HighscoreUpload::ClientError(const platform::NetError& error)
{
    const uint64_t upload = uploads_.current();
    closeConnection();
    platform::MessageBox(BoxKind::Error, ConnectErrorText(error), BoxButtons::Ok);
    release(upload, true);
}

void HighscoreUpload::ClientAutoError()
{
    closeConnection();
    release(uploads_.current(), true);
}

void HighscoreUpload::closeConnection()
{
    if (HighscoreClient)
        HighscoreClient->Disconnect();
    ClientTimer.setEnabled(false);
}

void HighscoreUpload::release(uint64_t upload, bool enableUpload)
{
    if (!uploads_.still(upload))
        return;
    HighscoreClient.reset();
    if (enableUpload && EnableUpload)
        EnableUpload(true);
}

void HighscoreUpload::endWithBox(BoxKind kind, const std::string& text)
{
    const uint64_t upload = uploads_.current();
    closeConnection();
    platform::MessageBox(kind, text, BoxButtons::Ok);
    release(upload, true);
}
