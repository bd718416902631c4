/*
 * Shapes and positions default, Arabic and Hebrew runs in two steps: a shape function edits the
 * characters and returns the new end, then a position function passes the run to
 * applyOpenTypeFeatures with the script tag of its first element. For Arabic, assignJoiningForms
 * stores a form in each element's shaping category. everyMatchHasForm reads it back as the
 * condition on the init, medi, fina and isol features, so the category must survive between the
 * two steps.
 */
#include "player/text/fontengine/layout/shaping/DefaultShapers.h"

#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/layout/opentype/FeatureSelection.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"
#include "player/text/fontengine/layout/shaping/CharacterPreparation.h"

namespace fontengine {

namespace {

constexpr FeatureCondition kNoCondition{nullptr, 0, 0, 0};

constexpr uint32_t kArabicSubstitutionTags[] = {
    openTypeTag("init"), openTypeTag("medi"), openTypeTag("fina"), openTypeTag("isol"),
    openTypeTag("calt"), openTypeTag("cswh"), openTypeTag("mset"),
};
// Conditions pair with the tags above by index: init takes the initial form, medi the medial, and
// the last three tags have no condition. An added feature needs an entry in both arrays and a
// higher count.
constexpr FeatureCondition kArabicSubstitutionConditions[] = {
    {everyMatchHasForm, kFormInitial, 0, 0}, {everyMatchHasForm, kFormMedial, 0, 0},
    {everyMatchHasForm, kFormFinal, 0, 0},   {everyMatchHasForm, kFormIsolated, 0, 0},
    kNoCondition,                            kNoCondition,
    kNoCondition,
};
constexpr int32_t kArabicSubstitutionCount = 7;

constexpr uint32_t kArabicPositioningTags[] = {openTypeTag("curs")};
constexpr FeatureCondition kArabicPositioningConditions[] = {kNoCondition};

void arabicSubstitutionExtras(const FeatureSettingSummary* summary, uint32_t* tags, int32_t tagBytes,
                              FeatureCondition* conditions, int32_t conditionBytes)
{
    copyFeatureList(summary, tags, tagBytes, conditions, conditionBytes, kArabicSubstitutionTags,
                    kArabicSubstitutionConditions, kArabicSubstitutionCount);
}

void arabicPositioningExtras(const FeatureSettingSummary* summary, uint32_t* tags, int32_t tagBytes,
                             FeatureCondition* conditions, int32_t conditionBytes)
{
    copyFeatureList(summary, tags, tagBytes, conditions, conditionBytes, kArabicPositioningTags,
                    kArabicPositioningConditions, 1);
}

// Backward and forward are in text order: type R links only to the character before it, L only to
// the one after, and C and D to both.
bool joinsBackward(uint32_t type) { return type == kJoiningC || type == kJoiningD || type == kJoiningR; }
bool joinsForward(uint32_t type) { return type == kJoiningC || type == kJoiningD || type == kJoiningL; }

using JoiningTypeMemo = CodePointMemo<uint32_t, joiningType>;

uint32_t joiningTypeAt(const LayoutBuffer* buffer, int32_t i, int32_t end, JoiningTypeMemo& joining)
{
    // The end position answers non-joining without touching an element that may not exist.
    // Elements that are not characters break joining in the same way.
    if (i == end || buffer->element(i).kind() != kElementCharacter)
        return kJoiningU;
    return joining(buffer->element(i).code);
}

} // namespace

uint32_t runScriptTag(const LayoutBuffer* buffer, int32_t start)
{
    uint32_t attributes = buffer->element(start).attributes;
    return scriptTagForCode(int32_t((attributes & element_attributes::kScriptMask) >> element_attributes::kScriptShift));
}

int32_t shapeDefault(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    // A joiner raises the ligature level of the boundary after it to 15, the most its four bits
    // hold, and a non-joiner lowers it to 0.
    return prepareCharacters(buffer, start, end, 15, 0);
}

int32_t positionDefault(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution)
{
    // The script is read from the first element, so an empty range has to leave before that.
    if (start >= end)
        return end;
    return applyOpenTypeFeatures(buffer, start, end, hintingResolution, runScriptTag(buffer, start), nullptr, 0,
                                 nullptr, 0);
}

void assignJoiningForms(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    uint32_t previousType = kJoiningU;
    int32_t previous = -1;
    bool joined = false;
    JoiningTypeMemo joining;
    // An element's form depends on what follows it, so each step settles the previous one, and the
    // extra step at end settles the last. Types D, D, R come out as initial, medial and final.
    for (int32_t i = start; i <= end; ++i) {
        uint32_t type = joiningTypeAt(buffer, i, end, joining);
        // A transparent element leaves the joining state alone, so the letters on either side of
        // it still join.
        if (type == kJoiningT) {
            setShapingCategory(buffer->element(i), kFormTransparent);
            continue;
        }
        bool joins = joinsBackward(type) && joinsForward(previousType);
        // Here joined is the previous element's link to what came before it, and joins its link to
        // the current one.
        if (previous >= 0)
            setShapingCategory(buffer->element(previous), joins ? (joined ? kFormMedial : kFormInitial)
                                                                : (joined ? kFormFinal : kFormIsolated));
        joined = joins;
        previousType = type;
        previous = i;
    }
}

bool everyMatchHasForm(const LayoutBuffer* buffer, const int32_t* matched, int32_t count, uint32_t form)
{
    for (int32_t k = 0; k < count; ++k) {
        if (shapingCategory(buffer->element(matched[k])) != form)
            return false;
    }
    return true;
}

int32_t shapeArabic(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    // Forms come first because prepareCharacters merges controls away or makes them spaces, after
    // which a zero width joiner could no longer affect the joining of its neighbours.
    assignJoiningForms(buffer, start, end);
    markNonspacingMarks(buffer, start, end);
    return prepareCharacters(buffer, start, end, 0, 0);
}

int32_t positionArabic(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution)
{
    if (start >= end)
        return end;
    return applyOpenTypeFeatures(buffer, start, end, hintingResolution, runScriptTag(buffer, start),
                                 arabicSubstitutionExtras, kArabicSubstitutionCount, arabicPositioningExtras, 1);
}

int32_t shapeHebrew(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    // Marks are flagged first, since this pass would clear the zero advance that shapeDefault
    // gives to controls.
    markNonspacingMarks(buffer, start, end);
    return shapeDefault(buffer, start, end);
}

int32_t positionHebrew(LayoutBuffer* buffer, int32_t start, int32_t end, int32_t hintingResolution)
{
    return positionDefault(buffer, start, end, hintingResolution);
}

} // namespace fontengine
