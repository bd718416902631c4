/*
 * Turns a tree of text, graphic and group elements into one layout buffer, whose units carry font,
 * baseline, tracking and break data for the font engine. prepare() copies the raw text, walks the
 * tree leaf by leaf and analyses the result; shape() then finds breaks and places glyphs, so it
 * needs a prepared buffer. A running character index ties units to the raw text. Each formatted
 * leaf is also recorded as a span, from which the formats are put on the variant buffers made for
 * soft hyphens. Baselines and tab stops are worked out per line on request.
 */
#include "api/text/engine/TextBlockParagraph.h"

#include <algorithm>
#include <cstring>

#include "api/text/engine/ContentElementObject.h"
#include "api/text/engine/ElementFormatObject.h"
#include "api/text/engine/EngineFontResolver.h"
#include "api/text/engine/FontDescriptionObject.h"
#include "api/text/engine/GraphicElementObject.h"
#include "api/text/engine/GroupElementObject.h"
#include "api/text/engine/SoftHyphenSupport.h"
#include "api/text/engine/TextElementObject.h"
#include "api/text/engine/TextJustifierObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/text/FontEngineHost.h"
#include "player/text/engine/EngineUnitAttributes.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/BreakAnalysis.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/LineBreaking.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "player/text/fontengine/layout/shaping/CharacterPreparation.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

using fontengine::LayoutBuffer;
using fontengine::LayoutElement;
namespace bits = fontengine::boundary_bits;
namespace flags = fontengine::element_flags;
namespace attrs = fontengine::element_attributes;

namespace {

constexpr int32_t kErrIncorrectType = 2005;
constexpr int32_t kErrInternalLayout = 2161;
constexpr int32_t kErrNullElementFormat = 2175;
constexpr int32_t kErrUnpairedSurrogate = 2192;

// Bits of the running code's compatibility flags (word bits 0 to 15, then
// the byte's bits as 16 to 23).
constexpr uint16_t kGraphicWithoutDisplayObjectWordFlag = 1u << 2;
constexpr uint8_t kFontFeaturesPassByteFlag = 1u << 0;

constexpr int32_t kDefaultFontSize = 12;
// A request rather than a baseline: applyFormatToUnits() swaps it for the dominant baseline before
// anything is stored in a unit.
constexpr int32_t kUseDominantBaseline = 6;
constexpr int32_t kIdeographicBottom = 2;
constexpr int32_t kRoman = 3;
constexpr int32_t kIdeographicCenter = 1;
constexpr int32_t kIdeographicTop = 0;
constexpr int32_t kRotate90 = 3;
// Case codes below 4 are stored as an attribute of the unit; codes from 4 up are applied by
// changing the units themselves.
constexpr int32_t kFirstTransformingCase = 4;
// Slots 6 and 7 of the eight-entry baseline table. The slots before them are looked up by
// alignment code.
constexpr int32_t kLineAscent = 6;
constexpr int32_t kLineDescent = 7;
constexpr uint16_t kSoftHyphen = 0x00AD;

// The script's tab alignments ("start", "center", "end", "decimal") as the breaker's.
constexpr int32_t kEngineTabAlignment[] = {fontengine::kTabStart, fontengine::kTabCentre, fontengine::kTabEnd,
                                           fontengine::kTabDecimal};

// Adding a half before the cast rounds a positive value to the nearest unit: a scaled 10.4 gives
// 10 and 10.6 gives 11.
int32_t toLayoutUnits(double pixels) { return int32_t(pixels * fontengine::kLayoutUnit + 0.5); }

FontEngineHost* hostOf(razuvez::MethodEnv* env)
{
    auto* toplevel = PlayerToplevel::from(env->toplevel());
    return FontEngineHost::instance(*toplevel->playerCore()->player()->globals(), env->toplevel());
}

razuvez::CompatibilityFlags* contextFlags(razuvez::MethodEnv* env) { return env->core()->currentContextFlags(); }

// A size of 0 stands for 12, which also keeps the tracking division in applyFormatToUnits() from
// dividing by zero.
double effectiveSize(const ElementFormatObject* format)
{
    return format->m_fontSize == 0 ? kDefaultFontSize : format->m_fontSize;
}

void setRotation(LayoutElement& element, int32_t rotation)
{
    // The shifted value is masked too, so a code too large for the field loses its high bits
    // instead of changing the unit's kind or other flags.
    element.flags = (element.flags & ~flags::kRotationMask) |
                    ((uint32_t(rotation) << flags::kRotationShift) & flags::kRotationMask);
}

int32_t rotationOf(const LayoutElement& element)
{
    return int32_t((element.flags & flags::kRotationMask) >> flags::kRotationShift);
}

void setAttributeField(LayoutElement& element, uint32_t mask, int shift, int32_t value)
{
    element.attributes = (element.attributes & ~mask) | ((uint32_t(value) << shift) & mask);
}

// The ligature level, break opportunity and kerning of units [first, last].
void applyBreakAttributes(LayoutBuffer* buffer, int32_t first, int32_t last, const ElementFormatObject* format)
{
    // The same 64-bit word holds the unit's text offset, so just these three fields are cleared
    // and rewritten.
    const uint64_t mask = bits::kLigatureMask | bits::kBreakMask | bits::kKerningMask;
    const uint64_t value = (uint64_t(format->m_ligatureLevel) << bits::kLigatureShift & bits::kLigatureMask) |
                           (uint64_t(format->m_breakOpportunity) << bits::kBreakShift & bits::kBreakMask) |
                           (uint64_t(format->m_kerning) << bits::kKerningShift & bits::kKerningMask);
    // The range includes last, unlike the [first, end) ranges elsewhere. Passing the unit count
    // for both ends sets the boundary after the last unit.
    for (int32_t i = first; i <= last; ++i)
        buffer->boundary(i) = (buffer->boundary(i) & ~mask) | value;
}

EngineUnitAttributes unitAttributesOf(ContentElementObject* element, const ElementFormatObject* format)
{
    // A format without a font description leaves the four font fields at their defaults; element
    // and colour are still set.
    const FontDescriptionObject* description = format->fontDescription();
    EngineUnitAttributes attributes;
    attributes.element = element;
    // Alpha goes in the top byte and is cut, not rounded: 0.5 * 255 = 127.5 becomes 127, so colour
    // 0xFF0000 at half alpha is stored as 0x7FFF0000.
    attributes.color = uint32_t(int32_t(format->m_alpha * 255)) << 24 | (format->m_color & 0xFFFFFF);
    if (description) {
        attributes.italic = description->italic() ? 1 : 0;
        attributes.bold = description->bold() ? 1 : 0;
        attributes.hinting = uint8_t(description->m_cffHinting);
        attributes.rendering = uint8_t(description->m_renderingMode);
    }
    return attributes;
}

// Units [first, end) take the format; text units also the font, language,
// digit and rotation codes and the case code. Answers the new end, which a
// case transform may move.
int32_t applyFormatToUnits(LayoutBuffer* buffer, int32_t first, int32_t end, ContentElementObject* element,
                           ElementFormatObject* format, fontengine::FontObject* font,
                           fontengine::FallbackFontRegistry* fallbacks)
{
    const double size = effectiveSize(format);
    const int32_t alignment =
        format->m_alignmentBaseline == kUseDominantBaseline ? format->m_dominantBaseline : format->m_alignmentBaseline;
    // The sign flips because a positive shift in the format lowers the unit, while the engine's
    // positions grow upwards.
    const int32_t shift = -toLayoutUnits(format->m_baselineShift);
    // Tracking is stored relative to the font size: 3 pixels at size 12 become a quarter of a
    // layout unit scale, 0.25 * kLayoutUnit.
    const int32_t trackingLeft = toLayoutUnits(format->m_trackingLeft / size);
    const int32_t trackingRight = toLayoutUnits(format->m_trackingRight / size);
    const EngineUnitAttributes attributes = unitAttributesOf(element, format);
    const bool storesCase = format->m_typographicCase < kFirstTransformingCase;
    for (int32_t i = first; i < end; ++i) {
        LayoutElement& unit = buffer->element(i);
        buffer->setBaselines(i, shift, uint8_t(alignment), uint8_t(format->m_dominantBaseline));
        buffer->setTracking(i, trackingLeft, trackingRight);
        unit.fontSize = toLayoutUnits(size);
        attributes.write(unit.clientArea);
        // Graphics and groups stop here. They take baselines, tracking, size and client data, but
        // fontOrGroupBox and languageOrContent have another use in them and must not be
        // overwritten with text data.
        if (unit.kind() == fontengine::kElementInlineObject || unit.kind() == fontengine::kElementGroup)
            continue;
        unit.fontOrGroupBox = font;
        unit.fallbackRegistry = fallbacks;
        // The unit gets a pointer to the format's own record, not a copy, so the format has to
        // stay alive while the buffer is in use.
        unit.languageOrContent = const_cast<fontengine::LanguageRecord*>(format->engineLanguage());
        setAttributeField(unit, attrs::kDigitCaseMask, attrs::kDigitCaseShift, format->m_digitCase);
        setAttributeField(unit, attrs::kDigitWidthMask, attrs::kDigitWidthShift, format->m_digitWidth);
        setRotation(unit, format->m_textRotation);
        if (storesCase)
            setAttributeField(unit, attrs::kCaseMask, attrs::kCaseShift, format->m_typographicCase);
    }
    if (storesCase)
        return end;
    // Runs after the loop because it can change the number of units, which would upset the index.
    // The engine's transforms count from 1, so code 4 is passed as 1 and code 5 as 2.
    return fontengine::applyTypographicCase(buffer, first, end, format->m_typographicCase - kFirstTransformingCase + 1);
}

// The run of the largest size over units [start, end), nested runs searched
// whole, graphics skipped; the first on ties. False for a unit of a kind
// that carries no font.
bool findLargestFont(const LayoutBuffer* buffer, int32_t start, int32_t end, fontengine::FontObject** font,
                     int32_t* size)
{
    // font and size carry the best run so far, also into nested buffers, so the caller starts with
    // a null font. A range that is empty or holds just graphics answers true and leaves the font
    // null.
    for (int32_t i = start; i < end; ++i) {
        const LayoutElement& unit = buffer->element(i);
        switch (unit.kind()) {
        case fontengine::kElementCharacter:
        case fontengine::kElementGlyph:
        case fontengine::kElementSynthesizedGlyph:
            // The first font is taken whatever its size; after that a unit must be strictly
            // larger. Sizes 12, 18, 18 therefore pick the second unit.
            if (!*font || unit.fontSize > *size) {
                *font = static_cast<fontengine::FontObject*>(unit.fontOrGroupBox);
                *size = unit.fontSize;
            }
            break;
        case fontengine::kElementGroup:
            if (const LayoutBuffer* inner = buffer->subBuffer(i)) {
                if (!findLargestFont(inner, 0, inner->count(), font, size))
                    return false;
            }
            break;
        case fontengine::kElementInlineObject:
            break;
        default:
            return false;
        }
    }
    return true;
}

// Where a graphic's box sits against the baseline of its dominant code.
int32_t dominantBaselineOffset(int32_t dominant, const int32_t box[4])
{
    // box[2] is the top and box[3] the bottom, with y growing upwards. For a graphic 20 high the
    // box runs from 0 to -20: a bottom or roman baseline lifts it by 20 to stand on the line, the
    // centre by 10, the top by 0.
    switch (dominant) {
    case kIdeographicBottom:
    case kRoman:
        return -box[3];
    case kIdeographicCenter:
        return -(box[2] + box[3]) / 2;
    case kIdeographicTop:
        return -box[2];
    default:
        return 0;
    }
}

} // namespace

TextBlockParagraph::TextBlockParagraph() = default;

TextBlockParagraph::~TextBlockParagraph() { release(); }

void TextBlockParagraph::release()
{
    // The soft hyphen support was built from this paragraph and the buffer's client, so it goes
    // before the buffer does.
    m_softHyphens.reset();
    fontengine::destroyLayoutBuffer(m_buffer);
    // Cleared so that a later release(), from prepare() or the destructor, does not destroy the
    // same buffer twice.
    m_buffer = nullptr;
    m_usedFonts.clear();
    m_hasSurrogates = false;
    m_spans.clear();
}

void TextBlockParagraph::prepare(const TextBlockSettings& settings, razuvez::MethodEnv* env)
{
    // A paragraph can be prepared again; buffer, spans and fonts of the earlier content must go
    // first, or the new leaves would be added to the old spans.
    release();
    FontEngineHost* host = hostOf(env);
    m_bidiLevel = settings.bidiLevel;
    m_fallbackRegistry = host->fallbackRegistry();
    m_builtinFont = host->fallbackFont(env->toplevel());
    // Kept in a member so that the block and its hyphen variants agree on whether symbol
    // characters are remapped.
    m_fontPass = contextFlags(env)->hasByteFlag(kFontFeaturesPassByteFlag);
    int32_t status = 0;
    m_buffer = fontengine::createLayoutBuffer(FontEngineHost::lastingClient(), &status, settings.bidiLevel);
    FontEngineHost::raiseEngineError(status, env->toplevel());
    // The order matters: appendContent() reads its characters from the copied text, the end breaks
    // need the last leaf found by the walk, and the passes need the attributes of all units.
    copyRawText(settings.content, env);
    appendContent(settings, env);
    applyParagraphEndBreaks(settings);
    runPasses(env);
}

// m_text is indexed by the block's character positions, the same positions that m_nextChar counts
// during the walk. Null content or null text leaves it empty.
void TextBlockParagraph::copyRawText(ContentElementObject* content, razuvez::MethodEnv* env)
{
    m_text.clear();
    razuvez::String* text = content ? content->rawText(env) : nullptr;
    if (!text)
        return;
    m_text.resize(size_t(text->length()));
    for (int32_t i = 0; i < text->length(); ++i)
        m_text[size_t(i)] = text->charCodeAtIndex(i);
}

// Groups are walked with their path in a member list, so that trees of any
// depth are appended and a raised error leaves nothing to free.
void TextBlockParagraph::appendContent(const TextBlockSettings& settings, razuvez::MethodEnv* env)
{
    // m_nextChar is the text index of the next leaf. m_commonDepth counts the open groups, from
    // the root, that also hold the leaf before, and breakSourceOfFirstUnit() reads it.
    m_walk.clear();
    m_nextChar = 0;
    m_previous = nullptr;
    m_commonDepth = 0;
    if (!settings.content)
        return;
    enterElement(settings.content, settings, env);
    while (!m_walk.empty()) {
        OpenGroup& top = m_walk.back();
        if (top.next < top.group->count()) {
            // next moves on before the call, because entering a group pushes onto m_walk and may
            // leave top dangling. The loop fetches top afresh each round.
            enterElement(top.group->at(top.next++), settings, env);
            continue;
        }
        // Copied because pop_back() destroys the entry that top refers to.
        const OpenGroup done = top;
        m_walk.pop_back();
        // Closing a group means the next leaf no longer shares it. With A holding B and y, and B
        // holding x, the depth is 2 after x and falls to 1 when B closes, so y shares just A with
        // x.
        m_commonDepth = std::min(m_commonDepth, m_walk.size());
        leaveElement(done.group, done.firstUnit, settings, env);
    }
}

void TextBlockParagraph::enterElement(ContentElementObject* element, const TextBlockSettings& settings,
                                      razuvez::MethodEnv* env)
{
    if (ContentElementObject::getEventMirror(element, env))
        m_hasEventMirrors = true;
    // Remembered so that leaveElement() can tell which units the element added, and whether it
    // added any.
    const int32_t firstUnit = m_buffer->count();
    switch (element->kind()) {
    case ContentElementObject::kGroup:
        // A group is not left here: appendContent() does that once its children are done, so the
        // group's rotation covers all their units. Leaves are left at once, below.
        m_walk.push_back({static_cast<GroupElementObject*>(element), 0, firstUnit});
        return;
    case ContentElementObject::kText:
        appendText(element, env);
        break;
    case ContentElementObject::kGraphic:
        appendGraphic(element, env);
        break;
    default:
        env->toplevel()->throwArgumentErrorArgs(kErrIncorrectType, env->core()->internCString("element"),
                                                env->core()->internCString("ContentElement"));
    }
    leaveElement(element, firstUnit, settings, env);
}

void TextBlockParagraph::leaveElement(ContentElementObject* element, int32_t firstUnit,
                                      const TextBlockSettings& settings, razuvez::MethodEnv* env)
{
    // An element that added no units, such as an empty text, has nothing to nest, and groupRange()
    // is not called with an empty range.
    if (m_buffer->count() > firstUnit && element->textRotation() != 0)
        nestRotatedRun(element, firstUnit, settings, env);
}

void TextBlockParagraph::appendText(ContentElementObject* element, razuvez::MethodEnv* env)
{
    razuvez::String* text = static_cast<TextElementObject*>(element)->ownText();
    const int32_t charBegin = m_nextChar;
    // Empty text takes no characters, adds no span and does not need a format; the null format
    // error is for text that has characters.
    if (!text || text->length() == 0)
        return;
    m_nextChar += text->length();
    if (!element->elementFormat())
        env->toplevel()->throwIllegalOperationError(kErrNullElementFormat);
    const int32_t first = m_buffer->count();
    const auto* units = reinterpret_cast<const uint16_t*>(m_text.data());
    // Characters come from the block's copy rather than from the element's string, so the offsets
    // in the units are block positions.
    m_buffer->appendText(units, charBegin, m_nextChar, fontengine::decodeUtf16, charBegin);
    if (const int32_t status = m_buffer->error()) {
        if (fontengine::errorKindOf(status) == fontengine::ErrorKind::kInvalidArgument)
            env->toplevel()->throwError(kErrUnpairedSurrogate);
        raiseStatus(env);
    }
    // A surrogate pair becomes one unit: a letter and a pair are 3 characters but 2 units. This is
    // tested before the format is applied, since a case transform can also change the count.
    if (m_buffer->count() - first < text->length())
        m_hasSurrogates = true;
    applyLeafFormat(element, first, m_buffer->count(), env);
    // Made once, by the first leaf that contains a soft hyphen. Later leaves skip the search.
    if (!m_softHyphens && std::find(m_text.begin() + charBegin, m_text.begin() + m_nextChar, kSoftHyphen) !=
                              m_text.begin() + m_nextChar)
        m_softHyphens = std::make_unique<SoftHyphenSupport>(*this, m_buffer->client());
}

void TextBlockParagraph::appendGraphic(ContentElementObject* element, razuvez::MethodEnv* env)
{
    auto* graphic = static_cast<GraphicElementObject*>(element);
    // The index moves on even when no unit is added below, so the leaves that follow stay in step
    // with m_text.
    const int32_t charIndex = m_nextChar++;
    if (!(contextFlags(env)->word() & kGraphicWithoutDisplayObjectWordFlag) &&
        !GraphicElementObject::getGraphic(graphic, env))
        return;
    if (!element->elementFormat())
        env->toplevel()->throwIllegalOperationError(kErrNullElementFormat);
    const int32_t unit = m_buffer->count();
    const uint16_t character = ContentElementObject::kGraphicCharacter;
    // The unit is first appended as an ordinary character, to get its text offset, and then turned
    // into an inline object.
    m_buffer->appendText(&character, 0, 1, fontengine::decodeUtf16, charIndex);
    raiseStatus(env);
    LayoutElement& object = m_buffer->element(unit);
    object.flags = (object.flags & ~flags::kKindMask) | fontengine::kElementInlineObject;
    // The order is left, right, top, bottom, and the bottom is negative because y grows upwards.
    // It is a member because applyLeafFormat() copies it into the leaf's span for the hyphen
    // variants.
    m_graphicBox[0] = 0;
    m_graphicBox[1] = toLayoutUnits(GraphicElementObject::getElementWidth(graphic, env));
    m_graphicBox[2] = 0;
    m_graphicBox[3] = -toLayoutUnits(GraphicElementObject::getElementHeight(graphic, env));
    m_buffer->setInlineObjectBox(unit, m_graphicBox);
    raiseStatus(env);
    applyLeafFormat(element, unit, unit + 1, env);
    // applyFormatToUnits() skips rotation for inline objects, so it is set here, from the element
    // and not from the format.
    setRotation(m_buffer->element(unit), element->textRotation());
}

void TextBlockParagraph::applyLeafFormat(ContentElementObject* element, int32_t first, int32_t end,
                                         razuvez::MethodEnv* env)
{
    ElementFormatObject* format = element->elementFormat();
    fontengine::FontObject* font = resolveEngineFont(format->fontDescription(), env);
    FontEngineHost::addFontOnce(m_usedFonts, font);
    // Read before the format is applied, while first is still the leaf's untouched first unit. The
    // mask drops the break, kerning and ligature bits that share the word.
    const int32_t charBegin = int32_t(fontengine::boundary_bits::kTextOffsetMask & m_buffer->boundary(first));
    end = applyFormatToUnits(m_buffer, first, end, element, format, font, fallbacksFor(font));
    // Must be asked before m_previous and m_commonDepth are updated below, or the leaf would be
    // taken as its own predecessor.
    ElementFormatObject* firstUnitBreaks = breakSourceOfFirstUnit();
    // Uses the end after any case transform, so added units get break attributes too. The first
    // unit is then overwritten when another format rules the join between two leaves.
    applyBreakAttributes(m_buffer, first, end - 1, format);
    if (firstUnitBreaks)
        applyBreakAttributes(m_buffer, first, first, firstUnitBreaks);
    // Spans are added in character order, which replayFormats() relies on. A text leaf's span may
    // hold the box of an earlier graphic; the box is read back for graphic leaves alone.
    m_spans.push_back({element, format, firstUnitBreaks ? firstUnitBreaks : format, font, charBegin, m_nextChar,
                       {m_graphicBox[0], m_graphicBox[1], m_graphicBox[2], m_graphicBox[3]}});
    m_previous = element;
    m_commonDepth = m_walk.size();
    raiseStatus(env);
}

// The first unit of a leaf after another takes the break attributes of the
// nearest group holding both, when that group has a format, else those of
// the leaf before; null for the first leaf.
ElementFormatObject* TextBlockParagraph::breakSourceOfFirstUnit() const
{
    if (!m_previous)
        return nullptr;
    // Just the innermost shared group is asked. If it has no format the leaf before decides, even
    // when a group further out has one.
    if (m_commonDepth > 0) {
        if (ElementFormatObject* shared = m_walk[m_commonDepth - 1].group->elementFormat())
            return shared;
    }
    return m_previous->elementFormat();
}

void TextBlockParagraph::applyParagraphEndBreaks(const TextBlockSettings& settings)
{
    // The buffer has one boundary more than it has units, so end is a valid boundary index though
    // not a unit index.
    const int32_t end = m_buffer->count();
    ContentElementObject* content = settings.content;
    // A root group with a format rules both outer edges of the paragraph. Otherwise the first
    // boundary keeps what its leaf gave it, and the last leaf's format sets the closing one.
    if (content && content->kind() == ContentElementObject::kGroup && content->elementFormat()) {
        applyBreakAttributes(m_buffer, 0, 0, content->elementFormat());
        applyBreakAttributes(m_buffer, end, end, content->elementFormat());
    } else if (m_previous) {
        applyBreakAttributes(m_buffer, end, end, m_previous->elementFormat());
    }
}

// Units [first, end) become one nested run of the element's rotation, whose
// ascent and descent also hold its graphics as they will stand.
void TextBlockParagraph::nestRotatedRun(ContentElementObject* element, int32_t first,
                                        const TextBlockSettings& settings, razuvez::MethodEnv* env)
{
    const int32_t end = m_buffer->count();
    int32_t baselines[8];
    // Measured before groupRange(), while the units still stand in this buffer under their own
    // indexes.
    computeLineBaselines(settings, first, end, false, baselines, env);
    for (int32_t i = first; i < end; ++i) {
        if (m_buffer->element(i).kind() != fontengine::kElementInlineObject)
            continue;
        int32_t box[4];
        m_buffer->getInlineObjectBox(i, box);
        fontengine::rotateBoxQuarterTurns(rotationOf(m_buffer->element(i)), &box[0], &box[1], &box[2], &box[3]);
        const fontengine::ElementPlacement& placement = m_buffer->placement(i);
        // The code is capped at 5 so that it cannot reach slots 6 and 7, which hold the ascent and
        // descent being widened here.
        const int32_t offset = dominantBaselineOffset(placement.dominantBaseline, box) + placement.baselineShift +
                               baselines[std::min<int32_t>(placement.alignmentBaseline, 5)];
        // Ascent grows upwards and descent downwards. A roman graphic 20 high, with no shift and a
        // baseline at 0, has offset 20 and spans 20 to 0, so an ascent of 14 becomes 20 and a
        // descent of -4 stays.
        baselines[kLineAscent] = std::max(baselines[kLineAscent], box[2] + offset);
        baselines[kLineDescent] = std::min(baselines[kLineDescent], box[3] + offset);
    }
    fontengine::groupRange(m_buffer, first, end);
    raiseStatus(env);
    // After grouping, the whole run is the single unit at first, and that unit takes the rotation
    // and the box.
    setRotation(m_buffer->element(first), element->textRotation());
    // 32 bytes are the eight 32-bit baselines, ascent and descent included.
    uint8_t record[32];
    std::memcpy(record, baselines, sizeof record);
    m_buffer->setGroupBox(first, record);
    raiseStatus(env);
}

void TextBlockParagraph::runPasses(razuvez::MethodEnv* env)
{
    // Remapping changes characters, so it comes before the analysis that reads them.
    // buildHyphenVariant() keeps the same order.
    const int32_t count = m_buffer->count();
    if (m_fontPass)
        fontengine::remapSymbolCharacters(m_buffer, 0, count);
    fontengine::analyzeText(m_buffer, 0, count);
    raiseStatus(env);
}

int32_t TextBlockParagraph::shape(const TextBlockSettings& settings, bool nonLinearScaling, razuvez::MethodEnv* env)
{
    // A missing justifier and one that yields no engine rules end in the same error, since break
    // analysis needs the rules.
    m_rules = settings.textJustifier ? settings.textJustifier->engineJustifier(env->toplevel()) : nullptr;
    if (!m_rules)
        env->toplevel()->throwError(kErrInternalLayout);
    // Rules, rotation and scaling stay in members because shapeBuffer() reads them again for each
    // hyphen variant, which must be shaped like the block.
    m_rotate90 = settings.lineRotation == kRotate90;
    m_nonLinearScaling = nonLinearScaling;
    const int32_t end = shapeBuffer(m_buffer);
    raiseStatus(env);
    return end;
}

// Shared by the block and its variants. Errors stay in the buffer, and the callers check them
// afterwards.
int32_t TextBlockParagraph::shapeBuffer(LayoutBuffer* buffer) const
{
    const int32_t count = buffer->count();
    fontengine::analyzeBreaks(buffer, 0, count, m_rules);
    fontengine::resolveAutoRotation(buffer, 0, count, m_rotate90 ? 1 : 0, 0);
    return fontengine::placeGlyphs(buffer, 0, count, nullptr,
                                   m_nonLinearScaling ? fontengine::kHintedAdvanceResolution : 0);
}

// Characters a font lacks come from the device's fonts for their script,
// except in the built-in font, which shows its box for every character.
fontengine::FallbackFontRegistry* TextBlockParagraph::fallbacksFor(const fontengine::FontObject* font) const
{
    return font == m_builtinFont ? nullptr : m_fallbackRegistry;
}

void TextBlockParagraph::computeLineBaselines(const TextBlockSettings& settings, int32_t start, int32_t end,
                                              bool vertical, int32_t baselines[8], razuvez::MethodEnv* env)
{
    fontengine::FontObject* font = nullptr;
    int32_t size = 0;
    // A font description in the settings wins over the text's own fonts, and the units are then
    // not searched.
    if (settings.baselineFontDescription) {
        font = resolveEngineFont(settings.baselineFontDescription, env);
        size = toLayoutUnits(settings.baselineFontSize);
    } else if (!findLargestFont(m_buffer, start, end, &font, &size)) {
        env->toplevel()->throwError(kErrInternalLayout);
    }
    // Zeros remain when no font was found, as for a line of graphics alone, so all its baselines
    // coincide.
    std::fill(baselines, baselines + 8, 0);
    if (font) {
        int32_t status = 0;
        fontengine::baselinePositions(&status, font, size, settings.baselineZero, vertical ? 1 : 0, baselines);
        FontEngineHost::raiseEngineError(status, env->toplevel());
    }
    // Ascent and descent follow the zero baseline: codes 0 to 2 take slots 0 and 2, while the
    // others, such as roman (3), take slots 4 and 5.
    const bool ideographic = settings.baselineZero <= kIdeographicBottom;
    baselines[kLineAscent] = ideographic ? baselines[kIdeographicTop] : baselines[4];
    baselines[kLineDescent] = ideographic ? baselines[kIdeographicBottom] : baselines[5];
}

void TextBlockParagraph::alignToLineBaselines(int32_t start, int32_t end, const int32_t baselines[8],
                                              razuvez::MethodEnv* env)
{
    fontengine::alignBaselines(m_buffer, start, end, baselines, 8);
    raiseStatus(env);
}

void TextBlockParagraph::raiseStatus(razuvez::MethodEnv* env) const
{
    FontEngineHost::raiseEngineError(m_buffer->error(), env->toplevel());
}

// The variant holds text[start, end) with the block's character indexes;
// the formats of the leaves over it are replayed, and the hyphen-minus
// joins no ligature, takes no kerning and starts no word.
LayoutBuffer* TextBlockParagraph::buildHyphenVariant(const uint16_t* text, int32_t start, int32_t end,
                                                     int32_t* status)
{
    // Failures are reported through status with a null result instead of being raised. On success
    // the caller receives the buffer and has to destroy it.
    LayoutBuffer* variant = fontengine::createLayoutBuffer(m_buffer->client(), status, m_bidiLevel);
    if (!variant)
        return nullptr;
    variant->appendText(text, start, end, fontengine::decodeUtf16, start);
    if (variant->error() == 0)
        replayFormats(variant);
    // When no character differs, the variant is returned with its formats but neither analysed nor
    // shaped.
    const int32_t hyphen = hyphenUnitOf(variant, text);
    if (hyphen >= 0) {
        // Cleared after the formats are replayed, which would set these bits again, and before the
        // passes that use them.
        variant->boundary(hyphen) &= ~(bits::kLigatureMask | bits::kKerningMask);
        const int32_t count = variant->count();
        if (m_fontPass)
            fontengine::remapSymbolCharacters(variant, 0, count);
        fontengine::analyzeText(variant, 0, count);
        // Cleared after analyzeText(), which marks word starts. The boundary after the hyphen
        // exists even when the hyphen is the last unit.
        variant->boundary(hyphen) &= ~bits::kWordStart;
        variant->boundary(hyphen + 1) &= ~bits::kWordStart;
        shapeBuffer(variant);
    }
    // One check is enough for all the steps above, since the buffer holds on to its error.
    if (const int32_t failed = variant->error()) {
        fontengine::latchError(status, failed);
        fontengine::destroyLayoutBuffer(variant);
        return nullptr;
    }
    return variant;
}

// The unit whose character differs from the block's: the soft hyphen's.
int32_t TextBlockParagraph::hyphenUnitOf(const LayoutBuffer* variant, const uint16_t* text) const
{
    for (int32_t i = 0; i < variant->count(); ++i) {
        // Source texts are compared, not the units' characters, so a case transform is not
        // mistaken for the hyphen. With a soft hyphen at index 2 of the block and "co-op" as the
        // text, the unit with offset 2 is found.
        const auto at = size_t(bits::kTextOffsetMask & variant->boundary(i));
        if (at < m_text.size() && text[at] != m_text[at])
            return i;
    }
    return -1;
}

// Each leaf's units take its format again, grouped by the leaf whose
// characters they hold.
void TextBlockParagraph::replayFormats(LayoutBuffer* variant) const
{
    const auto charAt = [variant](int32_t unit) { return int32_t(bits::kTextOffsetMask & variant->boundary(unit)); };
    auto span = m_spans.begin();
    for (int32_t i = 0; i < variant->count() && variant->error() == 0;) {
        const int32_t at = charAt(i);
        // The span moves forward alone, since units and spans both run in character order. With
        // spans [0, 5) and [5, 9) and a variant starting at 3, units 3 and 4 use the first span
        // and unit 5 moves to the second.
        while (span != m_spans.end() && span->charEnd <= at)
            ++span;
        if (span == m_spans.end())
            break;
        // A character between spans belongs to no formatted leaf, as with a graphic that was
        // counted but added no unit. Its unit is passed over without a format.
        if (at < span->charBegin) {
            ++i;
            continue;
        }
        int32_t end = i + 1;
        while (end < variant->count() && charAt(end) < span->charEnd)
            ++end;
        // Done before the format is applied, so that applyFormatToUnits() sees an inline object
        // and leaves out the font.
        if (span->element->kind() == ContentElementObject::kGraphic) {
            LayoutElement& object = variant->element(i);
            object.flags = (object.flags & ~flags::kKindMask) | fontengine::kElementInlineObject;
            variant->setInlineObjectBox(i, span->graphicBox);
            setRotation(object, span->element->textRotation());
        }
        end = applyFormatToUnits(variant, i, end, span->element, span->format, span->font, fallbacksFor(span->font));
        applyBreakAttributes(variant, i, end - 1, span->format);
        // Applies just where the variant holds the leaf's real first character. A variant that
        // starts inside a leaf keeps that leaf's own break attributes there.
        if (at == span->charBegin)
            applyBreakAttributes(variant, i, i, span->firstUnitBreaks);
        // The closing boundary has no unit of its own, so it takes the format of the last leaf in
        // the variant.
        if (end == variant->count())
            applyBreakAttributes(variant, end, end, span->format);
        // Continues after the units a case transform may have added, so they are not formatted
        // twice.
        i = end;
    }
}

void TextBlockParagraph::collectTabStops(razuvez::ObjectVectorObject* stops, razuvez::MethodEnv* env)
{
    m_lineStops.clear();
    m_lineTokens.clear();
    const uint32_t count = stops ? stops->getLength() : 0;
    // Reserving the full count keeps the strings from moving as more are added; the stops below
    // hold pointers into them, and a short string's characters lie inside the string object
    // itself.
    m_lineTokens.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const razuvez::Atom entry = stops->getByIndex(i);
        // Empty entries are skipped, so there may be fewer stops than the vector's length.
        if (!razuvez::isObjectAtom(entry) || !razuvez::atomObject(entry))
            continue;
        auto* stop = static_cast<TabStopObject*>(razuvez::atomObject(entry));
        razuvez::String* token = TabStopObject::getDecimalAlignmentToken(stop, env);
        std::u16string& units = m_lineTokens.emplace_back();
        // A null token gives an empty string, and the stop gets a token length of 0.
        for (int32_t k = 0; token && k < token->length(); ++k)
            units.push_back(token->charCodeAtIndex(k));
        // The mask keeps the index within the table's four entries.
        m_lineStops.push_back({stop->m_position, kEngineTabAlignment[stop->m_alignment & 3],
                               reinterpret_cast<const uint16_t*>(units.data()), int32_t(units.size())});
    }
}

// The clients are given pointers into the paragraph's text and stop list, so the paragraph must
// outlive them and keep its text. Without soft hyphen support the hyphenator is null.
TextBlockLineClients::TextBlockLineClients(const TextBlockSettings& settings, TextBlockParagraph& paragraph,
                                           double lineOffset, razuvez::MethodEnv* env)
    : m_tabs(tabStopsOf(settings, paragraph, lineOffset, env))
    , m_decimalTokens(reinterpret_cast<const uint16_t*>(paragraph.m_text.data()), int32_t(paragraph.m_text.size()))
    , m_hyphenator(paragraph.softHyphenSupport() ? paragraph.softHyphenSupport()->hyphenator() : nullptr)
{
}

TextBlockTabStops TextBlockLineClients::tabStopsOf(const TextBlockSettings& settings, TextBlockParagraph& paragraph,
                                                   double lineOffset, razuvez::MethodEnv* env)
{
    // Fills the paragraph's stop list before its address and size are read. The list is shared, so
    // collecting stops for another line replaces the ones these tabs point to.
    paragraph.collectTabStops(settings.tabStops, env);
    return TextBlockTabStops(env->core(), paragraph.m_lineStops.data(), int32_t(paragraph.m_lineStops.size()),
                             lineOffset);
}

} // namespace coreplayer::api
