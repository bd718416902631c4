// Matrix and ColorTransform as script sees them: their arithmetic in its
// order of operations (the texts of numbers judged by Node:
// make_transform_table.js), the signs of zeros, infinities and NaN the
// formulas leave, a value passed as its own argument, the methods a
// subclass overrides taking part, and null arguments refused.

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/geom/ColorTransformObject.h"
#include "api/geom/MatrixObject.h"
#include "api/library/ApiScriptSupport.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A matrix whose identity is recognisable, and one whose createBox records
// its arguments in the slots.
constexpr const char* kMatrixSubclasses = R"(
import zephyl.geom.Matrix;
package {
    public class MarkedIdentity extends Matrix {
        public function MarkedIdentity();
        public override function identity():void;
    }
    public class RecordedBox extends Matrix {
        public function RecordedBox();
        public override function createBox(scaleX:Number, scaleY:Number, rotation:Number = 0, tx:Number = 0,
                                           ty:Number = 0):void;
    }
}
)";

// Native body of the script initialiser: it defines the classes of the pool in index order on the
// global. A class added to the declaration needs no change here, but it does need its own entries
// in the code map of loadSubclasses.
Atom transformSubclassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The global goes onto the scope stack before the loop, so the classes are defined with it in
    // scope.
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

Atom markedIdentity(razuvez::VmObject* self, razuvez::MethodEnv*)
{
    // The diagonal is 7 where a real identity has 1, so a matrix that went through this override
    // cannot be mistaken for one reset by the built-in identity.
    static_cast<MatrixObject*>(self)->set({7, 0, 0, 7, 0, 0});
    return razuvez::undefinedAtom;
}

// The parameters arrive as plain doubles in the order of the declaration. The function is
// registered as a bare pointer, so the compiler does not check the two against each other: change
// the declaration and this signature together.
Atom recordedBox(razuvez::VmObject* self, double scaleX, double scaleY, double rotation, double tx, double ty,
                 razuvez::MethodEnv*)
{
    // The five arguments land in a, b, c, d and tx in order; the -1 in ty fills the slot left
    // over.
    static_cast<MatrixObject*>(self)->set({scaleX, scaleY, rotation, tx, ty, -1});
    return razuvez::undefinedAtom;
}

class TransformValueApiTest : public ApiCallFixture {
protected:
    // Loads both subclasses and sets global, which subclassed reads. Call it before subclassed,
    // since global is null until then.
    void loadSubclasses()
    {
        // The keys pair a class name with cinit, iinit or a method name, and must match the
        // declared names. The casts drop the function types, so a wrong pairing still compiles.
        const std::map<std::string, const void*> code = {
            {"Subclasses_init", reinterpret_cast<const void*>(&transformSubclassesScript)},
            {"MarkedIdentity_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"MarkedIdentity_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"MarkedIdentity_identity", reinterpret_cast<const void*>(&markedIdentity)},
            {"RecordedBox_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"RecordedBox_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"RecordedBox_createBox", reinterpret_cast<const void*>(&recordedBox)},
        };
        // The load runs inside raised, so a script error comes back as text that the assertion can
        // print.
        const RaisedError error = raised([&] {
            global = block.load(toplevel, "Subclasses.decl", kMatrixSubclasses, code, 0, core->apiDomainEnv());
        });
        ASSERT_FALSE(error.raised) << error.text;
        ASSERT_NE(global, nullptr);
    }

    Atom number(double value) { return core->atomFromDouble(value); }

    // Arguments on the stack: a script error leaves through this frame.
    Atom construct(Atom classValue, std::initializer_list<Atom> arguments)
    {
        // Slot 0 holds the class and argc counts what follows it, so there is room for eight
        // arguments.
        Atom argv[9] = {classValue};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return razuvez::atomObject(classValue)->construct(argc, argv);
    }

    Atom callWithMany(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        // Slot 0 is the receiver. The six slots after it are just enough for setTo, the longest
        // call made here.
        Atom argv[7] = {object};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        // The method is looked up by name on the object itself, which lets a subclass override be
        // found.
        return razuvez::atomObject(get(object, name))->call(argc, argv);
    }

    Atom matrix(double a, double b, double c, double d, double tx, double ty)
    {
        return construct(toplevel->apiClass(classes::zephyl_geom_Matrix)->toAtom(),
                         {number(a), number(b), number(c), number(d), number(tx), number(ty)});
    }
    // Takes up to eight values in constructor order. Fewer leave the rest to the constructor's
    // defaults: an empty list gives multipliers of 1 and offsets of 0.
    Atom transform(std::initializer_list<double> values)
    {
        std::vector<Atom> arguments;
        for (double value : values)
            arguments.push_back(number(value));
        // Same layout as in construct: the class in slot 0, the values copied in from slot 1, and
        // the count passed without the class.
        Atom argv[9] = {toplevel->apiClass(classes::zephyl_geom_ColorTransform)->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return razuvez::atomObject(argv[0])->construct(int32_t(arguments.size()), argv);
    }
    Atom point(double x, double y)
    {
        return construct(toplevel->apiClass(classes::zephyl_geom_Point)->toAtom(), {number(x), number(y)});
    }
    // A bare Object that takes x, y, z and w as dynamic properties and serves as the vector
    // argument of the row and column copies.
    Atom plainObject()
    {
        return construct(toplevel->builtinClass(razuvez::Toplevel::kObjectClassId)->toAtom(), {});
    }
    Atom subclassed(const char* className) { return construct(get(global->toAtom(), className), {}); }

    // Goes through the public property as script would, so setting color also changes the
    // multipliers and offsets behind it.
    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }
    // Reads a property as a double. The text of a number shows -0 as 0, so checks on the sign of a
    // zero have to use this and not toString.
    double slot(Atom object, const char* name) { return core->convertToNumber(get(object, name)); }

    // A member and not a local of loadSubclasses, so that it lasts as long as the fixture that
    // uses the loaded classes.
    razuvez::CompiledBlock block;
    razuvez::VmObject* global = nullptr;
};

// Runs each operation on a fresh object and compares the whole text of the result, so a change in
// the order of the floating-point steps shows in the last digits.
TEST_F(TransformValueApiTest, MatrixAndColorTransformArithmetic)
{
    const Atom undefined = razuvez::undefinedAtom;
    // A function and not a value, because concat, invert and the like change their receiver. For
    // m.concat(m), a is 0.1*0.1 + 0.2*0.3 = 0.07 and tx is 0.5*0.1 + 0.6*0.3 + 0.5 = 0.73. Both
    // need the old slots, so no slot may be written before the last is read.
    const auto m = [&] { return matrix(0.1, 0.2, 0.3, 0.4, 0.5, 0.6); };
    // The channels differ, so a mix-up between them shows. For ct.concat(ct), redOffset is 10 +
    // 0.5*10 = 15, using the multiplier from before the call; with the new 0.25 it would be 12.5.
    const auto ct = [&] { return transform({0.5, 0.25, 2, 0.1, 10, -20, 30.5, 0.3}); };
    // The body builds its object, acts on it and returns what is to be compared; expected is that
    // value's text.
    struct Case {
        const char* what;
        std::function<Atom()> body;
        std::string expected;
    };
    // The colour cases pack truncated offsets with shifts and no clamping. A redOffset of -1
    // shifted by 16 is 0xFFFF0000, or 4294901760. With 127.9, 300 and -0.5 the parts are 0x7F0000,
    // 0x12C00 and 0, joined by OR to 0x7F2C00, or 8334336; adding them would carry into red.
    const std::vector<Case> cases = {
        {"a new matrix", [&] { return construct(toplevel->apiClass(classes::zephyl_geom_Matrix)->toAtom(), {}); },
         "(a=1, b=0, c=0, d=1, tx=0, ty=0)"},
        {"a new colour transform", [&] { return transform({}); },
         "(redMultiplier=1, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, redOffset=0, greenOffset=0, "
         "blueOffset=0, alphaOffset=0)"},
        {"m.concat(m) squares", [&] { const Atom x = m(); call(x, "concat", {x}); return x; },
         "(a=0.07, b=0.10000000000000002, c=0.15, d=0.22000000000000003, tx=0.73, ty=0.94)"},
        {"concat of an axis-aligned matrix onto a skewed one",
         [&] { const Atom x = m(); call(x, "concat", {matrix(2, 0, 0, 3, 0.7, 0.9)}); return x; },
         "(a=0.2, b=0.6000000000000001, c=0.6, d=1.2000000000000002, tx=1.7, ty=2.6999999999999997)"},
        {"axis-aligned on both sides",
         [&] { const Atom x = matrix(0.1, 0, 0, 0.3, 0.7, 0.9); call(x, "concat", {x}); return x; },
         "(a=0.010000000000000002, b=0, c=0, d=0.09, tx=0.7699999999999999, ty=1.17)"},
        {"invert", [&] { const Atom x = m(); call(x, "invert", {}); return x; },
         "(a=-20.000000000000014, b=10.000000000000007, c=15.000000000000007, d=-5.0000000000000036, "
         "tx=1.0000000000000036, ty=-2.0000000000000013)"},
        {"a singular skewed matrix inverts to the identity",
         [&] { const Atom x = matrix(1, 2, 2, 4, 5, 6); call(x, "invert", {}); return x; },
         "(a=1, b=0, c=0, d=1, tx=0, ty=0)"},
        {"a zero scale inverts to an infinity",
         [&] { const Atom x = matrix(0, 0, 0, 2, 0, 0); call(x, "invert", {}); return x; },
         "(a=Infinity, b=0, c=0, d=0.5, tx=NaN, ty=0)"},
        {"rotate", [&] { const Atom x = m(); call(x, "rotate", {number(1)}); return x; },
         "(a=-0.11426396637476535, b=0.1922075596544176, c=-0.17449770216271673, d=0.4685622177896248, "
         "tx=-0.23473143795066798, ty=0.7449168759248321)"},
        {"scale", [&] { const Atom x = m(); callWithMany(x, "scale", {number(3), number(0.1)}); return x; },
         "(a=0.30000000000000004, b=0.020000000000000004, c=0.8999999999999999, d=0.04000000000000001, tx=1.5, "
         "ty=0.06)"},
        {"translate", [&] { const Atom x = m(); callWithMany(x, "translate", {number(0.1), number(0.2)}); return x; },
         "(a=0.1, b=0.2, c=0.3, d=0.4, tx=0.6, ty=0.8)"},
        {"createGradientBox of the gradient square",
         [&] { const Atom x = m(); callWithMany(x, "createGradientBox", {number(1638.4), number(1638.4)}); return x; },
         "(a=1, b=0, c=0, d=1, tx=819.2, ty=819.2)"},
        {"createGradientBox turned and moved",
         [&] {
             // Scales are size / 1638.4, here 0.0610 and 0.0305. So a is cos(0.5)*0.0610 = 0.0536
             // and b is sin(0.5)*0.0305 = 0.0146. Half the size is added to the move: tx = 10 + 50
             // = 60 and ty = 20 + 25 = 45.
             const Atom x = m();
             callWithMany(x, "createGradientBox", {number(100), number(50), number(0.5), number(10), number(20)});
             return x;
         },
         "(a=0.053563388787254196, b=0.014630906329473968, c=-0.029261812658947936, d=0.026781694393627098, tx=60, "
         "ty=45)"},
        {"createBox: b takes scaleY, c scaleX",
         [&] {
             // With scales 2 and 3 and an angle of 1, b is sin(1)*3 = 2.524 and c is -sin(1)*2 =
             // -1.683. Nothing of the old matrix remains.
             const Atom x = m();
             callWithMany(x, "createBox", {number(2), number(3), number(1), number(4), number(5)});
             return x;
         },
         "(a=1.0806046117362795, b=2.5244129544236893, c=-1.682941969615793, d=1.6209069176044193, tx=4, ty=5)"},
        {"transformPoint", [&] { return call(m(), "transformPoint", {point(0.7, 0.9)}); },
         "(x=0.8400000000000001, y=1.1)"},
        {"deltaTransformPoint", [&] { return call(m(), "deltaTransformPoint", {point(0.7, 0.9)}); },
         "(x=0.34, y=0.5)"},
        {"clone", [&] { return call(m(), "clone", {}); }, "(a=0.1, b=0.2, c=0.3, d=0.4, tx=0.5, ty=0.6)"},
        {"copyFrom", [&] { const Atom x = matrix(1, 0, 0, 1, 0, 0); call(x, "copyFrom", {m()}); return x; },
         "(a=0.1, b=0.2, c=0.3, d=0.4, tx=0.5, ty=0.6)"},
        {"setTo keeps NaN",
         [&] {
             // The undefined in the last place converts to NaN on its way to a Number, which is
             // why ty ends as NaN like a.
             const Atom x = m();
             callWithMany(x, "setTo", {number(NAN), number(1), number(2), number(3), number(4), undefined});
             return x;
         },
         "(a=NaN, b=1, c=2, d=3, tx=4, ty=NaN)"},
        {"ct.concat(ct)", [&] { const Atom x = ct(); call(x, "concat", {x}); return x; },
         "(redMultiplier=0.25, greenMultiplier=0.0625, blueMultiplier=4, alphaMultiplier=0.010000000000000002, "
         "redOffset=15, greenOffset=-25, blueOffset=91.5, alphaOffset=0.32999999999999996)"},
        {"concat applies its argument first",
         [&] { const Atom x = ct(); call(x, "concat", {transform({2, 2, 2, 2, 1, 1, 1, 1})}); return x; },
         "(redMultiplier=1, greenMultiplier=0.5, blueMultiplier=4, alphaMultiplier=0.2, redOffset=10.5, "
         "greenOffset=-19.75, blueOffset=32.5, alphaOffset=0.4)"},
        {"color of redOffset -1", [&] { return get(transform({1, 1, 1, 1, -1, 0, 0, 0}), "color"); }, "4294901760"},
        {"color truncates 127.9 and spills 300",
         [&] { return get(transform({1, 1, 1, 1, 127.9, 300, -0.5, 0}), "color"); }, "8334336"},
        {"setting color",
         [&] { const Atom x = ct(); set(x, "color", razuvez::intAtom(0xFF8040)); return x; },
         "(redMultiplier=0, greenMultiplier=0, blueMultiplier=0, alphaMultiplier=0.1, redOffset=255, "
         "greenOffset=128, blueOffset=64, alphaOffset=0.3)"},
        {"which reads back", [&] { const Atom x = ct(); set(x, "color", razuvez::intAtom(0xFF8040)); return get(x, "color"); },
         std::to_string(0xFF8040)},
    };
    // The bodies run here, not while the table is built. An error raised in one of them becomes
    // its outcome text and fails that case alone.
    for (const Case& c : cases)
        EXPECT_EQ(outcome(c.body), c.expected) << c.what;
}

TEST_F(TransformValueApiTest, ConcatAndInvertLeaveTheSignsOfZeroTheirFormulasGive)
{
    // -0 equals 0, so both matrices count as axis-aligned. The plain sum for b would be 1*-0 +
    // -0*3 = -0, yet b and c must come out as +0.
    const Atom aligned = matrix(1, -0.0, -0.0, 1, 0, 0);
    call(aligned, "concat", {matrix(2, -0.0, -0.0, 3, 0, 0)});
    EXPECT_FALSE(std::signbit(slot(aligned, "b")));
    EXPECT_FALSE(std::signbit(slot(aligned, "c")));

    // a.mb + b.md is -0 here: the skewed path's added +0 makes it +0.
    const Atom skewed = matrix(1, -0.0, 2, 1, 0, 0);
    call(skewed, "concat", {matrix(1, -0.0, 0, 1, 0, 0)});
    EXPECT_FALSE(std::signbit(slot(skewed, "b")));
    // The c of 2 is what makes this matrix skewed: 2*1 + 1*0 keeps it at 2.
    EXPECT_EQ(slot(skewed, "c"), 2);

    // The zero a gives 1/0 = Infinity and tx becomes Infinity*0 = NaN, while d inverts normally to
    // 0.5. No identity is substituted when b and c are zero.
    const Atom singular = matrix(0, 0, 0, 2, 0, 0);
    call(singular, "invert", {});
    EXPECT_EQ(slot(singular, "a"), INFINITY);
    EXPECT_TRUE(std::isnan(slot(singular, "tx")));
    // This comparison holds for either sign of zero, so the sign has its own check after it.
    EXPECT_EQ(slot(singular, "ty"), 0);
    EXPECT_TRUE(std::signbit(slot(singular, "ty")));
}

TEST_F(TransformValueApiTest, InvertAndCreateGradientBoxCallTheSubclassOverride)
{
    loadSubclasses();
    const Atom marked = subclassed("MarkedIdentity");
    // The determinant is 1*4 - 2*2 = 0 with b and c not zero, the kind of matrix that invert
    // resets through identity. An axis-aligned singular matrix would give infinities and never
    // reach the override.
    callWithMany(marked, "setTo", {number(1), number(2), number(2), number(4), number(5), number(6)});
    call(marked, "invert", {});
    EXPECT_EQ(text(call(marked, "toString", {})), "(a=7, b=0, c=0, d=7, tx=0, ty=0)");

    const Atom recorded = subclassed("RecordedBox");
    // The override sees what createGradientBox passes on: 819.2/1638.4 = 0.5, 3276.8/1638.4 = 2,
    // the angle 0.25, then 1 + 409.6 = 410.6 and 2 + 1638.4 = 1640.4.
    callWithMany(recorded, "createGradientBox", {number(819.2), number(3276.8), number(0.25), number(1), number(2)});
    EXPECT_EQ(text(call(recorded, "toString", {})), "(a=0.5, b=2, c=0.25, d=410.6, tx=1640.4, ty=-1)");
}

TEST_F(TransformValueApiTest, RowsAndColumnsCopyThroughTheVectorsCoordinates)
{
    const Atom m = matrix(1, 2, 3, 4, 5, 6);
    const auto coordinates = [&](Atom v) {
        return text(get(v, "x")) + " " + text(get(v, "y")) + " " + text(get(v, "z")) + " " + text(get(v, "w"));
    };
    // Every coordinate starts at 9, a value the matrix does not hold, so a coordinate the copy
    // left alone stays visible. The w is expected to stay 9 in every case.
    const auto vector = [&] {
        const Atom v = plainObject();
        for (const char* name : {"x", "y", "z", "w"})
            set(v, name, number(9));
        return v;
    };
    struct Case {
        const char* method;
        uint32_t index;
        std::string expected;
    };
    // Row 0 is a, c, tx and row 1 is b, d, ty; the columns are a, b and c, d and tx, ty. The last
    // row is the constant 0 0 1, and index 3 copies nothing.
    const Case copies[] = {
        {"copyRowTo", 0, "1 3 5 9"},    {"copyRowTo", 1, "2 4 6 9"},    {"copyRowTo", 2, "0 0 1 9"},
        {"copyRowTo", 3, "9 9 9 9"},    {"copyColumnTo", 0, "1 2 0 9"}, {"copyColumnTo", 1, "3 4 0 9"},
        {"copyColumnTo", 2, "5 6 1 9"}, {"copyColumnTo", 3, "9 9 9 9"},
    };
    for (const Case& c : copies) {
        const Atom v = vector();
        callWithMany(m, c.method, {razuvez::intAtom(int32_t(c.index)), v});
        EXPECT_EQ(coordinates(v), c.expected) << c.method << " " << c.index;
    }

    // Writes a column and reads it back through the opposite method, with values that differ by
    // column: column 1 gets x = 1.5 and y = -2.5. A fresh target each time keeps an earlier column
    // from hiding a wrong slot.
    for (uint32_t column = 0; column < 3; ++column) {
        const Atom source = vector();
        set(source, "x", number(0.5 + column));
        set(source, "y", number(-1.5 - column));
        const Atom target = matrix(1, 2, 3, 4, 5, 6);
        callWithMany(target, "copyColumnFrom", {razuvez::intAtom(int32_t(column)), source});
        const Atom back = vector();
        callWithMany(target, "copyColumnTo", {razuvez::intAtom(int32_t(column)), back});
        EXPECT_EQ(slot(back, "x"), 0.5 + column);
        EXPECT_EQ(slot(back, "y"), -1.5 - column);
    }

    const Atom rows = matrix(1, 2, 3, 4, 5, 6);
    const Atom source = vector();
    set(source, "x", number(-1));
    set(source, "y", number(-2));
    set(source, "z", number(-3));
    // Row 1 puts x, y and z into b, d and ty.
    callWithMany(rows, "copyRowFrom", {razuvez::intAtom(1), source});
    // Row 2 has no slots of its own, so this call must change nothing.
    callWithMany(rows, "copyRowFrom", {razuvez::intAtom(2), source});
    EXPECT_EQ(text(call(rows, "toString", {})), "(a=1, b=-1, c=3, d=-2, tx=5, ty=-3)");
}

TEST_F(TransformValueApiTest, NullArgumentsRaise1009AndLeaveTheReceiverAsItWas)
{
    const Atom null = razuvez::nullObjectAtom;
    const Atom m = matrix(1, 2, 3, 4, 5, 6);
    const Atom ct = transform({0.5, 0.5, 0.5, 0.5, 1, 2, 3, 4});
    // Makes the body for a case. The inner lambda copies the method and index because it runs
    // after this call has returned, when references to the parameters would no longer be valid.
    const auto indexed = [&](const char* method, int32_t index) {
        return [this, m, method, index] { return callWithMany(m, method, {razuvez::intAtom(index), razuvez::nullObjectAtom}); };
    };
    struct Case {
        const char* what;
        std::function<Atom()> body;
    };
    // The indices here are ones for which the method needs the vector. copyRowTo 2 belongs among
    // them because it still writes the constant row.
    const std::vector<Case> raising = {
        {"concat", [&] { return call(m, "concat", {null}); }},
        {"copyFrom", [&] { return call(m, "copyFrom", {null}); }},
        {"deltaTransformPoint", [&] { return call(m, "deltaTransformPoint", {null}); }},
        {"transformPoint", [&] { return call(m, "transformPoint", {null}); }},
        {"copyRowTo 2", indexed("copyRowTo", 2)},
        {"copyColumnTo 0", indexed("copyColumnTo", 0)},
        {"copyRowFrom 1", indexed("copyRowFrom", 1)},
        {"copyColumnFrom 2", indexed("copyColumnFrom", 2)},
        {"colour transform concat", [&] { return call(ct, "concat", {null}); }},
    };
    for (const Case& c : raising)
        EXPECT_NE(outcome(c.body).find("Error #1009"), std::string::npos) << c.what << ": " << outcome(c.body);
    // With these indices the method has nothing to copy, so the null vector is not looked at and
    // the call returns normally. copyRowFrom does so from row 2 on, the others from 3.
    for (const auto& [method, index] : {std::pair{"copyRowTo", 3}, std::pair{"copyColumnTo", 3},
                                        std::pair{"copyRowFrom", 2}, std::pair{"copyColumnFrom", 3}})
        EXPECT_EQ(outcome(indexed(method, index)), "undefined") << method << " " << index;
    // The same m and ct went through all the calls above, so a method that wrote a slot before it
    // checked its argument would show here.
    EXPECT_EQ(text(call(m, "toString", {})), "(a=1, b=2, c=3, d=4, tx=5, ty=6)");
    EXPECT_EQ(text(call(ct, "toString", {})),
              "(redMultiplier=0.5, greenMultiplier=0.5, blueMultiplier=0.5, alphaMultiplier=0.5, redOffset=1, "
              "greenOffset=2, blueOffset=3, alphaOffset=4)");
}

TEST_F(TransformValueApiTest, NativesReadTheSlotsInDeclarationOrder)
{
    const Atom m = matrix(1, 2, 3, 4, 5, 6);
    set(m, "ty", number(-7.25));
    // The ty set through the script property must appear in the native values, which shows that
    // both reach the same slot.
    const MatrixObject::Values values = static_cast<MatrixObject*>(razuvez::atomObject(m))->values();
    EXPECT_EQ((std::vector<double>{values.a, values.b, values.c, values.d, values.tx, values.ty}),
              (std::vector<double>{1, 2, 3, 4, 5, -7.25}));

    const Atom ct = transform({1, 2, 3, 4, 5, 6, 7, 8});
    // The eight arguments are four multipliers and then four offsets, each in the order red,
    // green, blue, alpha. So the alpha multiplier is the 4th value, the red offset the 5th and the
    // alpha offset the 8th.
    const auto* object = static_cast<ColorTransformObject*>(razuvez::atomObject(ct));
    EXPECT_EQ(object->multiplier(ColorTransformObject::kAlpha), 4);
    EXPECT_EQ(object->offset(ColorTransformObject::kRed), 5);
    EXPECT_EQ(object->offset(ColorTransformObject::kAlpha), 8);
}

} // namespace
} // namespace coreplayer::api
