/*
 * Checks the line and word break finders in two ways: with short ASCII examples, and with the
 * break test files of the Unicode Character Database. Both go through breaksOf, which gives the
 * finder a BreakSource whose callbacks read classes from one BreakRun and append breaks to it. The
 * conformance path parses a file into ConformanceLine records, drops those that newer Unicode data
 * or changed rules make unfit for the 7.0 tables, and compares the positions of the rest. A
 * position is an index of a code point, and the end of the text counts as one too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unicode/uchar.h>
#include <vector>

#include "player/text/fontengine/font/unicode/BreakStateMachines.h"
#include "player/text/fontengine/font/unicode/UnicodeProperties.h"

namespace fontengine {
namespace break_machines_test {

// Input and output of one finder run. It holds one code point per element, so a position from the
// finder indexes the text directly and no surrogates come in. The object has to stay in place
// while the finder runs, because the callbacks reach it through a raw pointer.
struct BreakRun {
    std::vector<uint32_t> text;
    // Must match the finder that is called: line and word classes are numbered separately, so a
    // word class given to findLineBreaks would be read as an unrelated line class.
    bool lineClasses;
    std::vector<std::pair<int32_t, int32_t>> breaks;

    static uint32_t classAt(void* context, int32_t position)
    {
        auto* run = static_cast<BreakRun*>(context);
        uint32_t c = run->text[static_cast<size_t>(position)];
        return run->lineClasses ? lineBreakClass(c) : wordBreakClass(c);
    }
    static void recordBreak(void* context, int32_t position, int32_t kind)
    {
        static_cast<BreakRun*>(context)->breaks.emplace_back(position, kind);
    }
};

// Nothing sorts the breaks after the run, so comparing them with an expected list also checks the
// order in which the finder reports them.
std::vector<std::pair<int32_t, int32_t>> breaksOf(const std::vector<uint32_t>& text, bool lines)
{
    BreakRun run{text, lines, {}};
    BreakSource source{&BreakRun::classAt, &BreakRun::recordBreak, &run};
    int32_t last = static_cast<int32_t>(text.size());
    if (lines)
        findLineBreaks(0, last, source);
    else
        findWordBreaks(0, last, source);
    return run.breaks;
}

// Holds for ASCII only: bytes above 0x7F would be widened one by one, not decoded as UTF-8.
std::vector<uint32_t> codePoints(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

using Breaks = std::vector<std::pair<int32_t, int32_t>>;

struct ExampleCase {
    const char* text;
    bool lines;
    Breaks expected;
};

// Line runs report nothing at 0 and end with a mandatory break, so "ab cd" gives 3 and 5; word
// runs report 0 and the end as plain opportunities. An empty text has no line break at all. In "a
// (b" the break waits for both spaces and falls at 3, and CR LF counts as one, so "a\r\nb" breaks
// at 3 and not at 2. In "1,a" the comma joins nothing, having a digit on one side only.
TEST(BreakStateMachinesTest, ExamplesOfWordsAndLines)
{
    constexpr int32_t O = kBreakOpportunity;
    constexpr int32_t M = kBreakMandatory;
    const ExampleCase cases[] = {
        {"ab cd", true, {{3, O}, {5, M}}},
        {"a-b", true, {{2, O}, {3, M}}},
        {"a\nb", true, {{2, M}, {3, M}}},
        {"a\r\nb", true, {{3, M}, {4, M}}},
        {"12.5", true, {{4, M}}},
        {"(a b)", true, {{3, O}, {5, M}}},
        {"a  (b", true, {{3, O}, {5, M}}},
        {"", true, {}},
        {"ab cd", false, {{0, O}, {2, O}, {3, O}, {5, O}}},
        {"can't go", false, {{0, O}, {5, O}, {6, O}, {8, O}}},
        {"3.14 x", false, {{0, O}, {4, O}, {5, O}, {6, O}}},
        {"a.", false, {{0, O}, {1, O}, {2, O}}},
        {"a.b.c", false, {{0, O}, {5, O}}},
        {"1,a", false, {{0, O}, {1, O}, {2, O}, {3, O}}},
        {"\r\n\n", false, {{0, O}, {2, O}, {3, O}}},
    };
    for (const ExampleCase& c : cases)
        EXPECT_EQ(breaksOf(codePoints(c.text), c.lines), c.expected) << (c.lines ? "lines: " : "words: ") << c.text;
}

// The UCD's break tests are of a later Unicode than the tables. A line is
// kept when its characters are of 7.0 with the classes that ICU (of the same
// later Unicode as the test file) gives them, and when no rule that changed
// after 7.0 decides any of its positions.
struct ConformanceLine {
    std::vector<uint32_t> text;
    std::vector<int32_t> breaks;
    std::vector<std::string> rules;
};

// Turns each data row into code points, expected break positions and the numbers of the rules
// named in the row's comment. A file that can't be opened fails the test and yields an empty list.
std::vector<ConformanceLine> readConformance(const char* path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path << " is missing: install the Debian package unicode-data";
    std::vector<ConformanceLine> lines;
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#')
            continue;
        ConformanceLine line;
        std::string data = row.substr(0, row.find('#'));
        std::istringstream words(data);
        std::string word;
        int32_t position = 0;
        while (words >> word) {
            // These are the UTF-8 bytes of the division sign, which marks a break; the
            // multiplication sign below marks a place without one. Since position counts the
            // characters read so far, a row of break, 0061, no break, 0301, break gives the
            // positions 0 and 2.
            if (word == "\xC3\xB7")
                line.breaks.push_back(position);
            else if (word != "\xC3\x97") {
                line.text.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
                ++position;
            }
        }
        // A data row needs its '#', because substr throws when the start is npos. From "[25.01]"
        // the loop below takes "25.01".
        std::string comment = row.substr(row.find('#'));
        for (size_t at = comment.find('['); at != std::string::npos; at = comment.find('[', at + 1))
            line.rules.push_back(comment.substr(at + 1, comment.find(']', at) - at - 1));
        lines.push_back(line);
    }
    return lines;
}

bool isOfUnicode7(uint32_t c)
{
    UVersionInfo age;
    // ICU gives unassigned code points the age 0.0, which the first test turns away. Ages 6.3 and
    // 7.0 pass, 7.1 and 8.0 do not.
    u_charAge(static_cast<UChar32>(c), age);
    return age[0] != 0 && (age[0] < 7 || (age[0] == 7 && age[1] == 0));
}

std::string icuValueName(UProperty property, uint32_t c)
{
    const char* name = u_getPropertyValueName(property, u_getIntPropertyValue(static_cast<UChar32>(c), property),
                                              U_LONG_PROPERTY_NAME);
    return name ? name : "";
}

// Indexed by the value of wordBreakClass, so the order has to follow that numbering; a misplaced
// entry would make classesAgree refuse good characters and thin out the kept lines. These are long
// value names, while kLineNames has the short ones, hence the two name styles asked of ICU in
// classesAgree.
const char* const kWordNames[] = {"ExtendNumLet", "Format", "Katakana", "ALetter", "MidLetter", "MidNum",
                                  "Numeric", "Other", "CR", "LF", "Extend", "MidNumLet", "Newline",
                                  "Single_Quote", "Double_Quote", "Hebrew_Letter", "Regional_Indicator"};
const char* const kLineNames[] = {"OP", "CL", "QU", "GL", "NS", "EX", "SY", "IS", "PR", "PO", "NU", "AL", "ID", "IN",
                                  "HY", "BA", "BB", "B2", "ZW", "CM", "WJ", "H2", "H3", "JL", "JV", "JT", "CB", "BK",
                                  "CR", "LF", "NL", "SP", "CP", "HL", "RI", "AI", "SA", "SG", "XX", "CJ"};

bool classesAgree(uint32_t c, bool lines)
{
    if (lines) {
        const char* name = u_getPropertyValueName(
            UCHAR_LINE_BREAK, u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK), U_SHORT_PROPERTY_NAME);
        // Making one side a std::string compares the characters and not the pointers.
        return name && name == std::string(kLineNames[lineBreakClass(c)]);
    }
    return icuValueName(UCHAR_WORD_BREAK, c) == kWordNames[wordBreakClass(c)];
}

// Since 8.0 an East Asian wide, full or half width opening or closing
// punctuation no longer sticks to letters and numbers (LB30).
bool isWideParenthesis(uint32_t c)
{
    uint32_t lb = lineBreakClass(c);
    int32_t width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    // U+FF08 is OP and full width, so its line is dropped; the plain '(' is narrow and stays.
    return (lb == kLineOP || lb == kLineCP) &&
           (width == U_EA_FULLWIDTH || width == U_EA_WIDE || width == U_EA_HALFWIDTH);
}

// 7.0 keeps numeric pairs (LB25) that the later form, a regular expression
// over whole numbers, may break when no digit is near.
bool hasNumericPair(const ConformanceLine& line)
{
    static const uint32_t kPairs[][2] = {{kLineCL, kLinePO}, {kLineCP, kLinePO}, {kLineCL, kLinePR},
                                         {kLineCP, kLinePR}, {kLineNU, kLinePO}, {kLineNU, kLinePR},
                                         {kLinePO, kLineOP}, {kLinePO, kLineNU}, {kLinePR, kLineOP},
                                         {kLinePR, kLineNU}, {kLineHY, kLineNU}, {kLineIS, kLineNU},
                                         {kLineNU, kLineNU}, {kLineSY, kLineNU}};
    // XX occurs in no pair, so the first character can't complete one.
    uint32_t previous = kLineXX;
    for (uint32_t c : line.text) {
        uint32_t lb = lineBreakClass(c);
        // Combining marks leave previous alone, so a digit, a mark and another digit still count
        // as NU NU.
        if (lb == kLineCM)
            continue;
        for (const auto& pair : kPairs) {
            if (previous == pair[0] && lb == pair[1])
                return true;
        }
        previous = lb;
    }
    return false;
}

// One unfit character or rule drops the whole line, since a single changed position would spoil
// the comparison.
bool keepLine(const ConformanceLine& line, bool lines, const std::vector<std::string>& changedRules)
{
    if (lines && hasNumericPair(line))
        return false;
    int32_t regional = 0;
    for (uint32_t c : line.text) {
        if (!isOfUnicode7(c) || !classesAgree(c, lines) || (lines && isWideParenthesis(c)))
            return false;
        regional += (lines ? lineBreakClass(c) == kLineRI : wordBreakClass(c) == kWordRegionalIndicator);
    }
    // 7.0 keeps any run of regional indicators together; later versions pair them.
    if (regional > 1)
        return false;
    // Searching backwards from index 0 can only match at the start, which makes this a prefix
    // test: "25." covers "25.01" and every other part of that rule.
    for (const std::string& rule : line.rules) {
        for (const std::string& changed : changedRules) {
            if (rule.rfind(changed, 0) == 0)
                return false;
        }
    }
    return true;
}

void checkConformance(const char* file, bool lines, const std::vector<std::string>& changedRules, size_t atLeast)
{
    size_t kept = 0;
    for (const ConformanceLine& line : readConformance(file)) {
        if (!keepLine(line, lines, changedRules))
            continue;
        ++kept;
        std::vector<int32_t> got;
        // The test files tell where breaks are but not whether they are mandatory, so the kind is
        // left out.
        for (auto [position, kind] : breaksOf(line.text, lines))
            got.push_back(position);
        std::ostringstream text;
        for (uint32_t c : line.text)
            text << std::hex << c << ' ';

        EXPECT_EQ(got, line.breaks) << text.str();
    }
    // A floor on the kept lines stops the test from passing when the filter, or an empty file,
    // leaves almost nothing to compare.
    EXPECT_GE(kept, atLeast);
    std::printf("%zu lines kept\n", kept);
}

TEST(BreakStateMachinesTest, WordBreakTestOfTheUcd)
{
    // 3.3 and 3.4: joiner sequences and segment spaces (11.0); 15 and 16:
    // paired regional indicators (9.0).
    checkConformance(UCD_AUXILIARY_DIR "/WordBreakTest.txt", false, {"3.3", "3.4", "15.", "16."}, 800);
}

TEST(BreakStateMachinesTest, LineBreakTestOfTheUcd)
{
    // 8.1: joiners (9.0); 21.1: LB21a; 22.0: any class before an ellipsis
    // (9.0); 24.03: letters before prefixes and postfixes (9.0); 25: numbers
    // as a regular expression; 30.1 and 30.2: paired regional indicators and
    // emoji (9.0, 11.0).
    checkConformance(UCD_AUXILIARY_DIR "/LineBreakTest.txt", true,
                     {"8.1", "21.1", "22.0", "24.03", "25.", "30.1", "30.2"}, 3000);
}

} // namespace break_machines_test
} // namespace fontengine
