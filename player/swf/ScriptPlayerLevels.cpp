#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"

namespace coreplayer {

namespace {

bool isContentLevel(int32_t level)
{
    return level < ScriptPlayer::kFirstPlayerLevel || level > ScriptPlayer::kLastPlayerLevel;
}

} // namespace

void ScriptPlayer::appendLevelMovie(ScriptPlayer* movie)
{
    ScriptPlayer* last = this;
    while (last->m_nextLevelMovie)
        last = last->m_nextLevelMovie;
    TVgc::GC::writeBarrier(last->collector(), last, &last->m_nextLevelMovie, movie);
}

void ScriptPlayer::setNextLevelMovie(ScriptPlayer* movie)
{
    TVgc::GC::writeBarrier(collector(), this, &m_nextLevelMovie, movie);
}

void ScriptPlayer::setLoadTarget(ScriptAtom target)
{
    TVgc::GC::writeBarrier(collector(), this, &m_loadTarget.bits, reinterpret_cast<const void*>(target.bits));
}

void ScriptPlayer::setSoundObject(ScriptAtom sound)
{
    TVgc::GC::writeBarrier(collector(), this, &m_soundObject.bits, reinterpret_cast<const void*>(sound.bits));
}

void ScriptPlayer::setSecurityContext(SecurityContext* context)
{
    TVgc::GC::writeBarrier(collector(), this, &m_securityContext, context);
    registerDisplayListWithContext();
}

void ScriptPlayer::registerDisplayListWithContext()
{
    if (m_securityContext && displayList() && !m_securityContext->displayList())
        m_securityContext->setDisplayList(displayList());
}

bool ScriptPlayer::hasApplicationDomain() const
{
    const PlayerVmCore* core = m_player ? m_player->vmCore() : nullptr;
    return core && core->findMovieScriptEnv(&m_scriptSide);
}

bool ScriptPlayer::hasScriptLoader() const { return m_loaderLink && m_loaderLink->hasLoader(); }

// Content loaded into a level after the root movie puts every movie under
// the level chain, the root too; past that, a movie owns its code when it is
// the root, a Loader's or worker's with its domain bound, the player's root
// load, a native extension's, or a Loader's content at level 0.
bool ScriptPlayer::isSecondaryMovie() const
{
    const ScriptPlayer* root = m_tagHost ? m_tagHost->rootMovie() : nullptr;
    if (root) {
        for (const ScriptPlayer* movie = root->m_nextLevelMovie; movie; movie = movie->m_nextLevelMovie) {
            if (isContentLevel(movie->level()))
                return true;
        }
    }
    if (this == root)
        return false;
    if (m_startedByLoaderOrWorker)
        return !hasApplicationDomain();
    if (level() != 0)
        return true;
    if ((m_requestFlags & kRequestRootMovie) || m_nativeExtensionMovie)
        return false;
    return !hasScriptLoader();
}

} // namespace coreplayer
