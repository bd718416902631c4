#pragma once

// A timeline going back to an earlier frame replays its frames from the
// first into the same node. The node's children are set aside first; the
// merge afterwards keeps each old child that the replay placed again alike
// (so a pressed button or a running sprite keeps its state), keeps what
// scripts put there, and removes what the earlier frame does not place.
// Rebuilds nest on the stack of the timelines that go back; each display
// list knows its innermost one. An out-of-memory abort that jumps past a
// rebuild gives the list back the rebuild it found.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "vm/gc/AbortUnwindObject.h"

namespace TVgc {
class HeapEntryFrame;
}

namespace coreplayer {

class DisplayList;
class SObject;

class TimelineRebuild : public TVgc::AbortUnwindObject {
public:
    // The node's children move aside; it has none until the replay places some.
    TimelineRebuild(DisplayList* list, SObject* node);
    ~TimelineRebuild() override;
    TimelineRebuild(const TimelineRebuild&) = delete;
    TimelineRebuild& operator=(const TimelineRebuild&) = delete;

    // The old children merged into the replayed ones.
    void finish();
    // The abort's undo: the list names the enclosing rebuild again.
    void unwind() override;

    // A rebuild of the node is running.
    static bool isPending(const SObject* node);
    // The node was placed inside a node whose rebuild has not merged yet:
    // its first-frame initialisation waits for the merge.
    static bool collecting(const SObject* node);
    // Exactly equal matrices (a fixed one beside a float one compared in
    // float) and colour transforms.
    static bool placementsEqual(const MATRIX& m1, const MATRIX& m2, const ColorTransform& ct1, const ColorTransform& ct2);

private:
    void keepOld(SObject*& previous, SObject* next);
    void removeOld();
    void replaceNew(SObject* old, SObject* fresh, SObject*& previous);
    // Links child after previous (null: after any parked children that lead
    // the chain) in front of next.
    void linkBefore(SObject*& previous, SObject* child, SObject* next);
    void unregister();
    // First-frame initialisation of a new child the merge keeps, and of its subtree.
    static void initializeSubtree(SObject* node);

    DisplayList* m_list;
    // The thread's entry frame this rebuild registered with while pending.
    TVgc::HeapEntryFrame* m_entryFrame = nullptr;
    SObject* m_node;
    // Scanned on the stack, which keeps the set-aside children alive.
    SObject* m_oldChain;
    TimelineRebuild* m_outer = nullptr;
    bool m_registered = false;
    bool m_merging = false;
};

} // namespace coreplayer
