// The mouse target search: the interactive object that receives a mouse or
// touch at a point, by the kind of each node, the script's mouse switches,
// buttons' hit-test states and the clip layers and masks that cut the
// drawing.

#include <optional>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/display/ButtonRecord.h"
#include "player/display/DisplayList.h"
#include "player/display/HitCandidate.h"
#include "player/display/NearestHit.h"
#include "player/display/PointHitQuery.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/Scale9Mapping.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SwfStream.h"
#include "player/swf/TagDispatchHost.h"

namespace coreplayer {

namespace {

// A timeline's own node: a sprite, a loaded movie's root, or the root a
// movie is shown at on its level.
bool isTimelineKind(int32_t kind)
{
    return kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot || kind == SCharacter::kStagePlaceholder;
}

bool isSpriteKind(int32_t kind)
{
    return kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot;
}

// A node with no character record or no movie counts as not being in a script movie and takes the
// older event rules.
bool inScriptMovie(const SObject& node)
{
    const SCharacter* record = node.character();
    return record && record->movie && record->movie->runsScript3();
}

SObject* firstSiblingAbove(SObject* node, int32_t depth)
{
    while (node && node->depth() <= depth)
        node = node->nextSibling();
    return node;
}

const Scale9Mapping* childMapping(const SObject& child, const MATRIX& parentMatrix, const Scale9Mapping* parentScale9,
                                  std::optional<Scale9Mapping>& slot)
{
    // With no grid on the child and none inherited there is nothing to map. Otherwise the mapping
    // is built in the caller's slot, which must outlive the returned pointer.
    if (!parentScale9 && child.aux().scale9Grid.isEmpty())
        return nullptr;
    return Scale9Mapping::build(child, parentMatrix, slot.emplace(), parentScale9);
}

// The node is the hit when its subtree's drawing lies under the point.
bool subtreeHit(SObject& node, const RenderTransform& parentTransform, const Scale9Mapping* scale9,
                const PointHitQuery& query)
{
    SObject* hit = nullptr;
    node.hitTestPoint(hit, parentTransform, scale9, query);
    return hit != nullptr;
}

} // namespace

bool SObject::mouseEnabled() const
{
    const ScriptEventReceiver* receiver = scriptObject();
    // Both the node's own switch and the script object's must allow the mouse; without a script
    // object the node's switch decides alone.
    return !(m_mouseSwitchesOff & kMouseSelfOff) && (!receiver || receiver->mouseEnabled());
}

bool SObject::mouseChildren() const
{
    const ScriptEventReceiver* receiver = scriptObject();
    return !(m_mouseSwitchesOff & kMouseChildrenOff) && (!receiver || receiver->mouseChildren());
}

bool SObject::isInsideButton() const
{
    return m_parent && m_parent->m_kind == SCharacter::kButton;
}

// The switches for children of the parent and of the display list's root.
bool SObject::childSwitchesAllow() const
{
    // Only the direct parent and the list's root are asked here, not the ancestors between them. A
    // missing parent, list or root does not block.
    if (m_parent && !m_parent->mouseChildren())
        return false;
    const DisplayList* list = m_renderTarget ? m_renderTarget->displayList() : nullptr;
    return !list || !list->rootNode() || list->rootNode()->mouseChildren();
}

void SObject::findMouseTarget(SObject*& hit, const RenderTransform& parentTransform, const Scale9Mapping* scale9,
                              const PointHitQuery& query)
{
    if (m_player->seams().debuggerHalted || !(m_flags & kVisible) || this == query.excluded)
        return;
    // The query is copied so that the changes for this node do not reach its siblings.
    PointHitQuery own = query;
    if (SObject* partner = aux().mask) {
        // A mask is tested by its shape alone, while a masked node is out of reach wherever the
        // point misses its mask.
        if (m_flags & kIsMask)
            own.shapeOnly = true;
        else if (!insideMask(partner, query.point))
            return;
    }
    RenderTransform transform = parentTransform;
    transform.concat(m_matrix, &aux().colorTransform);
    if (m_kind == SCharacter::kEditText) {
        // The switches and the button parent matter only in script movies; elsewhere a text field
        // is tested directly.
        if (inScriptMovie(*this) && (!mouseEnabled() || !childSwitchesAllow() || isInsideButton()))
            return;
        if (hitTestText(transform, query.point, nullptr))
            hit = this;
        return;
    }
    if (!getScriptObject() && !inScriptMovie(*this)) {
        // A child that is not a sprite, such as a button, keeps the hit. If the search ends at a
        // nested sprite or at nothing, this sprite takes the hit when its own subtree lies under
        // the point.
        if (own.childrenFirst && isSpriteKind(m_kind) && m_thread) {
            SObject* childHit = nullptr;
            searchChildren(childHit, transform, scale9, own);
            if (!childHit || isSpriteKind(childHit->m_kind))
                hit = subtreeHit(*this, parentTransform, scale9, own) ? this : childHit;
            else
                hit = childHit;
            return;
        }
        // A sprite that listens takes the hit for its whole subtree, and its descendants are not
        // searched one by one.
        if (wantsMouseEvents()) {
            if (subtreeHit(*this, parentTransform, scale9, own))
                hit = this;
            return;
        }
    } else if (m_thread && isTimelineKind(m_kind)) {
        spriteMouseTarget(hit, parentTransform, transform, scale9, own);
        return;
    } else if (!m_thread && m_kind == SCharacter::kTextObject) {
        if (subtreeHit(*this, parentTransform, scale9, own))
            hit = this;
        return;
    }
    if (m_kind == SCharacter::kButton) {
        // In a script movie the button's states are display nodes supplied by the host; otherwise
        // they are read from the character's records.
        if (inScriptMovie(*this)) {
            if (!mouseEnabled() || !childSwitchesAllow())
                return;
            if (scriptButtonMouseTarget(transform, own))
                hit = this;
        } else if (buttonRecordMouseTarget(transform, own)) {
            hit = this;
        }
    }
    // Buttons come through here too, even with hit already set, so a target found among the
    // children replaces the button.
    searchChildren(hit, transform, scale9, own);
}

// Without a child hit the sprite's whole drawing decides. Each search
// takes the near-miss record without its owner: a nearer miss found in it
// belongs to the deepest interactive object that found it, or else to
// this sprite.
bool SObject::spriteMouseTarget(SObject*& hit, const RenderTransform& parentTransform, const RenderTransform& transform,
                                const Scale9Mapping* scale9, const PointHitQuery& query)
{
    if (!childSwitchesAllow() || isInsideButton())
        return false;
    NearestHit record;
    PointHitQuery inner = query;
    // A private record is used only if the caller collects near misses; otherwise the inner
    // query's pointer stays null.
    if (query.nearest)
        inner.nearest = &record;
    const auto startSearch = [&] {
        if (query.nearest) {
            // Starting from the caller's best miss means that only a nearer one can change the
            // record.
            record = *query.nearest;
            record.owner = nullptr;
        }
    };
    const auto takeNearerMiss = [&] {
        // A changed object is the sign of a nearer miss. If the search named an owner, that owner
        // is kept; if the owner is still null, this sprite becomes it. An unchanged record leaves
        // the caller's owner as it was.
        if (query.nearest && record.object != query.nearest->object) {
            *query.nearest = record;
            if (!record.owner)
                query.nearest->owner = this;
        }
    };
    // With mouse children off the children are not targets themselves, but their drawing still
    // counts below, so a click on one goes to this sprite.
    if (mouseChildren()) {
        SObject* childHit = nullptr;
        startSearch();
        searchChildren(childHit, transform, scale9, inner);
        takeNearerMiss();
        if (childHit) {
            hit = childHit;
            return true;
        }
    }
    // A movie root passes on hits from its children but is not a target itself.
    if (!mouseEnabled() || m_kind == SCharacter::kMovieRoot)
        return false;
    // The record is reloaded because the child search may have updated the caller's best miss and
    // left an owner in it.
    startSearch();
    const bool found = subtreeHit(*this, parentTransform, scale9, inner);
    if (found)
        hit = this;
    // Runs whether or not the drawing was hit, since a miss may still be the nearest so far.
    takeNearerMiss();
    return found;
}

// Clip layers that miss the point hide what they clip; the clip layers
// themselves are then tried by their fills, each sibling after a bracket
// examined in turn.
void SObject::searchChildren(SObject*& hit, const RenderTransform& transform, const Scale9Mapping* scale9,
                             const PointHitQuery& query)
{
    for (SObject* child = m_firstChild; child;) {
        if (child->aux().clipDepth) {
            // The call returns the child to go on with, so a clip layer that misses can jump over
            // the siblings it clips.
            child = child->windingAt(transform, nullptr, query.point, false, nullptr);
            continue;
        }
        std::optional<Scale9Mapping> slot;
        // The mapping lives in this iteration's slot and lasts just for the call. Later siblings
        // lie higher, so a hit on one replaces an earlier hit.
        child->findMouseTarget(hit, transform, childMapping(*child, transform.matrix, scale9, slot), query);
        child = child->m_nextSibling;
    }
    PointHitQuery byFills = query;
    byFills.shapeOnly = true;
    for (SObject* child = m_firstChild; child;) {
        const int32_t clipDepth = child->aux().clipDepth;
        if (!clipDepth) {
            child = child->m_nextSibling;
            continue;
        }
        child->findMouseTarget(hit, transform, nullptr, byFills);
        // Goes past everything the layer clips: for a layer at depth 2 with clip depth 6, the next
        // one looked at is the first sibling deeper than 6.
        child = firstSiblingAbove(child->m_nextSibling, clipDepth);
    }
}

// The hit-test state is tested afresh under the button, shown or not.
bool SObject::scriptButtonMouseTarget(const RenderTransform& transform, const PointHitQuery& query)
{
    const TagDispatchHost* host = m_character->movie->tagHost();
    SObject* states[TagDispatchHost::kButtonStateCount] = {};
    if (host)
        host->scriptButtonStates(this, states);
    SObject* hitState = states[TagDispatchHost::kHitTestState];
    if (!hitState)
        return false;
    // The state's bounds are replaced by ones placed under the button for the test and put back
    // afterwards, as the node itself belongs to the movie.
    const SRECT kept = hitState->m_bounds;
    RenderTransform stateTransform = transform;
    stateTransform.concat(hitState->m_matrix, nullptr);
    hitState->getBounds(stateTransform.matrix, hitState->m_bounds);
    hitState->releaseRenderData();
    // The node's drawing has just been released, so it is marked changed; the mark stays after the
    // test.
    hitState->m_flags |= kChanged;
    PointHitQuery shown = query;
    // The copy lets a hidden state be hit, and drops the excluded node and the result list of the
    // outer query.
    shown.ignoreVisibility = true;
    shown.excluded = nullptr;
    shown.results = nullptr;
    // Takes the button's transform, not stateTransform, because the hit test adds the state's own
    // matrix itself.
    const bool found = subtreeHit(*hitState, transform, nullptr, shown);
    hitState->m_bounds = kept;
    return found;
}

// Each record of the hit-test state is shown by a node made for the test
// and destroyed after it.
bool SObject::buttonRecordMouseTarget(const RenderTransform& transform, const PointHitQuery& query)
{
    ScriptPlayer* movie = m_character->movie;
    if (!movie || !m_character->data || m_character->dataLength <= 0)
        return false;
    const bool button2 = ButtonRecord::isButton2(*m_character);
    SwfStream stream;
    ButtonRecord::startList(*m_character, stream);
    ButtonRecord record;
    bool found = false;
    // found is checked first, so no further record is read once one has been hit.
    while (!found && record.read(stream, button2, movie->swfVersion())) {
        SCharacter* shown = movie->findCharacter(record.id);
        // Records that belong only to other button states, or name an unknown character, are
        // passed over before a node is made.
        if (!(record.flags & ButtonRecord::kHitTestState) || !shown)
            continue;
        SObject* temporary = SObject::create(m_player);
        temporary->setRenderTarget(m_renderTarget);
        temporary->setCharacter(shown);
        // Depths wrap at 16 bits: 0xfffe plus 3 gives 1.
        temporary->setDepth((record.depth + m_depth) & 0xffff);
        temporary->setMatrixField(record.matrix);
        if (shown->kind == SCharacter::kEditText)
            temporary->setThread(m_thread);
        RenderTransform shownTransform = transform;
        shownTransform.concat(record.matrix, nullptr);
        temporary->getBounds(shownTransform.matrix, temporary->m_bounds);
        HitCandidate candidate = query.nearest ? query.nearest->candidate() : HitCandidate();
        found = temporary->hitTestShape(shownTransform, nullptr, query.point, query.nearest ? &candidate : nullptr, false);
        // The miss is offered in the button's name, since the temporary node is destroyed just
        // below.
        if (query.nearest && candidate.found())
            query.nearest->offer(this, candidate);
        temporary->destroy();
    }
    return found;
}

} // namespace coreplayer
