#pragma once
// The reader of the match lines: one received line at a time, tested in a
// fixed order, acting on one match side. The local match and the online
// match share it; the options say where they differ.
#include <functional>
#include <string>

class MatchSide;

struct MatchReaderOptions {
    // The local match: the guest starts from the host's start line ("We ...",
    // and "Level?" asks for it again) and ignores every other line before it;
    // the host answers "Level?" with its start line.
    bool StartLines = true;
    bool IsHost = false;
    // Every "LINES " whose count converts is answered "Recieved Lines".
    bool AcknowledgeLines = true;
    // Every line restarts the silence watchdog.
    bool RestartsWatchdog = true;
    // What comes before ": " and the opponent's chat text.
    std::function<std::string()> ChatPrefix;
};

class MatchReader {
public:
    MatchReader(MatchSide& side, MatchReaderOptions options);

    MatchReaderOptions Options;

    // Handles one non-empty line from the opponent.
    void Read(const std::string& line);

private:
    void ReadField(const std::string& line);

    MatchSide& side_;
};
