#include <gtest/gtest.h>

#include <string>

#include "vm/builtins/ErrorClass.h"
#include "vm/core/ErrorObjectFixture.h"

namespace razuvez {
namespace {

// What a construct call received.
struct Construction {
    int32_t argc = -1;
    Atom receiver = 0;
    std::string message;
    Atom id = 0;
};

// Error's construct runs script code; this one makes the instance natively
// and notes its arguments.
class RecordingErrorClass : public ErrorClass {
public:
    RecordingErrorClass(DispatchTable* classTable, DispatchTable* instances, Construction* seen)
        : ErrorClass(classTable), m_instances(instances), m_seen(seen)
    {
    }

    Atom construct(int32_t argc, Atom* argv) override
    {
        m_seen->argc = argc;
        m_seen->receiver = argv[0];
        m_seen->message = StringUtf8View(atomString(argv[1])).c_str();
        m_seen->id = argv[2];
        return (new (gc(), 0) NamedError(m_instances, "made"))->toAtom();
    }

private:
    DispatchTable* m_instances;
    Construction* m_seen;
};

class ErrorClassTest : public ErrorObjectFixture {
protected:
    RecordingErrorClass* newErrorClass() { return new (gc, 0) RecordingErrorClass(plainTable, errorTable, &seen); }

    Construction seen;
};

TEST_F(ErrorClassTest, ThrowErrorThrowsANewInstanceBuiltFromTheMessageAndId)
{
    struct Case {
        bool debugger;
        int32_t id;
        const char* args[3];
        const char* message;
    };
    const Case cases[] = {
        {false, 1034, {"a", "B", nullptr}, "Error #1034"},
        {true, 1034, {"a", "B", nullptr}, "Error #1034: Type Coercion failed: cannot convert a to B."},
        {true, 1128, {"V", "1", "2"}, "Error #1128: Incorrect number of type parameters for V. Expected 1, got 2."},
        {true, 1507, {nullptr, nullptr, nullptr}, "Error #1507: Argument  cannot be null."},
    };
    for (const Case& c : cases) {
        core->setDebugger(c.debugger ? &debugger : nullptr);
        String* args[3] = {};
        for (int i = 0; i < 3; ++i)
            args[i] = c.args[i] ? core->newStringLatin1CString(c.args[i]) : nullptr;
        RecordingErrorClass* errorClass = newErrorClass();
        ExceptionRecord* record = catchIn(
            core, TryFrame::kCatchesAll, [&] { errorClass->throwError(c.id, args[0], args[1], args[2]); });

        ASSERT_NE(record, nullptr);
        ErrorObject* thrown = ErrorObject::fromAtom(record->value());
        ASSERT_NE(thrown, nullptr);
        EXPECT_EQ(text(thrown->toString()), "made");
        EXPECT_EQ(seen.argc, 2);
        EXPECT_EQ(seen.receiver, nullObjectAtom);
        EXPECT_EQ(seen.message, c.message);
        EXPECT_EQ(seen.id, core->atomFromInt32(c.id));
    }
}

TEST_F(ErrorClassTest, GetErrorMessageAnswersTheCoresMessage)
{
    RecordingErrorClass* errorClass = newErrorClass();
    EXPECT_EQ(text(errorClass->getErrorMessage(1009)), text(core->getErrorMessage(1009)));
    attachDebugger();
    EXPECT_EQ(text(errorClass->getErrorMessage(1009)), text(core->getErrorMessage(1009)));
    EXPECT_EQ(text(errorClass->getErrorMessage(1009)),
              "Error #1009: Cannot access a property or method of a null object reference.");
}

} // namespace
} // namespace razuvez
