#include "player/core/legacy/ScriptClipObject.h"

#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerCapabilities.h"
#include "player/core/player/PlayerNames.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {
constexpr int32_t kClipObjectCapacity = 4;

// A timeline's object answers to the sandbox of its movie's root clip.
SecurityContext* rootContextOf(ScriptPlayer* movie)
{
    ScriptPlayer* root = movie && movie->rootMovie() ? movie->rootMovie() : movie;
    if (!root)
        return nullptr;
    ScriptClipObject* rootObject = root->clipObject();
    return rootObject && rootObject->securityContext() ? rootObject->securityContext() : root->securityContext();
}

// The main timeline of a movie of a level, not a reserved one, nor a
// sound movie bound to a level.
bool isLevelTimeline(ScriptThread& thread)
{
    ScriptPlayer* movie = thread.movie();
    return movie && static_cast<ScriptThread*>(movie) == &thread && thread.level() >= 0 &&
           !ScriptPlayer::isReservedLevel(thread.level()) && !movie->levelBound();
}
}

ScriptClipObject::ScriptClipObject(CorePlayer& player, ScriptThread& thread)
    : ScriptObject(player, kClipObjectCapacity), m_thread(&thread)
{
}

ScriptClipObject* ScriptClipObject::forThread(CorePlayer& player, ScriptThread& thread)
{
    if (auto* existing = static_cast<ScriptClipObject*>(thread.clipObject()))
        return existing;
    auto* object = new (player.gc()) ScriptClipObject(player, thread);
    thread.setClipObject(object);
    object->setSecurityContext(rootContextOf(thread.movie()));
    if (LegacyDebuggerHook* hook = player.legacy().debuggerHook())
        hook->clipCreated(object);
    // Only a level's object gets the runtime's version, as it is made: the
    // movies of the newer engine never ask for one.
    if (isLevelTimeline(thread)) {
        const ScriptAtom version =
            ScriptAtom::fromUtf8(player, PlayerCapabilities::kVersionText, player.currentSwfVersion());
        object->setVariable(player.names().nameAtom(PlayerNames::kVersionName), version, 0);
    }
    return object;
}

ScriptClipObject::~ScriptClipObject()
{
    detach();
}

void ScriptClipObject::detach()
{
    if (m_detached)
        return;
    m_detached = 1;
    if (m_thread->clipObject() == this)
        m_thread->setClipObject(nullptr);
    m_thread = nullptr;
}

} // namespace coreplayer
