// Point and Rectangle as script sees them: their arithmetic in its operand
// order (the texts of numbers judged by Node: make_geometry_table.js), NaN
// and empty rectangles, null arguments refused before anything changes,
// and the methods a subclass overrides taking part.

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/geom/PointObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Rectangles whose emptiness is fixed whatever their size, and a probe of
// the names a block of some API version sees on an object.
constexpr const char* kGeometrySubclasses = R"(
import zephyl.geom.Rectangle;
package {
    public class AlwaysEmpty extends Rectangle {
        public function AlwaysEmpty();
        public override function isEmpty():Boolean;
    }
    public class NeverEmpty extends Rectangle {
        public function NeverEmpty();
        public override function isEmpty():Boolean;
    }
    public class Probe {
        public function Probe();
        public static function read(o:Object, name:String):*;
    }
}
)";

// Runs as the initialiser of the declared block and puts its classes on the global object. The
// global is pushed as a scope first, so it is in place when the classes are defined, and they are
// defined in the order of their index in the pool.
Atom subclassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

// These two stand in for isEmpty in the subclasses and ignore the receiver, so the answer cannot
// depend on the rectangle's size. A method that still gives the size-based answer must have tested
// the fields instead of calling the override.
bool alwaysEmpty(razuvez::VmObject*, razuvez::MethodEnv*) { return true; }
bool neverEmpty(razuvez::VmObject*, razuvez::MethodEnv*) { return false; }

// Reads the property from within the block's own frame. The public name is made by that frame, so
// whether it is found depends on the API version the block was loaded with, which a lookup from
// the test itself would not show.
Atom probeRead(razuvez::VmObject*, Atom object, razuvez::String* name, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::StringUtf8View text(name);
    return frame.getProperty(frame.publicName(text.c_str()), object);
}

// Adds to the call fixture a way to load script subclasses backed by C++ functions, and builders
// for points and rectangles. Tests without subclasses skip loadSubclasses and must leave global
// alone.
class GeometryApiTest : public ApiCallFixture {
protected:
    // Has to run before subclassed or any read of global. It may run again with another version:
    // global then refers to the classes of the newest load.
    void loadSubclasses(int32_t apiVersion = 0)
    {
        // The keys tie the declarations to C++ functions: the class name followed by cinit for the
        // class initialiser, iinit for the instance initialiser, or the method, with static before
        // a static one. A method added to the declarations needs its entry here with a matching
        // signature, because the cast to a plain pointer removes the type check.
        const std::map<std::string, const void*> code = {
            {"Subclasses_init", reinterpret_cast<const void*>(&subclassesScript)},
            {"AlwaysEmpty_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"AlwaysEmpty_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"AlwaysEmpty_isEmpty", reinterpret_cast<const void*>(&alwaysEmpty)},
            {"NeverEmpty_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"NeverEmpty_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"NeverEmpty_isEmpty", reinterpret_cast<const void*>(&neverEmpty)},
            {"Probe_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Probe_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"Probe_static_read", reinterpret_cast<const void*>(&probeRead)},
        };
        // The load runs the initialiser, which may raise a script error. raised turns that into a
        // value, so a failure is reported with its text.
        const RaisedError error =
            raised([&] { global = block.load(toplevel, "Subclasses.decl", kGeometrySubclasses, code, apiVersion,
                                                core->apiDomainEnv()); });
        ASSERT_FALSE(error.raised) << error.text;
        ASSERT_NE(global, nullptr);
    }

    Atom number(double value) { return core->atomFromDouble(value); }

    // Arguments on the stack: a script error leaves through this frame.
    Atom construct(Atom classValue, std::initializer_list<Atom> arguments)
    {
        // Slot 0 is the class and four slots remain, enough for the x, y, width and height of a
        // rectangle; argc does not count slot 0.
        Atom argv[5] = {classValue};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return razuvez::atomObject(classValue)->construct(argc, argv);
    }

    Atom pointClass() { return toplevel->apiClass(classes::zephyl_geom_Point)->toAtom(); }
    Atom pt(double x, double y) { return construct(pointClass(), {number(x), number(y)}); }
    Atom rect(double x, double y, double w, double h)
    {
        return construct(toplevel->apiClass(classes::zephyl_geom_Rectangle)->toAtom(),
                         {number(x), number(y), number(w), number(h)});
    }

    // An instance of the block's class with the rectangle's four fields.
    Atom subclassed(const char* className, double x, double y, double w, double h)
    {
        // The subclass constructors take no arguments and just run the base initialiser, so the
        // four fields are written natively afterwards. The unchecked cast needs className to name
        // a subclass of Rectangle.
        const Atom made = construct(get(global->toAtom(), className), {});
        static_cast<RectangleObject*>(razuvez::atomObject(made))->set(x, y, w, h);
        return made;
    }

    // Looks the method up as a property and calls what it finds with the object in slot 0. That
    // serves instances and, with a class object passed in, static methods alike. At most four
    // arguments fit.
    Atom callWith(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        Atom argv[5] = {object};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return razuvez::atomObject(get(object, name))->call(argc, argv);
    }

    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    razuvez::CompiledBlock block;
    // Null until loadSubclasses has succeeded.
    razuvez::VmObject* global = nullptr;
};

// Compares printed text, so a difference in the last binary digit counts as a failure. Reordering
// a formula in a way that is equal on paper can break these cases.
TEST_F(GeometryApiTest, PointArithmeticKeepsItsOperandOrder)
{
    const Atom pc = pointClass();
    struct Case {
        const char* what;
        std::function<Atom()> body;
        std::string expected;
    };
    // The factor of interpolate weighs the first point: 1 gives it, 0 gives the second, and 0.5
    // gives x = 2 + (10 - 2) * 0.5 = 6. normalize multiplies by the wanted length over the present
    // one, 5 / 5 for (3, 4), and changes nothing when the length is 0 or NaN, which is why y stays
    // 1 beside a NaN x. Points compare by number, so NaN makes a point unequal even to its clone.
    const std::vector<Case> cases = {
        {"a new point", [&] { return construct(pc, {}); }, "(x=0, y=0)"},
        {"interpolate at 1", [&] { return callWith(pc, "interpolate", {pt(10, 20), pt(2, 4), number(1)}); },
         "(x=10, y=20)"},
        {"interpolate at 0", [&] { return callWith(pc, "interpolate", {pt(10, 20), pt(2, 4), number(0)}); },
         "(x=2, y=4)"},
        {"interpolate halfway", [&] { return callWith(pc, "interpolate", {pt(10, 20), pt(2, 4), number(0.5)}); },
         "(x=6, y=12)"},
        // pt1 * f + pt2 * (1 - f) would give (x=0.27999999999999997, y=0.16999999999999998).
        {"interpolate as pt2 + (pt1 - pt2) * f",
         [&] { return callWith(pc, "interpolate", {pt(0.7, 0.1), pt(0.1, 0.2), number(0.3)}); }, "(x=0.28, y=0.17)"},
        {"polar", [&] { return callWith(pc, "polar", {number(2), number(1)}); },
         "(x=1.0806046117362795, y=1.682941969615793)"},
        {"distance", [&] { return callWith(pc, "distance", {pt(0.1, 0.2), pt(0.4, 0.6)}); }, "0.5"},
        {"length", [&] { return get(pt(1, 1), "length"); }, "1.4142135623730951"},
        {"add", [&] { return callWith(pt(1, 2), "add", {pt(0.5, -3)}); }, "(x=1.5, y=-1)"},
        {"subtract", [&] { return callWith(pt(1, 2), "subtract", {pt(0.5, -3)}); }, "(x=0.5, y=5)"},
        {"normalize (1, 1)", [&] { const Atom p = pt(1, 1); callWith(p, "normalize", {number(1)}); return p; },
         "(x=0.7071067811865475, y=0.7071067811865475)"},
        {"normalize (3, 4) to 5", [&] { const Atom p = pt(3, 4); callWith(p, "normalize", {number(5)}); return p; },
         "(x=3, y=4)"},
        {"normalize (0, 0)", [&] { const Atom p = pt(0, 0); callWith(p, "normalize", {number(5)}); return p; },
         "(x=0, y=0)"},
        {"normalize (NaN, 1)", [&] { const Atom p = pt(NAN, 1); callWith(p, "normalize", {number(5)}); return p; },
         "(x=NaN, y=1)"},
        {"offset", [&] { const Atom p = pt(1, 1); callWith(p, "offset", {number(-1), number(0.5)}); return p; },
         "(x=0, y=1.5)"},
        {"equal points", [&] { return callWith(pt(1, 2), "equals", {pt(1, 2)}); }, "true"},
        {"NaN equals not even its clone",
         [&] { const Atom p = pt(NAN, 2); return callWith(p, "equals", {call(p, "clone", {})}); }, "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(c.body), c.expected) << c.what;
}

// Each case builds its own rectangle, so the setters in one cannot influence another, and the
// order of the list does not matter.
TEST_F(GeometryApiTest, RectangleArithmeticEdgesAndEmptiness)
{
    struct Case {
        const char* what;
        std::function<Atom()> body;
        std::string expected;
    };
    // Empty means a width or height of 0 or less; NaN fails that comparison and so counts as not
    // empty. Right and bottom edges lie outside the rectangle. Setting left adjusts the width by
    // the distance moved, 0.3 + (0.1 - 0.7) = -0.3, where subtracting from the right edge, 0.4 -
    // 0.7, would print -0.29999999999999993. The union in floating point does go through the edge:
    // 0.3 + 0.1 - 0.1 gives 0.30000000000000004.
    const std::vector<Case> cases = {
        {"a rectangle's text", [&] { return rect(1, 2, 3.5, 4); }, "(x=1, y=2, w=3.5, h=4)"},
        {"zero width is empty", [&] { return call(rect(0, 0, 0, 5), "isEmpty", {}); }, "true"},
        {"negative height is empty", [&] { return call(rect(0, 0, 5, -1), "isEmpty", {}); }, "true"},
        {"NaN width is not empty", [&] { return call(rect(0, 0, NAN, 5), "isEmpty", {}); }, "false"},
        {"NaN width intersects what overlaps it vertically",
         [&] { return call(rect(0, 0, NAN, 10), "intersects", {rect(5, 5, 10, 10)}); }, "true"},
        {"NaN edge of an intersection", [&] { return call(rect(0, 0, NAN, 10), "intersection", {rect(5, 5, 10, 10)}); },
         "(x=5, y=5, w=NaN, h=5)"},
        {"contains its top left corner", [&] { return callWith(rect(1, 2, 3, 4), "contains", {number(1), number(2)}); },
         "true"},
        {"not its right edge", [&] { return callWith(rect(1, 2, 3, 4), "contains", {number(4), number(2)}); }, "false"},
        {"not its bottom edge", [&] { return callWith(rect(1, 2, 3, 4), "contains", {number(1), number(6)}); },
         "false"},
        {"a zero-width rectangle on the left edge is not contained",
         [&] { return call(rect(0, 0, 10, 10), "containsRect", {rect(0, 2, 0, 3)}); }, "false"},
        {"one strictly inside is", [&] { return call(rect(0, 0, 10, 10), "containsRect", {rect(2, 2, 3, 3)}); },
         "true"},
        {"union of disjoint rectangles", [&] { return call(rect(0, 0, 1, 1), "union", {rect(5, 5, 1, 1)}); },
         "(x=0, y=0, w=6, h=6)"},
        {"union in floating point", [&] { return call(rect(0.1, 0.1, 0.2, 0.2), "union", {rect(0.3, 0.3, 0.1, 0.1)}); },
         "(x=0.1, y=0.1, w=0.30000000000000004, h=0.30000000000000004)"},
        {"union with an empty receiver", [&] { return call(rect(9, 9, 0, 0), "union", {rect(1, 2, 3, 4)}); },
         "(x=1, y=2, w=3, h=4)"},
        {"rectangles touching along an edge", [&] { return call(rect(0, 0, 5, 5), "intersection", {rect(5, 0, 5, 5)}); },
         "(x=0, y=0, w=0, h=0)"},
        {"touching rectangles do not intersect", [&] { return call(rect(0, 0, 5, 5), "intersects", {rect(5, 0, 5, 5)}); },
         "false"},
        {"disjoint rectangles", [&] { return call(rect(0, 0, 1, 1), "intersection", {rect(5, 5, 1, 1)}); },
         "(x=0, y=0, w=0, h=0)"},
        {"overlapping rectangles", [&] { return call(rect(0, 0, 10, 10), "intersection", {rect(5, 5, 10, 10)}); },
         "(x=5, y=5, w=5, h=5)"},
        {"left beyond the right edge",
         [&] { const Atom r = rect(0, 0, 10, 10); set(r, "left", number(15)); return r; }, "(x=15, y=0, w=-5, h=10)"},
        {"which is then empty",
         [&] { const Atom r = rect(0, 0, 10, 10); set(r, "left", number(15)); return call(r, "isEmpty", {}); }, "true"},
        {"left keeps the right edge",
         [&] { const Atom r = rect(0.1, 0.2, 0.3, 0.4); set(r, "left", number(0.7)); return r; },
         "(x=0.7, y=0.2, w=-0.3, h=0.4)"},
        {"right", [&] { return get(rect(0.1, 0.2, 0.3, 0.4), "right"); }, "0.4"},
        {"bottom moves only the far edge",
         [&] { const Atom r = rect(1, 1, 2, 2); set(r, "bottom", number(7)); return r; }, "(x=1, y=1, w=2, h=6)"},
        {"topLeft", [&] { const Atom r = rect(0, 0, 10, 10); set(r, "topLeft", pt(2, 3)); return r; },
         "(x=2, y=3, w=8, h=7)"},
        {"bottomRight", [&] { return get(rect(1, 2, 3, 4), "bottomRight"); }, "(x=4, y=6)"},
        {"size", [&] { const Atom r = rect(1, 2, 3, 4); set(r, "size", pt(5, 6)); return r; }, "(x=1, y=2, w=5, h=6)"},
        {"inflate", [&] { const Atom r = rect(0.1, 0.2, 0.3, 0.4); callWith(r, "inflate", {number(0.1), number(0.2)});
                          // inflate moves x and y back by the amounts and adds them twice to the
                          // size: x is 0.1 - 0.1 = 0, the width 0.3 + 2 * 0.1 = 0.5 and the height
                          // 0.4 + 2 * 0.2 = 0.8.
                          return r; },
         "(x=0, y=0, w=0.5, h=0.8)"},
        {"offsetPoint", [&] { const Atom r = rect(1, 2, 3, 4); call(r, "offsetPoint", {pt(-1, 1)}); return r; },
         "(x=0, y=3, w=3, h=4)"},
        {"a changed topLeft point leaves its rectangle",
         [&] { const Atom r = rect(1, 2, 3, 4); set(get(r, "topLeft"), "x", number(9)); return r; },
         "(x=1, y=2, w=3, h=4)"},
        {"NaN rectangles are unequal", [&] { const Atom r = rect(0, 0, NAN, 1); return call(r, "equals", {r}); },
         "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(c.body), c.expected) << c.what;
}

// A null argument must be noticed before the first field is written. The same rectangle and point
// serve nearly all the cases, so a partial write in one of them would show in their texts at the
// end.
TEST_F(GeometryApiTest, NullArgumentsRaise1009AndLeaveTheReceiverAsItWas)
{
    const Atom pc = pointClass();
    const Atom null = razuvez::nullObjectAtom;
    const Atom r = rect(1, 2, 3, 4);
    const Atom p = pt(1, 2);
    struct Case {
        const char* what;
        std::function<Atom()> body;
    };
    const std::vector<Case> raising = {
        {"distance from null", [&] { return callWith(pc, "distance", {null, p}); }},
        {"distance to null", [&] { return callWith(pc, "distance", {p, null}); }},
        {"interpolate towards null", [&] { return callWith(pc, "interpolate", {p, null, number(0.5)}); }},
        {"interpolate from null", [&] { return callWith(pc, "interpolate", {null, p, number(0.5)}); }},
        {"add", [&] { return call(p, "add", {null}); }},
        {"equals", [&] { return call(p, "equals", {null}); }},
        {"copyFrom", [&] { return call(p, "copyFrom", {null}); }},
        {"containsRect", [&] { return call(r, "containsRect", {null}); }},
        {"union", [&] { return call(r, "union", {null}); }},
        {"union on an empty receiver", [&] { return call(rect(0, 0, 0, 0), "union", {null}); }},
        {"intersects", [&] { return call(r, "intersects", {null}); }},
        {"topLeft", [&] { set(r, "topLeft", null); return r; }},
        {"bottomRight", [&] { set(r, "bottomRight", null); return r; }},
        {"size", [&] { set(r, "size", null); return r; }},
        {"inflatePoint", [&] { return call(r, "inflatePoint", {null}); }},
        {"copyFrom of a rectangle", [&] { return call(r, "copyFrom", {null}); }},
    };
    // The body runs a second time for the message just when the check fails. That is harmless as
    // long as a raising call changes nothing.
    for (const Case& c : raising)
        EXPECT_NE(outcome(c.body).find("Error #1009"), std::string::npos) << c.what << ": " << outcome(c.body);
    EXPECT_EQ(text(r), "(x=1, y=2, w=3, h=4)");
    EXPECT_EQ(text(p), "(x=1, y=2)");

    // An empty receiver settles intersects and intersection before the argument is looked at, so
    // null goes unnoticed there. union needs its argument even then, which is why its empty case
    // stands in the raising list.
    const Atom empty = rect(0, 0, 0, 5);
    EXPECT_EQ(outcome([&] { return call(empty, "intersects", {null}); }), "false");
    EXPECT_EQ(outcome([&] { return call(empty, "intersection", {null}); }), "(x=0, y=0, w=0, h=0)");
}

// The subclasses contradict their own size on purpose: one has an area and says it is empty, the
// other has none and says it is not. The results show which answer the methods follow.
TEST_F(GeometryApiTest, AnEmptyTestOverriddenByASubclassDecidesUnionIntersectionAndIntersects)
{
    loadSubclasses();
    const Atom full = rect(0, 0, 10, 10);
    // A plain rectangle of this size would overlap the full one completely. The override is asked
    // as receiver and as argument alike, and as an argument of union it contributes nothing, so
    // the full rectangle comes back.
    const Atom emptyLooking = subclassed("AlwaysEmpty", 0, 0, 10, 10);
    EXPECT_EQ(outcome([&] { return call(emptyLooking, "intersects", {full}); }), "false");
    EXPECT_EQ(outcome([&] { return call(full, "intersects", {emptyLooking}); }), "false");
    EXPECT_EQ(outcome([&] { return call(emptyLooking, "intersection", {full}); }), "(x=0, y=0, w=0, h=0)");
    EXPECT_EQ(outcome([&] { return call(full, "union", {emptyLooking}); }), "(x=0, y=0, w=10, h=10)");

    // Not being empty, the point at (5, 5) takes part in the union, which then reaches from 0 to 5
    // in both directions.
    const Atom flat = subclassed("NeverEmpty", 5, 5, 0, 0);
    EXPECT_EQ(outcome([&] { return call(flat, "union", {rect(0, 0, 1, 1)}); }), "(x=0, y=0, w=5, h=5)")
        << "a plain zero-size rectangle would give the argument's copy";

    // The copy is made by the clone of the rectangle that stands: a plain one.
    const Atom copy = call(emptyLooking, "union", {full});
    // The atoms differ, so it is a new object and not the argument itself. The last check makes
    // sure that the class of the empty receiver is not carried over to the result.
    EXPECT_NE(copy, full);
    EXPECT_EQ(text(copy), "(x=0, y=0, w=10, h=10)");
    EXPECT_FALSE(static_cast<razuvez::ClassClosure*>(razuvez::atomObject(get(global->toAtom(), "AlwaysEmpty")))->isInstance(copy));
}

// The same objects are read by a block loaded for version 13 and by one loaded for version 14. The
// version belongs to the reading code and not to the object.
TEST_F(GeometryApiTest, CopyFromAndSetToAreNamesOfLaterContentOnly)
{
    for (const int32_t apiVersion : {13, 14}) {
        loadSubclasses(apiVersion);
        // Fetched after each load, since the probe must come from the block with the version under
        // test.
        const Atom probe = get(global->toAtom(), "Probe");
        for (const Atom object : {pt(1, 2), rect(1, 2, 3, 4)}) {
            for (const char* name : {"copyFrom", "setTo"}) {
                const std::string seen
                    = outcome([&] { return callWith(probe, "read", {object, core->internCString(name)->toAtom()}); });
                // For version 13 the name does not exist and reading it raises 1069; for version
                // 14 the read gives a function, whose text starts with that word.
                if (apiVersion == 13)
                    EXPECT_NE(seen.find("Error #1069"), std::string::npos) << name << ": " << seen;
                else
                    EXPECT_EQ(seen.rfind("function", 0), 0u) << name << ": " << seen;
            }
            // The control: clone is visible under both versions, so the 1069 above comes from the
            // name and not from a probe that fails on everything.
            EXPECT_EQ(outcome([&] { return callWith(probe, "read", {object, core->internCString("clone")->toAtom()}); })
                          .rfind("function", 0),
                      0u);
        }
    }
}

// Native code reads the same fields without going through script. It gets either whole numbers for
// the corners or the unrounded double.
TEST_F(GeometryApiTest, NativesReadTheFieldsAndRoundCornersToIntegers)
{
    struct Case {
        double x, y, w, h;
        coreplayer::SRECT expected;
    };
    // The expected order is xmin, xmax, ymin, ymax. Halves round to the even neighbour: 1.5 gives
    // 2, and the edges 4.5 and 6.5 give 4 and 6. Results are limited to 1073741823 on either side,
    // and NaN becomes 0, so the last row ends with ymax below ymin. The far edge is summed before
    // limiting: -2e12 + 1e12 stays far negative and gives -1073741823, while limiting x first
    // would have ended at the positive limit.
    const Case cases[] = {
        {1.5, 2.5, 3, 4, {2, 4, 2, 6}},
        {-0.5, 0.4, 0.6, 1e12, {0, 0, 0, 1073741823}},
        {-2e12, 1, 1e12, 0, {-1073741823, -1073741823, 1, 1}},
        {NAN, 1, 2, NAN, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        const Atom made = rect(c.x, c.y, c.w, c.h);
        const coreplayer::SRECT got = static_cast<RectangleObject*>(razuvez::atomObject(made))->toIntegerRect();
        EXPECT_EQ(got.xmin, c.expected.xmin) << text(made);
        EXPECT_EQ(got.xmax, c.expected.xmax) << text(made);
        EXPECT_EQ(got.ymin, c.expected.ymin) << text(made);
        EXPECT_EQ(got.ymax, c.expected.ymax) << text(made);
    }
    const Atom p = pt(0, 0);
    set(p, "y", number(-7.25));
    // The value set by script comes back with its fraction, so the rounding above belongs to
    // toIntegerRect and not to the stored fields.
    EXPECT_EQ(static_cast<PointObject*>(razuvez::atomObject(p))->y(), -7.25);
}

} // namespace
} // namespace coreplayer::api
