#pragma once

// The script work of a frame after its tags: the script objects of newly
// placed timeline objects, the frame-constructed broadcast, the clips' frame
// scripts, the exit-frame broadcast and the init announcements of newly
// loaded movies. Both queues run in display-tree order: parents before
// children, children in their list's order.
// The run nests: script inside it (a constructor, a goto a frame script
// asked for) may run the queued work of the frame it moved to before it
// returns, and the outer run goes on where it was afterwards.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace razuvez {
class ExceptionRecord;
}

namespace coreplayer {

class CorePlayer;
class DisplayNode;
class PlayerVmCore;

class QueuedActions {
public:
    explicit QueuedActions(CorePlayer& player) : m_player(player) {}

    void queueConstruction(DisplayNode* node);
    void queueFrameScript(DisplayNode* clip);
    // Nothing runs while the core remembers a VerifyError.
    void executeQueuedActions();
    // A node goes: the queues drop it.
    void forget(const DisplayNode* node);
    // The queues drop the node and every node under it.
    void forgetSubtree(const DisplayNode* root);
    // No node waits for its script object or its frame script.
    bool empty() const { return m_constructions.empty() && m_frameScripts.empty(); }
    // The nodes the collector's sweep frees go.
    void forgetCollected();
    void clear();

    int32_t pendingConstructions() const { return static_cast<int32_t>(m_constructions.size()); }
    int32_t pendingFrameScripts() const { return static_cast<int32_t>(m_frameScripts.size()); }

private:
    using NodeList = std::vector<DisplayNode*>;
    // What one run works through, kept apart from the runs it nests in.
    struct Pass {
        NodeList working;
        NodeList roots;
        // The order roots a tree walk has yet to visit: the walk's child
        // lists are collector memory, so a collection may come mid-walk and
        // free a root that nothing but the queue named.
        NodeList orderRoots;
    };

    // The timed run; answers the error that escaped it, null when none did.
    razuvez::ExceptionRecord* runTimed(PlayerVmCore* core);
    // Runs the frame's work; a script error it does not catch jumps out,
    // so its lists are members, which a jump leaves intact.
    void runFrame();
    void runConstructions();
    void runFrameScripts();
    // In a try frame of its own: an error leaves the node without a script object.
    void construct(DisplayNode* node);
    void announce(DisplayNode* root);
    void putInTreeOrder(NodeList& queue, bool (*keep)(const DisplayNode&));
    // Of the innermost run; found anew after anything that may nest a run.
    NodeList& working() { return m_passes[m_depth - 1].working; }
    NodeList& roots() { return m_passes[m_depth - 1].roots; }
    NodeList& orderRoots() { return m_passes[m_depth - 1].orderRoots; }
    template <typename Goes>
    void drop(Goes goes);

    CorePlayer& m_player;
    NodeList m_constructions;
    NodeList m_frameScripts;
    std::vector<Pass> m_passes;
    size_t m_depth = 0;
};

} // namespace coreplayer
