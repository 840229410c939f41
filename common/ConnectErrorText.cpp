/*
 * Maps a network error's dynamic type to a language text: no answer on timeout, no connection on
 * socket or connect failure, otherwise unknown.
 */
#include "common/ConnectErrorText.h"

#include "common/Session.h"

std::string ConnectErrorText(const platform::NetError& error)
{
    if (dynamic_cast<const platform::ConnectTimeout*>(&error))
        return LangText("ENoAnswerServer");
    if (dynamic_cast<const platform::SocketError*>(&error) || dynamic_cast<const platform::ConnectFailed*>(&error))
        return LangText("ENoConnServer");
    return LangText("EUnknown");
}
