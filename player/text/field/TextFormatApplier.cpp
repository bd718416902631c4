/*
 * Copies the properties marked in a record's setMask into character and paragraph formats, turning
 * points into twips on the way. toRange walks the cells of a field's lines, runs both converters
 * on copies of each cell's formats, interns the results and reflows the field once at the end. The
 * SWF version decides what a null link does; the context's compatibility flags, or the player's
 * version when there is no VM core, decide whether large fonts are allowed.
 */
#include "player/text/field/TextFormatApplier.h"

#include <algorithm>
#include <cmath>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/device/ECharFormat.h"
#include "player/text/field/EParaFormat.h"
#include "player/text/field/RichEditField.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr uint16_t kLargeFontSizes = 0x100;
constexpr int32_t kFirstVersionWithLargeSizes = 12;
constexpr int32_t kFirstVersionClearingLinks = 7;
constexpr int32_t kFirstVersionWithWholeUrls = 8;
// Sizes a little under the bound are taken as asked.
constexpr int32_t kLastUnboundedTwips = 2536;

// Points to twips, saturating: margins and indents come from script numbers
// already held in the int range, but twenty times them may not be.
int32_t pointsToTwips(int32_t points) { return int32_t(std::clamp<int64_t>(int64_t(points) * 20, INT32_MIN, INT32_MAX)); }

// Null text and a failed copy both give an empty string; the copy is system memory and is freed
// here.
std::string utf8Of(StringRep16* text)
{
    char* copy = text ? text->toUtf8Copy() : nullptr;
    if (!copy)
        return std::string();
    std::string out(copy);
    TVgc::systemFree(copy);
    return out;
}

// A set bit with null text means the link was given as nothing: below SWF 7 the old link stays,
// from 7 an empty one replaces it.
void applyLink(const TextFormatRecord& record, ECharFormat& format, int32_t swfVersion)
{
    if (record.setMask & TextFormatRecord::kUrl) {
        if (record.url() || swfVersion >= kFirstVersionClearingLinks)
            format.setUrl(utf8Of(record.url()), swfVersion >= kFirstVersionWithWholeUrls);
    }
    if (record.setMask & TextFormatRecord::kTarget) {
        if (record.target() || swfVersion >= kFirstVersionClearingLinks)
            format.setTarget(utf8Of(record.target()));
    }
}

void applyStyleFlag(uint32_t mask, uint32_t given, bool on, uint32_t flag, ECharFormat& format)
{
    if (!(mask & given))
        return;
    format.styleFlags = on ? format.styleFlags | flag : format.styleFlags & ~flag;
}

} // namespace

// With a VM core its context flags alone decide, and missing flags mean no. The version test
// serves a player without a core; no player at all means no.
bool TextFormatApplier::largeSizesAllowed(const TextFormatRecord& record)
{
    CorePlayer* player = record.player();
    PlayerVmCore* core = player ? player->vmCore() : nullptr;
    if (core) {
        const razuvez::CompatibilityFlags* flags = core->currentContextFlags();
        return flags && (flags->word() & kLargeFontSizes);
    }
    return player && player->swfVersion() >= kFirstVersionWithLargeSizes;
}

int32_t TextFormatApplier::fontTwips(int64_t points, bool largeSizesAllowed)
{
    // In 64 bits and saturated: a script may ask for any int of points.
    int64_t twips = std::clamp<int64_t>(points * 20, INT32_MIN, INT32_MAX);
    if (!largeSizesAllowed && twips > kLastUnboundedTwips)
        twips = kMaxFontTwips;
    // Catches zero and negative sizes, so the negation below cannot meet INT32_MIN, which has no
    // positive counterpart. With the bound in force 12 points give -240, 200 points (4000 twips)
    // give -2540 and 0 points give -20.
    if (twips <= 16)
        twips = kMinFontTwips;
    return -int32_t(twips);
}

void TextFormatApplier::toCharFormat(const TextFormatRecord& record, ECharFormat& format, int32_t swfVersion)
{
    const uint32_t mask = record.setMask;
    if (mask & TextFormatRecord::kFont)
        format.setFont(utf8Of(record.font()).c_str(), swfVersion);
    if (mask & TextFormatRecord::kSize) {
        format.size = fontTwips(record.size, largeSizesAllowed(record));
        format.invalidateMetrics();
    }
    applyStyleFlag(mask, TextFormatRecord::kBold, record.bold, ECharFormat::kBold, format);
    applyStyleFlag(mask, TextFormatRecord::kItalic, record.italic, ECharFormat::kItalic, format);
    applyStyleFlag(mask, TextFormatRecord::kUnderline, record.underline, ECharFormat::kUnderline, format);
    applyStyleFlag(mask, TextFormatRecord::kKerning, record.kerning, ECharFormat::kKerning, format);
    if (mask & TextFormatRecord::kLetterSpacing) {
        const double twips = std::round(record.letterSpacing * 20);
        // Converting NaN or an out-of-range double to an int is undefined, hence the test and the
        // clamp; a spacing of 1.5 becomes 30 twips.
        format.letterSpacing = std::isnan(twips) ? 0 : int32_t(std::clamp<double>(twips, INT32_MIN, INT32_MAX));
        format.invalidateMetrics();
    }
    if (mask & TextFormatRecord::kColor)
        format.color = record.color | 0xff000000u;
    applyLink(record, format, swfVersion);
}

void TextFormatApplier::toParaFormat(const TextFormatRecord& record, EParaFormat& format)
{
    const uint32_t mask = record.setMask;
    if (mask & TextFormatRecord::kAlign)
        format.align = record.align;
    if (mask & TextFormatRecord::kLeftMargin)
        format.leftMargin = pointsToTwips(record.leftMargin);
    if (mask & TextFormatRecord::kRightMargin)
        format.rightMargin = pointsToTwips(record.rightMargin);
    if (mask & TextFormatRecord::kIndent)
        format.indent = pointsToTwips(record.indent);
    if (mask & TextFormatRecord::kLeading)
        format.leading = pointsToTwips(record.leading);
    if (mask & TextFormatRecord::kBlockIndent)
        format.blockIndent = pointsToTwips(record.blockIndent);
    if (mask & TextFormatRecord::kTabStops)
        format.setTabStops(record.tabStops(), record.tabStopCount());
    if (mask & TextFormatRecord::kBullet)
        format.bullet = record.bullet;
}

void TextFormatApplier::toRange(const TextFormatRecord& record, RichEditField& field, int64_t first, int64_t end)
{
    first = std::clamp<int64_t>(first, 0, field.textLength());
    end = std::clamp<int64_t>(end, 0, field.textLength());
    if (first >= end)
        return;
    const int32_t version = field.contentSwfVersion();
    int32_t line = 0;
    int32_t offset = 0;
    field.locateChar(first, line, offset);
    const int32_t firstLine = line;
    // The range may begin in mid-line, where the offset test in the loop does not fire, so the
    // first line is invalidated here.
    if (line < field.lineCount())
        field.line(line).invalidate();
    for (int64_t index = first; index < end && line < field.lineCount(); ++index) {
        ELine& cells = field.line(line);
        // At a line's end the walk moves on without using up a character: index is stepped back to
        // cancel the loop's increment. With lines of 3 and 2 cells, first 2 and end 4, index 2
        // formats the last cell of one line and index 3 the first cell of the next.
        if (offset >= cells.charCount()) {
            ++line;
            offset = 0;
            --index;
            continue;
        }
        if (offset == 0)
            cells.invalidate();
        EChar& cell = cells.chars()[offset++];
        // Cells hold indexes of formats that other cells may use too, so the changes go into
        // copies, which are interned to get indexes of their own.
        ECharFormat charFormat = field.charFormatAt(cell.charFormat);
        EParaFormat paraFormat = field.paraFormatAt(cell.paraFormat);
        toCharFormat(record, charFormat, version);
        toParaFormat(record, paraFormat);
        cell.charFormat = uint16_t(field.internCharFormat(charFormat));
        cell.paraFormat = uint16_t(field.internParaFormat(paraFormat));
    }
    field.reflow(std::max(0, firstLine - 1), 0);
}

} // namespace coreplayer
