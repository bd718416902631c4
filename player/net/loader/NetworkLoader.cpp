#include "player/net/loader/NetworkLoader.h"

#include <cstring>
#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/loader/LoadTarget.h"
#include "player/net/loader/LoaderHost.h"
#include "player/net/security/SecurityContext.h"
#include "vm/core/PseudoFrame.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

constexpr const char* kReceiveSpan = ".network.loader.receive";
constexpr const char* kCloseSpan = ".network.loader.close";
constexpr const char* kReceiveFrame = "[io]";
constexpr int32_t kNotFoundStatus = 404;
// Flags of loads that never go to a level.
constexpr uint32_t kNonLevelKinds = 0x4 | 0x8 | 0x20 | 0x80 | 0x100 | 0x400 | 0x2000 | 0x4000;

int32_t countForScript(int32_t count)
{
    return count == -1 ? 0 : count;
}

} // namespace

NetworkLoader::NetworkLoader(LoaderHost& host)
    : GCRoot(host.player().gc()), m_host(host), m_stream(host.newUrlStream(this))
{
}

NetworkLoader::~NetworkLoader()
{
    if (m_stream)
        m_stream->release();
}

void NetworkLoader::openRequest(URLStreamRequest& request, std::unique_ptr<LoadListener> listener,
                                const char* overrideUrl, uint64_t callerValue)
{
    m_hasOverrideUrl = overrideUrl != nullptr;
    m_overrideUrl = overrideUrl ? overrideUrl : "";
    m_listener = std::move(listener);
    m_callerValue = callerValue;
    m_stream->setRequest(request);
}

ScriptAtom NetworkLoader::targetValue() const
{
    return m_stream->scriptTarget().kind() == ScriptAtom::kObject ? m_stream->scriptTarget() : m_stream->target();
}

SecurityContext* NetworkLoader::requestingContext() const
{
    UrlStreamSecurity* security = m_stream ? m_stream->security() : nullptr;
    return security ? security->context() : nullptr;
}

int32_t NetworkLoader::requestingSwfVersion() const
{
    const SecurityContext* context = requestingContext();
    return context ? context->swfVersion() : m_host.player().currentSwfVersion();
}

bool NetworkLoader::startStream()
{
    return m_stream->start();
}

bool NetworkLoader::streamOpened()
{
    if (closedStream())
        return false;
    return m_host.streamNewMovie(*this);
}

void NetworkLoader::receive(const uint8_t* bytes, int32_t length)
{
    if (closedStream())
        return;
    CorePlayer& player = m_host.player();
    {
        std::optional<razuvez::PseudoFrame> sampled;
        if (PlayerVmCore* core = player.vmCore())
            sampled.emplace(core, kReceiveFrame);
        TVgc::TelemetrySpan span(kReceiveSpan, player.telemetry());
        if (!player.life().aborting && !player.life().tearingDown)
            m_host.onStreamData(*this, bytes, length);
    }
    if (m_listener && !(m_target && m_target->failed()))
        sendProgress();
}

void NetworkLoader::setExpectedLength(int32_t total)
{
    if (closedStream())
        return;
    m_host.onStreamLength(*this, total);
    if (m_listener && !m_listener->started && m_stream->isSuccessStatus())
        sendStart();
}

void NetworkLoader::close()
{
    if (m_target && m_target->pendingCount() != 0) {
        m_target->finishWhenDrained();
        return;
    }
    if (closedStream()) {
        if (m_stream)
            m_stream->release();
        return;
    }
    {
        TVgc::TelemetrySpan span(kCloseSpan, m_host.player().telemetry());
        if (!m_listener)
            notifyHttpStatus();
        m_host.onStreamComplete(*this);
        if (m_listener) {
            if (m_stream->status() == kNotFoundStatus || (m_target && m_target->failed()))
                sendError();
            else
                sendComplete();
        }
    }
    finishStream();
}

void NetworkLoader::fail()
{
    if (m_failing || closedStream()) {
        if (m_stream)
            m_stream->release();
        return;
    }
    m_failing = true;
    if (!m_listener)
        notifyHttpStatus();
    m_host.onStreamFailed(*this);
    if (m_listener)
        sendError();
    finishStream();
    m_failing = false;
}

void NetworkLoader::finishStream()
{
    m_stream->setFinished(true);
    m_stream->cancel();
    m_stream->release();
}

// Older-engine data objects of SWF 8 and later hear the status of a load
// from the network.
void NetworkLoader::notifyHttpStatus()
{
    if (!m_target || requestingSwfVersion() < 8 || !(m_stream->kindFlags() & kVariables))
        return;
    if (m_stream->requestUrl().kind() == kUrlLocal)
        return;
    LegacyLoadTargets* legacy = legacyTargets();
    const ScriptAtom object = m_target->legacyObject();
    if (legacy && legacy->isXmlOrLoadVars(object))
        legacy->callOnHttpStatus(object, m_stream->status());
}

void NetworkLoader::prohibited(const char* text)
{
    deliverProhibited(text, requestingContext());
}

void NetworkLoader::deliverProhibited(const char* text, SecurityContext* context)
{
    if (m_target && m_target->deliverProhibitedToScriptLoader(text))
        return;
    if (!context || context->swfVersion() <= 6 || !m_stream)
        return;
    LegacyLoadTargets* legacy = legacyTargets();
    const ScriptAtom object = m_stream->scriptTarget();
    if (!legacy || object.kind() != ScriptAtom::kObject)
        return;
    if (legacy->isXmlOrLoadVars(object))
        legacy->callOnDataUndefined(object);
    else if (legacy->isNetConnection(object))
        legacy->reportCallProhibited(object);
}

bool NetworkLoader::targetsLevelZero()
{
    if (m_target)
        return false;
    if (m_stream->kindFlags() & kNonLevelKinds)
        return false;
    const ScriptAtom value = targetValue();
    const ScriptAtom::Kind kind = value.kind();
    if (kind == ScriptAtom::kString || value == ScriptAtom::undefined())
        return false;
    return m_host.levelNumber(value) == 0;
}

void NetworkLoader::passResponseHeaders()
{
    if (m_target && m_stream->responseHeaders())
        m_target->setResponseHeaders(*m_stream->responseHeaders());
}

void NetworkLoader::detach()
{
    m_listener.reset();
    m_target = nullptr;
    m_callerValue = 0;
}

// ---- The movie record -----------------------------------------------------------

void NetworkLoader::createTarget()
{
    if (m_target || !m_stream)
        return;
    m_target = makeTarget();
    if (!m_target)
        return;
    setTargetUrls();
    SecurityContext* context = requestingContext();
    if (context && m_stream->security()->purpose() == UrlStreamSecurity::kMovieLoad)
        m_target->bindRootToMovieOf(*context);
    m_target->setStreamId(m_stream->id());
}

// The first kind flag in this order chooses.
LoadTarget* NetworkLoader::makeTarget()
{
    const uint32_t flags = m_stream->kindFlags();
    const ScriptAtom value = targetValue();
    if (flags & kDebugInfo)
        return m_host.newDebugInfoLoader(value);
    if (flags & kLevelZero)
        return m_host.levelZeroMovie();
    if (flags & kStreamLoader)
        return m_host.newStreamLoader(value);
    if (flags & kDataLoaderBinary)
        return m_host.newDataLoader(0);
    if (flags & kDataLoaderText)
        return m_host.newDataLoader(1);
    if (flags & kVariables)
        return m_host.newVariablesMovie(value);
    if (flags & kPolicyFile)
        return m_host.newPolicyFileLoader();
    if (flags & kSound) {
        const bool soundObject = (flags & kSoundObject) && value.kind() == ScriptAtom::kObject;
        return m_host.newSoundMovie(value, soundObject, m_stream->scriptTarget(), m_stream->domainEnv());
    }
    return makeTargetWithoutKind();
}

LoadTarget* NetworkLoader::makeTargetWithoutKind()
{
    const ScriptAtom value = targetValue();
    // The queue names a clip's path as an interned name, script as a string.
    if (value.kind() == ScriptAtom::kString || value.kind() == ScriptAtom::kName)
        return m_host.newMovieForClip(value, requestingContext());
    return m_host.levelMovie(m_host.levelNumber(value), m_stream->domainEnv());
}

void NetworkLoader::setTargetUrls()
{
    CorePlayer& player = m_host.player();
    SecurityContext* context = requestingContext();
    if (m_hasOverrideUrl) {
        UrlResolution replaced;
        player.resolveUrl(m_overrideUrl.c_str(), context, replaced);
        m_target->setUrls(replaced, replaced);
        m_target->markReportsReplacedUrl();
    } else {
        m_target->setUrls(m_stream->requestUrl(), m_stream->finalUrl());
    }
    const UrlResolution* mainUrl = m_host.mainUrl();
    const char* finalText = m_stream->finalUrl().url().text();
    UrlResolution resolvedFinal;
    if (mainUrl && std::strcmp(mainUrl->url().text(), finalText) != 0)
        player.resolveUrl(finalText, context, resolvedFinal);
    m_target->setResolvedFinalUrl(resolvedFinal);
}

// ---- A clip loader's listener ---------------------------------------------------

LegacyLoadTargets* NetworkLoader::legacyTargets() const
{
    return m_host.player().loading().legacyTargets;
}

bool NetworkLoader::broadcast(const char* name, const LoadEventArguments& arguments)
{
    const ScriptAtom clip = m_target ? m_target->clipObject() : ScriptAtom::undefined();
    LegacyLoadTargets* legacy = legacyTargets();
    const bool alive = legacy && legacy->broadcastLoadEvent(m_listener->object, name, clip, arguments);
    if (!alive && m_listener)
        m_listener->object = ScriptAtom::undefined();
    return alive;
}

void NetworkLoader::sendStart()
{
    broadcast("onLoadStart", {});
    if (m_listener)
        m_listener->started = true;
}

// Images count what they decoded; movies what the stream brought.
void NetworkLoader::sendProgress()
{
    LoadEventArguments arguments;
    arguments.kind = LoadEventArguments::kProgress;
    if (m_target && LoadTarget::countsOwnBytes(m_target->payloadKind())) {
        arguments.loaded = m_target->ownBytesLoaded();
        arguments.total = m_target->ownBytesTotal();
    } else if (m_target) {
        arguments.loaded = m_target->bytesReceived();
        const int32_t expected = m_target->expectedLength();
        arguments.total = expected >= 0 ? expected : m_target->declaredLength();
    }
    arguments.loaded = countForScript(arguments.loaded);
    arguments.total = countForScript(arguments.total);
    broadcast("onLoadProgress", arguments);
}

void NetworkLoader::sendComplete()
{
    LoadEventArguments arguments;
    arguments.kind = LoadEventArguments::kStatus;
    arguments.status = m_stream->status();
    const ScriptAtom object = m_listener->object;
    const ScriptAtom clip = m_target ? m_target->clipObject() : ScriptAtom::undefined();
    m_listener->completed = true;
    LegacyLoadTargets* legacy = legacyTargets();
    if (legacy && m_target)
        legacy->moveListenerToClip(*m_target, std::move(m_listener));
    m_listener.reset();
    if (legacy)
        legacy->broadcastLoadEvent(object, "onLoadComplete", clip, arguments);
}

void NetworkLoader::sendError()
{
    if (!m_listener->completed) {
        LoadEventArguments arguments;
        arguments.kind = LoadEventArguments::kError;
        arguments.errorCode = m_listener->started ? "LoadNeverCompleted" : "URLNotFound";
        arguments.status = m_stream->status();
        broadcast("onLoadError", arguments);
    }
    m_listener.reset();
}

// ---- Finding a load again -------------------------------------------------------

NetworkLoader* findOpenStream(PlayerAsyncTaskList* tasks, uint64_t streamId, bool includeCancelled)
{
    if (!tasks)
        return nullptr;
    PlayerAsyncTask* task = tasks->find(streamId);
    if (!task && includeCancelled)
        task = tasks->findCancelled(streamId);
    URLStream* stream = task ? task->urlStream() : nullptr;
    if (!stream || !stream->streamClient())
        return nullptr;
    return static_cast<NetworkLoader*>(stream->streamClient());
}

} // namespace coreplayer
