// The device's render state, back buffer, budgets, present and framebuffer
// cache, over the recording back end.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "player/gpu/device3d/SamplerToken.h"
#include "tests/player/gpu/device3d/RecordingContext3DDevice.h"

namespace coreplayer::testing3d {
namespace {

using namespace device3d;


// gtest builds a new fixture for each test, so the device starts from its default state and
// nothing carries over. The back buffer is left unconfigured; a test that needs one calls
// configure or configures the device itself.
class Context3DDeviceTest : public ::testing::Test {
protected:
    // Takes the device as a parameter so that a test can also prepare one it made itself. A failed
    // ASSERT in here returns from this helper and does not by itself end the calling test.
    void configure(RecordingContext3DDevice& on, int32_t width = 64, int32_t height = 64, bool depth = false)
    {
        ASSERT_TRUE(on.configureBackBuffer(width, height, 0, depth, kUnitScale));
    }

    RecordingContext3DDevice device;
    ThrowingErrorSink errors;
};

TEST_F(Context3DDeviceTest, SamplerStateFillsTheTopBitsAndTheEnhancedProfileMirrorsSamplersZeroToThree)
{
    RecordingContext3DDevice enhanced(kEnhanced);
    // The second argument lands at bit 52, the third at bit 60 and the fourth at bit 56, so (1, 5,
    // 2) becomes 5 << 60 | 2 << 56 | 1 << 52. Using three different values shows a swapped field.
    EXPECT_TRUE(enhanced.setSamplerState(4, 1, 5, 2, nullptr));
    EXPECT_TRUE(enhanced.setSamplerState(3, 2, 1, 1, nullptr));
    const DeviceRenderState& s = enhanced.state();
    EXPECT_EQ(s.samplerStates[4], uint64_t(5) << 60 | uint64_t(2) << 56 | uint64_t(1) << 52);
    EXPECT_EQ(s.samplerStates[3], uint64_t(1) << 60 | uint64_t(1) << 56 | uint64_t(2) << 52);
    EXPECT_EQ(s.vertexSamplerStates[3], s.samplerStates[3]);
    // Sampler 4 has no vertex counterpart and sampler 3 fills its own slot, so the slots below it
    // must still be zero.
    for (uint64_t vertex : {s.vertexSamplerStates[0], s.vertexSamplerStates[1], s.vertexSamplerStates[2]})
        EXPECT_EQ(vertex, 0u);

    EXPECT_TRUE(device.setSamplerState(3, 2, 1, 1, nullptr));
    EXPECT_EQ(device.state().vertexSamplerStates[3], 0u) << "only the enhanced profile mirrors";

    DeviceTextureBase* texture = enhanced.createTexture(8, 8, kBgra, false, 0);
    EXPECT_TRUE(enhanced.setTexture(2, texture, nullptr));
    EXPECT_EQ(enhanced.state().vertexTextures[2], texture);
    // One reference belongs to the creator, one to fragment slot 2 and one to its mirrored vertex
    // slot. The release below gives up the creator's only.
    EXPECT_EQ(texture->refCount(), 3u);
    texture->release();
}

TEST_F(Context3DDeviceTest, SettersRaiseIndexErrorsOnlyThroughASink)
{
    DeviceVertexBuffer* buffer = device.createVertexBuffer(4, 4, 0, 0);
    // Eight doubles are enough for the two four-component registers that the largest calls below
    // pass.
    const double values[8] = {};
    struct Case {
        const char* name;
        std::function<bool(Context3DErrorSink*)> call;
    };
    // The constant ranges are refused by their end, not by their start: 249 + 2 reaches register
    // 250 and 199 + 2 reaches register 200, though both first registers are in range. The accepted
    // call after the loop, 248 + 2, ends exactly at the last vertex register, 249.
    const Case cases[] = {
        {"stream 16", [&](Context3DErrorSink* e) { return device.setVertexStream(16, buffer, 0, kFloat4, e); }},
        {"stream -1", [&](Context3DErrorSink* e) { return device.setVertexStream(-1, buffer, 0, kFloat4, e); }},
        {"texture 16", [&](Context3DErrorSink* e) { return device.setTexture(16, nullptr, e); }},
        {"sampler 16", [&](Context3DErrorSink* e) { return device.setSamplerState(16, 0, 0, 0, e); }},
        {"vertex 249+2", [&](Context3DErrorSink* e) { return device.setProgramConstants(0, 249, values, 2, e); }},
        {"fragment 199+2", [&](Context3DErrorSink* e) { return device.setProgramConstants(1, 199, values, 2, e); }},
        {"negative first", [&](Context3DErrorSink* e) { return device.setProgramConstants(1, -1, values, 1, e); }},
    };
    for (const Case& c : cases) {
        // Each bad call runs twice. Without a sink it must return false quietly; with the throwing
        // sink the same call must raise 2006.
        EXPECT_FALSE(c.call(nullptr)) << c.name;
        EXPECT_EQ(outcomeOf([&] { c.call(&errors); }), "2006") << c.name;
    }
    EXPECT_TRUE(device.setProgramConstants(0, 248, values, 2, &errors));
    EXPECT_FALSE(device.setProgramConstants(2, 0, values, 1, &errors)) << "an unknown type fails silently";
    buffer->release();
}

TEST_F(Context3DDeviceTest, VertexStreamsKeepTheOffsetAndDropTheFormatWithoutABuffer)
{
    DeviceVertexBuffer* buffer = device.createVertexBuffer(4, 4, 0, 0);
    ASSERT_TRUE(device.setVertexStream(2, buffer, 3, kFloat2, nullptr));
    // The offset is given in 32-bit words and stored in bytes: 3 * 4 = 12, and 5 * 4 = 20 below.
    EXPECT_EQ(device.state().streams[2].byteOffset, 12);
    EXPECT_EQ(device.state().streams[2].format, kFloat2);
    EXPECT_EQ(buffer->refCount(), 2u);
    // Clearing a stream still records the new offset, but the format goes back to 0 and the
    // stream's reference to the buffer is dropped, which the count of 1 shows.
    ASSERT_TRUE(device.setVertexStream(2, nullptr, 5, kFloat2, nullptr));
    EXPECT_EQ(device.state().streams[2].byteOffset, 20);
    EXPECT_EQ(device.state().streams[2].format, 0);
    EXPECT_EQ(buffer->refCount(), 1u);
    buffer->release();
}

TEST_F(Context3DDeviceTest, StencilReferenceIsMaskedUnlessRaw)
{
    Context3DCompatibility masked;
    masked.rawStencilReference = false;
    device.setCompatibility(masked);
    // With masking on, the reference is cut by the read mask before it is stored: 0x1ff & 0x0f =
    // 0x0f. The write mask is kept separately and does not affect it.
    device.setStencilReference(0x1ff, 0x0f, 0x30);
    EXPECT_EQ(device.state().stencilReference, 0x0f);
    EXPECT_EQ(device.state().stencilWriteMask, 0x30);
    // A default-constructed set has rawStencilReference on. The read mask is then left out of the
    // stored reference, which is still cut to eight bits: 0x1ff becomes 0xff.
    device.setCompatibility(Context3DCompatibility{});
    device.setStencilReference(0x1ff, 0x0f, 0x30);
    EXPECT_EQ(device.state().stencilReference, 0xff);
}

TEST_F(Context3DDeviceTest, StencilActionsWriteTheNamedFaces)
{
    // Naming no face is refused. The front-only call that follows must leave the back face at its
    // defaults, while front-and-back overwrites what the front had before.
    EXPECT_FALSE(device.setStencilActions(kFaceNone, 1, 2, 3, 4));
    EXPECT_TRUE(device.setStencilActions(kFaceFront, 1, 2, 3, 4));
    EXPECT_EQ(device.state().stencilFront, (DeviceStencilFace{1, 2, 3, 4}));
    EXPECT_TRUE(device.state().stencilBack.isDefault());
    EXPECT_TRUE(device.setStencilActions(kFaceFrontAndBack, 5, 6, 7, 0));
    EXPECT_EQ(device.state().stencilBack, (DeviceStencilFace{5, 6, 7, 0}));
    EXPECT_EQ(device.state().stencilFront, device.state().stencilBack);
}

TEST_F(Context3DDeviceTest, ColorMaskAndDepthTestShareTheWriteMask)
{
    device.setColorMask(true, false, true, false);
    // Red, green, blue and alpha take bits 0 to 3 and the depth write takes bit 4. Red and blue
    // give 0x05, and the depth bit, on by default, makes it 0x15.
    EXPECT_EQ(device.state().writeMask, 0x15u);
    device.setDepthTest(false, kGreater);
    EXPECT_EQ(device.state().writeMask, 0x05u);
    EXPECT_EQ(device.state().depthCompare, kGreater);
    // The colour setter has to keep the depth bit as it finds it. Depth writing was switched off
    // above, so alpha alone gives 0x08 and not 0x18.
    device.setColorMask(false, false, false, true);
    EXPECT_EQ(device.state().writeMask, 0x08u);
}

TEST_F(Context3DDeviceTest, ProgramSamplersMergeWithTheScriptsSamplerState)
{
    DeviceProgram* program = device.createProgram();
    const uint64_t sampler = uint64_t(5) << 32;
    // Sampler 0 carries its own bits at 52 and no ignore bit, so its token is taken whole. Sampler
    // 1 has the ignore bit, which lets the script's bits from 52 up be merged into it.
    program->fragmentUsage.fragmentSamplers[0] = sampler | 0x1234 | uint64_t(3) << 52;
    program->fragmentUsage.fragmentSamplers[1] = sampler | sampler_token::kIgnoreSamplerBit | 7;
    program->vertexUsage.vertexSamplers[2] = sampler | 9;
    // The script's state is set before the program, so it has to be remembered and merged when
    // setProgram runs.
    ASSERT_TRUE(device.setSamplerState(1, 2, 1, 2, nullptr));
    ASSERT_TRUE(device.setSamplerState(5, 1, 1, 1, nullptr));
    device.setProgram(program);
    const DeviceRenderState& s = device.state();
    EXPECT_EQ(s.samplerStates[0], program->fragmentUsage.fragmentSamplers[0]) << "the program's token wins";
    EXPECT_EQ(s.samplerStates[1], (sampler | sampler_token::kIgnoreSamplerBit | 7) |
                                      (uint64_t(1) << 60 | uint64_t(2) << 56 | uint64_t(2) << 52));
    // The program names no sampler 5, so the type field stays 0 even though the script has set the
    // upper bits.
    EXPECT_EQ(sampler_token::type(s.samplerStates[5]), 0u) << "unused by the program";
    EXPECT_EQ(sampler_token::wrap(s.samplerStates[5]), 1u) << "keeps the script's state";
    EXPECT_EQ(s.vertexSamplerStates[2], sampler | 9);
    EXPECT_EQ(program->refCount(), 2u);
    device.setProgram(nullptr);
    EXPECT_EQ(program->refCount(), 1u);
    program->release();
}

TEST_F(Context3DDeviceTest, DrawWithMinusOneTrianglesDrawsTheWholeBuffer)
{
    DeviceIndexBuffer* indices = device.createIndexBuffer(10, 0);
    // The count comes from the buffer: 10 indices hold 10 / 3 = 3 whole triangles, and the index
    // left over is not drawn.
    device.drawTriangles(indices, -1, 0, false, 0, false);
    ASSERT_EQ(device.executed.size(), 1u);
    EXPECT_EQ(device.executed[0].numTriangles, 3);
    EXPECT_EQ(device.state().indexBuffer, indices);
    // A null buffer makes the call return false and adds nothing to executed, yet it still changes
    // state. TearDown of the framebuffer tests uses this to let go of the stored index buffer.
    EXPECT_FALSE(device.drawTriangles(nullptr, 1, 0, false, 0, false));
    EXPECT_EQ(device.state().indexBuffer, nullptr) << "a null buffer only releases the stored one";
    EXPECT_EQ(device.executed.size(), 1u);
    indices->release();
}

TEST_F(Context3DDeviceTest, ConfigureBackBufferChecksItsSidesAndRepeatsWithoutComparingTheScale)
{
    const float scale[2] = {2.0f, 3.0f};
    // 31 is one below the smallest side, 32. A refused call leaves the old state as it was, here a
    // width of 0.
    EXPECT_FALSE(device.configureBackBuffer(31, 100, 0, false, kUnitScale));
    EXPECT_EQ(device.backBufferWidth(), 0);
    EXPECT_FALSE(device.configureBackBuffer(64, 64, 9, false, kUnitScale)) << "antiAlias above 8";
    EXPECT_FALSE(device.configureBackBuffer(4096, 64, 0, false, kUnitScale)) << "past the limit of 2048";
    EXPECT_TRUE(device.configureBackBuffer(32, 32, 0, false, kUnitScale));
    EXPECT_EQ(device.state().target.width, 32) << "the target follows the back buffer";
    device.clear(0, kClearColor, false, 0, 0, 0, 1, 1);
    EXPECT_EQ(device.backBufferCleared(), kClearColor);
    // Same size, antialiasing and depth as the buffer in place, so the call succeeds without
    // rebuilding anything, and the new scale is dropped along with it.
    EXPECT_TRUE(device.configureBackBuffer(32, 32, 0, false, scale));
    EXPECT_EQ(device.state().backBuffer.scaleX, 1.0f) << "an unchanged buffer keeps its scale";
    EXPECT_EQ(device.backBufferCleared(), kClearColor) << "and its clears";
    // The changed width and depth setting force a new buffer. It takes the scale this time, and
    // its clear flags start from nothing.
    EXPECT_TRUE(device.configureBackBuffer(48, 32, 0, true, scale));
    EXPECT_EQ(device.backBufferCleared(), 0) << "a new buffer must be cleared again";
    EXPECT_EQ(device.state().backBuffer.scaleY, 3.0f);
}

TEST_F(Context3DDeviceTest, MaximumBackBufferSidesAreBoundedBelowAndByTheBackEnd)
{
    EXPECT_EQ(device.effectiveMaxBackBufferWidth(), 2048u);
    // The requested side is raised to at least 32 and then held to the smaller of the back end's
    // limit and 16384. So 10 gives 32, 9000 gives 8192 under a limit of 8192, and 30000 gives
    // 16384 although the back end would take 20000.
    device.setMaxBackBufferWidth(10);
    EXPECT_EQ(device.effectiveMaxBackBufferWidth(), 32u);
    device.backBufferLimit = 8192;
    device.setMaxBackBufferWidth(9000);
    EXPECT_EQ(device.effectiveMaxBackBufferWidth(), 8192u);
    device.backBufferLimit = 20000;
    device.setMaxBackBufferHeight(30000);
    EXPECT_EQ(device.effectiveMaxBackBufferHeight(), 16384u);
}

TEST_F(Context3DDeviceTest, BudgetsRefuseTheDrawCallAndResourceThatDoNotFit)
{
    for (int32_t i = 0; i < Context3DDevice::kDrawCallLimit; ++i)
        ASSERT_TRUE(device.countDrawCall()) << i;
    // The refused call must not be counted, so the total stays at the limit.
    EXPECT_FALSE(device.countDrawCall());
    EXPECT_EQ(device.drawCalls(), Context3DDevice::kDrawCallLimit);

    // Each kind has a limit on its count and one on its bytes, and either can refuse. 4096
    // textures of 16 bytes come to only 64 KiB, so the next one fails on the count alone.
    for (int32_t i = 0; i < 4096; ++i)
        ASSERT_TRUE(device.reserveResource(kKindTexture, 16)) << i;
    EXPECT_FALSE(device.reserveResource(kKindTexture, 16)) << "the count is spent though the bytes fit";
    // 256 MiB fills the cube texture bytes exactly, so one more byte is refused although only one
    // resource has been counted.
    EXPECT_TRUE(device.reserveResource(kKindCubeTexture, 256u << 20));
    EXPECT_FALSE(device.reserveResource(kKindCubeTexture, 1));
    EXPECT_FALSE(device.reserveResource(kKindRectangleTexture, uint64_t(600) << 20));
    EXPECT_FALSE(device.reserveResource(kKindNone, 0));
    // Giving back one texture frees both its place and its bytes, so an equal reservation fits
    // again.
    device.releaseResourceBudget(kKindTexture, 16);
    EXPECT_TRUE(device.reserveResource(kKindTexture, 16));
    EXPECT_TRUE(device.reserveResource(kKindVideoTexture, 1));
    // 4096 * 16 + 256 MiB = 268500992. The refused reservations add nothing, which the exact sum
    // also proves.
    EXPECT_EQ(device.totalGPUMemory(), double(4096 * 16 + (256u << 20))) << "video textures are not counted";
}

// A buffer gives back what its creator charged when it goes, so that a
// program making and dropping buffers does not spend the budget.
TEST_F(Context3DDeviceTest, ABufferGivesItsChargeBackWhenItGoes)
{
    // The charge is made on the device before the buffer exists: 10 indices of 2 bytes are 20, and
    // 3 vertices of 4 words are 48.
    ASSERT_TRUE(device.reserveResource(kKindIndexBuffer, 20));
    DeviceIndexBuffer* indices = device.createIndexBuffer(10, 0);
    ASSERT_NE(indices, nullptr);
    // The device does not link a reservation to a buffer by itself. This call tells the buffer
    // what to hand back, and the kind and the bytes must match what was reserved.
    indices->setBudgetCharge(kKindIndexBuffer, 20);
    ASSERT_TRUE(device.reserveResource(kKindVertexBuffer, 48));
    DeviceVertexBuffer* vertices = device.createVertexBuffer(3, 4, 0, 0);
    ASSERT_NE(vertices, nullptr);
    vertices->setBudgetCharge(kKindVertexBuffer, 48);
    EXPECT_EQ(device.countUsed(kKindIndexBuffer), 1u);
    indices->release();
    vertices->release();
    for (int32_t kind : {int32_t(kKindIndexBuffer), int32_t(kKindVertexBuffer)}) {
        EXPECT_EQ(device.countUsed(kind), 0u) << kind;
        EXPECT_EQ(device.bytesUsed(kind), 0u) << kind;
    }
}

TEST_F(Context3DDeviceTest, ResourceIdsSkipZeroAndTheLargestValue)
{
    // The id after 0xfffffffe would be 0xffffffff, then 0. Both are passed over, so the sequence
    // goes on at 1.
    EXPECT_EQ(Context3DDevice::followingId(1), 2u);
    EXPECT_EQ(Context3DDevice::followingId(0xfffffffdu), 0xfffffffeu);
    EXPECT_EQ(Context3DDevice::followingId(0xfffffffeu), 1u);
    const uint32_t first = device.nextId();
    EXPECT_EQ(device.nextId(), first + 1);
}

TEST_F(Context3DDeviceTest, PresentWantsAColourClearAndReportsRecompositeOnTheFirstCleanPresent)
{
    configure(device);
    // Starts as true so that the false read after the error shows that prePresent writes the flag
    // before it raises.
    bool recomposite = true;
    EXPECT_EQ(outcomeOf([&] { device.prePresent(true, &errors, recomposite); }), "3692");
    EXPECT_FALSE(recomposite);
    device.prePresent(false, &errors, recomposite);
    EXPECT_FALSE(recomposite) << "silent without error reporting";

    device.clear(0, kClearAll, false, 0, 0, 0, 1, 1);
    // The first present that finds a colour clear sets the flag, and the next one finds it already
    // reported. The presents refused above do not use it up.
    device.prePresent(true, &errors, recomposite);
    EXPECT_TRUE(recomposite);
    device.clear(0, kClearColor, false, 0, 0, 0, 1, 1);
    device.prePresent(true, &errors, recomposite);
    EXPECT_FALSE(recomposite);
    // Each present resets the clear flags, so the next frame must clear again before it may be
    // presented.
    EXPECT_EQ(device.backBufferCleared(), 0);
    EXPECT_EQ(device.drawCalls(), 0);

    const uint32_t presents = device.presentCount();
    device.prePresent(true, nullptr, recomposite);
    EXPECT_EQ(device.presentCount(), presents) << "without a script environment nothing happens";
}

TEST_F(Context3DDeviceTest, TelemetryHearsThePresentCountAndTheResourceMetrics)
{
    // The device is given a plain pointer here, so the recorder must stay alive for as long as the
    // device reports to it.
    RecordingTelemetry telemetry;
    device.setTelemetry(&telemetry);
    configure(device);
    DeviceTextureBase* texture = device.createTexture(8, 8, kCompressed, false, 0);
    ASSERT_TRUE(device.reserveResource(kKindTexture, 32));
    device.addCompressed(0, 32);
    device.reportResourceMetrics();
    ASSERT_EQ(telemetry.metrics.size(), 19u);
    std::vector<int32_t> ids;
    // stoi stops at the first character that is not a digit, so it reads the id at the front of
    // each line. Sorting makes the check independent of the order of the metrics: 19 lines must
    // cover ids 20 to 38 without a gap or a duplicate.
    for (const std::string& line : telemetry.metrics)
        ids.push_back(std::stoi(line));
    std::sort(ids.begin(), ids.end());
    for (int32_t i = 0; i < 19; ++i)
        EXPECT_EQ(ids[size_t(i)], 20 + i);
    EXPECT_NE(std::find(telemetry.metrics.begin(), telemetry.metrics.end(), "30 .3d.resource.mem.texture 32"),
              telemetry.metrics.end());
    EXPECT_NE(std::find(telemetry.metrics.begin(), telemetry.metrics.end(),
                        "22 .3d.resource.count.texture.compressed 1"),
              telemetry.metrics.end());

    device.clear(0, kClearColor, false, 0, 0, 0, 1, 1);
    bool recomposite = false;
    device.prePresent(true, &errors, recomposite);
    device.clear(0, kClearColor, false, 0, 0, 0, 1, 1);
    device.prePresent(true, &errors, recomposite);
    // The count is sent before it goes up, so the first present reports 0 and the second 1.
    EXPECT_EQ(telemetry.values, (std::vector<std::string>{".rend.tumulet.present 0", ".rend.tumulet.present 1"}));

    // An inactive receiver stays attached, but the report must then send no metric at all.
    telemetry.active = false;
    telemetry.metrics.clear();
    device.reportResourceMetrics();
    EXPECT_TRUE(telemetry.metrics.empty());
    texture->release();
}

TEST_F(Context3DDeviceTest, CompatibilitySwitchesComeFromTheirFlagBits)
{
    const Context3DCompatibility none = Context3DCompatibility::fromFlags(0);
    EXPECT_FALSE(none.strictTextureFormats || none.strictMipLevels || none.resetClearOnConfigure ||
                 none.strictSamplerFormats || none.rawStencilReference || none.clearTargetsBeforeDraw);
    // Bit 38 is strictMipLevels and bit 44 clearTargetsBeforeDraw. The other switches must stay
    // off, which catches a flag read from the wrong bit.
    const Context3DCompatibility some = Context3DCompatibility::fromFlags(uint64_t(1) << 38 | uint64_t(1) << 44);
    EXPECT_TRUE(some.strictMipLevels);
    EXPECT_TRUE(some.clearTargetsBeforeDraw);
    EXPECT_FALSE(some.strictTextureFormats || some.rawStencilReference);
    // A default-constructed set is not the same as flags of 0: the switches checked here start on,
    // where fromFlags(0) turns them off.
    const Context3DCompatibility fresh;
    EXPECT_TRUE(fresh.strictTextureFormats && fresh.rawStencilReference && fresh.clearTargetsBeforeDraw);
}

// Gives each test a configured 64x64 back buffer, a program that writes output 0 and a
// one-triangle index buffer, so that a clear and a draw are enough to exercise the framebuffer
// cache.
class Context3DFramebufferTest : public Context3DDeviceTest {
protected:
    void SetUp() override
    {
        configure(device);
        program = device.createProgram();
        // The draw's outputs are described by the program. The mask 0xf stands for all four
        // components of output 0; the test with several targets adds output 1 itself.
        program->fragmentUsage.outputs[0] = 0xf;
        device.setProgram(program);
        indices = device.createIndexBuffer(3, 0);
        // No index data is supplied, so the range of the three indices is marked as uploaded by
        // hand.
        indices->missingRanges().markUploaded(0, 3);
    }

    // The device holds references to the program, the render targets and the last index buffer.
    // They are unbound first, so that the releases after them drop the last references while the
    // device still exists.
    void TearDown() override
    {
        device.setProgram(nullptr);
        for (int32_t output = 0; output < 4; ++output)
            device.setRenderTarget(nullptr, false, 0, 0, output);
        device.drawTriangles(nullptr, 0, 0, false, 0, false);
        program->release();
        indices->release();
    }

    DeviceTexture* texture(int32_t side)
    {
        DeviceTexture* made = device.createTexture(side, side, kBgra, true, 0);
        // Textures are reference counted, so the deleter releases instead of deleting. Members of
        // this class are destroyed before those of its base, so the list lets go of its textures
        // before the device is destroyed. Callers get a borrowed pointer and must not release it.
        textures.emplace_back(made, [](DeviceTexture* t) { t->release(); });
        return made;
    }

    // A clear and a draw into what the render targets name now.
    void clearAndDraw()
    {
        device.clear(0, kClearAll, false, 0, 0, 0, 1, 1);
        device.drawTriangles(indices, 1, 0, false, 0, false);
    }

    DeviceProgram* program = nullptr;
    DeviceIndexBuffer* indices = nullptr;
    // The deleter is a function pointer and part of the type, so each entry has to be made with
    // one.
    std::vector<std::unique_ptr<DeviceTexture, void (*)(DeviceTexture*)>> textures;
};

TEST_F(Context3DFramebufferTest, RenderTargetsAttachKeepAndDetach)
{
    DeviceTexture* target = texture(16);
    ASSERT_TRUE(device.setRenderTarget(target, false, 0, 0, 0));
    EXPECT_EQ(device.state().target.width, 16);
    clearAndDraw();
    // The clear and the draw each leave one record: the clear at index 0 attaches the framebuffer
    // and the draw at index 1 finds it in place.
    ASSERT_EQ(device.executed.size(), 2u);
    EXPECT_EQ(device.executed[0].framebuffer, "fb1");
    EXPECT_TRUE(device.executed[0].framebufferChanged) << "attached";
    EXPECT_EQ(device.executed[1].framebuffer, "fb1");
    EXPECT_FALSE(device.executed[1].framebufferChanged) << "kept";
    EXPECT_EQ(target->framebufferUses(), 1);
    const std::string id = std::to_string(target->id());
    EXPECT_EQ(device.framebufferLog, (CallLog{"fb1 configure 16x16", "fb1 attach " + id + "/0"}));

    device.framebufferLog.clear();
    // Unsetting the target changes the state at once, but fb1 is detached only by the next clear
    // or draw, which is why the log is read after clearAndDraw.
    ASSERT_TRUE(device.setRenderTarget(nullptr, false, 0, 0, 0));
    EXPECT_EQ(device.state().target.width, 64) << "the back buffer again";
    clearAndDraw();
    EXPECT_EQ(device.framebufferLog, (CallLog{"fb1 detach " + id + "/0", "back configure 64x64 back"}));
    EXPECT_TRUE(target->renderedInto);
    EXPECT_EQ(target->framebufferUses(), 0);
    EXPECT_EQ(device.executed[2].framebuffer, "back");
    EXPECT_TRUE(device.executed[2].framebufferChanged);
    EXPECT_FALSE(device.executed[3].framebufferChanged) << "a compatible back buffer is kept";
    // The back buffer is no entry of the cache, so the current index is -1 while it is bound.
    EXPECT_EQ(device.currentFramebuffer(), -1);
}

TEST_F(Context3DFramebufferTest, AReleasedTargetWaitsForItsFramebuffer)
{
    // Made directly and not through texture(), because the test gives up the creator's reference
    // itself and the fixture's list would release it a second time.
    DeviceTexture* target = device.createTexture(16, 16, kBgra, true, 0);
    ASSERT_TRUE(device.setRenderTarget(target, false, 0, 0, 0));
    clearAndDraw();
    ASSERT_TRUE(device.setRenderTarget(nullptr, false, 0, 0, 0));
    target->release();
    EXPECT_EQ(device.pendingDeletions(), 1u) << "still attached to fb1";
    clearAndDraw();
    // Reading the target after its release is valid here: it is still on the pending list and is
    // not deleted until prePresent runs.
    EXPECT_EQ(target->framebufferUses(), 0) << "detached by the back-buffer draw";
    bool recomposite = false;
    device.prePresent(true, &errors, recomposite);
    EXPECT_EQ(device.pendingDeletions(), 0u);
    EXPECT_EQ(device.resources().size(), 2u) << "the program and the index buffer";
}

TEST_F(Context3DFramebufferTest, APurgeDestroysIdleFramebuffersAndKeepsTheCurrentOneAlive)
{
    // Three different sizes make three framebuffers. With equal sizes they could share one and
    // there would be nothing to purge.
    DeviceTexture* small = texture(16);
    DeviceTexture* middle = texture(32);
    DeviceTexture* large = texture(8);
    for (DeviceTexture* target : {small, middle, large}) {
        ASSERT_TRUE(device.setRenderTarget(target, false, 0, 0, 0));
        clearAndDraw();
    }
    ASSERT_EQ(device.framebufferCount(), 3);
    // Back to the first: fb1 is current and attached to small.
    ASSERT_TRUE(device.setRenderTarget(small, false, 0, 0, 0));
    clearAndDraw();
    // Entry 0 is current and the two idle ones lie behind it, so a purge can drop both and leave a
    // count of 1.
    ASSERT_EQ(device.currentFramebuffer(), 0);
    DeviceFramebuffer* current = device.cachedFramebuffer(0);

    // Two purges: the first only clears the in-use marks, the second
    // destroys what was not used since, but never the attached entry.
    for (int32_t round = 0; round < 2; ++round) {
        // Releasing the back buffer is what starts a purge. The render target is still small, so
        // the clear and draw that follow mark only fb1 as in use again.
        device.releaseBackBuffer();
        clearAndDraw();
    }
    EXPECT_EQ(device.framebufferCount(), 1);
    // Comparing pointers shows that the entry survived as the same object and was not destroyed
    // and made anew.
    EXPECT_EQ(device.cachedFramebuffer(device.currentFramebuffer()), current);
    EXPECT_EQ(device.attachedTarget(0).texture, small);
    const int destroyed = int(std::count_if(device.framebufferLog.begin(), device.framebufferLog.end(),
                                            [](const std::string& line) { return line.ends_with("destroyed"); }));
    EXPECT_EQ(destroyed, 2);
}

// A texture that counts the storage asked of it.
class CountingTexture final : public DeviceTexture {
public:
    CountingTexture(Context3DDevice* device, int32_t side) : DeviceTexture(device, kBgra, true, 0)
    {
        // A side of 0 makes a texture without a size. The size is set directly, so no storage is
        // asked for before the texture is bound.
        setSize(side, side);
    }
    bool allocate(bool, int32_t) override
    {
        // Reports success without creating anything, so the count shows how often setRenderTarget
        // got as far as asking for storage.
        ++allocations;
        return true;
    }
    int32_t allocations = 0;
};

TEST_F(Context3DFramebufferTest, ARenderTargetOfAnotherDeviceOrWithoutASizeGetsNoStorage)
{
    RecordingContext3DDevice other;
    auto* foreign = new CountingTexture(&other, 16);
    auto* unsized = new CountingTexture(&device, 0);
    auto* own = new CountingTexture(&device, 16);
    EXPECT_FALSE(device.setRenderTarget(foreign, false, 0, 0, 0));
    EXPECT_FALSE(device.setRenderTarget(unsized, false, 0, 0, 0));
    // Both refusals must come before allocate is called, not after it has failed.
    EXPECT_EQ(foreign->allocations + unsized->allocations, 0);
    EXPECT_TRUE(device.setRenderTarget(own, false, 0, 0, 0));
    EXPECT_EQ(own->allocations, 1);
    // The device still refers to own as its target, so that reference goes before the creator's.
    ASSERT_TRUE(device.setRenderTarget(nullptr, false, 0, 0, 0));
    for (DeviceTexture* made : {static_cast<DeviceTexture*>(foreign), static_cast<DeviceTexture*>(unsized),
                                static_cast<DeviceTexture*>(own)})
        made->release();
}

// The current entry keeps its place through a purge: as the last entry it
// fills no freed slot, so the idle entries below it stay; as a middle one
// the entries after it fill the slots before it.
TEST_F(Context3DFramebufferTest, APurgeNeverMovesTheCurrentEntry)
{
    // current is the index of the entry in use when the purge runs. Since that entry does not
    // move, the count cannot fall below current + 1: 3 for index 2 and 2 for index 1.
    struct Case {
        int32_t current;
        int32_t countAfter;
        int32_t destroyed;
    };
    for (const Case& c : {Case{2, 3, 0}, Case{1, 2, 1}}) {
        // Each case gets its own device, so the cache starts empty and the log holds only the
        // destructions of that case.
        RecordingContext3DDevice fresh;
        configure(fresh);
        DeviceProgram* writer = fresh.createProgram();
        writer->fragmentUsage.outputs[0] = 0xf;
        fresh.setProgram(writer);
        DeviceIndexBuffer* triangle = fresh.createIndexBuffer(3, 0);
        triangle->missingRanges().markUploaded(0, 3);
        std::vector<DeviceTexture*> targets;
        const auto drawInto = [&](DeviceTexture* target) {
            ASSERT_TRUE(fresh.setRenderTarget(target, false, 0, 0, 0));
            fresh.clear(0, kClearAll, false, 0, 0, 0, 1, 1);
            fresh.drawTriangles(triangle, 1, 0, false, 0, false);
        };
        // The sizes differ so that each target gets an entry of its own, at index 0, 1 and 2 in
        // this order. Drawing once more into the chosen target makes its entry current again.
        for (int32_t side : {16, 32, 8}) {
            targets.push_back(fresh.createTexture(side, side, kBgra, true, 0));
            drawInto(targets.back());
        }
        drawInto(targets[size_t(c.current)]);
        ASSERT_EQ(fresh.currentFramebuffer(), c.current);
        DeviceFramebuffer* current = fresh.cachedFramebuffer(c.current);
        // Two rounds for the same reason as above: the first purge clears the in-use marks and the
        // second acts on them. A clear alone is enough to mark the current entry again.
        for (int32_t round = 0; round < 2; ++round) {
            fresh.releaseBackBuffer();
            fresh.clear(0, kClearAll, false, 0, 0, 0, 1, 1);
        }
        EXPECT_EQ(fresh.currentFramebuffer(), c.current) << "current " << c.current;
        EXPECT_EQ(fresh.cachedFramebuffer(c.current), current) << "current " << c.current;
        EXPECT_EQ(fresh.framebufferCount(), c.countAfter) << "current " << c.current;
        const int destroyed = int(std::count_if(fresh.framebufferLog.begin(), fresh.framebufferLog.end(),
                                                [](const std::string& line) { return line.ends_with("destroyed"); }));
        EXPECT_EQ(destroyed, c.destroyed) << "current " << c.current;
        // The program and the target are unbound before their creators' references are dropped.
        fresh.setProgram(nullptr);
        fresh.setRenderTarget(nullptr, false, 0, 0, 0);
        for (DeviceTexture* target : targets)
            target->release();
        writer->release();
        triangle->release();
    }
}

TEST_F(Context3DFramebufferTest, TheCacheReusesItsLastEntryWhenFull)
{
    // One target more than the cache has places, each with its own side (4, 5, 6 and so on) so
    // that no earlier framebuffer fits. The last one takes over the final entry, so the number of
    // framebuffers made stays at the cache size.
    for (int32_t i = 0; i < Context3DDevice::kFramebufferCacheSize + 1; ++i) {
        ASSERT_TRUE(device.setRenderTarget(texture(4 + i), false, 0, 0, 0));
        clearAndDraw();
    }
    EXPECT_EQ(device.framebufferCount(), Context3DDevice::kFramebufferCacheSize);
    EXPECT_EQ(device.framebuffersMade, Context3DDevice::kFramebufferCacheSize);
    EXPECT_EQ(device.currentFramebuffer(), Context3DDevice::kFramebufferCacheSize - 1);
}

TEST_F(Context3DFramebufferTest, MultipleTargetsAttachAsOutputsWithoutMultisampling)
{
    DeviceTexture* first = texture(16);
    DeviceTexture* second = texture(16);
    // Output 1 is added before the draw, since the fixture's program writes output 0 only.
    program->fragmentUsage.outputs[1] = 0xf;
    ASSERT_TRUE(device.setRenderTarget(first, false, 0, 4, 0));
    ASSERT_TRUE(device.setRenderTarget(second, false, 0, 4, 1));
    clearAndDraw();
    EXPECT_EQ(device.attachedTarget(1).texture, second);
    // Both targets were set with an antiAlias of 4, but with two outputs they are attached with 0.
    EXPECT_EQ(device.attachedTarget(0).antiAlias, 0);
    // The suffix @1 marks an attachment to output 1; attachments to output 0 are logged without
    // one.
    EXPECT_EQ(device.framebufferLog.back(), "fb1 attach " + std::to_string(second->id()) + "/0 @1");
}

} // namespace
} // namespace coreplayer::testing3d
