/*
 * Sends numbers, characters, strings and message templates through a TextWriter and compares the
 * bytes that arrive. The writer passes its output to a stream, here a StringOutputBuffer, or to a
 * redirect that takes the stream's place; with neither, it discards everything. Write calls can be
 * chained. The buffer grows as needed and its text stays terminated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "VmCoreFixture.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"

namespace razuvez {
namespace {

class TextWriterTest : public VmCoreFixture {
protected:
    // Each call gets a buffer and writer of its own, so no case sees the output of another. The
    // text is copied out by length before the buffer goes away, so an embedded NUL would show in
    // the comparison.
    std::string written(const std::function<void(TextWriter&)>& write)
    {
        StringOutputBuffer buffer(gc);
        TextWriter writer(&buffer);
        write(writer);
        return std::string(buffer.text(), size_t(buffer.length()));
    }
};

struct Form {
    const char* name;
    std::function<void(TextWriter&)> write;
    const char* expected;
};

TEST_F(TextWriterTest, WritesEachFormAsExpected)
{
    // writeHex uses lower case without padding, while the fixed-width forms pad with zeros and use
    // upper case. The smallest signed values have a magnitude that does not fit their own type. A
    // NUL character is skipped. Code points may use up to 31 bits: 0x7FFFFFFF takes six bytes,
    // 0x80000000 writes nothing.
    const Form forms[] = {
        {"int -5", [](TextWriter& w) { w.writeInt(-5); }, "-5"},
        {"int 0", [](TextWriter& w) { w.writeInt(0); }, "0"},
        {"int 1", [](TextWriter& w) { w.writeInt(1); }, "1"},
        {"int min", [](TextWriter& w) { w.writeInt(INT32_MIN); }, "-2147483648"},
        {"uint max", [](TextWriter& w) { w.writeUint(UINT32_MAX); }, "4294967295"},
        {"int64 min", [](TextWriter& w) { w.writeInt64(INT64_MIN); }, "-9223372036854775808"},
        {"uint64 max", [](TextWriter& w) { w.writeUint64(UINT64_MAX); }, "18446744073709551615"},
        {"hex 0", [](TextWriter& w) { w.writeHex(0); }, "0"},
        {"hex 255", [](TextWriter& w) { w.writeHex(255); }, "ff"},
        {"hex max", [](TextWriter& w) { w.writeHex(UINT64_MAX); }, "ffffffffffffffff"},
        {"word64 255", [](TextWriter& w) { w.writeHexWord64(255); }, "00000000000000FF"},
        {"byte 10", [](TextWriter& w) { w.writeHexByte(10); }, "0A"},
        {"short 0xbeef", [](TextWriter& w) { w.writeHexShort(0xbeef); }, "BEEF"},
        {"double 0.1", [](TextWriter& w) { w.writeDouble(0.1); }, "0.1"},
        {"double 1e21", [](TextWriter& w) { w.writeDouble(1e21); }, "1e+21"},
        {"double -0", [](TextWriter& w) { w.writeDouble(-0.0); }, "0"},
        {"double NaN", [](TextWriter& w) { w.writeDouble(std::nan("")); }, "NaN"},
        {"char NUL", [](TextWriter& w) { w.writeChar('a').writeChar('\0').writeChar('b'); }, "ab"},
        {"code points", [](TextWriter& w) { w.writeCodePoint(0x41).writeCodePoint(0xE9).writeCodePoint(0x20AC); },
         "A\xC3\xA9\xE2\x82\xAC"},
        {"code point 6 bytes", [](TextWriter& w) { w.writeCodePoint(0x7FFFFFFF); }, "\xFD\xBF\xBF\xBF\xBF\xBF"},
        {"code point top bit", [](TextWriter& w) { w.writeCodePoint(0x80000000); }, ""},
        {"utf16 unpaired", [](TextWriter& w) {
             // Surrogates are encoded one by one and not joined, even when they form a pair:
             // 0xD83D gives ED A0 BD and 0xDE00 gives ED B8 80.
             const char16_t units[] = {u'x', 0xD83D, 0xDE00};
             w.writeUtf16(units, 3);
         },
         "x\xED\xA0\xBD\xED\xB8\x80"},
        {"chars", [](TextWriter& w) { w.writeChars("abcdef", 3).writeString("!"); }, "abc!"},
    };
    for (const Form& form : forms)
        EXPECT_EQ(written(form.write), form.expected) << form.name;
}

TEST_F(TextWriterTest, StringsAreWrittenAsUtf8OrNull)
{
    const char16_t wide[] = {u'\u00e9', u'\u4e2d'};
    EXPECT_EQ(written([&](TextWriter& w) { w.writeStringOrNull(core->newStringLatin1("caf\xE9", 4)); }),
              "caf\xC3\xA9");
    EXPECT_EQ(written([&](TextWriter& w) { w.writeStringOrNull(core->newStringFromUtf16(wide, 2)); }),
              "\xC3\xA9\xE4\xB8\xAD");
    // A null string is spelled out here, whereas formatMessage writes nothing for a null argument.
    EXPECT_EQ(written([](TextWriter& w) { w.writeStringOrNull(nullptr); }), "(null)");
}

struct MessageCase {
    const char* format;
    const char* expected;
};

TEST_F(TextWriterTest, FormatMessageSubstitutesTheThreeArguments)
{
    String* one = core->newStringLatin1("one", 3);
    String* two = core->newStringLatin1("two", 3);
    // A percent sign takes the next character with it. 1 to 3 select an argument and the other
    // characters tried here vanish: "%%1" loses both signs and keeps the 1. A sign at the end is
    // dropped too. In "%3%2%1" the third argument is null and adds nothing.
    const MessageCase cases[] = {
        {"Method %1 not found on %2", "Method one not found on two"},
        {"%3%2%1", "twoone"},
        {"%1%1", "oneone"},
        {"100%", "100"},
        {"a %x b", "a  b"},
        {"%%1", "1"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const MessageCase& c : cases) {
        EXPECT_EQ(written([&](TextWriter& w) { w.formatMessage(c.format, one, two, nullptr); }), c.expected)
            << c.format;
    }
}

TEST_F(TextWriterTest, WriterWithoutStreamOrRedirectAcceptsEverythingAndProducesNothing)
{
    TextWriter writer;
    writer.writeString("x").writeInt(5).writeDouble(0.5).writeHex(7).writeCodePoint(0x20AC);
    writer.formatMessage("%1", core->newStringLatin1("y", 1), nullptr, nullptr);
    EXPECT_EQ(writer.stream(), nullptr);
    EXPECT_EQ(writer.redirect(), nullptr);
}

TEST_F(TextWriterTest, RedirectTakesAllOutputAndDropsTheStream)
{
    StringOutputBuffer buffer(gc);
    TextWriter writer(&buffer);
    writer.writeString("before ");
    // Text written earlier stays in the buffer; only later output goes to the sink.
    writer.setRedirect(CapturingSink::create(gc));
    writer.writeString("after ").writeInt(7);
    EXPECT_EQ(writer.stream(), nullptr);
    EXPECT_STREQ(buffer.text(), "before ");
    EXPECT_EQ(console(), "after 7");
}

TEST_F(TextWriterTest, BufferGrowsAndStaysTerminated)
{
    StringOutputBuffer buffer(gc);
    EXPECT_STREQ(buffer.text(), "");
    std::string expected;
    // The pieces add up to 20 + 270 + 3600 + 5000 = 8890 bytes, for numbers of one to four digits
    // with their commas.
    for (int i = 0; i < 2000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        buffer.writeCString(piece.c_str());
        expected += piece;
    }
    EXPECT_EQ(buffer.length(), int32_t(expected.size()));
    // Read without a length, so the end of the text is found by the terminator alone.
    EXPECT_EQ(std::string(buffer.text()), expected);
}

} // namespace
} // namespace razuvez
