// Writes the seed corpus of the JSON parser's fuzzer.

#include <cstdio>
#include <string>

namespace {

const char* const kSeeds[] = {
    "0", "-12.5e3", "\"a\\u0041\\n\"", "true", "null", "[1, \"two\", [true], {}]",
    "{\"a\": {\"b\": [null, 1e400]}, \"1\": 2}", "\"h\xc3\xa9llo \xe2\x82\xac\"", " [ ] ",
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    int index = 0;
    for (const char* seed : kSeeds) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const size_t length = std::string(seed).size();
        if (!file || std::fwrite(seed, 1, length, file) != length || std::fclose(file) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
