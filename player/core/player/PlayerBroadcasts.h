#pragma once

// The player's broadcasts of script events that no single object causes:
// the frame events, render, activation, throttle, allComplete and the
// stage's resize. Each registry broadcast walks a snapshot, and each
// receiver's dispatch runs in its own try frame, so a listener's error is
// reported and the broadcast goes on. The registries move to the stage's
// display list once it exists; until then the player holds one set.

#include <cstdint>
#include <vector>

#include "player/core/player/BroadcastRegistry.h"
#include "player/core/player/ScriptEventReceiver.h"

namespace coreplayer {

class CorePlayer;

class PlayerBroadcasts {
public:
    // The player mask bit that lets content hear "allComplete".
    static constexpr uint64_t kAllCompleteFlag = uint64_t(1) << 14;

    explicit PlayerBroadcasts(CorePlayer& player) : m_player(player) {}

    // The registry of the type; render has records of its own below.
    BroadcastRegistry& registry(BroadcastType type);

    void broadcastEnterFrame() { broadcast(BroadcastType::EnterFrame); }
    void broadcastExitFrame() { broadcast(BroadcastType::ExitFrame); }
    void broadcastFrameConstructed() { broadcast(BroadcastType::FrameConstructed); }
    // "frameLabel" to each registered label whose clip stands on its frame.
    void dispatchFrameLabelEvents();
    void broadcastActivation(bool active) { broadcast(active ? BroadcastType::Activate : BroadcastType::Deactivate); }
    // A "resume" is sent only after another state: the first one, and one
    // of two in a row.
    void broadcastThrottle(const char* state, double targetFrameRate);

    // Counted from SWF 10 on: a dispatcher added twice needs two removals.
    void addRenderListener(ScriptEventReceiver* receiver, const AccessContext* context);
    void removeRenderListener(ScriptEventReceiver* receiver, const AccessContext* context);
    // Code of that context asked for a render event before the next render.
    void invalidate(const AccessContext* context);
    // "render" to the dispatchers on the stage whose code and some
    // invalidating code may access each other; nothing without an invalidation.
    void broadcastRender();
    // "resize" to the stage, then, from SWF 12 on, the render broadcast.
    void onStageResize(ScriptEventReceiver* stage);

    // Only content that may hear it (or a debugging core) registers.
    void addAllCompleteListener(ScriptEventReceiver* receiver);
    void dispatchAllComplete(ScriptEventReceiver* target);

    // The player resets.
    void clear();
    // Every registration of a receiver that goes, whatever its count.
    void forget(ScriptEventReceiver* receiver);
    // Every registration of the movie's dispatchers.
    void forgetMovie(const PlayerMovie* movie);

    // The throttle state reported to script and the one a platform asks
    // for: 1 throttled, 2 running. The tick reports a change.
    void requestThrottleState(int32_t state, double frameRate);
    void updateThrottleState(double movieFrameRate);
    int32_t renderListenerCount() const { return static_cast<int32_t>(m_renderRecords.size()); }

private:
    struct RenderRecord {
        ScriptEventReceiver* receiver;
        const AccessContext* context;
        int32_t count;
    };

    void broadcast(BroadcastType type);
    void broadcast(BroadcastRegistry& registry, const BroadcastEvent& event);
    // The receiver's listeners run in a try frame of their own.
    void deliver(ScriptEventReceiver* receiver, const BroadcastEvent& event);
    bool allCompleteAllowed() const;
    bool renderReaches(const RenderRecord& record) const;
    std::vector<RenderRecord>::iterator findRender(ScriptEventReceiver* receiver, const AccessContext* context);

    CorePlayer& m_player;
    BroadcastRegistry m_enterFrame;
    BroadcastRegistry m_exitFrame;
    BroadcastRegistry m_frameConstructed;
    BroadcastRegistry m_activate;
    BroadcastRegistry m_deactivate;
    BroadcastRegistry m_throttle;
    BroadcastRegistry m_allComplete;
    BroadcastRegistry m_frameLabels;
    std::vector<RenderRecord> m_renderRecords;
    std::vector<const AccessContext*> m_invalidations;
    bool m_inRenderBroadcast = false;
    bool m_throttleResumeArmed = true;
    int32_t m_throttleState = 0;
    int32_t m_requestedThrottleState = 0;
    double m_throttleFrameRate = 0;
};

} // namespace coreplayer
