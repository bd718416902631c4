/*
 * Checks how Class, Function, Namespace and MethodClosure behave for script once the builtin
 * library has started. The tests fetch classes by global name or by builtin id, then call or
 * construct them through two helpers that lay out the argument array. Refused operations are
 * checked by the error number in the raised text, so a different error does not pass as the
 * expected one.
 */
#include <string>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/FunctionClass.h"
#include "vm/builtins/FunctionObject.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Namespace.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

namespace classes = builtin::classes;

// Class, Function, Namespace and MethodClosure as the started builtin
// library gives them to script.
class CoreClassObjectsTest : public BuiltinCoreFixture {
protected:
    ClassClosure* functionClass() { return builtinClass(classes::Function); }

    // Puts the receiver in argv[0] and the arguments after it, with argc counting the arguments
    // alone. Two arguments a and b give argc 2 and {receiver, a, b, 0}. The array has room for
    // three arguments at most, and nothing checks for more.
    Atom callValue(Atom function, Atom receiver, std::initializer_list<Atom> args = {})
    {
        Atom argv[4] = {receiver, 0, 0, 0};
        int32_t argc = 0;
        for (Atom a : args)
            argv[++argc] = a;
        return atomObject(function)->call(argc, argv);
    }

    // Lays out arguments as callValue does, with the same limit of three, but passes null in the
    // receiver's place.
    Atom constructValue(Atom classValue, std::initializer_list<Atom> args = {})
    {
        Atom argv[4] = {nullObjectAtom, 0, 0, 0};
        int32_t argc = 0;
        for (Atom a : args)
            argv[++argc] = a;
        return atomObject(classValue)->construct(argc, argv);
    }

    Atom prototypeOf(uint32_t classId) { return builtinClass(classId)->prototype()->toAtom(); }
    Atom stringAtom(std::string_view s) { return core->internLatin1(s.data(), int32_t(s.size()))->toAtom(); }
    std::string textOf(Atom value) { return text(core->convertToString(value)); }
};

// The length is read as a script property from the class object itself, so Namespace reports 2 for
// its prefix and uri while the others report 1.
TEST_F(CoreClassObjectsTest, LengthOfTheCoreClasses)
{
    const struct {
        const char* name;
        int32_t length;
    } cases[] = {{"Object", 1}, {"Function", 1}, {"Class", 1}, {"Namespace", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(property(globalProperty(c.name), "length"), intAtom(c.length)) << c.name;
}

TEST_F(CoreClassObjectsTest, ClassObjectsPrintTheirClassName)
{
    EXPECT_EQ(textOf(globalProperty("Namespace")), "[class Namespace]");
    // Goes through toObjectString directly, while the line above goes through the general string
    // conversion; both must name the class.
    EXPECT_EQ(text(builtinClass(classes::Class)->toObjectString()), "[class Class]");
}

TEST_F(CoreClassObjectsTest, CallingAClassCoercesOneValue)
{
    const Atom namespaceClass = globalProperty("Namespace");
    const Atom classClass = globalProperty("Class");
    const Atom objectClass = globalProperty("Object");
    // A class object is already a Class, so the coercion returns the very same atom.
    EXPECT_EQ(callValue(classClass, nullObjectAtom, {objectClass}), objectClass);
    EXPECT_EQ(callValue(classClass, nullObjectAtom, {namespaceClass}), namespaceClass);
    EXPECT_NE(raisedText([&] { callValue(classClass, nullObjectAtom, {stringAtom("x")}); }).find("1034"),
              std::string::npos);
    // Only one argument is accepted, so the counts on both sides of 1 are tried. The array always
    // holds the receiver and two values, enough for argc 2, and argc 0 leaves the values unread.
    for (int32_t argc : {0, 2}) {
        const std::string text = raisedText([&] {
            Atom argv[3] = {nullObjectAtom, objectClass, objectClass};
            atomObject(classClass)->call(argc, argv);
        });
        EXPECT_NE(text.find("ArgumentError: Error #1112"), std::string::npos) << text;
    }
}

TEST_F(CoreClassObjectsTest, ConstructingClassIsRefused)
{
    const std::string raised = raisedText([&] { constructValue(globalProperty("Class")); });
    EXPECT_NE(raised.find("TypeError: Error #1115"), std::string::npos) << raised;
}

// Constructing and calling Function are two entry points that must agree: without arguments each
// makes a function that returns undefined, and with source text each raises EvalError 1066.
TEST_F(CoreClassObjectsTest, FunctionMakesEmptyFunctionsButNoneFromText)
{
    const Atom function = globalProperty("Function");
    for (Atom made : {constructValue(function), callValue(function, nullObjectAtom)}) {
        ASSERT_TRUE(isObjectAtom(made));
        // A function made either way delegates to Function.prototype, which is where call, apply
        // and toString are found.
        EXPECT_EQ(atomObject(made)->delegate(), builtinClass(classes::Function)->prototype());
        EXPECT_EQ(callValue(made, nullObjectAtom), undefinedAtom);
    }
    // Function.prototype is itself callable and returns undefined like the functions made above.
    EXPECT_EQ(callValue(prototypeOf(classes::Function), nullObjectAtom), undefinedAtom);
    for (bool asConstructor : {true, false}) {
        const std::string raised = raisedText([&] {
            if (asConstructor)
                constructValue(function, {stringAtom("return 1")});
            else
                callValue(function, nullObjectAtom, {stringAtom("return 1")});
        });
        EXPECT_NE(raised.find("EvalError: Error #1066"), std::string::npos) << raised;
    }
}

TEST_F(CoreClassObjectsTest, FunctionPrototypeIsAnEmptyFunctionOverObjectPrototype)
{
    VmObject* prototype = functionClass()->prototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->delegate(), builtinClass(classes::Object)->prototype());
    // The Object class object is an instance of Class, so its delegate is Class.prototype and not
    // Object.prototype.
    EXPECT_EQ(builtinClass(classes::Object)->delegate(), builtinClass(classes::Class)->prototype());
}

TEST_F(CoreClassObjectsTest, FunctionsPrintAsScriptAndAsObjects)
{
    const Atom f = constructValue(globalProperty("Function"));
    EXPECT_EQ(textOf(f), "function Function() {}");
    EXPECT_EQ(textOf(callValue(property(f, "toString"), f)), "function Function() {}");
    // Compares atoms and not text: both names must hold the same function object.
    EXPECT_EQ(property(f, "toString"), property(f, "toLocaleString"));
    // The expected text is built from the function's own method id, since the number depends on
    // the loaded block. An id of 12 would give "[object Function-12]".
    const int32_t methodId = static_cast<FunctionObject*>(atomObject(f))->callEnvironment()->method()->methodId();
    EXPECT_EQ(text(atomObject(f)->toObjectString()), "[object Function-" + std::to_string(methodId) + "]");
}

// The functions are read through the prototype chain of f and called with f as the receiver, so
// the first argument after it is the receiver that f itself will get.
TEST_F(CoreClassObjectsTest, CallAndApplyOfThePrototypeForwardToTheFunction)
{
    const Atom f = constructValue(globalProperty("Function"));
    const Atom prototypeCall = property(f, "call");
    const Atom prototypeApply = property(f, "apply");
    EXPECT_EQ(callValue(prototypeCall, f, {nullObjectAtom, intAtom(1)}), undefinedAtom);
    // A null argument list is accepted by apply and counts as no arguments, whereas the number 2
    // below is refused with 1116.
    EXPECT_EQ(callValue(prototypeApply, f, {nullObjectAtom, nullObjectAtom}), undefinedAtom);
    // The receiver must be a function. A number and a string are both tried, and each raises 1034
    // before anything is forwarded.
    for (Atom receiver : {intAtom(3), stringAtom("f")}) {
        const std::string raised = raisedText([&] { callValue(prototypeCall, receiver, {nullObjectAtom}); });
        EXPECT_NE(raised.find("TypeError: Error #1034"), std::string::npos) << raised;
    }
    const std::string raised = raisedText([&] { callValue(prototypeApply, f, {nullObjectAtom, intAtom(2)}); });
    EXPECT_NE(raised.find("TypeError: Error #1116"), std::string::npos) << raised;
}

TEST_F(CoreClassObjectsTest, NamespaceTextIsItsUriAndThePrototypesIsEmpty)
{
    // The two-argument form takes the prefix first and the uri second, so "p" and "u" tell the two
    // apart in the checks below.
    const Atom ns = constructValue(globalProperty("Namespace"), {stringAtom("p"), stringAtom("u")});
    ASSERT_TRUE(isNamespaceAtom(ns));
    const Atom namespacePrototype = prototypeOf(classes::Namespace);
    for (const char* name : {"toString", "valueOf"}) {
        const Atom function = property(namespacePrototype, name);
        EXPECT_EQ(textOf(callValue(function, ns)), "u") << name;
        // The prototype is accepted as a receiver although it was not made by constructing a
        // Namespace; a plain number is refused with 1034.
        EXPECT_EQ(textOf(callValue(function, namespacePrototype)), "") << name;
        const std::string raised = raisedText([&] { callValue(function, intAtom(1)); });
        EXPECT_NE(raised.find("TypeError: Error #1034"), std::string::npos) << name << raised;
    }
    EXPECT_EQ(textOf(property(ns, "uri")), "u");
    EXPECT_EQ(textOf(property(ns, "prefix")), "p");
    EXPECT_EQ(textOf(ns), "u");
}

// MethodClosure.prototype delegates to Function.prototype, so method closures reach the function
// methods through it.
TEST_F(CoreClassObjectsTest, TheMethodClosureClassIsRegisteredWithAnEmptyFunctionPrototype)
{
    ClassClosure* closureClass = builtinClass(classes::MethodClosure);
    ASSERT_NE(closureClass->prototype(), nullptr);
    EXPECT_EQ(closureClass->prototype()->delegate(), functionClass()->prototype());
}

TEST_F(CoreClassObjectsTest, AMethodClosureHasNoPrototypeAndRefusesOne)
{
    // Reading a static method as a property yields a method closure bound to the class, which is
    // how the test gets one without compiling script.
    const Atom closure = property(globalProperty("Function"), "createEmptyFunction");
    ASSERT_TRUE(isObjectAtom(closure));
    ASSERT_NE(atomObject(closure)->asMethodClosure(), nullptr);
    EXPECT_EQ(property(closure, "prototype"), nullObjectAtom);
    const std::string raised = raisedText([&] {
        const Multiname name = publicName("prototype");
        // Writes through the toplevel as script would. Even null, the value the property already
        // reads as, is refused with 1074.
        toplevel->writeProperty(closure, &name, nullObjectAtom, toplevel->toDispatchTable(closure));
    });
    EXPECT_NE(raised.find("ReferenceError: Error #1074"), std::string::npos) << raised;
}

} // namespace
} // namespace razuvez
