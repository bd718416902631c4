/*
 * Breaks one line off a layout buffer and writes the spacing that justifies it. breakLine walks
 * the clusters in text order, adds their widths to a line measure and copies the running state
 * into candidates: the last break that fits, the first that overflows and an emergency one inside
 * a word. The rule set may choose between two of them, hyphenation may replace the choice, and the
 * winner's measure is then justified and written back into the elements. Gaps between visual
 * neighbours join the measure when the rules, tracking or justification call for it, sometimes in
 * a second pass. Measuring itself changes tab widths and break bits in the buffer, so the order of
 * steps matters.
 */
#include "player/text/fontengine/layout/LineBreaking.h"

#include <utility>

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LayoutBufferEditing.h"
#include "player/text/fontengine/layout/LineMeasure.h"

namespace fontengine {
namespace {

constexpr int32_t kTabClass = 1;
// Also stands in for a missing neighbour, so the edge of a line is asked of the rules as a pair
// with this class.
constexpr int32_t kMandatoryBreakClass = 2;
constexpr int32_t kMaximumLevel = 127;
// Two bits of the element flags tell how much of a run's width a decimal tab gives up: 0 none, 1
// all, 2 half.
constexpr int32_t kDecimalSideShift = 12;
constexpr uint32_t kDecimalSideMask = 0x3u << kDecimalSideShift;

// The running state of a line, copied whole whenever a candidate is kept. The copy shares the
// measure pointer, so whoever keeps one has to give it a measure of its own, as keepCandidate
// does.
struct LineState {
    int32_t direction = 0;
    int32_t lineStart = 0;
    int32_t hasTab = 0;
    int32_t tabAlignment = 0;
    int32_t tabIndex = -1;
    int32_t tabRemaining = 0;
    int32_t hyphenated = 0;
    LineMeasure* measure = nullptr;
    // Clusters from pendingStart to pendingEnd - 1 hang: they are passed but not measured. They
    // count once something that does not hang follows; if the line ends first, pendingStart is
    // where its content ends.
    int32_t pendingStart = 0;
    int32_t pendingEnd = 0;
    // 0 when the break falls where breaking is prohibited; tryHyphenation then takes a hyphenated
    // form that merely fits.
    int32_t realBreak = 1;
    int32_t breakStatus = 0;
    int32_t countChange = 0;
    int32_t measurePairs = 0;
    // The last resort the measure would hold without the gaps between
    // clusters, and whether those gaps added nothing else: then a pass that
    // measures the gaps also tells what one without them would measure.
    int32_t plainLastResortLevel = kNoLastResort;
    int32_t plainLastResortSum = 0;
    int32_t gapsOnlyLastResort = 1;
};

// The rule set's answers for the class and pair last asked: a line asks
// the same few again and again, and the answers do not change while it is
// broken.
struct RuleAnswers {
    // -1 means nothing asked yet, so a real class must not be -1: it would get the defaults below
    // without the rules being asked.
    int32_t spacingClass = -1;
    bool hanging = false;
    const SpacingRecord* record = nullptr;
    int32_t pairClass[2] = {-1, -1};
    int32_t pairOther[2] = {-1, -1};
    const SpacingRecord* pairRecord[2] = {nullptr, nullptr};
};

// What stays fixed while one line is broken. The cache of answers lives and dies with it, so a
// nested breakLine for a group starts with an empty one.
struct Breaker {
    LayoutBuffer* buffer;
    JustifierRules* rules;
    TabStopSource* tabs;
    DecimalTokenTest* decimal;
    int32_t width;
    mutable RuleAnswers answers{};
    const JustifierOperations& ops() const { return *rules->operations; }

    // Fetches both answers for a class together, so isHanging followed by classRecord for the same
    // class asks the rules once.
    void askClass(int32_t spacingClass) const
    {
        if (answers.spacingClass == spacingClass)
            return;
        answers.spacingClass = spacingClass;
        answers.hanging = ops().isHangingClass(rules, spacingClass);
        answers.record = ops().classRecord(rules, spacingClass);
    }
    bool isHanging(int32_t spacingClass) const
    {
        askClass(spacingClass);
        return answers.hanging;
    }
    const SpacingRecord* classRecord(int32_t spacingClass) const
    {
        askClass(spacingClass);
        return answers.record;
    }
    // side 0: the element is left of the gap; 1: right of it.
    const SpacingRecord* pairRecord(int32_t spacingClass, int32_t other, int32_t side) const
    {
        // One slot for each side: asking about the left and right of a gap in turn does not evict
        // the other answer.
        if (answers.pairClass[side] != spacingClass || answers.pairOther[side] != other) {
            answers.pairClass[side] = spacingClass;
            answers.pairOther[side] = other;
            answers.pairRecord[side] = ops().pairRecord(rules, spacingClass, other, side);
        }
        return answers.pairRecord[side];
    }
};

// The status belongs to the boundary before element i. The code also asks it for i equal to the
// end of the range, where there is a boundary but perhaps no element.
uint32_t breakStatusAt(const LayoutBuffer* buffer, int32_t i)
{
    return uint32_t((buffer->boundary(i) & boundary_bits::kBreakMask) >> boundary_bits::kBreakShift);
}

int32_t textOffsetAt(const LayoutBuffer* buffer, int32_t i)
{
    return int32_t(buffer->boundary(i) & boundary_bits::kTextOffsetMask);
}

int32_t directionOf(const LayoutBuffer* buffer, int32_t i)
{
    return (buffer->element(i).flags & element_flags::kParagraphDirection) ? 1 : 0;
}

bool inRange(int32_t i, int32_t lo, int32_t hi) { return i >= lo && i < hi; }

// Finds the visually nearest cluster in a run deeper than d; element i must already lie deeper. A
// deeper run is reversed, so its near edge is its far end in text order, and for each further
// level the direction turns again. With levels 0 1 2 2, the visual order is 0 2 3 1: starting at 1
// with d = 0, the walk goes to 3, turns with d = 1, stops at 2 and returns it.
int32_t searchHigher(const LayoutBuffer* buffer, int32_t lo, int32_t hi, int32_t i, int32_t d, int32_t step)
{
    while (d <= kMaximumLevel) {
        if (inRange(i + step, lo, hi) && buffer->effectiveLevel(i + step) > d) {
            i += step;
        } else if (buffer->effectiveLevel(i) == d + 1) {
            return buffer->clusterStartAtOrBefore(i);
        } else {
            step = -step;
            ++d;
        }
    }
    return -1;
}

// Leaves the run around i, walking away from the side asked for, until an element at level d is
// found. If the run ends at the line's edge or at a still lower level, it turns and tries one
// level lower. Once d is down to the paragraph direction no neighbour is left and -1 is returned,
// which also ends the loop.
int32_t searchLower(const LayoutBuffer* buffer, int32_t lo, int32_t hi, int32_t i, int32_t d, int32_t step)
{
    for (;;) {
        if (inRange(i + step, lo, hi) && buffer->effectiveLevel(i) > d) {
            i += step;
        } else if (buffer->effectiveLevel(i) == d) {
            return buffer->clusterStartAtOrBefore(i);
        } else if (directionOf(buffer, i) >= d) {
            return -1;
        } else {
            step = -step;
            --d;
        }
    }
}

// Neighbours across levels: the searches up and down the embedding.
[[gnu::noinline]] void findMixedVisualNeighbours(const LayoutBuffer* buffer, int32_t lo, int32_t hi, int32_t a,
                                                 int32_t c, int32_t* previous, int32_t* next)
{
    // before and after are worked out as if the cluster's level were even, then swapped for an odd
    // one. With levels 0 1 1 in a left-to-right paragraph the visual order is 0 2 1: for element
    // 1, before is -1 and after is 2, so the swap gives previous 2 and next -1.
    const int32_t e = buffer->effectiveLevel(a);
    int32_t before;
    if (a == lo) {
        before = e == 0 ? -1 : searchLower(buffer, lo, hi, lo, e - 1, 1);
    } else {
        const int32_t l = buffer->effectiveLevel(a - 1);
        before = e < l    ? searchHigher(buffer, lo, hi, a - 1, e, -1)
                 : e == l ? buffer->clusterStartAtOrBefore(a - 1)
                          : searchLower(buffer, lo, hi, a, e - 1, 1);
    }
    int32_t after;
    if (c == hi) {
        after = e > 0 ? searchLower(buffer, lo, hi, a, e - 1, -1) : -1;
    } else {
        const int32_t l = buffer->effectiveLevel(c);
        after = e < l ? searchHigher(buffer, lo, hi, c, e, 1) : e > l ? searchLower(buffer, lo, hi, a, e - 1, -1) : c;
    }
    *previous = (e & 1) ? after : before;
    *next = (e & 1) ? before : after;
}

// The clusters visually left and right of cluster a..c-1 within lo..hi-1;
// a cluster at level 0 between neighbours at level 0 has them in order.
inline void findVisualNeighbours(const LayoutBuffer* buffer, int32_t lo, int32_t hi, int32_t a, int32_t c,
                                 int32_t* previous, int32_t* next)
{
    if (buffer->effectiveLevel(a) == 0 && (a == lo || buffer->effectiveLevel(a - 1) == 0) &&
        (c == hi || buffer->effectiveLevel(c) == 0)) {
        *previous = a == lo ? -1 : buffer->clusterStartAtOrBefore(a - 1);
        *next = c == hi ? -1 : c;
        return;
    }
    findMixedVisualNeighbours(buffer, lo, hi, a, c, previous, next);
}

// The defaults describe the edge of the line: no size and no tracking, so shares scaled by them
// come to nothing.
struct Neighbour {
    int32_t spacingClass = kMandatoryBreakClass;
    int32_t size = 0;
    int32_t trackingLeft = 0;
    int32_t trackingRight = 0;
};

Neighbour neighbourAttributes(const LayoutBuffer* buffer, int32_t i)
{
    Neighbour n;
    if (i < 0)
        return n;
    n.spacingClass = spacingClassOf(buffer, i);
    n.size = buffer->element(i).fontSize;
    n.trackingLeft = buffer->placement(i).trackingLeft;
    n.trackingRight = buffer->placement(i).trackingRight;
    return n;
}

int32_t advanceSum(const LayoutBuffer* buffer, int32_t a, int32_t c)
{
    int32_t sum = 0;
    for (int32_t i = a; i < c; ++i)
        sum += buffer->element(i).advance;
    return sum;
}

// One side of a gap: its spacing record, and tracking when it applies there.
void addGapShare(const Breaker& b, LineState& s, int32_t spacingClass, int32_t other, int32_t side,
                 int32_t amount, int32_t tracking, int32_t trackingAmount)
{
    // A negative amount takes back a share added earlier, so the record and the other class must
    // be the ones it was added with.
    const SpacingRecord* record = b.pairRecord(spacingClass, other, side);
    // A record with any width of its own changes more than the last resort, and so does tracking
    // below. Either one rules out reading this measure as one without gaps.
    if (record && (record->optimum != 0 || record->maximum != 0 || record->minimum != 0))
        s.gapsOnlyLastResort = 0;
    addSpacing(s.measure, record, amount);
    if (tracking != 0 && b.ops().pairTrackingApplies(b.rules, spacingClass, other, side)) {
        s.gapsOnlyLastResort = 0;
        addFixedWidth(s.measure, fixedMul11(tracking, trackingAmount));
    }
}

// What addSpacing does to the last resort, for the measure without gaps.
void addPlainLastResort(LineState& s, const SpacingRecord* record, int32_t amount)
{
    // The lowest level wins and only its amounts count. Levels 3, 1, 1, 2 with amounts 500, 200,
    // 300, 400 leave level 1 with a sum of 500.
    const int32_t level = record->lastResortLevel;
    if (level == -1)
        return;
    if (level < s.plainLastResortLevel) {
        s.plainLastResortLevel = level;
        s.plainLastResortSum = 0;
    }
    if (level == s.plainLastResortLevel)
        s.plainLastResortSum += amount;
}

// The gaps around a new cluster replace the gap its neighbours had measured
// between themselves.
void measurePairs(const Breaker& b, LineState& s, int32_t a, int32_t c, int32_t spacingClass)
{
    LayoutBuffer* buffer = b.buffer;
    const int32_t size = buffer->element(a).fontSize;
    const int32_t trackingLeft = buffer->placement(a).trackingLeft;
    const int32_t trackingRight = buffer->placement(a).trackingRight;
    int32_t previous = -1, next = -1;
    // The line is taken to end at c, since later clusters are not measured yet. In left-to-right
    // text the new cluster thus has no next one, and the share of the previous one towards the
    // edge is what has to be replaced.
    findVisualNeighbours(buffer, s.lineStart, c, a, c, &previous, &next);
    const Neighbour p = neighbourAttributes(buffer, previous);
    const Neighbour n = neighbourAttributes(buffer, next);
    bool skipRightShare = false;
    if (previous >= 0) {
        // With equal class, size and right tracking, the share taken back from the previous
        // cluster equals the one the new cluster would add towards next. Both are then left out,
        // which gives the same sum with two fewer calls; skipRightShare carries this to the end of
        // the function.
        const bool same = p.trackingRight == trackingRight && p.spacingClass == spacingClass && p.size == size;
        if (!same)
            addGapShare(b, s, p.spacingClass, n.spacingClass, 0, -p.size, -p.trackingRight, p.size);
        addGapShare(b, s, p.spacingClass, spacingClass, 0, p.size, p.trackingRight, p.size);
        skipRightShare = same;
    }
    // The new cluster can land to the left of one already measured, as in right-to-left runs. That
    // one's left share then faces the new cluster instead of the previous one.
    if (next >= 0) {
        addGapShare(b, s, n.spacingClass, p.spacingClass, 1, -n.size, -n.trackingLeft, n.size);
        const int32_t trackingAmount = queryClientOption(buffer->client(), 2) == 1 ? p.size : n.size;
        addGapShare(b, s, n.spacingClass, spacingClass, 1, n.size, n.trackingLeft, trackingAmount);
    }
    addGapShare(b, s, spacingClass, p.spacingClass, 1, size, trackingLeft, size);
    if (!skipRightShare)
        addGapShare(b, s, spacingClass, n.spacingClass, 0, size, trackingRight, size);
}

void setTabWidth(LayoutBuffer* buffer, int32_t tab, int32_t width)
{
    buffer->setPosition(tab, 0, 0, width, 0);
    buffer->setExtents(tab, 0, width);
}

int32_t decimalSideOf(const LayoutBuffer* buffer, int32_t i)
{
    return int32_t((buffer->element(i).flags & kDecimalSideMask) >> kDecimalSideShift);
}

// Adds cluster a to c - 1 to the measure. Runs have to come in text order, because the gaps are
// corrected against what is already measured and pendingStart moves on to c.
void measureRun(const Breaker& b, LineState& s, int32_t a, int32_t c)
{
    LayoutBuffer* buffer = b.buffer;
    const int32_t spacingClass = spacingClassOf(buffer, a);
    // Taken before the gaps are added, so that they too count as text that eats into a tab.
    const int32_t before = naturalWidth(s.measure);
    if (s.measurePairs)
        measurePairs(b, s, a, c, spacingClass);
    const int32_t advances = advanceSum(buffer, a, c);
    // A class with a record can stretch or shrink by it; without one the advances are fixed.
    if (const SpacingRecord* record = b.classRecord(spacingClass)) {
        addSpacing(s.measure, record, advances);
        addPlainLastResort(s, record, advances);
    } else
        addFixedWidth(s.measure, advances);
    s.pendingStart = c;
    if (s.pendingEnd < c)
        s.pendingEnd = c;
    if (s.tabAlignment == 0)
        return;
    // Text after a centre, decimal or end tab eats into the tab's width.
    const int32_t added = naturalWidth(s.measure) - before;
    // What is taken from the tab is also taken from the measure, so the line does not grow while
    // the tab has width left. An end tab with 1000 left followed by 300 of text drops to 700 and
    // the line stays as wide; 900 more takes the last 700 and the line grows by 200.
    const int32_t r = s.tabRemaining;
    int32_t take = 0;
    if (s.tabAlignment == kTabCentre)
        take = added / 2;
    else if (s.tabAlignment == kTabEnd)
        take = added;
    else if (s.tabAlignment == kTabDecimal)
        take = decimalSideOf(buffer, a) == 1 ? added : decimalSideOf(buffer, a) == 2 ? added / 2 : 0;
    take = take < r ? take : r;
    s.tabRemaining = r - take;
    setTabWidth(buffer, s.tabIndex, s.tabRemaining);
    addFixedWidth(s.measure, -take);
}

// Hanging clusters turn out to lie inside the line and are measured after all. measureRun moves
// pendingStart, which ends the loop.
void measurePending(const Breaker& b, LineState& s)
{
    while (s.pendingStart < s.pendingEnd)
        measureRun(b, s, s.pendingStart, b.buffer->nextClusterStart(s.pendingStart, s.pendingEnd));
}

void setDecimalSide(LayoutBuffer* buffer, int32_t i, int32_t side)
{
    uint32_t& flags = buffer->element(i).flags;
    // The old side is cleared first, since an earlier pass may have left one in the flags.
    flags = (flags & ~kDecimalSideMask) | (uint32_t(side) << kDecimalSideShift);
}

// Marks which side of the decimal token each element after the tab lies on;
// false when the line has no token.
bool alignDecimalToken(const Breaker& b, const LineState& s, const TabStop& stop, int32_t c, int32_t end)
{
    LayoutBuffer* buffer = b.buffer;
    if (!b.decimal)
        return false;
    // The search runs to the end of the range, not of the line, because the line's end is not
    // known while its tab is being placed.
    int32_t token = -1;
    for (int32_t k = c; k < end; k = buffer->nextClusterStart(k, end)) {
        if (b.decimal->isDecimalToken(b.decimal, textOffsetAt(buffer, k), stop.token, stop.tokenLength)) {
            token = k;
            break;
        }
    }
    if (token < 0)
        return false;
    // The token gives up half its width, which puts its middle on the tab stop while the tab has
    // enough width left.
    setDecimalSide(buffer, token, 2);
    int32_t lowest = buffer->effectiveLevel(token);
    for (int32_t i = token - 1; i >= c; --i) {
        // The lowest level between an element and the token decides which of them comes first
        // visually. In a left-to-right line at level 0, text before the token gives -1 here, which
        // is odd, so side 1: it takes its whole width from the tab.
        lowest = buffer->effectiveLevel(i) < lowest ? buffer->effectiveLevel(i) : lowest;
        setDecimalSide(buffer, i, ((s.direction - lowest - 1) & 1) ? 1 : 0);
    }
    lowest = buffer->effectiveLevel(token);
    for (int32_t i = token + 1; i < end; ++i) {
        lowest = buffer->effectiveLevel(i) < lowest ? buffer->effectiveLevel(i) : lowest;
        // Text after the token at level 0 gives 0 and takes nothing from the tab. At level 1 in
        // the same line it is reversed to the other side of the token, gives 1 and takes its whole
        // width.
        const int32_t o = lowest - s.direction;
        setDecimalSide(buffer, i, o > 0 && (o & 1) ? 1 : 0);
    }
    return true;
}

void placeTab(const Breaker& b, LineState& s, int32_t a, int32_t c, int32_t end)
{
    LayoutBuffer* buffer = b.buffer;
    // Hanging clusters before a tab are inside the line, so they must be in the measure before the
    // tab's start is read from it.
    measurePending(b, s);
    // The tab may still hold the width of an earlier pass or break; without this it would be
    // measured as text.
    buffer->setPosition(a, 0, 0, 0, 0);
    measureRun(b, s, a, c);
    const int32_t w = naturalWidth(s.measure);
    TabStop stop{};
    s.hasTab = 1;
    s.tabIndex = a;
    if (b.tabs->nextTabStop(b.tabs, w, &stop) && stop.position <= b.width) {
        s.tabAlignment = stop.alignment;
        s.tabRemaining = stop.position - w;
    } else {
        // No stop within reach: the tab takes the rest and the line may end after it.
        s.tabAlignment = kTabStart;
        s.tabRemaining = b.width - w;
        uint64_t& boundary = buffer->boundary(c);
        // This changes the buffer, so the break stays allowed for a second pass and for
        // breakKindAt. A required break keeps its status.
        if (breakStatusAt(buffer, c) == kBreakProhibited)
            boundary = (boundary & ~boundary_bits::kBreakMask) | (uint64_t(kBreakAllowed) << boundary_bits::kBreakShift);
        // The line may already be full or overfull here; the remainder becomes one layout unit or
        // zero, not a negative width.
        if (s.tabRemaining < 1)
            s.tabRemaining = b.tabs->tinyTabGetsPixel(b.tabs, s.tabRemaining) ? kLayoutUnit : 0;
    }
    addFixedWidth(s.measure, s.tabRemaining);
    // What was gathered before the tab no longer takes part in justifying, so that text in front
    // of it stays put. writeSpacing matches this by treating elements up to tabIndex as fixed, and
    // the plain last resort must be reset along with the measure.
    clearAdjustments(s.measure);
    s.plainLastResortLevel = kNoLastResort;
    s.plainLastResortSum = 0;
    setTabWidth(buffer, a, s.tabRemaining);
    // A start tab has its final width, and alignment 0 keeps measureRun from shrinking it. A
    // decimal tab without its token acts as an end tab.
    if (s.tabAlignment == kTabStart)
        s.tabAlignment = 0;
    else if (s.tabAlignment == kTabDecimal && !alignDecimalToken(b, s, stop, c, end))
        s.tabAlignment = kTabEnd;
}

int32_t advanceOverRun(const Breaker& b, int32_t a, int32_t end, LineState& s)
{
    const int32_t c = b.buffer->nextClusterStart(a, end);
    const int32_t d = spacingClassOf(b.buffer, a);
    if (d != kTabClass) {
        if (b.isHanging(d)) {
            s.pendingEnd = c;
        } else {
            measurePending(b, s);
            measureRun(b, s, a, c);
        }
    } else if (b.tabs) {
        placeTab(b, s, a, c, end);
    }
    return c;
}

// Owns state.measure, but has no destructor and copies as a plain struct. Handing one over means
// copying it and then blanking or abandoning the source, or the measure is destroyed twice.
struct Candidate {
    bool present = false;
    int32_t index = 0;
    LineState state;
};

// Also runs on candidates that were never filled, so destroyLineMeasure has to accept null. The
// reset makes a second drop harmless.
void dropCandidate(Candidate& c)
{
    destroyLineMeasure(c.state.measure);
    c = Candidate{};
}

void keepCandidate(Candidate& target, const LineState& s, int32_t index)
{
    // The target's own measure is reused and must be assigned before the state is overwritten,
    // which would lose the pointer. When no measure comes back, the candidate counts as absent.
    LineMeasure* measure = assignLineMeasure(target.state.measure, s.measure);
    target.state = s;
    target.state.measure = measure;
    target.index = index;
    target.present = measure != nullptr;
}

// Its destructor lets breakLine return from any point without freeing these three. A candidate
// moved out of the pass is no longer covered.
struct Pass {
    Candidate emergency;
    Candidate lastAllowed;
    Candidate overflow;
    ~Pass()
    {
        dropCandidate(emergency);
        dropCandidate(lastAllowed);
        dropCandidate(overflow);
    }
};

LineState freshLine(LayoutBuffer* buffer, int32_t start, int32_t end, bool pairs)
{
    LineState s;
    s.direction = start < end ? directionOf(buffer, start) : 0;
    s.lineStart = start;
    // One before the line, so that no element counts as lying at or before a tab until placeTab
    // sets a real index.
    s.tabIndex = start - 1;
    s.pendingStart = s.pendingEnd = start;
    s.measurePairs = pairs ? 1 : 0;
    // The caller owns this measure; it is null when creation failed.
    s.measure = createLineMeasure(buffer->client(), buffer->errorWord());
    return s;
}

bool measureFailed(const Breaker& b, const LineMeasure* m)
{
    // Carries an error from the measure over to the buffer, where callers look for it. An error
    // already in the buffer also counts as failure.
    if (m->error != 0)
        b.buffer->recordError(m->error);
    return b.buffer->error() != 0;
}

// The measuring pass: the last allowed break that fits, the first that does
// not, and the emergency break inside an overlong word.
bool measureLine(const Breaker& b, int32_t start, int32_t end, bool fitSomething, bool pairs, Pass& pass)
{
    LayoutBuffer* buffer = b.buffer;
    LineState s = freshLine(buffer, start, end, pairs);
    if (!s.measure)
        return false;
    bool seenAllowed = false;
    for (int32_t a = start; a < end;) {
        a = advanceOverRun(b, a, end, s);
        if (measureFailed(b, s.measure))
            break;
        const uint32_t g = breakStatusAt(buffer, a);
        s.breakStatus = int32_t(g);
        // Lines break between characters, not inside them. Once an allowed break has fitted,
        // positions with status 1 are of no more use, as they could serve as emergency breaks
        // only.
        const bool candidate = (buffer->boundary(a) & boundary_bits::kCharacterStart) && (!seenAllowed || g != 1);
        if (!candidate)
            continue;
        const int32_t natural = naturalWidth(s.measure);
        // Later positions that fit replace earlier ones: at width 1000, clusters of 400 measure
        // 400, 800, 1200 and the one at 800 is kept. With fitSomething the first position is kept
        // even when too wide, so the line gets at least one character.
        if (!seenAllowed && b.width != kUnlimitedWidth &&
            ((fitSomething && !pass.emergency.present) || natural <= b.width)) {
            s.realBreak = g != kBreakProhibited ? 1 : 0;
            keepCandidate(pass.emergency, s, a);
        }
        if (g != kBreakProhibited) {
            s.realBreak = 1;
            // The first overflowing break ends the walk. It is kept because the rules may prefer
            // squeezing the line to stretching a shorter one.
            if (natural > b.width) {
                keepCandidate(pass.overflow, s, a);
                break;
            }
            keepCandidate(pass.lastAllowed, s, a);
            seenAllowed = true;
        }
        if (g == kBreakRequired)
            break;
    }
    // The measure has to be read before it is destroyed.
    const bool ok = !measureFailed(b, s.measure);
    destroyLineMeasure(s.measure);
    return ok && buffer->error() == 0;
}

// first and second point into the pass; second may be absent.
void pickCandidates(Pass& pass, Candidate*& first, Candidate*& second)
{
    first = &pass.lastAllowed;
    second = &pass.overflow;
    if (!pass.emergency.present)
        return;
    // An allowed break that fits makes the emergency one unnecessary.
    if (pass.lastAllowed.present)
        return;
    // The emergency break helps only if it is narrower than the overflowing one. At 800 against
    // 1200 it goes first with the overflow as its rival; if a single cluster of 1500 is both, the
    // overflow is used alone, as it is a real break.
    if (!pass.overflow.present ||
        naturalWidth(pass.emergency.state.measure) < naturalWidth(pass.overflow.state.measure)) {
        first = &pass.emergency;
        return;
    }
    first = &pass.overflow;
    second = nullptr;
}

// Empties a pass so that it can be measured into again. measureLine relies on this: a leftover
// emergency candidate would stop fitSomething from keeping the first position.
void dropPass(Pass& pass)
{
    dropCandidate(pass.emergency);
    dropCandidate(pass.lastAllowed);
    dropCandidate(pass.overflow);
}

template <typename Visit>
void eachCandidate(Pass& pass, Visit visit)
{
    for (Candidate* c : {&pass.emergency, &pass.lastAllowed, &pass.overflow}) {
        if (c->present)
            visit(*c);
    }
}

// An absent candidate has no say, so a pass without candidates gives true.
bool gapsOnlyAddedLastResort(Pass& pass)
{
    bool only = true;
    eachCandidate(pass, [&](Candidate& c) { only = only && c.state.gapsOnlyLastResort != 0; });
    return only;
}

// Turns the candidates' measures into those without the gaps, and back.
void swapPlainLastResort(Pass& pass)
{
    // Exchanging these two fields is enough because it is done after gapsOnlyAddedLastResort has
    // held. A second call restores the measures with their gaps.
    eachCandidate(pass, [](Candidate& c) {
        std::swap(c.state.measure->lastResortLevel, c.state.plainLastResortLevel);
        std::swap(c.state.measure->lastResortSum, c.state.plainLastResortSum);
    });
}

void forgetGaps(Pass& pass)
{
    // tryHyphenation measures on from a candidate's state and would otherwise add gaps to a
    // measure now read without them.
    eachCandidate(pass, [](Candidate& c) { c.state.measurePairs = 0; });
}

// A line whose first clusters have no class with a last resort (no spaces)
// will most likely want its gaps measured, and is measured with them at once.
bool gapsLikelyMeasured(const Breaker& b, int32_t start, int32_t end)
{
    // A guess from at most 64 elements. breakLine checks what the gaps really added and measures
    // again without them if it was more than a last resort.
    constexpr int32_t kReach = 64;
    const int32_t reach = end - start > kReach ? start + kReach : end;
    for (int32_t i = start; i < reach; ++i) {
        const SpacingRecord* record = b.classRecord(spacingClassOf(b.buffer, i));
        if (record && record->lastResortLevel != -1)
            return false;
    }
    return true;
}

// The two partial modes differ at the end of the range: kAllButLast leaves that line alone, while
// kAllButMandatoryBreak still justifies it unless a required break ends it. kUnjustified gives
// false.
bool isJustified(int32_t mode, bool atRangeEnd, bool atMandatoryBreak)
{
    return mode == kAllIncludingLast || (mode == kAllButLast && !atRangeEnd) ||
           (mode == kAllButMandatoryBreak && !atMandatoryBreak);
}

bool needsPairPass(const Breaker& b, int32_t mode, const Candidate* first, const Candidate* second, int32_t end)
{
    const auto acceptable = [&](const Candidate* c) {
        return c && c->present && b.ops().isLineAcceptable(b.rules, c->state.measure);
    };
    // With two candidates the rules will have to compare them, and the gaps can sway that. A lone
    // candidate needs its gaps only if its line will be justified.
    if (second && second->present)
        return mode != kUnjustified && (acceptable(first) || acceptable(second));
    return acceptable(first) &&
           isJustified(mode, first->index == end, breakStatusAt(b.buffer, first->index) == kBreakRequired);
}

// Tries the hyphenated forms of the overflowing word; the kept one stays in
// the buffer. False after an error.
bool tryHyphenation(const Breaker& b, Hyphenator* hyphenator, Candidate& chosen, int32_t overflowIndex, int32_t& end)
{
    // The word runs from the chosen break to the overflowing one. A form that wins becomes chosen,
    // and end follows the change in element count.
    LayoutBuffer* buffer = b.buffer;
    int32_t* error = buffer->errorWord();
    const int32_t u = chosen.index;
    HyphenationIterator* it =
        hyphenator->beginHyphenation(hyphenator, error, textOffsetAt(buffer, u), textOffsetAt(buffer, overflowIndex));
    if (buffer->error() != 0)
        return false;
    // No iterator means nothing to hyphenate, which is not an error.
    if (!it)
        return true;
    int32_t wordEnd = overflowIndex;
    while (buffer->error() == 0 && it->hasNextHyphenation(it, error)) {
        Candidate trial;
        keepCandidate(trial, chosen.state, u);
        it->nextHyphenation(it, error);
        int32_t formStart = 0, formEnd = 0;
        LayoutBuffer* form = buffer->error() == 0 ? it->hyphenatedForm(it, error, &formStart, &formEnd) : nullptr;
        if (!form || !trial.present) {
            dropCandidate(trial);
            break;
        }
        // Replaced elements are kept with element u, so a rejected form can be undone below. If a
        // word at 20 to 29 gets a form of 6 elements, the change is -4: the word now ends at 26,
        // and an end of 100 becomes 96.
        const int32_t change = replaceRange(buffer, u, wordEnd, form, formStart, formEnd);
        it->releaseHyphenatedForm(it, error, form);
        const int32_t newWordEnd = wordEnd + change;
        const int32_t newEnd = end + change;
        trial.state.pendingEnd = u;
        int32_t a = u;
        // Measures the form up to its first usable break, or to the end of the range if it has
        // none.
        while (a < newEnd && buffer->error() == 0) {
            a = advanceOverRun(b, a, newEnd, trial.state);
            if (breakStatusAt(buffer, a) != kBreakProhibited)
                break;
        }
        if (measureFailed(b, trial.state.measure)) {
            dropCandidate(trial);
            break;
        }
        int32_t choice = 0, level = 0;
        b.ops().chooseBreak(b.rules, trial.state.measure, trial.state.pendingEnd, chosen.state.measure,
                            chosen.state.pendingEnd, b.width, buffer, &choice, &level);
        // Choice 1 means the hyphenated line. An emergency break inside the word also gives way to
        // any form that fits, whatever the rules answered.
        if (choice == 1 || (!chosen.state.realBreak && fitsWidth(trial.state.measure, b.width))) {
            trial.state.hyphenated = 1;
            trial.state.countChange = newWordEnd - overflowIndex;
            // The old choice is freed before the plain copy overwrites its pointer. trial is not
            // dropped after this, since chosen now owns its measure.
            dropCandidate(chosen);
            chosen = trial;
            chosen.index = a;
            wordEnd = newWordEnd;
            end = newEnd;
        } else {
            dropCandidate(trial);
            // Puts the replaced elements back, so wordEnd and end remain right for the next form.
            restoreReplacement(buffer, u, false);
        }
    }
    // The breaks in the loop lead here too, so an iterator once begun is ended on failure as well.
    hyphenator->endHyphenation(hyphenator, error, it);
    return buffer->error() == 0;
}

// The justified width of one record and amount, kept for the next gap: the
// gaps of a line mostly repeat both, and the last resort's share divides.
struct GapWidth {
    const LineJustification* justification;
    const SpacingRecord* record = nullptr;
    int32_t amount = 0;
    bool fixed = false;
    int32_t width = 0;

    int32_t operator()(const SpacingRecord* r, int32_t a, bool f)
    {
        if (!r)
            return 0;
        // The stored record starts as null and null is answered above, so the first real record
        // cannot match by accident.
        if (r != record || a != amount || f != fixed) {
            record = r;
            amount = a;
            fixed = f;
            width = justifiedWidth(justification, r, a, f);
        }
        return width;
    }
};

void writeSpacing(const Breaker& b, const LineState& s, const LineJustification& justification, int32_t contentEnd)
{
    LayoutBuffer* buffer = b.buffer;
    // Separate caches, because the leading and trailing gaps alternate and would keep evicting
    // each other.
    GapWidth leading{&justification};
    GapWidth trailingGap{&justification};
    for (int32_t k = s.lineStart; k < contentEnd;) {
        const int32_t c = buffer->nextClusterStart(k, contentEnd);
        const int32_t spacingClass = spacingClassOf(buffer, k);
        // A tab's width was set while measuring and takes no spacing.
        if (spacingClass == kTabClass) {
            k = c;
            continue;
        }
        // Text up to the last tab keeps its natural spacing; stretching it would push the tab off
        // its stop.
        const bool fixed = k <= s.tabIndex;
        const int32_t size = buffer->element(k).fontSize;
        int32_t before = 0, trailing = 0;
        if (s.measurePairs) {
            int32_t previous = -1, next = -1;
            // The whole line is known now, so neighbours are looked up to contentEnd rather than
            // to the cluster's own end as in measurePairs.
            findVisualNeighbours(buffer, s.lineStart, contentEnd, k, c, &previous, &next);
            const int32_t pc = neighbourAttributes(buffer, previous).spacingClass;
            const int32_t nc = neighbourAttributes(buffer, next).spacingClass;
            // No tracking adds nothing, whether or not it would apply.
            const ElementPlacement& place = buffer->placement(k);
            before = leading(b.pairRecord(spacingClass, pc, 1), size, fixed);
            if (place.trackingLeft != 0 && b.ops().pairTrackingApplies(b.rules, spacingClass, pc, 1))
                before += fixedMul11(place.trackingLeft, size);
            trailing = trailingGap(b.pairRecord(spacingClass, nc, 0), size, fixed);
            if (place.trackingRight != 0 && b.ops().pairTrackingApplies(b.rules, spacingClass, nc, 0))
                trailing += fixedMul11(place.trackingRight, size);
        }
        buffer->element(k).spaceBefore = before;
        const int32_t advances = advanceSum(buffer, k, c);
        const SpacingRecord* record = b.classRecord(spacingClass);
        // Space goes before the first element of a cluster and after its last, so clusters are not
        // pulled apart. A space advancing 500, justified to 650, with a trailing gap of 20 gets 20
        // + 650 - 500 = 170 after it.
        buffer->element(c - 1).spaceAfter =
            record ? trailing + justifiedWidth(&justification, record, advances, fixed) - advances : trailing;
        k = c;
    }
}

void markLineStart(LayoutBuffer* buffer, int32_t start, int32_t lineBreak)
{
    // Clears line starts left by an earlier, narrower break: if a line from 0 once ended at 6 and
    // now ends at 10, the mark at 6 goes. The mark at start itself is not touched.
    for (int32_t i = start + 1; i < lineBreak; ++i)
        buffer->boundary(i) &= ~boundary_bits::kLineStart;
    buffer->boundary(lineBreak) |= boundary_bits::kLineStart;
}

void breakGroups(const Breaker& b, int32_t start, int32_t contentEnd, Hyphenator* hyphenator)
{
    // The mode is held by the shared rule set, and breakLine reads it on entry. It has to be put
    // back, or the lines that follow would come out unjustified.
    const int32_t saved = getLineJustification(b.rules);
    setLineJustification(b.rules, kUnjustified);
    for (int32_t i = start; i < contentEnd; ++i) {
        LayoutBuffer* sub = b.buffer->subBuffer(i);
        if (!sub)
            continue;
        LineBreakResult scratch{};
        // Run for the spacing it writes into the group's own buffer; the result is discarded.
        // Groups inside groups are reached because breakLine calls breakGroups in turn.
        breakLine(sub, 0, sub->count(), kUnlimitedWidth, true, 0, b.rules, b.tabs, b.decimal, hyphenator, &scratch);
    }
    setLineJustification(b.rules, saved);
}

} // namespace

// Returns end adjusted for elements added or removed by restoring and hyphenating; the caller has
// to go on with that value. The returns on failure leave result unwritten, so check the buffer's
// error before reading it.
int32_t breakLine(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t width, bool fitSomething, int32_t,
                  JustifierRules* rules, TabStopSource* tabs, DecimalTokenTest* decimal, Hyphenator* hyphenator,
                  LineBreakResult* result)
{
    if (buffer->error() != 0)
        return end;
    const Breaker b{buffer, rules, tabs, decimal, width};
    const int32_t mode = getLineJustification(rules);
    // Gaps are measured from the start unless the rules call them optional and the buffer has no
    // tracking.
    bool pairs = !(b.ops().pairMeasureOptional(rules) && !buffer->tracking());
    // Undoes hyphenated forms kept by an earlier break from start on, so the original words are
    // measured. This shifts end and must come before any pass.
    end += restoreReplacementsFrom(buffer, start);
    if (buffer->error() != 0)
        return end;

    Pass first;
    Pass second;
    Pass* pass = &first;
    Candidate* one = nullptr;
    Candidate* two = nullptr;
    bool measured = false;
    if (!pairs && gapsLikelyMeasured(b, start, end)) {
        // One pass with the gaps, read as the pass without them when the
        // gaps gave the measure nothing but their last resort.
        if (!measureLine(b, start, end, fitSomething, true, second))
            return end;
        if (gapsOnlyAddedLastResort(second)) {
            swapPlainLastResort(second);
            pickCandidates(second, one, two);
            pass = &second;
            measured = true;
            // If the gaps are needed after all, swapping back yields the measure that includes
            // them without a second walk.
            if (needsPairPass(b, mode, one, two, end)) {
                swapPlainLastResort(second);
                pairs = true;
            } else {
                forgetGaps(second);
            }
        } else {
            dropPass(second);
        }
    }
    if (!measured) {
        if (!measureLine(b, start, end, fitSomething, pairs, first))
            return end;
        pickCandidates(first, one, two);
        if (!pairs && needsPairPass(b, mode, one, two, end)) {
            pairs = true;
            pass = &second;
            if (!measureLine(b, start, end, fitSomething, true, second))
                return end;
            // Picked anew, because gaps can change the widths and thus which breaks fit.
            pickCandidates(second, one, two);
        }
    }

    // Not covered by the passes' destructors: each way out once it is filled has to drop it.
    Candidate chosen;
    const bool haveSecond = two && two->present;
    if (one->present) {
        int32_t choice = 1, level = 0;
        if (mode != kUnjustified && haveSecond)
            b.ops().chooseBreak(rules, one->state.measure, one->index, two->state.measure, two->index, width, buffer,
                                &choice, &level);
        // The source is blanked on the next line so that its pass does not destroy the measure
        // chosen now owns.
        chosen = choice == 1 ? *one : *two;
        (choice == 1 ? *one : *two) = Candidate{};
    }
    if (!chosen.present) {
        // An empty line: nothing fits and nothing may be forced in.
        *result = LineBreakResult{start, start, 0, 0, 0, 0};
        return end;
    }
    // Hyphenation makes sense only if a word overflowed and the line was broken before its end.
    if (hyphenator && pass->overflow.present && chosen.index < pass->overflow.index &&
        !tryHyphenation(b, hyphenator, chosen, pass->overflow.index, end)) {
        dropCandidate(chosen);
        return end;
    }

    // Refers into chosen, so it must not be used after dropCandidate below.
    const LineState& s = chosen.state;
    const int32_t lineBreak = chosen.index;
    // Leaves out hanging clusters at the end: with 12 elements of which the last two hang, the
    // break is at 12 and the content ends at 10.
    const int32_t contentEnd = s.pendingStart;
    markLineStart(buffer, start, lineBreak);
    const int32_t natural = naturalWidth(s.measure);
    const bool justified =
        isJustified(mode, lineBreak == end, breakStatusAt(buffer, lineBreak) == kBreakRequired);
    LineJustification justification;
    // An unjustified line keeps its natural width but is squeezed towards width if longer: at
    // width 1000, a natural 800 stays 800 and 1200 aims for 1000.
    const int32_t target = justified ? width : (natural < width ? natural : width);
    const int32_t finalWidth = justifyToWidth(s.measure, target, &justification);
    LineState spacingState = s;
    // The copy shares chosen's measure and must not be destroyed. Its flag follows the final
    // decision on gaps, so the spacing written matches what was measured.
    spacingState.measurePairs = pairs ? 1 : 0;
    writeSpacing(b, spacingState, justification, contentEnd);
    // Measuring went on past the chosen break and may have shrunk the tab further in the buffer;
    // this writes back the width it had at that break.
    if (s.tabAlignment != 0)
        setTabWidth(buffer, s.tabIndex, s.tabRemaining);
    *result = LineBreakResult{contentEnd, lineBreak, natural, finalWidth, s.hasTab, s.hyphenated};
    dropCandidate(chosen);
    breakGroups(b, start, contentEnd, hyphenator);
    // A kept hyphenated form has already moved the end by its count change.
    return end;
}

// The break after a tab that found no stop reads as regular, since placeTab has changed its status
// from prohibited to allowed.
int32_t breakKindAt(const LayoutBuffer* buffer, int32_t unit)
{
    return breakStatusAt(buffer, unit) == kBreakProhibited ? kBreakKindEmergency : kBreakKindRegular;
}

void baselinePositions(int32_t* error, const FontObject* font, int32_t size, int32_t reference, int32_t axis,
                       int32_t positions[6])
{
    // Both sides of the division are shifted by 11, which leaves value * size / unitsPerEm: a
    // baseline of -200 at size 20 with 1000 units gives -4. The shift goes through an unsigned
    // type because value may be negative.
    const int32_t unitsPerEm = int32_t(font->unitsPerEm << 11);
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t value = getBaseline(error, font, i, axis);
        positions[i] = value == 0 ? 0 : fixedMulDiv(int32_t(uint32_t(value) << 11), size, unitsPerEm);
    }
    // Copied before the loop, which turns the reference's own entry into 0. A reference outside 0
    // to 5 leaves the positions unshifted.
    const int32_t origin = reference >= 0 && reference < 6 ? positions[reference] : 0;
    for (int32_t i = 0; i < 6; ++i)
        positions[i] -= origin;
}

} // namespace fontengine
