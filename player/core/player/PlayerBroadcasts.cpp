/*
 * Delivers player events to script receivers; with a VM, each delivery has its own exception
 * frame, so a failing listener does not end the round. Frame, activation, throttle and
 * all-complete events go through registries, render listeners have counted records of their own,
 * and a resize goes straight to the stage. A render broadcast needs an earlier invalidate and
 * reaches only receivers on stage whose context has mutual access with an invalidating one.
 * Throttle requests are stored first and take effect in updateThrottleState.
 */
#include "player/core/player/PlayerBroadcasts.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/ScriptTimeoutGuard.h"
#include "vm/core/CodeContext.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

// Up to this version a render listener is registered once, however often added.
constexpr int32_t kLastUncountedRenderVersion = 9;
// From the next version on a stage resize is followed by the render broadcast.
constexpr int32_t kLastResizeWithoutRender = 11;
constexpr int32_t kThrottled = 1;
constexpr int32_t kRunning = 2;

// The telemetry span timing a broadcast; null for broadcasts not timed.
const char* spanName(BroadcastType type)
{
    switch (type) {
    case BroadcastType::EnterFrame: return ".player.enterframe";
    case BroadcastType::ExitFrame: return ".player.exitframe";
    case BroadcastType::FrameLabel: return ".player.framelabel";
    case BroadcastType::Render: return ".player.render";
    case BroadcastType::Resize: return ".player.stage";
    default: return nullptr;
    }
}

bool mutualAccess(const AccessContext* a, const AccessContext* b)
{
    // Two null contexts are equal and pass; one null against a context fails. Access in one
    // direction is not enough.
    if (a == b)
        return true;
    return a && b && a->mayAccess(b) && b->mayAccess(a);
}

} // namespace

BroadcastRegistry& PlayerBroadcasts::registry(BroadcastType type)
{
    switch (type) {
    case BroadcastType::EnterFrame: return m_enterFrame;
    case BroadcastType::ExitFrame: return m_exitFrame;
    case BroadcastType::FrameConstructed: return m_frameConstructed;
    case BroadcastType::Activate: return m_activate;
    case BroadcastType::Deactivate: return m_deactivate;
    case BroadcastType::Throttle: return m_throttle;
    case BroadcastType::FrameLabel: return m_frameLabels;
    // Render and Resize have no registry and must not be passed here, since the default belongs to
    // AllComplete. They are sent by broadcastRender and onStageResize.
    default: return m_allComplete;
    }
}

void PlayerBroadcasts::broadcast(BroadcastType type)
{
    broadcast(registry(type), BroadcastEvent{type});
}

void PlayerBroadcasts::broadcast(BroadcastRegistry& registry, const BroadcastEvent& event)
{
    const char* span = spanName(event.type);
    TVgc::TelemetrySpan timing(span, span ? m_player.telemetry() : nullptr);
    // One guard spans the whole round instead of one per receiver; without a VM there is none.
    std::optional<ScriptTimeoutGuard> timeLimit;
    if (m_player.vmCore())
        timeLimit.emplace(m_player.vmCore());
    for (const BroadcastRegistry::Entry& entry : registry.snapshot()) {
        // An earlier listener may have removed this one since the snapshot.
        if (registry.stillRegistered(entry))
            deliver(entry.receiver, event);
    }
}

void PlayerBroadcasts::deliver(ScriptEventReceiver* receiver, const BroadcastEvent& event)
{
    if (!receiver->hasListener(event.type))
        return;
    PlayerVmCore* core = m_player.vmCore();
    if (!core) {
        receiver->dispatchBroadcast(event);
        return;
    }
    razuvez::TryFrame frame;
    frame.enter(core);
    // An error thrown by script comes back here with a nonzero value. setjmp has to stay in this
    // function, since the jump buffer is valid only until the function that called it returns.
    if (setjmp(frame.jmpbuf()) == 0) {
        receiver->dispatchBroadcast(event);
        frame.leave();
        return;
    }
    // The record is fetched while the frame is still in place and reported after leaving it, so
    // this frame does not catch an error raised by the report.
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    core->reportUncaughtError(record, receiver->toplevel());
}

void PlayerBroadcasts::dispatchFrameLabelEvents()
{
    TVgc::TelemetrySpan timing(spanName(BroadcastType::FrameLabel), m_player.telemetry());
    std::optional<ScriptTimeoutGuard> timeLimit;
    if (m_player.vmCore())
        timeLimit.emplace(m_player.vmCore());
    for (const BroadcastRegistry::Entry& entry : m_frameLabels.snapshot()) {
        if (!m_frameLabels.stillRegistered(entry))
            continue;
        const FrameLabelReceiver* label = entry.receiver->frameLabel();
        // A label on frame 5 with scene offset 20 fires when the clip is on frame 25. The frame is
        // read at each receiver's turn, so a listener that moves the clip affects later ones.
        if (label && label->labelFrame() + label->sceneOffset() == label->clipCurrentFrame())
            deliver(entry.receiver, BroadcastEvent{BroadcastType::FrameLabel});
    }
}

void PlayerBroadcasts::requestThrottleState(int32_t state, double frameRate)
{
    m_requestedThrottleState = state;
    m_throttleFrameRate = frameRate;
}

void PlayerBroadcasts::updateThrottleState(double movieFrameRate)
{
    // Without a VM the state still changes, only silently. Asking again for a state already held
    // sends nothing, even with a new rate.
    const bool haveScript = m_player.vmCore() != nullptr;
    if (m_requestedThrottleState == kRunning) {
        if (m_throttleState == kThrottled && haveScript)
            broadcastThrottle("resume", movieFrameRate);
        m_throttleState = kRunning;
    } else if (m_requestedThrottleState == kThrottled) {
        // The rate sent is rounded down: 4.9 goes out as 4.
        if (m_throttleState != kThrottled && haveScript)
            broadcastThrottle("throttle", std::floor(m_throttleFrameRate));
        m_throttleState = kThrottled;
    }
}

void PlayerBroadcasts::broadcastThrottle(const char* state, double targetFrameRate)
{
    const bool resume = std::strcmp(state, "resume") == 0;
    const bool send = !resume || m_throttleResumeArmed;
    // A throttle arms one resume and a resume disarms it, so a second resume in a row is dropped.
    m_throttleResumeArmed = !resume;
    if (!send)
        return;
    BroadcastEvent event{BroadcastType::Throttle};
    event.throttleState = state;
    event.targetFrameRate = targetFrameRate;
    broadcast(m_throttle, event);
}

// The pair is the key: one receiver under two contexts has two records.
std::vector<PlayerBroadcasts::RenderRecord>::iterator PlayerBroadcasts::findRender(ScriptEventReceiver* receiver,
                                                                                const AccessContext* context)
{
    return std::find_if(m_renderRecords.begin(), m_renderRecords.end(), [&](const RenderRecord& record) {
        return record.receiver == receiver && record.context == context;
    });
}

void PlayerBroadcasts::addRenderListener(ScriptEventReceiver* receiver, const AccessContext* context)
{
    const auto found = findRender(receiver, context);
    if (found == m_renderRecords.end())
        m_renderRecords.push_back(RenderRecord{receiver, context, 1});
    else if (m_player.currentSwfVersion() > kLastUncountedRenderVersion)
        ++found->count;
}

void PlayerBroadcasts::removeRenderListener(ScriptEventReceiver* receiver, const AccessContext* context)
{
    const auto found = findRender(receiver, context);
    if (found == m_renderRecords.end())
        return;
    // The old count is compared: 3 becomes 2 and the record stays, while 1 fails the test and the
    // record is erased. Up to version 9 the first removal erases it, whatever the count.
    if (m_player.currentSwfVersion() > kLastUncountedRenderVersion && found->count-- > 1)
        return;
    m_renderRecords.erase(found);
}

void PlayerBroadcasts::invalidate(const AccessContext* context)
{
    if (std::find(m_invalidations.begin(), m_invalidations.end(), context) == m_invalidations.end())
        m_invalidations.push_back(context);
}

bool PlayerBroadcasts::renderReaches(const RenderRecord& record) const
{
    if (!record.receiver->onStage())
        return false;
    return std::any_of(m_invalidations.begin(), m_invalidations.end(),
                       [&](const AccessContext* invalidator) { return mutualAccess(record.context, invalidator); });
}

void PlayerBroadcasts::broadcastRender()
{
    // A listener that triggers another render broadcast starts no nested round; the running one
    // goes on.
    if (m_inRenderBroadcast || m_invalidations.empty())
        return;
    m_inRenderBroadcast = true;
    TVgc::TelemetrySpan timing(spanName(BroadcastType::Render), m_player.telemetry());
    std::optional<ScriptTimeoutGuard> timeLimit;
    if (m_player.vmCore())
        timeLimit.emplace(m_player.vmCore());
    // Listeners may add or remove records, which would invalidate iterators into m_renderRecords;
    // records added now wait for a later broadcast.
    const std::vector<RenderRecord> snapshot = m_renderRecords;
    for (const RenderRecord& record : snapshot) {
        const bool registered = findRender(record.receiver, record.context) != m_renderRecords.end();
        if (registered && renderReaches(record))
            deliver(record.receiver, BroadcastEvent{BroadcastType::Render});
    }
    // Invalidations made by listeners during this round can still let later records in, but they
    // are cleared with the rest and start no new round.
    m_invalidations.clear();
    m_inRenderBroadcast = false;
}

void PlayerBroadcasts::onStageResize(ScriptEventReceiver* stage)
{
    {
        // The enclosing block ends the span and guard of the resize before the render broadcast
        // sets up its own.
        TVgc::TelemetrySpan timing(spanName(BroadcastType::Resize), m_player.telemetry());
        std::optional<ScriptTimeoutGuard> timeLimit;
        if (m_player.vmCore())
            timeLimit.emplace(m_player.vmCore());
        deliver(stage, BroadcastEvent{BroadcastType::Resize});
    }
    if (m_player.swfVersion() > kLastResizeWithoutRender)
        broadcastRender();
}

bool PlayerBroadcasts::allCompleteAllowed() const
{
    PlayerVmCore* core = m_player.vmCore();
    if (!core)
        return false;
    if (core->debugger())
        return true;
    // Without a debugger the flags decide, taken from the code context found, or from the core's
    // current context when there is none. No flags means no.
    razuvez::CodeContext* context = core->findCodeContext();
    auto* flags = static_cast<PlayerCompatibilityFlags*>(context ? context->compatibilityFlags()
                                                                  : core->currentContextFlags());
    return flags && flags->hasPlayerFlag(kAllCompleteFlag);
}

void PlayerBroadcasts::addAllCompleteListener(ScriptEventReceiver* receiver)
{
    // A refused listener is dropped without a sign, and permission is checked anew at dispatch,
    // where the context may differ.
    if (allCompleteAllowed())
        m_allComplete.add(receiver);
}

void PlayerBroadcasts::dispatchAllComplete(ScriptEventReceiver* target)
{
    if (!allCompleteAllowed())
        return;
    BroadcastEvent event{BroadcastType::AllComplete};
    event.target = target;
    broadcast(m_allComplete, event);
}

void PlayerBroadcasts::clear()
{
    // The throttle state and its arming stay as they were.
    for (BroadcastRegistry* registry : {&m_enterFrame, &m_exitFrame, &m_frameConstructed, &m_activate, &m_deactivate,
                                        &m_throttle, &m_allComplete, &m_frameLabels})
        registry->clear();
    m_renderRecords.clear();
    m_invalidations.clear();
}

void PlayerBroadcasts::forget(ScriptEventReceiver* receiver)
{
    for (BroadcastRegistry* registry : {&m_enterFrame, &m_exitFrame, &m_frameConstructed, &m_activate, &m_deactivate,
                                        &m_throttle, &m_allComplete, &m_frameLabels}) {
        // A receiver may be registered more than once, so removal repeats until none is left.
        while (registry->contains(receiver))
            registry->remove(receiver);
    }
    std::erase_if(m_renderRecords, [receiver](const RenderRecord& record) { return record.receiver == receiver; });
}

void PlayerBroadcasts::forgetMovie(const PlayerMovie* movie)
{
    for (BroadcastRegistry* registry : {&m_enterFrame, &m_exitFrame, &m_frameConstructed, &m_activate, &m_deactivate,
                                        &m_throttle, &m_allComplete, &m_frameLabels})
        registry->removeMovie(movie);
    // Each receiver is asked for its movie, so this must run while the receivers still exist.
    std::erase_if(m_renderRecords, [movie](const RenderRecord& record) { return record.receiver->owningMovie() == movie; });
}

} // namespace coreplayer
