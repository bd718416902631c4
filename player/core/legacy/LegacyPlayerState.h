#pragma once

// What the older engine keeps per player besides the objects themselves:
// whether a clip-event handler was ever set, the stop flag that an overlong
// prototype walk raises, the hook that announces objects, variables and
// trace lines to an attached debugger, and the telemetry that trace lines
// go to, and the text fields bound to its variables.

#include <cstdint>
#include <memory>

#include "player/core/player/ScriptAtom.h"

namespace TVgc {
class GCRoot;
}

namespace coreplayer {

class CorePlayer;
class LegacyBoundFields;
class NetworkHandler;
class ScriptObject;
class TraceTelemetry;
struct NativeCallInfo;

// Told of objects and variables while a debugger session is attached; a
// player without one has none.
class LegacyDebuggerHook {
public:
    virtual ~LegacyDebuggerHook() = default;
    virtual void objectCreated(ScriptObject* object) = 0;
    virtual void objectRemoved(const void* debugId) = 0;
    virtual void variableSet(const void* debugId, ScriptAtom name, ScriptAtom value, uint32_t flags) = 0;
    virtual void variableDeleted(const void* debugId, ScriptAtom name) = 0;
    virtual void warning(int32_t type) = 0;
    virtual void trace(const char* text) = 0;
    // A security domain's global object was built.
    virtual void globalCreated(ScriptObject* global) = 0;
    // A timeline's object was made; it holds no variables yet.
    virtual void clipCreated(ScriptObject* clipObject) {}
};

class LegacyPlayerState {
public:
    // Walks along prototype chains stop after this many steps.
    static constexpr int32_t kMaxPrototypeSteps = 255;

    explicit LegacyPlayerState(CorePlayer& player);
    ~LegacyPlayerState();
    LegacyPlayerState(const LegacyPlayerState&) = delete;
    LegacyPlayerState& operator=(const LegacyPlayerState&) = delete;

    LegacyBoundFields& boundFields() { return *m_boundFields; }

    LegacyDebuggerHook* debuggerHook() const { return m_debuggerHook; }
    void setDebuggerHook(LegacyDebuggerHook* hook) { m_debuggerHook = hook; }
    // Borrowed from the telemetry session while one exists.
    TraceTelemetry* traceTelemetry() const { return m_traceTelemetry; }
    void setTraceTelemetry(TraceTelemetry* telemetry) { m_traceTelemetry = telemetry; }
    // The native behind "arguments" of activation objects: method 0 reads
    // it, 1 writes it. The player's own is set when this state is made.
    using ArgumentsAccessor = void (*)(NativeCallInfo* call);
    ArgumentsAccessor argumentsAccessor() const { return m_argumentsAccessor; }
    void setArgumentsAccessor(ArgumentsAccessor accessor) { m_argumentsAccessor = accessor; }
    // The global object of the running code; the player's lookup makes it
    // on first use and answers it from the start of its building. Native
    // functions made while it answers null (no current context) carry no
    // class links.
    using GlobalLookup = ScriptObject* (*)(CorePlayer& player);
    GlobalLookup globalLookup() const { return m_globalLookup; }
    void setGlobalLookup(GlobalLookup lookup) { m_globalLookup = lookup; }
    bool clipEventHandlersNoted() const { return m_clipEventHandlersNoted; }
    void noteClipEventHandlers() { m_clipEventHandlersNoted = true; }
    bool stopRequested() const { return m_stopRequested; }
    void clearStop() { m_stopRequested = false; }
    // A walk went past its bound: the debugger hears warning 3 and the
    // running script is asked to stop.
    void stopOverlongWalk();
    // The pending connects of the older XMLSocket with their deadlines: the
    // class's library makes the list on the first connect and adds it to
    // the player's network handlers, whose turn sweeps it.
    NetworkHandler* socketDeadlines() const { return m_socketDeadlines.get(); }
    void setSocketDeadlines(std::unique_ptr<NetworkHandler> deadlines);

    // The object that stands in a scope chain for an entry whose object
    // went; path lookups pass over it. Made on first use and kept, counted
    // and rooted, for the state's life.
    ScriptObject* scopePlaceholder(CorePlayer& player);
    ScriptObject* existingScopePlaceholder() const { return m_placeholder.asObject(); }
    // Native calls in progress.
    int32_t callDepth() const { return m_callDepth; }
    void enterCall() { ++m_callDepth; }
    void leaveCall() { --m_callDepth; }

private:
    std::unique_ptr<LegacyBoundFields> m_boundFields;
    LegacyDebuggerHook* m_debuggerHook = nullptr;
    TraceTelemetry* m_traceTelemetry = nullptr;
    ArgumentsAccessor m_argumentsAccessor = nullptr;
    GlobalLookup m_globalLookup = nullptr;
    bool m_clipEventHandlersNoted = false;
    bool m_stopRequested = false;
    int32_t m_callDepth = 0;
    std::unique_ptr<NetworkHandler> m_socketDeadlines;
    ScriptAtom m_placeholder = ScriptAtom::undefined();
    std::unique_ptr<TVgc::GCRoot> m_placeholderRoot;
};

} // namespace coreplayer
