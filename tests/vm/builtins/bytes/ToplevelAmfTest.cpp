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
        const uint8_t marker = 0x01;
        output.write(&marker, 1);
    }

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
    EXPECT_EQ(stream.readObject(), trueAtom);
    EXPECT_EQ(own->reads, 1);
    
    stream.setObjectEncoding(DataIOBase::kAmf3);
    stream.writeObject(intAtom(5));
    EXPECT_EQ(stream.readObject(), intAtom(5));
}

TEST_F(ToplevelAmfTest, TheBaseToplevelRefusesEncodingsBelowAmf3)
{
    MemoryStream stream(toplevel, {0x01});
    const std::string argumentError = std::to_string(Toplevel::kArgumentErrorClass) + " #1508";
    EXPECT_EQ(errorOf(raisedValue([&] { toplevel->writeAmfObject(0, stream, trueAtom); })), argumentError);
    EXPECT_EQ(errorOf(raisedValue([&] { toplevel->readAmfObject(2, stream); })), argumentError);
    EXPECT_EQ(toplevel->readAmfObject(3, stream), nullObjectAtom);
}

TEST_F(ToplevelAmfTest, AliasesNameClassesBothWays)
{
    ClassClosure* errorClass = builtinClass(Toplevel::kErrorClass);
    ClassClosure* objectClass = builtinClass(Toplevel::kObjectClassId);
    EXPECT_EQ(text(toplevel->aliasForTraits(errorClass->instanceTraits())), "");
    EXPECT_EQ(toplevel->classForAlias(core->internLatin1("E")), objectClass);

    registerAlias("E", errorClass);
    EXPECT_EQ(text(toplevel->aliasForTraits(errorClass->instanceTraits())), "E");
    EXPECT_EQ(toplevel->classForAlias(core->internLatin1("E")), errorClass);
    EXPECT_EQ(toplevel->classForAlias(core->emptyString()), objectClass);
}

} // namespace
} // namespace razuvez
