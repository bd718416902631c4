/*
 * Checks that streams hand object encoding and code-page text to their toplevel, and how the base
 * toplevel behaves when nothing overrides it. A toplevel with a deliberately crude encoding makes
 * the hand-over visible in the bytes, and a further test covers the mapping between aliases and
 * classes.
 */
#include <gtest/gtest.h>

#include "vm/builtins/bytes/Amf3Fixture.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/core/VmCore.h"

namespace razuvez {
namespace {

// What the player's toplevel will do: take the encodings below AMF3 itself
// and leave AMF3 to the base.
class TopAmfOwnEncodingToplevel final : public Toplevel {
public:
    explicit TopAmfOwnEncodingToplevel(VmCore* core) : Toplevel(core) {}

    Atom readAmfObject(uint8_t encoding, DataInput& input) override
    {
        if (encoding >= DataIOBase::kAmf3)
            return Toplevel::readAmfObject(encoding, input);
        uint8_t marker = 0;
        input.read(&marker, 1);
        ++reads;
        return marker == 0x01 ? trueAtom : falseAtom;
    }
    void writeAmfObject(uint8_t encoding, DataOutput& output, Atom value) override
    {
        if (encoding >= DataIOBase::kAmf3)
            return Toplevel::writeAmfObject(encoding, output, value);
        // The value is ignored: whatever is passed, one 0x01 byte goes out, which readAmfObject
        // above turns into true.
        const uint8_t marker = 0x01;
        output.write(&marker, 1);
    }

    // Code page 7 for "x-seven": each byte a character of its own value.
    uint32_t charsetToCodePage(String* charSet) override { return charSet->equalsLatin1("x-seven") ? 7 : 0; }
    String* readMultiByte(uint32_t codePage, uint32_t length, DataInput& input) override
    {
        // Unknown charsets arrive as code page 0 from charsetToCodePage, so they take this path to
        // the base.
        if (codePage != 7)
            return Toplevel::readMultiByte(codePage, length, input);
        std::string text(length, '\0');
        input.read(text.data(), length);
        return core()->internLatin1(text.c_str());
    }
    void writeMultiByte(uint32_t codePage, String* value, DataOutput& output) override
    {
        if (codePage == 7)
            output.write("7", 1);
    }

    // Counts the reads decoded by the override itself; those passed on to the base leave it
    // unchanged.
    int reads = 0;
};

class ToplevelAmfTest : public Amf3Fixture {
protected:
    void registerAlias(const char* alias, VmObject* classObject)
    {
        toplevel->classAliases()->registerAlias(core->internLatin1(alias), classObject,
                                                toplevel->abcEnv()->domainEnv());
    }
};

TEST_F(ToplevelAmfTest, StreamsReadAndWriteObjectsThroughTheirToplevel)
{
    auto* own = new (core->gc(), TVgc::GC::Zero | TVgc::GC::Finalize) TopAmfOwnEncodingToplevel(core);
    MemoryStream stream(own);
    stream.setObjectEncoding(DataIOBase::kAmf0);
    stream.writeObject(undefinedAtom);
    EXPECT_EQ(stream.bytes(), std::vector<uint8_t>{0x01});
    // Undefined went in and true comes out, which shows that the override, and not a codec in the
    // stream, handled both directions.
    EXPECT_EQ(stream.readObject(), trueAtom);
    EXPECT_EQ(own->reads, 1);
    
    stream.setObjectEncoding(DataIOBase::kAmf3);
    // The AMF0 byte has been consumed, so the AMF3 value appended here is the next thing read.
    stream.writeObject(intAtom(5));
    EXPECT_EQ(stream.readObject(), intAtom(5));
}

TEST_F(ToplevelAmfTest, StreamsTakeCodePageTextFromTheirToplevel)
{
    auto* own = new (core->gc(), TVgc::GC::Zero | TVgc::GC::Finalize) TopAmfOwnEncodingToplevel(core);
    MemoryStream stream(own, {'a', 'b', 'c'});
    // The read takes 'a' and 'b' through the override. The next asks for one byte under an unknown
    // charset, and the base yields empty text. Of the two writes below, the "x-seven" one alone
    // adds a byte, '7', whatever the text was.
    EXPECT_EQ(text(stream.readMultiByte(2, core->internLatin1("x-seven"))), "ab");
    EXPECT_EQ(text(stream.readMultiByte(1, core->internLatin1("unknown"))), "");
    stream.writeMultiByte(core->internLatin1("z"), core->internLatin1("x-seven"));
    stream.writeMultiByte(core->internLatin1("z"), core->internLatin1("unknown"));
    EXPECT_EQ(stream.bytes(), (std::vector<uint8_t>{'a', 'b', 'c', '7'}));

    // The base toplevel knows no code page: the bytes read as no text, and
    // nothing is written; too few bytes still raise EOFError.
    MemoryStream plain(toplevel, {'a'});
    EXPECT_EQ(text(plain.readMultiByte(1, core->internLatin1("utf-8"))), "");
    plain.writeMultiByte(core->internLatin1("z"), core->internLatin1("utf-8"));
    EXPECT_EQ(plain.bytes().size(), 1u);
    EXPECT_EQ(errorOf(raisedValue([&] { plain.readMultiByte(2, core->internLatin1("utf-8")); })),
              std::to_string(Toplevel::kEOFErrorClass) + " #2030");
}

TEST_F(ToplevelAmfTest, TheBaseToplevelRefusesEncodingsBelowAmf3)
{
    MemoryStream stream(toplevel, {0x01});
    const std::string argumentError = std::to_string(Toplevel::kArgumentErrorClass) + " #1508";
    EXPECT_EQ(errorOf(raisedValue([&] { toplevel->writeAmfObject(0, stream, trueAtom); })), argumentError);
    EXPECT_EQ(errorOf(raisedValue([&] { toplevel->readAmfObject(2, stream); })), argumentError);
    // The refused read must have left the 0x01 byte in place, since it is decoded here. In AMF3
    // that marker means null, whereas the override above would read it as true.
    EXPECT_EQ(toplevel->readAmfObject(3, stream), nullObjectAtom);
}

TEST_F(ToplevelAmfTest, AliasesNameClassesBothWays)
{
    ClassClosure* errorClass = builtinClass(Toplevel::kErrorClass);
    ClassClosure* objectClass = builtinClass(Toplevel::kObjectClassId);
    // Before registration a class has an empty alias, and an unknown alias resolves to the Object
    // class instead of failing.
    EXPECT_EQ(text(toplevel->aliasForTraits(errorClass->instanceTraits())), "");
    EXPECT_EQ(toplevel->classForAlias(core->internLatin1("E")), objectClass);

    registerAlias("E", errorClass);
    EXPECT_EQ(text(toplevel->aliasForTraits(errorClass->instanceTraits())), "E");
    EXPECT_EQ(toplevel->classForAlias(core->internLatin1("E")), errorClass);
    // The empty alias still resolves to Object after a registration.
    EXPECT_EQ(toplevel->classForAlias(core->emptyString()), objectClass);
}

} // namespace
} // namespace razuvez
