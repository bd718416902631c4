/*
 * Runs the bidi and grapheme cluster test files of the Unicode Character Database through the text
 * analysis and compares embedding levels and cluster starts. A row is parsed into code points,
 * filtered, encoded as UTF-16, appended to a new buffer and analysed. The filters drop rows whose
 * characters or rules differ from the tables' Unicode. Both tests therefore also demand a minimum
 * number of kept rows, since a filter that dropped nearly everything would otherwise pass
 * unnoticed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unicode/uchar.h>
#include <vector>

#include "player/text/fontengine/font/unicode/UnicodeProperties.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "tests/player/text/fontengine/FontEngineTestClient.h"

namespace fontengine {
namespace analysis_conformance_test {

// The UCD's tests are of a later Unicode than the tables (see the break
// machine tests): lines are kept when their characters are of 7.0 and ICU,
// of the test files' Unicode, gives them the tables' classes.
bool isOfUnicode7(uint32_t c)
{
    UVersionInfo age;
    u_charAge(static_cast<UChar32>(c), age);
    // ICU gives unassigned characters the age 0.0, which the first condition rejects; 7.0 passes,
    // and a later minor version of 7 would not.
    return age[0] != 0 && (age[0] < 7 || (age[0] == 7 && age[1] == 0));
}

std::string icuShortName(UProperty property, uint32_t c)
{
    const char* name = u_getPropertyValueName(property, u_getIntPropertyValue(static_cast<UChar32>(c), property),
                                              U_SHORT_PROPERTY_NAME);
    // ICU returns null for a value without a short name. The empty string equals no name in the
    // tables below, so such a row is dropped.
    return name ? name : "";
}

std::u16string utf16Of(const std::vector<uint32_t>& codePoints)
{
    std::u16string text;
    for (uint32_t c : codePoints) {
        if (c >= 0x10000) {
            // U+10400 leaves 0x400 after the subtraction, which gives the pair D801 DC00.
            text += char16_t(0xD800 + ((c - 0x10000) >> 10));
            text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text += char16_t(c);
        }
    }
    return text;
}

std::vector<uint32_t> hexList(const std::string& field)
{
    std::istringstream in(field);
    std::vector<uint32_t> out;
    std::string word;
    // "0061 05D0" gives 0x61 and 0x5D0; stoul throws on a word that does not start as a hex
    // number.
    while (in >> word)
        out.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    return out;
}

class AnalysisConformanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One paragraph per test line, as the host answers.
        client.queryOption = [](FontEngineClientCallbacks*, int32_t) { return int32_t(1); };
    }

    // The caller owns the buffer and has to destroy it.
    LayoutBuffer* analysed(const std::vector<uint32_t>& codePoints, int32_t level)
    {
        LayoutBuffer* buffer = createLayoutBuffer(&client, &error, level);
        std::u16string text = utf16Of(codePoints);
        buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
        analyzeText(buffer, 0, buffer->count());
        return buffer;
    }

    test::TestClient client;
    int32_t error = 0;
};

// Indexed by bidiClass without a range check, so the order has to match the class values and a new
// class needs its entry here. The names are ICU's short ones, as they are compared with
// icuShortName.
const char* const kBidiNames[] = {"AL", "AN", "B", "BN", "CS", "EN", "ES", "ET", "L", "LRE", "LRO", "NSM",
                                  "ON", "PDF", "R", "RLE", "RLO", "S", "WS", "FSI", "LRI", "PDI", "RLI"};

bool hasMarkAfterBracket(const std::vector<uint32_t>& text)
{
    bool afterBracket = false;
    for (uint32_t c : text) {
        uint32_t cls = bidiClass(c);
        if (cls == kBidiNSM && afterBracket)
            return true;
        // A BN character leaves the state as it is, so a mark still counts as following the
        // bracket when one stands between them.
        if (cls != kBidiBN)
            afterBracket = bracketValue(c) != 0;
    }
    return false;
}

int32_t openingDepth(const std::vector<uint32_t>& text)
{
    int32_t depth = 0, deepest = 0;
    for (uint32_t c : text) {
        uint32_t value = bracketValue(c);
        if (value != 0) {
            // The low bit marks a closing bracket: "(()" goes 1, 2, 1 and has a depth of 2.
            depth += (value & 1) ? -1 : 1;
            deepest = std::max(deepest, depth);
        }
    }
    return deepest;
}

TEST_F(AnalysisConformanceTest, BidiCharacterTestOfTheUcd)
{
    std::ifstream in(UCD_DIR "/BidiCharacterTest.txt");
    ASSERT_TRUE(in.good()) << "install the Debian package unicode-data";
    std::string row;
    size_t kept = 0, failed = 0;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream split(row);
        for (std::string field; std::getline(split, field, ';');)
            fields.push_back(field);
        std::vector<uint32_t> text = hexList(fields[0]);
        bool usable = true, overridden = false, bracketed = false;
        for (uint32_t c : text) {
            // Once a character fails, the lookups are skipped for the rest of the row, while the
            // two flags below still cover all of it.
            usable = usable && isOfUnicode7(c) && icuShortName(UCHAR_BIDI_CLASS, c) == kBidiNames[bidiClass(c)];
            overridden = overridden || c == 0x202D || c == 0x202E;
            bracketed = bracketed || bracketValue(c) != 0;
        }
        // 8.0 stopped pairing brackets whose class an override changed, and
        // gave marks after a paired bracket the bracket's direction.
        usable = usable && !(overridden && bracketed) && !hasMarkAfterBracket(text);
        // UAX #9 pairs at most 63 open brackets; the layout's stack holds 100.
        usable = usable && openingDepth(text) <= 63;
        if (!usable)
            continue;
        ++kept;
        int32_t direction = std::stoi(fields[1]);
        // Direction 2 in the file means that the text decides the paragraph direction, which is
        // passed on as level -1.
        LayoutBuffer* buffer = analysed(text, direction == 2 ? -1 : direction);
        std::istringstream expected(fields[3]);
        std::string level;
        std::string got, want;
        for (int32_t i = 0; expected >> level; ++i) {
            // An x stands for a character that the algorithm removes. It has no level to compare
            // but still uses up an index, and continue runs ++i, so later levels stay matched with
            // their elements.
            if (level == "x")
                continue;
            want += level + " ";
            got += std::to_string(buffer->effectiveLevel(i)) + " ";
        }
        // Counts every mismatch but prints the first 20, which keeps a broad failure readable; the
        // check after the loop reports the total.
        if (got != want && ++failed <= 20)
            ADD_FAILURE() << fields[0] << " direction " << direction << "\n got  " << got << "\n want " << want;
        destroyLayoutBuffer(buffer);
    }
    EXPECT_EQ(failed, 0u) << "of " << kept;
    EXPECT_GT(kept, 80000u);
}

// Indexed by graphemeClass, in the order of the class values.
const char* const kGraphemeNames[] = {"XX", "CR", "LF", "CN", "EX", "L", "V", "T", "LV", "LVT", "PP", "SM", "RI"};

TEST_F(AnalysisConformanceTest, GraphemeBreakTestOfTheUcd)
{
    std::ifstream in(UCD_DIR "/auxiliary/GraphemeBreakTest.txt");
    ASSERT_TRUE(in.good()) << "install the Debian package unicode-data";
    std::string row;
    size_t kept = 0;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#')
            continue;
        std::vector<uint32_t> text;
        std::vector<int32_t> breaks;
        std::istringstream words(row.substr(0, row.find('#')));
        for (std::string word; words >> word;) {
            // The division sign, C3 B7 in UTF-8, marks a break and the multiplication sign marks
            // none. A row with breaks before 0061, after 0308 and after 0062 gives 0, 2 and 3, as
            // the number of characters read so far is the position.
            if (word == "\xC3\xB7")
                breaks.push_back(int32_t(text.size()));
            else if (word != "\xC3\x97")
                text.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
        }
        bool usable = true;
        int32_t regional = 0;
        for (uint32_t c : text) {
            // Classes from 13 on have no name in the table, so the range test has to come before
            // the lookup.
            uint32_t ours = graphemeClass(c);
            // The layout's virama and consonant classes join clusters that
            // the standard rules of this Unicode split.
            usable = usable && isOfUnicode7(c) && ours < 13 &&
                     icuShortName(UCHAR_GRAPHEME_CLUSTER_BREAK, c) == kGraphemeNames[ours];
            regional += ours == kGraphemeRegionalIndicator;
        }
        // 7.0 keeps any run of regional indicators together.
        if (!usable || regional > 1)
            continue;
        ++kept;
        LayoutBuffer* buffer = analysed(text, 0);
        std::vector<int32_t> got;
        // Runs up to and including count(), because the file also has a break after the last
        // character.
        for (int32_t i = 0; i <= buffer->count(); ++i) {
            if (buffer->boundary(i) & boundary_bits::kClusterStart)
                got.push_back(i);
        }
        EXPECT_EQ(got, breaks) << row;
        destroyLayoutBuffer(buffer);
    }
    EXPECT_GT(kept, 300u);
}

} // namespace analysis_conformance_test
} // namespace fontengine
