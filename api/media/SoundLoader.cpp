/*
 * Takes a sound's URL request from the player's queue through the policy checks it needs to the
 * transfer, and turns what the stream reports into calls on the sound. m_check is the cursor over
 * the checks: nextCheck asks one, the answer comes back through policyDone, and the transfer
 * starts once none is left. Sound and loader point at each other and either may cut the link, so
 * the events that reach the sound test m_sound first. close, fail and refuse detach before they
 * tell the sound, then finish cancels the stream.
 */
#include "api/media/SoundLoader.h"

#include "api/media/SoundObject.h"
#include "api/net/StreamPolicyCheck.h"
#include "api/net/URLStreamLoadRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/UrlText.h"
#include "player/net/loader/LoaderHost.h"
#include "player/net/loader/UrlStreamSecurity.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer::api {

namespace {

// A missing text becomes "", because the results go into std::string and C string parameters that
// cannot take null.
const char* textOf(const ZephylString& text)
{
    return text.text() ? text.text() : "";
}

} // namespace

SoundLoader::SoundLoader(LoaderHost& host, SoundObject& sound, SecurityContext* requestContext)
    : NetworkLoader(host), m_sound(&sound), m_requestContext(requestContext)
{
}

SoundLoader::~SoundLoader()
{
    if (m_sound)
        m_sound->forgetLoader(this);
}

SoundLoader* SoundLoader::open(CorePlayer& player, SoundObject& sound, SecurityContext* requestContext,
                               const UrlResolution& url, const URLStreamLoadRequest& request, bool checkPolicyFile,
                               std::function<bool(const UrlResolution&, URLStreamLogin&)> findLogin)
{
    LoaderHost* host = player.loading().loaderHost;
    if (!host)
        return nullptr;
    auto* loader = new SoundLoader(*host, sound, requestContext);
    URLStreamRequest made =
        request.streamRequest(player, requestContext, url, UrlStreamSecurity::kObjectDataLoad, std::move(findLogin));
    loader->openRequest(made, nullptr, nullptr, 0);
    loader->m_requestUrlText = textOf(url.url());
    loader->m_uploadPost = request.isUploadPost();
    loader->m_headerNames = StreamPolicyCheck::headerNamesOf(request.headerBlock);
    loader->m_checkPolicyFile = checkPolicyFile;
    return loader;
}

CorePlayer* SoundLoader::streamPlayer() const
{
    return &host().player();
}

void SoundLoader::queue()
{
    host().player().urlStreams().appendStream(*this);
}

// m_sound is cleared before the cancel, so an event raised by cancelling finds no sound to report
// to.
void SoundLoader::release()
{
    m_sound = nullptr;
    finish();
}

// ---- The policy checks -------------------------------------------------------------------

bool SoundLoader::needs(Check check) const
{
    switch (check) {
    case kUploadCheck:
        return m_uploadPost;
    case kHeadersCheck:
        return !m_headerNames.empty();
    case kPolicyFileCheck:
        return m_checkPolicyFile;
    default:
        return false;
    }
}

// The cursor stays on the check being asked until its answer arrives. An upload with a policy file
// check but no headers of its own asks check 0, skips 1, asks 2 and then starts the transfer. A
// stream that cannot start is reported to the sound as a failed load.
void SoundLoader::nextCheck()
{
    while (m_check < kChecksDone && !needs(Check(m_check)))
        ++m_check;
    if (m_check < kChecksDone) {
        askPolicy(Check(m_check));
        return;
    }
    if (!stream()->start() && m_sound) {
        m_sound->loadFailed(m_requestUrlText.c_str());
        finish();
    }
}

void SoundLoader::askPolicy(Check check)
{
    StreamPolicyCheck::ask(host().player(), *stream(),
                           StreamPolicyCheck::beforeTransfer(m_requestContext, m_requestUrlText,
                                                             check == kHeadersCheck, m_headerNames),
                           &SoundLoader::policyDone);
}

// Only a sound loader's checks name this completion, and a stream keeps its client.
void SoundLoader::policyDone(PolicyCheckRequest& check, bool allowed)
{
    if (auto* loader = static_cast<SoundLoader*>(StreamPolicyCheck::clientOf(check)))
        loader->onPolicyDecision(allowed);
}

// Only the upload and header checks can stop the load; the policy file check moves on with either
// answer. If the sound let go while the question was open, the chain ends here and no transfer
// starts.
void SoundLoader::onPolicyDecision(bool allowed)
{
    if (!m_sound)
        return;
    if (!allowed && m_check == kUploadCheck) {
        refuse(kErrUploadRefused);
        return;
    }
    if (!allowed && m_check == kHeadersCheck) {
        refuse(kErrHeadersRefused);
        return;
    }
    ++m_check;
    nextCheck();
}

// The sound is kept in a local because detach clears m_sound. Callers must have made sure that it
// is set.
void SoundLoader::refuse(int32_t errorId)
{
    SoundObject* sound = m_sound;
    detach();
    const char* requester = m_requestContext ? textOf(m_requestContext->rootUrlRecord().url()) : "";
    sound->loadRefused(errorId, requester, m_requestUrlText.c_str());
    finish();
}

// ---- The stream's events -----------------------------------------------------------------

bool SoundLoader::startStream()
{
    nextCheck();
    return true;
}

bool SoundLoader::streamOpened()
{
    if (closedStream() || !m_sound)
        return false;
    m_sound->loadOpened();
    // The "open" listeners run script that may close the sound, which clears m_sound through
    // release, so both conditions are tested again before going on.
    if (!m_sound || closedStream())
        return false;
    const char* finalUrl = textOf(stream()->finalUrl().url());
    if (urlHasDotDotSegment(finalUrl, true)) {
        fail();
        return false;
    }
    m_sound->responseUrlKnown(finalUrl, m_requestUrlText.c_str());
    return !closedStream();
}

void SoundLoader::setExpectedLength(int32_t total)
{
    if (!closedStream() && m_sound)
        m_sound->loadTotalLength(total);
}

// A relative target is resolved against the stream's current URL. Without a requesting context
// there is nothing to judge a local target by, so only the ".." rule applies.
bool SoundLoader::redirect(const char* url)
{
    if (!url || urlHasDotDotSegment(url, true))
        return false;
    if (!m_requestContext || closedStream())
        return true;
    return !refusesLocalRedirect(*m_requestContext, UrlResolution::fromString(url, &stream()->finalUrl(), true));
}

void SoundLoader::receive(const uint8_t* bytes, int32_t length)
{
    if (closedStream() || !m_sound || length <= 0)
        return;
    if (!m_sound->loadData(bytes, length))
        fail();
}

void SoundLoader::close()
{
    if (closedStream() || m_inCallback || !m_sound)
        return;
    // The listeners of the final event can lead back into close or fail; the flag and the cleared
    // m_sound make such a nested call return at once, so the sound gets one ending.
    m_inCallback = true;
    SoundObject* sound = m_sound;
    detach();
    sound->loadComplete();
    m_inCallback = false;
    finish();
}

void SoundLoader::fail()
{
    if (closedStream() || m_inCallback || !m_sound)
        return;
    m_inCallback = true;
    SoundObject* sound = m_sound;
    detach();
    // No event is dispatched while the player is being torn down, but the link is cut and the
    // stream cancelled all the same.
    if (!host().player().life().tearingDown)
        sound->loadFailed(m_requestUrlText.c_str());
    m_inCallback = false;
    finish();
}

// Headers the sandbox refused on the way: the sound keeps its bytes but no loader.
void SoundLoader::prohibited(const char*)
{
    if (!m_sound)
        return;
    refuse(kErrHeadersRefused);
}

void SoundLoader::detach()
{
    if (m_sound)
        m_sound->forgetLoader(this);
    m_sound = nullptr;
}

void SoundLoader::finish()
{
    if (!stream())
        return;
    stream()->setFinished(true);
    stream()->cancel();
}

} // namespace coreplayer::api
