// Feeds arbitrary replies to a remoting connection, as a gateway's answers
// reach it: the first byte picks the client's encoding (0 or 3), the rest is
// split into replies at each 0xFF 0xFE pair, each the answer of a packet of
// one call with a responder. The client has every method, so headers and
// plain names run too, and hears no responder, so errors reach the
// connection's status.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AnsweringConnectionClient.h"
#include "FuzzedApiCore.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/remoting/RemotingPoster.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace {

class KeepingPoster : public coreplayer::RemotingPoster {
public:
    bool post(std::weak_ptr<coreplayer::RemotingConnection>, coreplayer::SecurityContext*,
              std::vector<uint8_t>) override
    {
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t encoding = (data[0] & 1) ? 3 : 0;
    coreplayer::FuzzedApiCore::run([&](coreplayer::FuzzedApiCore::Started& started) {
        fuzzconnection::AnsweringClient client(started.toplevel, encoding);
        KeepingPoster poster;
        coreplayer::NetConnection::Environment environment;
        environment.clock = std::make_shared<fuzzconnection::FixedClock>();
        environment.remotingPoster = &poster;
        coreplayer::NetConnection connection(client, environment);
        const std::string url = "http://gw.example/amf";
        connection.connect(&url, nullptr, 0);
        razuvez::VmObject* objectClass = started.toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        for (const std::string& reply : fuzzconnection::messagesOf(data + 1, size - 1)) {
            razuvez::Atom argv[1] = {objectClass->toAtom()};
            connection.call(started.toplevel->core()->internLatin1("f"), objectClass->construct(0, argv), nullptr, 0);
            connection.service();
            connection.remotingGateway()->receiveReply(reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
        }
    });
    return 0;
}
