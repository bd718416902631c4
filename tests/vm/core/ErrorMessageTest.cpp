#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ExceptionTestSupport.h"

namespace razuvez {
namespace {

using ErrorMessageTest = ExceptionFixture;

TEST_F(ErrorMessageTest, WithoutADebuggerTheMessageIsTheIdAlone)
{
    EXPECT_EQ(text(core->getErrorMessage(1009)), "Error #1009");
    EXPECT_EQ(text(core->getErrorMessage(1069)), "Error #1069");
    EXPECT_EQ(text(core->formatErrorMessage(1063, core->newStringLatin1CString("f"))), "Error #1063");
}

TEST_F(ErrorMessageTest, WithADebuggerTheTextFollows)
{
    attachDebugger();
    EXPECT_EQ(text(core->getErrorMessage(1009)),
              "Error #1009: Cannot access a property or method of a null object reference.");
    EXPECT_EQ(text(core->getErrorMessage(1069)),
              "Error #1069: Property %1 not found on %2 and there is no default value.");
}

TEST_F(ErrorMessageTest, IdsWithoutARowKeepTheBareForm)
{
    attachDebugger();
    for (int32_t id : {1036, 1048, 999, 3736, 0, -1})
        EXPECT_EQ(text(core->getErrorMessage(id)), "Error #" + std::to_string(id));
}

TEST_F(ErrorMessageTest, TableHoldsEveryTextOnceInIdOrder)
{
    const VmCore::ErrorTable& table = VmCore::coreErrorTable();
    ASSERT_EQ(table.count, 166);
    EXPECT_EQ(table.languages, 1);
    std::set<int32_t> indices;
    for (int32_t i = 0; i < table.count; ++i) {
        if (i > 0) {
            EXPECT_LT(table.rows[i - 1].id, table.rows[i].id) << i;
        }
        EXPECT_GE(table.rows[i].textIndex, 0);
        EXPECT_LT(table.rows[i].textIndex, table.count);
        indices.insert(table.rows[i].textIndex);
    }
    EXPECT_EQ(indices.size(), 166u);
    EXPECT_EQ(table.rows[0].id, 1000);
    EXPECT_EQ(table.rows[165].id, 3735);
}

TEST_F(ErrorMessageTest, TextsAreTheTablesOwn)
{
    struct Row {
        int32_t id;
        const char* text;
    };
    const Row rows[] = {
        {1000, "The system is out of memory."},
        {1015, "Method %1 cannot set default xml namespace"},
        {1034, "Type Coercion failed: cannot convert %1 to %2."},
        {1042, "Not an ABC file.  major_version=%1 minor_version=%2."},
        {1083, "The prefix \"%1\" for element \"%2\" is not bound."},
        {1085, "The element type \"%1\" must be terminated by the matching end-tag \"</%2>\"."},
        {1107, "The ABC data is corrupt, attempt to read out of bounds."},
        {1502, "A script has executed for longer than the default timeout period of 15 seconds."},
        {1513, "Worker has terminated.\""},
        {2173, "Unable to read object in stream.  The class %1 does not implement "
               "zephyl.utils.IExternalizable but is aliased to an externalizable class."},
        {3735, "This API cannot accept shared ByteArrays."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(text(core->lookupErrorText(row.id, VmCore::coreErrorTable())), row.text) << row.id;
}

TEST_F(ErrorMessageTest, ArgumentsFillTheirPlaceholders)
{
    attachDebugger();
    String* f = core->newStringLatin1CString("f");
    String* two = core->newStringLatin1CString("2");
    String* three = core->newStringLatin1CString("3");
    struct Case {
        int32_t id;
        String* args[3];
        const char* expected;
    };
    const Case cases[] = {
        {1063, {f, two, three}, "Error #1063: Argument count mismatch on f. Expected 2, got 3."},
        {1063, {f, nullptr, three}, "Error #1063: Argument count mismatch on f. Expected , got 3."},
        {1034, {three, f, two}, "Error #1034: Type Coercion failed: cannot convert 3 to f."},
        {1009, {f, two, three}, "Error #1009: Cannot access a property or method of a null object reference."},
        {1036, {f, two, three}, "Error #1036"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(core->formatErrorMessage(c.id, c.args[0], c.args[1], c.args[2])), c.expected);
}

TEST_F(ErrorMessageTest, ArgumentsMayCarryAnyCharacter)
{
    attachDebugger();
    String* name = core->newStringFromUtf8CString("caf\xC3\xA9 %2");
    EXPECT_EQ(text(core->formatErrorMessage(1006, name)), "Error #1006: caf\xC3\xA9 %2 is not a function.");
}

TEST_F(ErrorMessageTest, LanguageTheTableLacksFallsBackToItsFirst)
{
    attachDebugger();
    for (int32_t language : {1, 7, -3}) {
        core->language = language;
        EXPECT_EQ(text(core->getErrorMessage(1504)), "Error #1504: End of file.") << language;
    }
}

} // namespace
} // namespace razuvez
