/*
 * Defines what a justification rule set is: a struct of settings plus a table of functions that
 * the layout code calls through. One struct serves both the East Asian and the space rules, and
 * the table it points to tells them apart. A caller creates a rule set, adjusts it with the
 * setters, passes it to the layout code and finally destroys it. Spacing classes are not kept here
 * but in the flags of the buffer's elements, where both rule sets read and write them.
 */
#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineMeasure.h"

namespace fontengine {

// Declared ahead because the function table names the struct in its signatures before it is
// defined.
struct JustifierRules;
struct LanguageRecord;

enum LineJustificationMode : int32_t {
    kUnjustified = 0,
    kAllButLast = 1,
    kAllIncludingLast = 2,
    kAllButMandatoryBreak = 3,
};

enum EastAsianJustificationStyle : int32_t {
    kPushInKinsoku = 0,
    kPushOutOnly = 1,
    kPrioritizeLeastAdjustment = 2,
};

// What the line breaker asks of a rule set; an absent entry is null.
struct JustifierOperations {
    // When null, the break analysis falls back to the Unicode line break class of the code point.
    int32_t (*breakClassOverride)(const JustifierRules* rules, uint32_t codePoint);
    // When null, the break analysis gives characters the value 3.
    int32_t (*halfWidthClass)(const JustifierRules* rules, uint32_t codePoint, bool sideways);
    // Called by the break analysis without a null test, so a table used there must provide it. It
    // receives non-empty runs of characters, with end exclusive.
    void (*assignSpacingClasses)(const JustifierRules* rules, LayoutBuffer* buffer, int32_t start, int32_t end);
    bool (*isHangingClass)(const JustifierRules* rules, int32_t spacingClass);
    const SpacingRecord* (*classRecord)(const JustifierRules* rules, int32_t spacingClass);
    // side 0: the element is left of the gap; 1: right of it.
    const SpacingRecord* (*pairRecord)(const JustifierRules* rules, int32_t spacingClass, int32_t other, int32_t side);
    bool (*pairMeasureOptional)(const JustifierRules* rules);
    bool (*isLineAcceptable)(const JustifierRules* rules, const LineMeasure* measure);
    const SpacingRecord* (*defaultRecord)(const JustifierRules* rules);
    bool (*pairTrackingApplies)(const JustifierRules* rules, int32_t spacingClass, int32_t other, int32_t side);
    // choice 1 keeps the first candidate, 0 takes the second.
    void (*chooseBreak)(const JustifierRules* rules, const LineMeasure* first, int32_t firstIndex,
                        const LineMeasure* second, int32_t secondIndex, int32_t width, const LayoutBuffer* buffer,
                        int32_t* choice, int32_t* level);
};

// Indices into spaceRecords. The last one is also the upper bound that setSpacingLimits checks, so
// a new record means changing the enum, the array size and that check together.
enum SpaceRecordIndex : int32_t {
    kFixedSpaceRecord = 0,
    kSpaceRecord = 1,
    kThinSpaceRecord = 2,
    kLetterSpacingRecord = 3,
};

// Creation zeroes the struct, so the fields that belong to the other rule set stay 0 unless a
// setter writes them.
struct JustifierRules {
    // Supplied the memory of this struct and is needed again to release it.
    FontEngineClientCallbacks* client;
    int32_t lineJustification;
    // Points to a shared constant table that the rule set does not own.
    const JustifierOperations* operations;
    // East Asian rules.
    int32_t justificationStyle;
    int32_t compatibilityOption;
    int32_t ideographicSpaceHangs;
    // Space rules.
    bool frenchSpacing;
    SpacingRecord spaceRecords[4];
    int32_t fixedSpacesHang;
};

// Returns null and latches the error when the client has no memory; otherwise the caller releases
// the result with destroyJustifierRules.
JustifierRules* createEastAsianJustifierRules(FontEngineClientCallbacks* client, int32_t* error,
                                              const LanguageRecord* locale);
// A null locale is accepted and gets the settings of a language without special treatment.
JustifierRules* createSpaceJustifierRules(FontEngineClientCallbacks* client, int32_t* error,
                                          const LanguageRecord* locale);
// Null is accepted and does nothing.
void destroyJustifierRules(JustifierRules* rules);

void setLineJustification(JustifierRules* rules, int32_t value);
int32_t getLineJustification(const JustifierRules* rules);
void setJustificationStyle(JustifierRules* rules, int32_t style);
void setIdeographicSpaceHangs(JustifierRules* rules, bool hangs);
void setSpacingLimits(JustifierRules* rules, int32_t index, int32_t minimum, int32_t optimum, int32_t maximum);
void setLetterSpacingLimits(JustifierRules* rules, int32_t minimum, int32_t optimum, int32_t maximum);

// The East Asian class of a code point in upright or sideways text, before
// the cluster rules; exposed for the table's tests.
int32_t eastAsianSpacingClass(uint32_t codePoint, bool sideways);

// Shared by both rule sets: the element's spacing class in its flags.
inline int32_t spacingClassOf(const LayoutBuffer* buffer, int32_t index)
{
    // The mask is applied before the shift, so the other flags in the word do not leak into the
    // class.
    return int32_t((buffer->element(index).flags & element_flags::kSpacingClassMask) >>
                   element_flags::kSpacingClassShift);
}
void setSpacingClass(LayoutBuffer* buffer, int32_t index, int32_t spacingClass);
// Has the signature of chooseBreak, so it can serve directly as that table entry. It decides from
// the two measures and the width; the indices and the buffer do not affect the result.
void chooseLeastAdjustment(const JustifierRules* rules, const LineMeasure* first, int32_t firstIndex,
                           const LineMeasure* second, int32_t secondIndex, int32_t width, const LayoutBuffer* buffer,
                           int32_t* choice, int32_t* level);

extern const JustifierOperations kEastAsianJustifierOperations;
extern const JustifierOperations kSpaceJustifierOperations;

} // namespace fontengine
