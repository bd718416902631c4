/*
 * Checks errors as script code makes them on a started core: what the constructors store, where an
 * instance gets its name, what calling a class does, how the prototypes are chained, and what the
 * native raisers of Toplevel throw. Instances come from the fixture's construct and callClass, and
 * thrown values from thrownBy, and both are then read through ErrorObject or through script
 * properties. The cases keep two groups apart, the standard classes and the errors package, which
 * differ in naming, in message conversion and in being called.
 */
#include <cmath>

#include "vm/builtins/ErrorLibraryFixture.h"

namespace razuvez {
namespace {

namespace classes = builtin::classes;

class ErrorConstructionTest : public ErrorLibraryFixture {
protected:
    ErrorObject* newError(uint32_t classId, Args args = {})
    {
        const Atom made = construct(classId, args);
        // Reports a wrong class but goes on, so a caller that needs the error asserts that the
        // result is not null.
        EXPECT_TRUE(isInstanceOf(made, classId));
        return ErrorObject::fromAtom(made);
    }

    // The id of the error the body raised, 0 when it returned or threw no error.
    template <typename Body>
    int32_t errorIdOf(Body body)
    {
        const ErrorObject* error = ErrorObject::fromAtom(thrownBy(body));
        // The tests compare with nonzero ids, so the 0 for a body that returned shows up as a
        // failure.
        return error ? error->errorId() : 0;
    }
};

TEST_F(ErrorConstructionTest, MessageIsStoredAsGivenAndTheIdConvertedToInt)
{
    // On the stack, where the collector sees the values.
    struct Case {
        uint32_t classId;
        // Separates a missing argument from one that is undefined: with 0 arguments the message is
        // the empty string, with one undefined argument it is undefined itself.
        size_t argc;
        Atom args[2];
        Atom message;
        int32_t errorId;
    };
    // The id is converted to an integer: "12" gives 12, -3.7 is cut to -3, and NaN and undefined
    // give 0. The message of Error keeps its type, so 37 stays a number, whereas EOFError turns 8
    // into the string "8".
    const Case cases[] = {
        {classes::Error, 0, {}, str(""), 0},
        {classes::Error, 2, {str("boom"), core->atomFromInt32(5)}, str("boom"), 5},
        {classes::Error, 2, {str("boom"), str("12")}, str("boom"), 12},
        {classes::Error, 1, {undefinedAtom}, undefinedAtom, 0},
        {classes::Error, 2, {core->atomFromInt32(37), core->atomFromDouble(NAN)}, core->atomFromInt32(37), 0},
        {classes::Error, 2, {nullObjectAtom, undefinedAtom}, nullObjectAtom, 0},
        {classes::TypeError, 2, {str("t"), core->atomFromDouble(-3.7)}, str("t"), -3},
        {classes::zephyl_errors_IOError, 2, {str("io"), str("3")}, str("io"), 3},
        {classes::zephyl_errors_EOFError, 2, {core->atomFromInt32(8), core->atomFromInt32(7)}, str("8"), 7},
    };
    for (const Case& c : cases) {
        const Atom made = constructWith(c.classId, c.args, c.argc);
        const ErrorObject* error = ErrorObject::fromAtom(made);
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(isInstanceOf(made, c.classId));
        // Strict equality compares strings by content yet keeps types apart, so a message of "37"
        // would not pass for 37.
        EXPECT_EQ(core->strictEquals(error->message(), c.message), trueAtom) << textOf(c.message);
        EXPECT_EQ(error->errorId(), c.errorId) << textOf(c.message);
        // The script property must agree with the native field just read.
        EXPECT_EQ(get(made, "errorID"), core->atomFromInt32(c.errorId));
    }
}

TEST_F(ErrorConstructionTest, StandardSubclassesNameTheirInstancesTheErrorsPackageDoesNot)
{
    // Relies on the class ids being consecutive from Error to EOFError, with the errors package at
    // the end from IOError on. A class added in between joins the test by itself.
    for (uint32_t id = classes::Error; id <= classes::zephyl_errors_EOFError; ++id) {
        const ErrorObject* error = newError(id, {str("m")});
        ASSERT_NE(error, nullptr);
        const bool errorsPackage = id >= classes::zephyl_errors_IOError;
        const std::string className = text(builtinClass(id)->instanceTraits()->name());
        EXPECT_EQ(textOf(error->name()), errorsPackage ? "Error" : className);
        EXPECT_EQ(textOf(callMethod(error->toAtom(), "toString")), (errorsPackage ? "Error" : className) + ": m");
    }
}

TEST_F(ErrorConstructionTest, NameIsReadFromThePrototypeAtConstruction)
{
    // The prototype is changed before the instances are made, because the constructor copies the
    // name from there. IOError inherits "Oops" through its prototype chain, while TypeError's
    // prototype has a name of its own that hides it.
    setProperty(builtinClass(classes::Error)->prototype()->toAtom(), "name", str("Oops"));
    EXPECT_EQ(textOf(newError(classes::Error)->name()), "Oops");
    EXPECT_EQ(textOf(newError(classes::zephyl_errors_IOError)->name()), "Oops");
    EXPECT_EQ(textOf(newError(classes::TypeError)->name()), "TypeError");

    setProperty(builtinClass(classes::TypeError)->prototype()->toAtom(), "name", str("Mine"));
    EXPECT_EQ(textOf(newError(classes::TypeError)->name()), "Mine");
}

TEST_F(ErrorConstructionTest, CallingAStandardClassConstructsTheErrorsPackageCoerces)
{
    for (uint32_t id : {classes::Error, classes::TypeError, classes::ArgumentError}) {
        // Called without new, a standard class still takes both the message and the id.
        const Atom made = callClass(id, {str("t"), core->atomFromInt32(4)});
        ASSERT_TRUE(isInstanceOf(made, id));
        EXPECT_EQ(textOf(callMethod(made, "toString")),
                  text(builtinClass(id)->instanceTraits()->name()) + ": t");
        EXPECT_EQ(ErrorObject::fromAtom(made)->errorId(), 4);
    }

    // As a coercion, the call takes exactly one value: a string is no IOError and raises 1034, and
    // a second argument raises 1112 before any question of type.
    EXPECT_EQ(errorIdOf([&] { callClass(classes::zephyl_errors_IOError, {str("io")}); }), 1034);
    EXPECT_EQ(errorIdOf([&] { callClass(classes::zephyl_errors_IOError, {str("io"), str("x")}); }), 1112);
    // An EOFError already is an IOError by inheritance, so the coercion hands back the very same
    // object.
    const Atom ioError = construct(classes::zephyl_errors_EOFError, {});
    EXPECT_EQ(callClass(classes::zephyl_errors_IOError, {ioError}), ioError);
}

TEST_F(ErrorConstructionTest, ErrorsPrototypeIsAnErrorNamedAndWorded)
{
    ClassClosure* errorClass = builtinClass(classes::Error);
    const Atom prototype = errorClass->prototype()->toAtom();
    const ErrorObject* error = ErrorObject::fromAtom(prototype);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->delegate(), builtinClass(classes::Object)->prototype());
    EXPECT_EQ(textOf(error->name()), "Error");
    // The prototype's own message is "Error" too, hence the doubled "Error: Error" from toString.
    EXPECT_EQ(textOf(error->message()), "Error");
    EXPECT_EQ(textOf(callMethod(prototype, "toString")), "Error: Error");
    // The method lives on the prototype as an ordinary property, but must not appear when a script
    // enumerates an error.
    EXPECT_EQ(callMethod(prototype, "propertyIsEnumerable", {str("toString")}), falseAtom);

    for (uint32_t id : {classes::DefinitionError, classes::TypeError, classes::zephyl_errors_IOError}) {
        VmObject* own = builtinClass(id)->prototype();
        // Only Error's own prototype is a native error; those of the subclasses are plain objects
        // that delegate to it.
        EXPECT_EQ(ErrorObject::fromAtom(own->toAtom()), nullptr);
        EXPECT_EQ(own->delegate(), errorClass->prototype());
    }
    // One step longer than the others: EOFError's prototype reaches Error's by way of IOError's.
    EXPECT_EQ(builtinClass(classes::zephyl_errors_EOFError)->prototype()->delegate(),
              builtinClass(classes::zephyl_errors_IOError)->prototype());
}

TEST_F(ErrorConstructionTest, NativeRaisersThrowErrorsOfTheirClassWithTheIdsMessage)
{
    struct Case {
        uint32_t classId;
        // A plain function pointer, so the lambdas capture nothing and get the toplevel and the
        // argument passed in. Those for messages without a placeholder ignore the argument.
        void (*raise)(Toplevel*, String*);
        int32_t errorId;
        const char* message;
    };
    const Case cases[] = {
        {classes::Error, [](Toplevel* t, String* a) { t->throwErrorArg(1001, a); }, 1001,
         "Error #1001: The method x is not implemented."},
        {classes::TypeError, [](Toplevel* t, String*) { t->throwTypeError(1009); }, 1009,
         "Error #1009: Cannot access a property or method of a null object reference."},
        {classes::RangeError, [](Toplevel* t, String* a) { t->throwRangeErrorArgs(1003, a); }, 1003,
         "Error #1003: The radix argument must be between 2 and 36; got x."},
        {classes::ArgumentError, [](Toplevel* t, String* a) { t->throwArgumentErrorArg(2007, a); }, 2007,
         "Error #2007: Parameter x must be non-null."},
        {classes::zephyl_errors_EOFError, [](Toplevel* t, String*) { t->throwEOFError(2030); }, 2030,
         "Error #2030: End of file was encountered."},
    };
    // Without it the messages would end after the number, and the texts in the table would not
    // match.
    attachDebugger();
    String* argument = core->internLatin1("x");
    for (const Case& c : cases) {
        const Atom thrown = thrownBy([&] { c.raise(toplevel, argument); });
        // Asserted, since the lines below dereference the error without a further check.
        ASSERT_TRUE(isInstanceOf(thrown, c.classId)) << c.message;
        const ErrorObject* error = ErrorObject::fromAtom(thrown);
        EXPECT_EQ(error->errorId(), c.errorId);
        EXPECT_EQ(textOf(error->message()), c.message);
    }
}

TEST_F(ErrorConstructionTest, StandardClassesHaveLengthOne)
{
    // The length is 1 although the constructors also take an id. The range stops before the errors
    // package.
    for (uint32_t id = classes::Error; id <= classes::ArgumentError; ++id)
        EXPECT_EQ(get(classAtom(id), "length"), core->atomFromInt32(1)) << id;
}

} // namespace
} // namespace razuvez
