// A node's drawing recorded for a script's read-back: built in software
// while its display list records (lines as centre lines, curves as drawn),
// then joined into path groups. The subtree is walked with its path on the
// heap: script can nest display objects as deep as it likes.

#include <utility>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/DrawingRecordFilter.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/SubtreeWalk.h"

namespace coreplayer {

namespace {

DisplayList* recordingList(const SObject& node)
{
    DisplayList* list = node.getTargetDisplayList();
    return list ? list : node.player()->mainDisplayList();
}

struct PendingRecord {
    SObject* node;
    RenderTransform transform;
};

} // namespace

void SObject::recordDrawing(PathJoiner::Output& sinks, const RenderTransform& transform, bool recurse,
                            const DrawingRecordFilter* filter)
{
    std::vector<PendingRecord> pending;
    pending.push_back({this, transform});
    std::vector<SObject*> children;
    while (!pending.empty()) {
        PendingRecord next = std::move(pending.back());
        pending.pop_back();
        SObject& node = *next.node;
        if (!(node.m_flags & kVisible))
            continue;
        if (DisplayList* list = recordingList(node))
            list->setRecordingDrawing(true);
        node.releaseRenderData();
        node.buildObjectDisplay(nullptr, next.transform, nullptr, false, false);
        if (node.m_edges) {
            PathJoiner joiner;
            joiner.init(next.transform.matrix, sinks);
            joiner.collect(node.m_edges, node.m_fills);
            joiner.emitPaths();
        }
        if (!recurse)
            continue;
        children.clear();
        for (SObject* child = node.m_firstChild; child; child = child->m_nextSibling) {
            if (!filter || filter->recordsChild(node, *child))
                children.push_back(child);
        }
        // The first child comes off the stack first.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            RenderTransform childTransform = next.transform;
            childTransform.concat((*it)->m_matrix, &(*it)->aux().colorTransform);
            pending.push_back({*it, std::move(childTransform)});
        }
    }
}

void SObject::endRecording(bool recurse)
{
    auto release = [](SObject* node) {
        node->releaseRenderData();
        if (DisplayList* list = recordingList(*node))
            list->setRecordingDrawing(false);
    };
    if (recurse)
        walkSubtreeParentsFirst(this, release);
    else
        release(this);
}

} // namespace coreplayer
