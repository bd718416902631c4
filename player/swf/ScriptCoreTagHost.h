#pragma once

// The tag handlers' host of a player that runs script 3: the code tags go
// to the player's script core, which loads each movie's blocks into the
// movie's own domain, binds its SymbolClass entries and runs the queued
// entry scripts. The core reports the errors of each step as uncaught, so
// no script error leaves a decode.

#include <memory>

#include "player/swf/DisplayScriptSide.h"
#include "player/swf/TagDispatchHost.h"

namespace coreplayer {

class FrameScriptClip;
class PlayerVmCore;
class ScriptButton;

class ScriptCoreTagHost : public TagDispatchHost {
public:
    // The player's script core must exist for as long as the host.
    explicit ScriptCoreTagHost(CorePlayer* player);

    void handleAbcBlock(const uint8_t* data, int32_t length, ScriptPlayer* movie, bool runNow) override;
    bool bindSymbolClass(ScriptPlayer* movie, uint16_t id, const char* className) override;
    void runPendingScripts() override;
    SCharacter* characterForClassName(ScriptPlayer* movie, const char* className) override;
    void decodePlacementMetadata(ScriptPlayer* movie, PlaceInfo& info, const uint8_t* data, int32_t length) override;
    // Placed objects and their frame scripts join the player's queued actions.
    bool queueConstruction(SObject* node) override;
    void queueFrameScripts(SObject* node) override;
    // A movie clip's frame scripts, run by its script object.
    bool wantsFrameScripts(const SObject* node) const override;
    bool hasFrameScriptForCurrentFrame(const SObject* node) const override;
    void runFrameScript(SObject* node) override;
    void completePendingGoto(SObject* node) override;
    bool constructScriptObject(SObject* node) override;
    // The states of the node's SimpleButton, which shows them.
    void scriptButtonStates(const SObject* node, SObject* states[kButtonStateCount]) const override;
    bool showScriptButtonState(SObject* node, int32_t state) override;
    void bindToParentProperty(SObject* node) override;
    // The node's script object as the events API receives the player's events.
    ScriptEventReceiver* eventReceiver(const SObject* node) const override;
    // The display events and errors of script objects, as the script API gives them.
    DisplayScriptSide* displayScriptSide() override;
    // The player's debugger session, when it has one, takes the movie's
    // permission to debug.
    bool debuggerEnabled() const override;
    bool debuggerConnected() const override;
    void armDebugger(const char* passwordHash) override;

private:
    PlayerVmCore* core() const;
    // Null unless the node's script object is a movie clip.
    FrameScriptClip* frameScriptClip(const SObject* node) const;
    // Null unless the node's script object is a button.
    ScriptButton* scriptButton(const SObject* node) const;

    std::unique_ptr<DisplayScriptSide> m_displayScriptSide;
};

} // namespace coreplayer
