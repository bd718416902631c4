// Policy documents as the player reads them: which documents are valid,
// which grants each keeps and what it logs, and how a requester, its
// headers and its port are matched against the grants.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/net/policy/PolicyDocument.h"

namespace coreplayer {
namespace {

class RecordingLog final : public PolicyLog {
public:
    void policyMessage(const PolicyMessage& message) override { messages.push_back(message); }

    std::vector<std::string> ids() const
    {
        std::vector<std::string> out;
        for (const PolicyMessage& message : messages)
            out.push_back(message.id);
        return out;
    }

    std::vector<PolicyMessage> messages;
};

PolicySource httpSource(bool isMaster = true)
{
    PolicySource source;
    source.scheme = PolicySource::kHttp;
    source.isMaster = isMaster;
    source.url = isMaster ? "http://a.example/crossdomain.xml" : "http://a.example/sub/crossdomain.xml";
    return source;
}

PolicySource httpsSource()
{
    PolicySource source;
    source.scheme = PolicySource::kHttps;
    source.isMaster = true;
    source.url = "https://a.example/crossdomain.xml";
    return source;
}

PolicySource socketSource(int32_t port, bool xmlSocket = true)
{
    PolicySource source;
    source.scheme = PolicySource::kSocket;
    source.servedPort = port;
    source.xmlSocket = xmlSocket;
    source.localPeer = true;
    source.url = (xmlSocket ? "xmlsocket://a.example:" : "tlssocket://a.example:") + std::to_string(port);
    return source;
}

struct DocumentCase {
    const char* name;
    PolicySource source;
    std::string text;
    bool valid;
    size_t accessGrants;
    size_t headerGrants;
    std::vector<std::string> logged;
    MetaPolicy siteControl = kMetaPolicyUnset;
    const char* tlsTwin = "";
};

const char kRoot[] = "<cross-domain-policy>";
const char kEnd[] = "</cross-domain-policy>";

std::string inRoot(const std::string& body) { return kRoot + body + kEnd; }

std::vector<DocumentCase> documentCases()
{
    const std::string grant = "<allow-access-from domain=\"*\"/>";
    return {
        {"empty self-closing root", httpSource(), "<cross-domain-policy/>", true, 0, 0, {}},
        {"declaration, doctype and a byte-order mark first", httpSource(),
         "\xEF\xBB\xBF \n<?xml version=\"1.0\"?><!DOCTYPE cross-domain-policy SYSTEM \"x.dtd\">"
         "<cross-domain-policy><allow-access-from domain=\"*\"/></cross-domain-policy>",
         true, 1, 0, {}},
        {"comment inside the root", httpSource(), inRoot("<!-- note -->" + grant), true, 1, 0, {}},
        {"text inside the root", httpSource(), inRoot(grant + "stray"), false, 0, 0, {}},
        {"CDATA inside the root", httpSource(), inRoot("<![CDATA[x]]>" + grant), false, 0, 0, {}},
        {"text before the root", httpSource(), ("x" + inRoot(grant)), false, 0, 0, {}},
        {"declaration inside the root", httpSource(), inRoot("<?xml version=\"1.0\"?>"), false, 0, 0, {}},
        {"element after the root", httpSource(), (inRoot(grant) + "<a/>"), false, 0, 0, {}},
        {"second root", httpSource(), (inRoot(grant) + inRoot(grant)), false, 0, 0, {}},
        {"unclosed root", httpSource(), (kRoot + grant), false, 0, 0, {}},
        {"wrong root", httpSource(), "<policy><allow-access-from domain=\"*\"/></policy>", false, 0, 0, {}},
        {"grant closed by its end tag", httpSource(), inRoot("<allow-access-from domain=\"*\"></allow-access-from>"),
         true, 1, 0, {}},
        {"grant holding a policy element", httpSource(),
         inRoot("<allow-access-from domain=\"*\"><site-control/></allow-access-from>"), false, 0, 0, {}},
        {"unknown element closed, content skipped", httpSource(),
         inRoot("<extra><inner>text</inner></extra>" + grant), true, 1, 0, {}},
        {"unknown element left open", httpSource(), inRoot("<extra>" + grant), false, 0, 0, {}},
        {"site-control in the master", httpSource(),
         inRoot("<site-control permitted-cross-domain-policies=\"master-only\"/>"), true, 0, 0, {},
         kMetaPolicyMasterOnly},
        {"site-control value is case-sensitive", httpSource(),
         inRoot("<site-control permitted-cross-domain-policies=\"All\"/>"), true, 0, 0,
         {"IDS_CONSOLE_META_POLICY_FILE_UNKNOWN"}},
        {"site-control outside the master", httpSource(false),
         inRoot("<site-control permitted-cross-domain-policies=\"all\"/>"), true, 0, 0,
         {"IDS_CONSOLE_POLICY_FILE_SITE_NONMASTER"}},
        {"by-content-type in a socket file", socketSource(843),
         inRoot("<site-control permitted-cross-domain-policies=\"by-content-type\"/>"), true, 0, 0,
         {"IDS_CONSOLE_POLICY_FILE_SITE_NONMASTER"}},
        {"none-this-response as site-control", httpSource(),
         inRoot("<site-control permitted-cross-domain-policies=\"none-this-response\"/>"), true, 0, 0,
         {"IDS_CONSOLE_META_POLICY_BAD_THIS_RESPONSE"}},
        {"second site-control", httpSource(),
         inRoot("<site-control permitted-cross-domain-policies=\"all\"/><site-control permitted-cross-domain-policies=\"all\"/>"),
         false, 0, 0, {}, kMetaPolicyAll},
        {"site-control with content", httpSource(),
         inRoot("<site-control permitted-cross-domain-policies=\"all\"></site-control>"), false, 0, 0, {}},
        {"grant without a domain", httpSource(), inRoot("<allow-access-from/>" + grant), true, 1, 0,
         {"IDS_CONSOLE_POLICY_FILE_BAD_ALLOW"}},
        {"grant of a bad domain", httpSource(), inRoot("<allow-access-from domain=\"a..example\"/>"), true, 0, 0,
         {"IDS_CONSOLE_POLICY_FILE_BAD_ALLOW"}},
        {"secure in an http file is ignored", httpSource(), inRoot("<allow-access-from domain=\"*\" secure=\"bogus\"/>"),
         true, 1, 0, {"IDS_CONSOLE_POLICY_BAD_SECURE_ATTR"}},
        {"bad secure in an https file", httpsSource(), inRoot("<allow-access-from domain=\"*\" secure=\"bogus\"/>"),
         true, 0, 0, {"IDS_CONSOLE_POLICY_FILE_BAD_ALLOW"}},
        {"header grant", httpSource(),
         inRoot("<allow-http-request-headers-from domain=\"*\" headers=\"X-A,X-B*\"/>"), true, 0, 1, {}},
        {"header grant with a space", httpSource(),
         inRoot("<allow-http-request-headers-from domain=\"*\" headers=\"X-A, X-B\"/>"), true, 0, 0,
         {"IDS_CONSOLE_POLICY_FILE_BAD_ALLOW"}},
        {"header grant with an empty name", httpSource(),
         inRoot("<allow-http-request-headers-from domain=\"*\" headers=\"X-A,\"/>"), true, 0, 0,
         {"IDS_CONSOLE_POLICY_FILE_BAD_ALLOW"}},
        {"socket ports from a high port", socketSource(5000),
         inRoot("<allow-access-from domain=\"*\" to-ports=\"80-90,1020-2000\"/>"), true, 1, 0,
         {"IDS_CONSOLE_POLICY_FILE_BAD_PORT_SPEC"}},
        {"socket ports not numeric", socketSource(843), inRoot("<allow-access-from domain=\"*\" to-ports=\"80,http\"/>"),
         true, 0, 0, {"IDS_CONSOLE_POLICY_FILE_BAD_ALLOW"}},
        {"socket ports all dropped", socketSource(843), inRoot("<allow-access-from domain=\"*\" to-ports=\"0,70000,9-8\"/>"),
         true, 0, 0,
         {"IDS_CONSOLE_POLICY_FILE_BAD_PORT_SPEC", "IDS_CONSOLE_POLICY_FILE_BAD_PORT_SPEC", "IDS_CONSOLE_POLICY_FILE_BAD_PORT_SPEC",
          "IDS_CONSOLE_POLICY_FILE_BAD_ALLOW"}},
        {"socket grant without ports", socketSource(843), inRoot(grant), true, 0, 0,
         {"IDS_CONSOLE_POLICY_FILE_BAD_ALLOW"}},
        {"to-ports ignored in a URL file", httpSource(), inRoot("<allow-access-from domain=\"*\" to-ports=\"x\"/>"), true,
         1, 0, {}},
        {"tls-required in an xmlsocket file", socketSource(843),
         inRoot("<allow-access-from domain=\"*\" to-ports=\"*\"/><tls-required/>"), false, 0, 0, {}, kMetaPolicyUnset,
         "tlssocket://a.example:843"},
        {"tls-required in a tlssocket file", socketSource(843, false),
         inRoot("<allow-access-from domain=\"*\" to-ports=\"*\"/><tls-required/>"), true, 1, 0, {}},
        {"tls-required in a URL file", httpSource(), inRoot("<tls-required/>" + grant), true, 1, 0, {}},
    };
}

TEST(PolicyDocumentTest, DocumentsKeepTheirValidGrantsAndLogTheDroppedOnes)
{
    for (const DocumentCase& row : documentCases()) {
        SCOPED_TRACE(row.name);
        RecordingLog log;
        PolicyDocument document(row.source, log);
        EXPECT_EQ(document.parse(row.text), row.valid);
        EXPECT_EQ(document.grants(PolicyDocument::kAccess).size(), row.accessGrants);
        EXPECT_EQ(document.grants(PolicyDocument::kHeaders).size(), row.headerGrants);
        EXPECT_EQ(log.ids(), row.logged);
        EXPECT_EQ(document.siteControl(), row.siteControl);
        EXPECT_EQ(document.tlsTwinUrl(), row.tlsTwin);
    }
}

TEST(PolicyDocumentTest, PortsFromAHighPortFileStartAt1024)
{
    RecordingLog log;
    PolicyDocument document(socketSource(5000), log);
    ASSERT_TRUE(document.parse(inRoot("<allow-access-from domain=\"*\" to-ports=\"80-90,1020-2000\"/>")));
    const std::vector<PortRange>& ports = document.grants(PolicyDocument::kAccess)[0].ports;
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].low, 1024);
    EXPECT_EQ(ports[0].high, 2000);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].arguments[0], "80-90");
}

TEST(PolicyDocumentTest, AddressDomainsAreKeptCanonical)
{
    RecordingLog log;
    PolicyDocument document(httpSource(), log);
    ASSERT_TRUE(document.parse(inRoot("<allow-access-from domain=\"[0:0::1]\"/><allow-access-from domain=\"::FFFF:1.2.3.4\"/>"
                                      "<allow-access-from domain=\"10.0.0.1\"/>")));
    const std::vector<PolicyGrant>& grants = document.grants(PolicyDocument::kAccess);
    ASSERT_EQ(grants.size(), 3u);
    EXPECT_EQ(grants[0].domain, "[::1]");
    EXPECT_EQ(grants[1].domain, "[::ffff:1.2.3.4]");
    EXPECT_EQ(grants[2].domain, "10.0.0.1");
}

TEST(PolicyDocumentTest, LoggedUrlsCarryNoUserInformation)
{
    RecordingLog log;
    PolicySource source = httpSource(false);
    source.url = "http://user:secret@a.example/sub/crossdomain.xml";
    PolicyDocument document(source, log);
    document.parse(inRoot("<site-control permitted-cross-domain-policies=\"all\"/>"));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].arguments.back(), "http://a.example/sub/crossdomain.xml");
}

struct MatchCase {
    const char* name;
    PolicySource source;
    const char* grants;
    PolicyDocument::List list;
    const char* requester;
    bool insecure;
    std::vector<std::string> headers;
    int32_t port;
    bool granted;
};

std::vector<MatchCase> matchCases()
{
    const char* star = "<allow-access-from domain=\"*\"/>";
    const char* sub = "<allow-access-from domain=\"*.name.example\"/>";
    const char* secureDefault = "<allow-access-from domain=\"b.example\"/>";
    const char* secureFalse = "<allow-access-from domain=\"b.example\" secure=\"false\"/>";
    const char* headers = "<allow-http-request-headers-from domain=\"*\" headers=\"X-Trace*,Content-MD5\"/>";
    const char* ports = "<allow-access-from domain=\"*\" to-ports=\"1500-1600,3000\"/>";
    const PolicyDocument::List access = PolicyDocument::kAccess;
    const PolicyDocument::List header = PolicyDocument::kHeaders;
    return {
        {"https requester, https file", httpsSource(), secureDefault, access, "b.example", false, {}, -1, true},
        {"http requester, https file, default secure", httpsSource(), secureDefault, access, "b.example", true, {}, -1, false},
        {"http requester, https file, secure false", httpsSource(), secureFalse, access, "b.example", true, {}, -1, true},
        {"http requester, http file", httpSource(), secureDefault, access, "B.Example", true, {}, -1, true},
        {"star grants any name", httpSource(), star, access, "any.example", true, {}, -1, true},
        {"star requester only by a star grant", httpSource(), sub, access, "*", true, {}, -1, false},
        {"sub-name pattern, the name itself", httpSource(), sub, access, "name.example", true, {}, -1, true},
        {"sub-name pattern, a sub-name", httpSource(), sub, access, "a.b.NAME.example", true, {}, -1, true},
        {"sub-name pattern, a longer name", httpSource(), sub, access, "xname.example", true, {}, -1, false},
        {"other domain", httpSource(), secureDefault, access, "c.example", true, {}, -1, false},
        {"header prefix in any case", httpSource(), headers, header, "a.example", true, {"x-trace-id"}, -1, true},
        {"header exact in any case", httpSource(), headers, header, "a.example", true, {"content-md5"}, -1, true},
        {"every header must match", httpSource(), headers, header, "a.example", true, {"X-Trace", "X-Other"}, -1, false},
        {"header list is not the access list", httpSource(), headers, access, "a.example", true, {}, -1, false},
        {"port in a range", socketSource(843), ports, access, "a.example", true, {}, 1550, true},
        {"port alone", socketSource(843), ports, access, "a.example", true, {}, 3000, true},
        {"port outside", socketSource(843), ports, access, "a.example", true, {}, 2000, false},
        {"port asked of a URL file", httpSource(), star, access, "a.example", true, {}, 80, false},
        {"low port asked of a high-port file", socketSource(5000), "<allow-access-from domain=\"*\" to-ports=\"*\"/>", access,
         "a.example", true, {}, 80, false},
        {"high port of a high-port file", socketSource(5000), "<allow-access-from domain=\"*\" to-ports=\"*\"/>", access,
         "a.example", true, {}, 6000, true},
    };
}

TEST(PolicyDocumentTest, RequestersAreMatchedByDomainSecurityHeadersAndPort)
{
    for (const MatchCase& row : matchCases()) {
        SCOPED_TRACE(row.name);
        RecordingLog log;
        PolicyDocument document(row.source, log);
        ASSERT_TRUE(document.parse(inRoot(row.grants)));
        EXPECT_EQ(document.matchesAllowAccess(row.list, row.requester, row.insecure, row.headers, row.port), row.granted);
    }
}

TEST(PolicyDocumentTest, PolicyRootIsFoundAfterThePrologue)
{
    const struct {
        const char* text;
        bool root;
    } cases[] = {
        {"<cross-domain-policy>", true},
        {"\xFE\xFF\n<?xml version=\"1.0\"?><!DOCTYPE x><cross-domain-policy><allow", true},
        {"<!-- c --><cross-domain-policy/>", true},
        {"<html><cross-domain-policy/>", false},
        {"hello<cross-domain-policy/>", false},
        {"", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(hasPolicyRoot(row.text), row.root) << row.text;
}

TEST(PolicyDocumentTest, HostNamesAndHeaderPatterns)
{
    const struct {
        const char* text;
        bool host;
    } hosts[] = {
        {"a.example", true}, {"x-1", true}, {"10.0.0.1", false}, {"[::1]", false}, {"a:b", false},
        {".a", false},       {"a.", false}, {"a..b", false},     {"", false},      {"é.b", true}, {"é.1", false},
    };
    for (const auto& row : hosts)
        EXPECT_EQ(isPolicyHostName(row.text), row.host) << row.text;

    EXPECT_EQ(parseHeaderPatterns("*"), std::vector<std::string>{"*"});
    EXPECT_EQ(parseHeaderPatterns("A,B*"), (std::vector<std::string>{"A", "B*"}));
    for (const char* bad : {"", "A,,B", "A B", "*A", "A*B", "A:B", "**", "A,*"})
        EXPECT_FALSE(parseHeaderPatterns(bad).has_value()) << bad;
}

TEST(PolicyDocumentTest, MetaPolicyHeaderTakesTheMostRestrictive)
{
    const struct {
        const char* value;
        MetaPolicy winner;
        bool noneThisResponse;
        std::vector<std::string> logged;
    } cases[] = {
        {"all", kMetaPolicyAll, false, {}},
        {"ALL, None-This-Response", kMetaPolicyAll, true, {}},
        {"all,master-only", kMetaPolicyMasterOnly, false, {"IDS_CONSOLE_META_POLICY_HDR_CONFLICT"}},
        {"by-ftp-filename", kMetaPolicyUnset, false, {"IDS_CONSOLE_META_POLICY_HDR_FTP"}},
        {"whatever,none", kMetaPolicyNone, false, {"IDS_CONSOLE_META_POLICY_HDR_UNKNOWN"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.value);
        RecordingLog log;
        const MetaPolicyHeader header = readMetaPolicyHeader(row.value, log);
        EXPECT_EQ(header.winner, row.winner);
        EXPECT_EQ(header.noneThisResponse, row.noneThisResponse);
        EXPECT_EQ(log.ids(), row.logged);
    }
}

} // namespace
} // namespace coreplayer
