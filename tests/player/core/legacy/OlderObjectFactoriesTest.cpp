// The objects the older engine's display natives answer with: geometry
// objects constructed from the movie's own classes with their arguments in
// order (or undefined without the class), number arrays, bitmap data
// objects on the global class, and filter objects that hold copies of the
// filters they were made from.

#include <gtest/gtest.h>

#include <vector>

#include "OlderDisplayFixture.h"
#include "player/core/legacy/display/OlderFilterObjects.h"
#include "player/core/legacy/display/OlderObjectFactories.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/filters/NodeList.h"

namespace coreplayer {
namespace {

using Factories = OlderObjectFactories;

// Calls the factories directly with hand-made call records instead of going through a dispatcher,
// so a failure points at the factory itself.
class OlderObjectFactoriesTest : public OlderDisplayFixture {
protected:
    NativeCallInfo record()
    {
        // Value-initialised, so the fields not set below are zero. The result starts as undefined,
        // which is also what a factory that makes nothing must leave behind.
        NativeCallInfo info{};
        info.player = player;
        info.result = ScriptAtom::undefined();
        return info;
    }
    // A colour transform whose channels are packed words: the offset in the
    // upper 16 bits, the 8.8 multiplier in the lower.
    static ColorTransform packed(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
    {
        // Both halves go through int16_t so that the sign survives: 0xFFFF0040 gives the
        // multiplier 0x40, or 0.25, and the offset -1 rather than 65535.
        const auto pair = [](uint32_t word) {
            return ColorTransform::Pair{int16_t(word & 0xffff), int16_t(word >> 16)};
        };
        ColorTransform transform;
        transform.alpha = pair(alpha);
        transform.red = pair(red);
        transform.green = pair(green);
        transform.blue = pair(blue);
        return transform;
    }
    // Only the kind and blurX differ from a default record. The caller owns the result and passes
    // it on to a list's append.
    static std::unique_ptr<BitmapFilter> blur(double x)
    {
        FilterRecord parameters;
        parameters.kind = FilterRecord::kBlur;
        parameters.blurX = x;
        return BitmapFilter::create(parameters);
    }
};

TEST_F(OlderObjectFactoriesTest, GeometryClassesAreConstructedWithTheirArgumentsInOrder)
{
    // The factories look the classes up in the movie, so they must be installed before the first
    // call.
    installGeometry();
    NativeCallInfo rectangle = record();
    Factories::makeRectangle(rectangle, 1, -2, 30, 40);
    EXPECT_EQ(arguments(keep(rectangle.result)), "1 -2 30 40");

    MATRIX matrix;
    // The translation comes first here but last in the constructor's arguments: 200 / 20 = 10 and
    // -30 / 20 = -1.5.
    MATRIX::setFromDoubles(matrix, 200, -30, 2, 0.5, -0.25, 1);
    NativeCallInfo made = record();
    Factories::makeMatrix(made, matrix);
    EXPECT_EQ(arguments(keep(made.result)), "2 0.5 -0.25 1 10 -1.5") << "the translation from twips to pixels";

    struct Case {
        uint32_t alpha;
        const char* expected;
    };
    // Red, green and blue stay neutral; alpha carries the word under test.
    const Case cases[] = {
        {0x00100080, "1 1 1 0.5 0 0 0 16"},
        {0xFFF00100, "1 1 1 1 0 0 0 -16"},
    };
    for (const Case& c : cases) {
        NativeCallInfo colour = record();
        Factories::makeColorTransform(colour, packed(c.alpha, 0x100, 0x100, 0x100));
        EXPECT_EQ(arguments(keep(colour.result)), c.expected) << std::hex << c.alpha;
    }
    NativeCallInfo channels = record();
    // The channels differ from one another, so a swapped pair would show. Red is 0x200/256 = 2
    // with offset 5, green 0.25 with -1, blue 0 with 0, and alpha the neutral 1 with 0.
    Factories::makeColorTransform(channels, packed(0x100, 0x00050200, 0xFFFF0040, 0x00000000));
    EXPECT_EQ(arguments(keep(channels.result)), "2 0.25 0 1 5 -1 0 0") << "red, green, blue, alpha; then offsets";
}

TEST_F(OlderObjectFactoriesTest, AMovieWithoutTheClassGetsUndefinedAndTheStackIsLeftAsFound)
{
    // Installing only Rectangle creates the geom package without Matrix or ColorTransform, so the
    // lookup gets as far as the package and fails on the class name.
    installClass("geom", "Rectangle");
    // Taken after the installation and before the factories run, so any difference later is
    // something a factory left on the value stack.
    const int32_t used = player->actionLists().contexts.values().used();
    NativeCallInfo matrix = record();
    MATRIX identity;
    MATRIX::setIdentity(identity, player);
    Factories::makeMatrix(matrix, identity);
    EXPECT_TRUE(matrix.result.isUndefined());
    NativeCallInfo colour = record();
    Factories::makeColorTransform(colour, ColorTransform{});
    EXPECT_TRUE(colour.result.isUndefined());
    EXPECT_EQ(player->actionLists().contexts.values().used(), used);

    // A name that holds something other than a class makes nothing either.
    ScriptObject* geom = member(member(LegacyGlobalObject::current(*player), "zephyl"), "geom");
    // The name now resolves, but to the integer 3. The lookup succeeds and the factory must still
    // refuse, again without leaving anything on the stack.
    geom->setVariable(player->internAtom("Matrix"), ScriptAtom::fromInt(3), 0);
    Factories::makeMatrix(matrix, identity);
    EXPECT_TRUE(matrix.result.isUndefined());
    EXPECT_EQ(player->actionLists().contexts.values().used(), used);
}

TEST_F(OlderObjectFactoriesTest, AnAbortingPlayerMakesNothingAndLeavesTheStackAsFound)
{
    // With the classes in place, the abort flag is the only thing that can stop the rectangle from
    // being made.
    installGeometry();
    const int32_t used = player->actionLists().contexts.values().used();
    player->setAborting(true);
    NativeCallInfo rectangle = record();
    Factories::makeRectangle(rectangle, 1, 2, 3, 4);
    // Cleared before the checks, so the rest of the test and the fixture's teardown run on a
    // player in its normal state.
    player->setAborting(false);
    EXPECT_TRUE(rectangle.result.isUndefined());
    EXPECT_EQ(player->actionLists().contexts.values().used(), used);
}

TEST_F(OlderObjectFactoriesTest, NumberArraysHoldTheValuesInOrder)
{
    // These values are exact in binary, so the floats can be compared as doubles without a
    // tolerance.
    const float values[] = {1.5f, -2.0f, 0.25f};
    const ScriptAtom made = keep(Factories::makeNumberArray(*player, values, 3));
    EXPECT_EQ(made.asObject()->kind(), ScriptObject::kArrayKind);
    EXPECT_EQ(elements(made), (std::vector<double>{1.5, -2.0, 0.25}));
    // A length of 0 still gives an array, an empty one, not undefined.
    EXPECT_TRUE(elements(keep(Factories::makeNumberArray(*player, values, 0))).empty());
}

TEST_F(OlderObjectFactoriesTest, BitmapDataObjectsTakeTheCoreOnTheGlobalClass)
{
    ScriptObject* classObject = installClass("display", "BitmapData");
    auto* core = new BitmapDataCore(*player, 4, 3, true, 0xff00ff00, false);
    // This count belongs to the test. It keeps the core alive when the object is torn down below,
    // where the count goes from 2 to 1, so the second half can use the same core.
    core->addBinding(nullptr);
    NativeCallInfo made = record();
    Factories::makeBitmapDataObject(made, core);
    ScriptObject* object = keep(made.result).asObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->kind(), Factories::kBitmapDataKind);
    EXPECT_EQ(Factories::bitmapDataOf(made.result), core);
    // The object is tied to the class in two ways: through its constructor member and through the
    // class's prototype. Both are checked because setting one does not imply the other.
    EXPECT_EQ(member(object, "constructor"), classObject);
    EXPECT_EQ(object->proto(), member(classObject, "prototype"));
    EXPECT_TRUE(core->reportsMemory());
    EXPECT_EQ(core->refCount(), 2);
    // The teardown is run by hand so that the drop in the count and the end of memory reporting
    // can be seen at once, without waiting for a collection.
    object->teardown();
    EXPECT_EQ(core->refCount(), 1) << "the object's count goes with it";
    EXPECT_FALSE(core->reportsMemory());

    // Without the class the object is never made and its count is dropped.
    ScriptObject* display = member(member(LegacyGlobalObject::current(*player), "zephyl"), "display");
    display->deleteVariable(player->internAtom("BitmapData"));
    // The refused call must give up this extra count itself, since no object exists to do it
    // later. Afterwards only the test's own count is left, so a caller that released again would
    // free the core early.
    core->addBinding(nullptr);
    NativeCallInfo refused = record();
    Factories::makeBitmapDataObject(refused, core);
    EXPECT_TRUE(refused.result.isUndefined());
    EXPECT_EQ(core->refCount(), 1);
    // Releases the count the test took at the start, the last one on the core.
    core->removeBinding(nullptr);
}

TEST_F(OlderObjectFactoriesTest, FilterObjectsHoldCopiesUnderTheirClass)
{
    ScriptObject* classObject = installClass("filters", "BlurFilter");
    // The list owns the filter appended to it, and the script object read from it has to hold a
    // different one.
    NodeList list;
    list.append(blur(3.0));
    const ScriptAtom read = keep(OlderFilterObjects::makeFilterArray(list, *player));
    ASSERT_EQ(read.asObject()->getLength(), 1);
    const ScriptAtom object = read.asObject()->getAt(0);
    // The same kind, 29, that a blur constructed by a script has, so the natives accept objects
    // from either source.
    EXPECT_EQ(object.asObject()->kind(), 29);
    EXPECT_EQ(member(object.asObject(), "constructor"), classObject);
    EXPECT_EQ(object.asObject()->proto(), member(classObject, "prototype"));

    BitmapFilter* copy = OlderFilterObjects::filterOf(object);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, list.head());
    // The change goes into the copy only. The list keeps 3, and the 9 serves below to show that
    // writing back takes the object's current value.
    copy->parameters().blurX = 9.0;
    EXPECT_EQ(list.head()->parameters().blurX, 3.0) << "the list keeps its own filter";

    // Written back, the list takes a copy of each filter object and skips
    // the rest.
    NodeList written;
    // The same object appears twice and yields two separate filters, since each element is copied.
    // The plain object between them carries no filter and is passed over, giving 2.
    OlderFilterObjects::fillFromScriptArray(array({object, ScriptAtom::fromObject(newObject()), object}), written);
    ASSERT_EQ(written.count(), 2);
    EXPECT_EQ(written.head()->parameters().blurX, 9.0);
    EXPECT_NE(written.head(), copy);
    // A value that is not an array empties the list instead of leaving the two filters in place.
    OlderFilterObjects::fillFromScriptArray(ScriptAtom::fromInt(1), written);
    EXPECT_TRUE(written.empty());
}

TEST_F(OlderObjectFactoriesTest, WithoutTheClassAFilterReadsAsAPlainObjectAndNoFiltersAsAnEmptyArray)
{
    NodeList list;
    // No filter class is installed in this test, so the array keeps its slot for the filter but
    // has nothing to build it from.
    list.append(blur(2.0));
    const ScriptAtom read = keep(OlderFilterObjects::makeFilterArray(list, *player));
    ASSERT_EQ(read.asObject()->getLength(), 1);
    ScriptObject* plain = read.asObject()->getAt(0).asObject();
    ASSERT_NE(plain, nullptr);
    // Kind 0 with no native data: the parameters are not kept, and writing this object back would
    // add no filter.
    EXPECT_EQ(plain->kind(), 0);
    EXPECT_EQ(plain->nativeData(), nullptr);

    const ScriptAtom none = keep(OlderFilterObjects::makeFilterArray(NodeList(), *player));
    EXPECT_EQ(none.asObject()->kind(), ScriptObject::kArrayKind);
    EXPECT_EQ(none.asObject()->getLength(), 0);
}

} // namespace
} // namespace coreplayer
