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

#include "AnsweringConnectionClient.h"
#include "FuzzedApiCore.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/rtmp/MediaMessage.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t type = (data[0] & 1) ? 17 : 20;
    const uint32_t encoding = (data[0] & 2) ? 3 : 0;
    const bool waiting = (data[0] & 4) != 0;
    coreplayer::FuzzedApiCore::run([&](coreplayer::FuzzedApiCore::Started& started) {
        fuzzconnection::AnsweringClient client(started.toplevel, encoding);
        coreplayer::NetConnection::Environment environment;
        environment.clock = std::make_shared<fuzzconnection::FixedClock>();
        coreplayer::NetConnection connection(client, environment);
        if (waiting) {
            razuvez::VmObject* objectClass = started.toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
            razuvez::Atom argv[1] = {objectClass->toAtom()};
            // Without a transport the call sends nothing and keeps no responder.
            connection.call(started.toplevel->core()->internLatin1("f"), objectClass->construct(0, argv), nullptr, 0);
        }
        const std::vector<std::string> messages = fuzzconnection::messagesOf(data + 1, size - 1);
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
