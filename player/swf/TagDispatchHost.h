#pragma once

// What the tag handlers ask of their player beyond the player object's own
// members: the script core's code seams, the debugger and telemetry, the
// platform's content hook and its uncompiled-code alert. The player's
// script core and platform implement the seams; the base does what a
// player without them does.

#include <cstdint>


namespace coreplayer {

class AccessContext;
class ActionList;
class ClipActionList;
class CorePlayer;
class DisplayScriptSide;
class RasterContext;
struct MATRIX;
class SecurityContext;
class TimelineScriptObject;
class SObject;
class ScriptEventReceiver;
class ScriptPlayer;
class ScriptPlayerHandle;
class ScriptThread;
struct PlaceInfo;
struct SCharacter;

class TagDispatchHost {
public:
    // The debugger mode a player decides at its first EnableDebugger2 tag.
    enum DebuggerMode : int32_t { kOlderEngineDebugging = 0, kScriptDebugging = 1, kUndecided = 2 };
    static constexpr const char* kUncompiledCodeTitle = "Uncompiled script code";
    static constexpr const char* kUncompiledCodeMessage =
        "Your application is attempting to run uncompiled script code, probably due to the use of an embedded SWF. "
        "This is unsupported on iOS. The developer documentation of the runtime explains how to compile it ahead of time.";

    explicit TagDispatchHost(CorePlayer* player);
    virtual ~TagDispatchHost();
    TagDispatchHost(const TagDispatchHost&) = delete;
    TagDispatchHost& operator=(const TagDispatchHost&) = delete;

    // The host of the movie that runs the node, or the first ancestor's;
    // null when no movie of the chain has one.
    static TagDispatchHost* of(const SObject* node);

    CorePlayer* player() const { return m_player; }
    // The movie at the top of the player's chain; null once that movie is
    // released or collected (the host holds it through its handle).
    ScriptPlayer* rootMovie() const;
    void setRootMovie(ScriptPlayer* movie);

    // ---- Script code ---------------------------------------------------------------

    // One compiled block of a movie: bound now and its entry script run
    // (runNow) or queued for runPendingScripts.
    virtual void handleAbcBlock(const uint8_t* data, int32_t length, ScriptPlayer* movie, bool runNow) = 0;
    // One SymbolClass entry; id 0 names the document class. False when the
    // binding is refused (wrong base class or character kind).
    virtual bool bindSymbolClass(ScriptPlayer* movie, uint16_t id, const char* className) = 0;
    virtual void runPendingScripts() = 0;
    // The character a PlaceObject class name places: the one bound to the
    // class in the movie's domain (or to a base class); null when none is.
    virtual SCharacter* characterForClassName(ScriptPlayer* movie, const char* className) { return nullptr; }
    // Runs body so that a script error it raises ends it and is kept for
    // raisePendingError, which the caller calls once it has cleaned up.
    virtual void runGuarded(void (*body)(void* context), void* context) { body(context); }
    virtual void raisePendingError() {}
    // The video player of a node that shows a video stream hears that its
    // timeline started or stopped playing.
    virtual void videoPlaybackChanged(SObject* node, bool started) {}
    // The two listener counts of a script object's event record.
    virtual void scriptListenerCounts(const SObject* node, int32_t& first, int32_t& second) const {}
    // The state nodes of the script button bound to the node, by the
    // indices below; a missing state, or one without a node, stays null.
    enum ButtonState : int32_t { kUpState = 0, kOverState = 1, kDownState = 2, kHitTestState = 3, kButtonStateCount = 4 };
    virtual void scriptButtonStates(const SObject* node, SObject* states[kButtonStateCount]) const {}
    // The script button bound to the node shows the object of the state (1
    // to 4) in place of the children it had; false when the node has none.
    virtual bool showScriptButtonState(SObject* node, int32_t state) { return false; }
    // The script core's lists of the frame: display objects whose script
    // objects are to be made (true when the core took the node, which it
    // then holds until it is made) and those whose frame scripts are to run.
    virtual bool queueConstruction(SObject* node) { return false; }
    virtual void queueFrameScripts(SObject* node) {}
    // The node's script object asks to be told of frames.
    virtual bool wantsFrameScripts(const SObject* node) const { return false; }
    // The queued script work of one node, as the frame's queued actions run
    // it. Makes the node's script object (of its symbol's class, else of its
    // kind's); false when it gets none. A script error it raises reaches the
    // caller's try frame.
    virtual bool constructScriptObject(SObject* node) { return false; }
    // The node's script object becomes its parent's property of its name.
    virtual void bindToParentProperty(SObject* node) {}
    // A movie's root made its script object: its loader takes the content,
    // and later in the frame the movie announces it is initialised.
    virtual void contentConstructed(SObject* root) {}
    virtual void announceInitialised(SObject* root) {}
    virtual bool hasFrameScriptForCurrentFrame(const SObject* node) const { return false; }
    virtual void runFrameScript(SObject* node) {}
    virtual void completePendingGoto(SObject* node) {}
    // The script object of the node as the player's events reach it, and
    // the security context of its code; null while there is none.
    virtual ScriptEventReceiver* eventReceiver(const SObject* node) const { return nullptr; }
    virtual const AccessContext* accessContext(const SObject* node) const { return nullptr; }
    // The node's script object lays itself out again in device pixels for
    // the raster context and matrix (its display list's scale changed).
    virtual void layoutForDeviceScale(SObject* node, RasterContext& context, const MATRIX& matrix) {}
    // The mouse-interest flag of the script Sprite bound to the node.
    virtual bool scriptSpriteWantsMouse(const SObject* node) const { return false; }
    // A PlaceObject4 record's serialised properties of a script movie's
    // object, decoded into the placement's metadata before it is placed.
    virtual void decodePlacementMetadata(ScriptPlayer* movie, PlaceInfo& info, const uint8_t* data, int32_t length) {}

    // The platform setting that shows the uncompiled-code alert.
    virtual bool uncompiledCodeAlertEnabled() const { return false; }
    // The player's uncompiled-code handler when its platform installed one,
    // else this alert; either at most once per process.
    void showUncompiledCodeAlertOnce();

    // ---- Older-engine actions ----------------------------------------------------

    // The context of the script running now; null outside script.
    virtual SecurityContext* currentSecurityContext() const { return nullptr; }
    virtual bool buildingGlobalObject() const { return false; }
    // The older engine's object of a new sprite timeline; null without the engine.
    virtual TimelineScriptObject* newTimelineScriptObject(ScriptThread& thread) { return nullptr; }
    // The clip-action list the older engine builds from a sprite's placement
    // bytes, kept by the engine for the timeline's life; null without the engine.
    virtual ClipActionList* newClipActionList(ScriptThread& thread, const uint8_t* data, int32_t length,
                                              int32_t filePosition)
    {
        return nullptr;
    }
    // The DoAction hook of the debugger, told before a body is queued.
    virtual void actionHook(ScriptThread& thread) {}

    // ---- Removal ----------------------------------------------------------------------

    // The script side of script-VM movies' display objects; null without a script core.
    virtual DisplayScriptSide* displayScriptSide() { return nullptr; }
    // A parked node waits for its unload handlers.
    bool unloadPending() const { return m_unloadPending; }
    void setUnloadPending(bool on) { m_unloadPending = on; }
    // A rebuild merge drops the new objects it replaces without unload events.
    bool mergeInProgress() const { return m_mergeInProgress; }
    void setMergeInProgress(bool on) { m_mergeInProgress = on; }

    // ---- Platform --------------------------------------------------------------------

    // Asked about movies whose FileAttributes name newer content; true blocks them.
    virtual bool contentHookBlocks(ScriptPlayer* movie) { return false; }

    // ---- Debugger and telemetry --------------------------------------------------------

    int32_t debuggerMode() const { return m_debuggerMode; }
    void setDebuggerMode(int32_t mode) { m_debuggerMode = mode; }
    // The first movie that announces debugging decides the engine the
    // player debugs; whether a movie of its engine is debugged.
    bool debuggingEngineOf(bool script3);
    // A movie asked for its debug-information file: the debugger waits for
    // it before the movie starts.
    virtual void debugInfoRequested(ScriptPlayer* movie) {}
    virtual bool debuggerEnabled() const { return false; }
    virtual bool debuggerConnected() const { return false; }
    // The debugger holds the player stopped: the dirty walk waits.
    virtual bool debuggerHoldsPlayer() const { return false; }
    // A connected debugger hears that a display object goes away.
    virtual void debuggerObjectRemoved(SObject* node) {}
    virtual void armDebugger(const char* passwordHash) {}
    virtual void debugIdRead(ScriptPlayer* movie) {}
    // The player's telemetry session is connected.
    virtual bool telemetryOn() const;
    // ... and the player's side of it exists, which the tags may start.
    virtual bool detailedTelemetry() const;
    virtual void reportTelemetry(const char* metric, const char* text);
    // A null hash enables telemetry without a password.
    virtual void enableTelemetry(const char* passwordHash);

protected:
    // Where the alert goes; the player's alert by default.
    virtual void showAlert(const char* title, const char* message);

private:
    CorePlayer* m_player;
    ScriptPlayerHandle* m_rootMovie = nullptr;
    int32_t m_debuggerMode = kUndecided;
    bool m_unloadPending = false;
    bool m_mergeInProgress = false;
};

} // namespace coreplayer
