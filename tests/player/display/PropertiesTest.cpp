/*
 * Sets properties on single display nodes and reads back what each setter did: scale and rotation,
 * size, blend mode, mask, bitmap caching and filters, with the colour transform arithmetic tested
 * on its own. Most tests get their node from nodeOfVersion, which ties it to a movie of a chosen
 * SWF version, because several setters act differently by version. They then compare getters, the
 * node's aux data and its flags. Since flags stay set once raised, a test clears kChanged before a
 * call that must be shown to raise it or leave it alone. Nothing is painted.
 */
#include <gtest/gtest.h>

#include "player/core/PlayerFixture.h"
#include "player/display/ColorTransformOps.h"
#include "player/display/RenderTarget.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/FilterList.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/player/display/RecordingRichEdit.h"
#include "tests/player/display/TestMatrices.h"
#include "tests/player/swf/TestMovieRoot.h"

namespace coreplayer {
namespace {

// Each nodeOfVersion call adds one root and one movie, so a test can mix nodes of several
// versions.
class PropertiesTest : public PlayerFixture {
protected:
    // A node whose timeline's movie has the version.
    SObject* nodeOfVersion(int32_t version)
    {
        // The movie is given a raw pointer to this root. Owning the root through a unique_ptr
        // keeps its address fixed when a later call makes the vector grow.
        roots.push_back(std::make_unique<test::TestMovieRoot>(version));
        ScriptPlayer* movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        movie->setRootObject(roots.back().get());
        movies.push_back(movie);
        SObject* node = hold(SObject::create(player));
        node->setThread(movie);
        // Scales are in per cent, so 100 is unscaled. The SWF 8 check and the negative text field
        // size below both count on this starting value.
        node->setScales(100, 100);
        return node;
    }
    void TearDown() override
    {
        // The roots are destroyed with the fixture object, after TearDown has run, so the movies
        // drop their pointers to them first.
        for (ScriptPlayer* movie : movies)
            movie->setRootObject(nullptr);
        PlayerFixture::TearDown();
    }

    std::vector<std::unique_ptr<test::TestMovieRoot>> roots;
    std::vector<ScriptPlayer*> movies;
};

TEST_F(PropertiesTest, Version9MatrixSetsScaleAndRotation)
{
    // The matrix 0, 1, -1, 0 keeps both axes at length 1, so the scales stay 100 and the turn
    // shows only as 90 degrees. A flipped y axis reads as a y scale of -100 with no rotation.
    struct Case {
        MATRIX matrix;
        double scaleX, scaleY, rotation;
    } cases[] = {
        {test::floatMatrix(1.5f, 0, 0, 1), 150, 100, 0},
        {test::floatMatrix(0, 1, -1, 0), 100, 100, 90},
        {test::floatMatrix(1, 0, 0, -1), 100, -100, 0},
    };
    for (const Case& c : cases) {
        SObject* node = nodeOfVersion(9);
        node->setMatrix(c.matrix);
        EXPECT_DOUBLE_EQ(node->scaleX(), c.scaleX);
        EXPECT_DOUBLE_EQ(node->scaleY(), c.scaleY);
        EXPECT_NEAR(node->rotation(), c.rotation, 1e-9);
    }
    SObject* older = nodeOfVersion(8);
    older->setMatrix(test::floatMatrix(1.5f, 0, 0, 1));
    EXPECT_EQ(older->scaleX(), 100) << "SWF 8 changes only the matrix";
    // The matrix did take the 1.5, so the unchanged scale above does not come from a refused call.
    EXPECT_FLOAT_EQ(older->matrix().fa(), 1.5f);
}

TEST_F(PropertiesTest, TransformCacheInBothForms)
{
    // These nodes get no timeline movie of their own; the version is set on the fixture's movie.
    // It decides the form the matrix ends up in, float from 8 on and fixed before, while the scale
    // and rotation read from it must agree in both.
    for (const int version : {6, 8}) {
        movie.version = version;
        SObject* node = hold(SObject::create(player));
        MATRIX m;
        // The angle is in 16.16 fixed point, so 90 << 16 is 90 degrees.
        MATRIX::setRotationFixed(90 << 16, m);
        node->setMatrixField(m);
        node->updateTransformCache();
        EXPECT_NEAR(node->scaleX(), 100, 0.5) << "version " << version;
        EXPECT_NEAR(node->rotation(), 90, 0.01) << "version " << version;
        EXPECT_EQ(node->matrix().form, version >= 8 ? MATRIX::kFloat : MATRIX::kFixed);
    }
}

TEST_F(PropertiesTest, WidthScalesAgainstTheUnscaledBounds)
{
    movie.version = 8;
    SCharacter shape;
    shape.kind = SCharacter::kShape;
    // The order is xmin, xmax, ymin, ymax in twentieths of a pixel, so the shape is 50 by 30
    // pixels.
    shape.bounds = shape.edgeBounds = SRECT{0, 1000, 0, 600};
    SObject* node = nodeOfVersion(7);
    node->setCharacter(&shape);
    MATRIX identity;
    MATRIX::setIdentity(identity, player);
    node->setMatrixField(identity);
    node->updateTransformCache();
    node->clearFlags(SObject::kChanged);
    // A width of 100 pixels is 2000 units against the unscaled 1000, which gives 200 per cent. The
    // y scale must not follow.
    node->setTransformProperty(SObject::kWidthProperty, 100);
    EXPECT_NEAR(node->scaleX(), 200, 0.01);
    EXPECT_NEAR(node->scaleY(), 100, 0.01);
    EXPECT_TRUE(node->hasFlags(SObject::kChanged));
    node->clearFlags(SObject::kChanged);
    node->setTransformProperty(SObject::kWidthProperty, 100);
    EXPECT_FALSE(node->hasFlags(SObject::kChanged)) << "the same width marks nothing";
    // The shape is a local and the node outlives it, so the node lets go of it before the test
    // returns.
    node->setCharacter(nullptr);
}

TEST_F(PropertiesTest, TextFieldsAreSizedByTheirBox)
{
    movie.version = 8;
    SCharacter text;
    text.kind = SCharacter::kEditText;
    test::RecordingRichEdit field(SRECT{100, 300, 40, 80});
    SObject* node = nodeOfVersion(8);
    node->setCharacter(&text);
    node->setTextField(&field);
    const MATRIX placed = test::floatMatrix(2, 0, 0, 2);
    // This sets the matrix alone: the cached scales stay at 100 while the matrix scales by 2. The
    // last check depends on that difference.
    node->setMatrixField(placed);
    // Sizes are in pixels and the box in twentieths. A width of 12.5 is 250 units, so xmax is 100
    // + 250 = 350; a height of 7.07 is 141.4, kept as 141, so ymax is 40 + 141 = 181. The layouts
    // column is a running total, so the repeated height leaves it at 2.
    struct Case {
        int32_t index;
        double value;
        SRECT box;
        int layouts;
        bool changed;
    } cases[] = {
        {SObject::kWidthProperty, 12.5, {100, 350, 40, 80}, 1, true},
        {SObject::kHeightProperty, 7.07, {100, 350, 40, 181}, 2, true},
        {SObject::kHeightProperty, 7.07, {100, 350, 40, 181}, 2, false},
    };
    for (const Case& c : cases) {
        node->clearFlags(SObject::kChanged);
        node->setTransformProperty(c.index, c.value);
        EXPECT_TRUE(SRECT::nearlyEqual(field.box(), c.box, 0)) << c.index << " " << c.value;
        EXPECT_EQ(field.layouts, c.layouts) << c.index << " " << c.value;
        EXPECT_EQ(node->hasFlags(SObject::kChanged), c.changed) << c.index << " " << c.value;
    }
    EXPECT_FLOAT_EQ(node->matrix().fa(), 2) << "a size never touches the matrix";
    node->setTransformProperty(SObject::kWidthProperty, -1);
    EXPECT_TRUE(SRECT::nearlyEqual(field.box(), SRECT{100, 350, 40, 181}, 0));
    EXPECT_FLOAT_EQ(node->matrix().fa(), 1) << "a negative size rebuilds the matrix from the cache alone";
    node->setTextField(nullptr);
    node->setCharacter(nullptr);
}

TEST_F(PropertiesTest, ColourTransformsClampTheirChannels)
{
    // A multiplier of 256 means 1. Red starts at 10: an offset of 300 makes 310, held to 255,
    // while -256 with an offset of 40 makes -10 + 40 = 30. Clamping before the offset was added
    // would give 40 instead.
    struct Case {
        const char* what;
        ColorTransform transform;
        ChannelColor expected;
    } cases[] = {
        {"identity", ColorTransform{}, ChannelColor{30, 20, 10, 200}},
        {"red offset 300", ColorTransform{0, {256, 0}, {256, 300}, {256, 0}, {256, 0}}, ChannelColor{30, 20, 255, 200}},
        {"multiplier -256", ColorTransform{0, {-256, 0}, {-256, 0}, {-256, 0}, {-256, 0}}, ChannelColor{0, 0, 0, 0}},
        {"multiplier -256 lifted", ColorTransform{0, {256, 0}, {-256, 40}, {256, 0}, {256, 0}}, ChannelColor{30, 20, 30, 200}},
    };
    // Each case is copied because computeFlags writes into the transform. It runs before apply, as
    // the cases are all built with flags of 0.
    for (Case c : cases) {
        ColorTransformOps::computeFlags(c.transform);
        ChannelColor color{30, 20, 10, 200};
        ColorTransformOps::apply(c.transform, &color, 1);
        EXPECT_EQ(color.red, c.expected.red) << c.what;
        EXPECT_EQ(color.green, c.expected.green) << c.what;
        EXPECT_EQ(color.blue, c.expected.blue) << c.what;
        EXPECT_EQ(color.alpha, c.expected.alpha) << c.what;
    }
    ColorTransform t{0, {256, 0}, {256, 0}, {256, 0}, {256, 5}};
    ColorTransformOps::computeFlags(t);
    // An offset other than 0 gives the value 2 and a multiplier other than 256 adds 1, so the
    // alpha offset alone makes 2 and the changed red multiplier then makes 3.
    EXPECT_EQ(t.flags, 2);
    t.red.multiplier = 100;
    ColorTransformOps::computeFlags(t);
    EXPECT_EQ(t.flags, 3);
}

TEST_F(PropertiesTest, BlendModesByNumberAndName)
{
    SObject* node = nodeOfVersion(9);
    // Both numbers lie just outside the accepted range, and a refused number leaves the node at
    // its initial mode 1.
    EXPECT_FALSE(node->setBlendModeNumber(16));
    EXPECT_FALSE(node->setBlendModeNumber(0));
    EXPECT_EQ(node->aux().blendMode, 1);
    // The fraction is dropped, so 15.7 is taken as 15.
    EXPECT_TRUE(node->setBlendModeNumber(15.7));
    const char* name = nullptr;
    EXPECT_TRUE(node->blendModeName(6, name));
    EXPECT_STREQ(name, "");
    EXPECT_FALSE(node->blendModeName(5, name)) << "older callers read nothing for code 15";
    // The name reaches code 0, which the number setter refused above. That code has no name to
    // read back, even for version 9.
    EXPECT_TRUE(node->setBlendModeName("opaque"));
    EXPECT_EQ(node->aux().blendMode, 0);
    EXPECT_FALSE(node->blendModeName(9, name));
    EXPECT_TRUE(node->setBlendModeName("multiply"));
    EXPECT_TRUE(node->blendModeName(9, name));
    EXPECT_STREQ(name, "multiply");
    EXPECT_FALSE(node->setBlendModeName("sparkle"));
    EXPECT_TRUE(node->hasFlags(SObject::kScriptControlled));
}

TEST_F(PropertiesTest, MaskingWithItselfFailsAndAMaskMovesBetweenNodes)
{
    SObject* first = hold(SObject::create(player));
    SObject* second = hold(SObject::create(player));
    SObject* mask = hold(SObject::create(player));
    EXPECT_FALSE(first->setMask(first));
    EXPECT_TRUE(first->setMask(mask));
    EXPECT_EQ(first->mask(), mask);
    // The link runs both ways through the same getter, so kIsMask is what tells the mask from the
    // node it masks.
    EXPECT_EQ(mask->mask(), first);
    EXPECT_TRUE(mask->hasFlags(SObject::kIsMask));
    // Only the second node is called, yet the first must lose its link and be marked, or it would
    // go on pointing at a mask that now belongs elsewhere.
    EXPECT_TRUE(second->setMask(mask));
    EXPECT_EQ(second->mask(), mask);
    EXPECT_EQ(mask->mask(), second);
    EXPECT_EQ(first->mask(), nullptr) << "the mask was taken from the first node";
    EXPECT_TRUE(first->hasFlags(SObject::kMaskRelationChanged));
}

TEST_F(PropertiesTest, CacheAsBitmapMatrixIsKeptAsACopy)
{
    SObject* node = hold(SObject::create(player));
    MATRIX m = test::floatMatrix(2, 0, 0, 2);
    node->setCacheAsBitmapMatrix(&m);
    ASSERT_NE(node->aux().cacheAsBitmapMatrix, nullptr);
    EXPECT_FLOAT_EQ(node->aux().cacheAsBitmapMatrix->fa(), 2);
    node->setCacheAsBitmapMatrix(nullptr);
    EXPECT_EQ(node->aux().cacheAsBitmapMatrix, nullptr);
}

TEST_F(PropertiesTest, CacheAsBitmapPropertyMakesACacheAndMarksOnlyChanges)
{
    struct Case {
        int32_t version;
        bool scriptControlled;
    };
    // The setter puts the SWF 9 node under script control even when the value stays the same; the
    // SWF 8 node is left as it was.
    for (const Case c : {Case{8, false}, Case{9, true}}) {
        SObject* node = nodeOfVersion(c.version);
        EXPECT_FALSE(node->cacheAsBitmapProperty());
        node->setCacheAsBitmapProperty(false);
        ASSERT_NE(node->aux().cacheTarget, nullptr) << "a cache even when turned off";
        EXPECT_FALSE(node->hasFlags(SObject::kChanged)) << "nothing changed";
        EXPECT_EQ(node->hasFlags(SObject::kScriptControlled), c.scriptControlled) << "version " << c.version;
        // The redraw mark is cleared by hand, so that the repeated false can be seen not to raise
        // it again.
        node->aux().cacheTarget->setRedraw(false);
        node->setCacheAsBitmapProperty(false);
        EXPECT_FALSE(node->aux().cacheTarget->needsRedraw());
        node->setCacheAsBitmapProperty(true);
        EXPECT_TRUE(node->cacheAsBitmapProperty());
        EXPECT_TRUE(node->hasFlags(SObject::kChanged));
        EXPECT_TRUE(node->aux().cacheTarget->needsRedraw());
        node->setCacheAsBitmapProperty(false);
        // The caching flag was just turned off, so the property can read true only because of the
        // filter flag.
        node->aux().cacheTarget->setCacheFlags(RenderTarget::kFilters);
        EXPECT_TRUE(node->cacheAsBitmapProperty()) << "filters cache too";
    }
}

TEST_F(PropertiesTest, OnlyTurningCachingOnPutsCachesInUse)
{
    SObject* node = nodeOfVersion(8);
    // Turning caching off still makes a cache for the node, but the player-wide flag must not
    // follow from that alone.
    node->setCacheAsBitmapProperty(false);
    EXPECT_FALSE(player->gpu().cachesInUse);
    node->setCacheAsBitmapProperty(true);
    EXPECT_TRUE(player->gpu().cachesInUse);
}

TEST_F(PropertiesTest, FiltersPropertyKeepsTheListOnTheNodesCache)
{
    const uint8_t blur[] = {FilterList::kBlur, 0, 0, 4, 0, 0, 0, 4, 0, 0x20};
    const FilterList one(blur, sizeof blur, 1);
    struct Case {
        int32_t version;
        bool scriptControlled;
    };
    for (const Case c : {Case{8, false}, Case{9, true}}) {
        SObject* node = nodeOfVersion(c.version);
        EXPECT_TRUE(node->filtersProperty().empty()) << "no cache, no filters";
        EXPECT_EQ(node->aux().cacheTarget, nullptr) << "reading makes no cache";
        node->setFiltersProperty(one);
        RenderTarget* cache = node->aux().cacheTarget;
        ASSERT_NE(cache, nullptr);
        EXPECT_TRUE(node->filtersProperty() == one);
        EXPECT_EQ(cache->cacheFlags(), uint32_t(RenderTarget::kFilters));
        EXPECT_TRUE(cache->filtersChanged());
        EXPECT_TRUE(node->cacheAsBitmapProperty());
        EXPECT_TRUE(node->hasFlags(SObject::kChanged));
        // The flag belongs to the player, which both passes share: the first pass raises it and
        // the second finds it raised.
        EXPECT_TRUE(player->gpu().cachesInUse);
        EXPECT_EQ(node->hasFlags(SObject::kScriptControlled), c.scriptControlled) << "version " << c.version;
        // The caching flag is added beside the filter flag, so that emptying the list can be seen
        // to remove just one of them. The redraw mark is cleared next for the same reason.
        cache->setCacheFlags(cache->cacheFlags() | RenderTarget::kCacheAsBitmap);
        cache->setRedraw(false);
        node->setFiltersProperty(FilterList());
        EXPECT_TRUE(node->filtersProperty().empty());
        EXPECT_EQ(cache->cacheFlags(), uint32_t(RenderTarget::kCacheAsBitmap)) << "only the filter flag goes";
        EXPECT_TRUE(cache->needsRedraw());
    }
}

} // namespace
} // namespace coreplayer
