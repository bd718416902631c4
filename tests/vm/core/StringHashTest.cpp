/*
 * Checks that a string's hash depends on its units alone. Fixed values pin the function down, and
 * further tests compare the results across widths, substrings, raw text and numbers. Strings that
 * are equal must hash alike, or a hash table would miss one form of a name when given another.
 */
#include <gtest/gtest.h>

#include <string>

#include "StringFixture.h"

namespace razuvez {
namespace {

using StringHashTest = StringFixture;

TEST_F(StringHashTest, KnownValues)
{
    struct Case {
        const char* text;
        int32_t hash;
    };
    // "a" hashes to its own code, 97, and "ab" to 97 * 16 + 98 = 1650. Longer texts wrap around in
    // 32 bits, which is why some values are negative.
    const Case cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 1650},
        {"constructor", -1129523180},
        {"processing-instruction", 1657406929},
        {"4294967295", -1482341676},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrow(c.text)->hashCode(), c.hash) << c.text;
        EXPECT_EQ(String::hashLatin1(reinterpret_cast<const uint8_t*>(c.text), int32_t(strlen(c.text))), c.hash);
    }
}

TEST_F(StringHashTest, TheHashDoesNotDependOnWidthOrKind)
{
    String* eight = narrow("proc\xE9ss");
    EXPECT_EQ(wide(u"proc\u00e9ss")->hashCode(), eight->hashCode());
    EXPECT_EQ(String::hashUtf16(u"proc\u00e9ss", 7), eight->hashCode());
    EXPECT_EQ(narrow("xproc\xE9ssx")->substring(1, 8)->hashCode(), eight->hashCode());
}

TEST_F(StringHashTest, HashUintIsTheHashOfTheDecimalText)
{
    // 48 is the code of the digit 0: zero hashes as one digit, not as an empty text.
    EXPECT_EQ(String::hashUint(0), 48);
    for (uint32_t n : {1u, 9u, 10u, 12345u, 2147483647u, 4294967295u}) {
        const std::string digits = std::to_string(n);
        EXPECT_EQ(String::hashUint(n), narrow(digits)->hashCode()) << n;
    }
}

} // namespace
} // namespace razuvez
