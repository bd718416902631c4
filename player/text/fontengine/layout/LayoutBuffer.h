#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace fontengine {

class FallbackFontRegistry;
class LayoutBuffer;
struct FontObject;
struct LanguageRecord;

// Lengths, advances, offsets and sizes in 21.11 fixed point.
constexpr int32_t kLayoutUnit = 2048;

enum ElementKind : uint32_t {
    kElementCharacter = 0,
    kElementGlyph = 1,
    kElementSynthesizedGlyph = 3,
    kElementGroup = 4,
    kElementInlineObject = 7,
};

// Bits of an element's flags word.
namespace element_flags {
constexpr uint32_t kKindMask = 0x7;
constexpr uint32_t kParagraphDirection = 1u << 3;
constexpr int kLevelShift = 4;
constexpr uint32_t kLevelMask = 0x7Fu << kLevelShift;
constexpr uint32_t kUseParagraphDirection = 1u << 11;
constexpr int kRotationShift = 14;
constexpr uint32_t kRotationMask = 0x7u << kRotationShift;
constexpr int kSpacingClassShift = 17;
constexpr uint32_t kSpacingClassMask = 0x7Fu << kSpacingClassShift;
constexpr uint32_t kZeroAdvance = 1u << 24;
constexpr uint32_t kInvisibleControl = 1u << 25;
constexpr uint32_t kFromFallbackFont = 1u << 26;
} // namespace element_flags

// Bits of an element's attribute word.
namespace element_attributes {
constexpr uint32_t kHalfWidthMask = 0x3;
constexpr int kCaseShift = 2;
constexpr uint32_t kCaseMask = 0x7u << kCaseShift;
constexpr uint32_t kFeatureFlag5 = 1u << 5;
constexpr int kDigitCaseShift = 6;
constexpr uint32_t kDigitCaseMask = 0x3u << kDigitCaseShift;
constexpr int kDigitWidthShift = 8;
constexpr uint32_t kDigitWidthMask = 0x3u << kDigitWidthShift;
constexpr uint32_t kFeatureFlag10 = 1u << 10;
constexpr uint32_t kPlaced = 1u << 11;
constexpr int kScriptShift = 12;
constexpr uint32_t kScriptMask = 0xFFu << kScriptShift;
constexpr int kShapingShift = 20;
constexpr uint32_t kShapingMask = 0xFFu << kShapingShift;
} // namespace element_attributes

// A boundary word: the low half locates the text, the high half says what
// may happen across the boundary.
namespace boundary_bits {
constexpr uint64_t kTextOffsetMask = 0x0FFFFFFF;
constexpr uint64_t kClusterStart = 1ull << 29;
constexpr uint64_t kWordStart = 1ull << 30;
constexpr uint64_t kCharacterStart = 1ull << 31;
constexpr int kLigatureShift = 32;
constexpr uint64_t kLigatureMask = 0xFull << kLigatureShift;
constexpr int kBreakShift = 36;
constexpr uint64_t kBreakMask = 0x3ull << kBreakShift;
constexpr uint64_t kLineStart = 1ull << 38;
constexpr int kKerningShift = 39;
constexpr uint64_t kKerningMask = 0x3ull << kKerningShift;
constexpr uint64_t kPositioned = 1ull << 41;
// Common ligatures, break undetermined, automatic kerning.
constexpr uint64_t kFresh = 0x103ull << 32;
} // namespace boundary_bits

enum BreakStatus : uint32_t { kBreakUndetermined = 0, kBreakProhibited = 1, kBreakAllowed = 2, kBreakRequired = 3 };
enum KerningMode : uint32_t { kKerningOff = 0, kKerningOn = 1, kKerningAutomatic = 2 };

// Where and how an element sits; elements share one read-only default until
// a field really changes.
struct ElementPlacement {
    int32_t baselineShift = 0;
    uint8_t alignmentBaseline = 3;
    uint8_t dominantBaseline = 3;
    uint16_t baselineExtra = 0;
    LayoutBuffer* savedReplacement = nullptr;
    int32_t replacementLength = 0;
    int32_t trackingLeft = 0;
    int32_t trackingRight = 0;
    int32_t verticalBaselineOffset = 0;
    int32_t* innerBoundaries = nullptr;
    uint16_t ligatureComponent = 0;
    uint16_t componentCount = 1;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t yAdvance = 0;
    int32_t leftExtent = 0;
    uint16_t featureBits = 0;
};

struct LayoutElement {
    uint32_t code;
    uint32_t flags;
    uint8_t clientArea[32];
    ElementPlacement* placement;
    int32_t advance;
    int32_t rightExtent;
    int32_t fontSize;
    int32_t spaceAfter;
    // The language record of a text element, the sub-buffer of a group, the
    // 16-byte box of an inline object.
    void* languageOrContent;
    // The font of a text element, the 32-byte box of a group.
    void* fontOrGroupBox;
    FallbackFontRegistry* fallbackRegistry;
    uint32_t attributes;
    // Justification writes it on every element of a line: kept here, it
    // costs no private placement.
    int32_t spaceBefore;

    uint32_t kind() const { return flags & element_flags::kKindMask; }
    bool isText() const { return kind() < kElementGroup; }
};

using Utf16Decoder = int32_t (*)(const uint16_t* text, int32_t* position, int32_t end);

// What feature selection worked out for a run, for the next run that asks
// the same: the key as the selection reads it and the lookup selections of
// the font's cache.
struct RunFeatureMemo {
    const void* font = nullptr;
    uint32_t script = 0;
    uint32_t language = 0;
    uint32_t settings[2] = {0, 0};
    uint32_t conditions = 0;
    const void* selections[2] = {nullptr, nullptr};
};

// Whether one of the lookups of a kept feature selection may start on a
// glyph, as their digests answered.
struct StartMemo {
    const void* selection = nullptr;
    uint32_t glyph = 0;
    bool mayStart = false;
};

// What one placement learns and reuses, kept only while it runs, during
// which no font goes away: the selections of the last runs and whether the
// selections' lookups may start on the glyphs last asked about (the glyphs
// of the characters last mapped are the font's own memo).
struct PlacementMemos {
    static constexpr int32_t kRuns = 4;
    static constexpr int32_t kStarts = 64;
    RunFeatureMemo runs[kRuns];
    StartMemo starts[kStarts];

    StartMemo& startSlot(const void* selection, uint32_t glyph)
    {
        return starts[(glyph ^ uint32_t(reinterpret_cast<uintptr_t>(selection) >> 4)) % kStarts];
    }
};

// One text block's elements, one per character and later one per glyph,
// with a boundary word before each and one after the last.
class LayoutBuffer {
public:
    LayoutBuffer(FontEngineClientCallbacks* client, int32_t* errorSink, int32_t paragraphLevel);

    int32_t error() const { return *m_errorSink; }
    int32_t* errorWord() { return m_errorSink; }
    void recordError(int32_t code);
    FontEngineClientCallbacks* client() const { return m_client; }
    int32_t count() const { return m_count; }
    int32_t capacity() const { return m_capacity; }
    int32_t paragraphLevel() const { return m_paragraphLevel; }
    bool tracking() const { return m_tracking != 0; }
    int32_t lastReplacedIndex() const { return m_lastReplaced; }
    void setLastReplacedIndex(int32_t index) { m_lastReplaced = index; }

    LayoutElement& element(int32_t i) { return m_elements[i]; }
    const LayoutElement& element(int32_t i) const { return m_elements[i]; }
    uint64_t& boundary(int32_t i) { return m_boundaries[i]; }
    uint64_t boundary(int32_t i) const { return m_boundaries[i]; }
    LayoutElement* elements() { return m_elements; }
    uint64_t* boundaries() { return m_boundaries; }
    void setCount(int32_t count) { m_count = count; }

    bool reserve(int32_t capacity);
    void appendText(const uint16_t* text, int32_t start, int32_t end, Utf16Decoder decode, int32_t textOffset);

    // Placements: reads see the shared default until a write makes one private.
    const ElementPlacement& placement(int32_t i) const { return *m_elements[i].placement; }
    bool hasPrivatePlacement(int32_t i) const;
    ElementPlacement* makePlacementPrivate(int32_t i);
    void releasePlacement(int32_t i, bool deep);
    template <typename T>
    void setPlacementField(int32_t i, T ElementPlacement::*field, T value)
    {
        if (placement(i).*field == value)
            return;
        if (ElementPlacement* own = makePlacementPrivate(i))
            own->*field = value;
    }
    void setBaselines(int32_t i, int32_t shift, uint8_t alignment, uint8_t dominant);
    void setTracking(int32_t i, int32_t left, int32_t right);
    // Inline: placement sets both for every glyph twice.
    void setPosition(int32_t i, int32_t xOffset, int32_t yOffset, int32_t advance, int32_t yAdvance)
    {
        m_elements[i].advance = advance;
        setPlacementField(i, &ElementPlacement::xOffset, xOffset);
        setPlacementField(i, &ElementPlacement::yOffset, yOffset);
        setPlacementField(i, &ElementPlacement::yAdvance, yAdvance);
    }
    void addPosition(int32_t i, int32_t dx, int32_t dy, int32_t dAdvance, int32_t dyAdvance);
    void setExtents(int32_t i, int32_t left, int32_t right)
    {
        setPlacementField(i, &ElementPlacement::leftExtent, left);
        m_elements[i].rightExtent = right;
    }

    // Inline: the breaker and the line walk ask these for every cluster.
    int32_t effectiveLevel(int32_t i) const
    {
        const uint32_t flags = m_elements[i].flags;
        if (flags & element_flags::kUseParagraphDirection)
            return (flags & element_flags::kParagraphDirection) ? 1 : 0;
        return static_cast<int32_t>((flags & element_flags::kLevelMask) >> element_flags::kLevelShift);
    }
    int32_t fontRunEnd(int32_t i, int32_t end) const;
    int32_t sizeRunEnd(int32_t i, int32_t end) const;
    int32_t clusterStartAtOrBefore(int32_t i) const
    {
        while (i > 0 && !(m_boundaries[i] & boundary_bits::kClusterStart))
            --i;
        return i;
    }
    int32_t nextClusterStart(int32_t i, int32_t end) const
    {
        for (int32_t k = i + 1; k < end; ++k) {
            if (m_boundaries[k] & boundary_bits::kClusterStart)
                return k;
        }
        return end;
    }

    void getInlineObjectBox(int32_t i, int32_t box[4]) const;
    void setInlineObjectBox(int32_t i, const int32_t box[4]);
    void getGroupBox(int32_t i, uint8_t box[32]) const;
    void setGroupBox(int32_t i, const uint8_t box[32]);
    LayoutBuffer* subBuffer(int32_t i) const
    {
        return m_elements[i].kind() == kElementGroup ? static_cast<LayoutBuffer*>(m_elements[i].languageOrContent)
                                                     : nullptr;
    }
    // Inline: the line walk asks it of every glyph.
    int32_t innerBoundaryCount(int32_t i) const
    {
        const int32_t* inner = placement(i).innerBoundaries;
        return inner ? inner[0] : 0;
    }

    // The template of new character elements.
    static LayoutElement freshElement(uint32_t code);
    static ElementPlacement* sharedDefaultPlacement();

    // Frees what the element owns (box, sub-buffer, placement); deep also
    // destroys the placement's saved replacement.
    void releaseElement(int32_t i, bool deep);
    void destroy();

    // Caret array, built once.
    int32_t caretCount() const { return m_caretCount; }
    const uint32_t* caretArray() const { return m_carets; }
    void setCaretArray(uint32_t* carets, int32_t count)
    {
        m_carets = carets;
        m_caretCount = count;
    }
    void setTrackingFlag(bool on) { m_tracking = on ? 1 : 0; }

    // Null outside a placement, or when its memory could not be had (the
    // placement then works without).
    PlacementMemos* placementMemos() { return m_placementMemos; }
    void startPlacementMemos();
    void stopPlacementMemos();

private:
    int32_t m_ownError = 0;
    int32_t* m_errorSink;
    FontEngineClientCallbacks* m_client;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    LayoutElement* m_elements = nullptr;
    uint64_t* m_boundaries = nullptr;
    int32_t m_paragraphLevel;
    int32_t m_caretCount = 0;
    uint32_t* m_carets = nullptr;
    int32_t m_tracking = 0;
    int32_t m_lastReplaced = -1;
    PlacementMemos* m_placementMemos = nullptr;
};

// Null, with 0x01FD1D01 through error, when the buffer cannot be allocated.
// errorSink, when given, receives the buffer's errors in place of its own word.
LayoutBuffer* createLayoutBuffer(FontEngineClientCallbacks* client, int32_t* error, int32_t paragraphLevel,
                                 int32_t* errorSink = nullptr);
void destroyLayoutBuffer(LayoutBuffer* buffer);

int32_t combineQuarterRotations(int32_t a, int32_t b);
bool isSidewaysRotation(int32_t rotation);
void rotateBoxQuarterTurns(int32_t turns, int32_t* left, int32_t* right, int32_t* bottom, int32_t* top);

} // namespace fontengine
