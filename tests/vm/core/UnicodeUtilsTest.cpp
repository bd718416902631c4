#include <gtest/gtest.h>

#include <string>

#include "vm/core/UnicodeUtils.h"

namespace razuvez {
namespace {

const uint8_t* bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

TEST(UnicodeUtilsTest, DecodeOneSequence)
{
    struct Case {
        std::string text;
        int32_t length;
        uint32_t codePoint;
    };
    const Case cases[] = {
        {"A", 1, 0x41},
        {"\xC2\x80", 2, 0x80},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xED\xBF\xBF", 3, 0xDFFF},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xC1\xBF", 0, 0},
        {"\xE0\x9F\xBF", 0, 0},
        {"\xF0\x8F\xBF\xBF", 0, 0},
        {"\xF4\x90\x80\x80", 0, 0},
        {"\x80", 0, 0},
        {"\xC2", 0, 0},
        {"\xC2\x41", 0, 0},
        {"\xF8\x88\x80\x80\x80", 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t codePoint = 0;
        EXPECT_EQ(UnicodeUtils::decodeUtf8Sequence(bytes(c.text), int64_t(c.text.size()), codePoint), c.length)
            << testing::PrintToString(c.text);
        if (c.length) {
            EXPECT_EQ(codePoint, c.codePoint);
        }
    }
}

TEST(UnicodeUtilsTest, CountsWithoutOutputAndRefusesSmallOutput)
{
    const std::u16string units = u"a\u00e9\u20ac\xd83d\xde00\xd800";
    EXPECT_EQ(UnicodeUtils::utf16ToUtf8(units.data(), int32_t(units.size()), nullptr, 0), 1 + 2 + 3 + 4 + 3);
    uint8_t small[8];
    EXPECT_EQ(UnicodeUtils::utf16ToUtf8(units.data(), int32_t(units.size()), small, sizeof small), -1);

    const std::string text = "a\xF0\x9F\x98\x80\x80";
    EXPECT_EQ(UnicodeUtils::convertUtf8ToUtf16(bytes(text), int64_t(text.size()), nullptr, 0, false), 4);
    EXPECT_EQ(UnicodeUtils::convertUtf8ToUtf16(bytes(text), int64_t(text.size()), nullptr, 0, true), -1);
    char16_t out[3];
    EXPECT_EQ(UnicodeUtils::convertUtf8ToUtf16(bytes(text), int64_t(text.size()), out, 3, false), -1);
}

} // namespace
} // namespace razuvez
