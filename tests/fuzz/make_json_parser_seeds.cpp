// Writes the seed corpus of the JSON parser's fuzzer.

#include "SeedFolder.h"

namespace {

// Each text becomes one numbered seed until a write fails. The texts are passed as C strings, so a
// zero byte inside one would cut it short.
const char* const kSeeds[] = {
    "0", "-12.5e3", "\"a\\u0041\\n\"", "true", "null", "[1, \"two\", [true], {}]",
    "{\"a\": {\"b\": [null, 1e400]}, \"1\": 2}", "\"h\xc3\xa9llo \xe2\x82\xac\"", " [ ] ",
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const char* seed : kSeeds) {
        if (!fuzzseeds::writeSeed(folder, index++, seed))
            return 1;
    }
    return 0;
}
