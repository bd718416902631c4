// The shader classes as script sees them: a Shader's data and precision,
// the ShaderData its byte code makes (with no properties, as no byte code
// is read) and what the program builder is handed, the checks of a
// ShaderInput's image, a ShaderParameter's value, and the constant classes.

#include <cstdint>
#include <string>
#include <vector>

#include "api/filters/shader/ShaderDataObject.h"
#include "gmock/gmock.h"
#include "tests/api/filters/shader/ShaderApiFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Adds nothing to the fixture. The base TearDown resets the program supplier, so one set by
// supplyPrograms lasts only for the test that sets it.
class ShaderApiTest : public ShaderApiFixture {};

// The tests here use these bytes only as content to hand over and compare; no expectation depends
// on what they encode.
const std::vector<uint8_t> kByteCode = {0xa5, 0x01, 0x00, 0x00, 0x00, 0xa4, 0x03, 0x00};

// Written by recordBytes and read by the test after the build. The fixture does not reset it, so a
// test that relies on it has to clear it first.
std::vector<uint8_t> g_suppliedBytes;

// Copies the bytes because a span does not own what it points to, and the comparison happens after
// the build has returned. The use is ignored, and the default ShaderBuild is enough since the test
// looks only at the recorded bytes.
ShaderBuild recordBytes(std::span<const uint8_t> byteCode, ShaderUse)
{
    g_suppliedBytes.assign(byteCode.begin(), byteCode.end());
    return {};
}

TEST_F(ShaderApiTest, AShaderHoldsTheDataItsByteCodeMakesAndNothingIsReadFromIt)
{
    const Atom empty = construct(classes::zephyl_display_Shader);
    EXPECT_EQ(text(get(empty, "data")), "null");
    EXPECT_EQ(text(get(empty, "precisionHint")), "full");
    // Here the constructor does receive an argument, a null one, unlike the call with no arguments
    // above. Assigning null to byteCode later is an error instead, as the next test shows.
    EXPECT_EQ(text(get(construct(classes::zephyl_display_Shader, {razuvez::nullObjectAtom}), "data")), "null")
        << "the constructor skips byteCode for null";

    const Atom made = shader(kByteCode);
    const Atom data = get(made, "data");
    // ASSERT rather than EXPECT: atomObject below needs a real object, so the test has to stop
    // here if there is none.
    ASSERT_TRUE(razuvez::isObjectAtom(data) && !razuvez::isNull(data));
    EXPECT_TRUE(isApiInstance(data, classes::zephyl_display_ShaderData, toplevel));
    // Enumeration starts from 0, and an answer of 0 means there is no first property.
    EXPECT_EQ(razuvez::atomObject(data)->nextIndex(0), 0) << "no parameter, input or metadata property";

    // Every assignment makes new data; data takes any ShaderData or null.
    set(made, "byteCode", bytes(kByteCode)->toAtom());
    // Atoms of objects compare by identity, so equal bytes still have to give a different object.
    // The first one stays in the local to be put back next.
    EXPECT_NE(get(made, "data"), data);
    set(made, "data", data);
    EXPECT_EQ(get(made, "data"), data);
    set(made, "data", razuvez::nullObjectAtom);
    EXPECT_EQ(text(get(made, "data")), "null");

    // The data is dynamic: script may add to it.
    set(data, "note", string("kept"));
    // By now the shader's data is null, so this also shows that the ShaderData works apart from
    // the Shader it came from.
    EXPECT_EQ(text(get(data, "note")), "kept");
}

TEST_F(ShaderApiTest, NullByteCodeRaisesTypeErrorNamingByteCode)
{
    const Atom made = construct(classes::zephyl_display_Shader);
    EXPECT_THAT(afterSet(made, "byteCode", razuvez::nullObjectAtom),
                ::testing::HasSubstr("Error #2007: Parameter byteCode must be non-null."));
    // Constructing a ShaderData directly makes the same check. The call sits inside the lambda so
    // that outcome can turn the raised error into text.
    EXPECT_THAT(outcome([&] { return construct(classes::zephyl_display_ShaderData, {razuvez::nullObjectAtom}); }),
                ::testing::HasSubstr("Error #2007: Parameter byteCode must be non-null."));
    EXPECT_EQ(text(get(made, "data")), "null");
}

// The hint is compared once interned, so an equal string made at run time
// counts like the literal.
TEST_F(ShaderApiTest, PrecisionHintTakesFullAndFastOnly)
{
    // What the text from afterSet must contain: the hint read back if the write was taken, or the
    // error if it was refused.
    struct Case {
        Atom hint;
        const char* reads;
    };
    // One shader serves all the cases, so each write starts from the hint the previous cases left.
    const Atom made = construct(classes::zephyl_display_Shader);
    const Case cases[] = {
        {string("fast"), "fast"},
        {string("full"), "full"},
        {core->newStringLatin1CString("fast")->toAtom(), "fast"},
        {core->newStringLatin1CString("full")->toAtom(), "full"},
        {string("FAST"), "Error #2004"},
        {string(""), "Error #2004"},
        {razuvez::nullObjectAtom, "Error #2004"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(afterSet(made, "precisionHint", c.hint), ::testing::HasSubstr(c.reads)) << text(c.hint);
    set(made, "precisionHint", string("fast"));
    // The hint is set to "fast" first because "full" is the initial value: a refused write that
    // reset the hint to its default would then be noticed.
    EXPECT_THAT(afterSet(made, "precisionHint", string("Fast")), ::testing::HasSubstr("One of the parameters is invalid."));
    EXPECT_EQ(text(get(made, "precisionHint")), "fast") << "a refused hint keeps the one before";
}

TEST_F(ShaderApiTest, TheProgramBuilderIsHandedTheByteCodeAndBuildsNothingByItself)
{
    const Atom made = shader(kByteCode);
    // The cast is unchecked and relies on the getter answering the object made from the byte code.
    auto* data = static_cast<ShaderDataObject*>(razuvez::atomObject(get(made, "data")));
    // No supplier is set yet, so this takes the player's own path, which yields no program.
    EXPECT_EQ(data->buildProgram(ShaderUse::kFilterOrJob).program, nullptr);

    g_suppliedBytes.clear();
    supplyPrograms(&recordBytes);
    // The result is dropped; only the bytes that reached recordBytes matter.
    data->buildProgram(ShaderUse::kBlend);
    EXPECT_EQ(g_suppliedBytes, kByteCode);
}

TEST_F(ShaderApiTest, AnInputTakesTheThreeImageKindsOnly)
{
    const Atom input = construct(classes::zephyl_display_ShaderInput);
    EXPECT_EQ(text(get(input, "input")), "null");
    for (const char* name : {"width", "height", "channels", "index"})
        EXPECT_EQ(text(get(input, name)), "0") << name;

    const Atom bitmap = bitmapData(2, 2);
    set(input, "input", bitmap);
    EXPECT_EQ(get(input, "input"), bitmap);
    const Atom byteArray = bytes(kByteCode)->toAtom();
    set(input, "input", byteArray);
    EXPECT_EQ(get(input, "input"), byteArray);
    // Three numbers are taken while width and height are still 0, so the assignment checks the
    // kind of image and not its size.
    const Atom vector = numbers(3)->toAtom();
    set(input, "input", vector);
    EXPECT_EQ(get(input, "input"), vector);

    // A plain array is refused although a number vector is taken. Null is refused too, so an input
    // that has been set cannot be cleared this way, even though it reads null at first.
    for (const Atom refused : {array({}), razuvez::nullObjectAtom, string("image"), razuvez::intAtom(1)})
        EXPECT_THAT(afterSet(input, "input", refused), ::testing::HasSubstr("Error #2004")) << text(refused);
    EXPECT_EQ(get(input, "input"), vector) << "a refused input keeps the one before";

    set(input, "width", razuvez::intAtom(-3));
    // The size is stored as given: a negative width is kept, and the 70000 below, above the 16-bit
    // limit of 65535, comes back without being cut.
    EXPECT_EQ(text(get(input, "width")), "-3");
    set(input, "height", razuvez::intAtom(70000));
    EXPECT_EQ(text(get(input, "height")), "70000");
}

TEST_F(ShaderApiTest, AParameterKeepsItsArrayAndDescribesNoType)
{
    const Atom parameter = construct(classes::zephyl_display_ShaderParameter);
    EXPECT_EQ(text(get(parameter, "value")), "null");
    EXPECT_EQ(text(get(parameter, "type")), "null");
    EXPECT_EQ(text(get(parameter, "index")), "0");
    const Atom values = array({razuvez::intAtom(1), razuvez::intAtom(2)});
    set(parameter, "value", values);
    // The same array object comes back, not a copy. Unlike a ShaderInput's input, the value can
    // then be set to null again.
    EXPECT_EQ(get(parameter, "value"), values);
    set(parameter, "value", razuvez::nullObjectAtom);
    EXPECT_EQ(text(get(parameter, "value")), "null");
}

TEST_F(ShaderApiTest, TheConstantClassesNameThePrecisionsAndParameterTypes)
{
    struct Case {
        uint32_t classId;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {classes::zephyl_display_ShaderPrecision, "FULL", "full"},
        {classes::zephyl_display_ShaderPrecision, "FAST", "fast"},
        {classes::zephyl_display_ShaderParameterType, "FLOAT", "float"},
        {classes::zephyl_display_ShaderParameterType, "FLOAT2", "float2"},
        {classes::zephyl_display_ShaderParameterType, "FLOAT3", "float3"},
        {classes::zephyl_display_ShaderParameterType, "FLOAT4", "float4"},
        {classes::zephyl_display_ShaderParameterType, "INT", "int"},
        {classes::zephyl_display_ShaderParameterType, "INT2", "int2"},
        {classes::zephyl_display_ShaderParameterType, "INT3", "int3"},
        {classes::zephyl_display_ShaderParameterType, "INT4", "int4"},
        {classes::zephyl_display_ShaderParameterType, "BOOL", "bool"},
        {classes::zephyl_display_ShaderParameterType, "BOOL2", "bool2"},
        {classes::zephyl_display_ShaderParameterType, "BOOL3", "bool3"},
        {classes::zephyl_display_ShaderParameterType, "BOOL4", "bool4"},
        {classes::zephyl_display_ShaderParameterType, "MATRIX2X2", "matrix2x2"},
        {classes::zephyl_display_ShaderParameterType, "MATRIX3X3", "matrix3x3"},
        {classes::zephyl_display_ShaderParameterType, "MATRIX4X4", "matrix4x4"},
    };
    // The constants are read from the class object itself; no instance is constructed.
    for (const Case& c : cases)
        EXPECT_EQ(text(get(toplevel->apiClass(c.classId)->toAtom(), c.name)), c.value) << c.name;
}

} // namespace
} // namespace coreplayer::api
