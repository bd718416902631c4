// Feeds arbitrary command bodies to a connection's command receiver, as a
// server's messages reach it: the first byte picks the message type (20 or
// 17), the client's encoding (0 or 3) and whether a call with a responder
// is waiting; the rest is split into messages at each 0xFF 0xFE pair, which
// the receiver takes over as many frames as it needs. The client answers
// every server call, so its replies are written too (and not sent: the
// connection has no transport).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzedApiCore.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/connection/NetConnectionClient.h"
#include "player/net/rtmp/MediaMessage.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace {

class FixedClock : public coreplayer::RtmpClock {
public:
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
    bool dispatchNetStatus(const coreplayer::NetConnectionStatus&) override { return false; }
    bool callClientMethod(razuvez::String*, const razuvez::Atom* arguments, int32_t count, razuvez::Atom& result) override
    {
        result = count > 0 ? arguments[0] : razuvez::undefinedAtom;
        return true;
    }
    bool callResponder(razuvez::Atom, bool, razuvez::Atom) override { return false; }
    void receiveSharedObjectMessage(uint8_t, const uint8_t*, uint32_t) override {}
    void connectionRetired() override {}

private:
    coreplayer::PlayerToplevel* m_toplevel;
    uint32_t m_encoding;
};

std::vector<std::string> messagesOf(const uint8_t* data, size_t size)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t type = (data[0] & 1) ? 17 : 20;
    const uint32_t encoding = (data[0] & 2) ? 3 : 0;
    const bool waiting = (data[0] & 4) != 0;
    coreplayer::FuzzedApiCore::run([&](coreplayer::FuzzedApiCore::Started& started) {
        AnsweringClient client(started.toplevel, encoding);
        coreplayer::NetConnection::Environment environment;
        environment.clock = std::make_shared<FixedClock>();
        coreplayer::NetConnection connection(client, environment);
        if (waiting) {
            razuvez::VmObject* objectClass = started.toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
            razuvez::Atom argv[1] = {objectClass->toAtom()};
            // Without a transport the call sends nothing and keeps no responder.
            connection.call(started.toplevel->core()->internLatin1("f"), objectClass->construct(0, argv), nullptr, 0);
        }
        const std::vector<std::string> messages = messagesOf(data + 1, size - 1);
        for (const std::string& body : messages) {
            coreplayer::MediaMessage* message = connection.commandQueue().makeMessage(
                type, reinterpret_cast<const uint8_t*>(body.data()), uint32_t(body.size()), 0);
            connection.commandQueue().queueReceived(message);
        }
        for (size_t frame = 0; frame <= messages.size(); ++frame)
            connection.service();
    });
    return 0;
}
