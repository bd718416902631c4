#pragma once

// The listeners of one dispatcher: per phase (capture, or at-target and
// bubbling) the priority buckets in ascending order, and the counts of the
// registrations that keep the dispatcher on the player's lists (touch and
// gesture routing, the frame broadcasts, activation, throttle, frame labels).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/gc/GCList.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {
class String;
}

namespace coreplayer {
class AccessContext;
class SecurityContext;
}

namespace coreplayer::api {

class ListenerList;
class PriorityBucket;

class DispatcherListenerTable : public TVgc::GCTraceableObject {
public:
    enum Counter : int32_t {
        kTouch,
        kGesture,
        kEnterFrame,
        kFrameConstructed,
        kExitFrame,
        kActivate,
        kDeactivate,
        kThrottle,
        kFrameLabel,
        kCounterCount,
    };

    static DispatcherListenerTable* create(TVgc::GC* gc);
    ~DispatcherListenerTable() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Ascending priority; never two buckets of one priority.
    uint32_t bucketCount(bool capture) const { return buckets(capture).length(); }
    PriorityBucket* bucketAt(bool capture, uint32_t index) const { return buckets(capture).get(index); }
    // Null when absent and not to be made.
    PriorityBucket* findBucket(bool capture, int32_t priority, bool create);

    uint32_t& counter(Counter which) { return m_counters[which]; }
    uint32_t counter(Counter which) const { return m_counters[which]; }

    // Contexts of code that asked for render events while the dispatcher
    // was on no display list.
    std::vector<const AccessContext*>& pendingRenderContexts() { return m_pendingRenderContexts; }
    // The player's render records and the pending list name sandboxes
    // without keeping them: the table holds each one named for it while it lives.
    void holdRenderContext(SecurityContext* context);

private:
    DispatcherListenerTable();
    const TVgc::GCList<PriorityBucket>& buckets(bool capture) const { return capture ? m_capture : m_target; }

    TVgc::GCList<PriorityBucket> m_capture;
    TVgc::GCList<PriorityBucket> m_target;
    uint32_t m_counters[kCounterCount] = {};
    std::vector<const AccessContext*> m_pendingRenderContexts;
    TVgc::GCList<SecurityContext> m_renderContexts;
};

} // namespace coreplayer::api
