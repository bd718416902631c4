/*
 * Adds up how wide a line is at rest and how far it can stretch or shrink, then finds where a
 * target width lands on a scale of priorities. Spacing records put capacity into the stretch and
 * shrink lists, which insertSpanCapacity keeps running from 0 without gaps. resolveLineMeasure
 * walks one of the lists and fills a LineJustification, from which justifiedWidth later gets the
 * width of a single space or gap. A failed allocation is latched in an error word and can leave a
 * list incomplete, so that word has to be checked before the widths are relied on.
 */
#include "player/text/fontengine/layout/LineMeasure.h"

#include <cstdlib>

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {
namespace {

constexpr ErrorModule kLineMeasureModule = ErrorModule(70);
constexpr int32_t kMeasureFailed = makeErrorCode(0x0065, kLineMeasureModule, ErrorKind::kAllocation);
constexpr int32_t kCopyNodeFailed = makeErrorCode(0x0093, kLineMeasureModule, ErrorKind::kAllocation);
constexpr int32_t kNodeFailed = makeErrorCode(0x0122, kLineMeasureModule, ErrorKind::kAllocation);
constexpr int32_t kGapNodeFailed = makeErrorCode(0x012B, kLineMeasureModule, ErrorKind::kAllocation);
constexpr int32_t kSplitFailed = makeErrorCode(0x00FE, kLineMeasureModule, ErrorKind::kAllocation);

// Equals one in the 11-bit fixed point used here, so a distance into a priority is also the
// fraction of it that has been used; widthPerUnit depends on this.
constexpr int32_t kPriorityLength = 2048;

MeasureSpan* newSpan(LineMeasure* measure, int32_t length, int32_t capacity, MeasureSpan* next, int32_t failure)
{
    MeasureSpan* span = constructInClientMemory<MeasureSpan>(measure->client, MeasureSpan{length, capacity, next});
    if (!span)
        latchError(&measure->error, failure);
    return span;
}

// Takes the head by reference and leaves it null, so the owner can build a new list on it at once.
void freeSpans(FontEngineClientCallbacks* client, MeasureSpan*& list)
{
    while (list) {
        MeasureSpan* next = list->next;
        client->free(client, list);
        list = next;
    }
}

// Cuts a span at an offset into it; the capacity divides in proportion.
MeasureSpan* splitSpan(LineMeasure* measure, MeasureSpan* span, int32_t offset)
{
    // A span of length 4096 and capacity 100 cut at 1024 keeps 25 and passes on 75. The rest gets
    // the difference, so rounding loses no capacity.
    const int32_t firstCapacity = fixedMulDiv(span->capacity, offset, span->length);
    MeasureSpan* rest =
        newSpan(measure, span->length - offset, span->capacity - firstCapacity, span->next, kSplitFailed);
    // The span is untouched until the new node exists, so a failure leaves the list whole.
    if (!rest)
        return nullptr;
    span->length = offset;
    span->capacity = firstCapacity;
    span->next = rest;
    return span;
}

// Makes the target list as long as the source's and copies its values,
// reusing the nodes it has.
void copySpans(FontEngineClientCallbacks* client, MeasureSpan** target, const MeasureSpan* source, int32_t* error)
{
    while (source) {
        if (!*target) {
            *target = constructInClientMemory<MeasureSpan>(client, MeasureSpan{0, 0, nullptr});
            if (!*target) {
                latchError(error, kCopyNodeFailed);
                return;
            }
        }
        (*target)->length = source->length;
        (*target)->capacity = source->capacity;
        target = &(*target)->next;
        source = source->next;
    }
    // The source has ended, so the nodes the target has beyond it are surplus; this also ends the
    // target list with null.
    freeSpans(client, *target);
}

// The target keeps its own client and error word. Its nodes must come from its own client, which
// later frees them.
void copyMeasureInto(LineMeasure* target, const LineMeasure* source, int32_t* error)
{
    target->naturalWidth = source->naturalWidth;
    target->lastResortLevel = source->lastResortLevel;
    target->lastResortSum = source->lastResortSum;
    copySpans(target->client, &target->stretch, source->stretch, error);
    copySpans(target->client, &target->shrink, source->shrink, error);
}

// The priority a position on the scale falls in, the half-way rounding
// placing a node's start in the level it opens.
int32_t priorityAt(int32_t position) { return (position + kPriorityLength / 2) / kPriorityLength; }

struct ListWalk {
    int32_t position;  // distance walked along the scale, never negative
    int32_t remaining; // width still to find
};

// Walks a list until the remaining width is covered; false when it is not.
// Capacity is only taken whole or in part, so what remains never goes below 0.
bool walkCapacity(const MeasureSpan* span, bool skipOddLevels, ListWalk& walk)
{
    for (; span; span = span->next) {
        // An odd priority gives nothing but still takes up its length, so the positions of later
        // priorities stay the same.
        if (skipOddLevels && (priorityAt(walk.position) & 1)) {
            walk.position += span->length;
            continue;
        }
        // What remains is never negative, so a span of capacity 0 fails this test and is never
        // divided by. An exact match is taken whole below.
        if (walk.remaining < span->capacity) {
            walk.position += fixedMulDiv(span->length, walk.remaining, span->capacity);
            walk.remaining = 0;
            return true;
        }
        walk.position += span->length;
        walk.remaining -= span->capacity;
    }
    return walk.remaining == 0;
}

// Natural width 1000 against 900 with one shrink span of length 2048 and capacity 200 gives
// position -1024 and returns 900. With capacity 60 the position is -2048 and 940 is returned,
// since shrinking has no last resort.
int32_t resolveLineMeasure(const LineMeasure* measure, int32_t width, bool skipOddLevels, LineJustification* result)
{
    *result = LineJustification{measure->client, 0, kNoLastResort, 0, 0, measure->lastResortSum};
    const int32_t natural = measure->naturalWidth;
    if (width == natural)
        return width;
    if (width < natural) {
        ListWalk walk{0, natural - width};
        const bool reached = walkCapacity(measure->shrink, skipOddLevels, walk);
        result->position = -walk.position;
        return reached ? width : width + walk.remaining;
    }
    ListWalk walk{0, width - natural};
    const bool reached = walkCapacity(measure->stretch, skipOddLevels, walk);
    result->position = walk.position;
    if (reached)
        return width;
    // A last resort whose amounts add up to nothing has nothing to give; the
    // line stays narrow rather than take a saturated share.
    if (measure->lastResortLevel == kNoLastResort || measure->lastResortSum <= 0)
        return width - walk.remaining;
    result->lastResortLevel = measure->lastResortLevel;
    // With 300 left to find and a sum of 4096, the share is 150, in 2048ths of each unit of
    // amount.
    result->lastResortShare = fixedDiv11(walk.remaining, measure->lastResortSum);
    result->lastResortTotal = walk.remaining;
    return width;
}

bool skipsOddLevels(const LineMeasure* measure) { return queryClientOption(measure->client, 0) == 1; }

// Width per unit of a record at a distance along one direction of the scale,
// between its resting and its limit value.
int32_t widthPerUnit(int32_t distance, int32_t priority, int32_t rest, int32_t limit)
{
    // At rest 512, limit 1024 and priority 0, a distance of 1024 is half the priority and gives
    // 768.
    const int32_t start = priority * kPriorityLength;
    if (distance <= start)
        return rest;
    if (distance >= start + kPriorityLength)
        return limit;
    return rest + fixedMul11(distance - start, limit - rest);
}

} // namespace

LineMeasure* createLineMeasure(FontEngineClientCallbacks* client, int32_t* error)
{
    LineMeasure* measure =
        constructInClientMemory<LineMeasure>(client, LineMeasure{client, 0, 0, nullptr, nullptr, kNoLastResort, 0});
    if (!measure)
        latchError(error, kMeasureFailed);
    return measure;
}

void destroyLineMeasure(LineMeasure* measure)
{
    if (!measure)
        return;
    FontEngineClientCallbacks* client = measure->client;
    freeSpans(client, measure->stretch);
    freeSpans(client, measure->shrink);
    client->free(client, measure);
}

// The result can be non-null and still lack spans when a node allocation failed, so the source's
// error word decides.
LineMeasure* copyLineMeasure(LineMeasure* measure)
{
    LineMeasure* copy = createLineMeasure(measure->client, &measure->error);
    if (copy)
        copyMeasureInto(copy, measure, &measure->error);
    return copy;
}

LineMeasure* copyLineMeasureInto(LineMeasure* target, LineMeasure* source)
{
    if (!target)
        return copyLineMeasure(source);
    if (target != source)
        copyMeasureInto(target, source, &target->error);
    return target;
}

// The natural width and the error word stay as they are.
void clearAdjustments(LineMeasure* measure)
{
    freeSpans(measure->client, measure->stretch);
    freeSpans(measure->client, measure->shrink);
    measure->lastResortLevel = kNoLastResort;
    measure->lastResortSum = 0;
}

// Adds no natural width; addSpacing has done that. An amount of 4096 with optimum 512, maximum
// 1024 and stretch priority 1 puts 1024 on [2048, 4096).
void addSpacingCapacity(LineMeasure* measure, const SpacingRecord* record, int32_t amount)
{
    if (record->maximum != record->optimum) {
        const int32_t from = record->stretchPriority * kPriorityLength;
        insertSpanCapacity(measure, &measure->stretch, from, from + kPriorityLength,
                           fixedMul11(amount, record->maximum - record->optimum));
    }
    if (record->optimum != record->minimum) {
        const int32_t from = record->shrinkPriority * kPriorityLength;
        insertSpanCapacity(measure, &measure->shrink, from, from + kPriorityLength,
                           fixedMul11(amount, record->optimum - record->minimum));
    }
}

void insertSpanCapacity(LineMeasure* measure, MeasureSpan** list, int32_t from, int32_t to, int32_t capacity)
{
    MeasureSpan** link = list;
    int32_t start = 0;
    while (MeasureSpan* span = *link) {
        const int32_t end = start + span->length;
        if (end <= from) {
            start = end;
            link = &span->next;
            continue;
        }
        // The range opens inside this span, so it is cut there and the next pass starts on the
        // second half.
        if (start < from) {
            if (!splitSpan(measure, span, from - start))
                return;
            start = from;
            link = &span->next;
            continue;
        }
        // The last span takes all that is left, including what rounding kept back from earlier
        // shares.
        if (end == to) {
            span->capacity += capacity;
            return;
        }
        if (end > to) {
            if (splitSpan(measure, span, to - start))
                span->capacity += capacity;
            return;
        }
        // Each share is measured against the range still uncovered: 100 over [0, 4096) gives a
        // first span of 2048 half, and the other 50 goes on with from moved to its end.
        const int32_t share = fixedMulDiv(capacity, span->length, to - from);
        span->capacity += share;
        capacity -= share;
        from = end;
        start = end;
        link = &span->next;
    }
    // The list ends before the range, so an empty span fills the gap; without it the new capacity
    // would sit at too low a priority.
    if (start < from) {
        *link = newSpan(measure, from - start, 0, nullptr, kGapNodeFailed);
        if (!*link)
            return;
        link = &(*link)->next;
    }
    *link = newSpan(measure, to - from, capacity, nullptr, kNodeFailed);
}

// Uses every priority whatever the client option says, so a line that fitsWidth rejects may still
// be shrunk to the width here.
int32_t justifyToWidth(const LineMeasure* measure, int32_t width, LineJustification* result)
{
    return resolveLineMeasure(measure, width, false, result);
}

// A line that stays too narrow also fits; only one that cannot shrink enough does not.
bool fitsWidth(const LineMeasure* measure, int32_t width)
{
    LineJustification result;
    return resolveLineMeasure(measure, width, skipsOddLevels(measure), &result) <= width;
}

// Level 0 means the spans sufficed and the amount is the distance along the scale; a last resort
// reports its level plus one and its share. When the width is missed, the level is kNoLastResort
// and the amount is the shortfall, or kNoLastResort for a line too wide.
int32_t adjustmentNeeded(const LineMeasure* measure, int32_t width, int32_t* level, int32_t* amount)
{
    LineJustification result;
    const int32_t reached = resolveLineMeasure(measure, width, skipsOddLevels(measure), &result);
    if (reached == width) {
        const bool lastResort = result.lastResortLevel != kNoLastResort;
        *level = lastResort ? result.lastResortLevel + 1 : 0;
        *amount = lastResort ? result.lastResortShare : std::abs(result.position);
    } else {
        *level = kNoLastResort;
        *amount = reached < width ? width - reached : kNoLastResort;
    }
    return reached;
}

int32_t justifiedWidth(const LineJustification* result, const SpacingRecord* record, int32_t amount, bool natural)
{
    if (!record)
        return 0;
    if (natural)
        return fixedMul11(amount, record->optimum);
    const int32_t q = result->position;
    if (q < 0)
        return fixedMul11(amount, widthPerUnit(-q, record->shrinkPriority, record->optimum, record->minimum));
    int32_t width = fixedMul11(amount, widthPerUnit(q, record->stretchPriority, record->optimum, record->maximum));
    // The result names a level only when the last resort was needed, so other lines add nothing.
    // An amount of 2048 out of a sum of 6144 takes 100 of a total of 300.
    if (record->lastResortLevel != -1 && record->lastResortLevel == result->lastResortLevel &&
        result->lastResortSum > 0)
        width += fixedMulDiv(amount, result->lastResortTotal, result->lastResortSum);
    return width;
}

} // namespace fontengine
