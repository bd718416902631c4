// What a text snapshot asks of a static text node: the glyphs it selects,
// the glyph under or nearest to a point, and each glyph's run information.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/TextEncodings.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/TextSelection.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr uint16_t kDefineFont = 10;
constexpr int32_t kNearLimit = 32766;
constexpr double kTwipsPerPixel = 20.0;
constexpr double kGlyphScale = 1024.0;

// A name is a length byte and its bytes: after a DefineFont's info, two bytes
// into a DefineFont2 or 3's body. False when the bytes run past the data.
bool fontNameOf(const SCharacter& font, std::u16string& out)
{
    const SCharacter::FontParts& parts = font.font;
    const uint8_t* at = font.tagCode == kDefineFont ? parts.infoData : parts.body ? parts.body + 2 : nullptr;
    // The count includes the length byte, hence the >= below: with 5 bytes available a length of 4
    // fits and 5 is refused. A missing body gives a null pointer, which the same test catches.
    const int64_t available = font.tagCode == kDefineFont ? parts.infoDataLength : parts.bodyLength - 2;
    if (!at || available < 1 || at[0] >= available)
        return false;
    const std::string name(reinterpret_cast<const char*>(at + 1), at[0]);
    char16_t* units = utf8ToUtf16(name.c_str());
    out = units ? units : u"";
    TVgc::systemFree(units);
    return true;
}

} // namespace

bool SObject::ensureTextSelection(int32_t length)
{
    if (m_kind != SCharacter::kStaticText || length < 0)
        return false;
    TextSelection* selection = aux().textSelection;
    if (selection && selection->length() == length)
        return true;
    // A new length discards the selected flags, but the colour is carried over.
    const uint32_t color = selection ? selection->color : TextSelection::kDefaultColor;
    releaseTextSelection();
    selection = new TextSelection;
    selection->color = color;
    selection->flags.assign(size_t(length), 0);
    // Stored through ensureOwnAux() because aux() may be the default record shared between nodes.
    ensureOwnAux().textSelection = selection;
    return true;
}

void SObject::setSelectColor(int32_t length, uint32_t color)
{
    if (!ensureTextSelection(length))
        return;
    aux().textSelection->color = color;
    setDirty(kChanged);
}

void SObject::setSelected(int32_t length, int32_t from, int32_t to, bool selected)
{
    if (!ensureTextSelection(length))
        return;
    TextSelection& selection = *aux().textSelection;
    if (!selection.covers(from, to))
        return;
    bool changed = false;
    for (int32_t i = from; i <= to; ++i) {
        // Notes whether a flag really flips, so that selecting what is already selected causes no
        // redraw. With flags 0 1 1, setting 1 to 2 changes nothing, while setting 0 to 2 raises
        // the count from 2 to 3.
        changed |= (selection.flags[size_t(i)] != 0) != selected;
        selection.flags[size_t(i)] = selected ? 1 : 0;
    }
    if (!changed)
        return;
    selection.selectedCount = int32_t(std::count(selection.flags.begin(), selection.flags.end(), 1));
    setDirty(kChanged);
}

bool SObject::getSelected(int32_t from, int32_t to) const
{
    const TextSelection* selection = m_kind == SCharacter::kStaticText ? aux().textSelection : nullptr;
    if (!selection || !selection->covers(from, to))
        return false;
    // True as soon as one glyph in the range is selected, not only when all are; the + 1 turns the
    // inclusive end into an iterator end.
    return std::any_of(selection->flags.begin() + from, selection->flags.begin() + to + 1,
                       [](uint8_t flag) { return flag != 0; });
}

void SObject::releaseTextSelection()
{
    TextSelection* selection = aux().textSelection;
    if (!selection)
        return;
    if (selection->selectedCount > 0)
        setDirty(kChanged);
    ensureOwnAux().textSelection = nullptr;
    delete selection;
}

// Returns the index of the first glyph whose box holds the point, or -1, and stops there. If
// bestDistance is given, bestIndex must be too, and the caller sets the starting distance; the
// pair can then be passed on from node to node, with indexBase shifting each node's glyph numbers.
int32_t SObject::hitTestGlyphs(int32_t x, int32_t y, int32_t indexBase, int64_t* bestDistance,
                               int32_t* bestIndex) const
{
    int32_t hit = -1;
    forEachStaticGlyph(nullptr, [&](const StaticGlyph& glyph) {
        SRECT box;
        if (!staticGlyphBox(*glyph.font, glyph.glyphIndex, box))
            return true;
        if (bestDistance) {
            SPOINT centre;
            MATRIX::transformPoint(glyph.matrix, SPOINT{(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2}, centre);
            const int64_t dx = int64_t(centre.x) - x;
            const int64_t dy = int64_t(centre.y) - y;
            // Squared distances are compared: from point 10,10 a centre at 13,14 gives 25. The
            // strict < lets the earlier glyph win a tie.
            if (std::llabs(dx) <= kNearLimit && std::llabs(dy) <= kNearLimit && dx * dx + dy * dy < *bestDistance) {
                *bestDistance = dx * dx + dy * dy;
                *bestIndex = indexBase + glyph.glyphNumber;
            }
        }
        // The point is taken back into glyph space instead of mapping the box out, so rotated or
        // skewed text is tested against its true shape. A matrix without an inverse rules out a
        // hit, though the glyph may already count as nearest.
        MATRIX inverse;
        if (!MATRIX::invert(glyph.matrix, inverse, m_player))
            return true;
        SPOINT local;
        MATRIX::transformPoint(inverse, SPOINT{x, y}, local);
        if (local.x >= box.xmin && local.x <= box.xmax && local.y >= box.ymin && local.y <= box.ymax) {
            hit = indexBase + glyph.glyphNumber;
            return false;
        }
        return true;
    });
    return hit;
}

bool SObject::getTextRunInfo(int32_t from, int32_t to, std::vector<GlyphRunInfo>& out) const
{
    if (m_kind != SCharacter::kStaticText || !m_character || !m_character->movie || !m_character->movie->player())
        return false;
    bool nameFailed = false;
    const bool walked = forEachStaticGlyph(nullptr, [&](const StaticGlyph& glyph) {
        if (glyph.glyphNumber < from || glyph.glyphNumber > to)
            return true;
        GlyphRunInfo info;
        if (!fontNameOf(*glyph.font, info.font)) {
            nameFailed = true;
            return false;
        }
        info.hasFont = true;
        info.color = glyph.color;
        info.indexInRun = glyph.indexInRun;
        info.height = glyph.height / kTwipsPerPixel;
        // Takes the text height out of the matrix: at height 512 the factor is 2, so a stored
        // scale of 0.5 is reported as 1. Height 0 gives zeros instead of a division by zero.
        const double unscale = glyph.height ? kGlyphScale / glyph.height : 0;
        info.matrix[0] = MATRIX::getA(glyph.matrix) * unscale;
        info.matrix[1] = MATRIX::getB(glyph.matrix) * unscale;
        info.matrix[2] = MATRIX::getC(glyph.matrix) * unscale;
        info.matrix[3] = MATRIX::getD(glyph.matrix) * unscale;
        info.matrix[4] = glyph.matrix.tx / kTwipsPerPixel;
        info.matrix[5] = glyph.matrix.ty / kTwipsPerPixel;
        info.selected = glyph.selected;
        SRECT box;
        // A glyph without a box is still reported, just without corners.
        info.hasBox = staticGlyphBox(*glyph.font, glyph.glyphIndex, box);
        for (int32_t corner = 0; info.hasBox && corner < 4; ++corner) {
            SPOINT mapped;
            MATRIX::transformPoint(glyph.matrix, SRECT::getCorner(box, corner), mapped);
            info.corners[2 * corner] = mapped.x / kTwipsPerPixel;
            info.corners[2 * corner + 1] = mapped.y / kTwipsPerPixel;
        }
        out.push_back(std::move(info));
        return true;
    });
    // Aborts only after the walk has ended; entries added before the failure stay in out.
    if (nameFailed)
        m_character->movie->player()->abortExecution();
    return walked;
}

} // namespace coreplayer
