/*
 * Feeds restrict strings to RestrictMap and checks, UTF-16 unit by unit, what the resulting map
 * accepts. One table covers ranges, exclusion and escapes; the tests after it cover an embedded
 * zero, the fallback to the other letter case, and maps that are empty, disabled or edited after
 * construction.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ios/stagetext/RestrictMap.h"

namespace vyr::test {
namespace {

TEST(RestrictMap, RestrictStringsAllowTheirUnits)
{
    // For "a-z^aeiou" the range sets a to z, then the caret switches to exclusion and the vowels
    // are cleared: b still passes, e does not, and A was never set.
    const struct {
        const char16_t* restrict;
        std::u16string allowed;
        std::u16string refused;
    } cases[] = {
        {u"abc", u"abc", u"dA"},
        {u"a-z", u"amz", u"A0-"},
        {u"A-Za-z0-9", u"Zz09", u"-_ "},
        {u"^0-9", u"aZ\n\xffff", u"059"},
        {u"a-z^aeiou", u"bcz", u"aeiouA"},
        // A leading "-" starts its range at unit 0.
        {u"-9", u"\x01 09", u":a"},
        // The second "-" follows a range, so it too starts at unit 0.
        {u"a-c-e", u"abc\x01" u"de", u"fz"},
        // The first unit is set before the empty range.
        {u"z-a", u"z", u"amy"},
        {u"a-", u"a", u"b-"},
        // setAll, then the walk only turns exclusion on.
        {u"^", u"a0\x01\xffff", u""},
        {u"\\-\\^\\\\", u"-^\\", u"a"},
        {u"a\\", u"a", u"\\"},
        {u"\xfff0-\xffff", u"\xfff0\xffff", u"\xffef"},
    };
    for (const auto& c : cases) {
        const RestrictMap map(c.restrict, true);
        // False turns the case fallback off, so a unit passes only if it is set itself.
        for (char16_t unit : c.allowed)
            EXPECT_TRUE(map.isCharAvailable(unit, false)) << int(unit) << " in restrict of case " << &c - cases;
        for (char16_t unit : c.refused)
            EXPECT_FALSE(map.isCharAvailable(unit, false)) << int(unit) << " in restrict of case " << &c - cases;
    }
}

TEST(RestrictMap, ALoneZeroUnitEndsTheWalk)
{
    // The explicit length 3 keeps the zero inside the view. Built from the bare literal, the view
    // would end at the zero and b would never reach the map.
    const RestrictMap map(std::u16string_view(u"a\0b", 3), true);
    EXPECT_TRUE(map.isCharAvailable(u'a', false));
    EXPECT_FALSE(map.isCharAvailable(u'b', false));
}

TEST(RestrictMap, TheCaseFallbackAsksTheOtherCaseOnce)
{
    const RestrictMap lower(u"a", true);
    EXPECT_TRUE(lower.isCharAvailable(u'A', true));
    EXPECT_FALSE(lower.isCharAvailable(u'A', false));
    EXPECT_FALSE(lower.isCharAvailable(u'B', true));
    const RestrictMap upper(u"Q", true);
    EXPECT_TRUE(upper.isCharAvailable(u'q', true));
    // Outside ASCII letters there is no other case to ask.
    const RestrictMap brace(u"{", true);
    // [ and { differ by 0x20 just as A and a do, so flipping that bit without checking for a
    // letter would wrongly accept this unit.
    EXPECT_FALSE(brace.isCharAvailable(u'[', true));
}

TEST(RestrictMap, NullAllowsEverythingAndEmptyNothing)
{
    // The second argument separates a null restrict (false) from an empty one (true); the text is
    // the same in both.
    const RestrictMap none(u"", false);
    EXPECT_TRUE(none.isCharAvailable(u'x', false));
    EXPECT_FALSE(none.hasMap());
    const RestrictMap empty(u"", true);
    EXPECT_FALSE(empty.isCharAvailable(u'x', false));
    EXPECT_FALSE(empty.isCharAvailable(u'x', true));
    EXPECT_EQ(empty.mapSize(), RestrictMap::kMapSize);

    RestrictMap map(u"a", true);
    map.setEnabled(false);
    EXPECT_TRUE(map.isCharAvailable(u'b', false));
    map.setEnabled(true);
    map.setCode(u'b', true);
    map.setCode(u'a', false);
    EXPECT_TRUE(map.isCharAvailable(u'b', false));
    EXPECT_FALSE(map.isCharAvailable(u'a', false));
    map.setAll(false);
    EXPECT_FALSE(map.isCharAvailable(u'b', false));
}

} // namespace
} // namespace vyr::test
