// The draw checks in their order over one valid draw that each case breaks:
// the error and its arguments with a sink, a plain false without one.

#include <gtest/gtest.h>

#include <functional>

#include "player/gpu/device3d/SamplerToken.h"
#include "tests/player/gpu/device3d/RecordingContext3DDevice.h"

namespace coreplayer::testing3d {
namespace {

using namespace device3d;
namespace v = context3d_validation;

// The cases take a draw that passes, change one or two things through the device or the program's
// usage tables, and compare the error that validation raises for the current state. DrawScene
// builds that draw and owns its resources, and its check() runs validateState once without a sink
// and once with one that throws. Expected strings hold the error number followed by its arguments,
// or "ok". Usage tables, upload ranges and bindings are read at the time of the check, while a new
// triangle range or a clear has to be issued as a command first. The last two tests call the
// stencil and no-op helpers on hand-filled states.
constexpr uint64_t kSampler2D = uint64_t(5) << 32;

// One valid draw over the recording back end, which each case breaks.
class DrawScene {
public:
    DrawScene()
    {
        // The fixture's back buffer has no depth and stencil part, so the colour clear below is
        // enough for it. Cases that turn the flag on need a fuller clear, or they raise 3692.
        EXPECT_TRUE(device.configureBackBuffer(64, 64, 0, false, kUnitScale));
        program = device.createProgram();
        program->fragmentUsage.outputs[0] = 0xf;
        program->vertexUsage.attributes[0] = 0xf;
        device.setProgram(program);
        indices = device.createIndexBuffer(3, 0);
        const uint16_t triangle[3] = {0, 1, 2};
        // The copy records the smallest and largest index, here 0 and 2, which fit the three
        // vertices created below. No destination is passed, because the checks need the extremes
        // and not the values.
        indices->copyIndices16(triangle, nullptr, 3);
        indices->missingRanges().markUploaded(0, 3);
        vertices = device.createVertexBuffer(3, 4, 0, 0);
        vertices->missingRanges().markUploaded(0, 3);
        // Each vertex holds four 32-bit values and kFloat4 at offset 0 uses them all, so an offset
        // of 1 is already too far.
        device.setVertexStream(0, vertices, 0, kFloat4, nullptr);
        // The clear has to precede the draw: a target not cleared in this frame raises 3692 before
        // the program or the buffers are looked at.
        clear(kClearColor);
        draw();
    }

    ~DrawScene()
    {
        // The destructor body runs before the members are destroyed, so the releases below still
        // reach a live device. Unbinding first keeps the device state from naming resources that
        // this scene is giving up.
        device.setProgram(nullptr);
        device.setVertexStream(0, nullptr, 0, 0, nullptr);
        for (DeviceResource* resource : owned)
            resource->release();
        program->release();
        indices->release();
        vertices->release();
    }

    // Hands the caller's reference to the scene, which releases it once in the destructor. A test
    // that passes a resource through here must not release it as well. The typed pointer comes
    // back so that creation and use fit in one expression.
    template <typename T>
    T* own(T* resource)
    {
        owned.push_back(resource);
        return resource;
    }

    // Marking surface 0 as rendered makes the base level count as present without any pixels being
    // uploaded, so the texture passes the level checks.
    DeviceTexture* uploadedTexture(int32_t side, int32_t format = kBgra)
    {
        DeviceTexture* texture = own(device.createTexture(side, side, format, true, 0));
        texture->markSurfaceRendered(0);
        return texture;
    }

    // Declares fragment sampler k in the program with the given token bits.
    void declareSampler(int32_t k, uint64_t bits = 0)
    {
        // The sampler number sits in the low bits of the token and the caller's bits are added on
        // top: k = 2 without extra bits stores kSampler2D | 2. A declared sampler must then have a
        // texture bound, or the check raises 3663.
        program->fragmentUsage.fragmentSamplers[k] = kSampler2D | uint64_t(k) | bits;
        device.setProgram(program);
    }

    void clear(uint8_t mask) { device.clear(0, mask, false, 0, 0, 0, 1, 1); }
    // The default draw uses indices 0 to 2, exactly what the buffer holds. Any larger first or
    // triangle count runs past the end: draw(1, 1) would need four indices.
    void draw(int32_t triangles = 1, int32_t first = 0)
    {
        device.drawTriangles(indices, triangles, first, false, 0, false);
    }

    // The check over the last command's state: "ok" or the raised error.
    std::string check()
    {
        // validateState takes a state it may change, while the device hands out a const one. The
        // cast makes the check work on the device's own state and not on a copy, so later reads of
        // device.state() see any change.
        DeviceRenderState& state = const_cast<DeviceRenderState&>(device.state());
        const bool silent = v::validateState(device, state, nullptr);
        // The second run sees the state as the silent run left it, so the two agree only if the
        // first run does not alter the verdict.
        const std::string raised = outcomeOf([&] { v::validateState(device, state, &errors); });
        EXPECT_EQ(silent, raised == "ok") << "the silent check agrees: " << raised;
        return raised;
    }

    RecordingContext3DDevice device;
    ThrowingErrorSink errors;
    DeviceProgram* program = nullptr;
    DeviceIndexBuffer* indices = nullptr;
    DeviceVertexBuffer* vertices = nullptr;
    std::vector<DeviceResource*> owned;
};

// The baseline for the cases below: if this draw failed, they would report the fixture's error and
// not the one they provoke.
TEST(Context3DValidationTest, TheFixtureDrawPasses)
{
    DrawScene s;
    EXPECT_EQ(s.check(), "ok");
    ASSERT_FALSE(s.device.executed.empty());
    EXPECT_TRUE(s.device.executed.back().drawn);
}

TEST(Context3DValidationTest, AnUnconfiguredBackBufferComesBeforeEverything)
{
    DrawScene s;
    // A zero size is refused and leaves the device without a usable back buffer. The program is
    // removed too, which alone raises 3600, so seeing 3698 proves which check comes first.
    EXPECT_FALSE(s.device.configureBackBuffer(0, 0, 0, false, kUnitScale));
    s.device.setProgram(nullptr);
    EXPECT_EQ(s.check(), "3698");
    // Rendering to a texture does not lift the requirement: 3698 is still raised although neither
    // the target nor the clear uses the back buffer.
    s.device.setRenderTarget(s.uploadedTexture(16), false, 0, 0, 0);
    s.clear(kClearAll);
    EXPECT_EQ(s.check(), "3698") << "a clear as well";
}

TEST(Context3DValidationTest, AClearPassesWithNothingElseSet)
{
    DrawScene s;
    // This device has no program, buffers or streams, so it shows that a clear skips the checks a
    // draw needs. The scene only lends its error sink, and a broken rule would throw here before
    // the expectation is evaluated.
    RecordingContext3DDevice bare;
    ASSERT_TRUE(bare.configureBackBuffer(32, 32, 0, true, kUnitScale));
    bare.clear(0, kClearAll, false, 0, 0, 0, 1, 1);
    EXPECT_TRUE(v::validateState(bare, const_cast<DeviceRenderState&>(bare.state()), &s.errors));
}

// Each case breaks a fresh fixture draw in one way and names the first rule
// it breaks.
TEST(Context3DValidationTest, EachBrokenRuleRaisesItsErrorFirst)
{
    struct Case {
        const char* name;
        std::function<void(DrawScene&)> breakIt;
        std::string expected;
    };
    // The arguments in the expected strings can be worked out from the case. One triangle from
    // index 1 needs indices 1 to 3 of a buffer of 3, hence "3603 1 1 3". The scissor at x = -10
    // with width 10 ends at 0, and y = 64 is the first row below a 64 pixel target, so neither box
    // covers a pixel.
    const Case cases[] = {
        {"depth buffer cleared by colour alone",
         [](DrawScene& s) {
             // Now the back buffer has depth and stencil, and the colour-only clear leaves that
             // part uncleared for the draw that follows.
             s.device.configureBackBuffer(64, 64, 0, true, kUnitScale);
             s.clear(kClearColor);
             s.draw();
         },
         "3692"},
        {"no program", [](DrawScene& s) { s.device.setProgram(nullptr); }, "3600"},
        {"too many triangles", [](DrawScene& s) { s.draw(0x1000000, 0); }, "3602 16777216 0"},
        {"a negative offset", [](DrawScene& s) { s.draw(1, -1); }, "3602 1 -1"},
        {"indices never uploaded", [](DrawScene& s) { s.indices->missingRanges().reset(3); }, "3601"},
        {"too few indices", [](DrawScene& s) { s.draw(1, 1); }, "3603 1 1 3"},
        {"an output the program does not write", [](DrawScene& s) { s.program->fragmentUsage.outputs[1] = 0xf; },
         "3774"},
        {"depth output without a depth buffer", [](DrawScene& s) { s.program->fragmentUsage.depthOutput = 1; },
         "3776"},
        {"a texture no program samples", [](DrawScene& s) { s.device.setTexture(3, s.uploadedTexture(8), nullptr); },
         "3697 3"},
        {"a stream the program does not read",
         [](DrawScene& s) { s.device.setVertexStream(5, s.vertices, 0, kFloat1, nullptr); }, "3607 5"},
        {"a stream it reads but nobody set", [](DrawScene& s) { s.program->vertexUsage.attributes[2] = 1; },
         "3611 2"},
        {"an offset past the vertex",
         [](DrawScene& s) { s.device.setVertexStream(0, s.vertices, 1, kFloat4, nullptr); }, "3610 0"},
        {"vertices never uploaded", [](DrawScene& s) { s.vertices->missingRanges().reset(3); }, "3608 0"},
        {"a scissor left of the target", [](DrawScene& s) { s.device.setScissor(-10, 0, 10, 10); }, "3706"},
        {"a scissor below the target", [](DrawScene& s) { s.device.setScissor(0, 64, 10, 10); }, "3706"},
    };
    for (const Case& c : cases) {
        DrawScene s;
        c.breakIt(s);
        EXPECT_EQ(s.check(), c.expected) << c.name;
        s.device.setScissor(0, 0, 0, 0);
        // The scene's destructor unbinds only the program and stream 0, so the other streams and
        // the textures are unbound here before their resources are released.
        for (int32_t k = 0; k < kStreams; ++k)
            s.device.setVertexStream(k, nullptr, 0, 0, nullptr);
        for (int32_t k = 0; k < kSamplers; ++k)
            s.device.setTexture(k, nullptr, nullptr);
    }
}

// Each case breaks a fresh fixture draw in two ways: the earlier rule of
// the fixed order raises, whichever way was broken first.
TEST(Context3DValidationTest, OfTwoBrokenRulesTheEarlierRaises)
{
    using Break = std::function<void(DrawScene&)>;
    const Break depthClearedByColour = [](DrawScene& s) {
        s.device.configureBackBuffer(64, 64, 0, true, kUnitScale);
        s.clear(kClearColor);
        s.draw();
    };
    const Break noProgram = [](DrawScene& s) { s.device.setProgram(nullptr); };
    const Break indicesNotUploaded = [](DrawScene& s) { s.indices->missingRanges().reset(3); };
    const Break tooManyTriangles = [](DrawScene& s) { s.draw(0x1000000, 0); };
    const Break tooFewIndices = [](DrawScene& s) { s.draw(1, 1); };
    const Break unwrittenOutput = [](DrawScene& s) { s.program->fragmentUsage.outputs[1] = 0xf; };
    // Stream 0 stays bound while the program stops reading it, which turns the fixture's own
    // stream into an unread one.
    const Break streamZeroUnread = [](DrawScene& s) { s.program->vertexUsage.attributes[0] = 0; };
    const Break verticesNotUploaded = [](DrawScene& s) { s.vertices->missingRanges().reset(3); };
    struct Case {
        const char* name;
        Break earlier;
        Break later;
        std::string expected;
    };
    // Each pair fixes one relation in the order, such as the triangle range (3602) before the
    // index upload (3601). Swapping two such checks in the validator makes the matching pair fail
    // in both rounds.
    const Case cases[] = {
        {"the clear before the program", depthClearedByColour, noProgram, "3692"},
        {"the program before the indices' upload", noProgram, indicesNotUploaded, "3600"},
        {"the triangle range before the indices' upload", tooManyTriangles, indicesNotUploaded, "3602 16777216 0"},
        {"the index count before the outputs", tooFewIndices, unwrittenOutput, "3603 1 1 3"},
        {"an unread stream before its vertices' upload", streamZeroUnread, verticesNotUploaded, "3607 0"},
    };
    for (const Case& c : cases) {
        for (const bool earlierFirst : {true, false}) {
            DrawScene s;
            (earlierFirst ? c.earlier : c.later)(s);
            (earlierFirst ? c.later : c.earlier)(s);
            EXPECT_EQ(s.check(), c.expected) << c.name << (earlierFirst ? "" : ", broken in the other order");
        }
    }
}

TEST(Context3DValidationTest, InstanceStreamsComeAfterAVertexStreamAndCoverTheInstances)
{
    DrawScene s;
    // The last argument marks the buffer as per-instance data. It holds three records, so a draw
    // of three instances is covered and a fourth finds no record in stream 1.
    DeviceVertexBuffer* perInstance = s.own(s.device.createVertexBuffer(3, 4, 0, 1));
    perInstance->missingRanges().markUploaded(0, 3);
    s.program->vertexUsage.attributes[1] = 0xf;
    s.device.setVertexStream(1, perInstance, 0, kFloat4, nullptr);
    s.device.drawTriangles(s.indices, 1, 0, false, 3, true);
    EXPECT_EQ(s.check(), "ok");
    s.device.drawTriangles(s.indices, 1, 0, false, 4, true);
    EXPECT_EQ(s.check(), "3785 1");
    // The stream and its attribute go together, since an attribute still read without a stream
    // breaks the rule behind 3611. The four-instance draw is still current, so 3792 also comes
    // ahead of 3785.
    s.device.setVertexStream(0, nullptr, 0, 0, nullptr);
    s.program->vertexUsage.attributes[0] = 0;
    EXPECT_EQ(s.check(), "3792 1") << "the lowest stream in use holds instances";
    s.device.setVertexStream(1, nullptr, 0, 0, nullptr);
}

TEST(Context3DValidationTest, AScissorTouchingTheTargetPasses)
{
    DrawScene s;
    // The box runs from -10 to 1 and so covers column 0. One pixel less in width and it raises
    // 3706, as in the table above.
    s.device.setScissor(-10, 0, 11, 10);
    EXPECT_EQ(s.check(), "ok");
    // This box starts on the last pixel and reaches to 68. Hanging over the edge is allowed as
    // long as some pixel is covered.
    s.device.setScissor(63, 63, 5, 5);
    EXPECT_EQ(s.check(), "ok");
}

TEST(Context3DValidationTest, AnIndexPastTheLastVertexIsARangeError)
{
    DrawScene s;
    // The buffer holds vertices 0 to 2, so a largest index of 3 is one too many. The error names
    // the stream, 0, and not the index.
    const uint16_t reaching[3] = {0, 1, 3};
    s.indices->copyIndices16(reaching, nullptr, 3);
    s.draw();
    EXPECT_EQ(s.check(), "3609 0");
    // check() returns just the number and arguments, so validation runs again here to look at the
    // kind of the exception. FAIL() is reached only if nothing was raised.
    try {
        v::validateState(s.device, const_cast<DeviceRenderState&>(s.device.state()), &s.errors);
        FAIL();
    } catch (const RaisedError& error) {
        EXPECT_EQ(error.kind, Context3DErrorSink::kRangeError);
    }
}

TEST(Context3DValidationTest, OneTextureOnTwoSamplersNeedsTheSameSamplerState)
{
    DrawScene s;
    DeviceTexture* texture = s.uploadedTexture(8);
    s.declareSampler(0);
    s.declareSampler(1);
    s.device.setTexture(0, texture, nullptr);
    s.device.setTexture(1, texture, nullptr);
    // The two samplers differ only in the wrap argument, 1 against 0. That is enough for 3695,
    // whose arguments are the later sampler and then the earlier one.
    s.device.setSamplerState(0, 1, 1, 0, nullptr);
    s.device.setSamplerState(1, 0, 1, 0, nullptr);
    s.draw();
    EXPECT_EQ(s.check(), "3695 1 0");
    s.device.setSamplerState(1, 1, 1, 0, nullptr);
    s.draw();
    EXPECT_EQ(s.check(), "ok");
}

TEST(Context3DValidationTest, AnisotropicFilteringWithoutMipsSamplesLinearly)
{
    DrawScene s;
    DeviceTexture* texture = s.uploadedTexture(8);
    s.declareSampler(0);
    s.device.setTexture(0, texture, nullptr);
    // With the mip argument at 0 the requested anisotropic filter is not an error: the state ends
    // up holding kLinear instead. Code that reads the filter back must expect a value other than
    // the one it set.
    s.device.setSamplerState(0, 0, kAnisotropic2x + 2, 0, nullptr);
    s.draw();
    EXPECT_EQ(s.check(), "ok");
    EXPECT_EQ(sampler_token::filter(s.device.state().samplerStates[0]), uint32_t(kLinear));

    // With mips on, the requested filter survives. Only the base level of this texture was marked,
    // so missing smaller levels do not raise an error either.
    s.device.setSamplerState(0, 0, kAnisotropic2x + 2, 2, nullptr);
    s.draw();
    EXPECT_EQ(s.check(), "ok");
    EXPECT_EQ(sampler_token::filter(s.device.state().samplerStates[0]), uint32_t(kAnisotropic2x + 2));
}

TEST(Context3DValidationTest, SamplersCheckTheirTexturesKindFormatAndLevels)
{
    struct Case {
        const char* name;
        std::function<void(DrawScene&)> setUp;
        std::string expected;
    };
    const Case cases[] = {
        {"an unbound declared sampler", [](DrawScene& s) { s.declareSampler(2); }, "3663 2"},
        {"a cube texture as 2D",
         [](DrawScene& s) {
             s.declareSampler(0);
             // None of the cube's faces has content, yet the error is 3754: the kind of texture is
             // checked before its levels.
             s.device.setTexture(0, s.own(s.device.createCubeTexture(8, kBgra, false, 0)), nullptr);
         },
         "3754"},
        {"a cube texture that repeats",
         [](DrawScene& s) {
             // With bit 44 added the token accepts a cube texture, so the case gets past the kind
             // check behind 3754 and reaches the one for wrapping. The six faces are marked so
             // that missing content cannot be the cause.
             s.declareSampler(0, uint64_t(1) << 44);
             DeviceCubeTexture* cube = s.own(s.device.createCubeTexture(8, kBgra, false, 0));
             for (int32_t face = 0; face < 6; ++face)
                 cube->markSurfaceRendered(face);
             s.device.setTexture(0, cube, nullptr);
             s.device.setSamplerState(0, 1, 0, 0, nullptr);
         },
         "3753"},
        {"a compressed texture read as plain",
         [](DrawScene& s) {
             s.declareSampler(0);
             s.device.setTexture(0, s.uploadedTexture(8, kCompressed), nullptr);
         },
         "3763 0"},
        {"a texture without its base level",
         [](DrawScene& s) {
             s.declareSampler(0);
             s.device.setTexture(0, s.own(s.device.createTexture(8, 8, kBgra, false, 0)), nullptr);
         },
         "3700 0"},
        {"a streaming texture without mips and its base level",
         [](DrawScene& s) {
             s.declareSampler(0);
             // The last argument of createTexture turns streaming on. The texture is as empty as
             // in the case before, but the missing base level is now reported as 3713 and not
             // 3700.
             s.device.setTexture(0, s.own(s.device.createTexture(8, 8, kBgra, false, 1)), nullptr);
         },
         "3713 0"},
        {"a rectangle texture with mips",
         [](DrawScene& s) {
             s.declareSampler(0);
             DeviceRectangleTexture* rectangle = s.own(s.device.createRectangleTexture(8, 4, kBgra, false));
             rectangle->markUploaded();
             s.device.setTexture(0, rectangle, nullptr);
             s.device.setSamplerState(0, 0, 0, 1, nullptr);
         },
         "3755"},
        {"a sampler binding the render target",
         [](DrawScene& s) {
             s.declareSampler(0);
             DeviceTexture* target = s.uploadedTexture(16);
             s.device.setRenderTarget(target, false, 0, 0, 0);
             s.device.setTexture(0, target, nullptr);
             // The clear serves the new target, so the case does not turn on an uncleared surface
             // but on the texture being read and written in the same draw.
             s.clear(kClearAll);
         },
         "3604 0"},
    };
    for (const Case& c : cases) {
        DrawScene s;
        c.setUp(s);
        s.draw();
        EXPECT_EQ(s.check(), c.expected) << c.name;
        s.device.setRenderTarget(nullptr, false, 0, 0, 0);
        for (int32_t k = 0; k < kSamplers; ++k)
            s.device.setTexture(k, nullptr, nullptr);
    }
}

TEST(Context3DValidationTest, ReadModesAreCheckedOnlyUnderStrictFormats)
{
    DrawScene s;
    s.declareSampler(0);
    s.device.setTexture(0, s.uploadedTexture(8, kCompressed), nullptr);
    // Both format switches are on by default, which is why the same texture raises 3763 in the
    // table above. Turning off the sampler switch falls back to the general 3606, and turning off
    // the texture switch as well accepts the mismatch.
    Context3DCompatibility loose;
    loose.strictSamplerFormats = false;
    s.device.setCompatibility(loose);
    s.draw();
    EXPECT_EQ(s.check(), "3606 0") << "a mismatch without its s.own error";
    loose.strictTextureFormats = false;
    s.device.setCompatibility(loose);
    EXPECT_EQ(s.check(), "ok");
}

TEST(Context3DValidationTest, MultipleRenderTargetsFollowSlotZero)
{
    DrawScene s;
    // Output 1 needs a target in slot 1. On the back buffer alone this same change raises 3774.
    s.program->fragmentUsage.outputs[1] = 0xf;
    DeviceCubeTexture* cube = s.own(s.device.createCubeTexture(16, kBgra, true, 0));
    s.device.setRenderTarget(cube, false, 2, 0, 0);
    // Both slots name face 2 of one cube, so two outputs would write the same surface. Sharing the
    // texture is fine: with face 3 in slot 1 the draw passes.
    s.device.setRenderTarget(cube, false, 2, 0, 1);
    s.clear(kClearAll);
    s.draw();
    EXPECT_EQ(s.check(), "3730");
    s.device.setRenderTarget(cube, false, 3, 0, 1);
    s.clear(kClearAll);
    s.draw();
    EXPECT_EQ(s.check(), "ok");

    s.device.setRenderTarget(s.uploadedTexture(32), false, 0, 0, 1);
    EXPECT_EQ(s.check(), "3729") << "another size";
    // Emptying slot 0 returns it to the back buffer, which cannot be combined with a texture in
    // slot 1.
    s.device.setRenderTarget(nullptr, false, 0, 0, 0);
    s.device.setRenderTarget(s.uploadedTexture(16), false, 0, 0, 1);
    EXPECT_EQ(s.check(), "3728");
    // Slot 1 is emptied first so that only the compressed format in slot 0 is left to object to.
    // Output 1 is still declared, so the target's format is judged before the outputs.
    s.device.setRenderTarget(nullptr, false, 0, 0, 1);
    s.device.setRenderTarget(s.own(s.device.createTexture(16, 16, kCompressed, false, 0)), false, 0, 0, 0);
    EXPECT_EQ(s.check(), "3746");
}

TEST(Context3DValidationTest, ExtraRenderTargetsNeedTheStandardProfile)
{
    DrawScene s;
    RecordingContext3DDevice baseline(kBaseline);
    ASSERT_TRUE(baseline.configureBackBuffer(64, 64, 0, false, kUnitScale));
    DeviceTexture* first = baseline.createTexture(16, 16, kBgra, false, 0);
    DeviceTexture* second = baseline.createTexture(16, 16, kBgra, false, 0);
    baseline.setRenderTarget(first, false, 0, 0, 0);
    baseline.setRenderTarget(second, false, 0, 0, 1);
    DeviceRenderState& state = const_cast<DeviceRenderState&>(baseline.state());
    // The same two targets give a different error number depending on the version the sink
    // reports, with the switch between 29 and 30. validateRenderTargets is called directly, so
    // this device needs no program, buffers or draw.
    s.errors.version = 29;
    EXPECT_EQ(outcomeOf([&] { v::validateRenderTargets(baseline, state, &s.errors); }), "3724");
    s.errors.version = 30;
    EXPECT_EQ(outcomeOf([&] { v::validateRenderTargets(baseline, state, &s.errors); }), "3779");
    first->release();
    second->release();
}

TEST(Context3DValidationTest, TexturesNeedAClearOrContentBeforeTheirFirstDraw)
{
    DrawScene s;
    DeviceTexture* fresh = s.own(s.device.createTexture(16, 16, kBgra, false, 0));
    s.device.setRenderTarget(fresh, false, 0, 0, 0);
    s.draw();
    EXPECT_EQ(s.check(), "3777");
    // Turning off the first-use rule does not let the draw through: it uncovers 3692, the
    // per-frame rule, for the same missing clear. A colour clear then satisfies both, as this
    // target was set without depth.
    Context3DCompatibility older;
    older.clearTargetsBeforeDraw = false;
    s.device.setCompatibility(older);
    EXPECT_EQ(s.check(), "3692") << "the standard profile wants this frame's s.clear";
    s.clear(kClearColor);
    s.draw();
    EXPECT_EQ(s.check(), "ok");
}

TEST(Context3DStencilModeTest, FacesAndCullingClassifyTheStencilWork)
{
    const DeviceStencilFace plain{};
    const DeviceStencilFace counting{kAlways, 0, 0, 2};
    // Without a depth and stencil buffer the mode is 0 whatever the faces hold. Mode 1 means the
    // back face's setting is enough, because the faces match or the front is culled; mode 2 is the
    // front face alone. Mode 3 means that neither face is culled and their settings differ. A
    // counting face that is culled leaves no work, so the sixth case is 0 again.
    const struct {
        bool depth;
        DeviceStencilFace back, front;
        int32_t cull;
        int32_t mode;
    } cases[] = {
        {false, counting, counting, kFaceNone, 0}, {true, plain, plain, kFaceNone, 0},
        {true, counting, counting, kFaceNone, 1},  {true, counting, plain, kFaceFront, 1},
        {true, plain, counting, kFaceBack, 2},     {true, counting, plain, kFaceBack, 0},
        {true, counting, plain, kFaceNone, 3},
    };
    for (const auto& c : cases) {
        DeviceRenderState state;
        state.target.depthAndStencil = c.depth;
        state.stencilBack = c.back;
        state.stencilFront = c.front;
        state.cullFace = c.cull;
        EXPECT_EQ(v::stencilMode(state), c.mode) << c.cull;
    }
}

TEST(Context3DStencilModeTest, NoOpCommandsDrawNothing)
{
    // One state is changed step by step, so each expectation depends on the assignments before it.
    // By default the clear mask is empty, which makes the first clear a no-op.
    DeviceRenderState state;
    state.command = kClear;
    EXPECT_TRUE(v::isNoOpCommand(state));
    state.clearMask = kClearDepth;
    EXPECT_FALSE(v::isNoOpCommand(state));
    state.command = kDraw;
    state.numTriangles = 1;
    EXPECT_FALSE(v::isNoOpCommand(state));
    state.cullFace = kFaceFrontAndBack;
    EXPECT_TRUE(v::isNoOpCommand(state));
    state.cullFace = kFaceNone;
    state.writeMask = 0;
    EXPECT_TRUE(v::isNoOpCommand(state));
    // A write mask of 0 stops colour, but a stencil action on pass still changes the buffer once
    // there is one, so the draw must not be skipped.
    state.target.depthAndStencil = 1;
    state.stencilBack.bothPass = 7;
    state.stencilFront.bothPass = 7;
    EXPECT_FALSE(v::isNoOpCommand(state)) << "stencil writes still happen";
    state.numTriangles = 0;
    EXPECT_TRUE(v::isNoOpCommand(state));
    // The triangle count is still 0 here, yet this command is not a no-op: the count matters for
    // draws alone.
    state.command = 2;
    EXPECT_FALSE(v::isNoOpCommand(state));
    EXPECT_TRUE(v::baseLevelOnly(kSampler2D));
    // Either bit 44 or bit 16 in the token is enough to make the sampler need more than the base
    // level.
    EXPECT_FALSE(v::baseLevelOnly(kSampler2D | uint64_t(1) << 44));
    EXPECT_FALSE(v::baseLevelOnly(kSampler2D | uint64_t(1) << 16));
}

} // namespace
} // namespace coreplayer::testing3d
