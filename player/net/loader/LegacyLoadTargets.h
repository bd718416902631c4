#pragma once

// What a load asks of the older script engine, before its object model
// reaches the loaders: XML and LoadVars targets, remoting connections, and
// the events of a clip loader's listeners.

#include <cstdint>
#include <memory>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class LoadTarget;
class ScriptPlayer;
class ScriptThread;
class SecurityContext;
class StreamDownloadSource;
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

    // What the player's movie records need of a load's target value.
    // The engine's number of the value, as a level.
    virtual int32_t levelNumber(ScriptAtom value) = 0;
    // The clip the path names for the context; null when none.
    virtual ScriptThread* clipAtPath(ScriptAtom path, SecurityContext* context) = 0;
    // The movie of the clip the value stands for; null when none.
    virtual ScriptPlayer* movieOfTarget(ScriptAtom value) = 0;
    // The progressive download source of a NetStream object; null when none.
    virtual StreamDownloadSource* streamSourceOf(ScriptAtom netStream) = 0;
    // The level a Sound object's movie plays on.
    virtual int32_t levelOfSoundObject(ScriptAtom sound) = 0;
};

} // namespace coreplayer
