// Which nodes are drawn from a 3-D target: a node entering 3-D mode, and
// every node between it and a 3-D node above or below it; the matrix a
// top-level node answers in its target's sub-pixels; and the surface size
// a 3-D node's bounds ask for.

#include <gtest/gtest.h>

#include "player/core/PlayerFixture.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/display/Transform3D.h"
#include "player/render/cache/BitmapCacheTarget.h"

namespace coreplayer {
namespace {

class Targets3DTest : public PlayerFixture {
protected:
    SObject* node()
    {
        SObject* made = hold(SObject::create(player));
        made->setFlags(SObject::kVisible);
        return made;
    }
    // A child appended after parent's existing children.
    SObject* childOf(SObject* parent)
    {
        SObject* child = node();
        child->setParent(parent);
        if (SObject* first = parent->firstChild()) {
            SObject* last = first;
            while (last->nextSibling())
                last = last->nextSibling();
            last->setNextSibling(child);
        } else {
            parent->setFirstChild(child);
        }
        return child;
    }
    static void setZ(SObject* n, double z)
    {
        n->ensure3DTransform().setTranslation(Transform3D::kZ, z);
        n->transform3DChanged();
    }
    static MATRIX moved(float scale, int32_t tx, int32_t ty)
    {
        MATRIX m;
        MATRIX::setScaleFloat(m, scale, scale);
        m.tx = tx;
        m.ty = ty;
        return m;
    }
};

TEST_F(Targets3DTest, ADepthInsideAThreeDContainerGivesEveryNodeBetweenATarget)
{
    // root - container (3-D) - a - b - leaf, and a sibling of a beside it.
    SObject* root = node();
    SObject* container = childOf(root);
    SObject* a = childOf(container);
    SObject* aside = childOf(container);
    SObject* b = childOf(a);
    SObject* leaf = childOf(b);
    b->setMatrix(moved(2, 400, 600));
    leaf->setMatrix(moved(0.5f, 100, 200));

    setZ(container, 10);
    EXPECT_TRUE(container->has3DTarget());
    EXPECT_EQ(container->find3DAncestor(), nullptr);
    for (SObject* flat : {root, a, aside, b, leaf})
        EXPECT_FALSE(flat->has3DTarget());

    setZ(leaf, 50);
    EXPECT_EQ(leaf->find3DAncestor(), b);
    for (SObject* between : {a, b, leaf})
        EXPECT_TRUE(between->has3DTarget());
    for (SObject* outside : {root, aside})
        EXPECT_FALSE(outside->has3DTarget());

    // A node between keeps its flat matrix, now also its transform in depth.
    const Matrix4x4& depthOfB = b->transform3D()->matrix();
    EXPECT_FLOAT_EQ(depthOfB.m[0], 2);
    EXPECT_FLOAT_EQ(depthOfB.m[5], 2);
    EXPECT_FLOAT_EQ(depthOfB.m[10], 1);
    EXPECT_FLOAT_EQ(depthOfB.m[12], 400);
    EXPECT_FLOAT_EQ(depthOfB.m[13], 600);
    EXPECT_EQ(b->matrix().tx, 400);
    EXPECT_FLOAT_EQ(leaf->transform3D()->matrix().m[0], 0.5f);
    EXPECT_FLOAT_EQ(leaf->transform3D()->matrix().m[14], 50 * 20);

    // Back to the flat matrix: the node no longer asks for a 3-D drawing.
    leaf->leave3D();
    EXPECT_FALSE(leaf->has3DTarget());
    EXPECT_FALSE(leaf->aux().cacheTarget->cacheFlags() & RenderTarget::k3D);
}

TEST_F(Targets3DTest, ANodeEnteringDepthAboveThreeDNodesGivesThoseBetweenTargets)
{
    SObject* top = node();
    SObject* middle = childOf(top);
    SObject* deep = childOf(middle);
    SObject* other = childOf(top);
    setZ(deep, 5);
    EXPECT_FALSE(middle->has3DTarget());
    setZ(top, 1);
    EXPECT_TRUE(middle->has3DTarget());
    EXPECT_FALSE(other->has3DTarget());
}

TEST_F(Targets3DTest, ATopLevelNodeAnswersItsTransformInItsTargetsSubPixels)
{
    SObject* top = node();
    Matrix4x4 out;
    EXPECT_FALSE(top->get3DMatrix(out));
    top->setMatrix(moved(3, 100, 60));
    setZ(top, 7);
    top->getRenderTarget()->setAntialiasFactor(4);
    ASSERT_TRUE(top->get3DMatrix(out));
    const Matrix4x4& record = top->transform3D()->matrix();
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(out.m[i], i < 12 ? record.m[i] * 0.2f : record.m[i]) << i;
}

TEST_F(Targets3DTest, SurfaceSizesRoundUpAndMarkTheNodeOnlyWhenTheyChange)
{
    SObject* n = node();
    setZ(n, 1);
    BitmapCacheTarget* cache = n->aux().cacheTarget->bitmapCache();
    ASSERT_NE(cache, nullptr);
    cache->setAntialiasFactor(4);
    const struct {
        int32_t width, height, pixelsWide, pixelsHigh;
        bool marks;
    } cases[] = {
        {100, 8, 25, 2, true}, {101, 8, 26, 2, true}, {104, 5, 26, 2, false}, {1, 1, 1, 1, true},
    };
    for (const auto& c : cases) {
        n->clearFlags(SObject::kChanged | SObject::kDescendantChanged);
        n->setCachedSurfaceSize(SRECT{40, 40 + c.width, -4, -4 + c.height});
        EXPECT_EQ(cache->surfaceWidth(), c.pixelsWide) << c.width;
        EXPECT_EQ(cache->surfaceHeight(), c.pixelsHigh) << c.height;
        EXPECT_EQ(n->hasFlags(SObject::kChanged), c.marks) << c.width;
    }
}

} // namespace
} // namespace coreplayer
