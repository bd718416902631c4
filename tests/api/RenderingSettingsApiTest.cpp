// How script sets the way a display object is drawn, and its Transform:
// what reaches the node and its bitmap cache record (filters copied,
// caching, the background, the scroll rectangle in twips, blend codes, the
// grid and the cache matrix), the errors and what each leaves behind, and
// the Transform's conversions into twips and 8.8 fixed point.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/swf/ChildRemoval.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/filters/BitmapFilter.h"
#include "gmock/gmock.h"
#include "tests/api/BlockMovieFixture.h"
#include "tests/api/MessageTexts.h"
#include "tests/player/render/raster/shader/ShaderProgramAssembler.h"
#include "player/render/raster/shader/ShaderRunContext.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Writes display properties as script would and checks them on two sides: what script reads back,
// and what the native node and its bitmap cache record hold. Most tests write with set or afterSet
// and then look through nodeOf and cacheOf. A node starts without a cache record, so a null from
// cacheOf is itself a result: the write needed none. takeChanged reads the node's change mark and
// clears it, so it has to be called before a write whose mark is to be judged. The shader tests
// also put a program supplier into the player's shader service and take it out again.
class RenderingSettingsApiTest : public BlockMovieFixture {
protected:
    // construct copies its arguments into an array of this size plus one without checking.
    // ColorTransform, with eight arguments, already fills it, so a longer call needs a larger
    // limit.
    static constexpr size_t kMaxArguments = 8;

    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        // The order matters: MessageTexts and the code context scope both take core, so the base
        // must be set up before them, and env() is asked for its code context only after the movie
        // is loaded.
        BlockMovieFixture::SetUp();
        messageTexts.emplace(core);
        loadMovie("");
        scope.emplace(core, env()->codeContext());
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so that neither the scope nor the message texts
        // outlive the base's set-up they were built on.
        scope.reset();
        messageTexts.reset();
        BlockMovieFixture::TearDown();
    }

    Atom number(double value) { return core->atomFromDouble(value); }
    Atom string(const char* value) { return core->internLatin1(value)->toAtom(); }

    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        // Slot 0 is the class itself and the arguments follow from slot 1. The count passed to
        // construct covers the arguments only.
        Atom argv[kMaxArguments + 1] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return classObject->construct(int32_t(arguments.size()), argv);
    }

    Atom sprite() { return construct(classes::zephyl_display_Sprite); }
    // Takes a width and a height, not a second corner, so rect(1, 1, 4, 4) ends at 5.
    Atom rect(double x, double y, double w, double h)
    {
        return construct(classes::zephyl_geom_Rectangle, {number(x), number(y), number(w), number(h)});
    }
    Atom array(std::initializer_list<Atom> values)
    {
        return razuvez::ArrayClass::of(toplevel)->newArrayFromValues(values.begin(), uint32_t(values.size()))->toAtom();
    }

    // Catches nothing: a write that is expected to raise has to go through afterSet or stand
    // inside outcome.
    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    // What the property reads after the write, or the error the write raised.
    std::string afterSet(Atom object, const char* name, Atom value)
    {
        // Write and read share one outcome, so when the write raises, the read is skipped and the
        // error's text is the result.
        return outcome([&] {
            set(object, name, value);
            return get(object, name);
        });
    }

    // The cast is unchecked, so the atom must belong to a display object.
    static SObject* nodeOf(Atom object)
    {
        return static_cast<DisplayObjectObject*>(razuvez::atomObject(object))->displayNode();
    }
    // Null when the node has no render target, and also when its target offers no bitmap cache.
    // Callers that go on to use the record check for null first or rely on an earlier write having
    // made it.
    static BitmapCacheTarget* cacheOf(Atom object)
    {
        RenderTarget* target = nodeOf(object)->aux().cacheTarget;
        return target ? target->bitmapCache() : nullptr;
    }

    // The node's change mark, cleared for the next look.
    static bool takeChanged(Atom object)
    {
        SObject* node = nodeOf(object);
        const bool changed = node->flags() & SObject::kChanged;
        node->clearFlags(SObject::kChanged);
        return changed;
    }

    const test::DeclaredBlock block;
    // Optional, like the scope below, because both are built in SetUp and must end before the
    // base's TearDown.
    std::optional<MessageTexts> messageTexts;
    std::optional<CodeContextScope> scope;
};

TEST_F(RenderingSettingsApiTest, FiltersAreCopiedOnAssignmentAndMirroredOnRead)
{
    const Atom object = sprite();
    ASSERT_NE(nodeOf(object), nullptr);
    // An object without filters reads as an empty array and not as null.
    EXPECT_EQ(text(get(get(object, "filters"), "length")), "0");
    EXPECT_EQ(cacheOf(object), nullptr) << "reading makes no cache record";

    const Atom glow = construct(classes::zephyl_filters_GlowFilter, {razuvez::intAtom(0x00ff00)});
    set(object, "filters", array({glow}));
    ASSERT_NE(cacheOf(object), nullptr);
    EXPECT_TRUE(cacheOf(object)->cacheFlags() & RenderTarget::kFilters);
    EXPECT_TRUE(cacheOf(object)->state() & BitmapCacheTarget::kForceRedraw) << "the filters run again";
    ASSERT_EQ(cacheOf(object)->filterList().count(), 1);
    EXPECT_EQ(cacheOf(object)->filterList().head()->filterId(), FilterRecord::kGlow);
    EXPECT_TRUE(takeChanged(object));

    set(glow, "blurX", number(30));
    // The script's own filter now says 30, but the node still has the 6 it was copied with.
    EXPECT_EQ(cacheOf(object)->filterList().head()->parameters().blurX, 6.0) << "the node holds a copy";
    // Read twice on purpose: each read builds new filter objects, so the two differ from each
    // other as well as from the one assigned.
    const Atom first = get(get(object, "filters"), "0");
    const Atom second = get(get(object, "filters"), "0");
    EXPECT_NE(first, glow);
    EXPECT_NE(first, second);
    EXPECT_EQ(text(first), "[object GlowFilter]");
    // 65280 is 0x00ff00, the colour the filter was constructed with.
    EXPECT_EQ(text(get(first, "color")), "65280");
    EXPECT_EQ(text(get(first, "blurX")), "6");
    EXPECT_EQ(text(get(object, "cacheAsBitmap")), "true") << "an object with filters reads as cached";

    set(object, "filters", array({}));
    // Emptying the list clears the flag and the filters, but the cache record itself stays.
    EXPECT_FALSE(cacheOf(object)->cacheFlags() & RenderTarget::kFilters);
    EXPECT_TRUE(cacheOf(object)->filterList().empty());
}

TEST_F(RenderingSettingsApiTest, AFilterListWithANonFilterRaisesKeepingTheFiltersBeforeIt)
{
    const Atom object = sprite();
    // Clears any mark left from construction, so that a mark seen after the write could only come
    // from it.
    takeChanged(object);
    const Atom glow = construct(classes::zephyl_filters_GlowFilter);
    // The glow filter at index 0 is taken before the string at index 1 raises, which is why the
    // node ends up with one filter in spite of the error.
    const std::string raised = afterSet(object, "filters", array({glow, string("blur")}));
    EXPECT_THAT(raised, testing::HasSubstr("Error #2005: Parameter 0 is of the incorrect type. Should be type Filter."))
        << raised;
    EXPECT_EQ(cacheOf(object)->filterList().count(), 1);
    EXPECT_FALSE(takeChanged(object)) << "the node is not marked";

    // A plain object with a number as its data stands in for a shader. The ShaderFilter itself can
    // be built from it; the error comes when the filter is assigned.
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    const Atom shader = objectClass->construct(0, argv);
    set(shader, "data", number(1));
    const Atom shaderFilter = construct(classes::zephyl_filters_ShaderFilter, {shader});
    EXPECT_THAT(afterSet(object, "filters", array({shaderFilter})), testing::HasSubstr("Error #2004"))
        << "no program is made for a shader";

    // A fresh sprite, because the one above already has a cache record.
    const Atom untouched = sprite();
    set(untouched, "filters", razuvez::nullObjectAtom);
    EXPECT_EQ(cacheOf(untouched), nullptr) << "null without a record does nothing";
}

// The one program every shader filter in these tests is given.
std::shared_ptr<const ShaderProgram> g_filterProgram;

// Gives the same program for whatever byte code and use it is asked about. It reads the global at
// the time of the call, so the program must be set before the supplier is used.
ShaderBuild suppliedProgram(std::span<const uint8_t>, ShaderUse)
{
    return {g_filterProgram, 4};
}

// With a program the node holds a copy of the filter sharing it; what
// reading the list gives back is a new ShaderFilter over another copy, with
// the extensions and the program but no script shader of its own.
TEST_F(RenderingSettingsApiTest, AShaderFilterWithAProgramReachesTheNodeSharingIt)
{
    // The program stores constants and samples no input.
    shaderasm::Assembler assembler(4);
    assembler.loadConstant(0, 1.0f).loadConstant(1, 0.0f).loadConstant(2, 0.0f).loadConstant(3, 1.0f);
    assembler.store(0).advance();
    g_filterProgram = ShaderProgram::make(assembler.bytes());
    core->player()->shaderService().testProgramSupplier = &suppliedProgram;
    razuvez::ByteArrayObject* byteCode = newByteArray(toplevel);
    // The supplier ignores the bytes, so only their presence matters and their content is left
    // unset.
    byteCode->byteArray().setLength(4);
    const Atom shader = construct(classes::zephyl_display_Shader, {byteCode->toAtom()});
    const Atom filter = construct(classes::zephyl_filters_ShaderFilter, {shader});
    set(filter, "leftExtension", razuvez::intAtom(3));
    const Atom object = sprite();
    set(object, "filters", array({filter}));
    // The supplier has to stay in place from before the shader is made until the filter is
    // assigned. The checks below look at what the node already holds and no longer need it.
    core->player()->shaderService().testProgramSupplier = nullptr;

    ASSERT_NE(cacheOf(object), nullptr);
    ASSERT_EQ(cacheOf(object)->filterList().count(), 1);
    // A reference into the node's own list, valid only as long as the filters are not assigned
    // again.
    const FilterRecord& held = cacheOf(object)->filterList().head()->parameters();
    EXPECT_EQ(held.kind, FilterRecord::kShader);
    // Compares which program it is, not what it contains, so a copy of the program would fail.
    EXPECT_EQ(held.program, g_filterProgram);
    EXPECT_EQ(held.leftExtension, 3);
    const Atom read = get(get(object, "filters"), "0");
    EXPECT_EQ(text(read), "[object ShaderFilter]");
    EXPECT_EQ(text(get(read, "leftExtension")), "3");
    EXPECT_EQ(text(get(read, "shader")), "null");
    // Let go only after the comparison above, so the global does not carry the program into
    // another test.
    g_filterProgram.reset();
}

TEST_F(RenderingSettingsApiTest, CacheAsBitmapFalseMakesNoRecord)
{
    const Atom object = sprite();
    set(object, "cacheAsBitmap", razuvez::falseAtom);
    // Writing the value that already holds does not create a record just to store it.
    EXPECT_EQ(cacheOf(object), nullptr);
    // Cleared so that the mark checked below comes from turning caching on.
    takeChanged(object);
    set(object, "cacheAsBitmap", razuvez::trueAtom);
    ASSERT_NE(cacheOf(object), nullptr);
    EXPECT_TRUE(cacheOf(object)->cacheFlags() & RenderTarget::kCacheAsBitmap);
    EXPECT_TRUE(takeChanged(object));
    set(object, "cacheAsBitmap", razuvez::trueAtom);
    EXPECT_FALSE(takeChanged(object)) << "no change, no mark";
    EXPECT_EQ(afterSet(object, "cacheAsBitmap", razuvez::falseAtom), "false");
}

TEST_F(RenderingSettingsApiTest, OpaqueBackgroundKeepsTheColourBelowTheTopByte)
{
    const Atom object = sprite();
    EXPECT_EQ(text(get(object, "opaqueBackground")), "null");
    // The top byte 0x80 is dropped, leaving 0xff8000, which reads as 16744448. The value is made
    // from an unsigned integer because it is too large for a signed 32-bit one.
    EXPECT_EQ(afterSet(object, "opaqueBackground", razuvez::VmCore::atomFromUint32(0x80ff8000)), "16744448");
    EXPECT_EQ(cacheOf(object)->parameters().backgroundColor, 0xff8000u);
    EXPECT_TRUE(cacheOf(object)->cacheFlags() & RenderTarget::kOpaqueBackground);
    // Undefined removes the background and reads back as null. The record stays and only its flag
    // goes.
    EXPECT_EQ(afterSet(object, "opaqueBackground", razuvez::undefinedAtom), "null");
    EXPECT_FALSE(cacheOf(object)->cacheFlags() & RenderTarget::kOpaqueBackground);
}

TEST_F(RenderingSettingsApiTest, ScrollRectIsStoredInTwipsOfWholePixels)
{
    const Atom object = sprite();
    // The edges are rounded, not the sizes, and halves go to the even number: left 0.5 becomes 0,
    // top 1.5 becomes 2, right 10.9 becomes 11 and bottom 12.1 becomes 12. That leaves a width of
    // 11 and a height of 10.
    EXPECT_EQ(afterSet(object, "scrollRect", rect(0.5, 1.5, 10.4, 10.6)), "(x=0, y=2, w=11, h=10)");
    const BitmapCacheTarget::CacheParameters area = cacheOf(object)->parameters();
    // Twenty twips make a pixel, so y 2 is stored as 40, width 11 as 220 and height 10 as 200.
    EXPECT_EQ(area.scrollX, 0);
    EXPECT_EQ(area.scrollY, 40);
    EXPECT_EQ(area.scrollWidth, 220);
    EXPECT_EQ(area.scrollHeight, 200);
    EXPECT_TRUE(cacheOf(object)->cacheFlags() & RenderTarget::kScrollRect);
    EXPECT_EQ(afterSet(object, "scrollRect", rect(5, 5, -3, 2)), "(x=5, y=5, w=0, h=2)") << "inverted is empty";

    // The rectangle before this was 0 by 2, and the next write keeps that size, so it is only a
    // move. The one after widens it from 0 to 1 and must ask for a redraw. Without this reset the
    // first check would see an older request.
    cacheOf(object)->setRedraw(false);
    set(object, "scrollRect", rect(9, 9, 0, 2));
    EXPECT_FALSE(cacheOf(object)->needsRedraw()) << "only moving the rectangle keeps the surface";
    set(object, "scrollRect", rect(9, 9, 1, 2));
    EXPECT_TRUE(cacheOf(object)->needsRedraw());
    EXPECT_EQ(afterSet(object, "scrollRect", razuvez::nullObjectAtom), "null");
}

TEST_F(RenderingSettingsApiTest, BlendModesByNameAndCode)
{
    const Atom object = sprite();
    EXPECT_EQ(text(get(object, "blendMode")), "normal");
    struct Case {
        const char* written;
        const char* reads;
        uint8_t code;
    };
    // Opaque is an accepted name although it reads back as null: it stores code 0, replacing the
    // 14 that hardlight left.
    for (const Case& c : {Case{"multiply", "multiply", 3}, Case{"shader", "shader", 15},
                          Case{"hardlight", "hardlight", 14}, Case{"opaque", "null", 0}}) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(afterSet(object, "blendMode", string(c.written)), c.reads);
        EXPECT_EQ(nodeOf(object)->aux().blendMode, c.code);
    }
    // Names are matched with their case, so "Normal" is refused where "normal" is the name script
    // reads.
    EXPECT_THAT(afterSet(object, "blendMode", string("Normal")), testing::HasSubstr("Error #2008: Parameter blendMode must be one of the accepted values."));
    EXPECT_THAT(afterSet(object, "blendMode", razuvez::nullStringAtom), testing::HasSubstr("Parameter blendMode must be non-null."));
    // Still the 0 stored by opaque, after both the unknown name and the null.
    EXPECT_EQ(nodeOf(object)->aux().blendMode, 0) << "a refused name keeps the code";
}

TEST_F(RenderingSettingsApiTest, BlendShaderNeedsAShaderWithByteCode)
{
    const Atom object = sprite();
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    // An object without a data property: it gets past the null check on the shader and fails on
    // its byte code, so the two errors name different parameters.
    const Atom empty = objectClass->construct(0, argv);
    EXPECT_THAT(outcome([&] {
                  set(object, "blendShader", razuvez::nullObjectAtom);
                  return razuvez::undefinedAtom;
              }), testing::HasSubstr("Parameter blendShader must be non-null."));
    EXPECT_THAT(outcome([&] {
                  set(object, "blendShader", empty);
                  return razuvez::undefinedAtom;
              }), testing::HasSubstr("Parameter data must be non-null."));
}

// The one program the blend tests' supplier gives, for blends only.
std::shared_ptr<const ShaderProgram> g_blendProgram;

// Answers only when asked for a blend; every other use gets an empty build without a program.
ShaderBuild blendProgramOnly(std::span<const uint8_t>, ShaderUse use)
{
    return use == ShaderUse::kBlend ? ShaderBuild{g_blendProgram, 4} : ShaderBuild{};
}

// Without a blend program the shader is only kept; with one the node gets
// its instances, one a band, and the shader mode. A new shader drops the
// instances of the one before, even when it gives no program.
TEST_F(RenderingSettingsApiTest, ABlendProgramGivesTheNodeItsInstancesAndTheShaderMode)
{
    shaderasm::Assembler assembler(4);
    assembler.sample(0, 2, 0, 0).store(0).advance();
    g_blendProgram = ShaderProgram::make(assembler.bytes());
    razuvez::ByteArrayObject* byteCode = newByteArray(toplevel);
    byteCode->byteArray().setLength(4);
    const Atom shader = construct(classes::zephyl_display_Shader, {byteCode->toAtom()});
    const Atom object = sprite();
    // The steps run in order on one object with one shader, and only the supplier changes. Each
    // therefore starts from what the step before left on the node.
    struct Step {
        const char* what;
        ShaderService::ProgramSupplier supplier;
        bool instances;
        const char* mode;
    };
    for (const Step& step : {Step{"no program", nullptr, false, "normal"}, Step{"a program", &blendProgramOnly, true, "shader"},
                             Step{"then a shader without one", nullptr, false, "shader"}}) {
        SCOPED_TRACE(step.what);
        core->player()->shaderService().testProgramSupplier = step.supplier;
        // Cleared in every step, so that the mark checked below belongs to this step's write.
        takeChanged(object);
        // The lambda returns undefined after the write, so the text "undefined" means that nothing
        // was raised.
        EXPECT_EQ(outcome([&] {
                      set(object, "blendShader", shader);
                      return razuvez::undefinedAtom;
                  }), "undefined");
        const ShaderRunContext* held = nodeOf(object)->aux().blendShader;
        EXPECT_EQ(held != nullptr, step.instances);
        if (held) {
            EXPECT_EQ(held->program(), g_blendProgram);
            EXPECT_EQ(held->instanceCount(), size_t(ShaderInterpreter::kInstances));
            EXPECT_TRUE(takeChanged(object));
        }
        // The mode outlasts the instances: in the third step the node has lost its program but
        // still reads "shader".
        EXPECT_EQ(text(get(object, "blendMode")), step.mode);
    }
    core->player()->shaderService().testProgramSupplier = nullptr;
    g_blendProgram.reset();
}

TEST_F(RenderingSettingsApiTest, GridAndCacheMatrixRefuseWhatCannotBeUsed)
{
    const Atom object = sprite();
    EXPECT_EQ(text(get(object, "scale9Grid")), "null");
    // The error does not undo the write: the grid is stored first and can still be read
    // afterwards.
    EXPECT_THAT(afterSet(object, "scale9Grid", rect(1, 1, 4, 4)), testing::HasSubstr("Error #2004"))
        << "nothing drawn for the grid to divide";
    EXPECT_EQ(text(get(object, "scale9Grid")), "(x=1, y=1, w=4, h=4)") << "the grid stays stored";
    // The right edge is 1 + 4 = 5 pixels, which is 100 twips.
    EXPECT_EQ(nodeOf(object)->aux().scale9Grid.xmax, 100);
    set(object, "scale9Grid", razuvez::nullObjectAtom);
    EXPECT_EQ(text(get(object, "scale9Grid")), "null");

    EXPECT_EQ(text(get(object, "cacheAsBitmapMatrix")), "null");
    const Atom scaled = construct(classes::zephyl_geom_Matrix, {number(2), number(0), number(0), number(0.5),
                                                                number(1.57), number(-3.33)});
    // The offsets are cut to whole twips towards zero: 1.57 is 31.4 twips, kept as 31 and read as
    // 1.55; -3.33 is -66.6, kept as -66 and read as -3.3.
    EXPECT_EQ(afterSet(object, "cacheAsBitmapMatrix", scaled), "(a=2, b=0, c=0, d=0.5, tx=1.55, ty=-3.3)");
    // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse. The error also costs the
    // object the matrix set just before.
    const Atom singular = construct(classes::zephyl_geom_Matrix, {number(1), number(2), number(2), number(4)});
    EXPECT_THAT(afterSet(object, "cacheAsBitmapMatrix", singular), testing::HasSubstr("Error #2004"));
    EXPECT_EQ(nodeOf(object)->aux().cacheAsBitmapMatrix, nullptr) << "a matrix without inverse clears it";
}

// tx 10.57 pixels is 211 whole twips; multipliers go to 8.8 fixed point,
// offsets to whole numbers, both held to 16 bits.
TEST_F(RenderingSettingsApiTest, TransformConvertsIntoTwipsAndFixedPoint)
{
    const Atom object = sprite();
    const Atom transform = get(object, "transform");
    EXPECT_NE(transform, get(object, "transform")) << "a new Transform at each read";
    const Atom matrix = construct(classes::zephyl_geom_Matrix, {number(1), number(0), number(0), number(1),
                                                                number(10.57), number(-0.06)});
    set(transform, "matrix", matrix);
    EXPECT_EQ(nodeOf(object)->matrix().tx, 211);
    // -0.06 pixels is -1.2 twips, cut towards zero to -1.
    EXPECT_EQ(nodeOf(object)->matrix().ty, -1);
    EXPECT_EQ(text(get(get(transform, "matrix"), "tx")), "10.55");
    EXPECT_TRUE(nodeOf(object)->flags() & SObject::kScriptControlled);
    // The position comes from the same stored twips, 211 / 20, so x shows the cut value and not
    // the 10.57 that was written.
    EXPECT_EQ(text(get(object, "x")), "10.55");

    struct Case {
        double redMultiplier, alphaOffset;
        int16_t storedMultiplier, storedOffset;
        const char* reads;
    };
    // A multiplier is stored times 256 and cut: 1.999 gives 511.744, kept as 511, which reads as
    // 511 / 256 = 1.99609375. For 200 the product is 51200, held at 32767, and for -200 it is held
    // at -32768, which reads as exactly -128.
    const Case cases[] = {
        {0.5, 10, 128, 10, "0.5 10"},
        {1.999, -300.7, 511, -300, "1.99609375 -300"},
        // A multiplier past the 16-bit range stays the largest instead of
        // turning negative.
        {200, 40000, 32767, 32767, "127.99609375 32767"},
        {-200, -40000, -32768, -32768, "-128 -32768"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redMultiplier);
        // Four multipliers come first, then four offsets. Only the first and the last vary, so the
        // row tests one of each kind.
        const Atom colour = construct(classes::zephyl_geom_ColorTransform,
                                      {number(c.redMultiplier), number(1), number(1), number(1), number(0), number(0),
                                       number(0), number(c.alphaOffset)});
        set(transform, "colorTransform", colour);
        EXPECT_EQ(nodeOf(object)->aux().colorTransform.red.multiplier, c.storedMultiplier);
        EXPECT_EQ(nodeOf(object)->aux().colorTransform.alpha.offset, c.storedOffset);
        const Atom read = get(transform, "colorTransform");
        EXPECT_EQ(text(get(read, "redMultiplier")) + " " + text(get(read, "alphaOffset")), c.reads);
    }
    EXPECT_THAT(afterSet(transform, "colorTransform", razuvez::nullObjectAtom), testing::HasSubstr("Parameter colorTransform must be non-null."));
    EXPECT_EQ(text(get(transform, "matrix3D")), "null");
    EXPECT_THAT(outcome([&] { return call(transform, "getRelativeMatrix3D", {razuvez::nullObjectAtom}); }), testing::HasSubstr("Parameter relativeTo must be non-null."));
    EXPECT_THAT(outcome([&] { return construct(classes::zephyl_geom_Transform, {razuvez::nullObjectAtom}); }), testing::HasSubstr("Parameter displayObject must be non-null."));
}

TEST_F(RenderingSettingsApiTest, TransformsConcatenateUpTheParentsAndCopyOnAssignment)
{
    const Atom parent = sprite();
    const Atom child = sprite();
    // The parent is put under the movie natively, and the child then joins it through script.
    ChildRemoval::addChildAt(nodeOf(parent), movie->displayNode(), 0, false);
    call(parent, "addChild", {child});
    set(parent, "x", number(10));
    set(parent, "scaleX", number(2));
    set(child, "x", number(3));
    set(get(parent, "transform"), "colorTransform",
        construct(classes::zephyl_geom_ColorTransform, {number(0.5), number(1), number(1), number(1), number(20)}));
    set(get(child, "transform"), "colorTransform",
        construct(classes::zephyl_geom_ColorTransform, {number(0.5), number(1), number(1), number(1), number(10)}));

    const Atom concatenated = get(get(child, "transform"), "concatenatedColorTransform");
    // Multipliers multiply: 0.5 * 0.5 = 0.25. The child's offset passes through the parent's
    // transform, 10 * 0.5 + 20 = 25; taken in the other order it would be 20 * 0.5 + 10 = 20.
    EXPECT_EQ(text(get(concatenated, "redMultiplier")), "0.25");
    EXPECT_EQ(text(get(concatenated, "redOffset")), "25");

    const Atom other = sprite();
    set(other, "transform", get(child, "transform"));
    // Assigning a transform copies the child's own values and not the concatenated ones: x is 3,
    // not 3 * 2 + 10 = 16, and the red offset is 10, not 25.
    EXPECT_EQ(text(get(other, "x")), "3");
    EXPECT_EQ(text(get(get(get(other, "transform"), "colorTransform"), "redOffset")), "10");
    EXPECT_THAT(afterSet(other, "transform", razuvez::nullObjectAtom), testing::HasSubstr("Parameter transform must be non-null."));
}

} // namespace
} // namespace coreplayer::api
