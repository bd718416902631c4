#pragma once

// The queues of older-engine actions: DoAction and DoInitAction bodies,
// clip and button events and handler calls wait here until the player runs
// them at their point of the frame. A block names the timeline it runs on
// and the security context it runs under; a timeline that goes leaves its
// blocks in place with nothing to run.

#include <cstdint>

#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class ScriptThread;
class SecurityContext;
class TagDispatchHost;

class ActionBlock : public TVgc::GCFinalizedObject {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;
    // eventIndex of a block that runs its bytes.
    static constexpr int32_t kRunActions = -1;
    // length of a handler call or a Load block.
    static constexpr int32_t kNoLength = 0x7fffffff;

    ActionBlock() = default;
    ~ActionBlock() override = default;

    ScriptThread* target = nullptr;
    SecurityContext* context = nullptr;
    ActionBlock* next = nullptr;
    void* extra = nullptr;
    int32_t filePosition = 0;
    int32_t startPosition = 0;
    const uint8_t* actions = nullptr;
    const void* data = nullptr;
    uint32_t offset = 0;
    int32_t eventIndex = kRunActions;
    int32_t length = 0;
    bool contextHidden = false;

    bool neutralized() const { return !target && !actions && eventIndex == kRunActions; }
};

class ActionList : public TVgc::GCFinalizedObject {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers;

    static ActionList* create(TVgc::GC* gc);
    ActionList() = default;
    ~ActionList() override = default;

    struct Queued {
        const uint8_t* actions = nullptr;
        int32_t filePosition = 0;
        ScriptThread* target = nullptr;
        int32_t eventIndex = ActionBlock::kRunActions;
        SecurityContext* context = nullptr;
        void* extra = nullptr;
        int32_t length = ActionBlock::kNoLength;
        const void* data = nullptr;
    };

    // Dropped on a closed list, for a handler call below SWF 6, and without
    // a usable security context; a hidden context gives way to the player's
    // current one of the same domain.
    void queueActions(TagDispatchHost& host, const Queued& what);
    // The target's blocks go to the end of destination in order; with
    // keepHead a matching head block stays.
    void moveBlocksOf(ScriptThread* target, ActionList& destination, bool keepHead);
    // other's blocks go in front of this list's; other is left empty.
    void prependList(ActionList& other);
    void clear();
    // The target's blocks stay in place with nothing to run; with
    // keepLoadUnload a timeline without clip actions keeps all of them and
    // one with clip actions its Load and Unload blocks.
    void neutralizeBlocksOf(ScriptThread* target, bool keepLoadUnload);

    ActionBlock* head() const { return m_head; }
    ActionBlock* tail() const { return m_tail; }
    int32_t count() const;
    bool closed() const { return m_closed; }
    void setClosed(bool closed) { m_closed = closed; }

private:
    void append(ActionBlock* block);
    void storePointer(void* container, void* slot, const void* value);

    ActionBlock* m_head = nullptr;
    ActionBlock* m_tail = nullptr;
    bool m_closed = false;
};

} // namespace coreplayer
