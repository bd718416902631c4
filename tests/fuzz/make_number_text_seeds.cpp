// Writes the seed corpus of the number text fuzzer: a radix byte, a digit
// count byte, then the text. Seed i takes radix (5i mod 38) and digit byte
// (i mod 24), so the seeds cover the valid ranges and one past each end.

#include <string>

#include "SeedFolder.h"

namespace {

const char* const kTexts[] = {
    "0", "-0", "1", "-1", "0.1", "1e21", "1e-7", "123456789012345678901234567890", "0x1F", "0X", "  42  ",
    "\t\n3.5abc", "Infinity", "-Infinity", "+Infinity", "NaN", "1.7976931348623157e308", "5e-324",
    "2.2250738585072014e-308", "9007199254740993", ".5", "5.", "1e", "1e+", "-.e1", "077", "1_000",
    "\xd9\xa1\xd9\xa2", "\xc2\xa0" "1", "\xe2\x80\xa8" "1", "zz", "ZZZZZZZZZZZZZ", "1.5e-10", "123.456",
    "0.000001", "1e400", "-1e-400", "4.35", "2.5", "1.005", "1234.5678", "999999999999999999999",
    "0.30000000000000004", "-0x8000000000000001", "1e-323",
};

// Texts with more digits than a double holds, up to the fuzzer's length.
std::string longTexts(int which)
{
    switch (which) {
    case 0: return "1" + std::string(1500, '3');
    case 1: return "0." + std::string(1400, '0') + "7";
    default: return std::string(900, '9') + "." + std::string(900, '9') + "e-700";
    }
}

// The radix and digit count bytes go before the text.
bool writeSeed(const std::string& folder, int index, const std::string& text)
{
    return fuzzseeds::writeSeed(folder, index, std::string{char(index * 5 % 38), char(index % 24)} + text);
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const char* text : kTexts) {
        if (!writeSeed(folder, index++, text))
            return 1;
    }
    for (int which = 0; which < 3; ++which) {
        if (!writeSeed(folder, index++, longTexts(which)))
            return 1;
    }
    return 0;
}
