/*
 * Builds the line that uploads a table to the game server and reads the server's reply lines.
 * HighscoreLine joins the table's rows and a check value scrambled by Kodieren.
 * ClassifyUploadReply sorts each reply, and the other functions turn replies into the texts of the
 * result boxes.
 */
#include "highscore/upload/UploadLines.h"
#include "common/net/Greeting.h"
#include "common/files/StrictInt.h"
#include "common/text/TextRoutines.h"
#include "tolvex/Tolvex.h"

std::string UploadCheckText(const UploadTable& table)
{
    // The sum wraps around as a 32-bit integer does.
    const uint32_t sum = uint32_t(StrToInt(table.Points[0])) + uint32_t(StrToInt(table.Points[9]));
    return std::to_string(int32_t(sum)) + std::to_string(table.Names[2].size());
}

std::string HighscoreLine(const UploadTable& table, int32_t checkKey)
{
    const std::string check = Kodieren(UploadCheckText(table), checkKey);
    std::string line = "HIGHSCORE " + table.Kind + " ";
    // Each row adds "name;points;", so the check follows straight after the last ";".
    for (size_t row = 0; row < table.Names.size(); ++row)
        line += table.Names[row] + ";" + table.Points[row] + ";";
    return line + check;
}

UploadReply ClassifyUploadReply(const std::string& line)
{
    // The greeting test comes first, so a line that is a greeting is never taken as any other
    // reply.
    if (IsGreeting(line))
        return UploadReply::Greeting;
    if (line == "LOCKED")
        return UploadReply::Locked;
    if (line == "NOTCONNECTED")
        return UploadReply::NotConnected;
    // HSADDED and NEWS match as prefixes, while LOCKED, NOTCONNECTED and END match only as whole
    // lines.
    if (Substring(1, 7, line) == "HSADDED")
        return UploadReply::Added;
    if (Substring(1, 4, line) == "NEWS")
        return UploadReply::News;
    if (line == "END")
        return UploadReply::End;
    return UploadReply::Other;
}

std::string UploadAddedText(const std::string& langText, const std::string& line)
{
    // One pass over the language text: a name that holds "$" or "%" is shown
    // as it is, not filled in again.
    std::string text;
    for (char c : langText) {
        switch (c) {
        case '\xA7': text += Split(';', 1, line); break;
        case '$': text += Split(';', 2, line); break;
        case '%': text += Split(';', 3, line); break;
        default: text += c;
        }
    }
    return text;
}

std::string UploadNewsText(const std::string& line)
{
    // Keeps the text from the sixth character on, past the NEWS tag and one more character.
    return Substring(6, 10000, line);
}

std::string UploadAddedMessage(const std::vector<std::string>& results, const std::string& uploadMsg)
{
    std::string text;
    // Puts each result on its own line, then an empty line before uploadMsg.
    for (const std::string& result : results)
        text += result + "\r";
    return text + "\r" + uploadMsg;
}

std::string UploadNobodyMessage(const std::string& nobody1, const std::string& nobody2,
                                const std::string& nobody3, const std::string& uploadMsg)
{
    return nobody1 + "\r" + nobody2 + "\r\r" + nobody3 + "\r\r" + uploadMsg;
}
