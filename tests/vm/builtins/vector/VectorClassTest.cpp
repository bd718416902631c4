#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/VectorClass.h"

namespace razuvez {
namespace {

namespace classes = builtin::classes;

// The error's class name is the error classes' business.
const std::string kOutOfMemory = "Error #1000: The system is out of memory.";

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The vector class objects in a started core.
class VectorClassTest : public DebuggedBuiltinCoreFixture {
protected:
    ClassClosure* vectorOf(uint32_t classId) { return builtinClass(classId); }

    // new C(args...) or C(args...): the value's text (elements joined with
    // "," for a vector), or what it raised.
    std::string outcome(ClassClosure* classObject, bool construct, std::vector<Atom> args)
    {
        std::vector<Atom> argv{nullObjectAtom};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        const std::string raised = raisedText([&] {
            result = construct ? classObject->construct(int32_t(args.size()), argv.data())
                               : classObject->call(int32_t(args.size()), argv.data());
        });
        return raised.empty() ? describe(result) : raised;
    }

    std::string describe(Atom value)
    {
        auto* vector = static_cast<VectorBaseObject*>(atomObject(value));
        std::string text = vector->isFixed() ? "fixed:" : "";
        for (uint32_t i = 0; i < vector->getLength(); ++i)
            text += (i ? "," : "") + StringUtf8ViewText(vector->getByIndex(i));
        return text;
    }

    std::string StringUtf8ViewText(Atom value)
    {
        if (isNull(value))
            return "null";
        return text(core->convertToString(value));
    }

    Atom array(std::vector<Atom> values)
    {
        return ArrayClass::of(toplevel)->newArrayFromValues(values.data(), uint32_t(values.size()))->toAtom();
    }
};

TEST_F(VectorClassTest, ConstructionTakesALengthAndAFixedFlag)
{
    const struct {
        uint32_t classId;
        std::vector<Atom> args;
        std::string expected;
    } cases[] = {
        {classes::__AS3___vec_Vector_int, {}, ""},
        {classes::__AS3___vec_Vector_double, {intAtom(3)}, "0,0,0"},
        {classes::__AS3___vec_Vector_object, {intAtom(2)}, "null,null"},
        {classes::__AS3___vec_Vector_int, {intAtom(5), trueAtom}, "fixed:0,0,0,0,0"},
        {classes::__AS3___vec_Vector_uint, {intAtom(-1)}, kOutOfMemory},
        {classes::__AS3___vec_Vector_int, {intAtom(0x8000000)}, kOutOfMemory},
        {classes::__AS3___vec_Vector_int, {intAtom(1), falseAtom, intAtom(0)},
         "ArgumentError: Error #1063: Argument count mismatch on Vector.<int>. Expected 0, got 3."},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(endsWith(outcome(vectorOf(c.classId), true, c.args), c.expected))
            << c.classId << " " << c.args.size() << ": " << outcome(vectorOf(c.classId), true, c.args);
}

TEST_F(VectorClassTest, CallingAClassConvertsOrAnswersTheVectorItself)
{
    ClassClosure* ints = vectorOf(classes::__AS3___vec_Vector_int);
    std::vector<Atom> argv{nullObjectAtom, intAtom(2)};
    const Atom existing = ints->construct(1, argv.data());
    std::vector<Atom> callArgs{nullObjectAtom, existing};
    EXPECT_EQ(ints->call(1, callArgs.data()), existing);

    const Atom mixed = array({intAtom(1), core->internCString("2")->toAtom(), core->atomFromDouble(3.7)});
    const struct {
        uint32_t classId;
        std::vector<Atom> args;
        std::string expected;
    } cases[] = {
        {classes::__AS3___vec_Vector_int, {mixed}, "1,2,3"},
        {classes::__AS3___vec_Vector_uint, {array({intAtom(-1)})}, "4294967295"},
        {classes::__AS3___vec_Vector_double, {array({core->internCString("abc")->toAtom()})}, "NaN"},
        {classes::__AS3___vec_Vector_object, {array({undefinedAtom, intAtom(1)})}, "null,1"},
        {classes::__AS3___vec_Vector_uint, {existing}, "0,0"},
        {classes::__AS3___vec_Vector_int, {intAtom(5)},
         "TypeError: Error #1034: Type Coercion failed: cannot convert 5 to __AS3__.vec.Vector.<int>."},
        {classes::__AS3___vec_Vector_int, {},
         "ArgumentError: Error #1112: Argument count mismatch on class coercion.  Expected 1, got 0."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(vectorOf(c.classId), false, c.args), c.expected) << c.classId;
}

TEST_F(VectorClassTest, LengthAndFixedThroughTheirProperties)
{
    ClassClosure* ints = vectorOf(classes::__AS3___vec_Vector_int);
    std::vector<Atom> argv{nullObjectAtom, intAtom(1)};
    const Atom v = ints->construct(1, argv.data());
    const auto set = [&](const char* name, Atom value) {
        return raisedText([&] { toplevel->setPublicProperty(v, core->internCString(name), value); });
    };
    EXPECT_EQ(set("length", intAtom(3)), "");
    EXPECT_EQ(text(core->convertToString(property(v, "length"))), "3");
    EXPECT_EQ(set("fixed", trueAtom), "");
    EXPECT_EQ(property(v, "fixed"), trueAtom);
    EXPECT_EQ(set("length", intAtom(5)), "RangeError: Error #1126: Cannot change the length of a fixed Vector.");
    EXPECT_EQ(describe(v), "fixed:0,0,0");
    EXPECT_EQ(set("fixed", falseAtom), "");
    EXPECT_TRUE(endsWith(set("length", intAtom(0x8000000)), kOutOfMemory));
    EXPECT_EQ(describe(v), "0,0,0");
}

TEST_F(VectorClassTest, TypeApplicationOnTheGenericClass)
{
    VectorClass* generic = VectorClass::of(toplevel);
    std::string raised;
    const auto apply = [&](std::vector<Atom> args) {
        std::vector<Atom> argv{generic->toAtom()};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        raised = raisedText([&] { result = generic->applyTypeArgs(int32_t(args.size()), argv.data()); });
        return result;
    };
    const struct {
        std::vector<Atom> args;
        Atom expected;
    } cases[] = {
        {{nullObjectAtom}, vectorOf(classes::__AS3___vec_Vector_object)->toAtom()},
        {{builtinClass(classes::int_)->toAtom()}, vectorOf(classes::__AS3___vec_Vector_int)->toAtom()},
        {{builtinClass(classes::uint)->toAtom()}, vectorOf(classes::__AS3___vec_Vector_uint)->toAtom()},
        {{builtinClass(classes::Number)->toAtom()}, vectorOf(classes::__AS3___vec_Vector_double)->toAtom()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apply(c.args), c.expected);
        EXPECT_EQ(raised, "");
    }
    const struct {
        std::vector<Atom> args;
        std::string expected;
    } refusals[] = {
        {{}, "TypeError: Error #1128: Incorrect number of type parameters for __AS3__.vec.Vector. Expected 1, got 0."},
        {{nullObjectAtom, nullObjectAtom},
         "TypeError: Error #1128: Incorrect number of type parameters for __AS3__.vec.Vector. Expected 1, got 2."},
        {{undefinedAtom}, "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
        {{intAtom(3)}, "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
        {{array({})}, "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
    };
    for (const auto& c : refusals) {
        apply(c.args);
        EXPECT_EQ(raised, c.expected);
    }
    EXPECT_EQ(outcome(generic, true, {}), "TypeError: Error #1007: Instantiation attempted on a non-constructor.");

    VectorBaseObject* made = generic->newVector(builtinClass(classes::Number), 3);
    EXPECT_EQ(describe(made->toAtom()), "0,0,0");
    EXPECT_EQ(made->vectorClass(), vectorOf(classes::__AS3___vec_Vector_double));
}

} // namespace
} // namespace razuvez
