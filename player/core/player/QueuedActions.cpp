#include "player/core/player/QueuedActions.h"

#include <algorithm>
#include <csetjmp>
#include <string>
#include <unordered_set>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/DisplayNode.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/ScriptTimeoutGuard.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer {

namespace {

bool keepAll(const DisplayNode&)
{
    return true;
}

bool hasDueFrameScript(const DisplayNode& clip)
{
    return clip.hasScriptObject() && clip.hasFrameScriptForCurrentFrame();
}

// Where the queue order of a node starts: a node made by script, else the
// first ancestor that carries the sort-root flag, else the topmost one.
DisplayNode* orderRoot(DisplayNode* node)
{
    if (node->createdByScript())
        return node;
    DisplayNode* at = node;
    while (at->parent() && !at->sortRoot())
        at = at->parent();
    return at;
}

void collectMarked(DisplayNode* node, std::unordered_set<const DisplayNode*>& marked,
                   std::vector<DisplayNode*>& out)
{
    if (marked.erase(node))
        out.push_back(node);
    for (int32_t i = 0; i < node->childCount(); ++i)
        collectMarked(node->childAt(i), marked, out);
}

// A child named by its timeline, not by the player, under a parent with a
// script object. A movie's root is named for its movie, not for the stage or
// loader it sits in, whose objects take no property of that name.
bool namedChildOfScript(const DisplayNode& node)
{
    if (node.isMovieRoot())
        return false;
    const DisplayNode* parent = node.parent();
    std::string name;
    return parent && parent->hasScriptObject() && node.instanceName(name) && !node.instanceNameGenerated();
}

} // namespace

void QueuedActions::queueConstruction(DisplayNode* node)
{
    m_constructions.push_back(node);
}

void QueuedActions::queueFrameScript(DisplayNode* clip)
{
    m_frameScripts.push_back(clip);
}

// A run's working list is walked by index while the nodes it names go (a
// collection mid-construction, a removal by script): its entries become
// null in place, so the walk neither skips the node after one that went
// nor visits it.
template <typename Goes>
void QueuedActions::drop(Goes goes)
{
    const auto inQueue = [&goes](NodeList& list) {
        std::erase_if(list, [&goes](const DisplayNode* node) { return goes(node); });
    };
    const auto inWalk = [&goes](const DisplayNode* node) { return node && goes(node); };
    inQueue(m_constructions);
    inQueue(m_frameScripts);
    for (Pass& pass : m_passes) {
        std::replace_if(pass.working.begin(), pass.working.end(), inWalk, nullptr);
        inQueue(pass.roots);
        inQueue(pass.orderRoots);
    }
}

void QueuedActions::forget(const DisplayNode* node)
{
    drop([node](const DisplayNode* queued) { return queued == node; });
}

void QueuedActions::forgetSubtree(const DisplayNode* root)
{
    drop([root](const DisplayNode* node) {
        for (const DisplayNode* at = node; at; at = at->parent()) {
            if (at == root)
                return true;
        }
        return false;
    });
}

void QueuedActions::forgetCollected()
{
    drop([](const DisplayNode* node) { return node->collectedNow(); });
}

void QueuedActions::clear()
{
    m_constructions.clear();
    m_frameScripts.clear();
    for (Pass& pass : m_passes) {
        pass.working.clear();
        pass.roots.clear();
        pass.orderRoots.clear();
    }
}

// The queue becomes the marked nodes in pre-order under their order roots,
// the roots in the order they were first met.
void QueuedActions::putInTreeOrder(NodeList& queue, bool (*keep)(const DisplayNode&))
{
    std::unordered_set<const DisplayNode*> marked;
    NodeList& roots = orderRoots();
    roots.clear();
    for (DisplayNode* node : queue) {
        if (!keep(*node) || !marked.insert(node).second)
            continue;
        DisplayNode* root = orderRoot(node);
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    queue.clear();
    // The root being walked stays named on the stack, which the collector scans.
    while (!roots.empty()) {
        DisplayNode* root = roots.front();
        roots.erase(roots.begin());
        collectMarked(root, marked, queue);
    }
}

void QueuedActions::executeQueuedActions()
{
    PlayerVmCore* core = m_player.vmCore();
    if (!core || (core->debugger() && (m_player.frameTimer().paused || m_player.seams().debuggerHalted)))
        return;
    razuvez::ExceptionRecord* escaped = runTimed(core);
    // Passed on to an enclosing try frame once the span and the time limit closed.
    if (escaped && core->tryFrame())
        core->raiseException(escaped);
}

razuvez::ExceptionRecord* QueuedActions::runTimed(PlayerVmCore* core)
{
    TVgc::TelemetrySpan timing(".as.actions", m_player.telemetry());
    if (core->verifyErrorSeen())
        return nullptr;
    ScriptTimeoutGuard timeLimit(core);
    const size_t outer = m_depth;
    if (m_passes.size() <= outer)
        m_passes.resize(outer + 1);
    m_passes[outer].working.clear();
    m_passes[outer].roots.clear();
    m_depth = outer + 1;
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        runFrame();
        frame.leave();
        m_depth = outer;
        return nullptr;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    m_depth = outer;
    return record;
}

void QueuedActions::runFrame()
{
    runConstructions();
    m_player.broadcasts().broadcastFrameConstructed();
    m_player.broadcasts().dispatchFrameLabelEvents();
    runFrameScripts();
    m_player.broadcasts().broadcastExitFrame();
    working().swap(roots());
    roots().clear();
    for (size_t i = 0; i < working().size(); ++i) {
        if (working()[i])
            announce(working()[i]);
    }
    working().clear();
}

void QueuedActions::runConstructions()
{
    working().swap(m_constructions);
    m_constructions.clear();
    putInTreeOrder(working(), keepAll);
    for (size_t i = 0; i < working().size(); ++i) {
        if (working()[i])
            construct(working()[i]);
    }
    working().clear();
}

void QueuedActions::runFrameScripts()
{
    working().swap(m_frameScripts);
    m_frameScripts.clear();
    putInTreeOrder(working(), hasDueFrameScript);
    for (size_t i = 0; i < working().size(); ++i) {
        DisplayNode* clip = working()[i];
        if (!clip)
            continue;
        clip->runFrameScript();
        clip->completePendingGoto();
        // What the script placed meanwhile is made now, in the order it was queued.
        while (!m_constructions.empty()) {
            DisplayNode* placed = m_constructions.front();
            m_constructions.erase(m_constructions.begin());
            construct(placed);
        }
    }
    working().clear();
}

void QueuedActions::construct(DisplayNode* node)
{
    PlayerVmCore* core = m_player.vmCore();
    if (m_player.life().aborting || node->hasScriptObject())
        return;
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        if (node->constructScriptObject()) {
            if (node->isMovieRoot()) {
                roots().push_back(node);
                node->contentConstructed();
            }
            if (namedChildOfScript(*node))
                node->bindToParentProperty();
        }
        frame.leave();
        return;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    // The movie's own toplevel arrives with the movie object.
    core->reportUncaughtError(record, nullptr);
}

void QueuedActions::announce(DisplayNode* root)
{
    PlayerVmCore* core = m_player.vmCore();
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        root->announceInitialised();
        frame.leave();
        return;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    core->reportUncaughtError(record, root->scriptObject() ? root->scriptObject()->toplevel() : nullptr);
}

} // namespace coreplayer
