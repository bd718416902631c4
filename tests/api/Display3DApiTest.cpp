// Display objects in depth as script sees them: which writes put an object
// into 3-D mode and what its properties then read, the Matrix3D live on it
// in both directions, Transform's rules for entering and leaving 3-D mode
// and its errors, relative matrices and the projections of roots.

#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/geom/Matrix3DObject.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/display/PerspectiveProjection.h"
#include "player/display/SObject.h"
#include "player/display/Transform3D.h"
#include "player/swf/ChildRemoval.h"
#include "gmock/gmock.h"
#include "tests/api/BlockMovieFixture.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// The player's root movie, whose version the Transform's null matrix rule
// reads.
class DepthTestRoot : public RootMovieInfo {
public:
    int32_t swfVersion() const override { return version; }
    bool namesUndefinedAsText() const override { return true; }
    int32_t version = 10;
};

class Display3DApiTest : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        BlockMovieFixture::SetUp();
        start();
    }
    void start()
    {
        root.version = movieVersion;
        player->setRootMovie(&root);
        loadMovie("");
        scope.emplace(core, env()->codeContext());
    }
    void TearDown() override
    {
        scope.reset();
        player->setRootMovie(nullptr);
        BlockMovieFixture::TearDown();
    }

    Atom number(double value) { return core->atomFromDouble(value); }
    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments = {})
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        Atom argv[6] = {classObject->toAtom()};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return classObject->construct(argc, argv);
    }
    Atom sprite() { return construct(classes::zephyl_display_Sprite); }
    Atom vec(double x, double y, double z) { return construct(classes::zephyl_geom_Vector3D, {number(x), number(y), number(z)}); }
    void set(Atom object, const char* name, Atom value) { toplevel->setPublicProperty(object, core->internCString(name), value); }
    double num(Atom object, const char* name) { return core->convertToNumber(get(object, name)); }
    static SObject* nodeOf(Atom object) { return static_cast<DisplayObjectObject*>(razuvez::atomObject(object))->displayNode(); }
    static Matrix3DObject* matrixOf(Atom value) { return static_cast<Matrix3DObject*>(razuvez::atomObject(value)); }
    std::string raisedBy(const std::function<void()>& body)
    {
        return outcome([&] {
            body();
            return razuvez::undefinedAtom;
        });
    }

    const test::DeclaredBlock block;
    DepthTestRoot root;
    std::optional<CodeContextScope> scope;
};

TEST_F(Display3DApiTest, EachDepthWriteEntersThreeDModeOnce)
{
    for (const char* property : {"z", "rotationX", "rotationY", "rotationZ", "scaleZ"}) {
        SCOPED_TRACE(property);
        const Atom object = sprite();
        set(object, "x", number(10));
        EXPECT_EQ(num(object, "scaleZ"), 1);
        EXPECT_FALSE(nodeOf(object)->is3D());
        set(object, property, number(2));
        ASSERT_TRUE(nodeOf(object)->is3D());
        const Transform3D* record = nodeOf(object)->transform3D();
        set(object, property, number(3));
        EXPECT_EQ(nodeOf(object)->transform3D(), record);
        EXPECT_NEAR(num(object, property), 3, 1e-5);
        // The flat position carried over; the flat matrix reads null.
        EXPECT_EQ(num(object, "x"), 10);
        EXPECT_EQ(text(get(get(object, "transform"), "matrix")), "null");
    }
}

TEST_F(Display3DApiTest, ThreeDPropertiesReadTheTransformInDepth)
{
    const Atom object = sprite();
    set(object, "rotationX", number(30));
    set(object, "rotation", number(45));
    EXPECT_NEAR(num(object, "rotationZ"), 45, 1e-4);
    EXPECT_NEAR(num(object, "rotationX"), 30, 1e-4);
    set(object, "z", number(12.5));
    EXPECT_EQ(nodeOf(object)->transform3D()->matrix().m[14], 250);
    set(object, "z", number(NAN));
    EXPECT_EQ(num(object, "z"), 0);

    set(object, "scaleX", number(2));
    EXPECT_NEAR(num(object, "scaleX"), 2, 1e-6);
    for (double tiny : {0.0, 1e-40, -1e-40}) {
        set(object, "scaleY", number(tiny));
        EXPECT_FLOAT_EQ(float(num(object, "scaleY")), 1.175494351e-36f) << tiny;
    }
    set(object, "scaleZ", number(NAN));
    EXPECT_FLOAT_EQ(float(num(object, "scaleZ")), 1.175494351e-36f);

    // Tiny scales survive a push through the live matrix and a rebuild from
    // the decomposition: the block is small, not singular.
    const Atom flat = sprite();
    set(flat, "z", number(0));
    set(flat, "scaleX", number(0));
    set(flat, "scaleY", number(0));
    call(get(get(flat, "transform"), "matrix3D"), "appendTranslation", {number(1), number(0), number(0)});
    set(flat, "rotationZ", number(10));
    EXPECT_FLOAT_EQ(float(num(flat, "scaleX")), 1.175494351e-36f);
    EXPECT_FLOAT_EQ(float(num(flat, "scaleY")), 1.175494351e-36f);
    EXPECT_NEAR(num(flat, "rotationZ"), 10, 1e-4);
    EXPECT_LT(std::fabs(nodeOf(flat)->transform3D()->matrix().m[0]), 1e-35f);
}

TEST_F(Display3DApiTest, SizesRescaleAlongTheirAxisInThreeDMode)
{
    const Atom object = sprite();
    const Atom graphics = get(object, "graphics");
    call(graphics, "beginFill", {razuvez::intAtom(0)});
    call(graphics, "drawRect", {number(0), number(0), number(50), number(20)});
    set(object, "scaleY", number(3));
    set(object, "rotationX", number(0));
    set(object, "width", number(100));
    EXPECT_NEAR(num(object, "scaleX"), 2, 1e-6);
    EXPECT_NEAR(num(object, "scaleY"), 3, 1e-6);
    set(object, "height", number(10));
    EXPECT_NEAR(num(object, "scaleY"), 0.5, 1e-6);
    EXPECT_NEAR(num(object, "width"), 100, 0.05);
    // Nothing to measure: the scale becomes the smallest one.
    const Atom empty = sprite();
    set(empty, "z", number(0));
    set(empty, "width", number(10));
    EXPECT_FLOAT_EQ(float(num(empty, "scaleX")), 1.175494351e-36f);
}

TEST_F(Display3DApiTest, TheLiveMatrixFollowsEveryWriteBothWays)
{
    const Atom object = sprite();
    set(object, "x", number(5));
    const Atom transform = get(object, "transform");
    EXPECT_EQ(text(get(transform, "matrix3D")), "null");
    set(object, "z", number(1));
    const Atom live = get(transform, "matrix3D");
    ASSERT_FALSE(razuvez::isNullOrUndefined(live));
    EXPECT_EQ(get(get(object, "transform"), "matrix3D"), live);
    EXPECT_EQ(matrixOf(live)->rawData()[12], 5);

    // The matrix moves its object, in twips.
    call(live, "appendTranslation", {number(10), number(0), number(0)});
    EXPECT_EQ(nodeOf(object)->transform3D()->matrix().m[12], 300);
    EXPECT_EQ(num(object, "x"), 15);
    EXPECT_EQ(nodeOf(object)->matrix().tx, 300);

    // And a property write reaches the matrix.
    set(object, "y", number(7));
    EXPECT_EQ(matrixOf(live)->rawData()[13], 7);

    // copyToMatrix3D into a live matrix moves its object too.
    const Atom moved = construct(classes::zephyl_geom_Matrix3D);
    call(moved, "appendTranslation", {number(1), number(2), number(3)});
    call(moved, "copyToMatrix3D", {live});
    EXPECT_EQ(num(object, "z"), 3);

    // A singular raw matrix is refused by a live matrix and the elements kept.
    auto* numberClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kNumberClassId));
    auto* zeros = razuvez::VectorClass::of(toplevel)->newVector(numberClass, 16);
    EXPECT_THAT(raisedBy([&] { set(live, "rawData", zeros->toAtom()); }), testing::HasSubstr("Error #2188"));
    EXPECT_EQ(matrixOf(live)->rawData()[14], 3);
}

// Only a zero determinant is refused; a NaN one is not zero, so NaN
// elements go live. The flat matrix then places the object at 0 and a
// finite matrix brings it back.
TEST_F(Display3DApiTest, ANaNRawMatrixGoesLiveAndAFiniteOneBringsTheObjectBack)
{
    const Atom object = sprite();
    set(object, "z", number(1));
    const Atom live = get(get(object, "transform"), "matrix3D");
    auto* numberClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kNumberClassId));
    auto* data = static_cast<razuvez::DoubleVectorObject*>(razuvez::VectorClass::of(toplevel)->newVector(numberClass, 16));
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1};
    for (uint32_t i = 0; i < 16; ++i)
        razuvez::DoubleVectorObject::setAt(data, i, identity[i]);
    razuvez::DoubleVectorObject::setAt(data, 0, NAN);
    razuvez::DoubleVectorObject::setAt(data, 12, NAN);
    EXPECT_EQ(raisedBy([&] { set(live, "rawData", data->toAtom()); }), "undefined");
    EXPECT_TRUE(std::isnan(matrixOf(live)->rawData()[0]));
    EXPECT_TRUE(std::isnan(nodeOf(object)->transform3D()->matrix().m[0]));
    EXPECT_EQ(nodeOf(object)->matrix().tx, 0);
    EXPECT_TRUE(std::isnan(num(live, "determinant")));

    razuvez::DoubleVectorObject::setAt(data, 0, 1);
    razuvez::DoubleVectorObject::setAt(data, 12, 7);
    set(live, "rawData", data->toAtom());
    EXPECT_EQ(num(object, "x"), 7);
    EXPECT_EQ(nodeOf(object)->matrix().tx, 140);
    EXPECT_NEAR(num(object, "scaleX"), 1, 1e-6);
}

TEST_F(Display3DApiTest, TransformEntersAndLeavesThreeDModeAndRefusesSharedMatrices)
{
    const Atom first = sprite();
    const Atom second = sprite();
    const Atom m = construct(classes::zephyl_geom_Matrix3D);
    call(m, "appendTranslation", {number(4), number(0), number(0)});
    set(get(first, "transform"), "matrix3D", m);
    EXPECT_TRUE(nodeOf(first)->is3D());
    EXPECT_EQ(num(first, "x"), 4);
    // Again on its own object nothing happens; on another it is refused.
    set(get(first, "transform"), "matrix3D", m);
    EXPECT_THAT(raisedBy([&] { set(get(second, "transform"), "matrix3D", m); }), testing::HasSubstr("Error #2189"));
    EXPECT_FALSE(nodeOf(second)->is3D());
    const Atom singular = construct(classes::zephyl_geom_Matrix3D);
    call(singular, "appendScale", {number(1), number(1), number(1)});
    auto* numberClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kNumberClassId));
    set(singular, "rawData", razuvez::VectorClass::of(toplevel)->newVector(numberClass, 16)->toAtom());
    EXPECT_THAT(raisedBy([&] { set(get(second, "transform"), "matrix3D", singular); }),
                testing::HasSubstr("Error #2188"));

    // Null returns to the flat matrix, the unlinked matrix keeping its values.
    set(get(first, "transform"), "matrix3D", razuvez::nullObjectAtom);
    EXPECT_FALSE(nodeOf(first)->is3D());
    EXPECT_EQ(text(get(get(get(first, "transform"), "matrix"), "tx")), "4");
    EXPECT_EQ(matrixOf(m)->displayObject(), nullptr);
    set(get(second, "transform"), "matrix3D", m);
    EXPECT_TRUE(nodeOf(second)->is3D());
    // On a flat object null changes nothing.
    set(get(first, "transform"), "matrix3D", razuvez::nullObjectAtom);
    EXPECT_FALSE(nodeOf(first)->is3D());

    // A flat matrix takes a 3-D object back; from version 10 null enters.
    set(get(second, "transform"), "matrix", construct(classes::zephyl_geom_Matrix));
    EXPECT_FALSE(nodeOf(second)->is3D());
    set(get(second, "transform"), "matrix", razuvez::nullObjectAtom);
    EXPECT_TRUE(nodeOf(second)->is3D());
    EXPECT_EQ(text(get(get(second, "transform"), "concatenatedMatrix")), "null");
}

// The link between a node and its live matrix: the matrix names the node
// weakly, the node keeps the matrix.
TEST_F(Display3DApiTest, TheLinkOutlivesNeitherItsNodeNorItsMatrix)
{
    // The node destroyed while script holds its matrix.
    {
        const Atom destroyed = sprite();
        set(destroyed, "z", number(1));
        const Atom orphan = get(get(destroyed, "transform"), "matrix3D");
        nodeOf(destroyed)->destroy();
        EXPECT_EQ(matrixOf(orphan)->displayObject(), nullptr);
        call(orphan, "appendTranslation", {number(2), number(0), number(0)});
        EXPECT_EQ(matrixOf(orphan)->rawData()[12], 2);
        const Atom adopter = sprite();
        set(get(adopter, "transform"), "matrix3D", orphan);
        EXPECT_EQ(num(adopter, "x"), 2);
    }

    // The node collected while script holds its matrix: the matrix moves
    // nothing and may then go live on another object.
    Atom held = razuvez::undefinedAtom;
    TVgc::GCRoot heldRoot(gc, &held, sizeof held);
    {
        const Atom doomed = sprite();
        set(doomed, "x", number(3));
        set(doomed, "z", number(1));
        held = get(get(doomed, "transform"), "matrix3D");
    }
    collectNow();
    ASSERT_EQ(matrixOf(held)->displayObject(), nullptr);
    call(held, "appendTranslation", {number(1), number(0), number(0)});
    EXPECT_EQ(matrixOf(held)->rawData()[12], 4);
    const Atom second = sprite();
    TVgc::GCRoot secondRoot(gc, const_cast<Atom*>(&second), sizeof second);
    set(get(second, "transform"), "matrix3D", held);
    EXPECT_EQ(num(second, "x"), 4);
    EXPECT_EQ(matrixOf(held)->displayObject(), nodeOf(second));

    // Script dropping its last reference: the node keeps its live matrix.
    held = razuvez::undefinedAtom;
    const void* kept = nodeOf(second)->boundMatrix3D();
    collectNow();
    const Atom again = get(get(second, "transform"), "matrix3D");
    EXPECT_EQ(static_cast<const void*>(static_cast<TVgc::RCObject*>(matrixOf(again))), kept);
    call(again, "appendTranslation", {number(1), number(0), number(0)});
    EXPECT_EQ(num(second, "x"), 5);
}

// The node leaving depth behind the script's back unlinks both sides: its
// old matrix is not handed out again as a live one.
TEST_F(Display3DApiTest, APushToAFlatNodeUnlinksBothSides)
{
    const Atom object = sprite();
    set(object, "z", number(1));
    const Atom live = get(get(object, "transform"), "matrix3D");
    nodeOf(object)->leave3D();
    call(live, "appendTranslation", {number(1), number(0), number(0)});
    EXPECT_EQ(matrixOf(live)->displayObject(), nullptr);
    EXPECT_EQ(nodeOf(object)->boundMatrix3D(), nullptr);
    EXPECT_EQ(text(get(get(object, "transform"), "matrix3D")), "null");
    set(object, "z", number(2));
    const Atom fresh = get(get(object, "transform"), "matrix3D");
    EXPECT_NE(fresh, live);
    EXPECT_EQ(matrixOf(fresh)->rawData()[14], 2);
}

TEST_F(Display3DApiTest, RelativeMatricesAndCoordinatesNeedThreeDMode)
{
    const Atom parent = sprite();
    const Atom child = sprite();
    call(parent, "addChild", {child});
    set(parent, "x", number(100));
    const Atom transform = get(child, "transform");
    EXPECT_EQ(text(call(transform, "getRelativeMatrix3D", {parent})), "null");
    EXPECT_THAT(raisedBy([&] { call(child, "globalToLocal3D", {construct(classes::zephyl_geom_Point)}); }),
                testing::HasSubstr("Error #2004"));

    set(child, "z", number(50));
    set(child, "x", number(10));
    const Atom relative = call(transform, "getRelativeMatrix3D", {parent});
    EXPECT_NEAR(matrixOf(relative)->rawData()[12], 10, 1e-4);
    EXPECT_NEAR(matrixOf(relative)->rawData()[14], 50, 1e-4);
    const Atom local = call(child, "globalToLocal3D", {construct(classes::zephyl_geom_Point, {number(115), number(0)})});
    EXPECT_EQ(num(local, "x"), 5);
    EXPECT_EQ(num(local, "w"), 1);
}

TEST_F(Display3DApiTest, LocalPointsProjectThroughTheNearestProjection)
{
    const Atom parent = sprite();
    const Atom child = sprite();
    call(parent, "addChild", {child});
    set(child, "z", number(0));
    // No projection on the way up: nothing to follow.
    EXPECT_EQ(text(call(child, "local3DToGlobal", {vec(10, 0, 0)})), "(x=0, y=0)");
    set(get(parent, "transform"), "perspectiveProjection", construct(classes::zephyl_geom_PerspectiveProjection));
    // On the screen plane a point stays; at the focal length behind it, it
    // halves its distance to the projection centre (250, 250).
    const Atom onScreen = call(child, "local3DToGlobal", {vec(100, 50, 0)});
    EXPECT_NEAR(num(onScreen, "x"), 100, 1e-4);
    EXPECT_NEAR(num(onScreen, "y"), 50, 1e-4);
    const double focal = 250 / std::tan(27.5 * M_PI / 180);
    const Atom far = call(child, "local3DToGlobal", {vec(350, 250, focal)});
    EXPECT_NEAR(num(far, "x"), 300, 1e-3);
    EXPECT_NEAR(num(far, "y"), 250, 1e-3);
    set(child, "x", number(20));
    EXPECT_NEAR(num(call(child, "local3DToGlobal", {vec(100, 50, 0)}), "x"), 120, 1e-4);
}

TEST_F(Display3DApiTest, BoundsInAnotherSpaceAreTheProjectedCorners)
{
    const Atom parent = sprite();
    const Atom child = sprite();
    call(parent, "addChild", {child});
    const Atom graphics = get(child, "graphics");
    call(graphics, "beginFill", {razuvez::intAtom(0)});
    call(graphics, "drawRect", {number(0), number(0), number(100), number(100)});
    set(get(parent, "transform"), "perspectiveProjection", construct(classes::zephyl_geom_PerspectiveProjection));
    set(child, "x", number(250));
    set(child, "y", number(250));
    set(child, "z", number(250 / std::tan(27.5 * M_PI / 180)));
    // At the focal length behind the screen, half the size, from the centre.
    const Atom bounds = call(child, "getBounds", {parent});
    EXPECT_NEAR(num(bounds, "x"), 250, 0.05);
    EXPECT_NEAR(num(bounds, "width"), 50, 0.1);
    EXPECT_NEAR(num(bounds, "height"), 50, 0.1);
    // In its own space the content alone.
    EXPECT_EQ(num(call(child, "getBounds", {child}), "width"), 100);
    // Points hit where the object is seen.
    EXPECT_EQ(call(child, "hitTestPoint", {number(260), number(260)}), razuvez::trueAtom);
    EXPECT_EQ(call(child, "hitTestPoint", {number(320), number(320)}), razuvez::falseAtom);
}

TEST_F(Display3DApiTest, OnlyAMoviesRootHasAProjectionOfItsOwnUntilGivenOne)
{
    const Atom child = sprite();
    EXPECT_EQ(text(get(get(child, "transform"), "perspectiveProjection")), "null");

    // Given one, the object keeps a copy of its own, which its Transform edits.
    const Atom given = construct(classes::zephyl_geom_PerspectiveProjection);
    set(given, "fieldOfView", number(90));
    set(get(child, "transform"), "perspectiveProjection", given);
    ASSERT_NE(nodeOf(child)->perspective(), nullptr);
    const Atom linked = get(get(child, "transform"), "perspectiveProjection");
    EXPECT_NEAR(num(linked, "fieldOfView"), 90, 1e-9);
    set(linked, "fieldOfView", number(60));
    EXPECT_NEAR(nodeOf(child)->perspective()->fieldOfView(), M_PI / 3, 1e-12);
    set(get(child, "transform"), "perspectiveProjection", razuvez::nullObjectAtom);
    EXPECT_EQ(nodeOf(child)->perspective(), nullptr);
    // Unlinked, it answers the node's last values.
    EXPECT_NEAR(num(linked, "fieldOfView"), 60, 1e-9);
}

// The root of a loaded movie sees its 3-D content through a projection over
// its stage (550 × 400 pixels): centred, 55 degrees across its width.
TEST_F(Display3DApiTest, ARootsProjectionIsMadeFromItsStageSize)
{
    SObject* root = movie->displayNode();
    ASSERT_NE(root, nullptr);
    root->createDefaultPerspective();
    const PerspectiveProjection* own = root->perspective();
    ASSERT_NE(own, nullptr);
    const int32_t factor = int32_t(own->antialiasFactor());
    EXPECT_FLOAT_EQ(own->centerX(), 275);
    EXPECT_FLOAT_EQ(own->centerY(), 200);
    EXPECT_FLOAT_EQ(own->deviceCenterX(), 275.0f * factor);
    EXPECT_EQ(own->halfWidth(), 275 * factor);
    EXPECT_EQ(own->halfHeight(), 200 * factor);
    EXPECT_NEAR(own->fieldOfView(), 55 * M_PI / 180, 1e-12);
    EXPECT_NEAR(own->focalLength() / factor, 275 / std::tan(27.5 * M_PI / 180), 1e-3);
}

class Display3DVersion9ApiTest : public Display3DApiTest {
protected:
    void SetUp() override
    {
        BlockMovieFixture::SetUp();
        movieVersion = 9;
        start();
    }
};

TEST_F(Display3DVersion9ApiTest, ANullMatrixIsRefusedBeforeVersion10)
{
    const Atom object = sprite();
    EXPECT_THAT(raisedBy([&] { set(get(object, "transform"), "matrix", razuvez::nullObjectAtom); }),
                testing::HasSubstr("Error #2007"));
    EXPECT_FALSE(nodeOf(object)->is3D());
}

} // namespace
} // namespace coreplayer::api
