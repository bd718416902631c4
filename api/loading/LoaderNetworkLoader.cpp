/*
 * Carries one URL load of a Loader from its request to the bytes handed to the movie. open()
 * prepares the stream, and once the queue starts it nextCheck() either asks one policy question
 * and waits or starts the transfer. An answer comes back through policyDone(), which steps on to
 * the following check or refuses the load. From then on the stream's events are passed to the
 * movie only while active() holds, that is, with an open stream and both m_loader and m_movie set.
 * Those two pointers are cleared by release() and detach(), so a late event or answer finds
 * nothing to act on.
 */
#include "api/loading/LoaderNetworkLoader.h"

#include "api/loading/LoaderMovie.h"
#include "api/loading/LoaderObject.h"
#include "api/net/StreamPolicyCheck.h"
#include "api/net/URLStreamLoadRequest.h"
#include "player/core/net/UrlSchemeRules.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/HttpHeaders.h"
#include "player/net/loader/LoaderHost.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer::api {

namespace {

// A null text becomes "", because building a std::string from a null pointer is undefined.
const char* textOf(const ZephylString& text) { return text.text() ? text.text() : ""; }

} // namespace

LoaderNetworkLoader::LoaderNetworkLoader(LoaderHost& host, LoaderObject& loader, LoaderMovie& movie,
                                         SecurityContext* requestContext)
    : NetworkLoader(host), m_loader(&loader), m_movie(&movie), m_requestContext(requestContext)
{
}

LoaderNetworkLoader::~LoaderNetworkLoader()
{
    // After release() or detach() m_loader is null, and the Loader is not called from here.
    if (m_loader)
        m_loader->forgetNetworkLoader(this);
}

LoaderNetworkLoader* LoaderNetworkLoader::open(CorePlayer& player, LoaderObject& loader, LoaderMovie& movie,
                                               SecurityContext* requestContext, const UrlResolution& url,
                                               const URLStreamLoadRequest& request,
                                               std::function<bool(const UrlResolution&, URLStreamLogin&)> findLogin)
{
    LoaderHost* host = player.loading().loaderHost;
    if (!host)
        return nullptr;
    auto* made = new LoaderNetworkLoader(*host, loader, movie, requestContext);
    URLStreamRequest stream =
        request.streamRequest(player, requestContext, url, UrlStreamSecurity::kMovieLoad, std::move(findLogin));
    stream.statusListener = true;
    made->openRequest(stream, nullptr, nullptr, 0);
    // The checks read these fields once the stream starts, so the stream may be queued only after
    // open() has returned. The URL text stays as requested even when the stream is redirected.
    made->m_requestUrlText = textOf(url.url());
    made->m_uploadPost = request.isUploadPost();
    made->m_shareTarget = url.kind() == kUrlShare;
    made->m_headerNames = StreamPolicyCheck::headerNamesOf(request.headerBlock);
    return made;
}

CorePlayer* LoaderNetworkLoader::streamPlayer() const { return &host().player(); }

void LoaderNetworkLoader::queue() { host().player().urlStreams().appendStream(*this); }

void LoaderNetworkLoader::queueAfterPolicyCheck()
{
    StreamPolicyCheck::Question question;
    question.context = m_requestContext;
    // The pointer reaches into m_requestUrlText, which is not changed after open().
    question.target = m_requestUrlText.c_str();
    StreamPolicyCheck::ask(host().player(), *stream(), std::move(question), &LoaderNetworkLoader::contentPolicyDone);
}

void LoaderNetworkLoader::contentPolicyDone(PolicyCheckRequest& check, bool allowed)
{
    auto* loader = static_cast<LoaderNetworkLoader*>(StreamPolicyCheck::clientOf(check));
    // The Loader may have let go while the question was out; the stream is then not queued.
    if (!loader || !loader->m_loader)
        return;
    // Both answers lead to queue(): a refusal limits what may be read of the content but does not
    // stop the load.
    loader->m_loader->setContentAccess(allowed ? LoaderObject::kContentAccessAllowed
                                               : LoaderObject::kContentAccessRefused);
    loader->queue();
}

void LoaderNetworkLoader::release()
{
    // Both pointers go before finish(), so an event raised by the cancel finds active() false and
    // does not reach the Loader.
    m_loader = nullptr;
    m_movie = nullptr;
    finish();
}

// Stays -1 until the stream tells a status other than 0; the Loader raises no "httpStatus" for -1.
int32_t LoaderNetworkLoader::httpStatus() const { return m_status; }

std::string LoaderNetworkLoader::responseUrlText() const
{
    // This is the URL after redirects, so it can differ from requestedUrlText().
    return stream() ? textOf(stream()->finalUrl().url()) : std::string();
}

// ---- The policy checks -------------------------------------------------------------------

bool LoaderNetworkLoader::needs(Check check) const
{
    switch (check) {
    case kUploadCheck:
        return m_uploadPost;
    case kShareCheck:
        return m_shareTarget;
    case kHeadersCheck:
        return !m_headerNames.empty();
    case kChecksDone:
        break;
    }
    return false;
}

void LoaderNetworkLoader::nextCheck()
{
    // m_check keeps the place between answers. An upload with its own headers to an ordinary host
    // asks at 0, moves to 1 when allowed, skips the share check, asks at 2, and starts the
    // transfer at 3. A plain request runs from 0 to 3 without asking.
    while (m_check < kChecksDone && !needs(Check(m_check)))
        ++m_check;
    if (m_check < kChecksDone) {
        askPolicy(Check(m_check));
        return;
    }
    if (!stream()->start())
        fail();
}

void LoaderNetworkLoader::askPolicy(Check check)
{
    // The answer does not say which check it belongs to; m_check still names it when
    // onPolicyDecision() runs.
    StreamPolicyCheck::ask(host().player(), *stream(),
                           StreamPolicyCheck::beforeTransfer(m_requestContext, m_requestUrlText,
                                                             check == kHeadersCheck, m_headerNames),
                           &LoaderNetworkLoader::policyDone);
}

// Only a Loader's stream names this completion, and a stream keeps its client.
void LoaderNetworkLoader::policyDone(PolicyCheckRequest& check, bool allowed)
{
    if (auto* loader = static_cast<LoaderNetworkLoader*>(StreamPolicyCheck::clientOf(check)))
        loader->onPolicyDecision(allowed);
}

void LoaderNetworkLoader::onPolicyDecision(bool allowed)
{
    if (!m_loader)
        return;
    if (!allowed) {
        refuse(refusalOf(Check(m_check)));
        return;
    }
    // Without this step nextCheck() would ask the question just answered again.
    ++m_check;
    nextCheck();
}

int32_t LoaderNetworkLoader::refusalOf(Check check)
{
    switch (check) {
    case kUploadCheck:
        return LoaderObject::kErrUploadRefused;
    case kShareCheck:
        return LoaderObject::kErrLoadRefused;
    case kHeadersCheck:
    case kChecksDone:
        break;
    }
    return LoaderObject::kErrHeadersRefused;
}

void LoaderNetworkLoader::refuse(int32_t errorId)
{
    LoaderObject* loader = m_loader;
    const std::string requester = m_requestContext ? textOf(m_requestContext->url().url()) : "";
    // While it reports the error, the Loader takes this stream's status and calls release() on it
    // if it still holds it, so m_loader can be null afterwards.
    loader->failWithSecurityError(errorId, requester.c_str(), m_requestUrlText.c_str());
    finish();
}

// ---- The stream's events -----------------------------------------------------------------

bool LoaderNetworkLoader::startStream()
{
    // Returning true does not mean that bytes are on their way: a policy question may still be
    // out.
    nextCheck();
    return true;
}

bool LoaderNetworkLoader::streamOpened()
{
    if (!active())
        return false;
    m_streamState = kOpened;
    // A status of 0 means none is known, and the value held so far stays.
    m_status = stream()->status() ? stream()->status() : m_status;
    // The movie's handling can end the load, so active() is asked again before the total is passed
    // on and for the result.
    m_movie->streamOpened();
    // A total told before the stream opened follows the "open".
    if (active() && m_pendingTotal >= 0)
        m_movie->setBytesTotal(m_pendingTotal);
    return active();
}

void LoaderNetworkLoader::passResponseHeaders()
{
    if (!active())
        return;
    m_status = stream()->status() ? stream()->status() : m_status;
    if (const HttpHeaders* headers = stream()->responseHeaders())
        m_movie->setResponseHeaders(new HttpHeaders(*headers));
}

void LoaderNetworkLoader::setExpectedLength(int32_t total)
{
    if (!active())
        return;
    // In m_pendingTotal -1 stands for "no total told", so a negative total is kept as 0 and still
    // reaches the movie after the opening.
    if (m_streamState == kNothingYet)
        m_pendingTotal = total < 0 ? 0 : total;
    else
        m_movie->setBytesTotal(total < 0 ? 0 : total);
}

// A movie follows no redirect to script, up a folder, or from the web to a
// local file; a refusal ends the load with 2170.
bool LoaderNetworkLoader::redirect(const char* url)
{
    if (!url)
        return false;
    if (!active())
        return true;
    // Resolved against the URL reached so far, so a relative target follows earlier redirects. The
    // script and folder tests read the text as it was sent; only the local-file test uses the
    // resolved form.
    const UrlResolution next = UrlResolution::fromString(url, &stream()->finalUrl(), true);
    const bool refused = isScriptLikeUrl(url) || urlHasDotDotSegment(url, true)
                         || (m_requestContext && refusesLocalRedirect(*m_requestContext, next));
    if (!refused)
        return true;
    const std::string root = m_requestContext ? textOf(m_requestContext->rootUrlRecord().url()) : "";
    const std::string target = textOf(next.url());
    m_loader->failWithSecurityError(LoaderObject::kErrHeadersRefused, root.c_str(), target.c_str());
    finish();
    return false;
}

void LoaderNetworkLoader::receive(const uint8_t* bytes, int32_t length)
{
    if (!active() || length <= 0)
        return;
    m_movie->receiveBytes(bytes, length, true);
}

void LoaderNetworkLoader::close()
{
    if (!active() || m_inCallback)
        return;
    // Set while the movie and Loader run their handlers, so that a close() or fail() arriving from
    // inside them is ignored.
    m_inCallback = true;
    // Kept in a local because the Loader may release this stream during endOfStream(), which
    // clears m_movie before loadComplete() is called.
    LoaderMovie* movie = m_movie;
    m_streamState = kDataFinished;
    // The status has to be current before endOfStream(), since the Loader may collect it during
    // that call.
    m_status = stream()->status() ? stream()->status() : m_status;
    movie->endOfStream();
    movie->loadComplete(stream()->isSuccessStatus(), host().player().currentSwfVersion());
    m_inCallback = false;
}

void LoaderNetworkLoader::fail()
{
    if (!active() || m_inCallback)
        return;
    m_inCallback = true;
    LoaderObject* loader = m_loader;
    // Read before the failure is reported, because the Loader fetches it for its "httpStatus"
    // event on the way.
    m_status = stream() && stream()->status() ? stream()->status() : m_status;
    // A player being torn down gets no error event. Otherwise a stream that broke off after
    // opening is told apart from one that did not open, as when start() failed in nextCheck().
    if (!host().player().life().tearingDown)
        loader->failWithIOError(m_streamState == kOpened ? LoaderObject::kErrNeverCompleted
                                                         : LoaderObject::kErrUrlNotFound);
    m_inCallback = false;
}

// Headers the sandbox refused on the way.
void LoaderNetworkLoader::prohibited(const char*)
{
    if (m_loader)
        refuse(LoaderObject::kErrHeadersRefused);
}

void LoaderNetworkLoader::detach()
{
    // Unlike release(), this is the stream's side letting go: the Loader is told to drop its
    // pointer, and nothing is cancelled.
    if (m_loader)
        m_loader->forgetNetworkLoader(this);
    m_loader = nullptr;
    m_movie = nullptr;
}

void LoaderNetworkLoader::finish()
{
    if (!stream())
        return;
    stream()->setFinished(true);
    stream()->cancel();
}

} // namespace coreplayer::api
