#pragma once

#include <cstdint>

namespace fontengine {

class LayoutBuffer;
struct FontObject;
struct JustifierRules;

enum TabAlignment : int32_t {
    kTabStart = 1,
    kTabCentre = 2,
    kTabDecimal = 3,
    kTabEnd = 4,
};

// Positions are 21.11 from the line start.
struct TabStop {
    int32_t position;
    int32_t alignment;
    const uint16_t* token;
    int32_t tokenLength;
};

// The client's tab stops for the line being broken.
struct TabStopSource {
    bool (*nextTabStop)(TabStopSource* source, int32_t currentWidth, TabStop* stop);
    // Whether a tab with no room left still gets one pixel.
    bool (*tinyTabGetsPixel)(TabStopSource* source, int32_t remainingWidth);
};

struct DecimalTokenTest {
    bool (*isDecimalToken)(DecimalTokenTest* test, int32_t textOffset, const uint16_t* token, int32_t tokenLength);
};

struct HyphenationIterator {
    bool (*hasNextHyphenation)(HyphenationIterator* iterator, int32_t* error);
    void (*nextHyphenation)(HyphenationIterator* iterator, int32_t* error);
    // The hyphenated form of the whole range the iterator covers, and the
    // part of it to insert.
    LayoutBuffer* (*hyphenatedForm)(HyphenationIterator* iterator, int32_t* error, int32_t* start, int32_t* end);
    void (*releaseHyphenatedForm)(HyphenationIterator* iterator, int32_t* error, LayoutBuffer* form);
};

struct Hyphenator {
    HyphenationIterator* (*beginHyphenation)(Hyphenator* hyphenator, int32_t* error, int32_t startOffset,
                                             int32_t endOffset);
    void (*endHyphenation)(Hyphenator* hyphenator, int32_t* error, HyphenationIterator* iterator);
};

struct LineBreakResult {
    int32_t contentEnd;    // where the trailing hanging elements begin
    int32_t nextLineStart; // the break
    int32_t naturalWidth;
    int32_t finalWidth;
    int32_t hasTab;
    int32_t hyphenated;
};

// Whether the line's break left the buffer holding state that the next
// line's break starts from: a kept hyphenated form, whose elements the next
// line's units count. Re-breaking an earlier line puts the form back, so a
// client that breaks lines out of order breaks again the lines after it.
inline bool carriesState(const LineBreakResult& result) { return result.hyphenated != 0; }

enum BreakKind : int32_t { kBreakKindRegular = 0, kBreakKindEmergency = 1 };

// An emergency break is one the content did not offer: the measuring pass
// took it only because no allowed break fitted.
int32_t breakKindAt(const LayoutBuffer* buffer, int32_t unit);

constexpr int32_t kUnlimitedWidth = 2147483647;

// Breaks one line from start and writes its spacing into the buffer.
// Returns the range end moved by a kept hyphenated replacement; with the
// buffer's error word set (on entry or on the way) it returns end and
// finishes nothing.
int32_t breakLine(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t width, bool fitSomething,
                  int32_t reserved, JustifierRules* rules, TabStopSource* tabs, DecimalTokenTest* decimal,
                  Hyphenator* hyphenator, LineBreakResult* result);

// The six baselines (ideographic top, centre and bottom, roman, ascent,
// descent) of a font at a size on one axis, less the reference baseline's;
// failures go to the error word.
void baselinePositions(int32_t* error, const FontObject* font, int32_t size, int32_t reference, int32_t axis,
                       int32_t positions[6]);

} // namespace fontengine
