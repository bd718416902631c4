/*
 * Carries one script stream load from the policy question to its last event. open prepares the
 * request and, if a digest is expected, the hash; begin asks the policy, and onPolicyDecision then
 * starts the network stream or delivers a cached copy. Both routes pass their bytes through
 * receive and end in close, which checks the digest before it reports completion. A response from
 * another address holds the object's buffer and asks a second time. Events sent through m_object
 * can lead to its being cleared or the stream being closed, so both are tested again before
 * further use.
 */
#include "api/net/URLStreamConsumer.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "api/net/StreamPolicyCheck.h"
#include "api/net/URLStreamLoadRequest.h"
#include "api/net/URLStreamObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/loader/LoaderHost.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/net/security/SecurityContext.h"
#include "player/storage/FileManager.h"
#include "player/storage/cache/CrossDomainCache.h"

namespace coreplayer::api {

namespace {

const char* textOf(const ZephylString& text)
{
    // Turns a null text into "", since the results go into std::string and strchr, which must not
    // get null.
    return text.text() ? text.text() : "";
}

// A URL cut at its first '?'.
std::string withoutQuery(const char* url)
{
    const char* query = std::strchr(url, '?');
    return query ? std::string(url, size_t(query - url)) : std::string(url);
}

} // namespace

URLStreamConsumer::URLStreamConsumer(LoaderHost& host, URLStreamObject& object, SecurityContext* requestContext,
                                     SecurityContext* creatorContext)
    : NetworkLoader(host), m_object(&object), m_requestContext(requestContext), m_creatorContext(creatorContext)
{
}

URLStreamConsumer::~URLStreamConsumer()
{
    // The object must drop its pointer before this consumer is gone. Freeing the hash needs no
    // test, because EVP_MD_CTX_free accepts null.
    if (m_object)
        m_object->forgetConsumer(this);
    EVP_MD_CTX_free(m_hash);
}

URLStreamConsumer* URLStreamConsumer::open(CorePlayer& player, URLStreamObject& object,
                                           SecurityContext* requestContext, SecurityContext* creatorContext,
                                           const UrlResolution& url, const URLStreamLoadRequest& request,
                                           std::function<bool(const UrlResolution&, URLStreamLogin&)> findLogin)
{
    LoaderHost* host = player.loading().loaderHost;
    // Without a loader host nothing is created, and the caller gets null.
    if (!host)
        return nullptr;
    auto* consumer = new URLStreamConsumer(*host, object, requestContext, creatorContext);
    URLStreamRequest made =
        request.streamRequest(player, requestContext, url, UrlStreamSecurity::kDataLoad, std::move(findLogin));
    consumer->openRequest(made, nullptr, nullptr, 0);
    consumer->m_requestUrlText = textOf(url.url());
    consumer->m_headerNames = StreamPolicyCheck::headerNamesOf(request.headerBlock);
    consumer->m_digest = request.digest;
    // The hash exists only together with m_digest, which digestMatches relies on when it
    // dereferences the digest. The cache is looked up by digest too, so a request without one
    // always goes to the network.
    if (request.digest) {
        consumer->m_hash = EVP_MD_CTX_new();
        EVP_DigestInit_ex(consumer->m_hash, EVP_sha256(), nullptr);
        if (CrossDomainCache* cache = CrossDomainCache::of(player))
            consumer->m_cachedPath = cache->lookupLibrary(*request.digest, consumer->m_requestUrlText.c_str());
    }
    return consumer;
}

CorePlayer* URLStreamConsumer::streamPlayer() const
{
    return &host().player();
}

void URLStreamConsumer::setStatusListener(bool on)
{
    if (stream())
        stream()->setStatusListener(on);
}

void URLStreamConsumer::queue()
{
    // A synchronous request asks its policy within this call; any other waits in the player's list
    // of streams.
    if (stream()->option(URLStreamRequest::kSynchronous)) {
        begin();
        return;
    }
    host().player().urlStreams().appendStream(*this);
}

void URLStreamConsumer::release()
{
    // Cleared before the cancel, so that a callback arriving during it finds no object and sends
    // no event.
    m_object = nullptr;
    if (!stream())
        return;
    stream()->setFinished(true);
    stream()->cancel();
}

// ---- The policy check --------------------------------------------------------------------

void URLStreamConsumer::begin()
{
    askPolicy(m_requestUrlText.c_str(), false);
}

// The code that made the stream is asked for before the code that loads it.
void URLStreamConsumer::askPolicy(const char* targetUrl, bool redirect)
{
    StreamPolicyCheck::Question question;
    question.context = m_creatorContext ? m_creatorContext : m_requestContext;
    question.target = targetUrl;
    question.headerNames = m_headerNames;
    question.quiet = redirect;
    StreamPolicyCheck::ask(host().player(), *stream(), std::move(question), &URLStreamConsumer::policyDone);
}

// Only a consumer's checks name this completion, and a stream keeps its client.
void URLStreamConsumer::policyDone(PolicyCheckRequest& check, bool allowed)
{
    if (auto* consumer = static_cast<URLStreamConsumer*>(StreamPolicyCheck::clientOf(check)))
        consumer->onPolicyDecision(allowed, check.needsHeaders(), textOf(check.requesterUrl()),
                                   textOf(check.targetUrl()));
}

void URLStreamConsumer::onPolicyDecision(bool allowed, bool carriesHeaders, const char* requesterUrl,
                                         const char* targetUrl)
{
    if (!m_object)
        return;
    if (!allowed) {
        m_object->dispatchSecurityError(carriesHeaders ? URLStreamObject::kErrSendHeaders
                                                       : URLStreamObject::kErrLoadData,
                                        requesterUrl, targetUrl);
        finish();
        return;
    }
    // A held buffer marks this as the answer to the second question, about the response's URL; the
    // stream is already running and must not be started again. If the transfer ended in the
    // meantime, close has left the stream open and it is finished here.
    if (m_object->buffer() && m_object->buffer()->held()) {
        m_object->releaseHold();
        if (m_transferDone)
            finish();
        return;
    }
    m_started = true;
    // With a cached copy the network stream is never started.
    if (m_cachedPath) {
        deliverCachedCopy();
        return;
    }
    if (!stream()->start() && m_object) {
        m_object->dispatchIoError();
        finish();
    }
}

bool URLStreamConsumer::startStream()
{
    begin();
    return true;
}

// ---- The stream's events -----------------------------------------------------------------

// The response's URL: one with a ".." segment ends the load; one that left
// the requested address is authorised again while the bytes wait.
bool URLStreamConsumer::streamOpened()
{
    if (closedStream() || !m_object)
        return false;
    m_object->dispatchOpen();
    if (!m_object || closedStream())
        return false;
    const char* finalUrl = textOf(stream()->finalUrl().url());
    if (urlHasDotDotSegment(finalUrl, true)) {
        fail();
        return false;
    }
    // Only the part before '?' is compared: "/a?x=1" answered by "/a?x=2" is the same address,
    // "/b" is not.
    if (withoutQuery(finalUrl) != withoutQuery(m_requestUrlText.c_str())) {
        // The hold must come before the question. If the answer arrives inside askPolicy,
        // onPolicyDecision tells it from the first one only by the held buffer, and would
        // otherwise start the stream a second time.
        m_object->hold();
        askPolicy(finalUrl, true);
    }
    if (!m_object || closedStream())
        return false;
    // Only a request with every HTTP right may show the response's headers.
    if (stream()->option(URLStreamRequest::kHttpAll))
        m_object->dispatchResponseStatus();
    return m_object && !closedStream();
}

void URLStreamConsumer::setExpectedLength(int32_t total)
{
    if (!closedStream() && m_object)
        m_object->onTotalLength(total);
}

bool URLStreamConsumer::redirect(const char* url)
{
    // Refuses a null address or one with a ".." segment, the same segment test that streamOpened
    // applies to the final URL.
    return url && !urlHasDotDotSegment(url, true);
}

void URLStreamConsumer::receive(const uint8_t* bytes, int32_t length)
{
    if (closedStream() || !m_object || length <= 0)
        return;
    // Hashed before the object sees the bytes, so the digest covers every chunk passed on, in
    // order of arrival.
    if (m_hash)
        EVP_DigestUpdate(m_hash, bytes, size_t(length));
    // When the object does not take the bytes, the load ends with an I/O error instead of going on
    // with a gap.
    if (!m_object->onData(bytes, length))
        fail();
}

// The copy goes through the same steps as the network's bytes, its digest
// checked again at the end: the file may have changed since the lookup.
void URLStreamConsumer::deliverCachedCopy()
{
    std::string bytes;
    FileManager* files = host().player().fileManager();
    const bool read = files && readWholeFile(*files, *m_cachedPath, bytes);
    m_cachedPath.reset();
    // setExpectedLength and receive count in int32_t, so a file above 2147483647 bytes fails
    // rather than having its length cut.
    if (!read || bytes.size() > size_t(std::numeric_limits<int32_t>::max())) {
        fail();
        return;
    }
    // streamOpened does not run on this route, so the open event is sent here.
    m_object->dispatchOpen();
    if (!m_object || closedStream())
        return;
    setExpectedLength(int32_t(bytes.size()));
    receive(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    close();
}

bool URLStreamConsumer::digestMatches()
{
    // A load without an expected digest has nothing to compare and passes.
    if (!m_hash)
        return true;
    std::array<uint8_t, 32> delivered{};
    unsigned int size = 0;
    // Finalising uses up the hash context, so the comparison can be made once per load.
    EVP_DigestFinal_ex(m_hash, delivered.data(), &size);
    return size == delivered.size() && delivered == *m_digest;
}

void URLStreamConsumer::close()
{
    if (closedStream() || m_inCallback || !m_object)
        return;
    if (!digestMatches()) {
        fail();
        return;
    }
    // While the flag is set, a close or fail reached from the complete handler returns at once, so
    // the load does not report two endings.
    m_inCallback = true;
    m_object->dispatchComplete();
    m_inCallback = false;
    // A complete that waits for the response URL's check keeps the stream
    // until the answer comes.
    m_transferDone = true;
    // If the buffer is still held, onPolicyDecision finishes the stream later, seeing
    // m_transferDone.
    if (!m_object || !m_object->buffer() || !m_object->buffer()->held())
        finish();
}

void URLStreamConsumer::fail()
{
    if (closedStream() || m_inCallback || !m_object)
        return;
    m_inCallback = true;
    // During the player's teardown no event is sent, but the stream is still finished below.
    if (!host().player().life().tearingDown)
        m_object->dispatchIoError();
    m_inCallback = false;
    finish();
}

// The header permission of another domain was refused: the object keeps its
// bytes but no consumer.
void URLStreamConsumer::prohibited(const char*)
{
    if (!m_object)
        return;
    UrlStreamSecurity* security = stream()->security();
    SecurityContext* context = security ? security->context() : nullptr;
    m_object->dispatchSecurityError(URLStreamObject::kErrSendHeaders,
                                    context ? textOf(context->rootUrlRecord().url()) : "",
                                    stream()->redirectLocation().c_str());
    // Tested again because the error event may already have parted the two.
    if (m_object)
        m_object->forgetConsumer(this);
    m_object = nullptr;
}

// Cuts the link on both sides but leaves the stream running, unlike release, which cancels it.
void URLStreamConsumer::detach()
{
    if (m_object)
        m_object->forgetConsumer(this);
    m_object = nullptr;
}

void URLStreamConsumer::finish()
{
    if (!stream())
        return;
    stream()->setFinished(true);
    stream()->cancel();
}

} // namespace coreplayer::api
