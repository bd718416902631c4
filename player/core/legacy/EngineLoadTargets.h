#pragma once

// The older engine as the player's queue and loads reach it: request
// objects are the engine's counted objects, answers are calls of their
// functions through LegacyCallbacks, a clip loader's events go through the
// loader's broadcastMessage, and clips are found by target path from the
// root limit. Every player lends its own to its queue and loads.

#include "player/core/legacy/LegacyLoadTargets.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;

class EngineLoadTargets final : public LegacyLoadTargets {
public:
    explicit EngineLoadTargets(CorePlayer& player) : m_player(player) {}

    void retainObject(ScriptAtom object) override;
    void releaseObject(ScriptAtom object) override;
    bool isXmlOrLoadVars(ScriptAtom object) override;
    bool isNetConnection(ScriptAtom object) override;
    SecurityContext* securityContextOf(ScriptAtom object) override;
    void callOnHttpStatus(ScriptAtom object, int32_t status) override;
    void callOnDataUndefined(ScriptAtom object) override;
    void callOnLoad(ScriptAtom object, bool success) override;
    void collectSoundTags(ScriptAtom sound, const uint8_t* bytes, int32_t length, int32_t stage) override;
    void callFunction(ScriptAtom object, const char* name, const char* argument) override;
    void reportCallProhibited(ScriptAtom connection) override;

    bool broadcastLoadEvent(ScriptAtom listenerObject, const char* name, ScriptAtom clip,
                            const LoadEventArguments& arguments) override;
    void moveListenerToClip(LoadTarget& clip, std::unique_ptr<LoadListener> listener) override;

    PlayerMovie* movieOfClip(const char* path) override;
    bool reachesClip(const char* path, SecurityContext* context) override;
    ScriptAtom clipObjectOf(PlayerMovie* movie) override;

    int32_t levelNumber(ScriptAtom value) override;
    ScriptThread* clipAtPath(ScriptAtom path, SecurityContext* context) override;
    ScriptPlayer* movieOfTarget(ScriptAtom value) override;
    StreamDownloadSource* streamSourceOf(ScriptAtom netStream) override;
    int32_t levelOfSoundObject(ScriptAtom sound) override;

private:
    // The object the value names: an object, or a clip's handle that still
    // resolves; null for anything else.
    static ScriptObject* objectOf(ScriptAtom value);
    ScriptThread* clipNamed(const char* path, SecurityContext* context);

    CorePlayer& m_player;
};

} // namespace coreplayer
