// A movie's classes defined the way the API library defines its own, over
// builtin classes whose instances carry a native part: the base is found by
// its name, instances come from the base's factory, and the subclass's own
// members sit beside the inherited ones.

#include <map>
#include <string>

#include "api/library/ApiScriptSupport.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/DictionaryObject.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/HeapHashtable.h"
#include "vm/core/String.h"

namespace coreplayer::api {
namespace {

// Declares two subclasses of builtin classes to the VM and supplies their method bodies as C++
// functions, then constructs and calls them as script would. The fixture loads the declaration
// with a table that ties names such as Packet_iinit to function addresses, and subclassesScript
// defines the classes on the block's global object, where the tests look them up. Packet adds a
// variable and a method that reads it beside an inherited property; Registry forwards its
// constructor argument and counts entries through the native object. The checks then look at the
// same instance from both sides, through script calls and through a cast to the builtin's native
// type.
constexpr const char* kBuiltinSubclasses = R"(
import zephyl.utils.ByteArray;
import zephyl.utils.Dictionary;
package {
    public class Packet extends ByteArray {
        public var label:String;
        public function Packet();
        public function describe():String;
    }
    public class Registry extends Dictionary {
        public function Registry(weakKeys:Boolean);
        public function size():int;
    }
}
)";

// The block's script initialiser. It takes the class count from the pool, so a class added to the
// declaration is defined without a change here, though its methods still need entries in the
// fixture's code table.
razuvez::Atom subclassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The global object is the scope the classes are defined under, so it is pushed before the
    // first defineClass.
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

// The label, a colon and the byte count, read as script reads them.
razuvez::String* packetDescribe(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    // Both values are read by public name, so the subclass's own variable and the getter inherited
    // from ByteArray take the same path.
    const razuvez::Atom label = frame.getProperty(frame.publicName("label"), self->toAtom());
    const razuvez::Atom length = frame.getProperty(frame.publicName("length"), self->toAtom());
    // Two concatenations build the answer from left to right: "head" and ":" give "head:", and a
    // length of 3 then gives "head:3".
    razuvez::String* withColon = core->concatStrings(core->convertToString(label), core->internCString(":"));
    return core->concatStrings(withColon, core->convertToString(length));
}

// The declared Boolean arrives as a plain int32_t, while the base constructor takes atoms, so it
// is turned back into a Boolean atom on the way up.
razuvez::Atom registryInit(razuvez::VmObject* self, int32_t weakKeys, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The argument reaches Dictionary's constructor only through this call.
    constructSuper(env, self->toAtom(), {weakKeys ? razuvez::trueAtom : razuvez::falseAtom});
    return razuvez::undefinedAtom;
}

// Takes the native type as its receiver, which holds because a Registry comes from Dictionary's
// own factory. The count is found by walking the entries, not read from a stored size.
int32_t registrySize(razuvez::DictionaryObject* self, razuvez::MethodEnv*)
{
    int32_t count = 0;
    // Index 0 asks for the first entry and a result of 0 or less ends the walk. With one entry the
    // first call gives a positive index, the count becomes 1 and the second call stops the loop.
    for (int32_t i = self->nextIndex(0); i > 0; i = self->nextIndex(i))
        ++count;
    return count;
}

class ClassDefinitionApiTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        ApiCallFixture::SetUp();
        // The casts drop the function types, so the compiler does not check these bodies against
        // the declaration. Each signature has to agree with it by hand: String returns a String
        // pointer, int an int32_t, and a constructor an atom.
        const std::map<std::string, const void*> code = {
            {"Subclasses_init", reinterpret_cast<const void*>(&subclassesScript)},
            {"Packet_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Packet_iinit", reinterpret_cast<const void*>(&superOnlyInstanceInit)},
            {"Packet_describe", reinterpret_cast<const void*>(&packetDescribe)},
            {"Registry_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Registry_iinit", reinterpret_cast<const void*>(&registryInit)},
            {"Registry_size", reinterpret_cast<const void*>(&registrySize)},
        };
        const RaisedError error =
            raised([&] { global = block.load(toplevel, "Subclasses.decl", kBuiltinSubclasses, code); });
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null global.
        ASSERT_FALSE(error.raised) << error.text;
        ASSERT_NE(global, nullptr);
    }

    razuvez::ClassClosure* definedClass(const char* name)
    {
        return static_cast<razuvez::ClassClosure*>(razuvez::atomObject(get(global->toAtom(), name)));
    }

    razuvez::ClassClosure* builtin(uint32_t classId)
    {
        return static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(classId));
    }

    // Calls the class the way the VM expects: slot 0 holds the class itself and the arguments
    // start at slot 1, outside the count. One argument gives argc 1 with its value in argv[1]. The
    // array has room for three arguments at most. If the constructor raises, the result stays
    // undefined, which callers catch with isObjectAtom.
    razuvez::Atom construct(razuvez::ClassClosure* classObject, std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::Atom argv[4] = {classObject->toAtom()};
        int32_t argc = 0;
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        razuvez::Atom made = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { made = classObject->construct(argc, argv); });
        EXPECT_FALSE(error.raised) << error.text;
        return made;
    }

    razuvez::CompiledBlock block;
    razuvez::VmObject* global = nullptr;
};

TEST_F(ClassDefinitionApiTest, ASubclassOfByteArrayIsAByteArrayWithMembersOfItsOwn)
{
    razuvez::ClassClosure* packetClass = definedClass("Packet");
    ASSERT_NE(packetClass, nullptr);
    EXPECT_EQ(text(packetClass->toAtom()), "[class Packet]");
    const razuvez::Atom packet = construct(packetClass, {});
    ASSERT_TRUE(razuvez::isObjectAtom(packet));
    EXPECT_TRUE(packetClass->isInstance(packet));
    EXPECT_TRUE(builtin(razuvez::builtin::classes::zephyl_utils_ByteArray)->isInstance(packet));
    // The relation holds one way only: a plain ByteArray is no Packet.
    EXPECT_FALSE(packetClass->isInstance(construct(builtin(razuvez::builtin::classes::zephyl_utils_ByteArray), {})));

    const RaisedError error = raised([&] {
        // The number adds one byte and the text two, with no length prefix, which makes the 3
        // expected below.
        call(packet, "writeByte", {razuvez::intAtom(7)});
        call(packet, "writeUTFBytes", {core->internCString("ab")->toAtom()});
        toplevel->setPublicProperty(packet, core->internCString("label"), core->internCString("head")->toAtom());
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(text(get(packet, "length")), "3");
    EXPECT_EQ(text(call(packet, "describe", {})), "head:3");
    // Looks past script at the native bytes, expected to be 7, 'a', 'b', to show that the
    // inherited methods wrote to the storage this cast reaches.
    razuvez::ByteArray& bytes = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(packet))->byteArray();
    ASSERT_EQ(bytes.length(), 3u);
    EXPECT_EQ(bytes.dataPointer()[0], 7);
    EXPECT_EQ(bytes.dataPointer()[2], 'b');
}

TEST_F(ClassDefinitionApiTest, ASubclassOfDictionaryPassesItsArgumentToTheBuiltinConstructor)
{
    razuvez::ClassClosure* registryClass = definedClass("Registry");
    ASSERT_NE(registryClass, nullptr);
    // Both values are tried, since a constructor that ignored its argument would still pass one of
    // the rounds.
    for (bool weakKeys : {false, true}) {
        const razuvez::Atom registry = construct(registryClass, {weakKeys ? razuvez::trueAtom : razuvez::falseAtom});
        ASSERT_TRUE(razuvez::isObjectAtom(registry));
        EXPECT_TRUE(registryClass->isInstance(registry));
        EXPECT_TRUE(builtin(razuvez::builtin::classes::zephyl_utils_Dictionary)->isInstance(registry));
        EXPECT_FALSE(definedClass("Packet")->isInstance(registry));
        auto* dictionary = static_cast<razuvez::DictionaryObject*>(razuvez::atomObject(registry));
        EXPECT_EQ(dictionary->table()->weakKeys(), weakKeys);

        razuvez::VmObject* key = builtin(razuvez::Toplevel::kObjectClassId)->constructObject();
        dictionary->setByAtom(key->toAtom(), razuvez::intAtom(4));
        EXPECT_EQ(dictionary->getByAtom(key->toAtom()), razuvez::intAtom(4));
        EXPECT_EQ(text(call(registry, "size", {})), "1") << weakKeys;
        // The inherited toJSON answers the builtin's name for a subclass instance too, not
        // "Registry".
        EXPECT_EQ(text(call(registry, "toJSON", {core->internCString("")->toAtom()})), "Dictionary") << weakKeys;
    }
}

} // namespace
} // namespace coreplayer::api
