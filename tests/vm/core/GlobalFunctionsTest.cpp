/*
 * The tests call the GlobalFunctions entry points on the fixture's toplevel and compare returned
 * strings, raised errors and compatibility answers. Calls that may raise go through raised, which
 * yields the error's text, or an empty string when the call returned. Tests for a particular
 * content version must set core->contentVersion before their first call, since the compatibility
 * flags are built from it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "GlobalFunctionsFixture.h"
#include "vm/core/GlobalFunctions.h"

namespace razuvez {

namespace {

using GlobalFunctionsTest = GlobalFunctionsFixture;

TEST_F(GlobalFunctionsTest, MalformedUriInputRaisesUriErrorNamingTheFunction)
{
    struct Case {
        std::function<void()> call;
        const char* expected;
    };
    // A low surrogate without a high one before it is not valid UTF-16 and has no encoding.
    String* loneLow = u16(std::u16string{0xDC00});
    // 0xE9 opens a three-byte UTF-8 sequence, but no continuation bytes follow.
    String* badEscape = u16(u"%E9");
    const Case cases[] = {
        {[&] { GlobalFunctions::encodeURI(toplevel, loneLow); },
         "URIError: Error #1052: Invalid URI passed to encodeURI function."},
        {[&] { GlobalFunctions::encodeURIComponent(toplevel, loneLow); },
         "URIError: Error #1052: Invalid URI passed to encodeURIComponent function."},
        {[&] { GlobalFunctions::decodeURI(toplevel, badEscape); },
         "URIError: Error #1052: Invalid URI passed to decodeURI function."},
        {[&] { GlobalFunctions::decodeURIComponent(toplevel, badEscape); },
         "URIError: Error #1052: Invalid URI passed to decodeURIComponent function."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised(c.call), c.expected);
}

TEST_F(GlobalFunctionsTest, WellFormedInputReturnsWithoutRaising)
{
    String* result = nullptr;
    // encodeURI leaves the reserved '#' and '?' alone, so only the space changes, to %20.
    String* uri = u16(u"a #?");
    String* escaped = u16(u"%23");
    EXPECT_EQ(raised([&] { result = GlobalFunctions::encodeURI(toplevel, uri); }), "");
    EXPECT_EQ(text(result), "a%20#?");
    EXPECT_EQ(raised([&] { result = GlobalFunctions::decodeURIComponent(toplevel, escaped); }), "");
    EXPECT_EQ(text(result), "#");
}

TEST_F(GlobalFunctionsTest, ANullStringReadsAsTheTextNull)
{
    // The four letters of "null" need no escaping, so all six functions give the same text.
    EXPECT_EQ(text(GlobalFunctions::encodeURI(toplevel, nullptr)), "null");
    EXPECT_EQ(text(GlobalFunctions::encodeURIComponent(toplevel, nullptr)), "null");
    EXPECT_EQ(text(GlobalFunctions::decodeURI(toplevel, nullptr)), "null");
    EXPECT_EQ(text(GlobalFunctions::decodeURIComponent(toplevel, nullptr)), "null");
    EXPECT_EQ(text(GlobalFunctions::escape(toplevel, nullptr)), "null");
    EXPECT_EQ(text(GlobalFunctions::unescape(toplevel, nullptr)), "null");
}

// Content of the oldest versions gets the old pair arithmetic with its zero
// escape, and cannot decode 4-byte sequences.
TEST_F(GlobalFunctionsTest, TheContentVersionChoosesTheOldSurrogateHandling)
{
    core->contentVersion = 1;
    const std::u16string pair = {0xD83D, 0xDE00};
    // Read as a five-byte sequence, FA 80 8F 90 80 carries 0x200F400, which is 0x3D * 0x400 +
    // 0x200 * 0x10000, where 0x3D and 0x200 are the surrogates' offsets from 0xD800 and 0xDC00.
    // The closing %00 is the zero escape.
    EXPECT_EQ(text(GlobalFunctions::encodeURIComponent(toplevel, u16(pair))), "%FA%80%8F%90%80%00");
    String* fourBytes = u16(u"%F0%9F%98%80");
    EXPECT_EQ(raised([&] { GlobalFunctions::decodeURI(toplevel, fourBytes); }),
              "URIError: Error #1052: Invalid URI passed to decodeURI function.");
}

TEST_F(GlobalFunctionsTest, CurrentContentGetsStandardPairs)
{
    const std::u16string pair = {0xD83D, 0xDE00};
    // The pair stands for 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, whose UTF-8 form is F0 9F 98
    // 80.
    EXPECT_EQ(text(GlobalFunctions::encodeURIComponent(toplevel, u16(pair))), "%F0%9F%98%80");
    // Comparing code units shows that decoding gives back two surrogates.
    EXPECT_EQ(unitsOf(GlobalFunctions::decodeURI(toplevel, u16(u"%F0%9F%98%80"))), pair);
}

// Each flag is the answer expected from compatSwitch for the number in its name.
struct CompatCase {
    int32_t version;
    bool fix504525;
    bool fix574600;
    bool fix661330;
};

// Version 2 has the flag word 0xEEDF, 4 the word 0xFFDF with the byte 0x01,
// 6 the byte 0x07.
const CompatCase kCompatCases[] = {
    {0, false, false, false}, {2, true, false, false}, {4, true, true, false},
    {6, true, true, true},    {29, true, true, true},
};

class CompatSwitchTest : public GlobalFunctionsFixture, public testing::WithParamInterface<CompatCase> {};

TEST_P(CompatSwitchTest, ReadsTheNumberedFixOfTheRunningContent)
{
    const CompatCase& c = GetParam();
    // Has to precede the first compatSwitch call, which reads the flags of the running content.
    core->contentVersion = c.version;
    EXPECT_EQ(GlobalFunctions::compatSwitch(toplevel, 504525), c.fix504525);
    EXPECT_EQ(GlobalFunctions::compatSwitch(toplevel, 574600), c.fix574600);
    EXPECT_EQ(GlobalFunctions::compatSwitch(toplevel, 661330), c.fix661330);
    // Numbers without a fix answer false under each tested version and do not raise.
    EXPECT_FALSE(GlobalFunctions::compatSwitch(toplevel, 1));
    EXPECT_FALSE(GlobalFunctions::compatSwitch(toplevel, 0));
}

INSTANTIATE_TEST_SUITE_P(ContentVersions, CompatSwitchTest, testing::ValuesIn(kCompatCases),
                         [](const testing::TestParamInfo<CompatCase>& info) {
                             // Test name suffixes must be unique and alphanumeric, so a version
                             // may appear only once in kCompatCases.
                             return "Version" + std::to_string(info.param.version);
                         });

TEST_F(GlobalFunctionsTest, IsXmlNameAnswersAsTheCore)
{
    EXPECT_TRUE(GlobalFunctions::isXMLName(toplevel, stringAtom("item")));
    EXPECT_FALSE(GlobalFunctions::isXMLName(toplevel, stringAtom("1item")));
    // The answer is false although the word "undefined" would itself be a valid name, so the value
    // is not simply turned into text first.
    EXPECT_FALSE(GlobalFunctions::isXMLName(toplevel, undefinedAtom));
}

} // namespace
} // namespace razuvez
