// agalasm: shader program text to bytes, or with -d bytes back to text.
//   agalasm [-d] <input> <output>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/agal/AgalText.h"

namespace {

// Reads the file whole, with no newline or whitespace handling, because the same helper loads
// shader bytes and shader text. A newline translated on the way in would change a program.
bool readFile(const char* path, std::string& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const char* path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    // Closing flushes the buffer, so an error in the last write shows in the state tested next. A
    // failed open leaves that state false too.
    out.close();
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    // The flag counts only with three arguments: "agalasm -d out" has argc 3, so "-d" is then
    // taken as the input's name.
    const bool disassembling = argc == 4 && std::strcmp(argv[1], "-d") == 0;
    if (argc != 3 && !disassembling) {
        std::fprintf(stderr, "usage: agalasm [-d] <input> <output>\n");
        return 2;
    }
    // Counting from the end serves both forms: the paths are arguments 1 and 2 without the flag, 2
    // and 3 with it.
    const char* input = argv[argc - 2];
    const char* output = argv[argc - 1];
    std::string contents;
    if (!readFile(input, contents)) {
        std::fprintf(stderr, "agalasm: cannot read %s\n", input);
        return 1;
    }
    if (disassembling) {
        const std::string text = agaltext::disassemble(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
        if (!writeFile(output, text.data(), text.size())) {
            std::fprintf(stderr, "agalasm: cannot write %s\n", output);
            return 1;
        }
        return 0;
    }
    const agaltext::AssemblyResult result = agaltext::assemble(contents);
    // Returning before the output is opened keeps an existing output file as it was when assembly
    // fails.
    if (!result.ok()) {
        std::fprintf(stderr, "%s: %s\n", input, result.error.c_str());
        return 1;
    }
    if (!writeFile(output, result.bytes.data(), result.bytes.size())) {
        std::fprintf(stderr, "agalasm: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
