/*
 * Covers the texts an error gives to scripts: the result of toString, the messages that
 * Error.throwError and getErrorMessage build, and the stack trace. Each goes through a script
 * method call, so the native code is reached the way a script reaches it. Two switches change the
 * results, a debugger set on the core and the default content version, which the derived fixture
 * at the end lowers.
 */
#include "vm/builtins/ErrorLibraryFixture.h"

namespace razuvez {
namespace {

namespace classes = builtin::classes;

// toString, the messages of Error.throwError and getStackTrace.
class ErrorTextTest : public ErrorLibraryFixture {
protected:
    Atom newError(Args args = {}) { return construct(classes::Error, args); }

    // Error.throwError(type, index, extra...): what it threw.
    ErrorObject* thrownByThrowError(uint32_t typeId, int32_t index, const Atom* extra, size_t count)
    {
        // Room for the class, the id and up to four extra values. The unused places stay 0 and are
        // not passed, since the call's count is that of the extras plus 2.
        Atom args[6] = {classAtom(typeId), core->atomFromInt32(index)};
        for (size_t i = 0; i < count && i + 2 < 6; ++i)
            args[i + 2] = extra[i];
        // The method is looked up on Error itself; which class gets thrown is decided by the first
        // argument.
        const Atom thrown =
            thrownBy([&] { callMethodWith(classAtom(classes::Error), "throwError", args, count + 2); });
        EXPECT_TRUE(isInstanceOf(thrown, typeId));
        return ErrorObject::fromAtom(thrown);
    }
};

TEST_F(ErrorTextTest, ToStringIsNameAloneForAnEmptyMessageElseNameColonMessage)
{
    struct Case {
        Atom name;
        Atom message;
        const char* expected;
    };
    // Only the empty string drops the colon. Undefined and 0 are converted to text and kept, and a
    // message of one space gives "E:" followed by two spaces.
    const Case cases[] = {
        {str("Error"), str(""), "Error"},
        {str("Error"), str("boom"), "Error: boom"},
        {str("Error"), undefinedAtom, "Error: undefined"},
        {nullObjectAtom, str("x"), "null: x"},
        {core->atomFromInt32(7), core->atomFromInt32(0), "7: 0"},
        {str("E"), str(" "), "E:  "},
    };
    // One error serves all cases, which works because each case overwrites both properties.
    const Atom error = newError();
    for (const Case& c : cases) {
        setProperty(error, "name", c.name);
        setProperty(error, "message", c.message);
        EXPECT_EQ(textOf(callMethod(error, "toString")), c.expected);
    }
}

TEST_F(ErrorTextTest, ToStringIsNullForANullOrUndefinedNameAndAnEmptyMessage)
{
    // Made without a message, so the message is empty and toString answers the name alone. That
    // name comes back as null, not as the text "null" that the case with the message "x" shows.
    const Atom error = newError();
    for (Atom name : {nullObjectAtom, undefinedAtom}) {
        setProperty(error, "name", name);
        EXPECT_TRUE(isNull(callMethod(error, "toString")));
    }
}

TEST_F(ErrorTextTest, ToStringOfAnotherObjectRaisesTypeError1034)
{
    // Taken off the prototype as a function value, so that it can be run on an object that has
    // nothing to do with Error.
    const Atom toString = get(builtinClass(classes::Error)->prototype()->toAtom(), "toString");
    const Atom other = construct(classes::Object, {});
    const ErrorObject* thrown = ErrorObject::fromAtom(thrownBy([&] { callFunction(toString, other); }));
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->errorId(), 1034);
    EXPECT_TRUE(isInstanceOf(thrown->toAtom(), classes::TypeError));
}

TEST_F(ErrorTextTest, ThrowErrorFillsTheTemplateOnlyUnderADebugger)
{
    // On the stack, where the collector sees the values.
    struct Case {
        bool debugger;
        uint32_t typeId;
        int32_t index;
        // Can be smaller than the number of placeholders: 1034 gets one value for two, and its
        // text ends in "to ."
        size_t count;
        Atom extra[4];
        const char* message;
    };
    // The first two cases differ only in the debugger: without it the 37 is dropped along with the
    // text. In the 1128 case undefined and null are written out as words, and the fourth value,
    // "extra", has no placeholder and disappears.
    const Case cases[] = {
        {false, classes::RangeError, 1003, 1, {core->atomFromInt32(37)}, "Error #1003"},
        {true, classes::RangeError, 1003, 1, {core->atomFromInt32(37)},
         "Error #1003: The radix argument must be between 2 and 36; got 37."},
        {true, classes::TypeError, 1034, 1, {str("a")}, "Error #1034: Type Coercion failed: cannot convert a to ."},
        {true, classes::zephyl_errors_IOError, 1128, 4, {str("V"), undefinedAtom, nullObjectAtom, str("extra")},
         "Error #1128: Incorrect number of type parameters for V. Expected undefined, got null."},
        {true, classes::Error, 1000, 0, {}, "Error #1000: The system is out of memory."},
    };
    for (const Case& c : cases) {
        // Set anew for each case, as the debugger of the case before would otherwise stay
        // attached.
        core->setDebugger(c.debugger ? &*debugger : nullptr);
        const ErrorObject* thrown = thrownByThrowError(c.typeId, c.index, c.extra, c.count);
        ASSERT_NE(thrown, nullptr);
        EXPECT_EQ(textOf(thrown->message()), c.message);
        // The id does not depend on the debugger; only the message does.
        EXPECT_EQ(thrown->errorId(), c.index);
    }
}

TEST_F(ErrorTextTest, ThrowErrorOfAnythingButAClassRaisesTypeError1034)
{
    // A string that spells the name of an error class is not enough; the class object itself has
    // to be passed.
    const Atom thrown = thrownBy(
        [&] { callMethod(classAtom(classes::Error), "throwError", {str("RangeError"), core->atomFromInt32(1003)}); });
    ASSERT_TRUE(isInstanceOf(thrown, classes::TypeError));
    EXPECT_EQ(ErrorObject::fromAtom(thrown)->errorId(), 1034);
}

TEST_F(ErrorTextTest, GetErrorMessageAnswersTheCoresMessage)
{
    const Atom errorClass = classAtom(classes::Error);
    EXPECT_EQ(textOf(callMethod(errorClass, "getErrorMessage", {core->atomFromInt32(1009)})), "Error #1009");
    attachDebugger();
    // Compared with the core's own answer instead of a literal, so this checks the forwarding and
    // not the wording.
    EXPECT_EQ(textOf(callMethod(errorClass, "getErrorMessage", {core->atomFromInt32(1009)})),
              text(core->getErrorMessage(1009)));
}

TEST_F(ErrorTextTest, StackTraceIsTheErrorsTextAndALineFeedWhenTracesAreTaken)
{
    const Atom error = newError({str("boom")});
    // No debugger is attached, so at the usual content version a trace is available without one.
    // It holds no frame lines here, just the text of toString and the line feed.
    EXPECT_EQ(textOf(callMethod(error, "getStackTrace")), "Error: boom\n");
}

class UntracedErrorTextTest : public ErrorTextTest {
protected:
    // Content of this version takes no stack traces.
    void configure() override { core->defaultContentVersion = 8; }
};

TEST_F(UntracedErrorTextTest, StackTraceIsNullWithoutADebugger)
{
    // The same error first answers null and then a text, so the debugger counts when getStackTrace
    // is called, not when the error is made.
    const Atom error = newError({str("boom")});
    EXPECT_TRUE(isNull(callMethod(error, "getStackTrace")));
    attachDebugger();
    EXPECT_EQ(textOf(callMethod(error, "getStackTrace")), "Error: boom\n");
}

} // namespace
} // namespace razuvez
