/*
 * Answers whether a requester may read a URL, send headers to it or open a socket, by finding,
 * fetching and consulting cross-domain policy files. A check either gets an answer at once or is
 * parked on a file; service() starts the fetches, their completions settle the file's state, and
 * the parked checks then run again from the start. All files sit in m_files, newest first, and
 * refer to each other and to checks by raw pointers. Per-host meta-policies decide which files
 * count, so a host's master file has to be settled before its other files.
 */
#include "player/net/policy/PolicyFileManager.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "player/core/net/DebuggerConsole.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/URLRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/LogSettings.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/AsciiCase.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/UrlUserInfo.h"
#include "player/net/HttpHeaders.h"
#include "player/net/IPAddress.h"
#include "player/net/UrlResolution.h"
#include "player/net/UrlText.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/net/policy/SocketPolicyFetcher.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/net/security/SecurityUrls.h"
#include "player/storage/FileManager.h"

namespace coreplayer {

namespace {

// Ids this platform has no identifier for.
constexpr const char* kUnnamedMessage = "IDS_<?>";
// The leading '/' belongs to the name. passesMetaPolicy compares the last 16 characters of a URL
// with this text, so a change of its length has to be made there too.
constexpr const char* kDefaultFileName = "/crossdomain.xml";

bool sameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

std::string lowered(std::string text)
{
    for (char& c : text)
        c = char(toLowerAsciiByte(uint8_t(c)));
    return text;
}

// A string without a buffer becomes an empty one, since constructing a std::string from a null
// pointer is undefined.
std::string textOf(const ZephylString& text) { return text.text() ? text.text() : ""; }

// Everything up to the first '/' after "://"; a text without "://" whole.
std::string originOf(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const size_t slash = url.find('/', scheme + 3);
    return slash == std::string::npos ? url : url.substr(0, slash);
}

std::string defaultFileUrl(const std::string& url)
{
    if (url.find("://") == std::string::npos)
        return url;
    return originOf(url) + kDefaultFileName;
}

// Without the scheme's default port, the host canonical.
std::string reducedUrl(const char* url)
{
    ZephylString out;
    stripDefaultPort(UrlResolution::fromString(url ? url : "", nullptr), out);
    normalizeUrlHost(out);
    return textOf(out);
}

std::string decodedDotsAndSlashes(const std::string& url)
{
    ZephylString out;
    decodeDotAndSlash(url.c_str(), out);
    return textOf(out);
}

// The folder of a file's URL: cut after the last '/' before the query or
// fragment.
std::string scopeOf(const std::string& url)
{
    std::string text = decodedDotsAndSlashes(url);
    const size_t query = text.find_first_of("?#");
    const size_t slash = text.rfind('/', query == std::string::npos ? std::string::npos : query);
    const size_t scheme = text.find("://");
    const size_t pathStart = scheme == std::string::npos ? 0 : scheme + 3;
    if (slash != std::string::npos && slash >= pathStart && (query == std::string::npos || slash < query))
        text.resize(slash + 1);
    else if (query != std::string::npos)
        text = text.substr(0, query) + "/";
    else
        text += "/";
    ZephylString normalized(text.c_str());
    normalizeUrlHost(normalized);
    return textOf(normalized);
}

// The target as files' scopes are compared with; empty when a ".."
// segment leaves it in no folder a file can cover.
std::string comparisonForm(const std::string& url)
{
    std::string text = decodedDotsAndSlashes(url);
    if (text.find("/../") != std::string::npos || (text.size() >= 3 && text.compare(text.size() - 3, 3, "/..") == 0))
        return "";
    text = reducedUrl(text.c_str()) + "/";
    return text;
}

// "xmlsocket://" or "tlssocket://", a host and a port of 1 to 65535.
bool splitSocketUrl(const std::string& url, std::string& host, int32_t& port, bool& tls)
{
    // The host is written only on success, but tls and port may have changed even when the result
    // is false, so callers have to look at the result before using them.
    const char* rest = skipSpacesThenStartsWithNoCase(url.c_str(), "xmlsocket://");
    tls = false;
    if (!rest) {
        rest = skipSpacesThenStartsWithNoCase(url.c_str(), "tlssocket://");
        tls = rest != nullptr;
    }
    if (!rest)
        return false;
    ZephylString hostText;
    // Starting at -1 makes the range test fail when splitHostPort writes no port.
    port = -1;
    if (!splitHostPort(rest, hostText, port) || hostText.length() == 0 || port < 1 || port > 65535)
        return false;
    host = textOf(hostText);
    return true;
}

std::string socketUrl(bool tls, const std::string& host, int32_t port)
{
    return std::string(tls ? "tlssocket://" : "xmlsocket://") + host + ":" + std::to_string(port);
}

std::string socketHostKey(const std::string& host) { return "socket:" + lowered(host); }

PolicySource::Scheme schemeOf(const std::string& url)
{
    if (startsWithNoCase(url, "https:"))
        return PolicySource::kHttps;
    if (startsWithNoCase(url, "http:"))
        return PolicySource::kHttp;
    if (startsWithNoCase(url, "ftp:"))
        return PolicySource::kFtp;
    return PolicySource::kOther;
}

bool isPolicyContentType(const std::string& type)
{
    return sameNoCase(type, "text/x-cross-domain-policy") || sameNoCase(type, "text/cross-domain-policy");
}

bool isTextContentType(const std::string& type)
{
    return startsWithNoCase(type, "text/") || sameNoCase(type, "application/xml") ||
           sameNoCase(type, "application/xhtml+xml");
}

std::string trimmed(std::string text)
{
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Used for log arguments. An unset meta-policy falls to the default and prints as an empty
// argument.
const char* metaPolicyName(MetaPolicy value)
{
    switch (value) {
    case kMetaPolicyAll: return "all";
    case kMetaPolicyByContentType: return "by-content-type";
    case kMetaPolicyByFtpFilename: return "by-ftp-filename";
    case kMetaPolicyMasterOnly: return "master-only";
    case kMetaPolicyNone: return "none";
    default: return "";
    }
}

// Player milliseconds apart, modulo 2^31.
int32_t elapsedMs(int32_t from, int32_t to) { return int32_t(uint32_t(to - from) & 0x7fffffff); }

bool isLocalPeer(const std::string& address)
{
    IPAddress parsed;
    return parseAddressLiteral(parsed, address.c_str(), false) &&
           (parsed.isLoopback() || parsed.isLinkLocal() || parsed.isPrivate());
}

} // namespace

// ---- Files ----------------------------------------------------------------------------

PolicyFile::PolicyFile(std::string url, bool socket) : isSocket(socket), requestedUrl(std::move(url)) {}

// Defined here, where SocketPolicyFetcher is complete: the header only declares it, and the
// unique_ptr member needs the full type to delete it.
PolicyFile::~PolicyFile() = default;

// After a redirect a file answers to both its URLs. finalUrl is filled only when a URL file has
// loaded, so socket files match by the requested URL alone.
bool PolicyFile::hasUrl(const std::string& url) const
{
    return sameNoCase(requestedUrl, url) || (!finalUrl.empty() && sameNoCase(finalUrl, url));
}

bool PolicyFile::covers(const std::string& target) const
{
    // comparisonForm returns an empty text for a target with a ".." segment. Refusing it here
    // keeps an empty scope from matching it.
    if (target.empty())
        return false;
    return startsWithNoCase(target, scope) || (!tlsScope.empty() && startsWithNoCase(target, tlsScope));
}

// The target of a check as the decision reads it.
struct PolicyFileManager::CheckTarget {
    std::string url;
    // What covers() is asked about. It ends in '/', or is empty when no file may cover the target.
    std::string comparison;
    // The file to look up if no known file settles the check: the host's default file for a URL,
    // the target's own URL for a socket.
    std::string expected;
    // "*" for a requester in the local-with-network sandbox, otherwise the security domain of its
    // URL.
    std::string requesterDomain;
    bool requesterSecure = false;
    bool socket = false;
    bool tls = false;
    std::string host;
    int32_t port = -1;
    // The address last connected to for this host, copied from PolicyHost; empty until a socket
    // fetch has connected.
    std::string address;
};

PolicyFileManager::PolicyFileManager(CorePlayer& player) : m_player(player) {}

PolicyFileManager::~PolicyFileManager() { clear(); }

void PolicyFileManager::clear()
{
    // The list is moved out before any request is completed, so code that runs from complete()
    // finds no files. The local list destroys the files, and their fetchers with them, when this
    // call returns.
    std::vector<std::unique_ptr<PolicyFile>> files = std::move(m_files);
    m_files.clear();
    for (const std::unique_ptr<PolicyFile>& file : files) {
        for (PolicyCheckRequest* request : file->waitingRequests)
            request->complete(false);
    }
    m_locations.clear();
    m_hosts.clear();
    m_socketFetches = 0;
}

PolicyFile* PolicyFileManager::addFile(std::string url, bool isSocket)
{
    auto file = std::make_unique<PolicyFile>(std::move(url), isSocket);
    PolicyFile* made = file.get();
    // New files go to the front, so searches meet the newest first. The files live on the heap and
    // their pointers survive the shift, but iterators into m_files do not: do not call this from
    // inside a loop over the list.
    m_files.insert(m_files.begin(), std::move(file));
    return made;
}

// Failed and rejected files are found too, which keeps callers from adding the same URL again. A
// failed one stops blocking once discardOldFailures has removed it; a rejected one stays.
PolicyFile* PolicyFileManager::findFile(const std::string& url, bool socketOnly) const
{
    for (const std::unique_ptr<PolicyFile>& file : m_files) {
        if (file->state != PolicyFile::kSuperseded && (!socketOnly || file->isSocket) && file->hasUrl(url))
            return file.get();
    }
    return nullptr;
}

void PolicyFileManager::discardFile(PolicyFile* file)
{
    // A host may still point to this file as its master, so the pointer is cleared before the file
    // is destroyed. The caller's pointer is dead after this call.
    for (auto& entry : m_hosts) {
        if (entry.second.master == file)
            entry.second.master = nullptr;
    }
    for (PolicyCheckRequest* request : file->waitingRequests)
        request->complete(false);
    file->waitingRequests.clear();
    std::erase_if(m_files, [file](const std::unique_ptr<PolicyFile>& held) { return held.get() == file; });
}

// Runs at the start of a check rather than on a timer. The files are collected first because
// discardFile erases from m_files, which would break the loop over it.
void PolicyFileManager::discardOldFailures()
{
    const int32_t now = m_player.getTimer();
    std::vector<PolicyFile*> old;
    for (const std::unique_ptr<PolicyFile>& file : m_files) {
        if (file->state == PolicyFile::kFailed && elapsedMs(file->failTime, now) > kFailedFileLifeMs)
            old.push_back(file.get());
    }
    for (PolicyFile* file : old)
        discardFile(file);
}

// ---- Service pass ---------------------------------------------------------------------

void PolicyFileManager::service()
{
    if (m_player.stopping())
        return;
    // The loop works on a copy of the list because starting a fetch or answering checks can add
    // and remove files. Each pointer is looked up again before use, and files added meanwhile wait
    // for the next pass.
    std::vector<PolicyFile*> files;
    for (const std::unique_ptr<PolicyFile>& file : m_files)
        files.push_back(file.get());
    for (PolicyFile* file : files) {
        if (std::none_of(m_files.begin(), m_files.end(), [file](const auto& held) { return held.get() == file; }))
            continue;
        if (file->state == PolicyFile::kNew)
            startFetch(*file);
        else if (file->state == PolicyFile::kFetching && file->timeoutEnabled &&
                 elapsedMs(file->startTime, m_player.getTimer()) >= kSocketFetchLimitMs)
            timeOutSocketFetch(*file);
        else if (file->state == PolicyFile::kSocketRead) {
            file->state = PolicyFile::kUsable;
            answerWaiting(*file);
        }
    }
}

void PolicyFileManager::startFetch(PolicyFile& file)
{
    if (file.isSocket)
        return startSocketFetch(file);
    // The state has to change before the request is opened: checkPolicyResponseHeaders recognises
    // its file by kFetching, also when it is called from the failure path below.
    file.state = PolicyFile::kFetching;
    // Both kinds of fetch are bounded in time: a server that never answers
    // must not keep the checks waiting on it.
    file.timeoutEnabled = true;
    file.startTime = m_player.getTimer();
    // A root of the collector: never on the stack.
    const std::unique_ptr<URLRequest> request(new URLRequest(m_player));
    request->url = file.requestedUrl;
    request->flags = URLRequest::kGet | URLRequest::kNoBrowserWindow;
    request->securityContext = m_player.defaultSecurityContext();
    std::unique_ptr<UrlStreamSecurity> security;
    // With no security context, or when the request cannot be opened, the fetch ends at once as a
    // failed load, so the waiting checks get an answer without the time limit running out.
    if (!request->securityContext || !m_player.openUrlRequest(*request, request->flags, security))
        checkPolicyResponseHeaders(file.requestedUrl.c_str(), file.requestedUrl.c_str(), false, "", 0, nullptr);
}

void PolicyFileManager::startSocketFetch(PolicyFile& file)
{
    // At the limit the file stays kNew, so each service pass tries it again until another socket
    // fetch has ended and freed a place.
    if (m_socketFetches >= kSocketFetchesInFlight)
        return;
    file.state = PolicyFile::kFetching;
    file.timeoutEnabled = true;
    file.startTime = m_player.getTimer();
    ++m_socketFetches;
    PolicyFile* target = &file;
    file.fetch = std::make_unique<SocketPolicyFetcher>(
        [this, target](const std::string& address) { onSocketConnected(*target, address); },
        [this, target](SocketPolicyReply::Outcome outcome) { onSocketPolicyResponse(target, outcome); });
    // A known address is preferred to the host name, so the file comes from the same peer that
    // earlier answers for this host came from.
    const std::string& host = file.address.empty() ? file.host : file.address;
    if (!file.fetch->start(m_player, host.c_str(), file.port))
        onSocketPolicyResponse(&file, SocketPolicyReply::kEmpty);
}

// Ends URL fetches as well as socket fetches. timedOut is set first because settleSocketFile then
// ignores the outcome and failSocketFile logs no second message.
void PolicyFileManager::timeOutSocketFetch(PolicyFile& file)
{
    file.timedOut = true;
    log(kWarning, "IDS_CONSOLE_POLICY_FILE_SOCK_TIMEOUT", {file.requestedUrl});
    if (file.isSocket)
        return onSocketPolicyResponse(&file, SocketPolicyReply::kEmpty);
    // This moves the URL file out of kFetching, so a response that arrives later no longer matches
    // it.
    checkPolicyResponseHeaders(file.requestedUrl.c_str(), file.requestedUrl.c_str(), false, "", 0, nullptr);
}

void PolicyFileManager::onSocketConnected(PolicyFile& file, const std::string& address)
{
    PolicyHost& host = hostOf(file.hostKey);
    // The socket meta-policy was learned from the former address. When the host now resolves to
    // another peer it is dropped, and has to be set anew by that peer's files.
    if (!host.socketAddress.empty() && host.socketAddress != address)
        host.socket = MetaPolicyPair();
    host.socketAddress = address;
    file.address = address;
    // Two files can turn out to be served by the same host, port and address. The one that
    // connected later gives way, and its checks are sent on to the other when its response ends.
    for (const std::unique_ptr<PolicyFile>& other : m_files) {
        if (other.get() != &file && other->isSocket && other->state != PolicyFile::kSuperseded &&
            sameNoCase(other->host, file.host) && other->port == file.port && other->address == address) {
            file.state = PolicyFile::kSuperseded;
            return;
        }
    }
}

void PolicyFileManager::onSocketPolicyResponse(PolicyFile* file, SocketPolicyReply::Outcome outcome)
{
    if (m_player.stopping())
        return;
    // Kept to the end of this call: the reply is read from it, and the
    // call may come from inside it.
    std::unique_ptr<SocketPolicyFetcher> fetch = std::move(file->fetch);
    // The fetcher has been taken out of the file, so the count goes down once per fetch even if
    // this is reached again for the same file.
    if (fetch)
        --m_socketFetches;
    // Running the waiting checks again leads them to the file that replaced this one.
    if (file->state == PolicyFile::kSuperseded)
        return answerWaiting(*file);
    settleSocketFile(*file, outcome, fetch ? fetch->document() : std::string());
    // A usable file is held back as kSocketRead and its checks are answered in the next service
    // pass. Failed, rejected and superseded files answer theirs right here.
    if (file->state == PolicyFile::kUsable)
        file->state = PolicyFile::kSocketRead;
    else
        answerWaiting(*file);
}

void PolicyFileManager::settleSocketFile(PolicyFile& file, SocketPolicyReply::Outcome outcome, const std::string& text)
{
    PolicyHost& host = hostOf(file.hostKey);
    const int32_t severity = file.isExplicit ? kError : kWarning;
    // A reply that completes after the time limit counts as incomplete.
    const bool complete = outcome == SocketPolicyReply::kComplete && !file.timedOut;
    if (!complete)
        failSocketFile(file, outcome);
    else if (!parseDocument(file, text)) {
        log(severity, "IDS_CONSOLE_BAD_POLICY_FILE", {file.requestedUrl});
        file.state = PolicyFile::kRejected;
    }
    // The default is filled in only after parsing. applySiteControl stores a master's own value
    // only while the pair is unset, so setting "all" earlier would make the master's statement
    // ineffective.
    if (host.socket.value == kMetaPolicyUnset)
        host.socket = {kMetaPolicyAll, 2};
    if (!complete || file.state == PolicyFile::kRejected)
        return;
    // A master that states "none" rules itself out too. That is logged as an error only if it also
    // holds access grants, which then have no effect.
    if (file.isMaster && host.socket.value == kMetaPolicyNone) {
        if (!file.document->grants(PolicyDocument::kAccess).empty())
            log(kError, "IDS_CONSOLE_MASTER_SELF_INVALIDATED", {file.requestedUrl});
        file.state = PolicyFile::kRejected;
        return;
    }
    file.state = PolicyFile::kUsable;
    log(kInfo, "IDS_CONSOLE_GOOD_POLICY_FILE", {file.requestedUrl});
}

// Splits the outcomes by whether another try makes sense. A reply that was too big or no policy is
// rejected and stays so; anything else, a timeout included, becomes kFailed with a time stamp, so
// that a check after its lifetime fetches it again.
void PolicyFileManager::failSocketFile(PolicyFile& file, SocketPolicyReply::Outcome outcome)
{
    if (!file.timedOut && outcome == SocketPolicyReply::kTooBig) {
        log(kError, "IDS_CONSOLE_POLICY_FILE_TOO_BIG", {file.requestedUrl});
        file.state = PolicyFile::kRejected;
        return;
    }
    if (!file.timedOut && outcome == SocketPolicyReply::kNotPolicy) {
        log(file.isExplicit ? kError : kWarning, "IDS_CONSOLE_BAD_POLICY_FILE", {file.requestedUrl});
        file.state = PolicyFile::kRejected;
        return;
    }
    if (!file.timedOut && file.isExplicit)
        log(kError, "IDS_CONSOLE_NO_POLICY_FILE", {file.requestedUrl});
    file.state = PolicyFile::kFailed;
    file.failTime = m_player.getTimer();
}

// ---- URL file completion --------------------------------------------------------------

void PolicyFileManager::checkPolicyResponseHeaders(const char* requestedUrl, const char* finalUrl, bool loaded,
                                                   const char* bytes, int32_t length, const HttpHeaders* headers)
{
    if (m_player.stopping())
        return;
    // Stored URLs of URL files are in reduced form, so the reported ones are brought to it before
    // they are compared.
    const std::string requested = reducedUrl(requestedUrl);
    const std::string final = reducedUrl(finalUrl ? finalUrl : requestedUrl);
    PolicyFile* file = nullptr;
    // There is no break, so with several matches the last in the list, which is the oldest, is
    // taken.
    for (const std::unique_ptr<PolicyFile>& held : m_files) {
        if (!held->isSocket && held->state == PolicyFile::kFetching &&
            (sameNoCase(held->requestedUrl, requested) || sameNoCase(held->requestedUrl, final)))
            file = held.get();
    }
    if (!file)
        return;
    if (!loaded) {
        // A failure no check waits for passes without a message.
        if (!file->waitingRequests.empty())
            log(file->isExplicit ? kError : kWarning, "IDS_CONSOLE_NO_POLICY_FILE", {file->requestedUrl});
        file->state = PolicyFile::kFailed;
        file->failTime = m_player.getTimer();
        return finishFile(*file);
    }
    file->finalUrl = final;
    file->scope = scopeOf(final);
    file->isMaster = final == defaultFileUrl(final);
    PolicyHost& host = hostOf(file->hostKey);
    if (file->isMaster)
        host.master = file;
    else if (host.master == file)
        host.master = nullptr;
    bool noneThisResponse = false;
    // The headers are read before the document, because a meta-policy from a header takes
    // precedence over the one in a master's document, and applySiteControl fills only an unset
    // pair.
    readMetaPolicyHeaders(*file, headers, noneThisResponse);
    file->state = stateOfLoadedFile(*file, requested, noneThisResponse, headers, bytes, length);
    // waitsOnMaster stands last because it has effects: it may add the master file and puts this
    // one back into kFetching. When it returns true, finishFile is called for this file once the
    // master is finished.
    if (file->state == PolicyFile::kUsable && !file->isMaster && host.url.value == kMetaPolicyUnset && waitsOnMaster(*file))
        return;
    finishFile(*file);
}

void PolicyFileManager::readMetaPolicyHeaders(PolicyFile& file, const HttpHeaders* headers, bool& noneThisResponse)
{
    const PolicySource::Scheme scheme = schemeOf(file.finalUrl);
    if (scheme != PolicySource::kHttp && scheme != PolicySource::kHttps)
        return;
    PolicyHost& host = hostOf(file.hostKey);
    if (!headers || !headers->hasHeaders()) {
        if (!m_missingHeadersLogged)
            log(kWarning, "IDS_CONSOLE_POLICY_FILE_NO_HEADERS", {file.finalUrl});
        m_missingHeadersLogged = true;
        host.url = {kMetaPolicyAll, 1};
        return;
    }
    std::string value;
    // The second name is asked for only when the first is absent.
    if (!headers->value("X-Permitted-Cross-Domain-Policies", value) &&
        !headers->value("Permitted-Cross-Domain-Policies", value))
        return;
    const MetaPolicyHeader read = readMetaPolicyHeader(value, *this);
    noneThisResponse = read.noneThisResponse;
    // A header can concern this response alone. It then leaves the host's meta-policy as it was,
    // and stateOfLoadedFile rejects the file through noneThisResponse.
    if (read.winner == kMetaPolicyUnset)
        return;
    if (host.url.value != kMetaPolicyUnset && host.url.value != read.winner) {
        log(kError, "IDS_CONSOLE_META_POLICY_HDR_PREV", {file.finalUrl});
        // Source 4 marks a value taken from a header. Of two differing header values the one with
        // the higher number stays; a value from any other source is replaced by the header.
        if (host.url.source == 4 && host.url.value > read.winner)
            return;
    }
    host.url = {read.winner, 4};
}

// Returns the state instead of setting it, so the file stays kFetching while the tests run. The
// order matters: where the file came from and whether it is a duplicate are settled before its
// content is parsed, since parsing can change the host's meta-policy.
int32_t PolicyFileManager::stateOfLoadedFile(PolicyFile& file, const std::string& requested, bool noneThisResponse,
                                             const HttpHeaders* headers, const char* bytes, int32_t length)
{
    if (hasNonAsciiBeforeQuery(file.finalUrl.c_str())) {
        log(kError, kUnnamedMessage, {file.finalUrl});
        return PolicyFile::kRejected;
    }
    if (!sameSecurityDomainForUrl(file.finalUrl.c_str(), UrlResolution::fromString(requested.c_str(), nullptr), true)) {
        log(kError, "IDS_CONSOLE_POLICY_FILE_CROSS_DOMAIN", {requested, file.finalUrl});
        return PolicyFile::kRejected;
    }
    // A redirect to another folder of the same domain is allowed but logged, since the file then
    // covers the folder it ended in and not the one that was asked for.
    if (scopeOf(requested) != file.scope)
        log(kWarning, "IDS_CONSOLE_POLICY_FILE_REDIRECT", {requested, file.finalUrl});
    // If another live file already stands for either URL, this one is dropped unparsed, and its
    // waiting checks find the other when they run again.
    for (const std::unique_ptr<PolicyFile>& other : m_files) {
        if (other.get() != &file && !other->isSocket && other->state != PolicyFile::kSuperseded &&
            (other->hasUrl(requested) || other->hasUrl(file.finalUrl)))
            return PolicyFile::kSuperseded;
    }
    if (noneThisResponse) {
        log(kError, "IDS_CONSOLE_POLICY_FILE_NONE_THIS_RSP", {file.finalUrl});
        return PolicyFile::kRejected;
    }
    const PolicySource::Scheme scheme = schemeOf(file.finalUrl);
    // Only HTTP responses that carry headers are tested for a type. Files from FTP, or without
    // headers, keep an empty contentType and so fail a "by-content-type" meta-policy.
    if ((scheme == PolicySource::kHttp || scheme == PolicySource::kHttps) && headers && headers->hasHeaders()) {
        std::string type;
        const bool typed = headers->value("Content-Type", type);
        // Parameters are cut off: "text/xml; charset=utf-8" is kept as "text/xml".
        file.contentType = trimmed(type.substr(0, type.find(';')));
        if (!typed || file.contentType.empty()) {
            log(kError, "IDS_CONSOLE_NO_POLICY_FILE_TYPE", {file.finalUrl});
            return PolicyFile::kRejected;
        }
        if (!isTextContentType(file.contentType)) {
            log(kError, "IDS_CONSOLE_BAD_POLICY_FILE_TYPE", {file.finalUrl, file.contentType});
            return PolicyFile::kRejected;
        }
    }
    // A negative length counts as an empty document.
    if (!parseDocument(file, std::string(bytes ? bytes : "", size_t(std::max(length, 0))))) {
        log(kError, "IDS_CONSOLE_BAD_POLICY_FILE", {file.finalUrl});
        return PolicyFile::kRejected;
    }
    return PolicyFile::kUsable;
}

bool PolicyFileManager::parseDocument(PolicyFile& file, const std::string& text)
{
    PolicySource source;
    source.isMaster = file.isMaster;
    if (file.isSocket) {
        source.scheme = PolicySource::kSocket;
        source.url = file.requestedUrl;
        source.servedPort = file.port;
        source.xmlSocket = startsWithNoCase(file.requestedUrl, "xmlsocket://");
        source.localPeer = isLocalPeer(file.address);
    } else {
        source.scheme = schemeOf(file.finalUrl);
        source.url = file.finalUrl;
    }
    // The document is stored before it is parsed and stays there if parsing fails, so its presence
    // does not mean that it is valid; the file's state tells that.
    file.document = std::make_unique<PolicyDocument>(source, *this);
    if (file.document->parse(text)) {
        applySiteControl(file);
        return true;
    }
    // A socket file that asks for TLS is replaced by its "tlssocket://" twin.
    const std::string& twinUrl = file.document->tlsTwinUrl();
    // findFile keeps the twin from being added twice. It starts as kNew, so a later service pass
    // fetches it, from the address copied below.
    if (!twinUrl.empty() && !findFile(twinUrl, true)) {
        PolicyFile* twin = addFile(twinUrl, true);
        twin->host = file.host;
        twin->port = file.port;
        twin->hostKey = file.hostKey;
        twin->address = file.address;
        twin->isMaster = file.isMaster;
        twin->scope = "tlssocket://" + file.host + ":";
    }
    return false;
}

// Only a master speaks for its host, and only while nothing has been set. The value is stored with
// source 5, which passesMetaPolicy later uses to recognise a master that ruled itself out. A
// differing header value stays in force and the conflict is logged.
void PolicyFileManager::applySiteControl(PolicyFile& file)
{
    const MetaPolicy value = file.document->siteControl();
    if (value == kMetaPolicyUnset || !file.isMaster)
        return;
    MetaPolicyPair& pair = file.isSocket ? hostOf(file.hostKey).socket : hostOf(file.hostKey).url;
    if (pair.value == kMetaPolicyUnset) {
        pair = {value, 5};
        return;
    }
    if (pair.source == 4 && pair.value != value)
        log(kError, "IDS_CONSOLE_META_POLICY_FILE_PREV", {file.finalUrl});
}

// A file below a folder waits for its host's master, which sets the
// host's meta-policy first.
bool PolicyFileManager::waitsOnMaster(PolicyFile& file)
{
    PolicyHost& host = hostOf(file.hostKey);
    const std::string masterUrl = defaultFileUrl(file.finalUrl);
    // The host's master may have come from a redirect, so the stored pointer is tried before the
    // default URL.
    PolicyFile* master = host.master ? host.master : findFile(masterUrl, false);
    if (!master) {
        master = addFile(masterUrl, false);
        master->scope = scopeOf(masterUrl);
        master->isMaster = true;
        master->hostKey = file.hostKey;
    }
    // A master that has already failed or been rejected holds nothing up; passesMetaPolicy then
    // applies the defaults.
    if (!master->pending())
        return false;
    // Back in kFetching the file counts as pending, so checks it covers keep waiting. Its content
    // has arrived, so the time limit must no longer apply. finishFile of the master makes it
    // kUsable again.
    file.state = PolicyFile::kFetching;
    file.timeoutEnabled = false;
    master->waitingFiles.push_back(&file);
    return true;
}

// The last step of a URL file: the meta-policy is applied, the checks are answered, and then the
// files that waited on this master are finished in turn. A failed master sets no meta-policy, so
// the first file finished after it falls to the defaults in passesMetaPolicy.
void PolicyFileManager::finishFile(PolicyFile& file)
{
    if (file.state == PolicyFile::kUsable && !passesMetaPolicy(file))
        file.state = PolicyFile::kRejected;
    else if (file.state == PolicyFile::kUsable)
        log(kInfo, "IDS_CONSOLE_GOOD_POLICY_FILE", {file.finalUrl});
    // The list is moved out first because the calls below run checks, which can change the files'
    // lists.
    std::vector<PolicyFile*> waitingFiles = std::move(file.waitingFiles);
    file.waitingFiles.clear();
    answerWaiting(file);
    for (PolicyFile* waiting : waitingFiles) {
        waiting->state = PolicyFile::kUsable;
        finishFile(*waiting);
    }
}

bool PolicyFileManager::passesMetaPolicy(PolicyFile& file)
{
    PolicyHost& host = hostOf(file.hostKey);
    // With nothing stated, the first file to get here decides for the whole host. Served as
    // "text/x-cross-domain-policy" it implies "by-content-type" and passes; served as "text/xml"
    // it implies "master-only" and passes only if it is the master.
    if (host.url.value == kMetaPolicyUnset) {
        if (isPolicyContentType(file.contentType)) {
            host.url = {kMetaPolicyByContentType, 3};
            log(kWarning, "IDS_CONSOLE_META_POLICY_IMPLICIT", {file.finalUrl});
        } else {
            host.url = {kMetaPolicyMasterOnly, 2};
            log(kWarning, "IDS_CONSOLE_META_POLICY_DEFAULT", {file.finalUrl});
        }
    }
    bool passes = false;
    switch (host.url.value) {
    case kMetaPolicyAll: passes = true; break;
    case kMetaPolicyByContentType: passes = isPolicyContentType(file.contentType); break;
    case kMetaPolicyByFtpFilename:
        // 16 is the length of "/crossdomain.xml". The file may lie in any folder, but its name has
        // to match exactly, case included.
        passes = file.finalUrl.size() >= 16 && file.finalUrl.compare(file.finalUrl.size() - 16, 16, kDefaultFileName) == 0;
        break;
    case kMetaPolicyMasterOnly: passes = file.isMaster; break;
    default: passes = false; break;
    }
    if (passes)
        return true;
    // Source 5 means that the "none" came from the master's own document. Stating "none" and
    // granting nothing is consistent and passes without a message; only grants that lose their
    // effect are worth an error.
    const bool selfInvalidated = file.isMaster && host.url.value == kMetaPolicyNone && host.url.source == 5;
    if (!selfInvalidated)
        log(kError, "IDS_CONSOLE_META_POLICY_REJECT", {file.finalUrl, metaPolicyName(host.url.value)});
    else if (!file.document->grants(PolicyDocument::kAccess).empty() || !file.document->grants(PolicyDocument::kHeaders).empty())
        log(kError, "IDS_CONSOLE_MASTER_SELF_INVALIDATED", {file.finalUrl});
    return false;
}

// Each check is run again in full and not simply granted or refused, since it may now need another
// file. The list is moved out first because such a check can be parked on this same file again.
void PolicyFileManager::answerWaiting(PolicyFile& file)
{
    std::vector<PolicyCheckRequest*> waiting = std::move(file.waitingRequests);
    file.waitingRequests.clear();
    for (PolicyCheckRequest* request : waiting) {
        if (!m_player.stopping())
            checkPolicyAccess(*request);
        else
            request->complete(false);
    }
}

// ---- Registrations --------------------------------------------------------------------

void PolicyFileManager::addSocketPolicyLocation(const std::string& host, int32_t port, bool tls)
{
    // Only notes the location. prepareSocketCheck makes the file at the first check for that host,
    // once the host's socket master is settled.
    m_locations.push_back({socketUrl(tls, host, port), host, port});
}

void PolicyFileManager::loadPolicyFile(const char* url, SecurityContext* acting)
{
    const std::string text = url ? url : "";
    std::string host;
    int32_t port = 0;
    bool tls = false;
    if (splitSocketUrl(text, host, port, tls)) {
        const bool known = std::any_of(m_locations.begin(), m_locations.end(),
                                       [&](const SocketLocation& held) { return sameNoCase(held.host, host) && held.port == port; });
        if (!known)
            addSocketPolicyLocation(host, port, tls);
        return;
    }
    const std::string reduced = reducedUrl(text.c_str());
    // A file already held is left as it is, even if it was first looked up for a check; it does
    // not become explicit.
    if (findFile(reduced, false) || !isNetworkUrl(reduced.c_str()))
        return;
    if (m_player.checkUrlAccess(reduced.c_str(), acting, 1, false) != 1)
        return;
    // The file is only queued as kNew; service() fetches it. isExplicit makes its failures errors
    // instead of warnings.
    PolicyFile* file = addFile(reduced, false);
    file->isExplicit = true;
    file->scope = scopeOf(reduced);
    file->hostKey = lowered(originOf(reduced));
    file->isMaster = reduced == defaultFileUrl(reduced);
}

// ---- Access decision ------------------------------------------------------------------

void PolicyFileManager::checkPolicyAccess(PolicyCheckRequest& request)
{
    CheckTarget target;
    target.url = textOf(request.targetUrl());
    if (hasNonAsciiBeforeQuery(target.url.c_str())) {
        log(kError, kUnnamedMessage, {target.url});
        // A null message id denies without a further line in the log, here because the reason has
        // just been logged.
        return deny(request, nullptr, {});
    }
    // Explains once per manager, not per check, why policy files are consulted; quiet requests
    // neither log it nor use it up.
    if (request.needsData() && !request.quiet() && !m_dataReasonLogged) {
        m_dataReasonLogged = true;
        log(kInfo, "IDS_CONSOLE_POLICY_REASON_DATA", {target.url});
    }
    if (request.needsHeaders() && request.headerNames().empty())
        return deny(request, nullptr, {});
    if (request.needsHeaders() && !request.quiet() && !m_headersReasonLogged) {
        m_headersReasonLogged = true;
        log(kInfo, "IDS_CONSOLE_POLICY_REASON_HEADERS", {target.url});
    }
    // Has to come before the files are consulted: an expired failure still in the list would count
    // as the expected file and refuse the check instead of fetching it again.
    discardOldFailures();
    const SecurityContext* context = request.context();
    const std::string requester = textOf(request.requesterUrl());
    target.requesterDomain = context && context->sandboxType() == kSandboxLocalWithNetwork
                                 ? "*"
                                 : textOf(urlSecurityDomain(requester.c_str(), true));
    target.requesterSecure = startsWithNoCase(requester, "https:");
    target.comparison = comparisonForm(target.url);
    target.socket = splitSocketUrl(target.url, target.host, target.port, target.tls);
    if (target.socket) {
        target.comparison = target.url + "/";
        // False means the request is parked on the host's master. It comes back through
        // answerWaiting and runs this method from the start.
        if (!prepareSocketCheck(request, target))
            return;
    } else {
        target.expected = defaultFileUrl(target.url);
    }
    decide(request, target);
}

bool PolicyFileManager::prepareSocketCheck(PolicyCheckRequest& request, CheckTarget& target)
{
    const std::string key = socketHostKey(target.host);
    PolicyHost& host = hostOf(key);
    target.address = host.socketAddress;
    const std::string masterUrl = socketUrl(target.tls, target.host, m_masterPort);
    PolicyFile* master = nullptr;
    // A master read from another address than the host's present one does not count, so a new one
    // is made for the new peer.
    for (const std::unique_ptr<PolicyFile>& file : m_files) {
        if (file->isSocket && file->state != PolicyFile::kSuperseded && file->hasUrl(masterUrl) &&
            (file->address.empty() || file->address == target.address))
            master = file.get();
    }
    if (!master) {
        master = addFile(masterUrl, true);
        master->host = target.host;
        master->port = m_masterPort;
        master->isMaster = true;
        master->hostKey = key;
        master->scope = "xmlsocket://" + target.host + ":";
        master->tlsScope = "tlssocket://" + target.host + ":";
    }
    // Nothing else is looked at before the master is settled, because its meta-policy decides
    // whether the other socket files may be used at all.
    if (master->pending()) {
        waitOn(*master, request);
        return false;
    }
    for (const SocketLocation& location : m_locations) {
        // Noted locations become files here, each once, as findFile sees those made by earlier
        // checks.
        if (!sameNoCase(location.host, target.host) || findFile(location.url, true))
            continue;
        PolicyFile* file = addFile(location.url, true);
        file->host = location.host;
        file->port = location.port;
        file->hostKey = key;
        file->address = target.address;
        file->scope = "xmlsocket://" + location.host + ":";
        file->tlsScope = "tlssocket://" + location.host + ":";
        // Under any meta-policy but "all" only the master counts for sockets, so the file is
        // entered as rejected and never fetched.
        if (host.socket.value != kMetaPolicyAll) {
            file->state = PolicyFile::kRejected;
            log(kError, "IDS_CONSOLE_META_POLICY_REJECT", {location.url, metaPolicyName(host.socket.value)});
        }
    }
    // If neither the master nor the noted locations grant the connection, the target's own port is
    // asked for a policy.
    target.expected = target.url;
    return true;
}

// The two flags carry over from file to file, so grants add up: one file may allow the data and
// another the headers, and the result is true once both are set. A socket check needs the data
// grant alone, matched against the target's port; URL checks pass -1 for the port.
bool PolicyFileManager::grantedBy(const PolicyFile& file, const PolicyCheckRequest& request, const CheckTarget& target,
                                  bool& dataGranted, bool& headersGranted) const
{
    const bool insecure = !target.requesterSecure;
    if (target.socket) {
        dataGranted = dataGranted ||
                      file.document->matchesAllowAccess(PolicyDocument::kAccess, target.requesterDomain, insecure, {}, target.port);
        return dataGranted;
    }
    if (request.needsData() && !dataGranted)
        dataGranted = file.document->matchesAllowAccess(PolicyDocument::kAccess, target.requesterDomain, insecure, {}, -1);
    if (request.needsHeaders() && !headersGranted)
        headersGranted = file.document->matchesAllowAccess(PolicyDocument::kHeaders, target.requesterDomain, insecure,
                                                           request.headerNames(), -1);
    return dataGranted && headersGranted;
}

void PolicyFileManager::decide(PolicyCheckRequest& request, CheckTarget& target)
{
    // What the request does not need counts as granted from the start. A socket check has to earn
    // the data grant whatever the request says, and needs no headers.
    bool dataGranted = !request.needsData() && !target.socket;
    bool headersGranted = !request.needsHeaders() || target.socket;
    bool expectedExists = false;
    PolicyFile* pending = nullptr;
    bool coveredWithoutGrant = false;
    for (const std::unique_ptr<PolicyFile>& held : m_files) {
        PolicyFile& file = *held;
        if (target.socket && file.isSocket && !file.address.empty() && file.address != target.address)
            continue;
        // The expected file counts as existing in whatever state it is, failed or rejected
        // included, which is what stops it from being fetched over and over.
        if (file.hasUrl(target.expected))
            expectedExists = true;
        if (!file.covers(target.comparison))
            continue;
        // A pending file does not end the search, since a usable one further on may grant the
        // request without waiting.
        if (file.pending())
            pending = &file;
        if (file.state != PolicyFile::kUsable || !file.document)
            continue;
        if (grantedBy(file, request, target, dataGranted, headersGranted))
            return allow(request, target, file);
        coveredWithoutGrant = true;
    }
    // A probe neither waits nor starts a fetch. It is denied only if the expected file is there
    // and nothing that covers the target is pending; otherwise it is released with a pending
    // result.
    if (request.probing()) {
        if (expectedExists && !pending)
            return deny(request, "IDS_CONSOLE_REQUEST_DENIED_NO_POLICY", {target.url});
        request.setProbeResult(PolicyCheckRequest::kProbePending);
        return request.release();
    }
    if (pending)
        return waitOn(*pending, request);
    if (expectedExists)
        return target.socket ? refuseSocket(request, target, coveredWithoutGrant)
                             : refuseOrAsk(request, target, coveredWithoutGrant);
    // The host's meta-policy already rules out the file that would be fetched next, so the check
    // is refused without the fetch.
    if (target.socket && hostOf(socketHostKey(target.host)).socket.value != kMetaPolicyAll)
        return refuseSocket(request, target, coveredWithoutGrant);
    if (!target.socket && hostOf(lowered(originOf(target.url))).url.value == kMetaPolicyNone)
        return refuseOrAsk(request, target, coveredWithoutGrant);
    // service() does nothing while the player stops, so a file added now would leave the request
    // waiting.
    if (m_player.stopping())
        return deny(request, nullptr, {});
    // When this file is settled the check runs again, finds the expected file present and ends in
    // a grant or a refusal instead of adding it once more.
    waitOn(*addExpectedFile(target), request);
}

PolicyFile* PolicyFileManager::addExpectedFile(const CheckTarget& target)
{
    PolicyFile* file = addFile(target.expected, target.socket);
    if (target.socket) {
        file->host = target.host;
        file->port = target.port;
        // The known address is handed on, so the file is fetched from the peer that the rest of
        // this check relied on.
        file->address = target.address;
        file->hostKey = socketHostKey(target.host);
        file->scope = "xmlsocket://" + target.host + ":";
        file->tlsScope = "tlssocket://" + target.host + ":";
    } else {
        file->hostKey = lowered(originOf(target.expected));
        file->scope = scopeOf(target.expected);
        file->isMaster = true;
    }
    return file;
}

void PolicyFileManager::refuseSocket(PolicyCheckRequest& request, const CheckTarget& target, bool coveredWithoutGrant)
{
    // Without an address no socket fetch has connected to the host, so the message says that it is
    // unavailable and not that a policy refused.
    if (target.address.empty())
        return deny(request, "IDS_CONSOLE_SOCKET_UNAVAILABLE", {target.url});
    if (target.port >= 1024 && target.host == target.requesterDomain)
        return deny(request, kUnnamedMessage, {target.url});
    refuseOrAsk(request, target, coveredWithoutGrant);
}

void PolicyFileManager::refuseOrAsk(PolicyCheckRequest& request, const CheckTarget& target, bool coveredWithoutGrant)
{
    // The user is asked only when no usable file covered the target. If one did and gave no grant,
    // the site has answered and its answer stands.
    if (coveredWithoutGrant)
        return deny(request, "IDS_CONSOLE_REQUEST_DENIED_NO_POLICY", {target.url});
    const std::string url = target.url;
    if (!m_player.requestUserPermission(&request))
        log(kError, "IDS_CONSOLE_REQUEST_DENIED_NO_POLICY", {url});
}

void PolicyFileManager::waitOn(PolicyFile& file, PolicyCheckRequest& request)
{
    // The file does not own the request, which has to stay alive until the file answers it or
    // completes it with false.
    file.waitingRequests.push_back(&request);
}

void PolicyFileManager::allow(PolicyCheckRequest& request, const CheckTarget& target, const PolicyFile& file)
{
    if (target.tls && !startsWithNoCase(file.requestedUrl, "tlssocket://"))
        return deny(request, "IDS_CONSOLE_REQUEST_DENIED_NO_POLICY", {target.url});
    if (!request.quiet())
        log(kInfo, "IDS_CONSOLE_REQUEST_ALLOWED_BY_POLICY",
            {target.url, textOf(request.requesterUrl()), file.finalUrl.empty() ? file.requestedUrl : file.finalUrl});
    request.complete(true);
}

// Every path through here completes the request, so the caller must not use it afterwards; a null
// messageId merely leaves out the log line.
void PolicyFileManager::deny(PolicyCheckRequest& request, const char* messageId, std::vector<std::string> arguments)
{
    if (messageId)
        log(kError, messageId, std::move(arguments));
    request.complete(false);
}

// ---- Log ------------------------------------------------------------------------------

void PolicyFileManager::policyMessage(const PolicyMessage& message)
{
    log(message.error ? kError : kWarning, message.id, message.arguments);
}

// Information goes to the policy log file only, while warnings and errors can also reach stderr
// and the debugger. With none of these enabled the method returns before building the line.
void PolicyFileManager::log(int32_t severity, const char* messageId, std::vector<std::string> arguments)
{
    const LogSettings& settings = m_player.globals()->logSettings;
    const bool toErrorOutput = settings.errorReporting && severity != kInfo;
    const bool toDebugger = m_player.seams().debuggerConsole && severity != kInfo;
    if (!toErrorOutput && !settings.policyFileLog && !toDebugger)
        return;
    const char* prefix = severity == kInfo      ? "IDS_CONSOLE_PREFIX_OK"
                         : severity == kWarning ? "IDS_CONSOLE_PREFIX_WARNING"
                                                : "IDS_CONSOLE_PREFIX_ERROR";
    std::string line = std::string(prefix) + " " + messageId;
    for (const std::string& argument : arguments)
        line += " " + urlWithoutUserInfo(argument.c_str());
    line += "\n";
    if (toErrorOutput)
        std::fputs(line.c_str(), stderr);
    if (settings.policyFileLog)
        appendToLogFile(line);
    if (toDebugger)
        m_player.seams().debuggerConsole->consoleMessage(DebuggerConsole::kNamedMessage, line.c_str(), nullptr, nullptr);
}

void PolicyFileManager::appendToLogFile(const std::string& line)
{
    FileManager* files = m_player.fileManager();
    std::string path;
    // Logging is optional: without a file manager or a logs folder the line is dropped and the
    // check goes on.
    if (!files || !files->logsFolder(path))
        return;
    path += "/";
    path += kPolicyFileLogName;
    writeFileBytes(*files, path, line.data(), line.size(), false);
}

} // namespace coreplayer
