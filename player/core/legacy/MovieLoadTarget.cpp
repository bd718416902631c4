#include "player/core/legacy/MovieLoadTarget.h"

#include <string>
#include <string_view>

#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerVersions.h"
#include "player/net/HttpHeaders.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/socket/XmlMessageFraming.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

// The security error a script loader hears for a load the sandbox refused.
constexpr int32_t kSandboxViolationError = 2048;

// The FileAttributes flag of content that runs script 3.
constexpr uint32_t kScript3Attribute = 0x08;

constexpr int32_t kFirstUnicodeVersion = 6;

// A loaded text as its object reads it: after a UTF-8 mark, UTF-16 by its
// mark, else as it came (from the system code page when the player uses it).
std::string decodeLoadedText(std::string_view bytes, bool useCodePage)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    return decodeXmlMessage(bytes, useCodePage);
}

} // namespace

MovieLoadTarget* MovieLoadTarget::create(CorePlayer& player, ScriptPlayer* movie, bool endsWithLoad)
{
    return movie ? new (player.gc(), kAllocFlags) MovieLoadTarget(player, movie, endsWithLoad) : nullptr;
}

void MovieLoadTarget::setUrls(const UrlResolution& requested, const UrlResolution& final)
{
    m_requested = requested;
    m_final = final;
    m_current = final;
    if (m_movie)
        m_movie->setUrl(final.url().text());
}

void MovieLoadTarget::setResponseHeaders(const HttpHeaders& headers)
{
    if (m_movie)
        m_movie->setResponseHeaders(new HttpHeaders(headers));
}

// The older engine binds its root object to the requester's movie; until
// that engine exists a movie's root has no such object.
void MovieLoadTarget::bindRootToMovieOf(SecurityContext&) {}

bool MovieLoadTarget::failed() const { return !m_movie || m_movie->loadError() != 0; }

bool MovieLoadTarget::deliverProhibitedToScriptLoader(const char* text)
{
    LoaderLink* link = m_movie ? m_movie->loaderLink() : nullptr;
    if (!link || !link->hasLoader())
        return false;
    link->dispatchSecurityError(kSandboxViolationError, text);
    return true;
}

ScriptAtom MovieLoadTarget::legacyObject() const { return m_movie ? m_movie->loadTarget() : ScriptAtom::undefined(); }

int32_t MovieLoadTarget::payloadKind() const { return m_movie ? m_movie->payloadKind() : 0; }

// A movie counts an image's bytes as it counts its own.
int32_t MovieLoadTarget::ownBytesLoaded() const { return bytesReceived(); }

int32_t MovieLoadTarget::ownBytesTotal() const { return expectedLength(); }

int32_t MovieLoadTarget::bytesReceived() const { return m_movie ? m_movie->totalReceived() : 0; }

int32_t MovieLoadTarget::expectedLength() const { return m_movie ? m_movie->bytesTotal() : -1; }

int32_t MovieLoadTarget::declaredLength() const { return m_movie ? m_movie->declaredLength() : -1; }

void MovieLoadTarget::holdForPurpose(int32_t)
{
    if (m_movie)
        m_movie->beginHeldData(ScriptPlayer::kHeldDataMode);
}

void MovieLoadTarget::resumeHeld()
{
    if (m_movie)
        m_movie->releaseHeldData(true);
}

bool MovieLoadTarget::adoptSecurityDomain(SecurityContext& context)
{
    if (!m_movie || m_movie->securityContext())
        return false;
    m_movie->setSecurityContext(&context);
    return true;
}

void MovieLoadTarget::startLoading()
{
    if (m_movie)
        m_movie->streamOpened();
}

void MovieLoadTarget::receiveData(const uint8_t* bytes, int32_t length)
{
    if (!m_movie)
        return;
    m_movie->receiveBytes(bytes, length, true);
    takeSecurityContext();
}

void MovieLoadTarget::setLoadLength(int32_t total, uint32_t loadFlags)
{
    if (!m_movie)
        return;
    m_movie->setBytesTotal(total);
    m_movie->setRequestFlags(loadFlags);
}

ScriptThread* MovieLoadTarget::loadedTimeline() const
{
    return m_movie;
}

void MovieLoadTarget::completeLoad(bool success, int32_t swfVersion)
{
    ScriptPlayer* movie = m_movie;
    if (!movie)
        return;
    if (movie->loadTarget().kind() == ScriptAtom::kObject)
        answerTargetObject(*movie, success, swfVersion);
    if (success)
        movie->endOfStream();
    // The level reports to its load no more.
    if (movie->soundTarget() == this)
        movie->setSoundTarget(nullptr);
    const bool endsWithLoad = m_endsWithLoad;
    if (endsWithLoad)
        m_movie = nullptr;
    movie->loadComplete(success, swfVersion);
    // A sink is gone with its load; no Sound waits for one.
    if (!endsWithLoad)
        answerSoundObject(*movie, success);
}

void MovieLoadTarget::reportId3(Id3Report mode, const uint8_t* data, int32_t length)
{
    LegacyLoadTargets* legacy = m_player.loading().legacyTargets;
    const ScriptAtom sound = m_movie ? m_movie->soundObject() : ScriptAtom::undefined();
    if (legacy && sound.kind() == ScriptAtom::kObject)
        legacy->collectSoundTags(sound, data, length, mode);
}

// A load that brought no sound (an error page, an empty answer) is a
// failed one for the object. A Sound's level plays its frame, which
// defines the file's sound, so that the object reads its duration and
// starts it from onLoad on.
void MovieLoadTarget::answerSoundObject(ScriptPlayer& movie, bool success)
{
    const ScriptAtom sound = movie.soundObject();
    LegacyLoadTargets* legacy = m_player.loading().legacyTargets;
    if (sound.kind() != ScriptAtom::kObject || !legacy || m_player.life().tearingDown)
        return;
    const int32_t kind = movie.payloadKind();
    const bool gotSound = success && (kind == ScriptPlayer::kDataMp3Sound || kind == ScriptPlayer::kDataMp3Stream);
    if (gotSound)
        movie.runToFrame(0);
    legacy->callOnLoad(sound, gotSound);
}

// The object of a variables load hears its text, or undefined for a failed
// load or one that brought nothing, through "onData"; then the movie lets
// the object go.
void MovieLoadTarget::answerTargetObject(ScriptPlayer& movie, bool success, int32_t swfVersion)
{
    const ScriptAtom object = movie.loadTarget();
    LegacyLoadTargets* legacy = m_player.loading().legacyTargets;
    const bool hasData = success && movie.sniffLength() > 0;
    if (legacy && !m_player.life().tearingDown) {
        if (!hasData) {
            legacy->callOnDataUndefined(object);
        } else {
            const std::string_view bytes(reinterpret_cast<const char*>(movie.sniffBuffer()), size_t(movie.sniffLength()));
            ActiveMovieScope scope(m_player, legacy->securityContextOf(object));
            const std::string decoded = swfVersion < kFirstUnicodeVersion
                                            ? std::string(bytes)
                                            : decodeLoadedText(bytes, m_player.versions().useCodePage);
            // The text ends at its first NUL, as the engine reads it.
            legacy->callFunction(object, "onData", decoded.c_str());
        }
    }
    movie.setLoadTarget(ScriptAtom::undefined());
}

void MovieLoadTarget::takeSecurityContext()
{
    if (m_movie->securityContext() || !m_movie->headerParsed())
        return;
    const bool script3 = (m_movie->leadingFileAttributes() & kScript3Attribute) != 0;
    m_movie->setSecurityContext(m_player.securityContexts().contextForMovie(
        m_final, m_movie->swfVersion(), script3, SecurityContextTable::kLocalWithFile, false));
}

} // namespace coreplayer
