/*
 * Maps each kind of connect failure to its language key; Unknown breaks out of the switch and gets
 * the EUnknown text.
 */
#include "common/game/ConnectErrorText.h"

#include "common/game/Session.h"

std::string ConnectErrorText(const platform::NetError& error)
{
    switch (platform::KindOfConnectFailure(error)) {
    case platform::ConnectFailure::NoAnswer: return LangText("ENoAnswerServer");
    case platform::ConnectFailure::NoConnection: return LangText("ENoConnServer");
    case platform::ConnectFailure::Unknown: break;
    }
    return LangText("EUnknown");
}
