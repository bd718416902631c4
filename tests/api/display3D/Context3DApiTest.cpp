// Context3D driven through the VM as a movie's code calls it, over the
// recording back end: the check tables in their order with their exact
// texts, the quiet and loud gates of a disposed context, the checked
// commands, the constants, what reaches the device, and the call records
// a telemetry peer reads.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Display3DResourceObjects.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/display3D/CallRecordPeer.h"
#include "tests/api/ScriptProbeFixture.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/core/NativeClassTable.h"
#include "tests/player/gpu/device3d/RecordingContext3DDevice.h"
#include "tests/player/gpu/texture/AtfFileWriter.h"
#include "tests/api/display3D/SyntheticVideoFeed.h"
#include "api/display3D/TextureVideo3DObject.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "tools/agal/AgalText.h"
#include "vm/builtins/bytes/DataIOBase.h"
#include "vm/builtins/vector/UIntVectorObject.h"
#include "vm/builtins/vector/VectorBaseObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using testing3d::RecordingContext3DDevice;

// The Dudud3A's side as a test sets it.
class RecordingOwner final : public Context3DOwner {
public:
    // Counts the calls, which shows that a refused configuration refreshes the layer too: the back
    // buffer range test makes two refused calls and one accepted one and reads 3.
    void refreshLayer(razuvez::MethodEnv*) override { ++refreshes; }
    // Keeps the flag of each present that got through. A present refused for a missing clear adds
    // no entry, so two calls with one refusal leave a single element.
    void afterPresent(Context3DDevice&, bool recomposite) override { presents.push_back(recomposite); }
    int32_t displayState() const override { return state; }
    // Copies the scale whatever the answer is and reports through the return value whether a stage
    // exists. A test that wants scaling has to set hasStage as well as the factors, since hasStage
    // starts false.
    bool stageScale(float scale[3]) const override
    {
        std::copy(std::begin(stage), std::end(stage), scale);
        return hasStage;
    }
    // Keeps the recreate flag of each notice, so a test can check both the value passed on and how
    // often the owner was told. The first dispose reaches it and a repeated one does not.
    void contextDisposed(Context3DObject&, bool recreate) override { disposals.push_back(recreate); }

    int32_t refreshes = 0;
    std::vector<bool> presents;
    std::vector<bool> disposals;
    // Display state 2 is what the driver name tests start from. With it a standard context reads
    // "Recording (Standard)", while 0 and 3 change what a baseline context reports.
    int32_t state = 2;
    float stage[3] = {1, 1, 1};
    bool hasStage = false;
};

// Base of the fixtures here. The script side works through the context atom and asserts on the
// text of each answer; the native side is inspected through the raw device pointer. The context
// owns the device, so the pointer is good until the context is disposed or bound to another
// device, and tests that do either must stop using it from then on.
class Context3DApiTest : public ScriptProbeFixture {
protected:
    void SetUp() override
    {
        // The version is set before the base SetUp, as the version-parameterised fixture also
        // does. 30 is the first version whose movies get the error that names the allowed back
        // buffer range, which several tests below expect.
        movieVersion = 30;
        ScriptProbeFixture::SetUp();
        // The texts are built from core, so they wait for the base SetUp. The optional lets them
        // be made here and dropped again in TearDown while the base fixture is still up.
        texts.emplace(core);
        context = newContext(device3d::kStandard);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the texts were built from core and go before the base fixture
        // is torn down.
        texts.reset();
        ScriptProbeFixture::TearDown();
    }

    // A context over a new recording device of the profile.
    Atom newContext(int32_t profile)
    {
        // Constructs the script object first, then binds a recording device to it. This function
        // replaces the device member but leaves the context member alone. Callers that want the
        // new context as the target of act() assign the result, while a test that stores it
        // elsewhere keeps calling the old context although device already points to the new one.
        razuvez::VmObject* classObject = toplevel->apiClass(classes::zephyl_display3D_Context3D);
        Atom argv[1] = {classObject->toAtom()};
        Atom made = razuvez::undefinedAtom;
        // asMovie gives back the text of the result, or of the error raised, so the atom itself
        // has to be caught by the assignment inside the lambda.
        EXPECT_EQ(asMovie([&] { return made = classObject->construct(0, argv); }), "[object Context3D]");
        auto made3d = std::make_unique<RecordingContext3DDevice>(profile);
        // Telemetry goes in before bindDevice, because binding reports the driver information. Set
        // afterwards, that report would be missed and the driver report test would find no value.
        made3d->setTelemetry(&telemetry);
        // The raw pointer is taken before the move, which leaves made3d empty.
        device = made3d.get();
        native(made)->bindDevice(&owner, std::move(made3d), ~uint64_t(0));
        hold(razuvez::atomObject(made));
        return made;
    }

    // An unchecked cast: the atom must hold a Context3D object.
    Context3DObject* native(Atom value) { return static_cast<Context3DObject*>(razuvez::atomObject(value)); }

    // Runs a method of the current context as movie code and gives the answer as text: "undefined"
    // for a call that returns nothing, "[object X]" for an object, or the full error text. Quiet
    // and loud outcomes can therefore be compared in the same way.
    std::string act(const char* method, std::initializer_list<Atom> arguments = {})
    {
        return asMovie([&] { return call(context, method, arguments); });
    }

    // The created object, kept for the test.
    Atom made(const char* method, std::initializer_list<Atom> arguments)
    {
        // Stays undefined when the call raises, since the assignment in the lambda is then not
        // reached. The failed expectation reports the error text, and the isObjectAtom test below
        // keeps hold() from being handed something that is no object.
        Atom result = razuvez::undefinedAtom;
        const std::string answer = asMovie([&] { return result = call(context, method, arguments); });
        EXPECT_EQ(answer.rfind("[object ", 0), 0u) << method << ": " << answer;
        if (razuvez::isObjectAtom(result))
            hold(razuvez::atomObject(result));
        return result;
    }

    Atom num(double value) { return core->atomFromDouble(value); }
    Atom integer(int32_t value) { return razuvez::intAtom(value); }
    Atom boolean(bool value) { return value ? razuvez::trueAtom : razuvez::falseAtom; }

    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        // Slot 0 is the receiver, here the class object, and argc does not count it. The
        // pre-increment puts the first argument in slot 1, which leaves room for seven arguments.
        Atom argv[8] = {classObject->toAtom()};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        Atom result = razuvez::undefinedAtom;
        // The answer's text is dropped here, so callers pass arguments the constructor accepts;
        // the line after takes the object out of the atom without a test.
        asMovie([&] { return result = classObject->construct(argc, argv); });
        hold(razuvez::atomObject(result));
        return result;
    }

    void configure(int32_t width = 64, int32_t height = 64)
    {
        // ASSERT_EQ in a helper returns from the helper and not from the test, so a failed
        // configuration is reported and the calling test still runs on. The zero and false ask for
        // no antialiasing and no depth and stencil buffer.
        ASSERT_EQ(act("configureBackBuffer", {integer(width), integer(height), integer(0), boolean(false)}),
                  "undefined");
    }

    void checkErrors(bool on)
    {
        // Set through the public property as a movie would do it. Off is the state the quiet tests
        // rely on, where a failed command answers "undefined"; on makes the same command raise.
        toplevel->setPublicProperty(context, core->internLatin1("enableErrorChecking"), boolean(on));
    }

    std::optional<MessageTexts> texts;
    Atom context = razuvez::undefinedAtom;
    // Not owned. It follows the latest newContext() call, whichever context the test stores that
    // result in.
    RecordingContext3DDevice* device = nullptr;
    RecordingOwner owner;
    testing3d::RecordingTelemetry telemetry;
};

TEST_F(Context3DApiTest, ConstantClassesHoldTheirValues)
{
    // Values are compared as text, so the numeric masks appear as "7" and "4" beside the string
    // constants. Each row reads a property of the class object itself, with no instance made.
    const struct {
        uint32_t classId;
        const char* name;
        const char* value;
    } cases[] = {
        {classes::zephyl_display3D_Context3DClearMask, "ALL", "7"},
        {classes::zephyl_display3D_Context3DClearMask, "STENCIL", "4"},
        {classes::zephyl_display3D_Context3DWrapMode, "CLAMP_U_REPEAT_V", "clamp_u_repeat_v"},
        {classes::zephyl_display3D_Context3DTextureFormat, "BGR_PACKED", "bgrPacked565"},
        {classes::zephyl_display3D_Context3DTextureFormat, "BGRA_PACKED", "bgraPacked4444"},
        {classes::zephyl_display3D_Context3DProfile, "STANDARD_EXTENDED", "standardExtended"},
        {classes::zephyl_display3D_Context3DBlendFactor, "ONE_MINUS_DESTINATION_COLOR", "oneMinusDestinationColor"},
        {classes::zephyl_display3D_Context3DStencilAction, "DECREMENT_WRAP", "decrementWrap"},
        {classes::zephyl_display3D_Context3DTextureFilter, "ANISOTROPIC16X", "anisotropic16x"},
        {classes::zephyl_display3D_Context3DRenderMode, "SOFTWARE", "software"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(get(toplevel->apiClass(c.classId)->toAtom(), c.name)), c.value) << c.name;
    EXPECT_EQ(text(get(toplevel->apiClass(classes::zephyl_display3D_Context3D)->toAtom(), "supportsVideoTexture")),
              "true");
}

TEST_F(Context3DApiTest, EnumerationStringsNameTheirParameter)
{
    // The first string is a valid factor, so the error has to name the second parameter. A check
    // that reported the first parameter for either string would fail here.
    EXPECT_EQ(act("setBlendFactors", {str("one"), str("bogus")}),
              "ArgumentError: Error #2008: Parameter destinationFactor must be one of the accepted values.");
    EXPECT_EQ(act("setCulling", {razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter triangleFaceToCull must be non-null.");
    // The fourth string is the bad one and the fifth is left out. The order is face, compare mode,
    // action on both passing, action on depth failing, so the name in the error follows from the
    // position.
    EXPECT_EQ(act("setStencilActions", {str("back"), str("less"), str("keep"), str("nope")}),
              "ArgumentError: Error #2008: Parameter actionOnDepthFail must be one of the accepted values.");
    EXPECT_EQ(act("setSamplerStateAt", {integer(2), str("clamp_u_repeat_v"), str("anisotropic4x"), str("miplinear")}),
              "undefined");
    // The three settings are packed into one 64-bit word, at shifts 60, 56 and 52. Comparing the
    // whole word also catches a stray bit in a neighbouring field.
    EXPECT_EQ(device->state().samplerStates[2], uint64_t(3) << 60 | uint64_t(2) << 56 | uint64_t(2) << 52);
    // The strings are valid here, so the error can come from nothing but the index.
    EXPECT_EQ(act("setSamplerStateAt", {integer(16), str("clamp"), str("linear"), str("mipnone")}),
              "RangeError: Error #2006: The supplied index is out of bounds.");
    EXPECT_EQ(act("setStencilActions", {str("front"), str("greater"), str("set"), str("zero"), str("invert")}),
              "undefined");
    // The stored order differs from the argument order. The call passes greater (6), then set (7)
    // for both passing, zero (1) for depth failing and invert (4) for stencil failing; the
    // device's face holds compare, depth fail, stencil fail and both pass, which gives 6, 1, 4, 7.
    EXPECT_EQ(device->state().stencilFront, (DeviceStencilFace{6, 1, 4, 7}));
    EXPECT_EQ(act("setVertexBufferAt", {integer(1), razuvez::nullObjectAtom, integer(0), str("bogus")}), "undefined")
        << "a null buffer parses no format";
}

TEST_F(Context3DApiTest, CreatorsCheckTheirSizesInOrder)
{
    // Rows sit on the edges of the limits. Negative counts raise the general 2004 and not the zero
    // size error, and the row with "bogus" has a valid count, so that the usage string is what
    // fails. The accepted neighbours of two of the limits follow the loop.
    const struct {
        const char* method;
        std::vector<Atom> arguments;
        const char* expected;
    } cases[] = {
        {"createIndexBuffer", {integer(983040)}, "ArgumentError: Error #3670: Buffer too big."},
        {"createIndexBuffer", {integer(0)}, "ArgumentError: Error #3671: Buffer has zero size."},
        {"createIndexBuffer", {integer(-1)}, "Error: Error #2004: One of the parameters is invalid."},
        {"createIndexBuffer", {integer(3), str("bogus")},
         "ArgumentError: Error #2008: Parameter bufferUsage must be one of the accepted values."},
        {"createVertexBuffer", {integer(65536), integer(1)}, "ArgumentError: Error #3670: Buffer too big."},
        {"createVertexBuffer", {integer(10), integer(65)}, "ArgumentError: Error #3670: Buffer too big."},
        {"createVertexBuffer", {integer(0), integer(5)}, "ArgumentError: Error #3671: Buffer has zero size."},
        {"createVertexBuffer", {integer(10), integer(-1)}, "Error: Error #2004: One of the parameters is invalid."},
        {"createVertexBufferForInstances", {integer(10), integer(1), integer(1)},
         "Error: Error #3787: This call requires a Context3D that is created with the standard extended profile or "
         "above."},
        {"createTexture", {integer(0), integer(8), str("bgra"), boolean(false)},
         "ArgumentError: Error #3681: Texture size is zero."},
        {"createTexture", {integer(96), integer(8), str("bgra"), boolean(false)},
         "ArgumentError: Error #3682: Texture size not a power of two."},
        {"createTexture", {integer(8192), integer(8), str("bgra"), boolean(false)},
         "ArgumentError: Error #3683: Texture too big (max is 4096x4096)."},
        {"createTexture", {integer(2), integer(8), str("compressed"), boolean(false)},
         "ArgumentError: Error #3745: Compressed texture size is too small. The minimum size for compressed textures "
         "is 4x4."},
        {"createTexture", {integer(256), integer(128), str("bgra"), boolean(false), integer(9)},
         "ArgumentError: Error #3711: The streaming levels is too large."},
        {"createTexture", {integer(256), integer(128), str("bgra"), boolean(false), integer(-1)},
         "Error: Error #2004: One of the parameters is invalid."},
        {"createCubeTexture", {integer(2048), str("bgra"), boolean(false)},
         "ArgumentError: Error #3705: Cubemap texture too big (max is 1024x1024)."},
        {"createRectangleTexture", {integer(16), integer(8), str("compressed"), boolean(false)},
         "ArgumentError: Error #3762: This texture format is not supported for rectangle textures."},
    };
    // The arguments are a vector here, while call() takes an initializer list, so the method is
    // looked up on the context and called by hand with the context as receiver in slot 0.
    for (const auto& c : cases) {
        Atom argv[8] = {context};
        int32_t argc = 0;
        for (Atom argument : c.arguments)
            argv[++argc] = argument;
        const Atom method = get(context, c.method);
        EXPECT_EQ(asMovie([&] { return razuvez::atomObject(method)->call(argc, argv); }), c.expected) << c.method;
    }
    // One index below the refused 983040. The texture on the next line does the same for streaming
    // levels: halving 256 down to 1 takes 8 steps, so 8 is accepted where 9 was refused.
    made("createIndexBuffer", {integer(983039)});
    made("createTexture", {integer(256), integer(128), str("bgra"), boolean(false), integer(8)});
    // A count of one shows that the refused textures in the table left no charge behind.
    EXPECT_EQ(device->countUsed(device3d::kKindTexture), 1u);
    // The product is worked out from left to right: 256 x 128 x 4 is 131072 bytes for the base
    // level, and times 3 over 2 makes 196608. Dividing first would lose the half, since 3 / 2 is 1
    // in integers.
    EXPECT_EQ(device->bytesUsed(device3d::kKindTexture), 256u * 128 * 4 * 3 / 2);
}

TEST_F(Context3DApiTest, TheResourceBudgetRefusesTheNextTexture)
{
    // By the charge the test above shows, an 8 x 8 texture costs 8 x 8 x 4 x 3 / 2 = 384 bytes.
    // One fits into 500; a second would bring the total to 768.
    device->setByteLimit(device3d::kKindTexture, 500);
    made("createTexture", {integer(8), integer(8), str("bgra"), boolean(false)});
    EXPECT_EQ(act("createTexture", {integer(8), integer(8), str("bgra"), boolean(false)}),
              "Error: Error #3691: Resource limit for this resource type exceeded.");
}

// What the back end failed to make keeps no charge, in any budget or in
// the compressed statistics; a buffer it could not make raises 3672.
TEST_F(Context3DApiTest, AResourceTheBackEndDidNotMakeGivesItsChargeBack)
{
    device->makesNothing = true;
    EXPECT_EQ(act("createIndexBuffer", {integer(3)}),
              "ArgumentError: Error #3672: Buffer creation failed. Internal error.");
    EXPECT_EQ(act("createVertexBuffer", {integer(3), integer(4)}),
              "ArgumentError: Error #3672: Buffer creation failed. Internal error.");
    // Unlike the buffers, a program and the three kinds of image texture still give the script an
    // object when the device made nothing. The checks on the budgets therefore cover both ways
    // out: raised errors and returned objects.
    made("createProgram", {});
    made("createTexture", {integer(8), integer(8), str("compressed"), boolean(false)});
    made("createCubeTexture", {integer(8), str("compressedAlpha"), boolean(false)});
    made("createRectangleTexture", {integer(8), integer(8), str("bgra"), boolean(false)});
    EXPECT_EQ(act("createVideoTexture"), "Error: Error #3684: Texture creation failed. Internal error.");
    // Goes through the resource kinds by number and looks at bytes and counts apart, since a
    // charge could be given back in one and kept in the other.
    for (int32_t kind = 0; kind < device3d::kResourceKinds; ++kind) {
        EXPECT_EQ(device->bytesUsed(kind), 0u) << "kind " << kind;
        EXPECT_EQ(device->countUsed(kind), 0u) << "kind " << kind;
    }
    // Earlier metrics are cleared so that what follows is this one report. The assertion that it
    // is not empty keeps the loop from passing with nothing to look at.
    telemetry.metrics.clear();
    device->reportResourceMetrics();
    ASSERT_FALSE(telemetry.metrics.empty());
    for (const std::string& metric : telemetry.metrics) {
        if (metric.find("compressed") != std::string::npos)
            EXPECT_TRUE(metric.ends_with(" 0")) << metric;
    }
}

TEST_F(Context3DApiTest, InstancedDrawingNeedsTheStandardExtendedProfile)
{
    // Replaces the standard context from SetUp, because the instance count checks are reached only
    // with the extended profile; on a standard one the profile error comes instead.
    context = newContext(device3d::kStandardExtended);
    const Atom indices = made("createIndexBuffer", {integer(3)});
    EXPECT_EQ(act("drawTrianglesInstanced", {indices, integer(-1)}),
              "RangeError: Error #2027: Parameter numInstances must be a non-negative number; got -1.");
    EXPECT_EQ(act("createVertexBufferForInstances", {integer(10), integer(1), integer(0)}),
              "Error: Error #3784: The number of instances per element should be greater than 0.");
    made("createVertexBufferForInstances", {integer(10), integer(1), integer(2)});
    // The index buffer still belongs to the extended context. It serves here because the answer
    // expected is the profile's refusal.
    context = newContext(device3d::kStandard);
    EXPECT_EQ(act("drawTrianglesInstanced", {indices, integer(1)}),
              "Error: Error #3787: This call requires a Context3D that is created with the standard extended profile "
              "or above.");
}

TEST_F(Context3DApiTest, BackBufferSidesOutsideTheRangeNameTheRange)
{
    // Width and height have errors of their own, so each call breaks one side and keeps the other
    // at 100, which is inside 32 to 2048.
    EXPECT_EQ(act("configureBackBuffer", {integer(100000), integer(100), integer(0)}),
              "Error: Error #3780: Requested width of backbuffer is not in allowed range 32 to 2048.");
    EXPECT_EQ(act("configureBackBuffer", {integer(100), integer(16), integer(0)}),
              "Error: Error #3781: Requested height of backbuffer is not in allowed range 32 to 2048.");
    // Still 0: a refused size leaves the earlier configuration in place, here none.
    EXPECT_EQ(text(get(context, "backBufferWidth")), "0");
    configure(100, 80);
    EXPECT_EQ(text(get(context, "backBufferWidth")), "100");
    // One refresh for each of the three configure calls, the two refused ones included.
    EXPECT_EQ(owner.refreshes, 3);
}

TEST_F(Context3DApiTest, ABestResolutionBackBufferScalesByTheStage)
{
    // The owner has to report a stage, or its factors do not count. With factors of 2 a requested
    // 100 x 50 becomes a 200 x 100 buffer, and the factor is kept with the back buffer state.
    owner.hasStage = true;
    owner.stage[0] = 2;
    owner.stage[2] = 2;
    ASSERT_EQ(act("configureBackBuffer", {integer(100), integer(50), integer(0), boolean(true), boolean(true)}),
              "undefined");
    EXPECT_EQ(device->backBufferWidth(), 200);
    EXPECT_EQ(device->backBufferHeight(), 100);
    EXPECT_EQ(device->state().backBuffer.scaleX, 2.0f);
}

// Movies of the version given, on either side of the one that first names
// the allowed range.
class Context3DMovieVersionApiTest : public Context3DApiTest, public ::testing::WithParamInterface<int32_t> {
protected:
    // Calls the ScriptProbeFixture version directly, because the SetUp of the class between them
    // would set the movie version back to 30. The remaining steps are therefore repeated here, and
    // TearDown is inherited. A step added to the other SetUp has to be added here as well.
    void SetUp() override
    {
        movieVersion = GetParam();
        ScriptProbeFixture::SetUp();
        texts.emplace(core);
        context = newContext(device3d::kBaseline);
    }
};

TEST_P(Context3DMovieVersionApiTest, OlderMoviesSeeOnlyTheFailedConfiguration)
{
    // The same call gives two errors, split at version 30: an older movie gets the general size
    // error, a newer one the error with the range.
    const std::string expected = GetParam() < 30
                                     ? "Error: Error #3669: Bad input size."
                                     : "Error: Error #3780: Requested width of backbuffer is not in allowed range 32 "
                                       "to 2048.";
    EXPECT_EQ(act("configureBackBuffer", {integer(100000), integer(100), integer(0)}), expected);
}

INSTANTIATE_TEST_SUITE_P(LastOlderAndFirstNewer, Context3DMovieVersionApiTest, ::testing::Values(29, 30));

TEST_F(Context3DApiTest, ADisposedContextIsQuietUnlessCheckingAndCreatorsAlwaysRefuse)
{
    configure();
    const Atom indices = made("createIndexBuffer", {integer(3)});
    ASSERT_EQ(act("dispose"), "undefined");
    // dispose() without an argument passes true, so the owner is told to recreate the context.
    EXPECT_EQ(owner.disposals, (std::vector<bool>{true}));
    // With checking off, commands on a disposed context do nothing and raise nothing. The creators
    // below differ: they have an object to return, so they raise whatever the checking flag says.
    EXPECT_EQ(act("drawTriangles", {indices}), "undefined");
    EXPECT_EQ(act("clear"), "undefined");
    const std::string disposed = "Error: Error #3694: The object was disposed by an earlier call of dispose() on it.";
    EXPECT_EQ(act("createTexture", {integer(8), integer(8), str("bgra"), boolean(false)}), disposed);
    EXPECT_EQ(act("createProgram"), disposed);
    EXPECT_EQ(act("setBlendFactors", {str("one"), str("zero")}), "undefined") << "into the stand-by device";
    // After dispose the getters still answer with fixed values: a null profile, the default
    // maximum of 2048, a width of 0 in place of the 64 configured above, and "Disposed" as the
    // driver.
    EXPECT_EQ(text(get(context, "profile")), "null");
    EXPECT_EQ(text(get(context, "maxBackBufferWidth")), "2048");
    EXPECT_EQ(text(get(context, "backBufferWidth")), "0");
    EXPECT_EQ(text(get(context, "driverInfo")), "Disposed");
    // The flag can still be set on a disposed context, and it turns the silent calls from above
    // into errors.
    checkErrors(true);
    EXPECT_EQ(act("drawTriangles", {indices}), disposed);
    EXPECT_EQ(act("present"), disposed);
    EXPECT_EQ(act("dispose", {boolean(false)}), "undefined") << "twice is fine";
    EXPECT_EQ(owner.disposals.size(), 1u) << "the Dudud3A was told once, then forgotten";
}

// The framebuffers, the state and the resources go while the back end is
// still whole, before its destructor runs.
TEST_F(Context3DApiTest, DisposeTearsTheDeviceDownBeforeDeletingIt)
{
    configure();
    const Atom target = made("createTexture", {integer(8), integer(8), str("bgra"), boolean(true)});
    made("createIndexBuffer", {integer(3)});
    // Choosing a texture as the target and clearing it leaves the device with one framebuffer,
    // which the assertion below confirms. Without it the test could not show that dispose releases
    // framebuffers.
    ASSERT_EQ(act("setRenderToTexture", {target}), "undefined");
    ASSERT_EQ(act("clear"), "undefined");
    ASSERT_EQ(device->framebufferCount(), 1);
    // Filled with values a clean teardown would not leave. If the destructor did not write its
    // report, the comparison with an empty Remains would fail instead of passing by chance.
    RecordingContext3DDevice::Remains remains{99, 99, true};
    // The device writes into this local as it is destroyed. That is the one way to see its last
    // state, because the device pointer is no longer valid once dispose returns.
    device->remainsAtDestruction = &remains;
    ASSERT_EQ(act("dispose"), "undefined");
    EXPECT_EQ(remains, RecordingContext3DDevice::Remains{});
    // The script object and its resource live on after the device; the resource's device pointer
    // must be cleared, or a later use would follow it into freed memory.
    EXPECT_EQ(static_cast<TextureBaseObject*>(razuvez::atomObject(target))->holder.resource()->device(), nullptr)
        << "the texture outlives the device, detached";

    context = newContext(device3d::kStandard);
    device->remainsAtDestruction = &remains;
    remains = {99, 99, true};
    made("createProgram", {});
    // Binding a second device destroys the first, which has to go through the same teardown as
    // dispose. The new device is not stored in the fixture, so device must not be used past this
    // point.
    native(context)->bindDevice(&owner, std::make_unique<RecordingContext3DDevice>(), 0);
    EXPECT_EQ(remains, RecordingContext3DDevice::Remains{}) << "a device replaced by another";
}

TEST_F(Context3DApiTest, DisposeTellsTheDudud3AWhetherToRecreate)
{
    ASSERT_EQ(act("dispose", {boolean(false)}), "undefined");
    EXPECT_EQ(owner.disposals, (std::vector<bool>{false}));
}

TEST_F(Context3DApiTest, AFailedCheckedCommandRaisesItsFirstBrokenRuleElseTheGenericFailure)
{
    // The back buffer has not been configured yet, so this clear fails; without checking the
    // failure does not reach the script.
    EXPECT_EQ(act("clear"), "undefined") << "silent without error checking";
    checkErrors(true);
    EXPECT_EQ(act("clear"), "Error: Error #3698: The back buffer is not configured.");
    configure();
    EXPECT_EQ(act("clear"), "undefined");
    // Makes the device refuse a command whose rules are met. No rule is broken that could be
    // named, so the general 3710 is raised.
    device->refuseCommands = true;
    EXPECT_EQ(act("clear"), "Error: Error #3710: Requested Dudud3A Operation failed to complete.");
    device->refuseCommands = false;
    const Atom indices = made("createIndexBuffer", {integer(3)});
    // The buffer is valid and the back buffer is configured and cleared, which leaves the missing
    // program as the first broken rule.
    EXPECT_EQ(act("drawTriangles", {indices}), "Error: Error #3600: No valid program set.");
    EXPECT_EQ(act("drawTriangles", {razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter indexBuffer must be non-null.");
    // The present ends the frame that the clear above began. The second present comes with no
    // clear in between and is refused, so the owner hears of one.
    EXPECT_EQ(act("present"), "undefined");
    EXPECT_EQ(act("present"), "Error: Error #3692: All buffers need to be cleared every frame before drawing.");
    EXPECT_EQ(owner.presents, (std::vector<bool>{true}));
}

TEST_F(Context3DApiTest, TheDrawCallBudgetIsSilentUnlessChecking)
{
    configure();
    const Atom indices = made("createIndexBuffer", {integer(3)});
    // Uses up the draw budget by counting calls straight on the device until it answers false,
    // which saves issuing real draws.
    while (device->countDrawCall()) {
    }
    const size_t before = device->executed.size();
    // The executed list has the same length before and after, so the draw was dropped before it
    // reached the device and the script was told nothing.
    EXPECT_EQ(act("drawTriangles", {indices}), "undefined");
    EXPECT_EQ(device->executed.size(), before);
    checkErrors(true);
    // No program is set either, which would raise 3600 on its own. That 3690 appears shows that
    // the budget is looked at first.
    EXPECT_EQ(act("drawTriangles", {indices}), "Error: Error #3690: Too many draw calls before calling present.");
}

TEST_F(Context3DApiTest, ClearBoundsItsDepthAndStencil)
{
    configure();
    // The arguments are red, green, blue, alpha, depth, stencil and mask. Depth 2 is lowered to 1
    // and stencil 300 to 255; the mask is left out, and its default arrives at the device as 0xff.
    ASSERT_EQ(act("clear", {num(0), num(0), num(0), num(1), num(2), integer(300)}), "undefined");
    EXPECT_EQ(device->state().clearDepth, 1.0f);
    EXPECT_EQ(device->state().clearStencil, 255);
    EXPECT_EQ(device->state().clearMask, 0xff);
    // A depth that is not a number becomes 1, the far end, since it cannot be ordered against
    // either bound. Stencil 3 and mask 5 are in range and pass unchanged.
    ASSERT_EQ(act("clear", {num(0), num(0), num(0), num(1), num(std::nan("")), integer(3), integer(5)}), "undefined");
    EXPECT_EQ(device->state().clearDepth, 1.0f);
    EXPECT_EQ(device->state().clearStencil, 3);
    EXPECT_EQ(device->state().clearMask, 5);
    // A depth below the range is raised to 0. The colour is checked too, so that bounding the
    // depth cannot disturb its neighbours.
    ASSERT_EQ(act("clear", {num(0.25), num(0.5), num(0), num(1), num(-3)}), "undefined");
    EXPECT_EQ(device->state().clearDepth, 0.0f);
    EXPECT_EQ(device->state().clearColor[1], 0.5f);
}

TEST_F(Context3DApiTest, ProgramConstantsCountWholeRegistersOfTheirSource)
{
    auto* numbers = static_cast<razuvez::DoubleVectorClass*>(
        toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::__AS3___vec_Vector_double));
    // Seven numbers make one whole register of four and three left over. With no count given,
    // register 3 gets 1 to 4, and register 4 is not touched.
    razuvez::DoubleVectorObject* vector = numbers->createVector(7, false);
    hold(vector);
    for (uint32_t i = 0; i < 7; ++i)
        razuvez::DoubleVectorObject::setAt(vector, i, double(i + 1));
    EXPECT_EQ(act("setProgramConstantsFromVector", {str("vertex"), integer(3), vector->toAtom()}), "undefined");
    EXPECT_EQ(device->state().vertexConstants[3][3], 4.0f);
    EXPECT_EQ(device->state().vertexConstants[4][0], 0.0f) << "the three left over are no register";
    // Two registers need eight numbers and the vector has seven. A count given explicitly is
    // checked against the data and is not reduced to what fits.
    EXPECT_EQ(act("setProgramConstantsFromVector", {str("fragment"), integer(0), vector->toAtom(), integer(2)}),
              "RangeError: Error #3669: Bad input size.");
    // Register 199 is the last fragment register of this standard context: one register fits
    // there, and the same call at 200 is out of bounds.
    EXPECT_EQ(act("setProgramConstantsFromVector", {str("fragment"), integer(199), vector->toAtom(), integer(1)}),
              "undefined");
    EXPECT_EQ(device->state().fragmentConstants[199][0], 1.0f);
    EXPECT_EQ(act("setProgramConstantsFromVector", {str("fragment"), integer(200), vector->toAtom(), integer(1)}),
              "RangeError: Error #2006: The supplied index is out of bounds.");
    EXPECT_EQ(act("setProgramConstantsFromVector", {str("geometry"), integer(0), vector->toAtom()}),
              "ArgumentError: Error #2008: Parameter programType must be one of the accepted values.");
    EXPECT_EQ(act("setProgramConstantsFromVector", {str("vertex"), integer(0), razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter data must be non-null.");
}

// A register count whose byte size wraps 32 bits must not pass as a small
// one, and the registers are read after the length check.
TEST_F(Context3DApiTest, ByteArrayConstantsCheckTheirSizeInSixtyFourBits)
{
    razuvez::ByteArrayObject* bytes = newByteArray(toplevel);
    hold(bytes);
    // Eight floats are 32 bytes, or two registers of 16 bytes. The offsets and counts below are
    // all measured against these 32.
    const float registers[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    bytes->byteArray().setLength(sizeof registers);
    std::memcpy(bytes->byteArray().dataPointer(), registers, sizeof registers);
    // The offset goes in as an unsigned value and the register numbers as signed ones, so a count
    // of -1 can be tried.
    const auto load = [&](int32_t first, int32_t count, uint32_t offset) {
        return act("setProgramConstantsFromByteArray",
                   {str("fragment"), integer(first), integer(count), bytes->toAtom(), razuvez::VmCore::atomFromUint32(offset)});
    };
    EXPECT_EQ(load(5, 2, 0), "undefined");
    EXPECT_EQ(device->state().fragmentConstants[6][3], 8.0f);
    // Offset 16 skips the first register, so the value loaded is the fifth float.
    EXPECT_EQ(load(0, 1, 16), "undefined");
    EXPECT_EQ(device->state().fragmentConstants[0][0], 5.0f);
    const std::string badSize = "RangeError: Error #3669: Bad input size.";
    EXPECT_EQ(load(0, -1, 0), badSize);
    EXPECT_EQ(load(0, 0x10000000, 0), badSize) << "16 x 2^28 wraps to 0 in 32 bits";
    EXPECT_EQ(load(0, 1, 32), badSize) << "the offset at the end";
    // Offset 16 leaves 16 bytes and two registers need 32.
    EXPECT_EQ(load(0, 2, 16), badSize);
    // The data is long enough for two registers, so the failure is about the registers: 199 and
    // 200 are asked for, and 199 is the last.
    EXPECT_EQ(load(199, 2, 0), "RangeError: Error #2006: The supplied index is out of bounds.");
}

// Any shareable array is refused, even one no other worker holds yet, and
// the copy leaves the in-use mark of an outer holder as it found it.
TEST_F(Context3DApiTest, ByteArrayConstantsRefuseShareableArraysAndKeepTheInUseMark)
{
    razuvez::ByteArrayObject* bytes = newByteArray(toplevel);
    hold(bytes);
    razuvez::ByteArray& array = bytes->byteArray();
    array.setLength(16);
    const auto load = [&] {
        return act("setProgramConstantsFromByteArray",
                   {str("vertex"), integer(0), integer(1), bytes->toAtom(), razuvez::VmCore::atomFromUint32(0)});
    };
    // Stands for a caller that already holds the array when the copy runs. The copy has to restore
    // the mark it found and not simply clear it, or the outer hold would end early.
    array.setInUse(true);
    EXPECT_EQ(load(), "undefined");
    EXPECT_TRUE(array.isInUse()) << "an outer holder's mark stays";
    array.setInUse(false);
    array.setShareable(true);
    ASSERT_FALSE(array.isShared()) << "shareable, but held by this worker alone";
    EXPECT_EQ(load(), "ArgumentError: Error #3735: This API cannot accept shared ByteArrays.");
    // The refusal must not leave the array marked either, since nothing would clear the mark
    // later.
    EXPECT_FALSE(array.isInUse());
}

TEST_F(Context3DApiTest, MatrixConstantsTakeTheRawDataByRowsOrTransposed)
{
    auto* numbers = static_cast<razuvez::DoubleVectorClass*>(
        toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::__AS3___vec_Vector_double));
    razuvez::DoubleVectorObject* raw = numbers->createVector(16, false);
    hold(raw);
    // Each value is its own index plus a half, so a wrong position shows in the whole part of the
    // number.
    for (uint32_t i = 0; i < 16; ++i)
        razuvez::DoubleVectorObject::setAt(raw, i, double(i) + 0.5);
    const Atom matrix = construct(classes::zephyl_geom_Matrix3D, {raw->toAtom()});
    ASSERT_EQ(act("setProgramConstantsFromMatrix", {str("vertex"), integer(10), matrix}), "undefined");
    const auto& vertex = device->state().vertexConstants;
    EXPECT_EQ(vertex[10][0], 0.5f);
    // Untransposed, value 4 x r + c goes to component c of register r. Register 11 is the second
    // of the matrix, so its component 2 is value 6, which is 6.5.
    EXPECT_EQ(vertex[11][2], 6.5f) << "register 1 takes values 4 to 7";
    EXPECT_EQ(vertex[13][3], 15.5f);
    ASSERT_EQ(act("setProgramConstantsFromMatrix", {str("fragment"), integer(0), matrix, boolean(true)}), "undefined");
    const auto& fragment = device->state().fragmentConstants;
    // Transposed, value 4 x c + r goes to component c of register r: component 3 of register 1 is
    // value 13, and component 2 of register 3 is value 11.
    EXPECT_EQ(fragment[1][0], 1.5f) << "register 1 of the transpose starts with value 1";
    EXPECT_EQ(fragment[1][3], 13.5f);
    EXPECT_EQ(fragment[3][2], 11.5f);
    // A matrix takes four registers, so starting at 197 it would need 200, one past the last. 196
    // is the highest start that fits.
    EXPECT_EQ(act("setProgramConstantsFromMatrix", {str("fragment"), integer(197), matrix}),
              "RangeError: Error #2006: The supplied index is out of bounds.");
    EXPECT_EQ(act("setProgramConstantsFromMatrix", {str("fragment"), integer(0), razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter matrix must be non-null.");
}

TEST_F(Context3DApiTest, DriverInfoNamesTheProfileForTheViewsDisplayState)
{
    EXPECT_EQ(text(get(context, "driverInfo")), "Recording (Standard)");
    // The state is changed before each new context is made. A baseline context is called
    // "Embedded" in state 0 and gets no suffix in state 3, while an enhanced one is named in state
    // 3 as well.
    owner.state = 0;
    context = newContext(device3d::kBaseline);
    EXPECT_EQ(text(get(context, "driverInfo")), "Recording (Embedded)");
    owner.state = 3;
    context = newContext(device3d::kBaseline);
    EXPECT_EQ(text(get(context, "driverInfo")), "Recording");
    context = newContext(device3d::kEnhanced);
    EXPECT_EQ(text(get(context, "driverInfo")), "Recording (Enhanced)");
    EXPECT_EQ(text(get(context, "profile")), "enhanced");
}

TEST_F(Context3DApiTest, MaximumBackBufferSidesKeepTheConfiguredBuffer)
{
    // The configured sides are the lower limit for the maximum: a request for 40 reads back as
    // 100, and -5 as 80. No error is raised for either.
    configure(100, 80);
    toplevel->setPublicProperty(context, core->internLatin1("maxBackBufferWidth"), integer(40));
    EXPECT_EQ(text(get(context, "maxBackBufferWidth")), "100");
    toplevel->setPublicProperty(context, core->internLatin1("maxBackBufferHeight"), integer(-5));
    EXPECT_EQ(text(get(context, "maxBackBufferHeight")), "80");
}

TEST_F(Context3DApiTest, TexturesBindByTheirClassAndRenderTargetsRefuseVideo)
{
    configure();
    const Atom video = made("createVideoTexture", {});
    EXPECT_EQ(act("setTextureAt", {integer(0), video}), "undefined");
    auto* videoObject = static_cast<TextureBaseObject*>(razuvez::atomObject(video));
    // Compares the device resource itself, so the sampler must hold this video's texture and not
    // merely something that is not null.
    EXPECT_EQ(device->state().textures[0], videoObject->holder.resource());
    // A video texture binds to a sampler but is no render target, although it shares the base
    // class the error text speaks of.
    EXPECT_EQ(act("setRenderToTexture", {video}),
              "ArgumentError: texture argument not derived from TextureBase (can be Texture, CubeTexture, or if "
              "supported, RectangleTexture)");
    const Atom cube = made("createCubeTexture", {integer(16), str("bgra"), boolean(true)});
    // One argument is out of range at a time: first face 6 with the default output, then output 4
    // with the valid face 5. The call after them passes face 5 alone and succeeds.
    EXPECT_EQ(act("setRenderToTexture", {cube, boolean(false), integer(0), integer(6)}),
              "ArgumentError: Error #3772: Cube textures need to have surfaceSelector [0..5].");
    EXPECT_EQ(act("setRenderToTexture", {cube, boolean(false), integer(0), integer(5), integer(4)}),
              "ArgumentError: Error #3770: ColorOutputIndex must be in the range [0..3].");
    EXPECT_EQ(act("setRenderToTexture", {cube, boolean(false), integer(0), integer(5)}), "undefined");
    EXPECT_EQ(device->state().renderTargets[0].texture,
              static_cast<TextureBaseObject*>(razuvez::atomObject(cube))->holder.resource());
    // Going back to the back buffer empties the target slot, so a null texture there means the
    // back buffer.
    EXPECT_EQ(act("setRenderToBackBuffer"), "undefined");
    EXPECT_EQ(device->state().renderTargets[0].texture, nullptr);
    EXPECT_EQ(act("setTextureAt", {integer(0), razuvez::nullObjectAtom}), "undefined");
    EXPECT_EQ(device->state().textures[0], nullptr);

    // A further colour output needs the standard profile, so a lower one is used here. The last
    // call keeps to output 0 and fails on the face instead, which a 2D texture does not have.
    context = newContext(device3d::kBaselineExtended);
    const Atom texture = made("createTexture", {integer(16), integer(16), str("bgra"), boolean(true)});
    EXPECT_EQ(act("setRenderToTexture", {texture, boolean(false), integer(0), integer(0), integer(1)}),
              "Error: Error #3779: This call requires a Context3D that is created with the standard profile or above");
    EXPECT_EQ(act("setRenderToTexture", {texture, boolean(false), integer(0), integer(1)}),
              "ArgumentError: Error #3771: 2D textures need to have surfaceSelector = 0.");
}

TEST_F(Context3DApiTest, CallsAreRecordedOnlyWhileCapturing)
{
    configure();
    // Drops what creating and configuring the context recorded, so the list below holds just the
    // two calls made here.
    telemetry.records.clear();
    act("setColorMask", {boolean(true), boolean(true), boolean(true), boolean(false)});
    act("clear");
    EXPECT_EQ(telemetry.records,
              (std::vector<std::string>{".3d.as.Context3D.setColorMask", ".3d.as.Context3D.clear"}));
    // With capturing off the call still runs, but the list stays at two records.
    telemetry.capturing = false;
    act("clear");
    EXPECT_EQ(telemetry.records.size(), 2u);
    EXPECT_EQ(device->state().writeMask, 0x17u);
}

// Adds 4 x 4 bitmaps whose pixels can be written and read directly, to see which of them a
// readback touched. A written pixel is recognised by its alpha: bitmaps start with alpha 0, and
// the fix-up after the copy makes it nonzero.
class Context3DReadbackApiTest : public Context3DApiTest {
protected:
    // A 4 x 4 bitmap whose every pixel has colour and no alpha.
    Atom bitmapWithColour()
    {
        const Atom bitmap = construct(classes::zephyl_display_BitmapData, {integer(4), integer(4), razuvez::trueAtom,
                                                                           razuvez::VmCore::atomFromUint32(0)});
        // This local hides the fixture's core until the end of the function. The atom call above
        // it is static and does not need the hidden one.
        BitmapDataCore* core = static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->core();
        // The platform surface is brought up to date first, since the pixels below are written
        // straight into it.
        core->syncToPlatformBitmap();
        PlatformBitmap* surface = core->surface();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(surface->lock(nullptr));
        for (int32_t y = 0; y < 4; ++y) {
            // Rows are found by the surface's row size and not by 4 x width, because a surface may
            // pad its rows.
            uint8_t* row = surface->getBits() + y * surface->getRowBytes();
            for (int32_t x = 0; x < 4; ++x) {
                row[x * 4] = 0x10;
                row[x * 4 + 1] = 0x20;
                row[x * 4 + 2] = 0x80;
                // The fourth byte is alpha. Colour without alpha is not what drawing would leave,
                // and it makes a pixel that was fixed up differ from one that was not.
                row[x * 4 + 3] = 0;
            }
        }
        surface->unlock();
        return bitmap;
    }

    // The alpha bytes of the bitmap, row by row.
    std::string alphas(Atom bitmap)
    {
        PlatformBitmap* surface = static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->core()->surface();
        EXPECT_TRUE(surface->lock(nullptr));
        std::string out;
        for (int32_t y = 0; y < 4; ++y) {
            // One character a pixel, '#' where alpha is nonzero, with a slash between rows:
            // "..../..##/..##/..##" is a 2 x 3 block in the lower right corner.
            for (int32_t x = 0; x < 4; ++x)
                out += surface->getBits()[y * surface->getRowBytes() + x * 4 + 3] ? '#' : '.';
            out += y < 3 ? "/" : "";
        }
        surface->unlock();
        return out;
    }

    Atom point(double x, double y) { return construct(classes::zephyl_geom_Point, {num(x), num(y)}); }
    Atom rectangle(double x, double y, double w, double h)
    {
        return construct(classes::zephyl_geom_Rectangle, {num(x), num(y), num(w), num(h)});
    }
};

TEST_F(Context3DReadbackApiTest, ARectangleOrPointOutsideTheirBoundsIsRefused)
{
    configure();
    // An uncleared back buffer is refused for that reason, which would hide the checks on
    // rectangle and point.
    act("clear");
    const Atom bitmap = bitmapWithColour();
    const std::string outside = "ArgumentError: Error #3802: Offset outside stage coordinate bound.";
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(act("drawToBitmapData", {bitmap, rectangle(-1, 0, 4, 4)}), outside);
    // The back buffer is 64 x 64, so 65 lies outside while 64, tried further down, is still
    // accepted. Points are measured against the 4 x 4 bitmap in the same way: 5 is refused and 4
    // is accepted.
    EXPECT_EQ(act("drawToBitmapData", {bitmap, rectangle(0, 65, 4, 4)}), outside);
    EXPECT_EQ(act("drawToBitmapData", {bitmap, rectangle(0, 0, std::nan(""), 4)}), outside);
    EXPECT_EQ(act("drawToBitmapData", {bitmap, razuvez::nullObjectAtom, point(5, 0)}), outside);
    EXPECT_EQ(act("drawToBitmapData", {bitmap, razuvez::nullObjectAtom, point(0, -1)}), outside);
    EXPECT_EQ(device->readbacks, 0);
    // A point or corner exactly on the far edge is allowed but leaves no pixels, and neither does
    // a rectangle of no width. These calls succeed without asking the device for a copy.
    EXPECT_EQ(act("drawToBitmapData", {bitmap, razuvez::nullObjectAtom, point(4, 0)}), "undefined");
    EXPECT_EQ(act("drawToBitmapData", {bitmap, rectangle(64, 0, 4, 4)}), "undefined");
    EXPECT_EQ(act("drawToBitmapData", {bitmap, rectangle(0, 0, 0, 4)}), "undefined");
    EXPECT_EQ(device->readbacks, 0) << "each of these copies nothing";
    // From 60 there are 4 pixels left to the edge at 64, so the infinite width ends as 4.
    EXPECT_EQ(act("drawToBitmapData", {bitmap, rectangle(60, 60, infinity, infinity)}), "undefined");
    EXPECT_EQ(device->readbacks, 1);
    EXPECT_EQ(device->copiedRect.x, 60u);
    EXPECT_EQ(device->copiedRect.width, 4u)
        << "an infinite side is clamped before it becomes unsigned, then to what fits the 4 x 4 bitmap";
    // copiedRect is what the device saw during the copy; readback is the request itself, which
    // must not stay behind for the next one.
    EXPECT_EQ(device->readback.x, 0u) << "reset after the copy";
}

// The alpha fix-up covers only the pixels the copy wrote, at the point.
TEST_F(Context3DReadbackApiTest, TheAlphaFixUpCoversTheRectangleWritten)
{
    configure();
    act("clear");
    const Atom bitmap = bitmapWithColour();
    // The rectangle covers the whole back buffer, but from point (2, 1) the bitmap has room for 2
    // columns and 3 rows. The first row and the first two columns must keep alpha 0.
    EXPECT_EQ(act("drawToBitmapData", {bitmap, rectangle(0, 0, 64, 64), point(2, 1)}), "undefined");
    EXPECT_EQ(alphas(bitmap), "..../..##/..##/..##");
    EXPECT_EQ(device->copiedPoint.x, 2u);
    EXPECT_EQ(device->readbackPoint.x, 0u);

    const Atom second = bitmapWithColour();
    EXPECT_EQ(act("drawToBitmapData", {second, rectangle(62, 63, 64, 64)}), "undefined");
    EXPECT_EQ(alphas(second), "##../..../..../....") << "two columns and one row are left in the back buffer";
    // Reading back does not count against the draw call budget.
    EXPECT_EQ(device->drawCalls(), 0);

    // The back end is asked for the same rectangle the fix-up covers.
    struct Case {
        double x, y, width, height;
        uint32_t copiedWidth, copiedHeight;
    };
    // The three cases are limited by different things: the back buffer's edge (64 - 62 = 2 by 64 -
    // 63 = 1), the bitmap's size (4 x 4), and the rectangle itself (2 x 1).
    for (const Case& c : {Case{62, 63, 64, 64, 2, 1}, Case{0, 0, 64, 64, 4, 4}, Case{1, 2, 2, 1, 2, 1}}) {
        EXPECT_EQ(act("drawToBitmapData", {bitmapWithColour(), rectangle(c.x, c.y, c.width, c.height)}),
                  "undefined");
        EXPECT_EQ(device->copiedRect.x, uint32_t(c.x));
        EXPECT_EQ(device->copiedRect.width, c.copiedWidth) << c.x << "," << c.y;
        EXPECT_EQ(device->copiedRect.height, c.copiedHeight) << c.x << "," << c.y;
    }
}

TEST_F(Context3DReadbackApiTest, AnUnclearedBackBufferIsRefusedBeforeTheCopy)
{
    configure();
    const Atom bitmap = bitmapWithColour();
    EXPECT_EQ(act("drawToBitmapData", {bitmap}),
              "Error: Error #3692: All buffers need to be cleared every frame before drawing.");
    // The back buffer is still uncleared here, so the null destination is checked before the
    // missing clear.
    EXPECT_EQ(act("drawToBitmapData", {razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter destination must be non-null.");
}

} // namespace
} // namespace coreplayer::api

namespace coreplayer::api {
namespace {

TEST_F(Context3DApiTest, FormatsAndRectangleTexturesNeedTheirProfiles)
{
    context = newContext(device3d::kBaseline);
    EXPECT_EQ(act("createTexture", {integer(8), integer(8), str("rgbaHalfFloat"), boolean(false)}),
              "ArgumentError: Error #3759: The selected texture format is not valid in this profile.");
    EXPECT_EQ(act("createRectangleTexture", {integer(8), integer(4), str("bgraSRGB"), boolean(false)}),
              "ArgumentError: Error #3759: The selected texture format is not valid in this profile.");
    // A rectangle texture need not have sides that are powers of two: a height of 5 is accepted,
    // and the width of 2048 sits exactly on the limit.
    made("createRectangleTexture", {integer(2048), integer(5), str("bgra"), boolean(false)});
    EXPECT_EQ(act("createRectangleTexture", {integer(3000), integer(5000), str("bgra"), boolean(false)}),
              "ArgumentError: Error #3766: RectangleTexture too big (max is the larger of 2048x2048 or the size of the "
              "backbuffer).");
    // The limits follow the profile: the constrained baseline has no rectangle textures at all,
    // and the constrained standard profile accepts the half float format that baseline refused
    // above.
    context = newContext(device3d::kBaselineConstrained);
    EXPECT_EQ(act("createRectangleTexture", {integer(8), integer(4), str("bgra"), boolean(false)}),
              "Error: Error #3782: This call requires a Context3D that is created with the baseline profile or above.");
    context = newContext(device3d::kStandardConstrained);
    made("createTexture", {integer(8), integer(8), str("rgbaHalfFloat"), boolean(true)});
}

// Texture work that outlives its native call, as the texture classes list it.
class ListedWork final : public Context3DTextureWork {
public:
    void stopUploads() override { ++stops; }
    // Answers whether work is left, counting down first: with two rounds the first call leaves 1
    // and answers true, the second leaves 0 and answers false, and the context then takes the work
    // off its list.
    bool completeUploads() override { return --rounds > 0; }

    int32_t stops = 0;
    int32_t rounds = 2;
};

TEST_F(Context3DApiTest, DisposeStopsTheListedTextureWork)
{
    ListedWork first;
    ListedWork second;
    second.rounds = 1;
    Context3DObject* object = native(context);
    object->addTextureWork(&first);
    object->addTextureWork(&second);
    // The first pass takes first from 2 to 1 and second from 1 to 0, which unlists second. The
    // next pass finishes first. Were second still listed, its count would be -1 and not 0.
    object->completeAsyncUploads();
    object->completeAsyncUploads();
    EXPECT_EQ(first.rounds, 0);
    EXPECT_EQ(second.rounds, 0) << "finished work leaves the list after its last round";
    // Listed again so that dispose has one unfinished piece of work to stop, while first, which
    // has finished, must not be stopped.
    object->addTextureWork(&second);
    ASSERT_EQ(act("dispose"), "undefined");
    EXPECT_EQ(first.stops, 0) << "finished";
    EXPECT_EQ(second.stops, 1);
    object->removeTextureWork(&second);
}

// An owner or a piece of work that goes before its context unlists itself,
// and the context holds nothing of it.
TEST_F(Context3DApiTest, AnOwnerOrWorkThatGoesFirstUnlistsItself)
{
    Context3DObject* object = native(context);
    {
        // The inner scope ends the work's life while the context still exists. The run after it
        // would touch a destroyed object if the work had not taken itself off the list, and the
        // double listing must not leave a second entry.
        ListedWork gone;
        object->addTextureWork(&gone);
        object->addTextureWork(&gone);
        EXPECT_EQ(gone.listedWith(), object);
    }
    ListedWork kept;
    object->addTextureWork(&kept);
    object->completeAsyncUploads();
    EXPECT_EQ(kept.rounds, 1) << "the work that went is not run, and listing twice runs once";

    // The owner lives on the heap so that it can be destroyed before the context it is bound to.
    // After that the context must report no owner, and dispose has to do without the notice yet
    // still stop the listed work.
    auto early = std::make_unique<RecordingOwner>();
    object->bindDevice(early.get(), std::make_unique<RecordingContext3DDevice>(), ~uint64_t(0));
    early.reset();
    EXPECT_EQ(object->owner(), nullptr);
    EXPECT_EQ(act("dispose"), "undefined") << "no owner left to tell";
    EXPECT_EQ(kept.stops, 1);

    // Stored apart from the context member, which still refers to the first context. A piece of
    // work is on one list at a time, so completing the first context's uploads must leave the
    // count at 1.
    const Atom second = newContext(device3d::kStandard);
    native(second)->addTextureWork(&kept);
    EXPECT_EQ(kept.listedWith(), native(second)) << "moved from the first context's list";
    object->completeAsyncUploads();
    EXPECT_EQ(kept.rounds, 1);
}

// A back end whose command raises a script error, as a driver callback
// into script might.
class RaisingDevice final : public RecordingContext3DDevice {
public:
    explicit RaisingDevice(PlayerVmCore* core) : m_core(core) {}
    // Notes the state the device would record into, then raises. There is no return because
    // throwFormattedError does not come back.
    bool execute() override
    {
        stateWhileRunning = renderState();
        m_core->throwFormattedError(m_core->playerToplevel()->builtinClass(razuvez::Toplevel::kErrorClass), 3710, {});
    }

    // Starts as a marker that is not null, so that a null found later proves the command ran and
    // saw no state. A null start would pass even if execute() was not reached.
    DeviceRenderState* stateWhileRunning = reinterpret_cast<DeviceRenderState*>(1);

private:
    PlayerVmCore* m_core;
};

// Work whose completion raises a script error, as a completion event's
// listener might.
class RaisingWork final : public Context3DTextureWork {
public:
    explicit RaisingWork(PlayerVmCore* core) : m_core(core) {}
    void stopUploads() override {}
    bool completeUploads() override
    {
        // Counted before the raise, so a run that fails still shows.
        ++runs;
        m_core->throwFormattedError(m_core->playerToplevel()->builtinClass(razuvez::Toplevel::kErrorClass), 3710, {});
    }

    int32_t runs = 0;

private:
    PlayerVmCore* m_core;
};

// The completions run over the list itself, so a raise leaves nothing
// behind and the list as it was.
TEST_F(Context3DApiTest, ACompletionThatRaisesLeavesTheListAsItWas)
{
    Context3DObject* object = native(context);
    RaisingWork raising(core);
    ListedWork after;
    object->addTextureWork(&raising);
    object->addTextureWork(&after);
    // The completion is started natively, so it is wrapped in asMovie, which turns the script
    // error into text the test can compare.
    const auto complete = [&] {
        return asMovie([&] {
            object->completeAsyncUploads();
            return razuvez::undefinedAtom;
        });
    };
    EXPECT_EQ(complete(), "Error: Error #3710: Requested Dudud3A Operation failed to complete.");
    // The same answer a second time shows that the raising work stayed listed and was run again;
    // its count of 2 confirms it. The work after it was not reached in either pass and keeps its
    // two rounds.
    EXPECT_EQ(complete(), "Error: Error #3710: Requested Dudud3A Operation failed to complete.");
    EXPECT_EQ(raising.runs, 2);
    EXPECT_EQ(raising.listedWith(), object);
    EXPECT_EQ(after.rounds, 2) << "not reached past the raise";
}

TEST_F(Context3DApiTest, AScriptErrorInsideACommandLeavesTheStateReadyForTheNext)
{
    auto raising = std::make_unique<RaisingDevice>(core);
    // The fixture's device pointer refers to the device replaced on the next line, so this test
    // looks at its own back end through a pointer taken before the move.
    RaisingDevice* backEnd = raising.get();
    native(context)->bindDevice(&owner, std::move(raising), ~uint64_t(0));
    configure();
    EXPECT_EQ(act("clear"), "Error: Error #3710: Requested Dudud3A Operation failed to complete.");
    // Null while the command ran, and usable again after the raise although execute() did not
    // return normally. The blend factors set below would not arrive if the recording state had not
    // been put back.
    EXPECT_EQ(backEnd->stateWhileRunning, nullptr) << "no state is recorded while a command runs";
    EXPECT_NE(backEnd->renderState(), nullptr);
    EXPECT_EQ(backEnd->executingState(), nullptr);
    EXPECT_EQ(act("setBlendFactors", {str("zero"), str("one")}), "undefined");
    EXPECT_EQ(backEnd->state().blendDestination, 1);
}

TEST_F(Context3DApiTest, BindingReportsTheDriverToTelemetry)
{
    // SetUp has already made a context, whose report would otherwise be in the list as well.
    telemetry.values.clear();
    context = newContext(device3d::kStandard);
    EXPECT_EQ(telemetry.values, (std::vector<std::string>{".platform.3d.driverinfo Recording"}));
}

// The buffers and programs a context made, uploaded as script does it;
// the device keeps what each upload wrote.
class Resource3DApiTest : public Context3DApiTest {
protected:
    Atom indexBuffer(int32_t count) { return made("createIndexBuffer", {integer(count)}); }
    Atom vertexBuffer(int32_t count, int32_t words) { return made("createVertexBuffer", {integer(count), integer(words)}); }
    // Reaches from a script object to the device resource behind it. Both casts are unchecked, so
    // Stored has to be the recording type that matches the object's kind.
    template <typename Stored>
    Stored& stored(Atom object)
    {
        return *static_cast<Stored*>(static_cast<Display3DResourceObject*>(razuvez::atomObject(object))->holder.resource());
    }
    // Does for any object what act() does for the context.
    std::string on(Atom object, const char* method, std::initializer_list<Atom> arguments)
    {
        return asMovie([&] { return call(object, method, arguments); });
    }
    Atom uints(std::initializer_list<uint32_t> values)
    {
        auto* vectors = static_cast<razuvez::UIntVectorClass*>(
            toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::__AS3___vec_Vector_uint));
        razuvez::UIntVectorObject* vector = vectors->createVector(uint32_t(values.size()), false);
        hold(vector);
        uint32_t i = 0;
        for (uint32_t value : values)
            razuvez::UIntVectorObject::setAt(vector, i++, value);
        return vector->toAtom();
    }
    // Fills the vector with first, first + 1 and so on: numbers(6, 0.25) runs from 0.25 to 5.25,
    // so a stored value tells its place in the source.
    Atom numbers(size_t count, double first = 0)
    {
        auto* vectors = static_cast<razuvez::DoubleVectorClass*>(
            toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::__AS3___vec_Vector_double));
        razuvez::DoubleVectorObject* vector = vectors->createVector(uint32_t(count), false);
        hold(vector);
        for (size_t i = 0; i < count; ++i)
            razuvez::DoubleVectorObject::setAt(vector, uint32_t(i), first + double(i));
        return vector->toAtom();
    }
    razuvez::ByteArrayObject* bytes(const std::vector<uint8_t>& content)
    {
        razuvez::ByteArrayObject* made = newByteArray(toplevel);
        hold(made);
        made->byteArray().setLength(uint32_t(content.size()));
        // An empty vector may have a null data pointer, which memcpy does not permit even for a
        // length of 0.
        if (!content.empty())
            std::memcpy(made->byteArray().dataPointer(), content.data(), content.size());
        return made;
    }
    // Assembles the text into a byte array. The flag changes just the array's endian setting and
    // not its bytes: a new array counts as big endian, which program upload refuses even when the
    // code itself is good.
    razuvez::ByteArrayObject* program(const std::string& text, bool littleEndian = true)
    {
        const agaltext::AssemblyResult result = agaltext::assemble(text);
        EXPECT_TRUE(result.ok()) << result.error;
        razuvez::ByteArrayObject* made = bytes(result.bytes);
        if (littleEndian)
            made->stream().setEndian(razuvez::DataIOBase::Endian::Little);
        return made;
    }
    // A second array over the first one's storage, as another worker holds it.
    void shareWithAnotherWorker(razuvez::ByteArrayObject* array)
    {
        // The order matters: the buffer is made shareable before the second array adopts it, and
        // the array counts as shared only once two hold the storage. The second array is held so
        // that it stays alive for the test.
        array->byteArray().setShareable(true);
        razuvez::ByteArrayObject* other = newByteArray(toplevel);
        hold(other);
        other->byteArray().adoptSharedBuffer(array->byteArray().buffer());
        ASSERT_TRUE(array->byteArray().isShared());
    }

    const std::string badSize = "RangeError: Error #3669: Bad input size.";
};

// Start and count within the six indices; a rejected upload leaves both
// the contents and the missing ranges; only the first count values go.
TEST_F(Resource3DApiTest, IndexRangesAreCheckedAgainstTheBuffer)
{
    const Atom buffer = indexBuffer(6);
    auto& indices = stored<testing3d::StoredIndexBuffer>(buffer);
    // Each row is start, count and number of values for a buffer of six. 5 + 2 runs past the end;
    // 6 + 0 is an empty upload at the end and passes; 0 + 3 with two values lacks one.
    const struct {
        int32_t start;
        int32_t count;
        size_t values;
        const char* outcome;
    } cases[] = {
        {4, 2, 3, "undefined"}, {5, 2, 2, "bad"},  {6, 0, 0, "undefined"},
        {0, -1, 2, "bad"},      {0, 3, 2, "bad"},  {-1, 1, 1, "bad"},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> values;
        // The values are larger than 16 bits on purpose: 7 x 65536 + 100 keeps 100 in its low
        // half, so the stored indices show that the upper half is cut off.
        for (size_t i = 0; i < c.values; ++i)
            values.push_back(0x10000u * 7 + 100 + uint32_t(i));
        Atom vector = razuvez::undefinedAtom;
        // uints() takes an initializer list, whose length is fixed where it is written, so each
        // size needs a case of its own.
        switch (values.size()) {
        case 0: vector = uints({}); break;
        case 1: vector = uints({values[0]}); break;
        case 2: vector = uints({values[0], values[1]}); break;
        default: vector = uints({values[0], values[1], values[2]}); break;
        }
        // Noted before each upload, because a rejected range has to be stopped before the device's
        // buffer is written.
        const int32_t uploadsBefore = indices.uploads;
        EXPECT_EQ(on(buffer, "uploadFromVector", {vector, integer(c.start), integer(c.count)}),
                  std::string(c.outcome) == "bad" ? badSize : c.outcome)
            << c.start << "+" << c.count;
        if (std::string(c.outcome) == "bad")
            EXPECT_EQ(indices.uploads, uploadsBefore) << c.start << "+" << c.count;
    }
    // The one upload with data put two of its three values at 4 and 5. Indices 0 to 3 have not
    // been written, which is why the buffer still reports missing ranges until the next upload
    // fills them.
    EXPECT_EQ(indices.indices, (std::vector<uint16_t>{0, 0, 0, 0, 100, 101})) << "low 16 bits of the first two";
    EXPECT_TRUE(indices.hasMissingRanges());
    EXPECT_EQ(on(buffer, "uploadFromVector", {uints({1, 2, 3, 4}), integer(0), integer(4)}), "undefined");
    EXPECT_FALSE(indices.hasMissingRanges());
}

// A byte array needs two bytes an index and four a word after its offset;
// the position and endian setting play no part.
TEST_F(Resource3DApiTest, ByteArrayUploadsNeedTheirBytesAfterTheOffset)
{
    const Atom indices = indexBuffer(6);
    auto& stored16 = stored<testing3d::StoredIndexBuffer>(indices);
    std::vector<uint8_t> twelve = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
    razuvez::ByteArrayObject* exact = bytes(twelve);
    // Moved into the middle of the data to show that uploads start from the offset given and not
    // from the array's position.
    exact->byteArray().setPosition(5);
    const auto upload16 = [&](razuvez::ByteArrayObject* data, int32_t offset, int32_t start, int32_t count) {
        return on(indices, "uploadFromByteArray", {data->toAtom(), integer(offset), integer(start), integer(count)});
    };
    EXPECT_EQ(upload16(exact, 0, 0, 6), "undefined");
    EXPECT_EQ(stored16.indices, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6}));
    twelve.pop_back();
    razuvez::ByteArrayObject* eleven = bytes(twelve);
    EXPECT_EQ(upload16(eleven, 0, 0, 6), badSize);
    // Offset 2 leaves 10 of the 12 bytes that six indices need.
    EXPECT_EQ(upload16(exact, 2, 0, 6), badSize) << "the offset counts";
    // Refused even though no index is asked for, unlike the empty vector upload at the end of the
    // buffer, which passes.
    EXPECT_EQ(upload16(exact, 12, 0, 0), badSize) << "an offset at the end";
    EXPECT_EQ(upload16(exact, -1, 0, 1), badSize);
    EXPECT_EQ(upload16(exact, 0, 0, -1), badSize);
    EXPECT_EQ(upload16(exact, 0, 5, 2), badSize);

    const Atom vertices = vertexBuffer(4, 3);
    auto& stored32 = stored<testing3d::StoredVertexBuffer>(vertices);
    // Four vertices of three words, four bytes each, make 48 bytes. Word i holds i + 0.5.
    std::vector<uint8_t> words(48);
    for (size_t i = 0; i < 12; ++i) {
        const float value = float(i) + 0.5f;
        std::memcpy(&words[i * 4], &value, 4);
    }
    const auto upload32 = [&](razuvez::ByteArrayObject* data, int32_t offset, int32_t start, int32_t count) {
        return on(vertices, "uploadFromByteArray", {data->toAtom(), integer(offset), integer(start), integer(count)});
    };
    razuvez::ByteArrayObject* forty = bytes(words);
    EXPECT_EQ(upload32(forty, 4, 0, 4), badSize) << "47 bytes after the offset";
    EXPECT_EQ(upload32(forty, 0, 1, 4), badSize) << "past the last vertex";
    EXPECT_EQ(upload32(forty, 0, 0, 4), "undefined");
    EXPECT_EQ(stored32.words[11], 11.5f);
    // Offset 12 skips three words, so the word 3.5 is the first one read, and vertex 3 begins at
    // word 3 x 3 = 9.
    EXPECT_EQ(upload32(forty, 12, 3, 1), "undefined");
    EXPECT_EQ(stored32.words[9], 3.5f) << "vertex 3 from the fourth word on";
}

// Numbers are stored as floats, three words a vertex here; the vector
// needs them all.
TEST_F(Resource3DApiTest, VertexVectorsNeedEveryWordOfEachVertex)
{
    const Atom vertices = vertexBuffer(4, 3);
    auto& stored32 = stored<testing3d::StoredVertexBuffer>(vertices);
    // Four vertices of three words need twelve numbers, one more than given. The next call has
    // enough numbers but starts behind the last vertex.
    EXPECT_EQ(on(vertices, "uploadFromVector", {numbers(11), integer(0), integer(4)}), badSize);
    EXPECT_EQ(on(vertices, "uploadFromVector", {numbers(3), integer(4), integer(1)}), badSize);
    // Two vertices from vertex 2 fill words 6 to 11. Vertices 0 and 1 stay unwritten, so ranges
    // are still missing.
    EXPECT_EQ(on(vertices, "uploadFromVector", {numbers(6, 0.25), integer(2), integer(2)}), "undefined");
    EXPECT_EQ(stored32.words[6], 0.25f);
    EXPECT_EQ(stored32.words[11], 5.25f);
    EXPECT_TRUE(stored32.hasMissingRanges());
}

// Null data names its parameter; once the context is gone every upload
// raises 3694; a disposed buffer or program takes nothing, silently, and
// a second dispose does nothing.
TEST_F(Resource3DApiTest, NullDataDisposedContextsAndDisposedObjects)
{
    const Atom indices = indexBuffer(3);
    const Atom vertices = vertexBuffer(3, 1);
    const Atom program3D = made("createProgram", {});
    const Atom none = razuvez::nullObjectAtom;
    const std::string nullData = "TypeError: Error #2007: Parameter data must be non-null.";
    EXPECT_EQ(on(indices, "uploadFromVector", {none, integer(0), integer(1)}), nullData);
    EXPECT_EQ(on(indices, "uploadFromByteArray", {none, integer(0), integer(0), integer(1)}), nullData);
    EXPECT_EQ(on(vertices, "uploadFromVector", {none, integer(0), integer(1)}), nullData);
    EXPECT_EQ(on(vertices, "uploadFromByteArray", {none, integer(0), integer(0), integer(1)}), nullData);
    razuvez::ByteArrayObject* vertexCode = program("agal 1 vertex\nmov o0, a0\n");
    razuvez::ByteArrayObject* fragmentCode = program("agal 1 fragment\nmov o0, c0\n");
    EXPECT_EQ(on(program3D, "upload", {none, fragmentCode->toAtom()}),
              "TypeError: Error #2007: Parameter source_vertex must be non-null.");
    EXPECT_EQ(on(program3D, "upload", {vertexCode->toAtom(), none}),
              "TypeError: Error #2007: Parameter source_fragment must be non-null.");

    // A buffer of its own, so that the others are still undisposed when the context goes.
    const Atom kept = indexBuffer(3);
    EXPECT_EQ(on(kept, "dispose", {}), "undefined");
    EXPECT_EQ(on(kept, "dispose", {}), "undefined");
    EXPECT_EQ(on(kept, "uploadFromVector", {uints({1, 2, 3}), integer(0), integer(3)}), "undefined");
    EXPECT_EQ(on(kept, "uploadFromVector", {none, integer(0), integer(3)}), nullData) << "null data is checked first";
    const Atom keptProgram = made("createProgram", {});
    EXPECT_EQ(on(keptProgram, "dispose", {}), "undefined");
    // The order differs between the kinds: a disposed buffer still complains about null data,
    // while a disposed program returns before it looks at its arguments.
    EXPECT_EQ(on(keptProgram, "upload", {none, none}), "undefined") << "a disposed program ignores upload";
    EXPECT_EQ(on(keptProgram, "dispose", {}), "undefined");

    // From here the context is gone while the script objects are still held. The data passed below
    // is valid, so 3694 can come from nothing but the missing context.
    EXPECT_EQ(act("dispose", {boolean(false)}), "undefined");
    const std::string gone = "Error: Error #3694: The object was disposed by an earlier call of dispose() on it.";
    EXPECT_EQ(on(indices, "uploadFromVector", {uints({1}), integer(0), integer(1)}), gone);
    EXPECT_EQ(on(indices, "uploadFromByteArray", {bytes({1, 0})->toAtom(), integer(0), integer(0), integer(1)}), gone);
    EXPECT_EQ(on(vertices, "uploadFromVector", {numbers(1), integer(0), integer(1)}), gone);
    EXPECT_EQ(on(vertices, "uploadFromByteArray", {bytes({0, 0, 0, 0})->toAtom(), integer(0), integer(0), integer(1)}),
              gone);
    EXPECT_EQ(on(program3D, "upload", {vertexCode->toAtom(), fragmentCode->toAtom()}), gone);
    EXPECT_EQ(on(indices, "dispose", {}), "undefined") << "an orphan goes quietly";
}

// Programs are checked in order: shareable arrays, empty ones, byte order;
// then the device's own checks, whose AGAL errors reach the script.
TEST_F(Resource3DApiTest, ProgramUploadsAreCheckedBeforeTheDeviceSeesThem)
{
    const Atom program3D = made("createProgram", {});
    auto& checked = stored<testing3d::CheckedProgram>(program3D);
    razuvez::ByteArrayObject* vertexCode = program("agal 1 vertex\nmov o0, a0\n");
    razuvez::ByteArrayObject* fragmentCode = program("agal 1 fragment\nmov o0, c0\n");
    const auto upload = [&](razuvez::ByteArrayObject* vertex, razuvez::ByteArrayObject* fragment) {
        return on(program3D, "upload", {vertex->toAtom(), fragment->toAtom()});
    };
    // Empty and big endian at once: the size error shows that the length is checked before the
    // byte order.
    razuvez::ByteArrayObject* emptyBigEndian = bytes({});
    EXPECT_EQ(upload(emptyBigEndian, fragmentCode),
              "ArgumentError: Error #3615: AGAL validation failed: Program size below minimum length for  program.");
    razuvez::ByteArrayObject* bigEndian = program("agal 1 fragment\nmov o0, c0\n", false);
    EXPECT_EQ(upload(vertexCode, bigEndian), "ArgumentError: Error #3612: Programs must be in little endian format.");
    razuvez::ByteArrayObject* shareable = program("agal 1 vertex\nmov o0, a0\n");
    // Marked after the code is in place, so the array is a good program but for being shareable.
    shareable->byteArray().setShareable(true);
    EXPECT_EQ(upload(shareable, fragmentCode), "ArgumentError: Error #3735: This API cannot accept shared ByteArrays.");
    // Neither the refused uploads nor their checks may leave the good array marked as in use, and
    // the count of 0 shows that none of the three reached the device.
    EXPECT_FALSE(vertexCode->byteArray().isInUse());
    EXPECT_EQ(checked.uploads, 0);

    razuvez::ByteArrayObject* notAgal = program("agal 1 fragment\nmov o0, c0\n");
    // Spoils the first byte, which identifies AGAL. This passes the checks made before the device
    // and fails in the device's own, which name the program at fault.
    notAgal->byteArray().dataPointer()[0] = 0xa1;
    EXPECT_EQ(upload(vertexCode, notAgal),
              "Error: Error #3616: AGAL validation failed: Not an AGAL program. Wrong magic byte for fragment program.");
    EXPECT_EQ(upload(vertexCode, fragmentCode), "undefined");
    // The failed upload counts as well: the device saw the spoiled pair and then the good one.
    EXPECT_EQ(checked.uploads, 2);
    EXPECT_FALSE(vertexCode->byteArray().isInUse()) << "the hold ends with the call";
}

// A byte array another worker shares is read from a copy taken under its
// storage's lock, its length checked again there.
TEST_F(Resource3DApiTest, SharedByteArraysAreUploadedFromACopy)
{
    const Atom indices = indexBuffer(2);
    razuvez::ByteArrayObject* shared16 = bytes({9, 0, 8, 0});
    shareWithAnotherWorker(shared16);
    EXPECT_EQ(on(indices, "uploadFromByteArray", {shared16->toAtom(), integer(0), integer(0), integer(2)}),
              "undefined");
    EXPECT_EQ(stored<testing3d::StoredIndexBuffer>(indices).indices, (std::vector<uint16_t>{9, 8}));
    // Offset 2 leaves two bytes where two indices need four, so shared data gets the same error as
    // an array of one's own.
    EXPECT_EQ(on(indices, "uploadFromByteArray", {shared16->toAtom(), integer(2), integer(0), integer(2)}), badSize);

    const Atom vertices = vertexBuffer(1, 1);
    const float one = 1.5f;
    // The float lies in the second half of eight bytes, so reading it back as 1.5 shows that the
    // offset is applied to the copy too.
    std::vector<uint8_t> word(8);
    std::memcpy(&word[4], &one, 4);
    razuvez::ByteArrayObject* shared32 = bytes(word);
    shareWithAnotherWorker(shared32);
    EXPECT_EQ(on(vertices, "uploadFromByteArray", {shared32->toAtom(), integer(4), integer(0), integer(1)}),
              "undefined");
    EXPECT_EQ(stored<testing3d::StoredVertexBuffer>(vertices).words[0], 1.5f);
}

// The calls as the player's own telemetry sends them to a peer.
class Context3DCallRecordsTest : public Resource3DApiTest {
protected:
    void SetUp() override
    {
        Resource3DApiTest::SetUp();
        // The peer installs its socket factory in the player first, and the context is made after
        // it. The extended profile is used because the calls checked below include the instanced
        // ones.
        peer.emplace(*player);
        context = newContext(device3d::kStandardExtended);
        // The device reports where the player's telemetry is.
        device->setTelemetry(nullptr);
    }

    void TearDown() override
    {
        // The peer keeps a reference to the player, so it goes before the base fixture takes the
        // player down.
        peer.reset();
        Resource3DApiTest::TearDown();
    }

    std::vector<std::string> records() { return peer->records(); }
    // Records name objects by address, so the object has to be held for as long as its id is
    // compared.
    static std::string id(Atom object) { return testing3d::CallRecordPeer::id(razuvez::atomObject(object)); }
    static std::string record(const std::string& method, const std::string& members)
    {
        return testing3d::CallRecordPeer::context3D(method, members);
    }

    std::optional<testing3d::CallRecordPeer> peer;
};

TEST_F(Context3DCallRecordsTest, EachCallSendsItsRecordWithItsMembersInOrder)
{
    // Capture starts before the objects are made; the records of their creation are dropped below,
    // once the objects are ready.
    peer->startCapture();
    const Atom indices = indexBuffer(6);
    const Atom vertices = vertexBuffer(4, 3);
    const Atom shader = made("createProgram", {});
    const Atom texture = made("createTexture", {integer(16), integer(16), str("bgra"), boolean(true)});
    auto* doubles = static_cast<razuvez::DoubleVectorClass*>(
        toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::__AS3___vec_Vector_double));
    // Sixteen values go to the device as floats of four bytes, which is why the matrix case
    // expects bytes[64].
    razuvez::DoubleVectorObject* raw = doubles->createVector(16, false);
    hold(raw);
    const Atom matrix = construct(classes::zephyl_geom_Matrix3D, {raw->toAtom()});
    // The fraction is there to be dropped: the record carries x=1 for 1.4.
    const Atom scissor = construct(classes::zephyl_geom_Rectangle, {num(1.4), num(2), num(10), num(20)});
    const Atom bitmap = construct(classes::zephyl_display_BitmapData, {integer(4), integer(4)});
    // 40 bytes are enough for the case below: offset 4 plus two registers of 16 bytes ends at 36.
    const Atom constants = bytes(std::vector<uint8_t>(40, 0))->toAtom();
    // Reads off what the setup sent, so the first case starts with nothing pending.
    records();
    const std::string ib = id(indices), vb = id(vertices), pr = id(shader), tx = id(texture);
    const Atom null = razuvez::nullObjectAtom;
    // The rows run in order on one context and lean on each other: the back buffer is configured
    // first, the render target is set back to it later, and "clear again" comes before the
    // readback and the present, which need a cleared buffer.
    struct Case {
        const char* call;
        // Gives the atom and not a text, since a created object's address is needed to complete
        // the expected record. What is recorded is the value after bounding: stencil 300 appears
        // as 255 and antialiasing 12 as 8, while the clear mask 0x1ff goes out whole as 511.
        std::function<Atom()> run;
        // "#" stands for the object the call made.
        std::vector<std::string> records;
    } cases[] = {
        {"configureBackBuffer", [&] { return call(context, "configureBackBuffer", {integer(64), integer(48), integer(2), boolean(false)}); },
         {record("configureBackBuffer", "width=64,height=48,antialias=2,depthstencil=false")}},
        {"clear", [&] { return call(context, "clear", {num(0.5), num(0.25), num(1), num(1), num(2), integer(300), integer(0x1ff)}); },
         {record("clear", "red=0.5d,green=0.25d,blue=1d,alpha=1d,depth=1d,stencil=255,mask=511")}},
        {"drawTriangles", [&] { return call(context, "drawTriangles", {indices, integer(3), integer(1)}); },
         {record("drawTriangles", "indexBufferId=" + ib + ",firstIndex=3,numTriangles=1")}},
        {"drawTrianglesInstanced",
         [&] { return call(context, "drawTrianglesInstanced", {indices, integer(2), integer(0), integer(1)}); },
         {record("drawTrianglesInstanced", "indexBufferId=" + ib + ",numInstances=2,firstIndex=0,numTriangles=1")}},
        {"setVertexBufferAt", [&] { return call(context, "setVertexBufferAt", {integer(0), vertices, integer(2), str("float2")}); },
         {record("setVertexBufferAt", "index=0,vertexBufferId=" + vb + ",bufferOffset=2,format=32")}},
        {"setVertexBufferAt null", [&] { return call(context, "setVertexBufferAt", {integer(1), null}); },
         {record("setVertexBufferAt", "index=1,vertexBufferId=0,bufferOffset=0,format=0")}},
        {"setProgram", [&] { return call(context, "setProgram", {shader}); },
         {record("setProgram", "programId=" + pr)}},
        {"setProgram null", [&] { return call(context, "setProgram", {null}); },
         {record("setProgram", "programId=0")}},
        {"setProgramConstantsFromVector",
         [&] { return call(context, "setProgramConstantsFromVector", {str("fragment"), integer(2), numbers(9), integer(-1)}); },
         {record("setProgramConstantsDouble", "programType=1,firstRegister=2,data=bytes[64],numRegisters=2")}},
        {"setProgramConstantsFromMatrix",
         [&] { return call(context, "setProgramConstantsFromMatrix", {str("vertex"), integer(4), matrix}); },
         {record("setProgramConstants", "programType=0,firstRegister=4,data=bytes[64],numRegisters=4")}},
        {"setProgramConstantsFromByteArray",
         [&] { return call(context, "setProgramConstantsFromByteArray", {str("vertex"), integer(1), integer(2), constants, integer(4)}); },
         {record("setProgramConstants", "programType=0,firstRegister=1,data=bytes[32],numRegisters=2")}},
        {"createIndexBuffer", [&] { return call(context, "createIndexBuffer", {integer(6)}); },
         {record("createIndexBuffer", "count=6,resultId=#")}},
        {"createVertexBuffer", [&] { return call(context, "createVertexBuffer", {integer(4), integer(3)}); },
         {record("createVertexBuffer", "count=4,dwordsPerVertex=3,resultId=#")}},
        {"createVertexBufferForInstances",
         [&] { return call(context, "createVertexBufferForInstances", {integer(4), integer(3), integer(2)}); },
         {record("createVertexBufferForInstances", "count=4,dwordsPerVertex=3,instancesPerElement=2,resultId=#")}},
        {"createProgram", [&] { return call(context, "createProgram", {}); },
         {record("createProgram", "resultId=#")}},
        {"createTexture",
         [&] { return call(context, "createTexture", {integer(16), integer(8), str("bgra"), boolean(true), integer(2)}); },
         {record("createTexture",
                 "width=16,height=8,format=1,optimizeForRenderToTexture=true,streamingLevels=2,resultId=#")}},
        {"createCubeTexture",
         [&] { return call(context, "createCubeTexture", {integer(8), str("compressed"), boolean(false), integer(1)}); },
         {record("createCubeTexture", "size=8,format=6,optimizeForRenderToTexture=false,streamingLevels=1,resultId=#")}},
        {"createRectangleTexture",
         [&] { return call(context, "createRectangleTexture", {integer(16), integer(8), str("rgbaHalfFloat"), boolean(false)}); },
         {record("createRectangleTexture", "width=16,height=8,format=2,optimizeForRenderToTexture=false,resultId=#")}},
        {"setStencilActions",
         [&] { return call(context, "setStencilActions", {str("front"), str("less"), str("set"), str("zero"), str("invert")}); },
         {record("setStencilActions",
                 "triangleFace=1,compareMode=2,actionOnBothPass=7,actionOnDepthFail=1,actionOnDepthPassStencilFail=4")}},
        {"setStencilReferenceValue",
         [&] { return call(context, "setStencilReferenceValue", {integer(3), integer(0xf0), integer(0x0f)}); },
         {record("setStencilReferenceValue", "referenceValue=3,readMask=240,writeMask=15")}},
        {"setDepthTest", [&] { return call(context, "setDepthTest", {boolean(false), str("greater")}); },
         {record("setDepthTest", "depthMask=false,passCompareMode=6")}},
        {"setScissorRectangle", [&] { return call(context, "setScissorRectangle", {scissor}); },
         {record("setScissorRectangle", "x=1,y=2,w=10,h=20")}},
        {"setScissorRectangle null", [&] { return call(context, "setScissorRectangle", {null}); },
         {record("setScissorRectangle", "x=0,y=0,w=0,h=0")}},
        {"setTextureAt", [&] { return call(context, "setTextureAt", {integer(1), texture}); },
         {record("setTextureAt", "sampler=1,textureId=" + tx)}},
        {"setTextureAt null", [&] { return call(context, "setTextureAt", {integer(0), null}); },
         {record("setTextureAt", "sampler=0,textureId=0")}},
        {"setSamplerStateAt",
         [&] { return call(context, "setSamplerStateAt", {integer(0), str("clamp"), str("linear"), str("miplinear")}); },
         {record("setSamplerStateAt", "sampler=0,wrapi=0,filteri=1,mipfilteri=2")}},
        {"setCulling", [&] { return call(context, "setCulling", {str("back")}); },
         {record("setCulling", "triangleFaceToCull=2")}},
        {"setRenderToTexture",
         [&] { return call(context, "setRenderToTexture", {texture, boolean(true), integer(12), integer(0), integer(1)}); },
         {record("setRenderToTexture",
                 "textureId=" + tx + ",enableDepthAndStencil=true,surfaceSelector=0,antiAlias=8,coloroutputindex=1")}},
        {"setRenderToBackBuffer", [&] { return call(context, "setRenderToBackBuffer", {}); },
         {record("setRenderToTexture", "textureId=0,enableDepthAndStencil=false,surfaceSelector=0,antiAlias=0,coloroutputindex=0"),
          record("setRenderToTexture", "textureId=0,enableDepthAndStencil=false,surfaceSelector=0,antiAlias=0,coloroutputindex=1"),
          record("setRenderToTexture", "textureId=0,enableDepthAndStencil=false,surfaceSelector=0,antiAlias=0,coloroutputindex=2"),
          record("setRenderToTexture", "textureId=0,enableDepthAndStencil=false,surfaceSelector=0,antiAlias=0,coloroutputindex=3")}},
        {"setBlendFactors", [&] { return call(context, "setBlendFactors", {str("sourceAlpha"), str("oneMinusSourceAlpha")}); },
         {record("setBlendFactors", "sourceFactor=3,destFactor=4")}},
        {"setColorMask", [&] { return call(context, "setColorMask", {boolean(true), boolean(false), boolean(true), boolean(false)}); },
         {record("setColorMask", "red=true,green=false,blue=true,alpha=false")}},
        {"clear again", [&] { return call(context, "clear", {}); },
         {record("clear", "red=0d,green=0d,blue=0d,alpha=1d,depth=1d,stencil=0,mask=4294967295d")}},
        {"drawToBitmapData", [&] { return call(context, "drawToBitmapData", {bitmap}); },
         {record("drawToBitmapData", "")}},
        {"present", [&] { return call(context, "present", {}); }, {record("present", "")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Atom result = razuvez::undefinedAtom;
        const std::string answer = asMovie([&] { return result = c.run(); });
        // Checking is off, so a draw without a program still answers "undefined" and still sends
        // its record.
        EXPECT_TRUE(answer == "undefined" || answer.rfind("[object ", 0) == 0) << answer;
        std::vector<std::string> expected = c.records;
        for (std::string& text : expected) {
            // Looks for "=#" to find the place that stands for the new object, and replaces the
            // one character after the equals sign. The object is held first, so that its address
            // stays its own while the records are compared.
            if (const size_t made = text.find("=#"); made != std::string::npos)
                text.replace(made + 1, 1, id(hold(razuvez::atomObject(result))->toAtom()));
        }
        // Compares everything sent since the last case, so an extra record fails as surely as a
        // missing one and cannot spill into the next row.
        EXPECT_EQ(records(), expected);
    }
}


// The buffers' and programs' uploads and disposes, each named by its
// object; a second dispose sends nothing.
TEST_F(Context3DCallRecordsTest, UploadsAndDisposesOfBuffersAndProgramsAreRecords)
{
    peer->startCapture();
    const Atom indices = indexBuffer(6);
    const Atom vertices = vertexBuffer(4, 3);
    const Atom shader = made("createProgram", {});
    const Atom vertexCode = program("agal 1 vertex\nmov o0, a0\n")->toAtom();
    const Atom fragmentCode = program("agal 1 fragment\nmov o0, c0\n")->toAtom();
    // Taken from the assembled arrays, so the expected records do not depend on how long the
    // assembler's output is.
    const std::string vertexLength =
        std::to_string(static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(vertexCode))->byteArray().length());
    const std::string fragmentLength =
        std::to_string(static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(fragmentCode))->byteArray().length());
    // Eight bytes, read from offset 2 for three indices: the record carries the six bytes used and
    // not the whole array.
    const Atom sixteenBits = bytes(std::vector<uint8_t>(8, 1))->toAtom();
    // 28 bytes less the offset of 4 leave 24, which is two vertices of 12 bytes each.
    const Atom words = bytes(std::vector<uint8_t>(28, 2))->toAtom();
    records();
    using testing3d::CallRecordPeer;
    const std::string ib = id(indices), vb = id(vertices), pr = id(shader);
    // The run functions use on(), so they give text. The records show the source as it was handed
    // over: three unsigned values are 12 bytes and six doubles are 48, before the device narrows
    // them. The disposes come last because the rows above need the objects.
    struct Case {
        const char* call;
        std::function<std::string()> run;
        std::vector<std::string> records;
    } cases[] = {
        {"IndexBuffer3D.uploadFromVector", [&] { return on(indices, "uploadFromVector", {uints({1, 2, 3}), integer(0), integer(3)}); },
         {CallRecordPeer::record("IndexBuffer.upload32", "IndexBuffer3D_upload32",
                                 "indexBufferId=" + ib + ",source=bytes[12],offset=0,count=3")}},
        {"IndexBuffer3D.uploadFromByteArray",
         [&] { return on(indices, "uploadFromByteArray", {sixteenBits, integer(2), integer(1), integer(3)}); },
         {CallRecordPeer::record("IndexBuffer.upload16", "IndexBuffer3D_upload16",
                                 "indexBufferId=" + ib + ",source=bytes[6],offset=1,count=3")}},
        {"VertexBuffer3D.uploadFromVector", [&] { return on(vertices, "uploadFromVector", {numbers(6), integer(1), integer(2)}); },
         {CallRecordPeer::record("VertexBuffer.uploadDouble", "VertexBuffer3D_uploadDouble",
                                 "vertexBufferId=" + vb + ",source=bytes[48],startVertex=1,countVertices=2")}},
        {"VertexBuffer3D.uploadFromByteArray",
         [&] { return on(vertices, "uploadFromByteArray", {words, integer(4), integer(0), integer(2)}); },
         {CallRecordPeer::record("VertexBuffer.upload", "VertexBuffer3D_upload",
                                 "vertexBufferId=" + vb + ",src=bytes[24],bytesPerVertex=12,startVertex=0,numVertices=2")}},
        {"Program3D.upload", [&] { return on(shader, "upload", {vertexCode, fragmentCode}); },
         {CallRecordPeer::record("Program3D.upload", "Program3D_upload",
                                 "programId=" + pr + ",vertexProgram=bytes[" + vertexLength + "],fragmentProgram=bytes[" +
                                     fragmentLength + "]")}},
        {"IndexBuffer3D.dispose", [&] { return on(indices, "dispose", {}); },
         {CallRecordPeer::record("IndexBuffer.dispose", "IndexBuffer3D_dispose", "indexBufferId=" + ib + ",disposedByGC=false")}},
        {"VertexBuffer3D.dispose", [&] { return on(vertices, "dispose", {}); },
         {CallRecordPeer::record("VertexBuffer.dispose", "VertexBuffer3D_dispose", "vertexBufferId=" + vb + ",disposedByGC=false")}},
        {"Program3D.dispose", [&] { return on(shader, "dispose", {}); },
         {CallRecordPeer::record("Program3D.dispose", "Program3D_dispose", "programId=" + pr + ",disposedByGC=false")}},
        {"IndexBuffer3D.dispose again", [&] { return on(indices, "dispose", {}); }, {}},
        {"Program3D.dispose again", [&] { return on(shader, "dispose", {}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.run(), "undefined");
        EXPECT_EQ(records(), c.records);
    }
}

// The textures' uploads carry their rows, only the level's of a source
// larger than the level, a cube's with its side; disposes as the buffers'.
TEST_F(Context3DCallRecordsTest, TextureUploadsCarryTheLevelsRows)
{
    peer->startCapture();
    const Atom flat = made("createTexture", {integer(8), integer(8), str("bgra"), boolean(false)});
    const Atom cube = made("createCubeTexture", {integer(4), str("bgra"), boolean(false)});
    const Atom rectangle = made("createRectangleTexture", {integer(4), integer(2), str("bgra"), boolean(false)});
    // Larger than the 4 x 4 level 1 it is uploaded to, so only 4 rows of 16 bytes may go out. The
    // small bitmap is the opposite case: its own 4 x 4 size is recorded for the 8 x 8 level 0.
    const Atom large = construct(classes::zephyl_display_BitmapData, {integer(16), integer(16)});
    const Atom small = construct(classes::zephyl_display_BitmapData, {integer(4), integer(4)});
    // 256 bytes are exactly an 8 x 8 level of four bytes a pixel. Smaller levels use the front
    // part: 64 bytes for 4 x 4 and 32 for the 4 x 2 rectangle.
    const Atom pixels = bytes(std::vector<uint8_t>(256, 3))->toAtom();
    records();
    using testing3d::CallRecordPeer;
    const std::string ft = id(flat), ct = id(cube), rt = id(rectangle);
    const auto flatUpload = [&](const std::string& members) {
        return CallRecordPeer::record("Texture.Upload", "Texture3D_upload", "textureId=" + ft + "," + members);
    };
    // The expected row length is the width times four bytes, and the data is that times the
    // height: level 1 of the 8 x 8 texture gives 16 x 4 = 64. The second dispose of the same
    // texture must send nothing.
    struct Case {
        const char* call;
        std::function<std::string()> run;
        std::vector<std::string> records;
    } cases[] = {
        {"Texture.uploadFromByteArray", [&] { return on(flat, "uploadFromByteArray", {pixels, integer(0), integer(0)}); },
         {flatUpload("srcdata=bytes[256],srcbytesperline=32,srcformat=1,srccompressedformat=0,srcw=8,srch=8,"
                     "inverted=false,miplevel=0")}},
        {"Texture.uploadFromByteArray level 1",
         [&] { return on(flat, "uploadFromByteArray", {pixels, integer(0), integer(1)}); },
         {flatUpload("srcdata=bytes[64],srcbytesperline=16,srcformat=1,srccompressedformat=0,srcw=4,srch=4,"
                     "inverted=false,miplevel=1")}},
        {"Texture.uploadFromBitmapData larger than the level",
         [&] { return on(flat, "uploadFromBitmapData", {large, integer(1)}); },
         {flatUpload("srcdata=bytes[64],srcbytesperline=16,srcformat=1,srccompressedformat=0,srcw=4,srch=4,"
                     "inverted=false,miplevel=1")}},
        {"Texture.uploadFromBitmapData smaller than the level",
         [&] { return on(flat, "uploadFromBitmapData", {small, integer(0)}); },
         {flatUpload("srcdata=bytes[64],srcbytesperline=16,srcformat=1,srccompressedformat=0,srcw=4,srch=4,"
                     "inverted=false,miplevel=0")}},
        {"CubeTexture.uploadFromByteArray",
         [&] { return on(cube, "uploadFromByteArray", {pixels, integer(0), integer(3), integer(0)}); },
         {CallRecordPeer::record("CubeTexture.Upload", "CubeTexture3D_upload",
                                 "textureId=" + ct + ",srcdata=bytes[64],srcbytesperline=16,srcformat=1,"
                                 "srccompressedformat=0,srcw=4,srch=4,inverted=false,miplevel=0,side=3")}},
        {"RectangleTexture.uploadFromByteArray",
         [&] { return on(rectangle, "uploadFromByteArray", {pixels, integer(0)}); },
         {CallRecordPeer::record("RectangleTexture.Upload", "RectangleTexture3D_upload",
                                 "textureId=" + rt + ",srcdata=bytes[32],srcbytesperline=16,srcformat=1,srcw=4,srch=2,"
                                 "inverted=false")}},
        {"Texture.dispose", [&] { return on(flat, "dispose", {}); },
         {CallRecordPeer::record("Texture.dispose", "Texture3D_dispose", "textureId=" + ft + ",disposedByGC=false")}},
        {"CubeTexture.dispose", [&] { return on(cube, "dispose", {}); },
         {CallRecordPeer::record("CubeTexture.dispose", "CubeTexture3D_dispose", "textureId=" + ct + ",disposedByGC=false")}},
        {"RectangleTexture.dispose", [&] { return on(rectangle, "dispose", {}); },
         {CallRecordPeer::record("RectangleTexture.dispose", "RectangleTexture3D_dispose",
                                 "textureId=" + rt + ",disposedByGC=false")}},
        {"Texture.dispose again", [&] { return on(flat, "dispose", {}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.run(), "undefined");
        EXPECT_EQ(records(), c.records);
    }
}

// A container of raw 5-6-5 levels (a cube's six faces of them), each level
// filled with its own byte.
std::vector<uint8_t> packedPixelContainer(int32_t log2Size, int32_t levels, bool cube)
{
    testimages::AtfFile file;
    file.format = 9;
    file.cube = cube;
    file.log2Width = file.log2Height = log2Size;
    file.levels = levels;
    for (int32_t face = 0; face < (cube ? 6 : 1); ++face)
        for (int32_t level = 0; level < levels; ++level) {
            // The side halves with each level and stops at 1.
            const size_t side = size_t(std::max(1, (1 << log2Size) >> level));
            // Two bytes a pixel. The fill byte differs by face and level, so blocks cannot be
            // mistaken for one another: face 2, level 1 is filled with 1 + 16 + 1 = 18. With eight
            // levels or fewer the values do not meet.
            file.subBlocks.push_back(std::vector<uint8_t>(side * side * 2, uint8_t(1 + face * 8 + level)));
        }
    return file.bytes();
}

// A container's levels go as one full upload: its begin record, each
// level's upload record with the level's own rows (a cube's with the side
// the face lands on, faces swapped in pairs), its end record. A container
// the texture refuses sends nothing; an asynchronous one sends its records
// at the tick that uploads its levels.
TEST_F(Context3DCallRecordsTest, ContainerLevelsGoAsOneFullUpload)
{
    Context3DCompatibility switches = device->compatibility();
    // The strict format rule is switched off on the device before the packed textures are created
    // and given containers.
    switches.strictTextureFormats = false;
    device->setCompatibility(switches);
    peer->startCapture();
    const Atom flat = made("createTexture", {integer(2), integer(2), str("bgrPacked565"), boolean(false)});
    // Kept for the asynchronous upload, so that its records can be told from those of the direct
    // one.
    const Atom late = made("createTexture", {integer(2), integer(2), str("bgrPacked565"), boolean(false)});
    const Atom cube = made("createCubeTexture", {integer(2), str("bgrPacked565"), boolean(false)});
    // Set between the creations, so the three packed textures above are made without it and the
    // compressed one below with it.
    device->texturesStartEmpty = true;
    device->compressionSupport = 0x01;
    const Atom blocks = made("createTexture", {integer(8), integer(8), str("compressed"), boolean(false)});
    const Atom twoLevels = bytes(packedPixelContainer(1, 2, false))->toAtom();
    const Atom faces = bytes(packedPixelContainer(1, 1, true))->toAtom();
    // A 4 x 4 container for the 2 x 2 texture, which must be refused before a begin record goes
    // out.
    const Atom tooLarge = bytes(packedPixelContainer(2, 1, false))->toAtom();
    // Code 3: per level its DXT1, PVRTC and ETC1 blocks; the device takes DXT1.
    testimages::AtfFile dxt;
    dxt.format = 3;
    dxt.log2Width = dxt.log2Height = 3;
    // An 8 x 8 level is four blocks of 4 x 4 at 8 bytes each, so 32 bytes. The three versions are
    // filled differently, and just one of them is uploaded.
    dxt.subBlocks = {std::vector<uint8_t>(32, 5), std::vector<uint8_t>(32, 6), std::vector<uint8_t>(32, 7)};
    const Atom dxtLevel = bytes(dxt.bytes())->toAtom();
    records();
    using testing3d::CallRecordPeer;
    // Builds the record list of one full upload: the begin record, one upload for each entry and
    // the end record. The prefix turns the same names into the cube's.
    const auto bracket = [](const char* prefix, const std::string& texture, std::vector<std::string> uploads) {
        const std::string cls = std::string(prefix) + "Texture";
        std::vector<std::string> all{CallRecordPeer::record(cls + ".beginFullUpload", cls + "3D_beginFullUpload",
                                                            "textureId=" + texture)};
        for (const std::string& members : uploads)
            all.push_back(CallRecordPeer::record(cls + ".Upload", cls + "3D_upload", "textureId=" + texture + "," + members));
        all.push_back(CallRecordPeer::record(cls + ".endFullUpload", cls + "3D_endFullUpload", "textureId=" + texture));
        return all;
    };
    const auto face = [](int side) {
        return "srcdata=bytes[8],srcbytesperline=4,srcformat=9,srccompressedformat=0,srcw=2,srch=2,inverted=false,"
               "miplevel=0,side=" + std::to_string(side);
    };
    const std::string ft = id(flat), lt = id(late), ct = id(cube), bt = id(blocks);
    // The last argument asks for an asynchronous upload; left out, the levels go within the call.
    const auto upload = [&](Atom texture, Atom data, bool async = false) {
        return on(texture, "uploadCompressedTextureFromByteArray", {data, integer(0), boolean(async)});
    };
    // The rows depend on order: the asynchronous call sends nothing, and the row after it runs the
    // tick that delivers its levels. For the compressed level the recorded row length of 16 times
    // the height of 8, divided by four, gives the 32 bytes.
    struct Case {
        const char* call;
        std::function<std::string()> run;
        std::string outcome;
        std::vector<std::string> records;
    } cases[] = {
        {"Texture levels", [&] { return upload(flat, twoLevels); }, "undefined",
         bracket("", ft, {"srcdata=bytes[8],srcbytesperline=4,srcformat=9,srccompressedformat=0,srcw=2,srch=2,"
                          "inverted=false,miplevel=0",
                          "srcdata=bytes[2],srcbytesperline=2,srcformat=9,srccompressedformat=0,srcw=1,srch=1,"
                          "inverted=false,miplevel=1"})},
        {"CubeTexture faces", [&] { return upload(cube, faces); }, "undefined",
         bracket("Cube", ct, {face(1), face(0), face(3), face(2), face(5), face(4)})},
        {"Texture blocks, a quarter of rows times height",
         [&] { return upload(blocks, dxtLevel); }, "undefined",
         bracket("", bt, {"srcdata=bytes[32],srcbytesperline=16,srcformat=6,srccompressedformat=1,srcw=8,srch=8,"
                          "inverted=false,miplevel=0"})},
        {"Texture of another size", [&] { return upload(flat, tooLarge); },
         "ArgumentError: Error #3679: Texture size does not match.", {}},
        {"CubeTexture given a 2D container", [&] { return upload(cube, twoLevels); },
         "ArgumentError: Error #3675: Texture format mismatch.", {}},
        {"Texture asynchronously, before the tick", [&] { return upload(late, twoLevels, true); }, "undefined", {}},
        {"Texture asynchronously, at the tick",
         [&] {
             // Plays the tick by hand in place of the player: the background work is stopped, then
             // the finished uploads are completed, which is when the levels and their records go
             // out.
             auto* context3D = static_cast<Context3DObject*>(razuvez::atomObject(context));
             context3D->stopAsyncWork();
             context3D->completeAsyncUploads();
             return std::string("undefined");
         },
         "undefined",
         bracket("", lt, {"srcdata=bytes[8],srcbytesperline=4,srcformat=9,srccompressedformat=0,srcw=2,srch=2,"
                          "inverted=false,miplevel=0",
                          "srcdata=bytes[2],srcbytesperline=2,srcformat=9,srccompressedformat=0,srcw=1,srch=1,"
                          "inverted=false,miplevel=1"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.run(), c.outcome);
        EXPECT_EQ(records(), c.records);
    }
}

// A session without the 3D category hears the device's own reports but
// no call: the records are built only once the main movie starts it.
TEST_F(Context3DCallRecordsTest, NoCallIsSentUntilTheMainMovieStartsThe3DCategory)
{
    records();
    // The same three calls are used before and after the start, so the difference in records is
    // due to the capture alone.
    const auto run = [&] {
        EXPECT_EQ(act("configureBackBuffer", {integer(64), integer(64), integer(0), boolean(false)}), "undefined");
        EXPECT_EQ(act("clear"), "undefined");
        EXPECT_EQ(act("present"), "undefined");
    };
    run();
    EXPECT_TRUE(records().empty());
    // records() has already consumed these bytes, so the whole stream is read again from the
    // start. This tells a silent session from a dead one: no calls were sent, yet the device's own
    // report is there.
    const std::vector<std::string> all = peer->everything();
    EXPECT_NE(std::find(all.begin(), all.end(), ".value{name=\".rend.tumulet.present\",value=0}"), all.end())
        << "the session is up and the device reports to it";
    peer->startCapture();
    // Drops whatever starting the capture sent, so the count below is one record for each of the
    // three calls.
    records();
    run();
    EXPECT_EQ(records().size(), 3u);
}

} // namespace
} // namespace coreplayer::api

namespace coreplayer::api {
namespace {

using testing_video::FeedSource;
using testing_video::SyntheticVideoFeed;

// A VideoTexture fed by generated pictures, over the recording back end.
class VideoTextureApiTest : public Context3DApiTest {
protected:
    Atom videoTexture()
    {
        // The local has the same name as the helper and hides it from its own initialiser on, so
        // the helper has to be reached through this.
        const Atom made = this->made("createVideoTexture", {});
        // The name under which the object appears in the journal, as in "ready:2@video".
        names[razuvez::atomObject(made)] = "video";
        return made;
    }
    TextureVideo3DObject* video(Atom texture)
    {
        return static_cast<TextureVideo3DObject*>(razuvez::atomObject(texture));
    }
    // Goes through deviceTexture(), which is null once the texture has been disposed, so it is for
    // live textures.
    testing3d::StoredVideoTexture* stored(Atom texture)
    {
        return static_cast<testing3d::StoredVideoTexture*>(video(texture)->deviceTexture());
    }
    // The script object refers to the feed by address, so the feed has to live as long as the test
    // uses the source.
    Atom source(SyntheticVideoFeed& feed) { return hold(FeedSource::make(toplevel, &feed))->toAtom(); }
    std::string attach(Atom texture, const char* method, Atom source)
    {
        return asMovie([&] { return call(texture, method, {source}); });
    }
    // The status, colour space and codec description of each render state heard.
    void listenForRenderStates(Atom texture)
    {
        // The callback extends the last journal entry, which the listener has written by then, so
        // one event stays one entry: "renderState:2@video software BT.601 null".
        add(texture, "renderState", listener("renderState", [this](EventObject* e) {
                journal.back() += " " + text(get(e->toAtom(), "status")) + " " + text(get(e->toAtom(), "colorSpace")) +
                                  " " + text(get(e->toAtom(), "codecInfo"));
            }));
    }

    const std::string disposed = "Error: Error #3694: The object was disposed by an earlier call of dispose() on it.";
};

// The texture's hidden display object is a script video of the running
// movie, 320 x 240, which the stream's output draws through; the pictures
// reach the device texture, and the size is the decoder's.
TEST_F(VideoTextureApiTest, AHiddenScriptVideoCarriesTheStreamsPicturesToTheDeviceTexture)
{
    const Atom texture = videoTexture();
    const SObject* node = video(texture)->videoObject();
    ASSERT_NE(node, nullptr);
    const SCharacter* character = node->character();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->id, SCharacter::kScriptVideoId) << "the character -9";
    EXPECT_EQ(character->kind, SCharacter::kVideo);
    // Bounds are in twips, twenty to a pixel: 320 x 20 is 6400 and 240 x 20 is 4800.
    EXPECT_EQ(character->bounds.xmax, 6400);
    EXPECT_EQ(character->bounds.ymax, 4800);
    EXPECT_EQ(node->parent(), nullptr) << "on no display list";
    EXPECT_EQ(text(get(texture, "videoWidth")) + "x" + text(get(texture, "videoHeight")), "0x0");

    SyntheticVideoFeed feed;
    const Atom stream = source(feed);
    ASSERT_EQ(attach(texture, "attachNetStream", stream), "undefined");
    ASSERT_EQ(attach(texture, "attachNetStream", stream), "undefined");
    EXPECT_EQ(feed.attaches, 1) << "the same stream twice changes nothing";
    ASSERT_NE(feed.attached, nullptr);
    EXPECT_EQ(feed.attached->display, node);
    // The cast matters: the feed holds the target interface, whose address inside the object may
    // differ from that of the object itself.
    EXPECT_EQ(feed.texture, static_cast<VideoTextureTarget*>(video(texture)));

    // Asking for the size is what makes the stream decode. The feed has produced nothing so far,
    // so the answer is still 0, and the count shows a single attempt.
    EXPECT_EQ(text(get(texture, "videoWidth")), "0");
    EXPECT_EQ(feed.pumps, 1) << "a stream without a size decodes once when asked";
    // One picture reaches the device texture with the feed's own luma, and from then on the size
    // is that of the picture and no longer 0 x 0.
    feed.decodePicture();
    EXPECT_EQ(stored(texture)->pictures, 1);
    EXPECT_EQ(stored(texture)->firstLuma, feed.quadrants[0].y);
    EXPECT_EQ(text(get(texture, "videoWidth")) + "x" + text(get(texture, "videoHeight")), "64x32");

    // Null detaches. Both links have to go, the display and the texture, or the stream would go on
    // reporting to a texture that no longer listens.
    ASSERT_EQ(attach(texture, "attachNetStream", razuvez::nullObjectAtom), "undefined");
    EXPECT_EQ(feed.attached, nullptr);
    EXPECT_EQ(feed.texture, nullptr) << "a detached stream no longer reports to the texture";
    EXPECT_FALSE(stored(texture)->frameDirty()) << "nothing is sampled until a new picture";
    EXPECT_EQ(text(get(texture, "videoWidth")), "64") << "the device texture's last picture";
}

TEST_F(VideoTextureApiTest, AttachingNeedsTheTextureAndItsContext)
{
    const Atom fresh = videoTexture();
    EXPECT_EQ(attach(fresh, "attachNetStream", razuvez::nullObjectAtom), "undefined") << "nothing attached: no error";
    EXPECT_EQ(attach(fresh, "attachCamera", razuvez::nullObjectAtom), "undefined");

    SyntheticVideoFeed feed;
    const Atom stream = source(feed);
    ASSERT_EQ(attach(fresh, "attachNetStream", stream), "undefined");
    ASSERT_EQ(act("dispose"), "undefined");
    // The stream is the one already attached, which on a live texture changes nothing; the missing
    // context is noticed before that. Null for the camera, harmless above, is refused now too.
    EXPECT_EQ(attach(fresh, "attachNetStream", stream), disposed) << "the context went";
    EXPECT_EQ(attach(fresh, "attachCamera", razuvez::nullObjectAtom), disposed);

    context = newContext(device3d::kStandard);
    const Atom texture = videoTexture();
    // The same stream is taken on by a texture of the new context, so its earlier texture does not
    // keep it.
    ASSERT_EQ(attach(texture, "attachNetStream", stream), "undefined");
    ASSERT_EQ(asMovie([&] { return call(texture, "dispose", {}); }), "undefined");
    EXPECT_EQ(feed.texture, nullptr) << "the stream forgets a disposed texture";
    EXPECT_EQ(video(texture)->deviceTexture(), nullptr);
    // Detaching is refused once the texture is disposed, whereas the size getter and a second
    // dispose stay quiet.
    EXPECT_EQ(attach(texture, "attachNetStream", razuvez::nullObjectAtom), disposed);
    EXPECT_EQ(text(get(texture, "videoWidth")), "0");
    EXPECT_EQ(asMovie([&] { return call(texture, "dispose", {}); }), "undefined") << "twice is silent";
}

// A camera feeds the texture as a stream does; a feed of the other kind
// is ignored by each native, and a disposed texture lets its camera go.
TEST_F(VideoTextureApiTest, ACameraFeedsItAndLetsGoWhenItIsDisposed)
{
    const Atom texture = videoTexture();
    // False makes the feed a camera and not a stream.
    SyntheticVideoFeed camera(false);
    const Atom cameraSource = source(camera);
    // The wrong kind is passed over without an error, so the attach count is what shows that
    // nothing happened.
    ASSERT_EQ(attach(texture, "attachNetStream", cameraSource), "undefined");
    EXPECT_EQ(camera.attaches, 0) << "a camera is no stream";
    ASSERT_EQ(attach(texture, "attachCamera", cameraSource), "undefined");
    EXPECT_EQ(camera.attaches, 1);
    EXPECT_EQ(camera.texture, static_cast<VideoTextureTarget*>(video(texture)));
    camera.decodePicture();
    EXPECT_EQ(stored(texture)->pictures, 1);
    EXPECT_EQ(text(get(texture, "videoWidth")), "64");

    // A texture has one source at a time: attaching the stream releases the camera, and attaching
    // the camera again releases the stream.
    SyntheticVideoFeed stream;
    ASSERT_EQ(attach(texture, "attachNetStream", source(stream)), "undefined");
    EXPECT_EQ(camera.attached, nullptr) << "the stream replaced the camera";
    EXPECT_EQ(camera.texture, nullptr);
    ASSERT_EQ(attach(texture, "attachCamera", cameraSource), "undefined");
    EXPECT_EQ(stream.texture, nullptr);
    ASSERT_EQ(asMovie([&] { return call(texture, "dispose", {}); }), "undefined");
    EXPECT_EQ(camera.attached, nullptr);
    EXPECT_EQ(camera.texture, nullptr);
}

TEST_F(VideoTextureApiTest, RenderStatesNameTheStatusAndColourSpace)
{
    const Atom texture = videoTexture();
    listenForRenderStates(texture);
    SyntheticVideoFeed feed;
    // Set so that a description exists to be reported. The events still carry null for it.
    feed.codecInfo = "generated 4:2:0";
    ASSERT_EQ(attach(texture, "attachNetStream", source(feed)), "undefined");
    // Status 1 reads as software and 2 as accelerated; 0 and 3 both read as unavailable. Full
    // range is added to the name of the colour space, as for 17 and 20, and codes without a name,
    // such as 9 and 21, read "Unknown".
    const struct {
        int32_t status;
        int32_t colorSpace;
        const char* heard;
    } cases[] = {
        {1, 0, "software BT.601"},
        {2, 17, "accelerated BT.709 full range"},
        {0, 21, "unavailable Unknown"},
        {3, 6, "unavailable RGB"},
        {2, 9, "accelerated Unknown"},
        {1, 20, "software Custom full range"},
    };
    for (const auto& c : cases) {
        journal.clear();
        // Dispatched directly, so the table covers codes the generated feed would not report by
        // itself.
        video(texture)->dispatchRenderState(c.status, c.colorSpace);
        EXPECT_EQ(journal, std::vector<std::string>{"renderState:2@video " + std::string(c.heard) + " null"})
            << "codec information only for the maker's own content";
    }
}

TEST_F(VideoTextureApiTest, TextureReadyFollowsAPictureTakenIn)
{
    const Atom texture = videoTexture();
    SyntheticVideoFeed feed;
    ASSERT_EQ(attach(texture, "attachNetStream", source(feed)), "undefined");
    // Decoded before a listener is added, so the picture is taken in without an event. The
    // listeners that follow hear of the next picture.
    feed.decodePicture();
    EXPECT_TRUE(journal.empty()) << "no listener, no event";
    add(texture, "textureReady", listener("ready"));
    listenForRenderStates(texture);
    feed.decodePicture();
    // The exact comparison also shows that the second picture brings no render state event,
    // although a listener for it is now there.
    EXPECT_EQ(journal, std::vector<std::string>{"ready:2@video"});

    journal.clear();
    // A new texture that has taken in no picture: even a direct dispatch must stay silent, so a
    // ready event means there is something to sample.
    const Atom refusing = videoTexture();
    add(refusing, "textureReady", listener("ready"));
    video(refusing)->dispatchTextureReady();
    EXPECT_TRUE(journal.empty()) << "no picture taken in yet";
}

// A device video texture that can make no frame surface is announced as
// unavailable at the next tick, once.
TEST_F(VideoTextureApiTest, ATextureWithoutAFrameSurfaceIsAnnouncedUnavailableAtTheNextTick)
{
    // Set before the texture is created, so the device's refusal is in place from the start.
    device->videoSourcesRefused = true;
    const Atom texture = videoTexture();
    listenForRenderStates(texture);
    add(texture, "textureReady", listener("ready"));
    SyntheticVideoFeed feed;
    ASSERT_EQ(attach(texture, "attachNetStream", source(feed)), "undefined");
    feed.decodePicture();
    EXPECT_EQ(stored(texture)->pictures, 0);
    EXPECT_EQ(journal, std::vector<std::string>{"renderState:2@video software BT.601 null"})
        << "the stream's own report; no picture was taken in";
    journal.clear();
    // Two ticks and one entry: the announcement is made at the first and not repeated. No ready
    // event appears at either, since no picture was taken in.
    native(context)->completeAsyncUploads();
    native(context)->completeAsyncUploads();
    EXPECT_EQ(journal, std::vector<std::string>{"renderState:2@video unavailable Unknown null"});
}

} // namespace
} // namespace coreplayer::api
