// Writes the seed corpus of the shader program fuzzer: program pairs from
// the assembler covering the opcode families, samplers, conditionals and
// indirect reads, each behind its length byte and profile byte.

#include <string>
#include <vector>

#include "AgalSeedPairs.h"
#include "SeedFolder.h"
#include "tools/agal/AgalText.h"

namespace {

std::string seedOf(const agalseeds::Pair& pair)
{
    std::vector<uint8_t> vertex = agaltext::assemble(pair.vertex).bytes;
    const std::vector<uint8_t> fragment = agaltext::assemble(pair.fragment).bytes;
    // The vertex program's length goes in units of 8 bytes: pad it.
    while (vertex.size() % 8)
        vertex.push_back(0);
    std::string seed;
    seed += char(vertex.size() / 8);
    seed += char(pair.level);
    seed.append(vertex.begin(), vertex.end());
    seed.append(fragment.begin(), fragment.end());
    return seed;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const agalseeds::Pair& pair : agalseeds::kPairs) {
        if (!fuzzseeds::writeSeed(folder, index++, seedOf(pair)))
            return 1;
    }
    return 0;
}
