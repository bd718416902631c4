#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "VmObjectFixture.h"
#include "vm/core/Multiname.h"

namespace razuvez {
namespace {

// Each error function raises its class with the id's message and arguments.
class ToplevelErrorTest : public VmObjectFixture {
protected:
    void SetUp() override
    {
        VmObjectFixture::SetUp();
        addClass("Thing", "", {});
        loadClasses();
        const struct {
            int32_t id;
            const char* name;
        } classes[] = {
            {Toplevel::kErrorClass, "Error"},
            {Toplevel::kRangeErrorClass, "RangeError"},
            {Toplevel::kIOErrorClass, "IOError"},
            {Toplevel::kMemoryErrorClass, "MemoryError"},
            {Toplevel::kIllegalOperationErrorClass, "IllegalOperationError"},
            {Toplevel::kEOFErrorClass, "EOFError"},
        };
        for (const auto& c : classes)
            toplevel->builtinClasses()->setClass(uint32_t(c.id), new (gc) NamedErrorClass(c.name));
    }

    String* s(const char* text) { return core->newStringFromUtf8CString(text); }
};

TEST_F(ToplevelErrorTest, EachFunctionRaisesItsClassWithTheFormattedMessage)
{
    Traits* thing = resolved("Thing");
    const Multiname name(core->newNamespace(intern("pkg"), Namespace::kPublic, 0), intern("x"));
    struct Case {
        std::function<void()> raise;
        const char* expected;
    };
    const Case cases[] = {
        {[&] { toplevel->throwError(1000); }, "Error: Error #1000: The system is out of memory."},
        {[&] { toplevel->throwErrorArg(1001, s("m")); }, "Error: Error #1001: The method m is not implemented."},
        {[&] { toplevel->throwTypeError(1009); },
         "TypeError: Error #1009: Cannot access a property or method of a null object reference."},
        {[&] { toplevel->throwTypeErrorArg(1006, s("f")); }, "TypeError: Error #1006: f is not a function."},
        {[&] { toplevel->throwTypeErrorArgs(1034, s("a"), s("B")); },
         "TypeError: Error #1034: Type Coercion failed: cannot convert a to B."},
        {[&] { toplevel->throwTypeErrorName(2007, "target"); },
         "TypeError: Error #2007: Parameter target must be non-null."},
        {[&] { toplevel->throwRangeError(1506); }, "RangeError: Error #1506: The specified range is invalid."},
        {[&] { toplevel->throwRangeErrorArgs(1505, s("9"), s("0"), s("3")); },
         "RangeError: Error #1505: The string index 9 is out of bounds; must be in range 0 to 3."},
        {[&] { toplevel->throwReferenceError(1069, &name, thing); },
         "ReferenceError: Error #1069: Property pkg::x not found on Thing and there is no default value."},
        {[&] { toplevel->throwReferenceErrorName(1065, &name); },
         "ReferenceError: Error #1065: Variable pkg::x is not defined."},
        {[&] { toplevel->throwReferenceErrorOnTraits(1056, s("y"), thing); },
         "ReferenceError: Error #1056: Cannot create property y on Thing."},
        {[&] { toplevel->throwReferenceErrorOnTraits(1065, s("y")); },
         "ReferenceError: Error #1065: Variable y is not defined."},
        {[&] { toplevel->throwArgumentError(2004); },
         "ArgumentError: Error #2004: One of the parameters is invalid."},
        {[&] { toplevel->throwArgumentErrorArg(2012, s("C")); },
         "ArgumentError: Error #2012: C class cannot be instantiated."},
        {[&] { toplevel->throwArgumentErrorArgs(1063, s("f"), s("1")); },
         "ArgumentError: Error #1063: Argument count mismatch on f. Expected 1, got ."},
        {[&] { toplevel->throwArgumentErrorCString(2085, "name"); },
         "ArgumentError: Error #2085: Parameter name must be non-empty string."},
        {[&] { toplevel->throwIOError(1500); }, "IOError: Error #1500: Error occurred opening file ."},
        {[&] { toplevel->throwMemoryError(1000); }, "MemoryError: Error #1000: The system is out of memory."},
        {[&] { toplevel->throwIllegalOperationError(1504); }, "IllegalOperationError: Error #1504: End of file."},
        {[&] { toplevel->throwEOFError(2030); }, "EOFError: Error #2030: End of file was encountered."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raised(c.raise), c.expected);
}

TEST_F(ToplevelErrorTest, VerifyErrorsUseTheVerifyErrorClass)
{
    // The fixture's VerifyError class answers the id itself.
    EXPECT_EQ(raised([&] { toplevel->throwVerifyError(1107); }), "1107");
    EXPECT_EQ(raised([&] { toplevel->throwVerifyErrorArgs(1014, s("C")); }), "1014");
}

TEST_F(ToplevelErrorTest, TheVerifyFailureExitSettingEndsTheProcessWithTheMessage)
{
    struct StderrSink : TextSink {
        bool gcTrace(TVgc::GC*, size_t) override { return false; }
        void write(const char* text) override { std::fputs(text, stderr); }
        void write(const char* text, size_t length) override { std::fwrite(text, 1, length, stderr); }
    };
    core->config().verifyOnly = true;
    core->setConsoleStream(new (gc) StderrSink());
    EXPECT_EXIT(toplevel->throwVerifyErrorArgs(1014, s("Missing")), testing::ExitedWithCode(1),
                "VERIFY FAILED: Error #1014: Class Missing could not be found.\n");
}

} // namespace
} // namespace razuvez
