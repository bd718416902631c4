/*
 * Passes the tag handlers' requests on to the player's script core, its queued actions or its
 * debugger session. Questions about a displayed node go through its script object instead:
 * eventReceiver finds the receiver, which then answers as a movie clip or as a button. A null at
 * either step means that the node has no such side, and the callers then do nothing or answer
 * false or null.
 */
#include "player/swf/ScriptCoreTagHost.h"

#include "player/core/debugger/CorePlayerDebuggerLink.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/FrameScriptClip.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/core/player/QueuedActions.h"
#include "player/core/player/ScriptButton.h"
#include "player/core/vm/EventReceiverLookup.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

ScriptCoreTagHost::ScriptCoreTagHost(CorePlayer* player)
    : TagDispatchHost(player), m_displayScriptSide(makeDisplayScriptSide(player))
{
}

// Fetched from the player on each call and used without a null test, so the host can serve only
// while the player has a core.
PlayerVmCore* ScriptCoreTagHost::core() const { return player()->vmCore(); }

void ScriptCoreTagHost::handleAbcBlock(const uint8_t* data, int32_t length, ScriptPlayer* movie, bool runNow)
{
    // The core knows a movie by the address of its script side, the same one that
    // ScriptPlayer::release has it forget. ScriptCodeTags passes a length of 0 or at least 4, so
    // the cast meets no negative value from there.
    core()->handleAbcBlock(&movie->scriptSide(), data, uint32_t(length), runNow);
}

bool ScriptCoreTagHost::bindSymbolClass(ScriptPlayer* movie, uint16_t id, const char* className)
{
    return core()->bindSymbolClass(&movie->scriptSide(), id, className);
}

void ScriptCoreTagHost::runPendingScripts() { core()->runEntryScripts(); }

SCharacter* ScriptCoreTagHost::characterForClassName(ScriptPlayer* movie, const char* className)
{
    return core()->characterForClassName(&movie->scriptSide(), className);
}

void ScriptCoreTagHost::decodePlacementMetadata(ScriptPlayer* movie, PlaceInfo& info, const uint8_t* data,
                                                int32_t length)
{
    core()->decodePlacementMetadata(&movie->scriptSide(), info, data, uint32_t(length));
}

bool ScriptCoreTagHost::queueConstruction(SObject* node)
{
    player()->queuedActions().queueConstruction(node);
    return true;
}

void ScriptCoreTagHost::queueFrameScripts(SObject* node) { player()->queuedActions().queueFrameScript(node); }

FrameScriptClip* ScriptCoreTagHost::frameScriptClip(const SObject* node) const
{
    ScriptEventReceiver* receiver = eventReceiver(node);
    return receiver ? receiver->frameScriptClip() : nullptr;
}

bool ScriptCoreTagHost::wantsFrameScripts(const SObject* node) const { return hasFrameScriptForCurrentFrame(node); }

bool ScriptCoreTagHost::hasFrameScriptForCurrentFrame(const SObject* node) const
{
    FrameScriptClip* clip = frameScriptClip(node);
    return clip && clip->hasFrameScriptForCurrentFrame();
}

void ScriptCoreTagHost::runFrameScript(SObject* node)
{
    FrameScriptClip* clip = frameScriptClip(node);
    // The frame number comes from the node's own timeline, so a node without one runs nothing.
    if (clip && node->thread())
        clip->runFrameScript(node->thread()->currentFrame());
}

void ScriptCoreTagHost::completePendingGoto(SObject* node)
{
    if (FrameScriptClip* clip = frameScriptClip(node))
        clip->completePendingGoto();
}

bool ScriptCoreTagHost::constructScriptObject(SObject* node)
{
    return core()->constructTimelineObject(node, displayScriptSide());
}

ScriptButton* ScriptCoreTagHost::scriptButton(const SObject* node) const
{
    ScriptEventReceiver* receiver = eventReceiver(node);
    return receiver ? receiver->scriptButton() : nullptr;
}

void ScriptCoreTagHost::scriptButtonStates(const SObject* node, SObject* states[kButtonStateCount]) const
{
    // The caller's array is sized by the host's constant while the index goes to the button, so
    // the two counts must agree.
    static_assert(kButtonStateCount == ScriptButton::kStateCount);
    ScriptButton* button = scriptButton(node);
    // Each slot is written even when there is no button, so the caller need not clear the array
    // first.
    for (int32_t i = 0; i < kButtonStateCount; ++i)
        states[i] = button ? button->stateNode(i) : nullptr;
}

bool ScriptCoreTagHost::showScriptButtonState(SObject* node, int32_t state)
{
    ScriptButton* button = scriptButton(node);
    if (!button)
        return false;
    button->showState(state);
    return true;
}

void ScriptCoreTagHost::bindToParentProperty(SObject* node) { core()->bindToParentProperty(node); }

ScriptEventReceiver* ScriptCoreTagHost::eventReceiver(const SObject* node) const
{
    // The cast is unchecked: it relies on the script objects of this host's nodes being VmObjects.
    return eventReceiverOf(static_cast<razuvez::VmObject*>(node->getScriptObject()));
}

DisplayScriptSide* ScriptCoreTagHost::displayScriptSide() { return m_displayScriptSide.get(); }

bool ScriptCoreTagHost::debuggerEnabled() const { return player()->debuggerSession() != nullptr; }

// A session can exist with no debugger attached, so this may be false while debuggerEnabled is
// true.
bool ScriptCoreTagHost::debuggerConnected() const
{
    CorePlayerDebuggerLink* link = player()->debuggerSession();
    return link && link->session().isConnected();
}

void ScriptCoreTagHost::armDebugger(const char* passwordHash)
{
    CorePlayerDebuggerLink* link = player()->debuggerSession();
    const ScriptPlayer* root = rootMovie();
    // Without a root movie the session still gets the hash, along with a null URL, version 0 and
    // false.
    if (link)
        link->grantDebugging(passwordHash, root ? root->url() : nullptr, root ? root->swfVersion() : 0,
                             root && !root->runsScript3());
}

} // namespace coreplayer
