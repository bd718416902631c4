/*
 * Creates the East Asian and the space rule sets in client memory, changes their settings and
 * releases them. Both creators go through one allocator that zeroes the struct and sets the shared
 * defaults; the operations table stored there decides how the rule set behaves afterwards. The
 * setters just overwrite fields, so a change affects whatever reads the rules later. The remaining
 * functions write an element's spacing class and choose between two break candidates.
 */
#include "player/text/fontengine/layout/JustifierRules.h"

#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"

namespace fontengine {
namespace {

constexpr int32_t kEastAsianRulesFailed = makeErrorCode(0x0552, ErrorModule(56), ErrorKind::kAllocation);
constexpr int32_t kSpaceRulesFailed = makeErrorCode(0x014D, ErrorModule(55), ErrorKind::kAllocation);

// A null locale matches no language. The bound is the size of the record's field, so the
// comparison cannot run past it.
bool localeLanguageIs(const LanguageRecord* locale, const char* language)
{
    return locale && std::strncmp(locale->language, language, sizeof locale->language) == 0;
}

JustifierRules* allocateRules(FontEngineClientCallbacks* client, int32_t* error, int32_t failure,
                              const JustifierOperations* operations)
{
    JustifierRules* rules = constructInClientMemory<JustifierRules>(client);
    if (!rules) {
        latchError(error, failure);
        return nullptr;
    }
    *rules = JustifierRules{};
    // Kept because destroyJustifierRules has to return the memory to the client it came from.
    rules->client = client;
    rules->lineJustification = kAllButLast;
    rules->operations = operations;
    return rules;
}

} // namespace

JustifierRules* createEastAsianJustifierRules(FontEngineClientCallbacks* client, int32_t* error,
                                              const LanguageRecord*)
{
    JustifierRules* rules = allocateRules(client, error, kEastAsianRulesFailed, &kEastAsianJustifierOperations);
    if (!rules)
        return nullptr;
    rules->justificationStyle = kPushInKinsoku;
    // Asked once, at creation; the rule set keeps this answer.
    rules->compatibilityOption = queryClientOption(client, 1);
    rules->ideographicSpaceHangs = 1;
    return rules;
}

JustifierRules* createSpaceJustifierRules(FontEngineClientCallbacks* client, int32_t* error,
                                          const LanguageRecord* locale)
{
    JustifierRules* rules = allocateRules(client, error, kSpaceRulesFailed, &kSpaceJustifierOperations);
    if (!rules)
        return nullptr;
    rules->frenchSpacing = localeLanguageIs(locale, "fr");
    // Scripts without spaces between words justify by letters, up to an em.
    const bool lettersStretch = localeLanguageIs(locale, "th") || localeLanguageIs(locale, "lo");
    // The values are priority, minimum, optimum and maximum, then the priority twice more. Equal
    // limits keep fixed and thin spaces rigid, while an ordinary space may go from 1536 / 2048 =
    // 0.75 to 3072 / 2048 = 1.5 times its optimum.
    rules->spaceRecords[kFixedSpaceRecord] = SpacingRecord{1, 2048, 2048, 2048, 1, 1};
    rules->spaceRecords[kSpaceRecord] = SpacingRecord{0, 1536, 2048, 3072, 0, 0};
    rules->spaceRecords[kThinSpaceRecord] = SpacingRecord{1, 1024, 1024, 1024, 1, 1};
    // With a maximum of 0, letters get no extra space unless the locale is Thai or Lao.
    rules->spaceRecords[kLetterSpacingRecord] = SpacingRecord{2, 0, 0, lettersStretch ? 2048 : 0, 2, 2};
    rules->fixedSpacesHang = 1;
    return rules;
}

void destroyJustifierRules(JustifierRules* rules)
{
    if (rules)
        destroyInClientMemory(rules->client, rules);
}

void setLineJustification(JustifierRules* rules, int32_t value) { rules->lineJustification = value; }

int32_t getLineJustification(const JustifierRules* rules) { return rules->lineJustification; }

void setJustificationStyle(JustifierRules* rules, int32_t style) { rules->justificationStyle = style; }

void setIdeographicSpaceHangs(JustifierRules* rules, bool hangs) { rules->ideographicSpaceHangs = hangs ? 1 : 0; }

// Replaces the whole record; an index outside the four records is ignored. The limits are stored
// without checking their order.
void setSpacingLimits(JustifierRules* rules, int32_t index, int32_t minimum, int32_t optimum, int32_t maximum)
{
    if (index < 0 || index > kLetterSpacingRecord)
        return;
    // The same priorities that creation gives: 0 for the ordinary space, 1 for fixed and thin
    // spaces.
    const int32_t priority = index == kSpaceRecord ? 0 : 1;
    rules->spaceRecords[index] = SpacingRecord{priority, minimum, optimum, maximum, priority, priority};
}

void setLetterSpacingLimits(JustifierRules* rules, int32_t minimum, int32_t optimum, int32_t maximum)
{
    rules->spaceRecords[kLetterSpacingRecord] = SpacingRecord{2, minimum, optimum, maximum, 2, 2};
}

// Clears the old class first, since combining the bits would mix the two. Bits of a class too wide
// for the field are dropped and leave the other flags untouched.
void setSpacingClass(LayoutBuffer* buffer, int32_t index, int32_t spacingClass)
{
    uint32_t& flags = buffer->element(index).flags;
    flags = (flags & ~element_flags::kSpacingClassMask) |
            ((uint32_t(spacingClass) << element_flags::kSpacingClassShift) & element_flags::kSpacingClassMask);
}

void chooseLeastAdjustment(const JustifierRules*, const LineMeasure* first, int32_t, const LineMeasure* second,
                           int32_t, int32_t width, const LayoutBuffer*, int32_t* choice, int32_t* level)
{
    int32_t secondLevel = 0, secondAmount = 0, firstLevel = 0, firstAmount = 0;
    adjustmentNeeded(second, width, &secondLevel, &secondAmount);
    adjustmentNeeded(first, width, &firstLevel, &firstAmount);
    // The lower level wins whatever the amounts. On equal levels the smaller amount wins, and a
    // full tie keeps the first: amounts 300 and 500 give choice 1, 500 and 300 give choice 0.
    const bool keepFirst =
        firstLevel < secondLevel || (firstLevel == secondLevel && secondAmount >= firstAmount);
    *choice = keepFirst ? 1 : 0;
    *level = keepFirst ? firstLevel : secondLevel;
}

} // namespace fontengine
