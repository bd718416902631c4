#pragma once

// Taking children out of the tree and putting script-held ones back: the
// timeline's removals, the script API's removeChild and addChild(At), the
// older engine's swapDepths. Older-engine sprites whose unload handlers
// must still run are parked at a negative depth instead of going; nodes of
// script-VM movies send their removed events and stay alive, detached,
// while script code holds them.

#include <cstdint>

namespace coreplayer {

class DisplayList;
class SObject;

// Where a child hangs: after previous, else first among parent's children,
// else at *head, the start of a chain a rebuild has set aside.
struct ChildLink {
    SObject* parent = nullptr;
    SObject* previous = nullptr;
    SObject** head = nullptr;

    SObject* child() const;
    // The link skips to next.
    void set(SObject* next) const;
};

class ChildRemoval {
public:
    // The first child at or above the depth, which must be the depth; a
    // child being removed already is left alone. Whether it went. A child
    // the timeline removes also leaves its parent's property of its name.
    static bool removeChildAtDepth(SObject* parent, int32_t depth, bool byTimeline = false);
    // The script side's unbinding of the child's name from its parent.
    static void unbindNameFromParent(SObject* node);
    // The node's timeline, else its character, belongs to a movie that runs
    // the script VM.
    static bool runsScriptVm(const SObject* node);
    // True when the child was taken out and destroyed; false when it stays
    // alive: parked, detached, or already unloading.
    static bool unlinkChild(const ChildLink& link, DisplayList* list);
    // The script API's removal: the node stays alive, detached.
    static void removeDisplayObject(SObject* node, bool dispatchEvents);
    // The script API's insertion at a child index.
    static void addChildAt(SObject* node, SObject* container, uint64_t index, bool dispatchEvents);
    // The older engine's swapDepths: the children at the two depths trade
    // depths and places; one alone moves to the other depth.
    static void swapDepths(SObject* parent, int32_t depth1, SObject* parent2, int32_t depth2);
};

} // namespace coreplayer
