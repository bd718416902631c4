/*
 * Replaces a connection's surroundings with fixed answers, so that what varies between runs comes
 * from the input and the two constructor values. The client claims to have every property and
 * accepts every method call, which lets a server's call run through to its reply. Statuses,
 * responder calls and shared object messages are dropped.
 */
#pragma once

// What the connection fuzzers share: a connection core's client that has
// every method and answers a server's call with its first argument, a
// clock that stands still, and the input cut into messages at each
// 0xFF 0xFE pair.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/core/vm/PlayerToplevel.h"
#include "player/net/connection/NetConnectionClient.h"
#include "player/net/rtmp/RtmpClock.h"

namespace fuzzconnection {

class FixedClock : public coreplayer::RtmpClock {
public:
    // Time never advances, so any interval measured with this clock is zero.
    uint32_t nowMs() override { return 0; }
};

class AnsweringClient : public coreplayer::NetConnectionClient {
public:
    AnsweringClient(coreplayer::PlayerToplevel* toplevel, uint32_t encoding) : m_toplevel(toplevel), m_encoding(encoding) {}
    coreplayer::PlayerToplevel* clientToplevel() override { return m_toplevel; }
    uint32_t clientObjectEncoding() override { return m_encoding; }
    int32_t clientContentVersion() override { return 10; }
    std::string clientMovieUrl() override { return "http://movies.example/m.swf"; }
    std::string clientPageUrl() override { return ""; }
    std::string clientPlayerVersion() override { return "LNX 11,0,0,0"; }
    coreplayer::RtmpSetting clientSetting(const char*) override { return {}; }
    coreplayer::SecurityContext* clientSecurityContext() override { return nullptr; }
    bool clientHasProperty(razuvez::String*) override { return true; }
    bool dispatchNetStatus(const coreplayer::NetConnectionStatus&) override { return false; }
    bool callClientMethod(razuvez::String*, const razuvez::Atom* arguments, int32_t count, razuvez::Atom& result) override
    {
        // A call without arguments has nothing to echo and answers undefined.
        result = count > 0 ? arguments[0] : razuvez::undefinedAtom;
        return true;
    }
    bool callResponder(razuvez::Atom, bool, razuvez::Atom) override { return false; }
    void receiveSharedObjectMessage(uint8_t, const uint8_t*, uint32_t) override {}
    void connectionRetired() override {}

private:
    // Borrowed: the client never frees it, so it has to outlive the client.
    coreplayer::PlayerToplevel* m_toplevel;
    uint32_t m_encoding;
};

// The separator pair is dropped, and there is always at least one message. Bytes 41 FF FE 42 give
// "A" and "B"; empty input gives one empty message, and a pair at the end adds an empty last one.
// In FF FF FE the first FF is data and the other two separate. A lone FF as the last byte is kept.
inline std::vector<std::string> messagesOf(const uint8_t* data, size_t size)
{
    std::vector<std::string> messages(1);
    for (size_t i = 0; i < size; ++i) {
        if (i + 1 < size && data[i] == 0xFF && data[i + 1] == 0xFE) {
            messages.emplace_back();
            ++i;
        } else {
            messages.back() += char(data[i]);
        }
    }
    return messages;
}

} // namespace fuzzconnection
