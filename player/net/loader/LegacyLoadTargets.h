#pragma once

// What a load asks of the older script engine, before its object model
// reaches the loaders: XML and LoadVars targets, remoting connections, and
// the events of a clip loader's listeners.

#include <cstdint>
#include <memory>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class LoadTarget;
struct LoadListener;

// The arguments of a listener event after the clip.
struct LoadEventArguments {
    enum Kind { kNone, kProgress, kStatus, kError };
    Kind kind = kNone;
    int32_t loaded = 0;
    int32_t total = 0;
    int32_t status = 0;
    const char* errorCode = nullptr;
};

class LegacyLoadTargets {
public:
    virtual ~LegacyLoadTargets() = default;

    virtual bool isXmlOrLoadVars(ScriptAtom object) = 0;
    virtual bool isNetConnection(ScriptAtom object) = 0;
    // "onHTTPStatus" with the status, then the debugger's safe point.
    virtual void callOnHttpStatus(ScriptAtom object, int32_t status) = 0;
    // "onData" with one undefined argument.
    virtual void callOnDataUndefined(ScriptAtom object) = 0;
    // The player's matching connection hears "error", "NetConnection.Call.Prohibited".
    virtual void reportCallProhibited(ScriptAtom connection) = 0;
    // Broadcasts the event by name from the listener object, the clip first.
    // False when the object was collected meanwhile.
    virtual bool broadcastLoadEvent(ScriptAtom listenerObject, const char* name, ScriptAtom clip,
                                    const LoadEventArguments& arguments) = 0;
    // The clip takes the listener (releasing one it held) and joins the
    // player's load list, whose frame step sends "onLoadInit".
    virtual void moveListenerToClip(LoadTarget& clip, std::unique_ptr<LoadListener> listener) = 0;
};

} // namespace coreplayer
