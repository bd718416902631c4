#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {

constexpr int32_t kFirstVersionWithStrokePadding = 8;
constexpr int32_t kFirstVersionWithPixelRoundUp = 9;
// A stroke's corner reaches about √2 further out under rotation.
constexpr int32_t kRotatedOverhangPercent = 142;
constexpr uint32_t kNonScalingLinesMode = 2;
constexpr uint32_t kNoDrawingSummary = 255;

bool drawsItsCharacterBounds(int32_t kind)
{
    return kind == SCharacter::kShape || kind == SCharacter::kMorphShape || kind == SCharacter::kStaticText
        || kind == SCharacter::kEditText || kind == SCharacter::kVideo || kind == SCharacter::kBitmapWrapper;
}

} // namespace

void SObject::getLocalBounds(bool withStrokes, SRECT& out) const
{
    out.setEmpty();
    if (m_character && drawsItsCharacterBounds(m_kind))
        out = withStrokes ? m_character->bounds : m_character->edgeBounds;
}

void SObject::getBounds(const MATRIX& matrix, SRECT& out) const
{
    out.setEmpty();
    if (!m_character)
        return;
    const uint16_t ratio = aux().morphRatio;
    if (getSwfVersion() < kFirstVersionWithStrokePadding) {
        SRECT local;
        if (m_kind == SCharacter::kMorphShape)
            SRECT::interpolate(m_character->bounds, m_character->morph.endBounds, ratio, local);
        else
            getLocalBounds(true, local);
        MATRIX::transformRect(matrix, local, out);
        return;
    }
    SRECT edge;
    SRECT full;
    uint32_t lineScaling = 0;
    if (m_kind == SCharacter::kMorphShape) {
        SRECT::interpolate(m_character->edgeBounds, m_character->morph.endEdgeBounds, ratio, edge);
        SRECT::interpolate(m_character->bounds, m_character->morph.endBounds, ratio, full);
        lineScaling = m_character->morph.morphFlags;
    } else {
        getLocalBounds(false, edge);
        getLocalBounds(true, full);
        lineScaling = m_character->shapeFlags;
        if (m_kind != SCharacter::kShape) {
            if (SRECT::nearlyEqual(edge, full, 0) || MATRIX::isNearIdentity(matrix)) {
                MATRIX::transformRect(matrix, full, out);
                return;
            }
            lineScaling = kNoDrawingSummary;
        }
    }
    strokePaddedBounds(edge, full, matrix, out, lineScaling);
}

void SObject::strokePaddedBounds(const SRECT& edge, const SRECT& full, const MATRIX& matrix, SRECT& out, uint32_t lineScaling) const
{
    MATRIX::transformRect(matrix, edge, out);
    if (edge.isEmpty() || full.isEmpty())
        return;
    int32_t overhang = std::max({edge.xmin - full.xmin, full.xmax - edge.xmax, edge.ymin - full.ymin, full.ymax - edge.ymax});
    if (MATRIX::isRotatedOrSkewed(matrix))
        overhang = overhang * kRotatedOverhangPercent / 100;
    const uint32_t mode = scale9Active() ? kNonScalingLinesMode : lineScaling & 3;
    const DisplayList* timelineList = m_thread ? m_thread->displayList() : nullptr;
    const int32_t timelineFactor = timelineList ? timelineList->stageTarget()->antialiasFactor() : 0;
    const int32_t fixed = overhang * timelineFactor / 20;
    const int32_t scaled = (MATRIX::scaleLength(matrix, 2 * overhang) + 1) / 2;
    SPOINT spreadVector;
    MATRIX::deltaTransformPoint(matrix, SPOINT{2 * overhang, 2 * overhang}, spreadVector);
    const int32_t spread = (std::max(std::abs(spreadVector.x), std::abs(spreadVector.y)) + 1) / 2;
    int32_t padding = scaled;
    if (mode == kNonScalingLinesMode)
        padding = std::max(fixed, spread);
    else if (mode == 3)
        padding = std::max({fixed, scaled, spread});
    SRECT::outset(out, padding);
    if (m_player->currentSwfVersion() >= kFirstVersionWithPixelRoundUp && !out.isEmpty()) {
        const int32_t factor = m_renderTarget ? m_renderTarget->antialiasFactor() : DisplayList::getAntialiasFactor(nullptr, m_player);
        out.xmax += (factor + 1) / 2;
        out.ymax += (factor + 1) / 2;
    }
}

bool SObject::scale9Active() const
{
    if (!aux().scale9Grid.isEmpty())
        return true;
    return (m_kind == SCharacter::kShape || m_kind == SCharacter::kMorphShape) && m_parent && !m_parent->aux().scale9Grid.isEmpty();
}

} // namespace coreplayer
