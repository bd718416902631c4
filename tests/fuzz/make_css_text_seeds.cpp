// Writes the seed corpus of the style sheets' CSS fuzzer.

#include "SeedFolder.h"

namespace {

// Whole rules stand beside bare values such as a colour or a font list, and beside unfinished
// input such as a selector with no block. Each string must stay free of zero bytes, since it is
// passed on as a plain C string.
const char* const kSeeds[] = {
    "P { color: #FF0000 }",
    "a:hover{text-decoration:underline}\na:active { color: #00f; }",
    "h1, .note, em { font-size: 12px; margin-left: 3; font-family: Arial, \"Times New Roman\", sans-serif }",
    "/* c */ p /* d */ { text-indent: 0x10; kerning: true;\n letter-spacing: 1.5 }",
    "{a:1}",
    "p,",
    "#F80 \t",
    "\"Open Sans\", mono",
    "a{ }\nb , c{font-size :12px ;}",
    "/* x *//* y */a{b:1}",
    "\"Times\"x, serif",
    "#00ff00",
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    // The index follows the array order, so new entries belong at the end if existing numbers are
    // to stay.
    int index = 0;
    for (const char* seed : kSeeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
