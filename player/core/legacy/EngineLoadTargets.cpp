/*
 * Lets loading code act on the older engine's script objects through ScriptAtom values, without
 * knowing their classes. Results of a load go out as callbacks by name on one object, or as a
 * message to a clip loader's listeners; a value that yields no object makes these calls do
 * nothing. When a clip has loaded, its loader moves onto the new timeline and waits in the
 * player's load list. Clip paths go through the player's findTarget from the main root, under a
 * security context the caller picks.
 */
#include "player/core/legacy/EngineLoadTargets.h"

#include <vector>

#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/xml/XMLNatives.h"
#include "player/core/legacy/xml/XMLNodeRecord.h"
#include "player/core/net/ActiveMovieScope.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerMovie.h"
#include "player/net/loader/LoadTarget.h"
#include "player/media/sound/Id3Collector.h"
#include "player/media/sound/OlderSoundRecord.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/RCObject.h"

namespace coreplayer {

ScriptObject* EngineLoadTargets::objectOf(ScriptAtom value)
{
    return value.toObject(true);
}

// ---- Objects ------------------------------------------------------------------

void EngineLoadTargets::retainObject(ScriptAtom object)
{
    // Retain and release must find the object in the same way, or its count drifts; both skip
    // values that hold no object.
    if (ScriptObject* counted = object.asObject())
        counted->incrementRef();
}

void EngineLoadTargets::releaseObject(ScriptAtom object)
{
    if (ScriptObject* counted = object.asObject())
        counted->decrementRef();
}

bool EngineLoadTargets::isXmlOrLoadVars(ScriptAtom object)
{
    const ScriptObject* found = object.asObject();
    return found && (found->kind() == XMLNodeRecord::kDocumentKind || found->kind() == XMLNatives::kLoadVarsKind);
}

bool EngineLoadTargets::isNetConnection(ScriptAtom object)
{
    const ScriptObject* found = object.asObject();
    return found && found->kind() == LegacyGlobalObject::kNetConnectionKind;
}

SecurityContext* EngineLoadTargets::securityContextOf(ScriptAtom object)
{
    const ScriptObject* found = objectOf(object);
    return found ? found->securityContext() : nullptr;
}

void EngineLoadTargets::callOnHttpStatus(ScriptAtom object, int32_t status)
{
    if (ScriptObject* found = objectOf(object))
        LegacyCallbacks::callByName(m_player, *found, "onHTTPStatus", {ScriptAtom::fromInt(status, m_player)});
}

void EngineLoadTargets::callOnDataUndefined(ScriptAtom object)
{
    // The handler gets one argument, undefined, rather than an empty argument list.
    if (ScriptObject* found = objectOf(object))
        LegacyCallbacks::callByName(m_player, *found, "onData", {ScriptAtom::undefined()});
}

void EngineLoadTargets::callOnLoad(ScriptAtom object, bool success)
{
    if (ScriptObject* found = objectOf(object))
        LegacyCallbacks::callByName(m_player, *found, "onLoad", {ScriptAtom::fromBool(success)});
}

void EngineLoadTargets::collectSoundTags(ScriptAtom sound, const uint8_t* bytes, int32_t length, int32_t stage)
{
    if (ScriptObject* found = objectOf(sound))
        Id3Collector::onSoundData(m_player, *found, bytes, length, stage);
}

void EngineLoadTargets::callFunction(ScriptAtom object, const char* name, const char* argument)
{
    ScriptObject* found = objectOf(object);
    if (!found)
        return;
    // A null argument calls the function with no arguments, while an empty string still passes
    // one.
    if (!argument) {
        LegacyCallbacks::callByName(m_player, *found, name, {});
        return;
    }
    const ScriptAtom text = ScriptAtom::fromUtf8(m_player, argument, m_player.currentSwfVersion());
    LegacyCallbacks::callByName(m_player, *found, name, {text});
}

// The call object hears the refusal as a status of its connection.
void EngineLoadTargets::reportCallProhibited(ScriptAtom connection)
{
    ScriptObject* found = objectOf(connection);
    if (!found)
        return;
    ScriptAtom info = ScriptAtom::undefined();
    // The value has to become an object before the two fields are set, since asObject is used on
    // it directly.
    info.setNewObject(m_player);
    const int32_t version = m_player.currentSwfVersion();
    info.asObject()->setVariable(m_player.internAtom("level"), ScriptAtom::fromUtf8(m_player, "error", version), 0);
    info.asObject()->setVariable(m_player.internAtom("code"),
                                 ScriptAtom::fromUtf8(m_player, "NetConnection.Call.Prohibited", version), 0);
    LegacyCallbacks::callByName(m_player, *found, "onStatus", {info});
    // Dropped only after the call, because the handler receives this object.
    info.clear();
}

// ---- A clip loader's listeners --------------------------------------------------------

bool EngineLoadTargets::broadcastLoadEvent(ScriptAtom listenerObject, const char* name, ScriptAtom clip,
                                           const LoadEventArguments& arguments)
{
    ScriptObject* loader = objectOf(listenerObject);
    // False means only that there is no loader. True does not say that a listener heard the
    // message.
    if (!loader)
        return false;
    // The clip comes first for each kind. A progress event at 512 of 2048 bytes sends the clip,
    // 512 and 2048; an error sends the clip, the code and then the status.
    std::vector<ScriptAtom> values{clip};
    switch (arguments.kind) {
    case LoadEventArguments::kProgress:
        values.push_back(ScriptAtom::fromInt(arguments.loaded, m_player));
        values.push_back(ScriptAtom::fromInt(arguments.total, m_player));
        break;
    case LoadEventArguments::kStatus:
        values.push_back(ScriptAtom::fromInt(arguments.status, m_player));
        break;
    case LoadEventArguments::kError:
        values.push_back(ScriptAtom::fromUtf8(m_player, arguments.errorCode, m_player.currentSwfVersion()));
        values.push_back(ScriptAtom::fromInt(arguments.status, m_player));
        break;
    case LoadEventArguments::kNone:
        break;
    }
    // The loader stays while its listeners run, whatever they drop.
    ScriptAtom held = ScriptAtom::undefined();
    held.setObject(loader);
    // The loader's own security context is in force while the listeners run, and the scope lasts
    // until the return. The values vector has to outlive the broadcast, which reads its storage.
    ActiveMovieScope scope(m_player, loader->securityContext());
    m_player.broadcastMessage(loader, name, values.data(), int32_t(values.size()), false);
    held.clear();
    return true;
}

// The loaded clip keeps its loader (in place of one an earlier load left)
// and joins the player's load list, whose frame step sends "onLoadInit".
void EngineLoadTargets::moveListenerToClip(LoadTarget& clip, std::unique_ptr<LoadListener> listener)
{
    // The listener is owned here and destroyed on return, on the early exits too; on success its
    // object lives on in the timeline.
    ScriptThread* timeline = clip.loadedTimeline();
    // Only a registered timeline leaves the list when it goes.
    if (!timeline || !listener || timeline->registryPlayer() != &m_player)
        return;
    timeline->setLoadListener(objectOf(listener->object));
    // A second load into the same clip finds the timeline already listed, and adding it again
    // would list it twice.
    if (!m_player.loadTimelines().contains(timeline))
        m_player.loadTimelines().add(timeline);
}

// ---- Clip paths ---------------------------------------------------------------------

ScriptThread* EngineLoadTargets::clipNamed(const char* path, SecurityContext* context)
{
    // The scope has to open before the search, since resolving a path consults the current context
    // for player levels. The null start makes the main root the base.
    ActiveMovieScope scope(m_player, context);
    return m_player.findTarget(nullptr, path);
}

PlayerMovie* EngineLoadTargets::movieOfClip(const char* path)
{
    // This lookup runs with a null context, unlike reachesClip, where the caller supplies one.
    ScriptThread* clip = clipNamed(path, nullptr);
    ScriptPlayer* movie = clip ? clip->movie() : nullptr;
    return movie ? &movie->scriptSide() : nullptr;
}

bool EngineLoadTargets::reachesClip(const char* path, SecurityContext* context)
{
    return clipNamed(path, context) != nullptr;
}

ScriptAtom EngineLoadTargets::clipObjectOf(PlayerMovie* movie)
{
    // Without a loaded movie the result is undefined, not null, so script code sees a missing
    // value.
    ScriptPlayer* loaded = movie ? movie->loadedMovie() : nullptr;
    return loaded ? ScriptAtom::fromScriptThread(m_player, *loaded) : ScriptAtom::undefined();
}

// ---- Target values ----------------------------------------------------------------

int32_t EngineLoadTargets::levelNumber(ScriptAtom value)
{
    return LegacyConversions::valueToInteger(m_player, value);
}

ScriptThread* EngineLoadTargets::clipAtPath(ScriptAtom path, SecurityContext* context)
{
    // Values that are not text, a clip reference included, give null here; movieOfTarget takes the
    // clip itself.
    if (!path.isText())
        return nullptr;
    return clipNamed(LegacyConversions::utf8Text(path).c_str(), context);
}

ScriptPlayer* EngineLoadTargets::movieOfTarget(ScriptAtom value)
{
    ScriptThread* clip = value.scriptThread();
    return clip ? clip->movie() : nullptr;
}

// The older engine's NetStream objects carry no progressive source here.
StreamDownloadSource* EngineLoadTargets::streamSourceOf(ScriptAtom) { return nullptr; }

int32_t EngineLoadTargets::levelOfSoundObject(ScriptAtom sound)
{
    const ScriptObject* found = objectOf(sound);
    // The kind is tested before the cast, because the native data is an OlderSoundRecord only for
    // sound objects. Any other object, or a sound without a record yet, gives kNone.
    if (!found || found->kind() != ScriptObject::kSoundKind || !found->nativeData())
        return OlderSoundRecord::kNone;
    return static_cast<const OlderSoundRecord*>(found->nativeData())->loadId;
}

} // namespace coreplayer
