#pragma once

// A cross-domain policy document read into grants: who may read the
// target's data ("allow-access-from"), who may send it which headers
// ("allow-http-request-headers-from"), on which ports a socket file grants
// access, and the document's own meta-policy statement ("site-control").
// Fetching, file states and applying meta-policies belong to the file that
// owns the document; this reads the text and matches one access need.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/net/policy/PolicyGrant.h"
#include "player/net/policy/PolicyLog.h"

namespace coreplayer {

enum MetaPolicy : int32_t {
    kMetaPolicyUnset = 0,
    kMetaPolicyAll = 1,
    kMetaPolicyByContentType = 2,
    kMetaPolicyByFtpFilename = 3,
    kMetaPolicyMasterOnly = 4,
    kMetaPolicyNone = 5,
};

// What the document's reading depends on in the file that carries it.
struct PolicySource {
    enum Scheme : int32_t { kHttp, kHttps, kFtp, kSocket, kOther };
    Scheme scheme = kHttp;
    // The host's master file: "/crossdomain.xml", or a socket file from the
    // master port.
    bool isMaster = false;
    // The URL the file answered from.
    std::string url;
    // Socket files: the port served from, whether it was fetched as
    // "xmlsocket://", and whether the peer is loopback, link-local or local.
    int32_t servedPort = 0;
    bool xmlSocket = false;
    bool localPeer = false;
};

class PolicyDocument {
public:
    enum List : int32_t { kAccess, kHeaders };

    PolicyDocument(PolicySource source, PolicyLog& log);

    // Reads the document; false, with no grants kept, for an invalid one.
    bool parse(std::string_view text);

    const PolicySource& source() const { return m_source; }
    const std::vector<PolicyGrant>& grants(List list) const { return list == kAccess ? m_access : m_headers; }
    // The site-control value this master file sets; unset when it sets none.
    MetaPolicy siteControl() const { return m_siteControl; }
    // A "tls-required" in an "xmlsocket://" file: the "tlssocket://" URL
    // of the same host and port to be fetched in its place; empty otherwise.
    const std::string& tlsTwinUrl() const { return m_tlsTwinUrl; }

    // Whether a grant of the list admits the requester; port is negative
    // for access other than a socket's.
    bool matchesAllowAccess(List list, std::string_view requesterDomain, bool requesterInsecure,
                            const std::vector<std::string>& headerNames, int32_t port) const;

    // One element's attributes as a grant appended to the list; false, the
    // element dropped with a warning, when they do not make one.
    bool addGrant(List list, const std::string* domain, const std::string* secure, const std::string* headers,
                  const std::string* toPorts);
    void applySiteControl(const std::string* value);

    // The ports of a "to-ports" value; none when the value is invalid.
    std::optional<std::vector<PortRange>> parsePortRanges(std::string_view text);

private:
    bool readGrantSecure(const std::string* secure, bool& allowInsecure);
    void warnBadGrant(List list, const std::string* domain);
    void message(const char* id, bool error, std::vector<std::string> arguments = {});

    PolicySource m_source;
    PolicyLog& m_log;
    std::vector<PolicyGrant> m_access;
    std::vector<PolicyGrant> m_headers;
    MetaPolicy m_siteControl = kMetaPolicyUnset;
    std::string m_tlsTwinUrl;
};

// The first element of the text, after an optional byte-order mark,
// declarations and a DOCTYPE, is "cross-domain-policy".
bool hasPolicyRoot(std::string_view text);
// A name with a letter or '-', no ':', no brackets at its ends and no '.'
// first, last or doubled.
bool isPolicyHostName(std::string_view text);
// The names of a "headers" value; none when the value is invalid.
std::optional<std::vector<std::string>> parseHeaderPatterns(std::string_view text);

// An "X-Permitted-Cross-Domain-Policies" response header read.
struct MetaPolicyHeader {
    // The most restrictive meta-policy it names; unset when none.
    MetaPolicy winner = kMetaPolicyUnset;
    bool noneThisResponse = false;
};
MetaPolicyHeader readMetaPolicyHeader(std::string_view value, PolicyLog& log);

} // namespace coreplayer
