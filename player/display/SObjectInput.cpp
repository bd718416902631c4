/*
 * Decides which nodes hear the mouse, whether a button tracks as a menu, and how many script
 * listeners a subtree has; a node's script object goes first through the movie's tag host, and
 * clip actions or handler masks count just for nodes without one.
 */
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SubtreeWalk.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TimelineScriptObject.h"

namespace coreplayer {

bool SObject::wantsMouseEvents() const
{
    const SCharacter* record = character();
    if (!m_thread || !record || (record->kind != SCharacter::kSprite && record->kind != SCharacter::kMovieRoot))
        return false;
    const ScriptPlayer* movie = m_thread->movie();
    if (getScriptObject()) {
        const TagDispatchHost* host = movie->tagHost();
        return host && host->scriptSpriteWantsMouse(this);
    }
    // A script movie's sprites hear the mouse only through their script objects.
    if (movie->runsScript3())
        return false;
    // Either source is enough: the placement's clip actions and the script object's handlers are
    // merged into one mask before the test.
    uint32_t events = 0;
    if (const ClipActionList* placement = m_thread->clipActions())
        events |= placement->eventMask();
    if (const TimelineScriptObject* object = m_thread->scriptObject())
        events |= object->handledEvents();
    return events & kMouseAndButtonEvents;
}

bool SObject::isTrackAsMenu() const
{
    constexpr uint8_t kTrackAsMenuFlag = 0x1;
    const SCharacter* record = character();
    const bool flagged = record && record->kind == SCharacter::kButton && (record->button.buttonFlags & kTrackAsMenuFlag);
    return getScriptBoolProperty(ScriptBool::kTrackAsMenu, flagged);
}

void SObject::countListeners(int32_t& first, int32_t& second) const
{
    // Both counters are handed on by reference and not cleared here, so the caller sets their
    // starting values.
    walkSubtreeParentsFirst(this, [&](const SObject* node) {
        if (node->getScriptObject() && node->m_thread) {
            if (const TagDispatchHost* host = node->m_thread->movie()->tagHost())
                host->scriptListenerCounts(node, first, second);
        }
    });
}

} // namespace coreplayer
