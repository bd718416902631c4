#pragma once

// What loads and the request queue ask of the older script engine before
// its object model reaches the player: the objects a request or a load
// reports to (XML, LoadVars, NetConnection, the clip an "asfunction:" link
// calls into), the listeners of a clip loader, the clips that target paths
// name, and what a load's target value means to the movie records. The
// engine implements it; the player lends it to its queue and its loads.

#include <cstdint>
#include <memory>

#include "player/core/legacy/LoadListener.h"
#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class LegacyVariables;
class LoadTarget;
class PlayerMovie;
class ScriptPlayer;
class ScriptThread;
class SecurityContext;
class StreamDownloadSource;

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

    // ---- Objects; a queued request holds its objects by counted references.
    virtual void retainObject(ScriptAtom object) = 0;
    virtual void releaseObject(ScriptAtom object) = 0;
    virtual bool isXmlOrLoadVars(ScriptAtom object) = 0;
    virtual bool isNetConnection(ScriptAtom object) = 0;
    // The sandbox of the movie the object belongs to; null without one.
    virtual SecurityContext* securityContextOf(ScriptAtom object) = 0;
    // "onHTTPStatus" with the status, then the debugger's safe point.
    virtual void callOnHttpStatus(ScriptAtom object, int32_t status) = 0;
    // "onData" with one undefined argument.
    virtual void callOnDataUndefined(ScriptAtom object) = 0;
    // "onLoad" with whether the load succeeded.
    virtual void callOnLoad(ScriptAtom object, bool success) = 0;
    // A piece of a Sound's loaded MP3 file for its ID3 tags: stage 2 the
    // start of a stream, 3 the whole file, 4 a stream's last 128 bytes.
    virtual void collectSoundTags(ScriptAtom sound, const uint8_t* bytes, int32_t length, int32_t stage) = 0;
    // The object's function by name, with the text as its one argument, or
    // with none for null.
    virtual void callFunction(ScriptAtom object, const char* name, const char* argument) = 0;
    // The player's matching connection hears "error", "NetConnection.Call.Prohibited".
    virtual void reportCallProhibited(ScriptAtom connection) = 0;

    // ---- A clip loader's listeners.
    // Broadcasts the event by name from the listener object, the clip first.
    // False when the object was collected meanwhile.
    virtual bool broadcastLoadEvent(ScriptAtom listenerObject, const char* name, ScriptAtom clip,
                                    const LoadEventArguments& arguments) = 0;
    // The clip takes the listener (releasing one it held) and joins the
    // player's load list, whose frame step sends "onLoadInit".
    virtual void moveListenerToClip(LoadTarget& clip, std::unique_ptr<LoadListener> listener) = 0;

    // ---- Clip paths, searched from the root limit.
    // The movie of the clip the path names; null when it names none.
    virtual PlayerMovie* movieOfClip(const char* path) = 0;
    // Whether the path names a clip whose object the context may reach.
    virtual bool reachesClip(const char* path, SecurityContext* context) = 0;
    // The script object of the movie's root clip; undefined for null.
    virtual ScriptAtom clipObjectOf(PlayerMovie* movie) = 0;

    // ---- What the player's movie records need of a load's target value.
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

    // ---- Text fields bound to variables.
    // The engine's variables; null while it keeps none, and no field binds.
    virtual LegacyVariables* variables() { return nullptr; }
};

} // namespace coreplayer
