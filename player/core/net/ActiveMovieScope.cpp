/*
 * Swaps the player's current and acting security contexts and puts them back, with each way in
 * going through enter. The saved pair has room for one entry, so a scope must be left before it is
 * entered again, and nested scopes must end in reverse order.
 */
#include "player/core/net/ActiveMovieScope.h"

#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/player/CorePlayer.h"
#include "player/swf/ActionList.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

ActiveMovieScope::ActiveMovieScope(CorePlayer& player, SecurityContext* context) : m_player(player)
{
    enter(context);
}

void ActiveMovieScope::enter(SecurityContext* context)
{
    SecurityContext* current = m_player.security().currentContext;
    // A bare URL's context is passed over only while another is current; with none current it is
    // entered.
    if (!context || context == current || (context->urlOnly() && current))
        return;
    SecurityContext* acting = context;
    if (context->hidden() && current && current->effectiveRecord() == context->effectiveRecord()) {
        // The version tested is the current content's, not the clone's: 7 returns here, 6 goes on.
        if (current->swfVersion() > 6)
            return;
        acting = current;
    }
    m_savedCurrent = current;
    m_savedActing = m_player.security().activeContext;
    m_player.security().currentContext = context;
    m_player.security().activeContext = acting;
    m_entered = true;
}

void ActiveMovieScope::initForObject(ScriptAtom object)
{
    if (object.bits == ScriptAtom::kNull || object.bits == ScriptAtom::kUndefined)
        return;
    if (LegacyLoadTargets* engine = m_player.loading().legacyTargets)
        enter(engine->securityContextOf(object));
}

void ActiveMovieScope::enterForPlayer()
{
    enter(m_player.securityContexts().settingsContext());
    ActionContextChain& chain = m_player.actionLists().contexts;
    TVgc::GC* gc = m_player.gc();
    m_actionContext = new (gc, ActionContext::kAllocFlags) ActionContext(chain, 0);
    m_actionContext->setActionList(ActionList::create(gc), true);
    chain.push(m_actionContext);
}

void ActiveMovieScope::leave()
{
    // Tested apart from m_entered, since enterForPlayer pushes its action context even when enter
    // changed nothing.
    if (m_actionContext) {
        m_player.actionLists().contexts.pop(false);
        m_actionContext = nullptr;
    }
    if (!m_entered)
        return;
    m_player.security().currentContext = m_savedCurrent;
    m_player.security().activeContext = m_savedActing;
    m_savedCurrent = nullptr;
    m_savedActing = nullptr;
    // A second leave, such as the destructor's after an explicit call, then restores nothing.
    m_entered = false;
}

} // namespace coreplayer
