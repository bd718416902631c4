#pragma once

// A text block's content as the line layout engine's paragraph: one unit
// per code point or graphic, each carrying its element's format in the
// engine's terms, rotated elements as nested runs, and the callbacks
// through which the breaker asks the block about tab stops, decimal tokens
// and soft hyphens. Everything here runs under the text-engine lock, inside
// the block's own error frame: the errors are script errors, raised by a
// long jump, so the working lists are members, never locals.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/text/TextBlockTabStops.h"

namespace razuvez {
class MethodEnv;
class ObjectVectorObject;
} // namespace razuvez

namespace fontengine {
class FallbackFontRegistry;
class LayoutBuffer;
struct FontObject;
struct JustifierRules;
struct Hyphenator;
} // namespace fontengine

namespace coreplayer {
struct SCharacter;
}

namespace coreplayer::api {

class ContentElementObject;
class ElementFormatObject;
class FontDescriptionObject;
class GroupElementObject;
class SoftHyphenSupport;
class TextJustifierObject;

// What the building reads of its text block; read during each call only.
struct TextBlockSettings {
    ContentElementObject* content = nullptr;
    int32_t bidiLevel = 0;
    // Quarter turns: "rotate0" 0, "rotate270" 1, "rotate180" 2, "rotate90" 3.
    int32_t lineRotation = 0;
    // "ideographicTop" 0 to "descent" 5.
    int32_t baselineZero = 3;
    FontDescriptionObject* baselineFontDescription = nullptr;
    double baselineFontSize = 12;
    // The stored Vector.<TabStop>, or null.
    razuvez::ObjectVectorObject* tabStops = nullptr;
    TextJustifierObject* textJustifier = nullptr;
};

class TextBlockParagraph {
public:
    TextBlockParagraph();
    ~TextBlockParagraph();
    TextBlockParagraph(const TextBlockParagraph&) = delete;
    TextBlockParagraph& operator=(const TextBlockParagraph&) = delete;

    // The paragraph destroyed, the soft-hyphen support dropped, the used
    // fonts forgotten and hasSurrogates cleared.
    void release();
    // The content appended as units with their formats, then the optional
    // font pass and the segmentation. Raises 2175 (a leaf without format),
    // 2005 (an element of another kind), 2192 (an unpaired surrogate) and
    // the engine's statuses.
    void prepare(const TextBlockSettings& settings, razuvez::MethodEnv* env);
    // The justifier's settings, the levels (auto rotations stand upright in
    // a "rotate90" line) and the shaping; the shaped unit count. Raises the
    // engine's statuses.
    int32_t shape(const TextBlockSettings& settings, bool nonLinearScaling, razuvez::MethodEnv* env);
    // The six baselines relative to the block's baselineZero, then the line
    // ascent and descent, in 1/2048 pixel, of units [start, end).
    void computeLineBaselines(const TextBlockSettings& settings, int32_t start, int32_t end, bool vertical,
                              int32_t baselines[8], razuvez::MethodEnv* env);
    // Units [start, end) placed against a line's eight baselines values.
    void alignToLineBaselines(int32_t start, int32_t end, const int32_t baselines[8], razuvez::MethodEnv* env);

    fontengine::LayoutBuffer* buffer() const { return m_buffer; }
    const std::vector<const SCharacter*>& usedFonts() const { return m_usedFonts; }
    bool hasSurrogates() const { return m_hasSurrogates; }
    // Once set it stays, as lines without a mirrored element collect nothing.
    bool hasEventMirrors() const { return m_hasEventMirrors; }
    SoftHyphenSupport* softHyphenSupport() const { return m_softHyphens.get(); }
    // The content's raw text when the paragraph was prepared.
    const std::u16string& rawText() const { return m_text; }

private:
    friend class SoftHyphenSupport;
    friend class TextBlockLineClients;

    // What one leaf's format did, replayed over the soft-hyphen variants.
    struct FormatSpan {
        ContentElementObject* element;
        ElementFormatObject* format;
        // The format whose break attributes the span's first unit took.
        ElementFormatObject* firstUnitBreaks;
        fontengine::FontObject* font;
        int32_t charBegin;
        int32_t charEnd;
        int32_t graphicBox[4];
    };
    // A group being appended: its next child and its first unit.
    struct OpenGroup {
        GroupElementObject* group;
        int32_t next;
        int32_t firstUnit;
    };

    void copyRawText(ContentElementObject* content, razuvez::MethodEnv* env);
    void appendContent(const TextBlockSettings& settings, razuvez::MethodEnv* env);
    void enterElement(ContentElementObject* element, const TextBlockSettings& settings, razuvez::MethodEnv* env);
    void leaveElement(ContentElementObject* element, int32_t firstUnit, const TextBlockSettings& settings,
                      razuvez::MethodEnv* env);
    void appendText(ContentElementObject* element, razuvez::MethodEnv* env);
    void appendGraphic(ContentElementObject* element, razuvez::MethodEnv* env);
    void applyLeafFormat(ContentElementObject* element, int32_t first, int32_t end, razuvez::MethodEnv* env);
    ElementFormatObject* breakSourceOfFirstUnit() const;
    void applyParagraphEndBreaks(const TextBlockSettings& settings);
    void nestRotatedRun(ContentElementObject* element, int32_t first, const TextBlockSettings& settings,
                        razuvez::MethodEnv* env);
    void runPasses(razuvez::MethodEnv* env);
    int32_t shapeBuffer(fontengine::LayoutBuffer* buffer) const;
    fontengine::FallbackFontRegistry* fallbacksFor(const fontengine::FontObject* font) const;
    void raiseStatus(razuvez::MethodEnv* env) const;

    // The soft-hyphen variant of text[start, end), or null with its status.
    fontengine::LayoutBuffer* buildHyphenVariant(const uint16_t* text, int32_t start, int32_t end, int32_t* status);
    void replayFormats(fontengine::LayoutBuffer* variant) const;
    int32_t hyphenUnitOf(const fontengine::LayoutBuffer* variant, const uint16_t* text) const;

    // The tab stops of one line, for TextBlockLineClients.
    void collectTabStops(razuvez::ObjectVectorObject* stops, razuvez::MethodEnv* env);

    fontengine::LayoutBuffer* m_buffer = nullptr;
    std::vector<const SCharacter*> m_usedFonts;
    std::unique_ptr<SoftHyphenSupport> m_softHyphens;
    std::u16string m_text;
    std::vector<FormatSpan> m_spans;
    std::vector<OpenGroup> m_walk;
    bool m_hasSurrogates = false;
    bool m_hasEventMirrors = false;

    // While appending: the character index of the next leaf, the last leaf
    // formatted and the fewest groups open since then (the groups below
    // that depth hold both it and the next leaf).
    int32_t m_nextChar = 0;
    ContentElementObject* m_previous = nullptr;
    size_t m_commonDepth = 0;
    int32_t m_graphicBox[4] = {};

    // What the variants are made with, as the paragraph was.
    int32_t m_bidiLevel = 0;
    bool m_fontPass = false;
    fontengine::JustifierRules* m_rules = nullptr;
    bool m_rotate90 = false;
    bool m_nonLinearScaling = false;
    fontengine::FallbackFontRegistry* m_fallbackRegistry = nullptr;
    const fontengine::FontObject* m_builtinFont = nullptr;

    std::vector<TextBlockTabStop> m_lineStops;
    std::vector<std::u16string> m_lineTokens;
};

// The breaker's callbacks for one line, whose start lies lineOffset pixels
// into the block; alive across that line's breakLine calls.
class TextBlockLineClients {
public:
    TextBlockLineClients(const TextBlockSettings& settings, TextBlockParagraph& paragraph, double lineOffset,
                         razuvez::MethodEnv* env);

    fontengine::TabStopSource* tabStops() { return &m_tabs; }
    fontengine::DecimalTokenTest* decimalTokens() { return &m_decimalTokens; }
    // Null without a soft hyphen in the content.
    fontengine::Hyphenator* hyphenator() { return m_hyphenator; }

private:
    static TextBlockTabStops tabStopsOf(const TextBlockSettings& settings, TextBlockParagraph& paragraph,
                                        double lineOffset, razuvez::MethodEnv* env);

    TextBlockTabStops m_tabs;
    TextBlockDecimalTokens m_decimalTokens;
    fontengine::Hyphenator* m_hyphenator;
};

} // namespace coreplayer::api
