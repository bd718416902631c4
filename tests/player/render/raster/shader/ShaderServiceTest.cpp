// The player's shader service builds no program from byte code; a test's
// supplier, once set, gets the byte code and the use and answers for it.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "player/render/raster/shader/ShaderService.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"

namespace coreplayer {
namespace {

std::vector<uint8_t> g_seen;
ShaderUse g_seenUse = ShaderUse::kBlend;

ShaderBuild recordingSupplier(std::span<const uint8_t> byteCode, ShaderUse use)
{
    g_seen.assign(byteCode.begin(), byteCode.end());
    g_seenUse = use;
    shaderasm::Assembler source(2);
    source.loadConstant(0, 1.0f).store(0).advance();
    return {ShaderProgram::make(source.bytes()), 2};
}

TEST(ShaderServiceTest, BuildsNoProgramUnlessATestSuppliesOne)
{
    const std::vector<uint8_t> byteCode = {0xa5, 1, 0, 0, 0};
    ShaderService service;
    const ShaderBuild none = service.buildProgram(byteCode, ShaderUse::kFilterOrJob);
    EXPECT_EQ(none.program, nullptr);

    service.testProgramSupplier = &recordingSupplier;
    const ShaderBuild supplied = service.buildProgram(byteCode, ShaderUse::kFilterOrJob);
    ASSERT_NE(supplied.program, nullptr);
    EXPECT_EQ(supplied.outputChannels, 2);
    EXPECT_EQ(g_seen, byteCode);
    EXPECT_EQ(g_seenUse, ShaderUse::kFilterOrJob);
}

} // namespace
} // namespace coreplayer
