/*
 * Exercises the Vector classes of a started core through their class objects, element access, AS3
 * methods and prototype functions, and compares values and raised errors largely as text.
 * VectorClassTest supplies the shared helpers, and the fixtures derived from it add what is needed
 * for names, mutators, instantiations per element class, and callbacks. A typical call fills an
 * argument list whose slot 0 is the receiver, runs inside raisedText, and turns either the result
 * or the error into one string. Helpers that show the receiver after the call let a single
 * expectation cover both the answer and the side effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ArrayScriptFixture.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/builtins/vector/VectorSpecialization.h"
#include "vm/builtins/vector/VectorTypeName.h"
#include "vm/core/GlobalFunctions.h"
#include "vm/gc/GCWeakRef.h"

namespace razuvez {
namespace {

namespace classes = builtin::classes;

// The error's class name is the error classes' business.
const std::string kOutOfMemory = "Error #1000: The system is out of memory.";

// Compares the tail alone, so an expectation can leave out a prefix such as the error's class
// name. The size test comes first because the subtraction would wrap around for a text shorter
// than end.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The vector class objects in a started core.
class VectorClassTest : public DebuggedBuiltinCoreFixture {
protected:
    // Values the test keeps in its own containers live only while held.
    Atom held(Atom value)
    {
        heldObjects->holdWord(value);
        return value;
    }
    Atom str(const char* s) { return held(core->newStringFromUtf8CString(s)->toAtom()); }
    Atom number(double value) { return held(core->atomFromDouble(value)); }

    ClassClosure* vectorOf(uint32_t classId) { return builtinClass(classId); }

    // new C(args...) or C(args...): the value's text (elements joined with
    // "," for a vector), or what it raised.
    std::string outcome(ClassClosure* classObject, bool construct, std::vector<Atom> args)
    {
        // Slot 0 is the receiver's place, null here, and is left out of the count passed below.
        std::vector<Atom> argv{nullObjectAtom};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        const std::string raised = raisedText([&] {
            result = construct ? classObject->construct(int32_t(args.size()), argv.data())
                               : classObject->call(int32_t(args.size()), argv.data());
        });
        // describe reads the result as a vector, so outcome suits only calls that answer a vector
        // or raise.
        return raised.empty() ? describe(result) : raised;
    }

    std::string describe(Atom value)
    {
        // The cast is unchecked: value must be a vector object. A fixed vector of two zeros reads
        // "fixed:0,0", an empty fixed one "fixed:", and an empty resizable one the empty string.
        auto* vector = static_cast<VectorBaseObject*>(atomObject(value));
        std::string text = vector->isFixed() ? "fixed:" : "";
        for (uint32_t i = 0; i < vector->getLength(); ++i)
            text += (i ? "," : "") + StringUtf8ViewText(vector->getByIndex(i));
        return text;
    }

    std::string StringUtf8ViewText(Atom value)
    {
        // Null is answered here, while undefined goes on to the string conversion, so expectations
        // can tell "null" from "undefined".
        if (isNull(value))
            return "null";
        return text(core->convertToString(value));
    }

    // v.AS3::method(args...) as text, or what it raised.
    std::string as3Call(Atom v, const char* method, std::vector<Atom> args)
    {
        // Qualifying the name with the AS3 namespace selects the method bound in the class's
        // traits, not the public function of the same name on the prototype.
        const Multiname name(atomNamespace(globalProperty("AS3")), core->internCString(method));
        std::vector<Atom> argv{v};
        argv.insert(argv.end(), args.begin(), args.end());
        DispatchTable* table = toplevel->toDispatchTable(v);
        const Binding binding = toplevel->getBinding(table->traits(), name);
        Atom result = undefinedAtom;
        const std::string raised = raisedText(
            [&] { result = toplevel->callByBinding(v, &name, int32_t(args.size()), argv.data(), table, binding); });
        return raised.empty() ? text(core->convertToString(result)) : raised;
    }
    std::string as3Push(Atom v, Atom value) { return as3Call(v, "push", {value}); }

    bool isVector(Atom value)
    {
        // Asking for the four built-in classes is enough for instantiations such as
        // Vector.<String> as well, since their instance traits derive from those of Vector.<*>.
        for (uint32_t id : {classes::__AS3___vec_Vector_object, classes::__AS3___vec_Vector_int,
                            classes::__AS3___vec_Vector_uint, classes::__AS3___vec_Vector_double}) {
            if (isObjectAtom(value) && core->atomIsOfType(value, vectorOf(id)->instanceTraits()))
                return true;
        }
        return false;
    }

    Atom array(std::vector<Atom> values)
    {
        return held(ArrayClass::of(toplevel)->newArrayFromValues(values.data(), uint32_t(values.size()))->toAtom());
    }
};

TEST_F(VectorClassTest, ConstructionTakesALengthAndAFixedFlag)
{
    // The int -1 and 0x8000000, which is 134217728, are both refused as lengths with the out of
    // memory error. Three arguments are one too many, and the message then reports 0 as the
    // expected count.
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
    // The text after the check is evaluated only on failure, so the second construction does not
    // run when the case passes.
    for (const auto& c : cases)
        EXPECT_TRUE(endsWith(outcome(vectorOf(c.classId), true, c.args), c.expected))
            << c.classId << " " << c.args.size() << ": " << outcome(vectorOf(c.classId), true, c.args);
}

TEST_F(VectorClassTest, CallingAClassConvertsOrAnswersTheVectorItself)
{
    // Calling a class converts its argument. A vector that is already of the class comes back as
    // the same object, which is why atoms are compared here and not texts.
    ClassClosure* ints = vectorOf(classes::__AS3___vec_Vector_int);
    std::vector<Atom> argv{nullObjectAtom, intAtom(2)};
    const Atom existing = ints->construct(1, argv.data());
    std::vector<Atom> callArgs{nullObjectAtom, existing};
    EXPECT_EQ(ints->call(1, callArgs.data()), existing);

    // An int, a numeric string and a fraction: converted to int they give 1, 2 and 3, the fraction
    // being cut off.
    const Atom mixed = array({intAtom(1), str("2"), number(3.7)});
    // Elements are converted to the element type one by one: -1 as uint wraps to 4294967295, "abc"
    // as Number is NaN, and undefined in Vector.<*> is stored as null. The int vector handed to
    // the uint class is of another class, so its two zeros are copied. A plain 5 is no source of
    // elements and raises, and so does a call without an argument.
    const struct {
        uint32_t classId;
        std::vector<Atom> args;
        std::string expected;
    } cases[] = {
        {classes::__AS3___vec_Vector_int, {mixed}, "1,2,3"},
        {classes::__AS3___vec_Vector_uint, {array({intAtom(-1)})}, "4294967295"},
        {classes::__AS3___vec_Vector_double, {array({str("abc")})}, "NaN"},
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
    // Answers the error's text, or the empty string when the property was set.
    const auto set = [&](const char* name, Atom value) {
        return raisedText([&] { toplevel->setPublicProperty(v, core->internCString(name), value); });
    };
    // Growing from one element to three fills the new places with zero, as the descriptions below
    // show.
    EXPECT_EQ(set("length", intAtom(3)), "");
    EXPECT_EQ(text(core->convertToString(property(v, "length"))), "3");
    EXPECT_EQ(set("fixed", trueAtom), "");
    EXPECT_EQ(property(v, "fixed"), trueAtom);
    // The refused change must leave the vector as it was, which the description after it confirms
    // with three elements.
    EXPECT_EQ(set("length", intAtom(5)), "RangeError: Error #1126: Cannot change the length of a fixed Vector.");
    EXPECT_EQ(describe(v), "fixed:0,0,0");
    // The flag has to be cleared first, or the next length change would raise the fixed error and
    // never reach the size limit.
    EXPECT_EQ(set("fixed", falseAtom), "");
    EXPECT_TRUE(endsWith(set("length", intAtom(0x8000000)), kOutOfMemory));
    // A growth that fails leaves length and contents untouched.
    EXPECT_EQ(describe(v), "0,0,0");
}

TEST_F(VectorClassTest, TypeApplicationOnTheGenericClass)
{
    VectorClass* generic = VectorClass::of(toplevel);
    std::string raised;
    // Each call overwrites raised, so it has to be checked before the next apply.
    const auto apply = [&](std::vector<Atom> args) {
        std::vector<Atom> argv{generic->toAtom()};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        raised = raisedText([&] { result = generic->applyTypeArgs(int32_t(args.size()), argv.data()); });
        return result;
    };
    // Comparing atoms shows that these arguments lead to the built-in class objects themselves and
    // not to new instantiations; a null argument stands for the untyped Vector.<*>.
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
    // The count is refused with #1128. A single argument that is neither null nor a class, such as
    // undefined, an int or an array instance, is refused with #1107.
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
    // The generic class is only there to be given a type; constructing it directly raises.
    EXPECT_EQ(outcome(generic, true, {}), "TypeError: Error #1007: Instantiation attempted on a non-constructor.");

    // The native route picks its class in the same way: Number as the element class leads to the
    // built-in Vector of doubles, filled with zeros.
    VectorBaseObject* made = generic->newVector(builtinClass(classes::Number), 3);
    EXPECT_EQ(describe(made->toAtom()), "0,0,0");
    EXPECT_EQ(made->vectorClass(), vectorOf(classes::__AS3___vec_Vector_double));
}

} // namespace
} // namespace razuvez

namespace razuvez {
namespace {

class VectorNameTest : public VectorClassTest {
protected:
    Atom ints(int32_t length)
    {
        // ints(3) holds 10, 20 and 30, so a value read back tells which element a name reached.
        // The length is given up front, and the loop only overwrites existing places.
        std::vector<Atom> argv{nullObjectAtom, intAtom(length)};
        const Atom v = vectorOf(classes::__AS3___vec_Vector_int)->construct(1, argv.data());
        for (int32_t i = 0; i < length; ++i)
            atomObject(v)->setByIndex(uint32_t(i), intAtom(10 * (i + 1)));
        return v;
    }
    Atom name(const char* text) { return core->internLatin1(text)->toAtom(); }
    std::string read(Atom v, Atom n)
    {
        Atom result = undefinedAtom;
        const std::string raised = raisedText([&] { result = atomObject(v)->getByAtom(n); });
        return raised.empty() ? text(core->convertToString(result)) : raised;
    }
    // Stores 7, a value that ints never puts in, so a later read shows whether the write landed.
    // The answer is empty on success.
    std::string write(Atom v, Atom n)
    {
        return raisedText([&] { atomObject(v)->setByAtom(n, intAtom(7)); });
    }

    // The by-name table over a Vector.<int> of 10, 20, 30, with or without
    // compatibility bit 2.
    void checkNamesOfThreeInts(bool numbersOutOfRange);
};

// Numbers that are no index raise RangeError under compatibility bit 2, set
// for the default content; without it they are missing properties, and a
// negative one is looked up along the prototypes.
class OldContentVectorNameTest : public VectorNameTest {
protected:
    // Content version 1 goes with the old columns of the name table, which is why the test on this
    // fixture passes false for numbersOutOfRange.
    void configure() override { core->defaultContentVersion = 1; }
};

void VectorNameTest::checkNamesOfThreeInts(bool numbersOutOfRange)
{
    const Atom v = ints(3);
    // Gives the lookup along the prototypes something to find under a negative name, which the
    // vector itself does not have.
    vectorOf(classes::__AS3___vec_Vector_int)->prototype()->setByAtom(name("-3"), intAtom(42));
    // Reading and writing a missing name raise different errors: #1069 when no value is found,
    // #1056 when the property would have to be created.
    const auto missing = [](const char* n) {
        return std::string("ReferenceError: Error #1069: Property ") + n +
               " not found on __AS3__.vec.Vector.<int> and there is no default value.";
    };
    const auto uncreatable = [](const char* n) {
        return std::string("ReferenceError: Error #1056: Cannot create property ") + n + " on __AS3__.vec.Vector.<int>.";
    };
    // The length in the message is written out as 3, so these expectations hold only for a vector
    // of three elements.
    const auto outOfRange = [](const char* n) {
        return std::string("RangeError: Error #1125: The index ") + n + " is out of range 3.";
    };
    // "1" and "01" both mean element 1, and "1e2" is the valid index 100, merely past the end, so
    // its outcome is the same in both modes. 1.5, 4294967296 (one more than 32 bits can hold) and
    // the negative numbers are no indexes at all, and for them the two modes part. "foo" is no
    // number and is a missing property in both.
    const struct {
        Atom name;
        std::string read;
        std::string write;
        // Without bit 2.
        std::string oldRead;
        std::string oldWrite;
        // Expected in both modes alike: true for the three names that reach an element, false for
        // the rest.
        bool has;
    } cases[] = {
        {name("1"), "20", "", "20", "", true},
        {name("01"), "20", "", "20", "", true},
        {intAtom(2), "30", "", "30", "", true},
        {name("1e2"), outOfRange("100"), outOfRange("100"), outOfRange("100"), outOfRange("100"), false},
        {name("5"), outOfRange("5"), outOfRange("5"), outOfRange("5"), outOfRange("5"), false},
        {name("1.5"), outOfRange("1.5"), outOfRange("1.5"), missing("1.5"), uncreatable("1.5"), false},
        {name("4294967296"), outOfRange("4294967296"), outOfRange("4294967296"), missing("4294967296"),
         uncreatable("4294967296"), false},
        {name("-1"), outOfRange("-1"), outOfRange("-1"), missing("-1"), uncreatable("-1"), false},
        {intAtom(-2), outOfRange("-2"), outOfRange("-2"), missing("-2"), uncreatable("-2"), false},
        // The prototype has it, the vector does not.
        {name("-3"), outOfRange("-3"), outOfRange("-3"), "42", uncreatable("-3"), false},
        {name("foo"), missing("foo"), uncreatable("foo"), missing("foo"), uncreatable("foo"), false},
    };
    // Reads and presence checks run for the whole table before the first write, because the writes
    // replace the 20 and the 30 that the reads expect.
    for (const auto& c : cases) {
        const std::string label = text(core->convertToString(c.name));
        EXPECT_EQ(read(v, c.name), numbersOutOfRange ? c.read : c.oldRead) << label;
        EXPECT_EQ(atomObject(v)->hasByAtom(c.name), c.has) << label;
    }
    for (const auto& c : cases) {
        EXPECT_EQ(write(v, c.name), numbersOutOfRange ? c.write : c.oldWrite)
            << text(core->convertToString(c.name));
    }
    // The writes by "1" and "01" both went to element 1, which therefore reads 7 and no longer 20.
    EXPECT_EQ(read(v, name("01")), "7");
    EXPECT_EQ(read(v, name("-3")), numbersOutOfRange ? outOfRange("-3") : "42") << "no write stored a property";
}

TEST_F(VectorNameTest, NamesThatAreIndexesReachTheElements) { checkNamesOfThreeInts(true); }

TEST_F(OldContentVectorNameTest, NumbersThatAreNoIndexAreMissingProperties) { checkNamesOfThreeInts(false); }

TEST_F(VectorNameTest, OtherNamesComeFromThePrototypes)
{
    const Atom v = ints(1);
    VmObject* prototype = vectorOf(classes::__AS3___vec_Vector_int)->prototype();
    prototype->setByAtom(name("shared"), intAtom(42));
    // Reading follows the prototype chain, while hasByAtom answers for the vector alone.
    EXPECT_EQ(read(v, name("shared")), "42");
    EXPECT_FALSE(atomObject(v)->hasByAtom(name("shared")));
}

TEST_F(VectorNameTest, EnumerationYieldsIntegerNamesAndSeesTheLengthAtEachStep)
{
    const Atom v = ints(3);
    VmObject* vector = atomObject(v);
    std::string names;
    std::string values;
    // Position i stands for element i - 1, and zero ends the walk. At position 1 the name is 0 and
    // the value 10, and the length drops to 2. Position 2 still gives name 1 and value 20, and the
    // step after it finds nothing more, so 30 is never seen.
    for (int32_t i = vector->nextIndex(0); i != 0; i = vector->nextIndex(i)) {
        const Atom n = vector->nameAtIndex(i);
        EXPECT_TRUE(isIntAtom(n));
        names += text(core->convertToString(n));
        values += text(core->convertToString(vector->valueAtIndex(i))) + ",";
        if (i == 1)
            static_cast<VectorBaseObject*>(vector)->setLength(2);
    }
    EXPECT_EQ(names, "01");
    EXPECT_EQ(values, "10,20,");
    // Position 3 now lies past the shortened length; asking for it answers a null name and an
    // undefined value without raising.
    EXPECT_EQ(vector->nameAtIndex(3), nullStringAtom);
    EXPECT_EQ(vector->valueAtIndex(3), undefinedAtom);
}

} // namespace
} // namespace razuvez

namespace razuvez {
namespace {

class VectorMutatorTest : public VectorClassTest {
protected:
    // A vector of the class with the elements given, made fixed when asked.
    Atom vector(uint32_t classId, std::vector<Atom> elements, bool fixed = false)
    {
        // The vector starts empty, and each write goes to the index equal to the current length,
        // which makes it grow by one. The fixed flag is therefore set last: a vector fixed from
        // the start could not be filled this way.
        std::vector<Atom> argv{nullObjectAtom};
        const Atom v = vectorOf(classId)->construct(0, argv.data());
        for (uint32_t i = 0; i < elements.size(); ++i)
            atomObject(v)->setByIndex(i, elements[i]);
        static_cast<VectorBaseObject*>(atomObject(v))->setFixed(fixed);
        return held(v);
    }

    // v.AS3::method(args...) as text, then "|" and the vector's elements.
    std::string as3(Atom v, const char* method, std::vector<Atom> args = {})
    {
        // Takes the same route as as3Call but reports the receiver as well: pushing 2 and 3.7 onto
        // a Vector.<int> of 1 gives "3|1,2,3", the new length and then the contents.
        const Multiname name(atomNamespace(globalProperty("AS3")), core->internCString(method));
        std::vector<Atom> argv{v};
        argv.insert(argv.end(), args.begin(), args.end());
        DispatchTable* table = toplevel->toDispatchTable(v);
        const Binding binding = toplevel->getBinding(table->traits(), name);
        Atom result = undefinedAtom;
        const std::string raised = raisedText([&] {
            result = toplevel->callByBinding(v, &name, int32_t(args.size()), argv.data(), table, binding);
        });
        // Brackets mark a result that is itself a vector, so an empty vector, "[]", cannot be
        // mistaken for empty text.
        const std::string answer = !raised.empty() ? raised : isVector(result) ? "[" + describe(result) + "]" : StringUtf8ViewText(result);
        return answer + "|" + describe(v);
    }
};

TEST_F(VectorMutatorTest, LengthChangesAtBothEnds)
{
    const uint32_t ints = classes::__AS3___vec_Vector_int;
    const uint32_t doubles = classes::__AS3___vec_Vector_double;
    const uint32_t objects = classes::__AS3___vec_Vector_object;
    const Atom a = str("a");
    // Expected even from pop on an empty fixed vector: the fixed check comes before the answer for
    // an empty one.
    const std::string fixedError = "RangeError: Error #1126: Cannot change the length of a fixed Vector.";
    // An empty numeric vector answers 0 to pop and shift, an empty Vector.<*> undefined. A
    // negative position of insertAt counts from the end: -1 with three elements is position 2,
    // which gives 1,2,9,3. Positions too far out, such as -10 and 10, are clamped to the start and
    // the end.
    const struct {
        uint32_t classId;
        std::vector<Atom> elements;
        // Fixed bars a change of length, not a change of contents, so reverse works on a fixed
        // vector and answers one that is still fixed.
        bool fixed;
        const char* method;
        // removeAt also counts negative positions from the end and clamps -100 to the first
        // element, but it raises for a position at or past the length. 4294967295 has the bits of
        // the 32-bit int -1 and so removes the last element.
        std::vector<Atom> args;
        std::string expected;
    } cases[] = {
        {doubles, {}, false, "pop", {}, "0|"},
        {objects, {}, false, "pop", {}, "undefined|"},
        {ints, {}, false, "shift", {}, "0|"},
        {objects, {}, false, "shift", {}, "undefined|"},
        {ints, {}, true, "pop", {}, fixedError + "|fixed:"},
        {ints, {intAtom(1), intAtom(2)}, true, "push", {intAtom(3)}, fixedError + "|fixed:1,2"},
        {ints, {intAtom(1)}, false, "push", {intAtom(2), number(3.7)}, "3|1,2,3"},
        {ints, {intAtom(3)}, false, "unshift", {intAtom(1), intAtom(2)}, "3|1,2,3"},
        {objects, {a, intAtom(2)}, false, "push", {undefinedAtom}, "3|a,2,null"},
        {ints, {intAtom(1), intAtom(2), intAtom(3)}, false, "pop", {}, "3|1,2"},
        {ints, {intAtom(1), intAtom(2), intAtom(3)}, false, "shift", {}, "1|2,3"},
        {ints, {intAtom(1), intAtom(2), intAtom(3)}, false, "insertAt", {intAtom(-1), intAtom(9)}, "undefined|1,2,9,3"},
        {ints, {intAtom(1), intAtom(2), intAtom(3)}, false, "insertAt", {intAtom(10), intAtom(9)}, "undefined|1,2,3,9"},
        {ints, {intAtom(1), intAtom(2), intAtom(3)}, false, "insertAt", {intAtom(-10), intAtom(9)}, "undefined|9,1,2,3"},
        {ints, {intAtom(1)}, true, "insertAt", {intAtom(0), intAtom(9)}, fixedError + "|fixed:1"},
        {ints, {intAtom(1), intAtom(2), intAtom(3)}, false, "removeAt", {intAtom(-1)}, "3|1,2"},
        {ints, {intAtom(1), intAtom(2), intAtom(3)}, false, "removeAt", {intAtom(-100)}, "1|2,3"},
        {ints, {intAtom(1), intAtom(2), intAtom(3)}, false, "removeAt", {intAtom(3)},
         "RangeError: Error #1125: The index 3 is out of range 3.|1,2,3"},
        {classes::__AS3___vec_Vector_uint, {intAtom(1), intAtom(2)}, false, "removeAt", {number(4294967295.0)}, "2|1"},
        {ints, {intAtom(1), intAtom(2), intAtom(3)}, true, "reverse", {}, "[fixed:3,2,1]|fixed:3,2,1"},
        {objects, {a, nullObjectAtom}, false, "reverse", {}, "[null,a]|null,a"},
    };
    // Each row builds its own vector, so no row sees what another changed.
    for (const auto& c : cases)
        EXPECT_EQ(as3(vector(c.classId, c.elements, c.fixed), c.method, c.args), c.expected) << c.method;
}

} // namespace
} // namespace razuvez

namespace razuvez {
namespace {

// Vector.<C> for classes other than int, uint and Number.
class VectorInstantiationTest : public VectorClassTest {
protected:
    ClassClosure* applied(uint32_t elementClassId)
    {
        return VectorClass::of(toplevel)->applyType(builtinClass(elementClassId));
    }

    // Vector.<C> made and used, then let go: only a weak reference to it
    // and its (domain-held) instance traits leave the function.
    TVgc::GCWeakRef* appliedAndDropped(uint32_t elementClassId, Traits*& instanceTraits)
    {
        // The class object is named by nothing outside this function once it returns; constructing
        // from it and pushing make sure that an instantiation which was really used can be let go
        // as well.
        ClassClosure* made = applied(elementClassId);
        std::vector<Atom> argv{nullObjectAtom, intAtom(1)};
        as3Push(made->construct(1, argv.data()), nullObjectAtom);
        instanceTraits = made->instanceTraits();
        // What is held is the small reference object, not the class it points to, so the class
        // itself stays collectable.
        return hold(gc->weakRefFor(made));
    }
};

TEST_F(VectorInstantiationTest, AnInstantiationIsAnObjectKindVectorOfItsOwn)
{
    ClassClosure* strings = applied(classes::String);
    EXPECT_EQ(applied(classes::String), strings) << "the same class while it is referenced";
    // Vector.<Object> is an instantiation of its own and not another name for Vector.<*>.
    EXPECT_NE(applied(classes::Object), vectorOf(classes::__AS3___vec_Vector_object));
    // Instantiations share the prototype of Vector.<*>, so what script puts there is seen by each
    // of them.
    EXPECT_EQ(strings->prototype(), vectorOf(classes::__AS3___vec_Vector_object)->prototype());
    EXPECT_EQ(text(core->formatTraitsName(strings->instanceTraits())), "__AS3__.vec.Vector.<String>");

    EXPECT_EQ(outcome(strings, true, {intAtom(2)}), "null,null");
    std::vector<Atom> argv{nullObjectAtom, intAtom(1)};
    const Atom v = strings->construct(1, argv.data());
    // A write converts to the element class: the int 5 is stored as a string. The undefined pushed
    // next becomes a null String, checked at index 1.
    atomObject(v)->setByIndex(0, intAtom(5));
    EXPECT_TRUE(isStringAtom(atomObject(v)->getByIndex(0)));
    EXPECT_EQ(as3Push(v, undefinedAtom), "2");
    EXPECT_EQ(atomObject(v)->getByIndex(1), nullStringAtom);

    // The relation covers object elements but not the numeric kinds: a Vector.<String> passes as
    // Vector.<*>, a Vector.<int> does not.
    Traits* anyVector = vectorOf(classes::__AS3___vec_Vector_object)->instanceTraits();
    EXPECT_TRUE(core->atomIsOfType(v, anyVector)) << "a Vector.<String> is a Vector.<*>";
    std::vector<Atom> intArgs{nullObjectAtom};
    EXPECT_FALSE(core->atomIsOfType(vectorOf(classes::__AS3___vec_Vector_int)->construct(0, intArgs.data()), anyVector));
    // The vector is an instance of both classes, so calling either one hands back the same object
    // and makes no copy.
    std::vector<Atom> callArgs{nullObjectAtom, v};
    EXPECT_EQ(vectorOf(classes::__AS3___vec_Vector_object)->call(1, callArgs.data()), v);
    EXPECT_EQ(strings->call(1, callArgs.data()), v);
}

// The stack is left out of the collection: a stale word in a test frame,
// left by an object that died where the class object was later made, would
// otherwise keep the class alive in some builds and not in others. Whatever
// the test still uses is reachable from the rooted toplevel or held.
TEST_F(VectorInstantiationTest, TheCacheHoldsAClassOnlyWhileItIsReferenced)
{
    // One class is held outright and the other only through a weak reference, so a single
    // collection shows both sides of the cache.
    ClassClosure* kept = hold(applied(classes::String));
    Traits* droppedTraits = nullptr;
    TVgc::GCWeakRef* dropped = appliedAndDropped(classes::Date, droppedTraits);
    gc->collect(false);

    EXPECT_EQ(applied(classes::String), kept) << "a referenced class is found again after a collection";
    ASSERT_EQ(dropped->get(), nullptr) << "the cache kept an unreferenced class alive";
    // The class object is made anew, but on the traits the dropped one had; asking once more then
    // finds the new object in the cache.
    ClassClosure* remade = applied(classes::Date);
    EXPECT_EQ(applied(classes::Date), remade);
    EXPECT_EQ(remade->instanceTraits(), droppedTraits) << "its traits are found again by name";
    EXPECT_EQ(text(core->formatTraitsName(remade->instanceTraits())), "__AS3__.vec.Vector.<Date>");
    EXPECT_EQ(remade->prototype(), vectorOf(classes::__AS3___vec_Vector_object)->prototype());
    EXPECT_EQ(outcome(remade, true, {intAtom(2)}), "null,null");
}

TEST_F(VectorInstantiationTest, AnElementOfTheWrongClassIsRefused)
{
    // An int converts to a String but not to a Namespace, so this element class shows a refusal
    // where String would convert.
    ClassClosure* namespaces = applied(classes::Namespace);
    std::vector<Atom> argv{nullObjectAtom, intAtom(1)};
    const Atom v = namespaces->construct(1, argv.data());
    const std::string raised = raisedText([&] { atomObject(v)->setByIndex(0, intAtom(5)); });
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix; the class name after it is left open.
    EXPECT_EQ(raised.rfind("TypeError: Error #1034: Type Coercion failed: cannot convert 5 to ", 0), 0u) << raised;
    // The refused write leaves the element at its initial null.
    EXPECT_EQ(atomObject(v)->getByIndex(0), nullObjectAtom);
}

TEST_F(VectorInstantiationTest, MutatorsConvertToTheElementClass)
{
    ClassClosure* namespaces = applied(classes::Namespace);
    std::vector<Atom> argv{nullObjectAtom};
    // Each call gets a vector of its own, because a push that fails halfway still changes its
    // receiver.
    const auto fresh = [&](bool fixed) {
        const Atom v = held(namespaces->construct(0, argv.data()));
        static_cast<VectorBaseObject*>(atomObject(v))->setFixed(fixed);
        return v;
    };
    const std::string coercion = "TypeError: Error #1034: Type Coercion failed: cannot convert 5 to Namespace.";
    const Atom pushed = fresh(false);
    // The vector grows by all three items before any is converted. The second item fails, so the
    // error is raised with the length already at 3.
    EXPECT_EQ(as3Call(pushed, "push", {nullObjectAtom, intAtom(5), nullObjectAtom}), coercion);
    EXPECT_EQ(describe(pushed), "null,null,null") << "longer by every item, the rest null";
    // The value is converted before the fixed check.
    EXPECT_EQ(as3Call(fresh(true), "insertAt", {intAtom(0), intAtom(5)}), coercion);
    // Null converts to the element class without trouble, so this call gets as far as the fixed
    // check; the call above, with a 5, would break both rules and reports the conversion.
    EXPECT_EQ(as3Call(fresh(true), "insertAt", {intAtom(0), nullObjectAtom}),
              "RangeError: Error #1126: Cannot change the length of a fixed Vector.");
}

TEST_F(VectorInstantiationTest, NestedVectorsAndSpecialisationsOfOneElement)
{
    ClassClosure* ofIntVectors = VectorClass::of(toplevel)->applyType(vectorOf(classes::__AS3___vec_Vector_int));
    // The traits' own name spells the element's namespace with two colons, unlike the dotted form
    // that formatTraitsName gives.
    EXPECT_EQ(text(ofIntVectors->instanceTraits()->name()), "Vector.<__AS3__.vec::Vector.<int>>");

    Traits* element = builtinClass(classes::String)->instanceTraits();
    String* name = makeVectorTypeName(core, element);
    // Specialising the table directly goes round the lookup in applyType, so two calls give two
    // tables for the same element. They must still meet in one pair of traits, or two vectors of
    // the same type would not count as the same type.
    DispatchTable* generic = VectorClass::of(toplevel)->dispatchTable();
    DispatchTable* first = specializeVectorDispatchTable(generic, element, name);
    DispatchTable* second = specializeVectorDispatchTable(generic, element, name);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->traits(), second->traits()) << "the class traits are found again by name";
    EXPECT_EQ(first->instanceTable()->traits(), second->instanceTable()->traits());
    EXPECT_EQ(first->instanceTable()->traits()->base(), vectorOf(classes::__AS3___vec_Vector_object)->instanceTraits());
    // Both tables have to come back resolved, so a caller has no further step to take before using
    // them.
    EXPECT_TRUE(first->isResolved() && first->instanceTable()->isResolved());
}

TEST_F(VectorInstantiationTest, CompiledCodeFindsTheTypeOnceMade)
{
    // The order matters: the lookup only finds types and makes none, so it has to answer null
    // before Vector.<Boolean> is applied and the instance traits afterwards.
    Traits* element = builtinClass(classes::Boolean)->instanceTraits();
    Namespace* vectorNs = VectorClass::of(toplevel)->traits()->ns();
    EXPECT_EQ(aotVectorClassOf(element, vectorNs), nullptr);
    ClassClosure* booleans = applied(classes::Boolean);
    EXPECT_EQ(aotVectorClassOf(element, vectorNs), booleans->instanceTraits());
}

} // namespace
} // namespace razuvez

namespace razuvez {
namespace {

using VectorMethodsTest = VectorMutatorTest;

TEST_F(VectorMethodsTest, CopiesSearchesAndTexts)
{
    const uint32_t ints = classes::__AS3___vec_Vector_int;
    const uint32_t uints = classes::__AS3___vec_Vector_uint;
    const uint32_t doubles = classes::__AS3___vec_Vector_double;
    const uint32_t objects = classes::__AS3___vec_Vector_object;
    const std::vector<Atom> oneTwoThree{intAtom(1), intAtom(2), intAtom(3)};
    // NaN equals nothing, itself included, so indexOf answers -1 although the first element is
    // NaN. Negative zero does equal zero and is found at 1.
    const Atom nan = number(NAN);
    // Shown as text this string and the int 1 look the same, but the search does not convert: in a
    // vector of the int 1 and this string it is found at 1, and the int is not found in a vector
    // that holds only the string.
    const Atom one = str("1");
    // slice takes -2 of three elements as position 1 and gives [2,3]; an end before the start
    // gives an empty vector, NaN counts as 0, and 1.9 is cut to 1. splice answers the removed
    // elements and puts its further arguments in their place, taking no more than there are: five
    // from the last position removes one.
    const struct {
        uint32_t classId;
        std::vector<Atom> elements;
        // slice of a fixed vector answers one that is not fixed. splice is expected to lengthen a
        // fixed vector from three elements to five and leave it fixed, unlike push and insertAt,
        // which raise.
        bool fixed;
        const char* method;
        // lastIndexOf searches backwards from its second argument: -1 of three elements is
        // position 2, where the 3 is found, while from position 1 the nearest 3 is at 0. A null
        // separator for join is converted to the text null, which gives "1null2".
        std::vector<Atom> args;
        std::string expected;
    } cases[] = {
        {ints, oneTwoThree, false, "slice", {intAtom(-2)}, "[2,3]|1,2,3"},
        {ints, oneTwoThree, false, "slice", {intAtom(2), intAtom(1)}, "[]|1,2,3"},
        {ints, oneTwoThree, false, "slice", {nan}, "[1,2,3]|1,2,3"},
        {ints, oneTwoThree, true, "slice", {number(1.9)}, "[2,3]|fixed:1,2,3"},
        {ints, oneTwoThree, false, "splice", {intAtom(1), intAtom(1), intAtom(9)}, "[2]|1,9,3"},
        {ints, oneTwoThree, false, "splice", {intAtom(-1), intAtom(5)}, "[3]|1,2"},
        {ints, oneTwoThree, true, "splice", {intAtom(0), intAtom(0), intAtom(7), intAtom(8)}, "[]|fixed:7,8,1,2,3"},
        {objects, {one, nullObjectAtom}, false, "splice", {intAtom(1), intAtom(0), undefinedAtom}, "[]|1,null,null"},
        {doubles, {nan, intAtom(0)}, false, "indexOf", {nan}, "-1|NaN,0"},
        {doubles, {nan, intAtom(0)}, false, "indexOf", {number(-0.0)}, "1|NaN,0"},
        {objects, {one}, false, "indexOf", {intAtom(1)}, "-1|1"},
        {objects, {intAtom(1), one}, false, "indexOf", {one}, "1|1,1"},
        {ints, oneTwoThree, false, "indexOf", {intAtom(1), intAtom(1)}, "-1|1,2,3"},
        {ints, {intAtom(3), intAtom(1), intAtom(3)}, false, "lastIndexOf", {intAtom(3), intAtom(-1)}, "2|3,1,3"},
        {ints, {intAtom(3), intAtom(1), intAtom(3)}, false, "lastIndexOf", {intAtom(3), intAtom(1)}, "0|3,1,3"},
        {ints, {}, false, "lastIndexOf", {intAtom(3)}, "-1|"},
        {objects, {intAtom(1), nullObjectAtom}, false, "join", {}, "1,null|1,null"},
        {doubles, {number(0.5), nan}, false, "join", {str("; ")}, "0.5; NaN|0.5,NaN"},
        {uints, {intAtom(1), intAtom(2)}, false, "join", {nullObjectAtom}, "1null2|1,2"},
        {ints, oneTwoThree, false, "toString", {}, "1,2,3|1,2,3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(as3(vector(c.classId, c.elements, c.fixed), c.method, c.args), c.expected) << c.method;
}

TEST_F(VectorMethodsTest, ConcatTakesVectorsOfItsKind)
{
    const uint32_t ints = classes::__AS3___vec_Vector_int;
    const Atom a = str("a");
    const Atom b = str("b");
    const Atom x = str("x");
    const uint32_t objects = classes::__AS3___vec_Vector_object;
    // The switch decides the order in which the arguments are appended: as given when it is on,
    // last one first when it is off.
    const std::string order = GlobalFunctions::compatSwitch(toplevel, 504525) ? "[x,a,b]|x" : "[x,b,a]|x";
    EXPECT_EQ(as3(vector(objects, {x}), "concat", {vector(objects, {a}), vector(objects, {b})}), order);

    // A Vector.<String> is also a Vector.<*>, so concat of the latter accepts it.
    std::vector<Atom> argv{nullObjectAtom, intAtom(1)};
    const Atom strings = VectorClass::of(toplevel)->applyType(builtinClass(classes::String))->construct(1, argv.data());
    atomObject(strings)->setByIndex(0, a);
    EXPECT_EQ(as3(vector(objects, {x}), "concat", {strings}), "[x,a]|x");
    // int and uint vectors are unrelated classes, so there is no quiet conversion of elements here
    // as there is when a class is called.
    EXPECT_EQ(as3(vector(ints, {intAtom(1)}), "concat", {vector(classes::__AS3___vec_Vector_uint, {intAtom(2)})}).rfind(
                  "TypeError: Error #1034: Type Coercion failed: cannot convert ", 0),
              0u);
    // Null raises the null reference error and not a coercion error, and the receiver keeps its
    // single element.
    EXPECT_EQ(as3(vector(ints, {intAtom(1)}), "concat", {nullObjectAtom}),
              "TypeError: Error #1009: Cannot access a property or method of a null object reference.|1");
    // Without arguments concat answers a vector with the receiver's elements.
    EXPECT_EQ(as3(vector(ints, {intAtom(1)}), "concat", {}), "[1]|1");
}

} // namespace
} // namespace razuvez

namespace razuvez {
namespace {

class VectorCallbackTest : public VectorMutatorTest {
protected:
    void TearDown() override
    {
        // The body is shared beyond a single test and may have captured the fixture or a test's
        // locals. It is dropped before the base tears down the core those captures point to.
        ScriptCallback::body() = nullptr;
        VectorMutatorTest::TearDown();
    }

    // A Function whose calls run the body.
    Atom function(ScriptCallback::Body body)
    {
        // There is one slot for the body, so making another function also changes what earlier
        // ones run. Call this right before the function is used.
        ScriptCallback::body() = std::move(body);
        // An existing function serves as the model: Array.prototype.push lends its dispatch table
        // and call environment, so the callback passes as a Function without any script being
        // loaded. The cast relies on that property being a FunctionObject.
        const Atom arrayPrototype = ArrayClass::of(toplevel)->prototype()->toAtom();
        auto* model = static_cast<FunctionObject*>(atomObject(property(arrayPrototype, "push")));
        DispatchTable* table = model->dispatchTable();
        // The traits may ask for more room than the C++ object takes; the difference is allocated
        // behind it.
        const size_t extra = table->traits()->totalSize() - sizeof(FunctionObject);
        return held((new (gc, extra) ScriptCallback(table, model->callEnvironment()))->toAtom());
    }
    // Bodies of one-element callbacks (one body runs at a time): the
    // element's truth, the element itself, its text.
    static Atom truth(int32_t, Atom* argv) { return booleanAtom(VmCore::convertToBoolean(argv[1])); }
    // Gives filter results that are truthy but not the value true: over 0, 1, 2 nothing is kept,
    // whereas truth keeps 1 and 2.
    static Atom identity(int32_t, Atom* argv) { return argv[1]; }
    ScriptCallback::Body textOf()
    {
        return [this](int32_t, Atom* argv) { return core->convertToString(argv[1])->toAtom(); };
    }

    // Vector.prototype[name].call(receiver, args...), as VectorMutatorTest's as3.
    std::string prototypeCall(uint32_t classId, const char* name, Atom receiver, std::vector<Atom> args = {})
    {
        // Reads the public function from the prototype, so the receiver is up to the caller and
        // can be of a class the function must refuse.
        const Atom f = property(vectorOf(classId)->prototype()->toAtom(), name);
        // A missing function becomes a readable mismatch in the expectation instead of a call on
        // something that is no object.
        if (!isObjectAtom(f))
            return std::string("no function ") + name;
        std::vector<Atom> argv{receiver};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        const std::string raised = raisedText([&] { result = atomObject(f)->call(int32_t(args.size()), argv.data()); });
        return !raised.empty() ? raised : isVector(result) ? "[" + describe(result) + "]" : StringUtf8ViewText(result);
    }
};

TEST_F(VectorCallbackTest, CallbacksOverTheElements)
{
    const uint32_t ints = classes::__AS3___vec_Vector_int;
    const uint32_t objects = classes::__AS3___vec_Vector_object;
    const std::vector<Atom> zeroOneTwo{intAtom(0), intAtom(1), intAtom(2)};
    // With the switch on, map answers a new vector, the texts from the callback being converted
    // back to ints; with it off it answers undefined. The receiver stays the same either way.
    const std::string mapped = GlobalFunctions::compatSwitch(toplevel, 574600) ? "[0,1,2]|0,1,2" : "undefined|0,1,2";
    const struct {
        uint32_t classId;
        std::vector<Atom> elements;
        const char* method;
        // Null means that no function is put in front of args, which lets a row pass a wrong
        // callback such as 5 or call a method that takes none.
        ScriptCallback::Body callback;
        std::vector<Atom> args;
        // toLocaleString leaves null elements empty, giving "1,,", while the part after the bar
        // spells the same elements as null.
        std::string expected;
    } cases[] = {
        {ints, zeroOneTwo, "filter", truth, {}, "[1,2]|0,1,2"},
        {ints, zeroOneTwo, "filter", identity, {}, "[]|0,1,2"},
        {ints, zeroOneTwo, "every", truth, {}, "false|0,1,2"},
        {ints, zeroOneTwo, "some", truth, {}, "true|0,1,2"},
        {ints, zeroOneTwo, "forEach", truth, {}, "undefined|0,1,2"},
        {ints, zeroOneTwo, "map", textOf(), {}, mapped},
        {ints, zeroOneTwo, "some", nullptr, {intAtom(5)},
         "TypeError: Error #1034: Type Coercion failed: cannot convert 5 to Function.|0,1,2"},
        {ints, {intAtom(3), intAtom(1), intAtom(2)}, "sort", nullptr, {intAtom(16)}, "[1,2,3]|1,2,3"},
        {objects, {intAtom(1), nullObjectAtom, undefinedAtom}, "toLocaleString", nullptr, {}, "1,,|1,null,null"},
    };
    for (const auto& c : cases) {
        std::vector<Atom> args = c.args;
        // The function is made inside the loop, once its row is about to run, because a later one
        // would replace its body.
        if (c.callback)
            args.insert(args.begin(), function(c.callback));
        EXPECT_EQ(as3(vector(c.classId, c.elements), c.method, args), c.expected) << c.method;
    }
}

TEST_F(VectorCallbackTest, ACallbackThatShortensTheVectorEndsTheNextRead)
{
    const Atom v = vector(classes::__AS3___vec_Vector_int, {intAtom(1), intAtom(2), intAtom(3)});
    // The first call, for element 0, cuts the length to 1. filter still goes on to index 1, and
    // that read raises, so no partial result comes back. Capturing v by reference is fine because
    // the function runs only within this test.
    const Atom shortening = function([&](int32_t, Atom* argv) {
        static_cast<VectorBaseObject*>(atomObject(v))->setLength(1);
        return argv[1];
    });
    EXPECT_EQ(as3(v, "filter", {shortening}), "RangeError: Error #1125: The index 1 is out of range 1.|1");
}

TEST_F(VectorCallbackTest, PrototypeFunctionsCastTheirReceiver)
{
    const uint32_t ints = classes::__AS3___vec_Vector_int;
    const uint32_t doubles = classes::__AS3___vec_Vector_double;
    const uint32_t objects = classes::__AS3___vec_Vector_object;
    // One vector goes through the whole sequence, so the order of the calls below is part of the
    // test. From 8,9,1,2 after splice, push and unshift make 4,8,9,1,2,5, pop and shift take the 5
    // and the 4 off again, and reverse and sort then rearrange what is left.
    const Atom v = vector(ints, {intAtom(3), intAtom(1), intAtom(2)});
    // Here a null separator means the comma, whereas the AS3 method writes the word null between
    // the elements.
    EXPECT_EQ(prototypeCall(ints, "join", v, {nullObjectAtom}), "3,1,2");
    EXPECT_EQ(prototypeCall(ints, "join", v, {str("-")}), "3-1-2");
    // true converts to 1 on its way into an int vector, and the new vector is the expected answer
    // whatever the switch for the AS3 method says.
    EXPECT_EQ(prototypeCall(ints, "map", v, {function(truth)}), "[1,1,1]");
    // The value searched for is converted to the element type first: 1.7 becomes 1 and is found at
    // index 1.
    EXPECT_EQ(prototypeCall(ints, "indexOf", v, {number(1.7)}), "1");
    EXPECT_EQ(prototypeCall(ints, "lastIndexOf", v, {intAtom(3)}), "0");
    // An undefined start counts as 0, so the first two elements are copied.
    EXPECT_EQ(prototypeCall(ints, "slice", v, {undefinedAtom, intAtom(2)}), "[3,1]");
    EXPECT_EQ(prototypeCall(ints, "splice", v, {intAtom(0), intAtom(1), intAtom(8), intAtom(9)}), "[3]");
    EXPECT_EQ(describe(v), "8,9,1,2");
    EXPECT_EQ(prototypeCall(ints, "push", v, {intAtom(5)}), "5");
    EXPECT_EQ(prototypeCall(ints, "unshift", v, {intAtom(4)}), "6");
    EXPECT_EQ(prototypeCall(ints, "pop", v), "5");
    EXPECT_EQ(prototypeCall(ints, "shift", v), "4");
    EXPECT_EQ(prototypeCall(ints, "reverse", v), "[2,1,9,8]");
    EXPECT_EQ(prototypeCall(ints, "sort", v, {intAtom(16)}), "[1,2,8,9]");
    EXPECT_EQ(prototypeCall(ints, "toString", v), "1,2,8,9");
    EXPECT_EQ(prototypeCall(ints, "concat", v, {vector(ints, {intAtom(7)})}).substr(0, 3), "[1,");
    EXPECT_EQ(prototypeCall(doubles, "pop", vector(doubles, {})), "0");
    EXPECT_EQ(prototypeCall(objects, "pop", vector(objects, {})), "undefined");
    // In Vector.<*> undefined is converted to null before the search, so it finds the null
    // element.
    EXPECT_EQ(prototypeCall(objects, "indexOf", vector(objects, {nullObjectAtom}), {undefinedAtom}), "0");
    // The receiver must be of the very class whose prototype the function comes from: a double
    // vector is refused by the int function, and an Array is refused in the same way.
    EXPECT_EQ(prototypeCall(ints, "toString", vector(doubles, {})).rfind("TypeError: Error #1034", 0), 0u);
    EXPECT_EQ(prototypeCall(ints, "toString", array({})).rfind("TypeError: Error #1034", 0), 0u);
    EXPECT_EQ(vectorOf(ints)->prototype()->nextIndex(0), 0) << "the prototype functions are not enumerable";
    EXPECT_EQ(VectorClass::of(toplevel)->applyType(builtinClass(classes::String))->prototype(),
              vectorOf(objects)->prototype());
}

} // namespace
} // namespace razuvez
