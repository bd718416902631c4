/*
 * Checks the C++ source text that RecordSourceWriter::write generates from a block of bytes, a
 * method count, a namespace and a record name. The text is never compiled here: the tests search
 * it for fragments, so spacing and trailing commas in the writer's output are part of what they
 * fix. Arguments that cannot give a valid record must raise std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tools/abc/CompiledCodeStub.h"
#include "tools/abc/RecordSourceWriter.h"

namespace abcasm::test {
namespace {

TEST(RecordSourceWriterTest, TheRecordCarriesTheBlockItsIdentityAndAZeroedTableOfItsMethodCount)
{
    const std::vector<uint8_t> block = {0x10, 0x00, 0x2e, 0x00, 0xab};
    const std::string source = RecordSourceWriter::write(block, 3, "a::b", "kRecord");

    EXPECT_NE(source.find("namespace a::b {"), std::string::npos);
    EXPECT_NE(source.find("0x10, 0x00, 0x2e, 0x00, 0xab,"), std::string::npos);
    EXPECT_NE(source.find("const void* kRecordMethods[3] = {};"), std::string::npos);
    EXPECT_NE(source.find(".methodCount = 3,"), std::string::npos);
    const auto identity = CompiledCodeStub::identityOf(block);
    char first[8];
    // A byte prints as five characters, which with the terminator fit the buffer of eight.
    std::snprintf(first, sizeof first, "0x%02x,", identity[0]);
    // Only the first identity byte is compared, but directly after the opening brace, so it must
    // lead the list.
    EXPECT_NE(source.find(std::string(".identity = {\n    ") + first), std::string::npos);
}

// A field left out of the designated list draws -Wmissing-field-initializers
// where the generated source is compiled.
TEST(RecordSourceWriterTest, TheRecordInitialisesEveryFieldInDeclarationOrder)
{
    const std::vector<uint8_t> block = {0x10, 0x00, 0x2e, 0x00};
    const std::string source = RecordSourceWriter::write(block, 1, "a::b", "kRecord");
    const char* const fields[] = {".identity",    ".reserved0",       ".abcBytes",    ".abcLength",   ".debugTable",
                                  ".compiledMethods", ".methodCount", ".methodFlags", ".reserved1",
                                  ".activations", ".reserved2",       ".poolsByCore", ".name"};
    size_t previous = 0;
    for (const char* field : fields) {
        const size_t at = source.find(std::string(field) + " = ");
        // The assertion has to stop the test here: npos is the largest size_t and would pass the
        // order check below.
        ASSERT_NE(at, std::string::npos) << field;
        EXPECT_GT(at, previous) << field;
        previous = at;
    }
}

TEST(RecordSourceWriterTest, NamesThatAreNotCppNamesAreRefused)
{
    const std::vector<uint8_t> block = {0};
    EXPECT_THROW(RecordSourceWriter::write(block, 1, "a::b", "k-Record"), std::invalid_argument);
    // A single colon does not separate namespaces, so a:b is refused where a::b is accepted.
    EXPECT_THROW(RecordSourceWriter::write(block, 1, "a:b", "kRecord"), std::invalid_argument);
}

// The reader indexes the table by method: a table of another length would
// send it past its end.
TEST(RecordSourceWriterTest, ADebugTableOfAnotherLengthThanTheMethodsIsRefused)
{
    const std::vector<uint8_t> block = {0};
    // Two entries against three methods are refused; the same table with a count of two is written
    // out.
    const std::vector<DebugEntry> table(2);
    EXPECT_THROW(RecordSourceWriter::write(block, 3, "a::b", "kRecord", table), std::invalid_argument);
    EXPECT_NE(RecordSourceWriter::write(block, 2, "a::b", "kRecord", table).find(".debugTable = kDebugTable,"),
              std::string::npos);
}

}
}
