#include <gtest/gtest.h>

#include <string>

#include "VmCoreFixture.h"
#include "vm/core/String.h"

namespace razuvez {
namespace {

// Which values name XML elements and attributes.
class XmlNameTest : public VmCoreFixture {
protected:
    bool isName(std::u16string_view text)
    {
        return core->isXMLName(core->newStringFromUtf16(text.data(), int32_t(text.size()))->toAtom());
    }
};

TEST_F(XmlNameTest, FirstCharacterIsALetterOrUnderscore)
{
    const struct {
        std::u16string_view text;
        bool expected;
    } cases[] = {
        {u"_a-b.c", true},
        {u"a", true},
        {u"_", true},
        {u"Z9", true},
        {u"\u00C0x", true},         // Latin letter
        {u"\u4E00\u9FA5", true},    // ideographs, both ends of the range
        {u"\u3007", true},          // the single ideographic number zero
        {u"\uAC00", true},          // first syllable of the Hangul block
        {u"1a", false},
        {u"-a", false},
        {u".a", false},
        {u"\u00B7a", false},        // an extender may not start
        {u"\u0300a", false},        // nor a combining character
        {u"\u0660", false},         // nor a digit of another script
        {u"\u00D7", false},         // the multiplication sign between letter ranges
        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isName(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

TEST_F(XmlNameTest, LaterCharactersMayAlsoBeDigitsCombiningCharactersAndExtenders)
{
    const struct {
        std::u16string_view text;
        bool expected;
    } cases[] = {
        {u"a0123456789", true},
        {u"a\u0669\u0F29", true},   // Arabic-Indic and Tibetan digits, last of their ranges
        {u"a\u0300\u3099", true},   // combining characters
        {u"a\u00B7\u30FE", true},   // extenders
        {u"a:b", false},            // qualified names are not names
        {u"a b", false},
        {u"a$", false},
        {u"a\u066A", false},        // just past a digit range
        {u"a\U00010000", false},     // characters beyond the basic plane
    };
    for (const auto& c : cases)
        EXPECT_EQ(isName(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

TEST_F(XmlNameTest, ValuesAreJudgedByTheirStringForm)
{
    EXPECT_FALSE(core->isXMLName(nullObjectAtom));
    EXPECT_FALSE(core->isXMLName(0));
    EXPECT_FALSE(core->isXMLName(undefinedAtom));
    EXPECT_TRUE(core->isXMLName(trueAtom));
    EXPECT_FALSE(core->isXMLName(intAtom(5)));
}

} // namespace
} // namespace razuvez
