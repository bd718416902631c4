// Feeds arbitrary policy files to the document reader, as an HTTP response
// or a socket policy server sends them, and their headers to the
// meta-policy reader. The first byte chooses the kind of file. Beyond
// memory safety the reader keeps its promises: an invalid document keeps no
// grant, every kept grant has a domain, and every kept port range lies in
// 1 to 65535, low before high, at 1024 or above in a file from a high port.

#include <cstddef>
#include <cstdint>
#include <string>

#include "player/net/policy/PolicyDocument.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    DiscardingLog log;
    PolicyDocument document(sourceFor(data[0]), log);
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
