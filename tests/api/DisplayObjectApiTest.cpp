// DisplayObject as script sees it: the classes that cannot be made, the
// geometry through the player's property model, names, relations and
// stored values.

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "api/display/DisplayObjectObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/api/SandboxedTreeFixture.h"

namespace coreplayer::api {
namespace {

// Written to x that is already 0 it must leave the translation and the change flag alone; written
// to alpha it must store 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The helpers go through the toplevel's property access instead of the node's own methods, so a
// test sees the conversions and errors that script would see.
class DisplayObjectApiTest : public SandboxedTreeFixture {
protected:
    // The tree a > b > c of a movie from 127.0.0.1, with a 20-pixel square
    // "s" in c, the script objects made by the movie's code.
    void showSquareTree()
    {
        loadTreeMovie("",
                      "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                      "  to 0 20px\n  to 0 0\nend\n",
                      "  place 1 depth 1 name \"s\"\n");
        // The sandbox must be set before the tree is shown, because the script objects are made
        // while it is shown.
        movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
        // A fatal assertion returns only from the method it stands in; the macro makes a failure
        // inside showLoadedTree end this method too, before c is searched for the square.
        ASSERT_NO_FATAL_FAILURE(showLoadedTree());
        square = childNamed(c, "s");
        ASSERT_NE(square, nullptr);
        // The tests address the square through atomOf, which needs its script object to exist.
        ASSERT_NE(square->getScriptObject(), nullptr);
    }

    razuvez::Atom number(double value) { return core->atomFromDouble(value); }
    double readNumber(razuvez::Atom object, const char* name) { return core->convertToNumber(get(object, name)); }
    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }
    // What the read gives, or the text of what it raised.
    std::string readText(razuvez::Atom object, const char* name)
    {
        // The value is declared outside the lambda so that it outlives the guarded read; when the
        // read raises, the error's text is returned and the value is not used.
        razuvez::Atom value = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { value = get(object, name); });
        return error.raised ? error.text : text(value);
    }
    // An empty result means the write was taken without an error, not that the value was stored; a
    // test that cares reads the property back.
    std::string writeText(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        const RaisedError error = raised([&] { set(object, name, value); });
        return error.raised ? error.text : "";
    }
    razuvez::Atom newRecord()
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        // Slot 0 is the receiver, here the class itself, and is not counted in the argument count
        // of 0.
        razuvez::Atom argv[1] = {objectClass->toAtom()};
        return objectClass->construct(0, argv);
    }
    // Makes an object in whatever code context is current. With none open a Sprite gets no display
    // node, so tests that need one open a CodeContextScope around this call.
    razuvez::Atom construct(uint32_t classId)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        razuvez::Atom argv[1] = {classObject->toAtom()};
        return classObject->construct(0, argv);
    }

    // Null until showSquareTree has found the placed child "s" in c.
    SObject* square = nullptr;
};

TEST_F(DisplayObjectApiTest, OnlyConcreteDisplayClassesCanBeMade)
{
    // An empty text stands for a class whose construction must succeed.
    struct Case {
        uint32_t classId;
        const char* raised;
    };
    const Case cases[] = {
        {classes::zephyl_display_DisplayObject, "ArgumentError: Error #2012"},
        {classes::zephyl_display_InteractiveObject, "ArgumentError: Error #2012"},
        {classes::zephyl_display_DisplayObjectContainer, "ArgumentError: Error #2012"},
        {classes::zephyl_text_StaticText, "ArgumentError: Error #2012"},
        {classes::zephyl_display_MorphShape, "ArgumentError: Error #2012"},
        {classes::zephyl_display_Shape, ""},
        {classes::zephyl_display_Sprite, ""},
    };
    for (const Case& each : cases) {
        const RaisedError error = raised([&] { construct(each.classId); });
        // The whole text is compared, so both the error's class and its number are fixed, with no
        // sentence after the number.
        EXPECT_EQ(error.raised ? error.text : "", each.raised) << each.classId;
    }
}

// A sprite made outside any movie's code gets no node: it reads as empty
// and takes no writes.
TEST_F(DisplayObjectApiTest, AnObjectWithoutANodeReadsEmptyAndIgnoresWrites)
{
    razuvez::Atom sprite = razuvez::undefinedAtom;
    // No CodeContextScope is opened here, and that is what leaves the sprite without a node.
    ASSERT_FALSE(raised([&] { sprite = construct(classes::zephyl_display_Sprite); }).raised);
    // The rest of the test means nothing if the sprite did get a node, so this is a fatal check.
    ASSERT_EQ(static_cast<DisplayObjectObject*>(razuvez::atomObject(sprite))->displayNode(), nullptr);
    // The written 5 differs from the expected "0", so a write that was kept somewhere would show
    // in the read after it.
    for (const char* property : {"x", "y", "rotation", "alpha", "width", "scaleX"}) {
        EXPECT_EQ(writeText(sprite, property, number(5)), "") << property;
        EXPECT_EQ(readText(sprite, property), "0") << property;
    }
    EXPECT_EQ(readText(sprite, "mouseX"), "0");
    // The list's element type is deduced from the one entry that spells out std::pair; the others
    // are bare braces and cannot supply it.
    for (const auto& [property, reads] : {std::pair{"visible", "false"}, {"name", "null"}, {"parent", "null"},
                                          {"root", "null"}, {"stage", "null"}, {"mask", "null"}, {"loaderInfo", "null"}})
        EXPECT_EQ(readText(sprite, property), reads) << property;
}

TEST_F(DisplayObjectApiTest, GeometryGoesThroughThePlayersPropertyModel)
{
    showSquareTree();
    const razuvez::Atom s = atomOf(square);
    // The translation is stored in twips, 20 to the pixel: 10.07 px is 201.4 twips, is kept as
    // 201, and reads back as 10.05.
    auto tx = [](const SObject* n) { return double(n->matrix().tx); };
    // The multiplier counts 256 as fully opaque, so an alpha of 0.5 is stored as 128.
    auto alphaMultiplier = [](const SObject* n) { return double(n->aux().colorTransform.alpha.multiplier); };
    // The node's scale is in percent while script's is a factor: 0.5 written to scaleX is 50 here.
    auto scaleX = [](const SObject* n) { return n->scaleX(); };
    struct Case {
        const char* property;
        double written;
        double reads;
        // A plain function pointer, which the lambdas above convert to because they capture
        // nothing. It is null where just the value read back is checked, and storedValue is then
        // ignored.
        double (*stored)(const SObject*);
        double storedValue;
        bool changes;
    };
    // The rows share one square and run in order, so each starts from what the row before left.
    // The second x write lands on the same 201 twips and must not mark a change; -0.04 px is -0.8
    // twips and is cut to 0, not rounded to -1; 1e300 stops at the largest 32-bit value. Rotation
    // reads back between -180 and 180, so 270 gives -90. A width of -1 is ignored, and 40 on a
    // 20-pixel square doubles the scale to 200.
    const Case cases[] = {
        {"x", 10.07, 10.05, tx, 201, true},
        {"x", 10.05, 10.05, tx, 201, false},
        {"x", -0.04, 0, tx, 0, true},
        {"x", kNaN, 0, tx, 0, false},
        {"x", 1e300, 2147483647 / 20.0, tx, 2147483647, true},
        {"x", 0, 0, tx, 0, true},
        {"rotation", 270, -90, nullptr, 0, true},
        {"rotation", -25, -25, nullptr, 0, true},
        {"rotation", -50, -50, nullptr, 0, true},
        {"rotation", -540, -180, nullptr, 0, true},
        {"alpha", 0.5, 0.5, alphaMultiplier, 128, true},
        {"alpha", kNaN, 0, alphaMultiplier, 0, true},
        {"width", -1, 20, scaleX, 100, false},
        {"width", 40, 40, scaleX, 200, true},
        {"scaleX", 0.5, 0.5, scaleX, 50, true},
        // Depth writes put the object into 3-D mode and read back.
        {"scaleZ", 3, 3, nullptr, 0, true},
        {"z", 7, 7, nullptr, 0, true},
        {"rotationX", 7, 7, nullptr, 0, true},
    };
    for (const Case& each : cases) {
        // Cleared before every write, so that a flag found afterwards belongs to this row and not
        // to an earlier one.
        square->clearFlags(SObject::kChanged);
        ASSERT_FALSE(raised([&] { set(s, each.property, number(each.written)); }).raised) << each.property;
        EXPECT_DOUBLE_EQ(readNumber(s, each.property), each.reads) << each.property << " " << each.written;
        if (each.stored)
            EXPECT_DOUBLE_EQ(each.stored(square), each.storedValue) << each.property << " " << each.written;
        EXPECT_EQ(square->hasFlags(SObject::kChanged), each.changes) << each.property << " " << each.written;
    }
    player->inputState().mousePositionQueried = false;
    for (const char* property : {"mouseX", "mouseY"}) {
        // The number itself is not checked: what matters is that the read tells the player that
        // the mouse position was asked for. The flag is cleared after the first property so that
        // the second has to set it again.
        readNumber(s, property);
        EXPECT_TRUE(player->inputState().mousePositionQueried) << property;
        player->inputState().mousePositionQueried = false;
    }
}

// Hiding an object takes the keyboard's focus and highlight from it and
// from what it holds; a focused object's rectangle follows its moves.
TEST_F(DisplayObjectApiTest, VisibilityAndMovesReachTheFocus)
{
    showSquareTree();
    DisplayList* list = square->getTargetDisplayList();
    ASSERT_NE(list, nullptr);
    list->setFocusNode(square);
    square->setFocusRectSetting(1);
    // 400 twips are the square's 20 pixels, so the rectangle starts out exactly around the square
    // at its origin.
    list->showFocusRect(square, SRECT{0, 400, 0, 400});
    set(atomOf(square), "x", number(10));
    // Ten pixels are 200 twips: both edges move by that much, from 0 and 400 to 200 and 600.
    EXPECT_EQ(list->focusRect().xmin, 200) << "the rectangle moved with the object";
    EXPECT_EQ(list->focusRect().xmax, 600);

    set(atomOf(a), "visible", razuvez::falseAtom);
    // The object hidden is a, three levels above the focused square, whose own visible property is
    // not touched.
    EXPECT_EQ(readText(atomOf(a), "visible"), "false");
    // The focus, its rectangle and the node the rectangle belongs to are checked separately, since
    // clearing one need not clear the others.
    EXPECT_EQ(list->focusNode(), nullptr);
    EXPECT_TRUE(list->focusRect().isEmpty());
    EXPECT_EQ(list->focusRectNode(), nullptr);
}

// In 3-D mode width and height rescale the transform in depth; a focused
// object's rectangle follows them.
TEST_F(DisplayObjectApiTest, ThreeDSizesReachTheFocus)
{
    showSquareTree();
    DisplayList* list = square->getTargetDisplayList();
    ASSERT_NE(list, nullptr);
    list->setFocusNode(square);
    square->setFocusRectSetting(1);
    list->showFocusRect(square, SRECT{0, 400, 0, 400});
    set(atomOf(square), "rotationY", number(0));
    // A rotation of 0 turns nothing but still has to switch the square into 3-D mode; without that
    // the size writes below would test the flat case again.
    ASSERT_TRUE(square->is3D());
    set(atomOf(square), "width", number(40));
    // The extent is compared and not the edges, so the test does not depend on where the transform
    // puts the rectangle: 40 px are 800 twips, and below 10 px are 200.
    EXPECT_EQ(list->focusRect().xmax - list->focusRect().xmin, 800);
    set(atomOf(square), "height", number(10));
    EXPECT_EQ(list->focusRect().ymax - list->focusRect().ymin, 200);
}

// A container has no drawing of its own: its size is its children's.
TEST_F(DisplayObjectApiTest, AContainersSizeIsItsChildrens)
{
    showSquareTree();
    const razuvez::Atom container = atomOf(a);
    // a holds b, b holds c and c holds the square, so the 20 pixels come up through two containers
    // that draw nothing either.
    EXPECT_DOUBLE_EQ(readNumber(container, "width"), 20);
    set(container, "width", number(60));
    EXPECT_DOUBLE_EQ(readNumber(container, "width"), 60);
    // The width is reached by scaling: 60 over the unscaled 20 gives 3.
    EXPECT_DOUBLE_EQ(readNumber(container, "scaleX"), 3);
    set(container, "height", number(10));
    EXPECT_DOUBLE_EQ(readNumber(container, "height"), 10);
    EXPECT_DOUBLE_EQ(readNumber(container, "width"), 60) << "the other size stays";
}

TEST_F(DisplayObjectApiTest, ATimelinesObjectsKeepTheirNames)
{
    showSquareTree();
    EXPECT_EQ(readText(atomOf(a), "name"), "a");
    const std::string renamed = writeText(atomOf(a), "name", core->internCString("z")->toAtom());
    // Only the number is looked for, so the wording around it may change; a refusal for null,
    // below, has a different number.
    EXPECT_NE(renamed.find("Error #2078"), std::string::npos) << renamed;
    EXPECT_EQ(writeText(atomOf(a), "name", razuvez::nullObjectAtom),
              "TypeError: Error #2007");
    // Read again after both refusals, to show that neither left a partial change behind.
    EXPECT_EQ(readText(atomOf(a), "name"), "a");

    SandboxedMovie own(movie->securityContext());
    razuvez::Atom made = razuvez::undefinedAtom;
    {
        // Code of the same sandbox has to be running while the sprite is made, or it would get no
        // node and ignore the name written to it.
        CodeContextScope scope(core, codeOf(own));
        ASSERT_FALSE(raised([&] { made = construct(classes::zephyl_display_Sprite); }).raised);
    }
    EXPECT_EQ(writeText(made, "name", core->internCString("hero")->toAtom()), "");
    EXPECT_EQ(readText(made, "name"), "hero");
}

TEST_F(DisplayObjectApiTest, RootAndStageFollowTheNodesAncestors)
{
    showSquareTree();
    // The root is in the list too: its root property gives itself.
    for (SObject* node : {root, a, c, square})
        EXPECT_EQ(get(atomOf(node), "root"), atomOf(root)) << node->depth();
    DisplayList* list = root->getTargetDisplayList();
    ASSERT_NE(list, nullptr);
    // The list's root node may have no script object, and then null is the answer to expect.
    razuvez::Atom stage = list->rootNode()->getScriptObject() ? atomOf(list->rootNode()) : razuvez::nullObjectAtom;
    EXPECT_EQ(get(atomOf(c), "stage"), stage);
    razuvez::Atom loose = razuvez::undefinedAtom;
    SandboxedMovie own(movie->securityContext());
    {
        // The sprite needs a node here: one without a node reads a null stage anyway, which would
        // prove nothing about display lists.
        CodeContextScope scope(core, codeOf(own));
        ASSERT_FALSE(raised([&] { loose = construct(classes::zephyl_display_Sprite); }).raised);
    }
    EXPECT_EQ(get(loose, "stage"), razuvez::nullObjectAtom) << "off every display list";
}

// A parent is given to code that may script the code that made it.
TEST_F(DisplayObjectApiTest, AParentIsGuardedByItsMakersSandbox)
{
    showSquareTree();
    // Same host, different file: this code may script the tree. The next one differs in host and
    // may not.
    SandboxedMovie same(sandbox("http://127.0.0.1/other.swf"));
    SandboxedMovie foreign(sandbox("http://127.0.0.2/other.swf"));
    // With no code running there is nobody to judge, and the read gives null instead of raising.
    EXPECT_EQ(get(atomOf(c), "parent"), razuvez::nullObjectAtom) << "no code runs";
    {
        CodeContextScope scope(core, codeOf(same));
        EXPECT_EQ(get(atomOf(c), "parent"), atomOf(b));
        EXPECT_EQ(get(atomOf(square), "parent"), atomOf(c));
    }
    {
        CodeContextScope scope(core, codeOf(foreign));
        // Foreign code gets an error, not the null that a missing parent would give, so it is read
        // as text.
        EXPECT_EQ(readText(atomOf(c), "parent"), "SecurityError: Error #2047");
    }
}

TEST_F(DisplayObjectApiTest, MaskAndStoredValues)
{
    showSquareTree();
    set(atomOf(a), "mask", atomOf(square));
    EXPECT_EQ(get(atomOf(a), "mask"), atomOf(square));
    EXPECT_EQ(get(atomOf(square), "mask"), razuvez::nullObjectAtom) << "a mask has none of its own";
    set(atomOf(a), "mask", razuvez::nullObjectAtom);
    EXPECT_EQ(get(atomOf(a), "mask"), razuvez::nullObjectAtom);

    // Null, a number and a string fail with one and the same error: the value has to be a real
    // object.
    for (razuvez::Atom refused : {razuvez::nullObjectAtom, number(3), core->internCString("m")->toAtom()})
        EXPECT_EQ(writeText(atomOf(a), "metaData", refused), "TypeError: Error #2004");
    const razuvez::Atom record = newRecord();
    set(atomOf(a), "metaData", record);
    // Atoms are compared, so the very same object must come back, not an equal copy.
    EXPECT_EQ(get(atomOf(a), "metaData"), record);

    EXPECT_EQ(get(atomOf(a), "accessibilityProperties"), razuvez::nullObjectAtom);
    const razuvez::Atom description = construct(classes::zephyl_accessibility_AccessibilityProperties);
    set(atomOf(a), "accessibilityProperties", description);
    EXPECT_EQ(get(atomOf(a), "accessibilityProperties"), description);
    // The plain record that metaData took is refused here, so the two setters do not share one
    // check. Any error will do.
    EXPECT_NE(writeText(atomOf(a), "accessibilityProperties", record), "") << "only a description is taken";
}

// The object a placement carried is the metadata of the object made for
// the placed node.
TEST_F(DisplayObjectApiTest, APlacementsMetadataIsTheObjectsMetaData)
{
    showSquareTree();
    const razuvez::Atom record = newRecord();
    SObject* node = hold(SObject::create(player));
    // Must come before the next line, which takes the node's aux word as a pointer to the node's
    // own auxiliary data.
    node->ensureOwnAux();
    reinterpret_cast<SObjectAuxiliaryData*>(node->auxWord())->setPlacementMetadata(razuvez::atomObject(record));
    // Hands the node to the next display object constructed, which takes it as its own.
    core->setConstructingObject(node);
    razuvez::Atom shape = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { shape = construct(classes::zephyl_display_Shape); }).raised);
    // Construction must use the node up; left in place, it would go to the next object made as
    // well.
    EXPECT_EQ(core->constructingObject(), nullptr);
    EXPECT_EQ(get(shape, "metaData"), record);
    EXPECT_EQ(node->getScriptObject(), razuvez::atomObject(shape));
}

} // namespace
} // namespace coreplayer::api
