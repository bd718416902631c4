#include "player/core/player/CorePlayer.h"
#include "player/display/ButtonRecord.h"
#include "player/display/CacheSurface.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SwfStream.h"
#include "player/swf/TagDispatchHost.h"

// A node's bounds on the stage as focus rectangles, tab order and scale-9
// hit areas need them: a button's from its hit-test state, a sprite's from
// its subtree.

namespace coreplayer {

namespace {

// Twips to pixels: a surface drawn in 3-D has no stage matrix above it.
constexpr float kTwipsToPixels = 0.05f;

bool isSpriteKind(int32_t kind)
{
    return kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot;
}

bool contributesContent(int32_t kind)
{
    return kind != SCharacter::kStaticText && kind != SCharacter::kEditText && kind != SCharacter::kTextObject;
}

} // namespace

// The matrix from the node's space to the stage: the matrices up to the
// list's root, through the cache mappings of cached nodes; a node drawn in
// 3-D from its cache ends the walk in pixels.
void SObject::matrixFromNodeToStage(const DisplayList& list, MATRIX& out) const
{
    MATRIX::setIdentity(out, m_player);
    for (const SObject* n = this; n && n != list.rootNode(); n = n->m_parent) {
        if (n->cachedSurface()) {
            MATRIX pixels;
            MATRIX::setScaleFloat(pixels, kTwipsToPixels, kTwipsToPixels);
            MATRIX::concat(out, pixels, out);
            return;
        }
        if (n->needsBitmapCache() && n->aux().cacheTarget->cacheSurface()) {
            MATRIX cache = n->aux().cacheTarget->cacheSurface()->matrix3D();
            MATRIX::concat(out, cache, out);
        }
        MATRIX own = n->m_matrix;
        MATRIX::concat(out, own, out);
    }
    MATRIX stage = list.stageMatrix();
    MATRIX::concat(out, stage, out);
}

void SObject::computeStageBounds(SRECT& out, bool contentOnly) const
{
    out.setEmpty();
    const DisplayList* list = m_renderTarget ? m_renderTarget->displayList() : nullptr;
    if (!list || !m_character)
        return;
    MATRIX toStage;
    matrixFromNodeToStage(*list, toStage);
    if (m_kind == SCharacter::kButton) {
        if (m_character->movie && m_character->movie->runsScript3())
            scriptButtonStageBounds(toStage, contentOnly, out);
        else
            buttonRecordStageBounds(toStage, contentOnly, out);
    } else if (m_kind == SCharacter::kEditText) {
        if (const RichEdit* field = aux().textField)
            MATRIX::transformRect(toStage, field->box(), out);
    } else if (isSpriteKind(m_kind)) {
        if (contentOnly) {
            MATRIX identity;
            MATRIX::setIdentity(identity, m_player);
            subtreeBounds(identity, out, false, false, false, false, nullptr);
        } else {
            computeBounds(out, true, false, false);
        }
    }
}

// Only the hit-test state gives the stage bounds; the up, over and down
// states give the content.
void SObject::scriptButtonStageBounds(const MATRIX& toStage, bool contentOnly, SRECT& out) const
{
    const TagDispatchHost* host = m_character->movie->tagHost();
    SObject* states[TagDispatchHost::kButtonStateCount] = {};
    if (host)
        host->scriptButtonStates(this, states);
    if (!states[TagDispatchHost::kHitTestState])
        return;
    if (contentOnly) {
        for (const int32_t state : {TagDispatchHost::kUpState, TagDispatchHost::kOverState, TagDispatchHost::kDownState}) {
            SRECT local;
            if (states[state])
                states[state]->getLocalBounds(false, local);
            SRECT::unionWith(out, out, local);
        }
        return;
    }
    const SObject* hit = states[TagDispatchHost::kHitTestState];
    MATRIX stage = toStage;
    if (isSpriteKind(hit->m_kind)) {
        hit->subtreeBounds(stage, out, false, false, false, false, nullptr);
        return;
    }
    MATRIX own = hit->m_matrix;
    MATRIX combined;
    MATRIX::concat(own, stage, combined);
    hit->getBounds(combined, out);
}

// The records marked for hit testing, each shown by a node made for the
// measurement and destroyed after it.
void SObject::buttonRecordStageBounds(const MATRIX& toStage, bool contentOnly, SRECT& out) const
{
    ScriptPlayer* movie = m_character->movie;
    if (!movie || !m_character->data || m_character->dataLength <= 0)
        return;
    const bool button2 = ButtonRecord::isButton2(*m_character);
    SwfStream stream;
    ButtonRecord::startList(*m_character, stream);
    ButtonRecord record;
    while (record.read(stream, button2, movie->swfVersion())) {
        SCharacter* shown = movie->findCharacter(record.id);
        if (!(record.flags & ButtonRecord::kHitTestState) || !shown)
            continue;
        if (contentOnly && !contributesContent(shown->kind))
            continue;
        SObject* temporary = SObject::create(m_player);
        temporary->setRenderTarget(m_renderTarget);
        temporary->setCharacter(shown);
        temporary->setDepth((record.depth + m_depth) & 0xffff);
        temporary->setMatrixField(record.matrix);
        temporary->setColorTransform(record.colorTransform);
        if (shown->kind == SCharacter::kEditText)
            temporary->setThread(m_thread);
        SRECT bounds;
        if (contentOnly) {
            temporary->getLocalBounds(false, bounds);
        } else {
            MATRIX stage = toStage;
            MATRIX combined;
            MATRIX::concat(record.matrix, stage, combined);
            temporary->getBounds(combined, bounds);
        }
        temporary->destroy();
        SRECT::unionWith(out, out, bounds);
    }
}

} // namespace coreplayer
