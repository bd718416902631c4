// Writes the seed corpus of the shader program fuzzer: programs from the
// tests' assembler covering the opcode families, sampling of every input
// format, streamed inputs, stores and conditionals, each behind the two
// bytes that choose lanes, bands and images.

#include <string>
#include <vector>

#include "SeedFolder.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"

namespace {

using namespace coreplayer;
using shaderasm::Assembler;

// Builds ten small shader programs with the assembler and writes each one four times, once behind
// each pair of setting bytes, which makes forty seeds. The programs go from straight arithmetic
// through sampling and masks to nested conditionals. main turns each into bytes and puts the pair
// in front.
std::vector<Assembler> programs()
{
    std::vector<Assembler> all;
    Assembler arithmetic(8);
    arithmetic.inputX(0, 1).inputY(1, 1).loadConstant(2, 0.25f);
    // Each opcode from kShaderAdd to kShaderFloatToInt overwrites register 3, so just the last
    // result reaches the division below.
    for (uint8_t opcode = kShaderAdd; opcode <= kShaderFloatToInt; ++opcode)
        arithmetic.op(opcode, 3, 0, 1);
    arithmetic.op(kShaderIntDiv, 4, 3, 2).op(kShaderNot, 5, 4).op(kShaderIntToFloat, 6, 5);
    arithmetic.op(kShaderSelect, 0, 4, 1, 2).op(kShaderClearWhereZero, 1, 5).store(0).advance();
    all.push_back(arithmetic);
    for (uint8_t slot = 1; slot <= 3; ++slot) {
        for (bool bilinear : {false, true}) {
            Assembler sampling(8);
            sampling.inputX(4, slot).inputY(5, slot).sample(0, slot, 4, 5, 15, bilinear).store(0).advance();
            all.push_back(sampling);
        }
    }
    Assembler masked(8);
    // 5 and 10 share no bit and together make 15, so the two samples complement each other.
    masked.inputX(4, 1).inputY(5, 1).sample(0, 3, 4, 5, 5).sample(0, 1, 4, 5, 10, true).store(0, 14).advance();
    all.push_back(masked);
    Assembler conditional(8);
    conditional.inputX(4, 1).loadConstant(5, 2.0f).op(kShaderLessThan, 6, 5, 4).beginIf(6, 2);
    // The inner conditional has to end before elseBranch, or the else would belong to it.
    conditional.op(kShaderMov, 0, conditional.constant(3)).beginIf(6, 2).store(0, 8).endIf().elseBranch();
    conditional.op(kShaderMov, 0, conditional.constant(4)).endIf().store(0).advance();
    all.push_back(conditional);
    Assembler mix(8);
    // The second sample takes its coordinates from register 0, which the first has just
    // overwritten, so their order matters.
    mix.sample(0, 1, 0, 0).sample(4, 2, 0, 0).op(kShaderAdd, 0, 4, 0).op(kShaderMul, 0, 0, mix.constant(5));
    mix.store(0).advance();
    all.push_back(mix);
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    // Lanes, bands and formats: byte 0, byte 1.
    const std::pair<char, char> settings[] = {{3, 0}, {2 | 4, 7}, {0 | 8, 0x20 | 3}, {1 | 16, 0x18 | 4}};
    int index = 0;
    for (const Assembler& program : programs()) {
        const std::vector<uint8_t> bytes = program.bytes();
        for (const auto& [first, second] : settings) {
            // Braces make a string of these two characters; parentheses would read the first as a
            // repeat count.
            std::string seed{first, second};
            seed.append(bytes.begin(), bytes.end());
            if (!fuzzseeds::writeSeed(folder, index++, seed))
                return 1;
        }
    }
    return 0;
}
