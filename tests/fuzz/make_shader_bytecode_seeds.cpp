// Writes the seed corpus of the shader byte code fuzzer: programs from the
// tests' assembler behind the byte that sets the program supplier and the
// output channels, and a few byte strings no program reads.

#include <string>
#include <vector>

#include "SeedFolder.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"

namespace {

using namespace coreplayer;
using shaderasm::Assembler;

std::vector<Assembler> programs()
{
    std::vector<Assembler> all;
    Assembler gradient(4);
    gradient.inputX(0, 0).inputY(1, 0).op(kShaderMul, 0, gradient.constant(0), 0);
    gradient.op(kShaderMul, 1, gradient.constant(0), 1).loadConstant(2, 0.5f).loadConstant(3, 1.0f);
    gradient.store(0).advance();
    all.push_back(gradient);
    Assembler conditional(8);
    conditional.inputX(4, 0).loadConstant(5, 2.0f).op(kShaderLessThan, 6, 5, 4).beginIf(6, 2);
    conditional.op(kShaderMov, 0, conditional.constant(3)).elseBranch();
    conditional.op(kShaderMov, 0, conditional.constant(4)).endIf().store(0, 9).advance();
    all.push_back(conditional);
    Assembler sampling(8);
    sampling.inputX(4, 1).inputY(5, 1).sample(0, 1, 4, 5, 15, true).store(0).advance();
    all.push_back(sampling);
    return all;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    int index = 0;
    for (const Assembler& program : programs()) {
        const std::vector<uint8_t> bytes = program.bytes();
        for (const char selector : {0, 1, 1 | 2, 1 | 6}) {
            std::string seed{selector};
            seed.append(bytes.begin(), bytes.end());
            if (!fuzzseeds::writeSeed(folder, index++, seed))
                return 1;
        }
    }
    for (const std::string& bytes : {std::string("\0", 1), std::string("\0\xa5\x01\0\0\0\xa4\x03\0kernel", 16)}) {
        if (!fuzzseeds::writeSeed(folder, index++, bytes))
            return 1;
    }
    return 0;
}
