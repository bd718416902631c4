// A ShaderFilter used by a bitmap operation: its program is built from the
// shader's byte code at the use, by the program supplier the tests set in
// place of the byte code reader this player does not have, and the filter
// draws through it over its extensions; without a program the use raises
// 2004 and draws nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "tests/api/filters/shader/ShaderApiFixture.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"

namespace coreplayer::api {
namespace shader_filter_api_test {

using razuvez::Atom;

const std::vector<uint8_t> kByteCode = {0xa5, 0x01, 0x00, 0x00, 0x00, 0xa4, 0x0a, 0x00};

std::vector<uint8_t> g_suppliedBytes;
std::vector<ShaderUse> g_uses;

// Copies the source pixel under each pixel, red and blue exchanged.
ShaderBuild swapRedAndBlue(std::span<const uint8_t> byteCode, ShaderUse use)
{
    g_suppliedBytes.assign(byteCode.begin(), byteCode.end());
    g_uses.push_back(use);
    shaderasm::Assembler a(10);
    a.inputX(0, 0).inputY(1, 0).sample(2, 1, 0, 1);
    a.op(kShaderMov, 6, 4).op(kShaderMov, 7, 3).op(kShaderMov, 8, 2).op(kShaderMov, 9, 5);
    a.store(6).advance();
    return {ShaderProgram::make(a.bytes()), 4};
}

class ShaderFilterApiTest : public ShaderApiFixture {
protected:
    void SetUp() override
    {
        ShaderApiFixture::SetUp();
        g_suppliedBytes.clear();
        g_uses.clear();
    }

    Atom rectangle(double x, double y, double width, double height)
    {
        return construct(classes::zephyl_geom_Rectangle, {core->atomFromDouble(x), core->atomFromDouble(y),
                                                          core->atomFromDouble(width), core->atomFromDouble(height)});
    }
    Atom point(double x, double y)
    {
        return construct(classes::zephyl_geom_Point, {core->atomFromDouble(x), core->atomFromDouble(y)});
    }
    uint32_t pixel32(Atom bitmap, int32_t x, int32_t y)
    {
        return core->convertToUint32(call(bitmap, "getPixel32", {razuvez::intAtom(x), razuvez::intAtom(y)}));
    }

    static constexpr uint32_t kRed = 0xffff0000;
    static constexpr uint32_t kGreen = 0xff00ff00;
};

TEST_F(ShaderFilterApiTest, ABitmapOperationDrawsThroughTheProgramOverTheExtensions)
{
    supplyPrograms(&swapRedAndBlue);
    const Atom source = bitmapData(4, 4, kRed);
    const Atom destination = bitmapData(8, 8, kGreen);
    const Atom filter = construct(classes::zephyl_filters_ShaderFilter, {shader(kByteCode)});
    set(filter, "leftExtension", razuvez::intAtom(2));
    EXPECT_EQ(text(call(source, "generateFilterRect", {rectangle(0, 0, 4, 4), filter})), "(x=-2, y=0, w=6, h=4)");

    call(destination, "applyFilter", {source, rectangle(0, 0, 4, 4), point(2, 2), filter});
    EXPECT_EQ(g_suppliedBytes, kByteCode);
    EXPECT_EQ(g_uses, std::vector<ShaderUse>{ShaderUse::kFilterOrJob});
    // The source's pixels where it lands, exchanged; the two columns of
    // the extension read the transparency around the source.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool written = x < 6 && y >= 2 && y < 6;
            const uint32_t expected = !written ? kGreen : x < 2 ? 0u : 0xff0000ffu;
            ASSERT_EQ(pixel32(destination, x, y), expected) << x << ", " << y;
        }

    // Every use builds the program again from the shader's data.
    call(destination, "applyFilter", {source, rectangle(0, 0, 4, 4), point(0, 0), filter});
    EXPECT_EQ(g_uses.size(), 2u);
}

TEST_F(ShaderFilterApiTest, WithoutAProgramAUseRaises2004AndDrawsNothing)
{
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    const Atom lookalike = objectClass->construct(0, argv);
    set(lookalike, "data", razuvez::intAtom(1));
    struct Case {
        const char* name;
        bool supplied;
        Atom shader;
    };
    const Case cases[] = {
        {"the player's own builder", false, shader(kByteCode)},
        {"an object with data that is no Shader", true, lookalike},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        supplyPrograms(c.supplied ? &swapRedAndBlue : nullptr);
        const Atom source = bitmapData(4, 4, kRed);
        const Atom destination = bitmapData(4, 4, kGreen);
        const Atom filter = construct(classes::zephyl_filters_ShaderFilter, {c.shader});
        EXPECT_THAT(outcome([&] { return call(destination, "applyFilter", {source, rectangle(0, 0, 4, 4),
                                                                          point(0, 0), filter}); }),
                    ::testing::HasSubstr("Error #2004: One of the parameters is invalid."));
        EXPECT_EQ(pixel32(destination, 1, 1), kGreen);
    }
}

} // namespace shader_filter_api_test
} // namespace coreplayer::api
