/*
 * Checks how AMF3 object streams treat compiled classes: ones that write and read themselves,
 * members marked Transient, names the reader cannot store, and a custom writer of dynamic
 * properties. A small declaration block is bound to the native functions below and loaded in
 * SetUp, after which tests fetch its classes by name from the block's global object. When a Point
 * is encoded or decoded, the stream calls back into these functions with an output or input
 * object, and they work on it through ordinary property access and method calls. The nested
 * objects they write share the outer session, so references keep counting across those calls.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/CompiledBlock.h"
#include "vm/builtins/bytes/Amf3Fixture.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
namespace {

using Bytes = std::vector<uint8_t>;

// A movie's block: a class that writes and reads itself through the object
// streams, a class with a member marked Transient, and a writer of dynamic
// properties that writes only the member its object names in "pick".
constexpr const char* kStreamsDecl = R"(
package {
    import zephyl.utils.IExternalizable;
    import zephyl.utils.IDataInput;
    import zephyl.utils.IDataOutput;
    import zephyl.net.IDynamicPropertyWriter;
    import zephyl.net.IDynamicPropertyOutput;

    public dynamic class Point implements IExternalizable {
        public var x:int;
        public function Point();
        public function writeExternal(output:IDataOutput):void;
        public function readExternal(input:IDataInput):void;
    }
    public class Marked {
        public var kept:int;
        [Transient] public var skipped:int;
        public function Marked();
    }
    public class Picker implements IDynamicPropertyWriter {
        public function Picker();
        public function writeDynamicProperties(obj:Object, output:IDynamicPropertyOutput):void;
    }
}
)";

// Serves as the instance constructor of all three classes; it adds nothing of its own, but the
// base initialiser still has to run.
Atom emptyConstructor(VmObject* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

Atom emptyClassInit(VmObject*, MethodEnv*) { return undefinedAtom; }

Atom text(CompiledFrame& frame, const char* s) { return frame.core()->internCString(s)->toAtom(); }

// x in little-endian order, then the child twice; the stream is kept.
Atom pointWriteExternal(VmObject* self, VmObject* output, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The order of bytes must be set before writeInt: 258 becomes 02 01 00 00 here, and would be
    // 00 00 01 02 in big-endian order.
    frame.setProperty(frame.publicName("endian"), output->toAtom(), text(frame, "littleEndian"));
    frame.callProperty(frame.publicName("writeInt"), output->toAtom(), frame.getProperty(frame.publicName("x"), self->toAtom()));
    // Point declares only x. It is dynamic, which is what lets "child", "kept", "a" and "b" be
    // stored on it.
    const Atom child = frame.getProperty(frame.publicName("child"), self->toAtom());
    frame.callProperty(frame.publicName("writeObject"), output->toAtom(), child);
    frame.callProperty(frame.publicName("writeObject"), output->toAtom(), child);
    // Lets a test call the output again after this method has returned.
    frame.setProperty(frame.publicName("kept"), self->toAtom(), output->toAtom());
    return undefinedAtom;
}

Atom pointReadExternal(VmObject* self, VmObject* input, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The reads have to mirror pointWriteExternal step by step, byte order included, because
    // nothing in the bytes marks where x ends and the first object begins.
    frame.setProperty(frame.publicName("endian"), input->toAtom(), text(frame, "littleEndian"));
    frame.setProperty(frame.publicName("x"), self->toAtom(), frame.callProperty(frame.publicName("readInt"), input->toAtom()));
    frame.setProperty(frame.publicName("a"), self->toAtom(), frame.callProperty(frame.publicName("readObject"), input->toAtom()));
    // The second object arrives as a reference, so "b" ends up as the same object as "a".
    frame.setProperty(frame.publicName("b"), self->toAtom(), frame.callProperty(frame.publicName("readObject"), input->toAtom()));
    frame.setProperty(frame.publicName("kept"), self->toAtom(), input->toAtom());
    return undefinedAtom;
}

Atom pickerWrite(VmObject*, Atom object, VmObject* output, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The name comes from the object's "pick" and the value is fixed at 1, so output that shows 1
    // was produced here and not copied from the object's own members.
    frame.callProperty(frame.publicName("writeDynamicProperty"), output->toAtom(),
                       frame.getProperty(frame.publicName("pick"), object), intAtom(1));
    return undefinedAtom;
}

Atom streamsScriptInit(VmObject* global, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The global object goes on the scope stack first; getLex below searches for Object through
    // it.
    frame.pushScope(global->toAtom());
    const Atom object = frame.getLex(frame.publicName("Object"));
    // The numbers given to newClass follow the order of the classes in kStreamsDecl: Point 0,
    // Marked 1, Picker 2. Reordering the declarations means changing them here too.
    frame.initProperty(frame.publicName("Point"), global->toAtom(), frame.newClass(0, object));
    frame.initProperty(frame.publicName("Marked"), global->toAtom(), frame.newClass(1, object));
    frame.initProperty(frame.publicName("Picker"), global->toAtom(), frame.newClass(2, object));
    return undefinedAtom;
}

// Loads the block for each test and keeps its global object, through which classes are found and
// constructed.
class Amf3ObjectStreamTest : public Amf3Fixture {
protected:
    // With a debugger attached, errors carry the texts that name what failed.
    void SetUp() override
    {
        // The base must run first, since the debugger and the block both need a started core.
        Amf3Fixture::SetUp();
        m_debugger.emplace(core);
        core->setDebugger(&*m_debugger);
        loadStreams();
    }

    void TearDown() override
    {
        // The core holds a plain pointer to the debugger, so it is detached before the debugger is
        // destroyed, and both happen while the core still exists.
        core->setDebugger(nullptr);
        m_debugger.reset();
        Amf3Fixture::TearDown();
    }

    ClassClosure* blockClass(const char* name)
    {
        const Multiname multiname = publicName(name);
        const Atom value = toplevel->readProperty(m_global->toAtom(), &multiname, m_global->dispatchTable());
        return static_cast<ClassClosure*>(atomObject(value));
    }

    VmObject* construct(const char* name)
    {
        // Slot 0 is the receiver and is not counted in the argument count, so a call with 0
        // arguments still passes an array of one.
        Atom argv[1] = {nullObjectAtom};
        return hold(atomObject(blockClass(name)->construct(0, argv)));
    }

    // What calling the method of the object raised, "" when nothing was.
    // What calling the method of the object with no argument or one raised.
    Atom raisedBy(Atom object, const char* method, Atom argument = 0)
    {
        // The method is looked up outside raisedValue(), so what is returned comes from the call
        // itself.
        const Atom function = get(object, method);
        Atom argv[2] = {object, argument};
        // An argument of 0 stands for none, which works because the atoms passed here, such as
        // intAtom(1), are nonzero. The receiver in argv[0] is again left out of the count.
        return raisedValue([&] { atomObject(function)->call(argument ? 1 : 0, argv); });
    }

private:
    void loadStreams()
    {
        // Keys join the class and method names, with iinit for the instance constructor and cinit
        // for the class initialiser. The casts to const void* remove all type checking, so each
        // function's parameters must match its declaration by hand: a parameter typed Object
        // arrives as an Atom, one typed by an interface as a VmObject*.
        const std::map<std::string, const void*> code = {
            {"Point_iinit", reinterpret_cast<const void*>(&emptyConstructor)},
            {"Point_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Point_writeExternal", reinterpret_cast<const void*>(&pointWriteExternal)},
            {"Point_readExternal", reinterpret_cast<const void*>(&pointReadExternal)},
            {"Marked_iinit", reinterpret_cast<const void*>(&emptyConstructor)},
            {"Marked_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Picker_iinit", reinterpret_cast<const void*>(&emptyConstructor)},
            {"Picker_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Picker_writeDynamicProperties", reinterpret_cast<const void*>(&pickerWrite)},
            {"Streams_init", reinterpret_cast<const void*>(&streamsScriptInit)},
        };
        // Loading runs inside raisedText(), so an error raised there becomes the text of a failed
        // assertion.
        const std::string failure =
            raisedText([&] { m_global = m_block.load(toplevel, "Streams.decl", kStreamsDecl, code); });
        ASSERT_EQ(failure, "");
        ASSERT_NE(m_global, nullptr);
        hold(m_global);
    }

    CompiledBlock m_block;
    VmObject* m_global = nullptr;
    std::optional<QuietDebugger> m_debugger;
};

TEST_F(Amf3ObjectStreamTest, ExternalizableClassesWriteAndReadThemselvesThroughTheSession)
{
    ClassClosure* pointClass = blockClass("Point");
    // The alias is needed in both directions: it is the name written to the bytes, and the reader
    // finds the class by it.
    toplevel->classAliases()->registerAlias(core->internLatin1("P"), pointClass, toplevel->abcEnv()->domainEnv());
    VmObject* point = construct("Point");
    set(point, "x", intAtom(258));
    set(point, "child", newObject()->toAtom());
    // Dynamic and externalizable, the alias, x in the order the stream was
    // given, the child inline and then as a reference to object 1.
    const Bytes bytes = encode(point->toAtom());
    // 0x0F is binary 1111: inline object, inline traits, externalizable, dynamic. The child's 0x0B
    // is 1011, the same without the externalizable bit; its two 0x01 bytes are the empty class
    // name and the end of its dynamic members. Point took index 0 and the child 1, so the repeat
    // is 1 << 1 = 0x02.
    EXPECT_EQ(bytes, (Bytes{0x0A, 0x0F, 0x03, 'P', 0x02, 0x01, 0x00, 0x00, 0x0A, 0x0B, 0x01, 0x01, 0x0A, 0x02}));

    const Atom back = decode(bytes);
    EXPECT_EQ(toplevel->instanceOf(back, pointClass->toAtom()), trueAtom);
    EXPECT_EQ(textOf(get(back, "x")), "258");
    EXPECT_TRUE(isObjectAtom(get(back, "a")));
    // Equal atoms show that both reads gave one object and not two copies.
    EXPECT_EQ(get(back, "a"), get(back, "b"));

    // Kept past their calls, the streams refuse to work.
    const Atom afterWrite = raisedBy(get(point->toAtom(), "kept"), "writeInt", intAtom(1));
    // The call fails as a null parameter error. The parameter name checked next is in the text
    // because SetUp attached a debugger.
    EXPECT_EQ(errorOf(afterWrite), std::to_string(Toplevel::kTypeErrorClass) + " #2007");
    EXPECT_NE(textOf(afterWrite).find("[INTERNAL ERROR m_out]"), std::string::npos) << textOf(afterWrite);
    const Atom afterRead = raisedBy(get(back, "kept"), "readInt");
    EXPECT_NE(textOf(afterRead).find("[INTERNAL ERROR m_in]"), std::string::npos) << textOf(afterRead);
}

TEST_F(Amf3ObjectStreamTest, AnExternalizableClassNeedsAnAliasAndAReaderNeedsTheInterface)
{
    VmObject* point = construct("Point");
    set(point, "child", newObject()->toAtom());
    // The stream stays outside the body so that its destructor still runs when writing raises an
    // error.
    MemoryStream stream(toplevel);
    const Atom raised = raisedValue([&] {
        Amf3Session session(toplevel);
        stream.writeAmf3Value(session, point->toAtom());
    });
    EXPECT_EQ(errorOf(raised), std::to_string(Toplevel::kArgumentErrorClass) + " #2004");

    // The alias of a class that does not read itself.
    toplevel->classAliases()->registerAlias(core->internLatin1("O"), builtinClass(Toplevel::kObjectClassId),
                                            toplevel->abcEnv()->domainEnv());
    // 0x07 marks inline, externalizable traits, here for plain Object. No data follows the name,
    // yet the error is not EOFError, so the interface is checked before any content is read.
    EXPECT_EQ(errorOf(decodeRaised({0x0A, 0x07, 0x03, 'O'})), std::to_string(Toplevel::kArgumentErrorClass) + " #2173");
}

TEST_F(Amf3ObjectStreamTest, AMemberThatCannotBeStoredIsReportedAndReadingGoesOn)
{
    // Capturing has to start before decode(), which is what prints the report.
    captureConsole();
    toplevel->classAliases()->registerAlias(core->internLatin1("M"), blockClass("Marked"), toplevel->abcEnv()->domainEnv());
    // Sealed traits of "M" naming "nope", which Marked lacks, then "kept".
    const Atom back = decode({0x0A, 0x23, 0x03, 'M', 0x09, 'n', 'o', 'p', 'e', 0x09, 'k', 'e', 'p', 't', 0x04, 0x07,
                              0x04, 0x05});
    // 0x23 is (2 << 4) | 3: two sealed members, inline object and traits. The values 7 and 5
    // follow in the order of the names. The 7 meant for "nope" must still be consumed, or "kept"
    // would not receive 5.
    EXPECT_EQ(textOf(get(back, "kept")), "5");
    EXPECT_NE(console().find("ReferenceError: Error #1056"), std::string::npos) << console();
    EXPECT_TRUE(console().ends_with("\n")) << console();
}

TEST_F(Amf3ObjectStreamTest, TransientMembersStayBehind)
{
    // Marked has no alias in this test, so its class name is written as the empty string, 0x01.
    // The 0x13 is (1 << 4) | 3, one sealed member and no dynamic bit, so no end marker follows the
    // value.
    VmObject* marked = construct("Marked");
    set(marked, "kept", intAtom(1));
    set(marked, "skipped", intAtom(2));
    // Sealed, one member: the anonymous traits name "kept" alone.
    EXPECT_EQ(encode(marked->toAtom()), (Bytes{0x0A, 0x13, 0x01, 0x09, 'k', 'e', 'p', 't', 0x04, 0x01}));
}

TEST_F(Amf3ObjectStreamTest, TheDynamicPropertyWriterChoosesTheDynamicMembers)
{
    ClassClosure* encoding = builtinClass(builtin::classes::zephyl_net_ObjectEncoding);
    VmObject* picker = construct("Picker");
    // The writer is a static property of the encoding class, so it applies to every dynamic object
    // encoded until it is replaced.
    toplevel->setPublicProperty(encoding->toAtom(), core->internLatin1("dynamicPropertyWriter"), picker->toAtom());
    VmObject* object = newObject();
    set(object, "pick", string("only"));
    set(object, "other", intAtom(2));
    // Neither "pick" nor "other" appears in the bytes: the writer named "only" and gave it 1. The
    // last 0x01 ends the dynamic members and comes from the stream, since pickerWrite writes a
    // single property.
    EXPECT_EQ(encode(object->toAtom()), (Bytes{0x0A, 0x0B, 0x01, 0x09, 'o', 'n', 'l', 'y', 0x04, 0x01, 0x01}));

    set(object, "pick", nullObjectAtom);
    MemoryStream stream(toplevel);
    const Atom raised = raisedValue([&] {
        Amf3Session session(toplevel);
        stream.writeAmf3Value(session, object->toAtom());
    });
    // With "pick" null, the writer passes a null name to writeDynamicProperty; the error crosses
    // pickerWrite and leaves the whole encode.
    EXPECT_EQ(errorOf(raised), std::to_string(Toplevel::kTypeErrorClass) + " #2007");
    EXPECT_NE(textOf(raised).find("name"), std::string::npos);
    // Setting null removes the custom writer again.
    toplevel->setPublicProperty(encoding->toAtom(), core->internLatin1("dynamicPropertyWriter"), nullObjectAtom);
    // The two texts are joined, not added: AMF0 reads "0" and DEFAULT reads "3".
    EXPECT_EQ(textOf(get(encoding->toAtom(), "AMF0")) + textOf(get(encoding->toAtom(), "DEFAULT")), "03");
}

} // namespace
} // namespace razuvez
