/*
 * Converts between a record's points and a field's twips under the record's bit mask: applying
 * touches a property only when its bit is set, and reading sets the character and paragraph bits,
 * then clears those that differ within the range. Cells of the text hold indexes into the field's
 * format tables, so a range is changed by copying a format, altering the copy, interning it and
 * storing the new index in the cells. Layout runs once, after the cells are rewritten. The
 * defaults need none of this and work on the field's own two format objects.
 */
#include "player/text/field/TextFormatTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/TextEncodings.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/device/ECharFormat.h"
#include "player/text/device/EFont.h"
#include "player/text/field/EParaFormat.h"
#include "player/text/field/RichEditField.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using Record = TextFormatRecord;

// readFormats reports this group and kParagraphBits as set, whatever the values are;
// dropDisagreements can then clear each bit singly.
constexpr uint32_t kCharacterBits = Record::kFont | Record::kSize | Record::kColor | Record::kBold | Record::kItalic
    | Record::kUnderline | Record::kUrl | Record::kTarget | Record::kKerning | Record::kLetterSpacing;
constexpr uint32_t kParagraphBits = Record::kAlign | Record::kLeftMargin | Record::kRightMargin | Record::kIndent
    | Record::kLeading | Record::kBlockIndent | Record::kTabStops | Record::kBullet;
constexpr uint16_t kLargeFontSizes = 0x100;
constexpr int32_t kLastLimitedVersion = 11;
constexpr int64_t kLimitedSizeTwips = 2540;
// The size is taken as whole points, so 126 (2520 twips) passes and 128 (2560 twips) is cut.
constexpr int64_t kLimitedSizeThreshold = 2536;
constexpr int64_t kSmallestSizeTwips = 20;
constexpr int64_t kTooSmallTwips = 16;
constexpr int32_t kUrlWholeVersion = 8;

int32_t saturated(int64_t value)
{
    // Clamping keeps the sign of huge values: 200,000,000 points are 4,000,000,000 twips, which a
    // plain cast would turn negative and which become 2147483647 here.
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t pointsToTwips(int32_t points) { return saturated(int64_t(points) * 20); }

// Twips to whole points, as the field's values always are.
int32_t twipsToPoints(int32_t twips) { return twips / 20; }

// A character height is kept as minus its twips; a positive one, which
// only imported formats carry, is twips as well.
int32_t heightToPoints(int32_t height)
{
    // Widened before the sign is turned, since the smallest int32 has no positive counterpart. The
    // division truncates: a height of -250 gives 12.
    return int32_t((height < 0 ? -int64_t(height) : int64_t(height)) / 20);
}

// Null and empty both give an empty string, so a record without a URL agrees with a format whose
// URL is empty.
std::string utf8Of(StringRep16* text)
{
    if (!text || text->isEmpty())
        return std::string();
    // The copy belongs to this function and goes back through systemFree, after its bytes are in
    // the std::string.
    char* copy = text->toUtf8Copy();
    std::string result = copy ? copy : "";
    TVgc::systemFree(copy);
    return result;
}

StringRep16* repOf(CorePlayer* player, const std::string& text)
{
    if (text.empty())
        return player->emptyString();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // The first call has no buffer and only counts the UTF-16 units; the second fills a buffer of
    // that size.
    const int32_t count = decodeUtf8(bytes, int32_t(text.size()), nullptr, 0);
    std::u16string units(size_t(std::max(count, 0)), u'\0');
    decodeUtf8(bytes, int32_t(text.size()), units.data(), count);
    return StringRep16::create(player->gc(), units.data(), uint32_t(units.size()), false);
}

bool flag(const ECharFormat& format, uint32_t style) { return (format.styleFlags & style) != 0; }

void setStyle(ECharFormat& format, uint32_t style, bool on)
{
    format.styleFlags = on ? format.styleFlags | style : format.styleFlags & ~style;
}

// readFormats and dropDisagreements both take names from here, so the names they compare are
// chosen for the same content version.
std::string fontNameOf(RichEditField& field, const ECharFormat& format)
{
    return format.font().nameForVersion(field.contentSwfVersion());
}

} // namespace

// Where there is a VM core, its flags decide alone: a context without flags gives false, and the
// content version is not consulted. Without a player the size limit stays on.
bool TextFormatTransfer::largeSizesAllowed(RichEditField& field)
{
    CorePlayer* player = field.corePlayer();
    PlayerVmCore* core = player ? player->vmCore() : nullptr;
    if (core) {
        const razuvez::CompatibilityFlags* flags = core->currentContextFlags();
        return flags && (flags->word() & kLargeFontSizes);
    }
    return player && player->currentSwfVersion() > kLastLimitedVersion;
}

// A property whose bit is clear keeps the format's own value, which lets applyToRange lay one
// record over many different formats.
void TextFormatTransfer::applyToCharFormat(const Record& record, ECharFormat& format, int32_t swfVersion,
                                           bool largeSizes)
{
    const uint32_t given = record.setMask;
    if (given & Record::kFont)
        format.setFont(utf8Of(record.font()).c_str(), swfVersion);
    if (given & Record::kSize) {
        // With the limit on, 128 points give 2560 twips and are stored as 2540, while 127 gives
        // exactly 2540 and stays. Zero and negative sizes end at the lower check as 20.
        int64_t twips = int64_t(record.size) * 20;
        if (!largeSizes && twips > kLimitedSizeThreshold && twips != kLimitedSizeTwips)
            twips = kLimitedSizeTwips;
        if (twips <= kTooSmallTwips)
            twips = kSmallestSizeTwips;
        // twips is at least 20 here, so negating the saturated value cannot overflow. The minus
        // sign marks a character height, as heightToPoints expects.
        format.size = -saturated(twips);
        format.invalidateMetrics();
    }
    if (given & Record::kBold)
        setStyle(format, ECharFormat::kBold, record.bold);
    if (given & Record::kItalic)
        setStyle(format, ECharFormat::kItalic, record.italic);
    if (given & Record::kUnderline)
        setStyle(format, ECharFormat::kUnderline, record.underline);
    if (given & Record::kKerning)
        setStyle(format, ECharFormat::kKerning, record.kerning);
    // Fractions of a point survive here, unlike in the margins: 1.5 points become 30 twips, which
    // readFormats turns back into 1.5.
    if (given & Record::kLetterSpacing)
        format.letterSpacing = Record::roundedInt(record.letterSpacing * 20);
    // The top byte is forced to full, as the record's colour carries only the low 24 bits; reading
    // masks it off again.
    if (given & Record::kColor)
        format.color = record.color | 0xff000000u;
    if (given & Record::kUrl)
        format.setUrl(utf8Of(record.url()), swfVersion >= kUrlWholeVersion);
    if (given & Record::kTarget)
        format.setTarget(utf8Of(record.target()));
}

void TextFormatTransfer::applyToParaFormat(const Record& record, EParaFormat& format)
{
    const uint32_t given = record.setMask;
    if (given & Record::kAlign)
        format.align = record.align;
    if (given & Record::kLeftMargin)
        format.leftMargin = pointsToTwips(record.leftMargin);
    if (given & Record::kRightMargin)
        format.rightMargin = pointsToTwips(record.rightMargin);
    if (given & Record::kIndent)
        format.indent = pointsToTwips(record.indent);
    if (given & Record::kLeading)
        format.leading = pointsToTwips(record.leading);
    if (given & Record::kBlockIndent)
        format.blockIndent = pointsToTwips(record.blockIndent);
    // Tab stops are handed over unscaled, here and in readFormats, while margins, indents and
    // leading are converted.
    if (given & Record::kTabStops)
        format.setTabStops(record.tabStops(), record.tabStopCount());
    if (given & Record::kBullet)
        format.bullet = record.bullet;
}

void TextFormatTransfer::readFormats(Record& record, RichEditField& field, const ECharFormat& character,
                                     const EParaFormat& paragraph)
{
    CorePlayer* player = record.player();
    record.setFont(repOf(player, fontNameOf(field, character)));
    record.setUrl(repOf(player, character.url()));
    record.setTarget(repOf(player, character.target()));
    record.size = heightToPoints(character.size);
    record.color = character.color & 0xffffff;
    record.bold = flag(character, ECharFormat::kBold);
    record.italic = flag(character, ECharFormat::kItalic);
    record.underline = flag(character, ECharFormat::kUnderline);
    record.kerning = flag(character, ECharFormat::kKerning);
    record.letterSpacing = character.letterSpacing / 20.0;
    record.align = paragraph.align;
    record.leftMargin = twipsToPoints(paragraph.leftMargin);
    record.rightMargin = twipsToPoints(paragraph.rightMargin);
    record.indent = twipsToPoints(paragraph.indent);
    record.leading = twipsToPoints(paragraph.leading);
    record.blockIndent = twipsToPoints(paragraph.blockIndent);
    record.bullet = paragraph.bullet;
    record.setTabStops(paragraph.tabStops.data(), int32_t(paragraph.tabStops.size()));
    // Assigned, not or-ed: bits set before the read are dropped.
    record.setMask = kCharacterBits | kParagraphBits;
}

// Compares in the record's units, after the same conversions as readFormats: left margins of 45
// and 50 twips both read as 2 points and so agree. The values stay those of the first format and
// only bits are cleared, so a dropped property does not come back when later characters match
// again.
void TextFormatTransfer::dropDisagreements(Record& record, RichEditField& field, const ECharFormat& character,
                                           const EParaFormat& paragraph)
{
    // The tab stop entry gives std::equal both ends of both lists, so lists of different length
    // disagree even when one begins with the other.
    const std::pair<bool, uint32_t> checks[] = {
        {utf8Of(record.font()) != fontNameOf(field, character), Record::kFont},
        {utf8Of(record.url()) != character.url(), Record::kUrl},
        {utf8Of(record.target()) != character.target(), Record::kTarget},
        {record.size != heightToPoints(character.size), Record::kSize},
        {record.color != (character.color & 0xffffff), Record::kColor},
        {record.bold != flag(character, ECharFormat::kBold), Record::kBold},
        {record.italic != flag(character, ECharFormat::kItalic), Record::kItalic},
        {record.underline != flag(character, ECharFormat::kUnderline), Record::kUnderline},
        {record.kerning != flag(character, ECharFormat::kKerning), Record::kKerning},
        {record.letterSpacing != character.letterSpacing / 20.0, Record::kLetterSpacing},
        {record.align != paragraph.align, Record::kAlign},
        {record.leftMargin != twipsToPoints(paragraph.leftMargin), Record::kLeftMargin},
        {record.rightMargin != twipsToPoints(paragraph.rightMargin), Record::kRightMargin},
        {record.indent != twipsToPoints(paragraph.indent), Record::kIndent},
        {record.leading != twipsToPoints(paragraph.leading), Record::kLeading},
        {record.blockIndent != twipsToPoints(paragraph.blockIndent), Record::kBlockIndent},
        {record.bullet != paragraph.bullet, Record::kBullet},
        {!std::equal(record.tabStops(), record.tabStops() + record.tabStopCount(), paragraph.tabStops.begin(),
                     paragraph.tabStops.end()),
         Record::kTabStops},
    };
    for (const auto& [different, bit] : checks) {
        if (different)
            record.setMask &= ~bit;
    }
}

// When the range is empty, or none of its cells has formats that can be found, the record and its
// mask stay as the caller passed them.
void TextFormatTransfer::readRange(Record& record, RichEditField& field, int64_t first, int64_t end)
{
    const int64_t length = field.textLength();
    first = std::clamp<int64_t>(first, 0, length);
    // With first as the lower bound, a reversed range becomes an empty one.
    end = std::clamp<int64_t>(end, first, length);
    int32_t lastChar = -1;
    int32_t lastPara = -1;
    for (int64_t index = first; index < end; ++index) {
        const EChar* cell = field.charAt(index);
        // Only a change of index costs a comparison: for cells with formats A A B A the record is
        // filled from the first A, the second is skipped, then B and the last A are compared.
        if (!cell || (cell->charFormat == lastChar && cell->paraFormat == lastPara))
            continue;
        const ECharFormat* character = field.findCharFormat(cell->charFormat);
        const EParaFormat* paragraph = field.findParaFormat(cell->paraFormat);
        if (!character || !paragraph)
            continue;
        // lastChar stays -1 until a cell with both formats found has been read, so skipped cells
        // do not count as the first.
        if (lastChar < 0)
            readFormats(record, field, *character, *paragraph);
        else
            dropDisagreements(record, field, *character, *paragraph);
        lastChar = cell->charFormat;
        lastPara = cell->paraFormat;
    }
}

void TextFormatTransfer::applyToRange(const Record& record, RichEditField& field, int64_t first, int64_t end)
{
    const int64_t length = field.textLength();
    first = std::clamp<int64_t>(first, 0, length);
    end = std::clamp<int64_t>(end, first, length);
    if (first == end)
        return;
    const int32_t version = field.contentSwfVersion();
    const bool largeSizes = largeSizesAllowed(field);
    // Old index to new index: each distinct format is converted and interned once, however many
    // cells use it. Cells are visited once, so the lookup key is the index from before the change.
    std::map<uint16_t, uint16_t> newChar;
    std::map<uint16_t, uint16_t> newPara;
    int32_t firstLine = 0;
    int32_t offset = 0;
    field.locateChar(first, firstLine, offset);
    int64_t index = first;
    for (int32_t lineIndex = firstLine; lineIndex < field.lineCount() && index < end; ++lineIndex) {
        ELine& line = field.line(lineIndex);
        EChar* cells = line.chars();
        // The offset counts for the first line only; later lines start at cell 0. index runs on
        // across lines and ends the walk inside the last one.
        for (int32_t i = lineIndex == firstLine ? offset : 0; i < line.charCount() && index < end; ++i, ++index) {
            EChar& cell = cells[i];
            auto charIt = newChar.find(cell.charFormat);
            if (charIt == newChar.end()) {
                // A copy, because cells outside the range may share this table entry and must keep
                // their look.
                ECharFormat changed = field.charFormatAt(cell.charFormat);
                applyToCharFormat(record, changed, version, largeSizes);
                charIt = newChar.emplace(cell.charFormat, uint16_t(field.internCharFormat(changed))).first;
            }
            auto paraIt = newPara.find(cell.paraFormat);
            if (paraIt == newPara.end()) {
                EParaFormat changed = field.paraFormatAt(cell.paraFormat);
                applyToParaFormat(record, changed);
                paraIt = newPara.emplace(cell.paraFormat, uint16_t(field.internParaFormat(changed))).first;
            }
            cell.charFormat = charIt->second;
            cell.paraFormat = paraIt->second;
        }
        line.invalidate();
    }
    field.invalidateFormats();
    field.reflow(std::max(firstLine - 1, 0), 0);
}

void TextFormatTransfer::readDefaults(Record& record, RichEditField& field)
{
    readFormats(record, field, field.charFormat, field.paraFormat);
}

// Changes the field's formats in place, without interning or reflow, so cells already in the text
// keep their indexes.
void TextFormatTransfer::applyToDefaults(const Record& record, RichEditField& field)
{
    applyToCharFormat(record, field.charFormat, field.contentSwfVersion(), largeSizesAllowed(field));
    applyToParaFormat(record, field.paraFormat);
}

} // namespace coreplayer
