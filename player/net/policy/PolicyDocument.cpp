/*
 * Turns the text of a cross-domain policy into lists of grants and answers whether one of them
 * admits a requester. parse() drives a PolicyGrammar over the scanner's tokens, and the grammar
 * calls back into addGrant() and applySiteControl() as elements are read. The lists therefore fill
 * before the document is known to be valid, and are emptied if it is not. Grants are checked on
 * the way in, which lets matchesAllowAccess() compare without validating again. A bad grant
 * attribute drops that grant with a logged message, while bad structure fails the whole document.
 */
#include "player/net/policy/PolicyDocument.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <utility>

#include "player/core/util/UrlUserInfo.h"
#include "player/core/util/XmlScanner.h"
#include "player/net/IPAddress.h"

namespace coreplayer {

namespace {

bool isXmlSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool sameNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first, so that a mere prefix does not match and strncasecmp stays
    // inside both views, which need not end in a null byte.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A text token made of a byte-order mark followed only by white space.
bool isByteOrderMarkText(const std::string& text)
{
    size_t skip = 0;
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        skip = 3;
    else if (text.size() >= 2 && (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0))
        skip = 2;
    // White space without a mark in front of it does not count; the callers treat such a text
    // token as content.
    if (skip == 0)
        return false;
    for (size_t i = skip; i < text.size(); ++i) {
        if (!isXmlSpaceByte(text[i]))
            return false;
    }
    return true;
}

bool isGrantElement(const std::string& name)
{
    return name == "allow-access-from" || name == "allow-http-request-headers-from";
}

bool isPolicyElement(std::string_view name)
{
    // The scanner hands over a closing tag as its name with a leading '/', so dropping one slash
    // lets both forms of a tag match.
    if (!name.empty() && name[0] == '/')
        name.remove_prefix(1);
    return name == "cross-domain-policy" || name == "site-control" || name == "allow-access-from" ||
           name == "allow-http-request-headers-from" || name == "tls-required";
}

// Digits only, at least one; values past the port range saturate so that
// they are dropped as out of range.
bool readPortNumber(std::string_view text, int32_t& out)
{
    if (text.empty())
        return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        // Capping at each digit also keeps a long run of digits from overflowing: "99999999"
        // reaches 99999, then stays at 100000.
        value = std::min<int64_t>(value * 10 + (c - '0'), 100000);
    }
    out = static_cast<int32_t>(value);
    return true;
}

// Walks one document's tokens; every method answers false for a document
// that cannot be valid.
class PolicyGrammar {
public:
    PolicyGrammar(PolicyDocument& document, std::string_view text) : m_document(document)
    {
        m_scanner.start(std::string(text).c_str(), 9, false, true);
    }

    const std::string& tlsTwinUrl() const { return m_tlsTwinUrl; }

    bool run()
    {
        for (;;) {
            const XmlScanner::Result result = m_scanner.nextToken(m_token, playerEntityTable());
            // The text must end after the root element was closed; empty text or a root left open
            // ends in another state and fails.
            if (result == XmlScanner::kEnd)
                return m_state == kAfterRoot;
            if (result != XmlScanner::kToken || !step())
                return false;
        }
    }

private:
    enum State { kBeforeRoot, kInRoot, kAfterRoot };

    bool step()
    {
        switch (m_state) {
        case kBeforeRoot:
            return beforeRoot();
        case kInRoot:
            return inRoot();
        case kAfterRoot:
            // Once the root is closed, one more token of whatever kind makes the document invalid.
            return false;
        }
        return false;
    }

    bool beforeRoot()
    {
        // Taken and cleared before the switch, so a byte-order mark passes as the very first token
        // but not after a declaration or a DOCTYPE.
        const bool first = m_first;
        m_first = false;
        switch (m_token.kind) {
        case XmlToken::kDeclaration:
        case XmlToken::kDoctype:
            return true;
        case XmlToken::kText:
            return first && isByteOrderMarkText(m_token.text);
        case XmlToken::kElement:
            if (m_token.text != "cross-domain-policy")
                return false;
            // A self-closing root is a valid document that grants nothing, and no closing tag is
            // awaited for it.
            m_state = m_token.selfClosing ? kAfterRoot : kInRoot;
            return true;
        default:
            return false;
        }
    }

    bool inRoot()
    {
        if (m_token.kind != XmlToken::kElement)
            return false;
        // A copy, because closeElement() reads further tokens into m_token while it still compares
        // against this name.
        const std::string name = m_token.text;
        if (name == "/cross-domain-policy") {
            m_state = kAfterRoot;
            return true;
        }
        if (name == "site-control")
            return siteControl();
        // The grant is taken before closeElement(), which overwrites the token holding the
        // attributes. Whether the grant was accepted is not looked at, so a bad one does not fail
        // the document.
        if (isGrantElement(name)) {
            grant(name);
            return closeElement(name);
        }
        if (name == "tls-required") {
            if (!closeElement(name))
                return false;
            return !m_document.source().xmlSocket || tlsRequired();
        }
        // A closing tag here has no open element to match, since closeElement() consumes the
        // closing tags of the root's children.
        if (name[0] == '/')
            return false;
        // Unknown elements are passed over with their content, as long as they nest properly and
        // hold no policy element.
        return closeElement(name);
    }

    bool siteControl()
    {
        // A second site-control, or one written with a separate closing tag, fails the whole
        // document, even when its value would have been ignored.
        if (m_sawSiteControl || !m_token.selfClosing)
            return false;
        m_sawSiteControl = true;
        m_document.applySiteControl(m_token.findAttribute("permitted-cross-domain-policies"));
        return true;
    }

    void grant(const std::string& name)
    {
        // Each kind of grant passes on just the attributes that belong to it: a "to-ports" on a
        // header grant or a "headers" on an access grant is dropped unread.
        const bool access = name == "allow-access-from";
        m_document.addGrant(access ? PolicyDocument::kAccess : PolicyDocument::kHeaders, m_token.findAttribute("domain"),
                            m_token.findAttribute("secure"), access ? nullptr : m_token.findAttribute("headers"),
                            access ? m_token.findAttribute("to-ports") : nullptr);
    }

    // The element just read is self-closing or is closed before the root's
    // end; its content is skipped and may hold no policy element.
    bool closeElement(const std::string& name)
    {
        if (m_token.selfClosing)
            return true;
        // The stack of elements still open. For allow-access-from holding <x></x>, it grows to two
        // at <x>, returns to one at </x> and is empty at </allow-access-from>, which ends the
        // loop.
        std::vector<std::string> open{name};
        while (!open.empty()) {
            // Running out of text with an element still open counts as failure, the same as a
            // scanner error.
            if (m_scanner.nextToken(m_token, playerEntityTable()) != XmlScanner::kToken)
                return false;
            if (m_token.kind != XmlToken::kElement)
                continue;
            // The one policy tag accepted here is the element's own closing tag, and only when
            // nothing inside it is still open. A grant nested in another element thus fails the
            // document instead of being skipped silently.
            if (isPolicyElement(m_token.text) && !(open.size() == 1 && m_token.text == "/" + name))
                return false;
            if (m_token.text[0] == '/') {
                // Compared from the second character, past the '/'; tags must close in the reverse
                // order of their opening.
                if (m_token.text.compare(1, std::string::npos, open.back()) != 0)
                    return false;
                open.pop_back();
            } else if (!m_token.selfClosing) {
                open.push_back(m_token.text);
            }
        }
        return true;
    }

    // The same host and port over TLS: "tls" and the URL without its "xml".
    bool tlsRequired()
    {
        const std::string& url = m_document.source().url;
        m_tlsTwinUrl = "tls" + url.substr(url.compare(0, 3, "xml") == 0 ? 3 : 0);
        // False ends run(), so parse() drops the grants read so far and leaves the URL as the
        // result.
        return false;
    }

    PolicyDocument& m_document;
    XmlScanner m_scanner;
    XmlToken m_token;
    State m_state = kBeforeRoot;
    // True until the first token has been looked at.
    bool m_first = true;
    bool m_sawSiteControl = false;
    std::string m_tlsTwinUrl;
};

} // namespace

// The log is kept by reference and has to outlive the document.
PolicyDocument::PolicyDocument(PolicySource source, PolicyLog& log) : m_source(std::move(source)), m_log(log) {}

bool PolicyDocument::parse(std::string_view text)
{
    PolicyGrammar grammar(*this, text);
    const bool valid = grammar.run();
    // Copied before the result is looked at, because a tls-required that sets the URL also makes
    // run() answer false.
    m_tlsTwinUrl = grammar.tlsTwinUrl();
    if (!valid) {
        // Grants read before the failing element are already in the lists and must not survive it.
        m_access.clear();
        m_headers.clear();
    }
    return valid;
}

void PolicyDocument::message(const char* id, bool error, std::vector<std::string> arguments)
{
    // The URL goes last, after the message's own arguments, and without its user name and password
    // so that these do not reach the log.
    arguments.push_back(urlWithoutUserInfo(m_source.url.c_str()));
    m_log.policyMessage(PolicyMessage{id, error, std::move(arguments)});
}

void PolicyDocument::applySiteControl(const std::string* value)
{
    // Checked before the value, so a file that is not the master gets the message even when the
    // attribute is absent.
    if (!m_source.isMaster) {
        message("IDS_CONSOLE_POLICY_FILE_SITE_NONMASTER", false);
        return;
    }
    if (!value)
        return;
    // Two of the values depend on how the file was fetched: by-content-type needs HTTP or HTTPS,
    // by-ftp-filename needs FTP. Values are compared with exact case here, unlike in
    // readMetaPolicyHeader().
    const bool webFile = m_source.scheme == PolicySource::kHttp || m_source.scheme == PolicySource::kHttps;
    MetaPolicy policy = kMetaPolicyUnset;
    if (*value == "all")
        policy = kMetaPolicyAll;
    else if (*value == "master-only")
        policy = kMetaPolicyMasterOnly;
    else if (*value == "none")
        policy = kMetaPolicyNone;
    else if (*value == "by-content-type") {
        if (!webFile)
            return message("IDS_CONSOLE_META_POLICY_BAD_BY_TYPE", true, {*value});
        policy = kMetaPolicyByContentType;
    } else if (*value == "by-ftp-filename") {
        if (m_source.scheme != PolicySource::kFtp)
            return message("IDS_CONSOLE_META_POLICY_BAD_BY_FTP", true, {*value});
        policy = kMetaPolicyByFtpFilename;
    } else if (*value == "none-this-response") {
        return message("IDS_CONSOLE_META_POLICY_BAD_THIS_RESPONSE", true, {*value});
    } else {
        return message("IDS_CONSOLE_META_POLICY_FILE_UNKNOWN", true, {*value});
    }
    // Reached with an accepted value only; each rejected one returned above and left the earlier
    // setting in place.
    m_siteControl = policy;
}

void PolicyDocument::warnBadGrant(List list, const std::string* domain)
{
    // A missing domain attribute is reported as an empty string.
    message("IDS_CONSOLE_POLICY_FILE_BAD_ALLOW", false,
            {list == kAccess ? "allow-access-from" : "allow-http-request-headers-from", domain ? *domain : ""});
}

bool PolicyDocument::readGrantSecure(const std::string* secure, bool& allowInsecure)
{
    const bool https = m_source.scheme == PolicySource::kHttps;
    // The default when the attribute is absent, ignored or "default": a file served over HTTPS
    // shuts out insecure requesters, others admit them.
    allowInsecure = !https;
    if (!secure)
        return true;
    // Over other schemes the attribute is reported and ignored, whatever its value, and the grant
    // stands with the default.
    if (m_source.scheme != PolicySource::kSocket && !https) {
        message("IDS_CONSOLE_POLICY_BAD_SECURE_ATTR", false);
        return true;
    }
    // Just a notice for a socket file from a peer that is not local; the value is still applied
    // below.
    if (m_source.scheme == PolicySource::kSocket && !m_source.localPeer)
        message("IDS_CONSOLE_POLICY_SOCK_SECURE_ATTR", false);
    if (sameNoCase(*secure, "true"))
        allowInsecure = false;
    else if (sameNoCase(*secure, "false"))
        allowInsecure = true;
    else if (!sameNoCase(*secure, "default"))
        return false;
    return true;
}

bool PolicyDocument::addGrant(List list, const std::string* domain, const std::string* secure,
                              const std::string* headers, const std::string* toPorts)
{
    PolicyGrant grant;
    // A missing domain fails before the secure attribute is read, so no message about that
    // attribute is logged for it.
    bool valid = domain && readGrantSecure(secure, grant.allowInsecure);
    if (valid) {
        const std::string& text = *domain;
        if (text == "*" || isPolicyHostName(text) ||
            (text.size() > 2 && text.compare(0, 2, "*.") == 0 && isPolicyHostName(std::string_view(text).substr(2)))) {
            grant.domain = text;
        } else {
            IPAddress address;
            const bool bracketed = !text.empty() && text[0] == '[';
            valid = parseAddressLiteral(address, text.c_str(), bracketed);
            // Stored as formatted from the parsed address, not as written, because domainMatches()
            // compares text.
            if (valid)
                grant.domain = formatAddressLiteral(address).text();
        }
    }
    if (valid && list == kHeaders) {
        // A header grant without a "headers" attribute is invalid, not a grant for all headers.
        std::optional<std::vector<std::string>> names = headers ? parseHeaderPatterns(*headers) : std::nullopt;
        valid = names.has_value();
        if (valid)
            grant.headers = std::move(*names);
    }
    // Ports matter in socket files alone. There a missing "to-ports" drops the grant; under other
    // schemes the attribute is not read.
    if (valid && list == kAccess && m_source.scheme == PolicySource::kSocket) {
        std::optional<std::vector<PortRange>> ports = toPorts ? parsePortRanges(*toPorts) : std::nullopt;
        valid = ports.has_value();
        if (valid)
            grant.ports = std::move(*ports);
    }
    if (!valid) {
        warnBadGrant(list, domain);
        return false;
    }
    (list == kAccess ? m_access : m_headers).push_back(std::move(grant));
    return true;
}

std::optional<std::vector<PortRange>> PolicyDocument::parsePortRanges(std::string_view text)
{
    // Any port, even for a file served from a high port; matchesAllowAccess() is what holds such a
    // file to ports from 1024 up.
    if (text == "*")
        return std::vector<PortRange>{PortRange{true, 0, 0}};
    const bool highPortFile = m_source.servedPort >= 1024;
    std::vector<PortRange> ranges;
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        const std::string_view item = text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        const size_t dash = item.find('-');
        PortRange range;
        // A malformed number rejects the whole value, while a range that is merely out of bounds
        // is dropped alone further down. Without a dash, substr takes the whole item.
        if (!readPortNumber(item.substr(0, dash), range.low))
            return std::nullopt;
        range.high = range.low;
        if (dash != std::string_view::npos && !readPortNumber(item.substr(dash + 1), range.high))
            return std::nullopt;
        // A file served from port 1024 or above cannot grant lower ports, so a range across the
        // boundary is trimmed: "1000-3000" becomes 1024-3000, while "80" is left as it is and
        // dropped below.
        if (highPortFile && range.low < 1024 && range.high >= 1024)
            range.low = 1024;
        if (range.low < 1 || range.high > 65535 || range.high < range.low || (highPortFile && range.low < 1024))
            message("IDS_CONSOLE_POLICY_FILE_BAD_PORT_SPEC", false, {std::string(item)});
        else
            ranges.push_back(range);
        if (comma == std::string_view::npos)
            break;
        at = comma + 1;
    }
    // All items were out of bounds, so nothing is granted and the caller drops the element.
    if (ranges.empty())
        return std::nullopt;
    return ranges;
}

namespace {

bool domainMatches(const std::string& entry, std::string_view requester)
{
    if (entry == "*")
        return true;
    // A requester given as "*" is admitted by a "*" entry alone, not by a named one.
    if (requester == "*")
        return false;
    if (entry.size() > 2 && entry.compare(0, 2, "*.") == 0) {
        const std::string_view name = std::string_view(entry).substr(2);
        if (sameNoCase(requester, name))
            return true;
        // The byte before the suffix must be a dot: "*.example.com" admits "a.example.com" but not
        // "badexample.com", where that byte is 'd'. The bare "example.com" was accepted above.
        return requester.size() > name.size() + 1 && requester[requester.size() - name.size() - 1] == '.' &&
               sameNoCase(requester.substr(requester.size() - name.size()), name);
    }
    return sameNoCase(requester, entry);
}

bool headerMatches(const std::vector<std::string>& patterns, const std::string& name)
{
    for (const std::string& pattern : patterns) {
        if (pattern == "*")
            return true;
        // back() needs a pattern that is not empty, which parseHeaderPatterns() ensures. "X-*"
        // compares two characters, so it admits "x-token".
        if (pattern.back() == '*') {
            const size_t prefix = pattern.size() - 1;
            if (name.size() >= prefix && strncasecmp(name.c_str(), pattern.c_str(), prefix) == 0)
                return true;
        } else if (sameNoCase(name, pattern)) {
            return true;
        }
    }
    return false;
}

bool portMatches(const std::vector<PortRange>& ranges, int32_t port)
{
    for (const PortRange& range : ranges) {
        if (range.anyPort || (port >= range.low && port <= range.high))
            return true;
    }
    return false;
}

} // namespace

bool PolicyDocument::matchesAllowAccess(List list, std::string_view requesterDomain, bool requesterInsecure,
                                        const std::vector<std::string>& headerNames, int32_t port) const
{
    // A port asks for socket access, which other kinds of file cannot give. The second test also
    // covers grants for any port, which no range check would limit.
    if (port >= 0 && (m_source.scheme != PolicySource::kSocket || (m_source.servedPort >= 1024 && port < 1024)))
        return false;
    for (const PolicyGrant& grant : grants(list)) {
        if (requesterInsecure && !grant.allowInsecure)
            continue;
        if (port >= 0 && !portMatches(grant.ports, port))
            continue;
        // One grant must cover all the requested headers; patterns from several grants are not
        // combined. With no headers requested this stays true.
        bool headersMatch = true;
        for (const std::string& name : headerNames)
            headersMatch = headersMatch && headerMatches(grant.headers, name);
        if (headersMatch && domainMatches(grant.domain, requesterDomain))
            return true;
    }
    return false;
}

bool hasPolicyRoot(std::string_view text)
{
    XmlScanner scanner;
    scanner.start(std::string(text).c_str(), 9, false, true);
    XmlToken token;
    // The step clears first on continue too, so the mark is accepted under the same rule as in
    // PolicyGrammar. Nothing after the first element is checked.
    for (bool first = true;; first = false) {
        if (scanner.nextToken(token, playerEntityTable()) != XmlScanner::kToken)
            return false;
        if (token.kind == XmlToken::kDeclaration || token.kind == XmlToken::kDoctype)
            continue;
        if (token.kind == XmlToken::kText && first && isByteOrderMarkText(token.text))
            continue;
        return token.kind == XmlToken::kElement && token.text == "cross-domain-policy";
    }
}

bool isPolicyHostName(std::string_view text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.front() == '[' || text.back() == ']')
        return false;
    bool named = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Reading text[i + 1] stays in range, because a dot in the last place was refused above.
        if (c == ':' || (c == '.' && text[i + 1] == '.'))
            return false;
        named = named || c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return named;
}

std::optional<std::vector<std::string>> parseHeaderPatterns(std::string_view text)
{
    if (text == "*")
        return std::vector<std::string>{"*"};
    std::vector<std::string> names;
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        const std::string_view name = text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        if (name.empty())
            return std::nullopt;
        for (size_t i = 0; i < name.size(); ++i) {
            const char c = name[i];
            // A star needs at least one character before it and nothing after it. "X-*" passes,
            // while "*" as one item of a longer list fails the value.
            const bool trailingStar = c == '*' && i + 1 == name.size() && i > 0;
            // Spaces are refused too, so "A, B" is invalid. Bytes above 127 fail whether char is
            // signed or not: they are negative in one case and above '~' in the other.
            if (!trailingStar && (c <= ' ' || c > '~' || c == '*' || c == ':'))
                return std::nullopt;
        }
        names.emplace_back(name);
        if (comma == std::string_view::npos)
            return names;
        at = comma + 1;
    }
}

MetaPolicyHeader readMetaPolicyHeader(std::string_view value, PolicyLog& log)
{
    static constexpr std::pair<const char*, MetaPolicy> kPolicies[] = {
        {"all", kMetaPolicyAll},
        {"by-content-type", kMetaPolicyByContentType},
        {"master-only", kMetaPolicyMasterOnly},
        {"none", kMetaPolicyNone},
    };
    MetaPolicyHeader header;
    bool conflict = false;
    size_t at = 0;
    // The bound includes the size itself, so an empty value or a trailing comma still yields one
    // empty item, which is reported as unknown.
    while (at <= value.size()) {
        // Spaces are skipped in front of an item only; one left before a comma stays part of the
        // word.
        while (at < value.size() && value[at] == ' ')
            ++at;
        const size_t comma = value.find(',', at);
        const std::string_view item = value.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        MetaPolicy named = kMetaPolicyUnset;
        for (const auto& [word, policy] : kPolicies) {
            if (sameNoCase(item, word))
                named = policy;
        }
        if (sameNoCase(item, "none-this-response")) {
            header.noneThisResponse = true;
        } else if (named != kMetaPolicyUnset) {
            conflict = conflict || (header.winner != kMetaPolicyUnset && header.winner != named);
            // The enum's numbers grow with strictness, so the maximum is the strictest: "all,
            // master-only" gives max(1, 4), master-only, and marks a conflict. Repeating one
            // policy is no conflict.
            header.winner = std::max(header.winner, named);
        } else if (sameNoCase(item, "by-ftp-filename")) {
            log.policyMessage(PolicyMessage{"IDS_CONSOLE_META_POLICY_HDR_FTP", true, {std::string(item)}});
        } else {
            log.policyMessage(PolicyMessage{"IDS_CONSOLE_META_POLICY_HDR_UNKNOWN", true, {std::string(item)}});
        }
        if (comma == std::string_view::npos)
            break;
        at = comma + 1;
    }
    // Reported once for the whole header, after all items are read; the strictest policy still
    // stands.
    if (conflict)
        log.policyMessage(PolicyMessage{"IDS_CONSOLE_META_POLICY_HDR_CONFLICT", true, {std::string(value)}});
    return header;
}

} // namespace coreplayer
