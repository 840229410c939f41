/*
 * Reads the opponent's lines for one match side. Read tests each line against exact texts and
 * prefixes in a fixed order and turns it into calls on the side and its well. ReadField passes
 * FIELD lines on to the opponent's-well window. Lines that fail to parse are dropped without a
 * reply.
 */
#include "lan/match/MatchReader.h"
#include "common/game/Session.h"
#include "common/text/TextRoutines.h"
#include "lan/match/MatchLines.h"
#include "lan/match/MatchSide.h"
#include "lan/match/OpponentWell.h"

MatchReader::MatchReader(MatchSide& side, MatchReaderOptions options) : Options(std::move(options)), side_(side) {}

void MatchReader::Read(const std::string& line)
{
    using match::At;
    // A guest that has not started drops every line until StartFromLine accepts a "We" line. That
    // line then falls through the tests below and matches none of them.
    if (Options.StartLines && !Options.IsHost && !side_.Started()) {
        // Nothing counts before the start line; a bad level asks again.
        if (!At(line, 1, "We") || !side_.StartFromLine(line))
            return;
    }
    if (Options.RestartsWatchdog)
        side_.RestartWatchdog();

    MatchWell& well = side_.Well;
    if (line == "Level?") {
        if (Options.StartLines && Options.IsHost)
            side_.SendStartLineAgain();
    } else if (line == match::kGetFieldYesLine) {
        if (well.AllowFieldOn) {
            // "SEND FIELD" goes out before the stones so that the peer opens its mirror first,
            // because ReadField drops FIELD lines that arrive while no mirror is open.
            side_.SendLine("SEND FIELD");
            well.FieldSharing = true;
            well.SendWholeField();
        }
    } else if (line == match::kGetFieldNoLine) {
        well.FieldSharing = false;
    } else if (line == "SEND FIELD") {
        side_.OpenMirror();
    } else if (At(line, 1, "FIELD")) {
        ReadField(line);
    } else if (At(line, 1, "HEIGHT")) {
        int32_t rows = 0;
        if (match::Height(line, rows))
            side_.ShowOpponentHeight(rows);
    } else if (At(line, 1, "LINES")) {
        int32_t n = 0;
        if (!match::LinesCount(line, n))
            return;
        if (Options.AcknowledgeLines)
            side_.SendLine("Recieved Lines");
        well.LinesArrived(n);
    } else if (At(line, 1, match::kQuitLine)) {
        side_.OpponentLeft();
    } else if (At(line, 1, match::kLooseLine)) {
        side_.OpponentLost();
    } else if (At(line, 1, "CHAT")) {
        if (side_.ChatOn) {
            const std::string prefix = Options.ChatPrefix ? Options.ChatPrefix() : std::string();
            // The notice stays 100 ms per character plus 3 s, so a 20-character line shows for
            // 5000 ms.
            side_.ShowChat(prefix + ": " + Substring(6, 70, line), uint32_t(100 * line.size() + 3000), true);
        } else {
            side_.SendLine("NOCHAT");
        }
    } else if (line == "NOCHAT") {
        side_.ShowChat(LangText("NoChat"), 6000, false);
    }
}

void MatchReader::ReadField(const std::string& line)
{
    OpponentWell* mirror = side_.Mirror();
    if (!mirror)
        return;
    using match::At;
    if (At(line, 7, "STONES")) {
        std::vector<std::pair<int, int>> cells;
        if (match::FieldStones(line, cells))
            mirror->AddStones(cells);
    } else if (At(line, 7, "LINEKILL")) {
        std::vector<int> rows;
        if (match::FieldLineKill(line, rows))
            mirror->RemoveLines(rows);
    } else if (At(line, 7, "LINE")) {
        int hole = 0;
        if (match::FieldLine(line, hole))
            mirror->InsertLine(hole);
    }
}
