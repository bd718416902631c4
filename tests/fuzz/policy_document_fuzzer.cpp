// Feeds arbitrary policy files to the document reader, as an HTTP response
// or a socket policy server sends them (a socket reply gathered in chunks
// first), and their headers to the meta-policy reader. The first byte
// chooses the kind of file. Beyond
// memory safety the reader keeps its promises: an invalid document keeps no
// grant, every kept grant has a domain, and every kept port range lies in
// 1 to 65535, low before high, at 1024 or above in a file from a high port.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string>

#include "player/net/policy/PolicyDocument.h"
#include "player/net/policy/SocketPolicyReply.h"

namespace {

using namespace coreplayer;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class DiscardingLog final : public PolicyLog {
public:
    void policyMessage(const PolicyMessage& message) override { require(message.id != nullptr); }
};

PolicySource sourceFor(uint8_t selector)
{
    PolicySource source;
    source.isMaster = selector & 1;
    switch ((selector >> 1) % 4) {
    case 0:
        source.scheme = PolicySource::kHttp;
        source.url = "http://u:p@a.example/crossdomain.xml";
        break;
    case 1:
        source.scheme = PolicySource::kHttps;
        source.url = "https://a.example/d/crossdomain.xml";
        break;
    case 2:
        source.scheme = PolicySource::kFtp;
        source.url = "ftp://a.example/crossdomain.xml";
        break;
    default:
        source.scheme = PolicySource::kSocket;
        source.xmlSocket = selector & 8;
        source.localPeer = selector & 16;
        source.servedPort = selector & 32 ? 5000 : 843;
        source.url = source.xmlSocket ? "xmlsocket://a.example:843" : "tlssocket://a.example:843";
        break;
    }
    return source;
}

void checkGrants(const PolicyDocument& document)
{
    for (PolicyDocument::List list : {PolicyDocument::kAccess, PolicyDocument::kHeaders}) {
        for (const PolicyGrant& grant : document.grants(list)) {
            require(!grant.domain.empty());
            for (const PortRange& range : grant.ports) {
                if (range.anyPort)
                    continue;
                require(range.low >= 1 && range.high <= 65535 && range.low <= range.high);
                require(document.source().servedPort < 1024 || range.low >= 1024);
            }
            document.matchesAllowAccess(list, "b.a.example", true, {"X-A"}, 1500);
        }
    }
}

// The reply in chunks of a size the selector chooses; a gathered document
// holds no zero byte and stays below the bound.
std::string gatheredReply(const std::string& text, uint8_t selector)
{
    SocketPolicyReply reply;
    const size_t step = size_t(selector % 61) * 37 + 1;
    for (size_t at = 0; at < text.size() && reply.outcome() == SocketPolicyReply::kReading; at += step)
        reply.receive(reinterpret_cast<const uint8_t*>(text.data()) + at, std::min(step, text.size() - at));
    reply.close();
    require(reply.document().find('\0') == std::string::npos);
    require(reply.document().size() < SocketPolicyReply::kTooBigCapacity);
    return reply.outcome() == SocketPolicyReply::kComplete ? reply.document() : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string sent(reinterpret_cast<const char*>(data) + 1, size - 1);
    const PolicySource source = sourceFor(data[0]);
    const std::string text = source.scheme == PolicySource::kSocket ? gatheredReply(sent, data[0]) : sent;
    DiscardingLog log;
    PolicyDocument document(source, log);
    const bool valid = document.parse(text);
    if (!valid) {
        require(document.grants(PolicyDocument::kAccess).empty());
        require(document.grants(PolicyDocument::kHeaders).empty());
    }
    checkGrants(document);
    hasPolicyRoot(text);
    readMetaPolicyHeader(text, log);
    return 0;
}
