/*
 * Checks NativeMarshaller by itself, with no handler called: atoms become 64-bit slots for
 * arguments and receivers, and result words become atoms again. The declared type decides whether
 * a slot holds an integer, the bits of a double, a pointer or an atom, so each check reads the
 * slot in the form of its type. SetUp loads the classes first and then gives them their builtin
 * type codes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "NativeInvokeFixture.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/exec/NativeMarshaller.h"

namespace razuvez {
namespace {

// The slot carries the bits of the double, so they are copied; a cast would convert the integer
// value instead.
double slotDouble(uint64_t slot)
{
    double d;
    std::memcpy(&d, &slot, sizeof d);
    return d;
}

// Classes standing for builtin types get their codes after the load, as
// the builtin block's do. The test XMLList extends XML, so only the exact
// traits match keeps an XMLList out of an XML parameter.
class NativeMarshallerTest : public NativeInvokeFixture {
protected:
    void SetUp() override
    {
        NativeInvokeFixture::SetUp();
        addClass("XML", "Object", {});
        addClass("XMLList", "XML", {});
        addClass("A", "Object", {});
        addClass("Namespace", "Object", {}, abcasm::InstanceFlag::Sealed | abcasm::InstanceFlag::Final);
        loadNative();
        resolved("XML")->setBuiltinType(BuiltinType::XML);
        resolved("XMLList")->setBuiltinType(BuiltinType::XMLList);
        resolved("Namespace")->setBuiltinType(BuiltinType::Namespace);
    }

    uint64_t slot(Atom value, std::string_view type) { return NativeMarshaller::argumentSlot(toplevel, value, resolved(type)); }

    int32_t slotError(Atom value, std::string_view type)
    {
        // The traits are looked up outside the guarded call, so an error from the lookup can't
        // pass for a coercion error.
        Traits* declared = resolved(type);
        return verifyErrorOf([&] { NativeMarshaller::argumentSlot(toplevel, value, declared); });
    }
};

TEST_F(NativeMarshallerTest, PrimitiveDeclaredTypesConvertTheValue)
{
    // The cast compares the low 32 bits and leaves the upper half of the slot unchecked.
    EXPECT_EQ(uint32_t(slot(stringAtom("-5"), "int")), uint32_t(-5));
    // 4294967297 is 2^32 + 1, which wraps to 1 as a uint.
    EXPECT_EQ(uint32_t(slot(core->atomFromDouble(4294967297.0), "uint")), 1u);
    EXPECT_EQ(slot(stringAtom(""), "Boolean"), 0u);
    EXPECT_EQ(slot(stringAtom("x"), "Boolean"), 1u);
    EXPECT_EQ(slotDouble(slot(stringAtom("2.5"), "Number")), 2.5);
    EXPECT_TRUE(std::isnan(slotDouble(slot(undefinedAtom, "Number"))));
    EXPECT_EQ(slot(undefinedAtom, "Object"), nullObjectAtom);
    EXPECT_EQ(slot(intAtom(3), "Object"), intAtom(3));
    // Null traits stand for "*", the one declared type here that lets undefined through; Object
    // turns it into null.
    EXPECT_EQ(NativeMarshaller::argumentSlot(toplevel, undefinedAtom, nullptr), undefinedAtom);
    EXPECT_EQ(slot(undefinedAtom, "String"), 0u);
    EXPECT_EQ(text(reinterpret_cast<String*>(slot(intAtom(9), "String"))), "9");
}

TEST_F(NativeMarshallerTest, FinalBuiltinClassesNeedTheExactTraits)
{
    VmObject* xml = instanceOf("XML");
    // An object parameter receives the bare pointer, not the atom.
    EXPECT_EQ(slot(xml->toAtom(), "XML"), reinterpret_cast<uintptr_t>(xml));
    EXPECT_EQ(slot(nullObjectAtom, "XML"), 0u);
    EXPECT_EQ(slotError(instanceOf("XMLList")->toAtom(), "XML"), 1034);
    EXPECT_EQ(slotError(instanceOf("A")->toAtom(), "XMLList"), 1034);
}

TEST_F(NativeMarshallerTest, NamespaceParameterTakesOnlyNamespaces)
{
    // This is one of the core's own Namespace objects, not an instance of the class added in
    // SetUp, and the parameter takes it all the same.
    Namespace* ns = core->publicNamespaces()->at(PoolObject::kNativeApiVersion);
    EXPECT_EQ(slot(ns->toAtom(), "Namespace"), reinterpret_cast<uintptr_t>(ns));
    EXPECT_EQ(slot(undefinedAtom, "Namespace"), 0u);
    EXPECT_EQ(slotError(stringAtom("ns"), "Namespace"), 1034);
}

TEST_F(NativeMarshallerTest, CoercionMessageNamesTheValueAndTheType)
{
    attachDebugger();
    slotError(instanceOf("A")->toAtom(), "XML");
    // Two searches leave the text between the two parts, which describes the value, unchecked.
    EXPECT_NE(lastMessage().find("Type Coercion failed: cannot convert"), std::string::npos) << lastMessage();
    EXPECT_NE(lastMessage().find("to XML."), std::string::npos) << lastMessage();
}

TEST_F(NativeMarshallerTest, ReceiverKeepsItsTypeWithoutConversions)
{
    EXPECT_EQ(NativeMarshaller::receiverSlot(trueAtom, resolved("Boolean")), 1u);
    // The fraction is cut toward zero: -7.9 gives -7, not -8.
    EXPECT_EQ(uint32_t(NativeMarshaller::receiverSlot(core->atomFromDouble(-7.9), resolved("int"))), uint32_t(-7));
    EXPECT_EQ(slotDouble(NativeMarshaller::receiverSlot(intAtom(4), resolved("Number"))), 4.0);
    // Undefined stays as it is for a receiver, while argumentSlot makes it null for the same type.
    EXPECT_EQ(NativeMarshaller::receiverSlot(undefinedAtom, resolved("Object")), undefinedAtom);
    VmObject* a = instanceOf("A");
    EXPECT_EQ(NativeMarshaller::receiverSlot(a->toAtom(), resolved("A")), reinterpret_cast<uintptr_t>(a));
}

TEST_F(NativeMarshallerTest, ResultsBecomeAtomsOfTheDeclaredType)
{
    // The same 32 bits read as -1 for int and as 4294967295 for uint, so the declared type alone
    // decides the sign.
    EXPECT_EQ(NativeMarshaller::resultAtom(core, 0xFFFFFFFFu, resolved("int")), intAtom(-1));
    EXPECT_EQ(NativeMarshaller::resultAtom(core, 0xFFFFFFFFu, resolved("uint")), intAtom(4294967295));
    // The word 2 shows that a Boolean result need not be exactly 1 to be true.
    EXPECT_EQ(NativeMarshaller::resultAtom(core, 2, resolved("Boolean")), trueAtom);
    EXPECT_EQ(NativeMarshaller::resultAtom(core, 0, resolved("A")), nullObjectAtom);
    // Without a declared type the word already is an atom and passes through unchanged.
    EXPECT_EQ(NativeMarshaller::resultAtom(core, intAtom(5), nullptr), intAtom(5));
    Namespace* ns = core->publicNamespaces()->at(PoolObject::kNativeApiVersion);
    EXPECT_EQ(NativeMarshaller::resultAtom(core, reinterpret_cast<uintptr_t>(ns), resolved("Namespace")), ns->toAtom());
}

} // namespace
} // namespace razuvez
