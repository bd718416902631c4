// The program base's register names, and the typed uniform calls as the
// vec4 registers they end in.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/gpu/renderer/GlProgramBase.h"

namespace coreplayer {
namespace {

// Stands in for a GL program and keeps what reaches setVec4Array, the call the typed setters end
// in. No GL context is needed.
class RegisterRecordingProgram : public GlProgramBase {
public:
    struct Call {
        std::string name;
        std::vector<float> floats;
    };
    void setVec4Array(const char* name, const float* floats, int32_t vec4Count) override
    {
        // The floats are copied, four for each register, because the caller's array need not
        // outlive the call.
        calls.push_back({name, std::vector<float>(floats, floats + 4 * vec4Count)});
    }
    int32_t uniformLocation(const char*) override { return -1; }
    void use() override {}

    std::vector<Call> calls;
};

TEST(GlProgramBaseTest, ConstantRegistersAreNamedByStageAndIndexInSevenCharacters)
{
    // Stage 0 gives "vc", stages 1 and 2 give "fc". The last case shows the cut: two letters leave
    // room for five digits, so 1234567 is named "fc12345" while the record still holds the full
    // index.
    const struct {
        int32_t stage;
        int32_t index;
        const char* name;
    } cases[] = {
        {0, 3, "vc3"}, {1, 127, "fc127"}, {2, 0, "fc0"}, {0, 12345, "vc12345"}, {1, 1234567, "fc12345"},
    };
    for (const auto& c : cases) {
        const GlProgramBase::RegisterName& record = GlProgramBase::constantRegisterName(c.stage, c.index);
        EXPECT_STREQ(record.name, c.name) << c.stage << " " << c.index;
        EXPECT_EQ(record.name[7], '\0');
        EXPECT_EQ(record.stage, c.stage);
        EXPECT_EQ(record.index, c.index);
    }
}

TEST(GlProgramBaseTest, TypedCallsArriveAsVec4Registers)
{
    RegisterRecordingProgram program;
    const uint8_t colour[4] = {255, 128, 0, 255};
    const float three[3] = {1, 2, 3};
    float twelve[12];
    float thirtyTwo[32];
    for (int32_t i = 0; i < 32; ++i) {
        thirtyTwo[i] = float(i);
        if (i < 12)
            twelve[i] = float(i);
    }
    program.setColorBytes("c", colour);
    program.setFloat1v("f1", three);
    program.setFloat2v("f2", three);
    program.setFloat3v("f3", three);
    program.setVec4x3("m3", twelve);
    program.setMatrices4("m4", thirtyTwo, 2);

    // An assertion that ends the test, as the lines below index calls by position.
    ASSERT_EQ(program.calls.size(), 6u);
    const auto& c = program.calls[0].floats;
    ASSERT_EQ(c.size(), 4u);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    // Colour bytes are divided by 255: 128 / 255 is about 0.50196.
    EXPECT_NEAR(c[1], 0.50196, 1e-5);
    EXPECT_FLOAT_EQ(c[2], 0.0f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    // A setter with fewer than four floats fills the rest of the register with zeros, and reads no
    // more of the source than its own count.
    EXPECT_EQ(program.calls[1].floats, (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(program.calls[2].floats, (std::vector<float>{1, 2, 0, 0}));
    EXPECT_EQ(program.calls[3].floats, (std::vector<float>{1, 2, 3, 0}));
    EXPECT_EQ(program.calls[4].floats, std::vector<float>(twelve, twelve + 12));
    // Two matrices arrive as one call of eight registers, 32 floats in their given order.
    EXPECT_EQ(program.calls[5].floats, std::vector<float>(thirtyTwo, thirtyTwo + 32));
    EXPECT_EQ(program.calls[5].name, "m4");
}

} // namespace
} // namespace coreplayer
