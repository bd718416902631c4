#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontEngineClientCallbacks.h"

namespace fontengine {

// How much room a space or a gap takes and how far it may give: the three
// widths are 2048ths of the amount the record is applied to. Lower priorities
// give first; a last-resort level of -1 allows no last resort.
struct SpacingRecord {
    int32_t shrinkPriority;
    int32_t minimum;
    int32_t optimum;
    int32_t maximum;
    int32_t stretchPriority;
    int32_t lastResortLevel;
};

constexpr int32_t kNoLastResort = 2147483647;

// A stretch of the priority scale (2048 positions per priority) holding a
// capacity spread evenly over it; a list covers the scale from 0 without gaps.
struct MeasureSpan {
    int32_t length;
    int32_t capacity;
    MeasureSpan* next;
};

struct LineMeasure {
    FontEngineClientCallbacks* client;
    int32_t error;
    int32_t naturalWidth;
    MeasureSpan* stretch;
    MeasureSpan* shrink;
    int32_t lastResortLevel;
    int32_t lastResortSum;
};

// A measure resolved against a width: where on the priority scale it landed
// (negative when shrinking) and what the last resort had to give.
struct LineJustification {
    FontEngineClientCallbacks* client;
    int32_t position;
    int32_t lastResortLevel;
    int32_t lastResortShare;
    int32_t lastResortTotal;
    int32_t lastResortSum;
};

LineMeasure* createLineMeasure(FontEngineClientCallbacks* client, int32_t* error);
void destroyLineMeasure(LineMeasure* measure);
// Failures land in the source's error word.
LineMeasure* copyLineMeasure(LineMeasure* measure);
// Reuses the target's nodes; a null target makes a copy. Returns the target.
LineMeasure* copyLineMeasureInto(LineMeasure* target, LineMeasure* source);
// Inline for measures without spans, which the breaker keeps at every
// break opportunity of a line without spaces.
inline LineMeasure* assignLineMeasure(LineMeasure* target, LineMeasure* source)
{
    if (target && !source->stretch && !source->shrink && !target->stretch && !target->shrink) {
        target->naturalWidth = source->naturalWidth;
        target->lastResortLevel = source->lastResortLevel;
        target->lastResortSum = source->lastResortSum;
        return target;
    }
    return copyLineMeasureInto(target, source);
}
void clearAdjustments(LineMeasure* measure);

// Inline, with addSpacing's width and last resort: the breaker adds a record
// for every cluster and gap it measures.
inline void addFixedWidth(LineMeasure* measure, int32_t width) { measure->naturalWidth += width; }
inline int32_t naturalWidth(const LineMeasure* measure) { return measure->naturalWidth; }
inline int32_t lastResortLevel(const LineMeasure* measure) { return measure->lastResortLevel; }
// The record's shrink and stretch capacity, spread over its priority.
void addSpacingCapacity(LineMeasure* measure, const SpacingRecord* record, int32_t amount);
inline void addSpacing(LineMeasure* measure, const SpacingRecord* record, int32_t amount)
{
    if (!record)
        return;
    measure->naturalWidth += fixedMul11(amount, record->optimum);
    const int32_t level = record->lastResortLevel;
    if (level != -1) {
        if (level < measure->lastResortLevel) {
            measure->lastResortLevel = level;
            measure->lastResortSum = 0;
        }
        if (level == measure->lastResortLevel)
            measure->lastResortSum += amount;
    }
    if (record->maximum != record->optimum || record->optimum != record->minimum)
        addSpacingCapacity(measure, record, amount);
}
// Spreads capacity over [from, to) of a list, splitting nodes at both ends.
void insertSpanCapacity(LineMeasure* measure, MeasureSpan** list, int32_t from, int32_t to, int32_t capacity);

// Each returns the width reached, which differs from the target when the
// line cannot give enough.
int32_t justifyToWidth(const LineMeasure* measure, int32_t width, LineJustification* result);
bool fitsWidth(const LineMeasure* measure, int32_t width);
int32_t adjustmentNeeded(const LineMeasure* measure, int32_t width, int32_t* level, int32_t* amount);

// The width a record applied to an amount takes on the justified line; with
// natural set, its optimum.
int32_t justifiedWidth(const LineJustification* result, const SpacingRecord* record, int32_t amount, bool natural);

} // namespace fontengine
