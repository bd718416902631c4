/*
 * Exercises the native class object of Error apart from script code: the prototype it carries, the
 * instances that construct and call return, the declared slots laid over native fields, and the
 * building of message texts. Most cases drive errorClass and typeErrorClass from the fixture
 * directly. The throwError case uses RecordingErrorClass instead, whose construct writes what it
 * received through a static pointer, so that pointer has to be set before the first throw. Message
 * texts depend on whether a debugger is set on the core, so the order of attaching and asking
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ErrorClassFixture.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/ExceptionTestSupport.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

// What a construct call received.
struct Construction {
    // Starts at -1 so that a construct that did not run cannot pass for a call with zero
    // arguments.
    int32_t argc = -1;
    Atom receiver = 0;
    std::string message;
    Atom id = 0;
};

// An Error class whose construction only notes its arguments. It adds no
// field of its own: the class traits lay out what follows ErrorClass.
class RecordingErrorClass : public ErrorClass {
public:
    explicit RecordingErrorClass(DispatchTable* classTable) : ErrorClass(classTable) {}

    Atom construct(int32_t argc, Atom* argv) override
    {
        // argc leaves out the receiver: with an argc of 2, argv holds three atoms, the receiver,
        // the message and the id.
        seen->argc = argc;
        seen->receiver = argv[0];
        // The UTF-8 view is a temporary that ends with this statement, so the text is copied into
        // the string.
        seen->message = StringUtf8View(atomString(argv[1])).c_str();
        seen->id = argv[2];
        // Answering the prototype instead of a new instance gives the thrown value a known
        // identity, which the test compares with the caught record.
        return prototype()->toAtom();
    }

    // Dereferenced unchecked in construct, so a test points it at a live Construction first.
    static inline Construction* seen = nullptr;
};

class ErrorClassTest : public ErrorClassFixture {
protected:
    ErrorObject* newError(ClassClosure* classObject)
    {
        // Even with an argc of 0 the receiver's place in argv must exist.
        Atom argv[1] = {nullObjectAtom};
        return ErrorObject::fromAtom(classObject->construct(0, argv));
    }

    // Finds the slot through the name's binding, so the tests hold no slot numbers of their own.
    uint32_t slotOf(std::string_view member) { return slotIndexOf(bindingOf("Error", member)); }
};

TEST_F(ErrorClassTest, ErrorsPrototypeIsAnErrorThatDelegatesToObjectsPrototype)
{
    ErrorObject* prototype = ErrorObject::fromAtom(errorClass->prototype()->toAtom());
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->delegate(), objectClass->prototype());
    EXPECT_EQ(prototype->dispatchTable(), errorClass->instanceTable());
    // Both fields are still null here, while ErrorConstructionTest finds "Error" in them on a
    // started core.
    EXPECT_EQ(prototype->message(), nullObjectAtom);
    EXPECT_EQ(prototype->name(), nullObjectAtom);
}

TEST_F(ErrorClassTest, StandardSubclassPrototypeIsAPlainObject)
{
    VmObject* prototype = typeErrorClass->prototype();
    ASSERT_NE(prototype, nullptr);
    // Null is the wanted answer: fromAtom yields it for an object that is not an ErrorObject.
    EXPECT_EQ(ErrorObject::fromAtom(prototype->toAtom()), nullptr);
    EXPECT_EQ(prototype->traits(), core->objectTraits());
}

TEST_F(ErrorClassTest, ConstructingAndCallingBothMakeErrorsOfTheClass)
{
    for (ErrorClass* classObject : {errorClass, typeErrorClass}) {
        Atom argv[2] = {nullObjectAtom, stringAtom("boom")};
        for (Atom made : {classObject->construct(1, argv), classObject->call(1, argv)}) {
            ErrorObject* error = ErrorObject::fromAtom(made);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->dispatchTable(), classObject->instanceTable());
            EXPECT_EQ(error->delegate(), classObject->prototype());
        }
    }
}

TEST_F(ErrorClassTest, DeclaredSlotsAreTheNativeFields)
{
    ErrorObject* error = newError(typeErrorClass);
    ASSERT_NE(error, nullptr);
    const Atom message = stringAtom("boom");
    const Atom name = stringAtom("TypeError");
    // Written through the slots and read through the native accessors, then the other way round
    // below, so a slot laid over the wrong field shows in either direction.
    error->writeSlot(slotOf("message"), message);
    error->writeSlot(slotOf("name"), name);
    error->writeSlot(slotOf("_errorID"), core->atomFromInt32(-12));
    EXPECT_EQ(error->message(), message);
    EXPECT_EQ(error->name(), name);
    EXPECT_EQ(error->errorId(), -12);

    error->setMessage(name);
    error->setErrorId(1009);
    EXPECT_EQ(error->readSlot(slotOf("message")), name);
    EXPECT_EQ(error->readSlot(slotOf("_errorID")), core->atomFromInt32(1009));
}

TEST_F(ErrorClassTest, ThrowErrorConstructsTheClassWithTheMessageAndId)
{
    struct Case {
        bool debugger;
        int32_t id;
        const char* args[3];
        const char* message;
    };
    // The id 1034 runs with and without a debugger, and only the debugger adds the text. With null
    // arguments the placeholder of 1507 becomes empty, which leaves two spaces after "Argument".
    const Case cases[] = {
        {false, 1034, {"a", "B", nullptr}, "Error #1034"},
        {true, 1034, {"a", "B", nullptr}, "Error #1034: Type Coercion failed: cannot convert a to B."},
        {true, 1128, {"V", "1", "2"}, "Error #1128: Incorrect number of type parameters for V. Expected 1, got 2."},
        {true, 1507, {nullptr, nullptr, nullptr}, "Error #1507: Argument  cannot be null."},
    };
    Construction seen;
    RecordingErrorClass::seen = &seen;
    DispatchTable* classes = tablesOf("Error", objectClass->instanceTable());
    // The traits' total size includes the native object, which new already allocates, so only the
    // difference is requested as extra room.
    auto* recording = hold(new (gc, classes->traits()->totalSize() - sizeof(RecordingErrorClass))
                               RecordingErrorClass(classes));
    for (const Case& c : cases) {
        core->setDebugger(c.debugger ? &*debugger : nullptr);
        String* args[3] = {};
        for (int i = 0; i < 3; ++i)
            args[i] = c.args[i] ? core->newStringLatin1CString(c.args[i]) : nullptr;
        ExceptionRecord* record = catchIn(core, TryFrame::kCatchesAll,
                                          [&] { recording->throwError(c.id, args[0], args[1], args[2]); });
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->value(), recording->prototype()->toAtom());
        EXPECT_EQ(seen.argc, 2);
        EXPECT_EQ(seen.receiver, nullObjectAtom);
        EXPECT_EQ(seen.message, c.message);
        EXPECT_EQ(seen.id, core->atomFromInt32(c.id));
    }
}

TEST_F(ErrorClassTest, GetErrorMessageIsTheCoresMessageWithTextOnlyUnderADebugger)
{
    // Has to come before attachDebugger, since the same call then answers the longer text.
    EXPECT_EQ(text(ErrorClass::nativeGetErrorMessage(errorClass, 1009, nullptr)), "Error #1009");
    attachDebugger();
    EXPECT_EQ(text(ErrorClass::nativeGetErrorMessage(errorClass, 1009, nullptr)),
              "Error #1009: Cannot access a property or method of a null object reference.");
    // The %1 stays in the text: this function hands out the raw template, whereas throwError fills
    // it.
    EXPECT_EQ(text(ErrorClass::nativeGetErrorMessage(errorClass, 1003, nullptr)),
              "Error #1003: The radix argument must be between 2 and 36; got %1.");
}

TEST_F(ErrorClassTest, PlaceholdersOneToSixTakeTheValuesInOrderAndTheRestVanish)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Seven values for six placeholders: "g" must not turn up in a result, because %7 vanishes
    // even though a seventh value exists.
    const Atom values[] = {stringAtom("a"), core->atomFromInt32(37), undefinedAtom, nullObjectAtom,
                           stringAtom("e"), stringAtom("f"), stringAtom("g")};
    // Just one digit belongs to a placeholder, so "%12" is %1 followed by a 2 and gives "a2". A
    // percent sign without a digit after it stays: in "%%1" the first is kept and %1 becomes "a".
    const Case cases[] = {
        {"%1|%2|%3|%4|%5|%6", "a|37|undefined|null|e|f"},
        {"%0%7%8%9.", "."},
        {"%12", "a2"},
        {"%%1", "%a"},
        {"%x%1", "%xa"},
        {"100%", "100%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        String* filled = ErrorClass::fillPlaceholders(core, core->newStringLatin1CString(c.text), values, 7);
        EXPECT_EQ(text(filled), c.expected) << c.text;
    }
    String* template2 = core->newStringLatin1CString("cannot convert %1 to %2.");
    // The count decides, not the array: with a count of 1, %2 becomes empty although values[1]
    // holds 37.
    EXPECT_EQ(text(ErrorClass::fillPlaceholders(core, template2, values, 1)), "cannot convert a to .");
    EXPECT_EQ(text(ErrorClass::fillPlaceholders(core, template2, values, 0)), "cannot convert  to .");
}

} // namespace
} // namespace razuvez
