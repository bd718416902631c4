/*
 * Checks that reading, writing, calling, testing, deleting and enumerating properties on a Proxy
 * object are routed to the methods of its Proxy namespace. A script class declared as text is
 * loaded with C++ functions as its method bodies; most of these append what they receive to a
 * shared log, which the tests compare with the expected calls. Tests on that class must call
 * loadRecorder before newRecorder, since the class is read from the loaded script's global object.
 * A plain Proxy, whose methods are not overridden, is used for the errors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/CompiledBlock.h"
#include "vm/builtins/ProxyClass.h"
#include "vm/builtins/e4x/QNameClass.h"
#include "vm/builtins/e4x/QNameObject.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
namespace {

// A movie's Proxy subclass that overrides every Proxy namespace method
// and writes down what each received.
constexpr const char* kRecorderDecl = R"(
package {
    namespace proxied = "http://zephyl.razuvez/utils/proxy";

    public class Recorder extends zephyl.utils.Proxy {
        public function Recorder();
        override proxied function getProperty(name:*):*;
        override proxied function setProperty(name:*, value:*):void;
        override proxied function callProperty(name:*, ...rest):*;
        override proxied function hasProperty(name:*):Boolean;
        override proxied function deleteProperty(name:*):Boolean;
        override proxied function getDescendants(name:*):*;
        override proxied function nextNameIndex(index:int):int;
        override proxied function nextName(index:int):String;
        override proxied function nextValue(index:int):*;
    }
}
)";

// The recorded functions are plain functions with no path to the fixture, so they share this
// static log. It outlives a test, which is why SetUp clears it.
std::vector<std::string>& proxyLog()
{
    static std::vector<std::string> log;
    return log;
}

// Shows which form a name arrived in: a string atom n gives "String n", a QName for the public
// attribute a gives "QName ::@a", and anything else gives "other".
std::string nameText(Atom name)
{
    if (const QNameObject* q = QNameObject::fromAtom(name)) {
        const Atom uri = q->getURI();
        // A null uri is written as *, while a public name leaves nothing before the colons.
        const std::string prefix = isNull(uri) ? "*" : StringUtf8View(atomString(uri)).c_str();
        return "QName " + prefix + "::" + (q->multiname().isAttribute() ? "@" : "") +
               StringUtf8View(q->localName()).c_str();
    }
    if (isStringAtom(name))
        return std::string("String ") + StringUtf8View(atomString(name)).c_str();
    return "other";
}

Atom recorderConstructor(Atom self, MethodEnv* env)
{
    // Proxy's own initialiser has to be run explicitly, as this function is the whole body of the
    // script constructor.
    ClassClosure::runBaseInitialiser(env, self);
    return undefinedAtom;
}

Atom recorderClassInit(VmObject*, MethodEnv*) { return undefinedAtom; }

Atom recordedGet(VmObject*, Atom name, MethodEnv* env)
{
    proxyLog().push_back("get " + nameText(name));
    return env->core()->internCString("got")->toAtom();
}

Atom recordedSet(VmObject*, Atom name, Atom value, MethodEnv*)
{
    // atomInt assumes an int atom, so tests may store only ints through this method.
    proxyLog().push_back("set " + nameText(name) + " = " + std::to_string(atomInt(value)));
    return undefinedAtom;
}

// Rest arguments arrive as a pointer and a count, not as an Array. The answer is the last
// argument, or -1 when there is none, so a caller that numbers its arguments 1 to n can tell from
// the result that the last one arrived.
Atom recordedCall(VmObject*, Atom name, const Atom* rest, int32_t count, MethodEnv*)
{
    proxyLog().push_back("call " + nameText(name) + " with " + std::to_string(count));
    return intAtom(count > 0 ? atomInt(rest[count - 1]) : -1);
}

bool recordedHas(VmObject*, Atom name, MethodEnv*)
{
    proxyLog().push_back("has " + nameText(name));
    // Compares the whole recorded form, so only the string absent is refused; a QName with that
    // local name would still answer true.
    return nameText(name) != "String absent";
}

bool recordedDelete(VmObject*, Atom name, MethodEnv*)
{
    proxyLog().push_back("delete " + nameText(name));
    return nameText(name) != "String kept";
}

Atom recordedDescendants(VmObject*, Atom name, MethodEnv*)
{
    proxyLog().push_back("descendants " + nameText(name));
    return intAtom(7);
}

int32_t recordedNextNameIndex(VmObject*, int32_t index, MethodEnv*)
{
    proxyLog().push_back("nextNameIndex " + std::to_string(index));
    // Starting from 0 this gives 1, 2, 3 and then 0, which ends an enumeration.
    return index < 3 ? index + 1 : 0;
}

// Names are index times 100 and values index times 10, so a mix-up of the two would show. Neither
// function writes to the log.
String* recordedNextName(VmObject*, int32_t index, MethodEnv* env) { return env->core()->internInt(index * 100); }

Atom recordedNextValue(VmObject*, int32_t index, MethodEnv*) { return intAtom(index * 10); }

Atom recorderScriptInit(VmObject* global, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    VmCore* core = frame.core();
    const Atom proxy = ProxyClass::of(frame.toplevel())->toAtom();
    // newClass makes class 0 of the block with Proxy as its base, and the result is stored on the
    // global object, where newRecorder later looks it up.
    frame.initProperty(Multiname(core->publicNamespaces(), core->internCString("Recorder")), global->toAtom(),
                       frame.newClass(0, proxy));
    return undefinedAtom;
}

class ProxyTest : public DebuggedBuiltinCoreFixture {
protected:
    void SetUp() override
    {
        DebuggedBuiltinCoreFixture::SetUp();
        proxyLog().clear();
    }

    void loadRecorder()
    {
        // Keys join class, namespace and method name. The casts drop the function types, so the
        // compiler cannot check a body against its declaration: each signature must fit the one in
        // kRecorderDecl.
        const std::map<std::string, const void*> code = {
            {"Recorder_iinit", reinterpret_cast<const void*>(&recorderConstructor)},
            {"Recorder_cinit", reinterpret_cast<const void*>(&recorderClassInit)},
            {"Recorder_proxied_getProperty", reinterpret_cast<const void*>(&recordedGet)},
            {"Recorder_proxied_setProperty", reinterpret_cast<const void*>(&recordedSet)},
            {"Recorder_proxied_callProperty", reinterpret_cast<const void*>(&recordedCall)},
            {"Recorder_proxied_hasProperty", reinterpret_cast<const void*>(&recordedHas)},
            {"Recorder_proxied_deleteProperty", reinterpret_cast<const void*>(&recordedDelete)},
            {"Recorder_proxied_getDescendants", reinterpret_cast<const void*>(&recordedDescendants)},
            {"Recorder_proxied_nextNameIndex", reinterpret_cast<const void*>(&recordedNextNameIndex)},
            {"Recorder_proxied_nextName", reinterpret_cast<const void*>(&recordedNextName)},
            {"Recorder_proxied_nextValue", reinterpret_cast<const void*>(&recordedNextValue)},
            {"Recorders_init", reinterpret_cast<const void*>(&recorderScriptInit)},
        };
        const std::string failure = raisedText([&] {
            m_global = m_block.load(toplevel, "Recorders.decl", kRecorderDecl, code, PoolObject::kNativeApiVersion);
        });
        ASSERT_EQ(failure, "");
        ASSERT_NE(m_global, nullptr);
    }

    VmObject* newRecorder()
    {
        const Multiname name = publicName("Recorder");
        const Atom recorderClass = toplevel->readProperty(m_global->toAtom(), &name, m_global->dispatchTable());
        Atom argv[] = {nullObjectAtom};
        return atomObject(atomObject(recorderClass)->construct(0, argv));
    }

    VmObject* newPlainProxy()
    {
        Atom argv[] = {nullObjectAtom};
        return atomObject(ProxyClass::of(toplevel)->construct(0, argv));
    }

    Atom s(const char* text) { return core->internCString(text)->toAtom(); }

private:
    CompiledBlock m_block;
    VmObject* m_global = nullptr;
};

TEST_F(ProxyTest, EveryOperationReachesItsMethodWithTheNameInItsForm)
{
    loadRecorder();
    VmObject* recorder = newRecorder();
    // Operations by compiled name hand the method a QName; those by atom or by index hand it a
    // String.
    const Multiname compiled = publicName("p");
    Multiname attribute = publicName("a");
    attribute.setAttribute(true);
    recorder->getByAtom(s("n"));
    recorder->getByName(&compiled);
    recorder->getByName(&attribute);
    recorder->getByIndex(5);
    // Both this index and 4294967295 exceed the int32 range; they must turn into their unsigned
    // decimal text, not a negative number.
    recorder->getByIndex(0x80000000u);
    recorder->setByAtom(s("n"), intAtom(1));
    recorder->setByName(&compiled, intAtom(2));
    recorder->setByIndex(4294967295u, intAtom(3));
    recorder->getDescendants(&compiled);
    const std::vector<std::string> expected = {
        "get String n",
        "get QName ::p",
        "get QName ::@a",
        "get String 5",
        "get String 2147483648",
        "set String n = 1",
        "set QName ::p = 2",
        "set String 4294967295 = 3",
        "descendants QName ::p",
    };
    EXPECT_EQ(proxyLog(), expected);
}

TEST_F(ProxyTest, TestsAreTrueUnlessTheMethodSaysFalse)
{
    loadRecorder();
    VmObject* recorder = newRecorder();
    const Multiname compiled = publicName("p");
    EXPECT_TRUE(recorder->hasByAtom(s("here")));
    EXPECT_FALSE(recorder->hasByAtom(s("absent")));
    EXPECT_TRUE(recorder->hasByName(&compiled));
    EXPECT_TRUE(recorder->hasByIndex(3));
    EXPECT_TRUE(toplevel->hasProperty(s("x"), recorder->toAtom()));
    EXPECT_TRUE(recorder->deleteByAtom(s("gone")));
    EXPECT_FALSE(recorder->deleteByAtom(s("kept")));
    EXPECT_TRUE(recorder->deleteByIndex(1));
    EXPECT_EQ(proxyLog().back(), "delete String 1");
}

TEST_F(ProxyTest, CallsPassEveryArgumentEvenBeyondTheStackArea)
{
    loadRecorder();
    VmObject* recorder = newRecorder();
    const Multiname name = publicName("f");
    // For a count of 3 the vector is {0, 1, 2, 3}, slot 0 being the receiver, so the expected
    // result 3 is the last argument. 1000 is the case for argument lists too long for the stack
    // area.
    for (int32_t count : {0, 3, 1000}) {
        std::vector<Atom> argv(size_t(count) + 1, intAtom(0));
        for (int32_t i = 1; i <= count; ++i)
            argv[size_t(i)] = intAtom(i);
        const Atom result = recorder->callByName(&name, count, argv.data());
        EXPECT_EQ(result, intAtom(count > 0 ? count : -1));
        EXPECT_EQ(proxyLog().back(), "call QName ::f with " + std::to_string(count));
    }
}

TEST_F(ProxyTest, EnumerationWalksTheIndicesTheMethodsGive)
{
    loadRecorder();
    VmObject* recorder = newRecorder();
    std::string names;
    std::string values;
    // Index 0 both starts and ends the walk: i takes the values 1, 2 and 3, and asking for the
    // index after 3 gives 0.
    for (int32_t i = recorder->nextIndex(0); i != 0; i = recorder->nextIndex(i)) {
        names += std::string(StringUtf8View(atomString(recorder->nameAtIndex(i))).c_str()) + " ";
        values += std::to_string(atomInt(recorder->valueAtIndex(i))) + " ";
    }
    EXPECT_EQ(names, "100 200 300 ");
    EXPECT_EQ(values, "10 20 30 ");
    EXPECT_EQ(proxyLog().front(), "nextNameIndex 0");
}

TEST_F(ProxyTest, APlainProxyRaisesTheErrorOfEachMethod)
{
    VmObject* proxy = newPlainProxy();
    const Multiname name = publicName("p");
    Atom argv[] = {nullObjectAtom};
    struct Case {
        const char* method;
        std::function<void()> operation;
        const char* id;
    };
    // One row per method: the operation that reaches it and the error number of that method, 2088
    // to 2093 and 2105 to 2107.
    const Case cases[] = {
        {"getProperty", [&] { proxy->getByAtom(s("p")); }, "2088"},
        {"setProperty", [&] { proxy->setByAtom(s("p"), intAtom(1)); }, "2089"},
        {"callProperty", [&] { proxy->callByName(&name, 0, argv); }, "2090"},
        {"hasProperty", [&] { proxy->hasByAtom(s("p")); }, "2091"},
        {"deleteProperty", [&] { proxy->deleteByAtom(s("p")); }, "2092"},
        {"getDescendants", [&] { proxy->getDescendants(&name); }, "2093"},
        {"nextNameIndex", [&] { proxy->nextIndex(0); }, "2105"},
        {"nextName", [&] { proxy->nameAtIndex(1); }, "2106"},
        {"nextValue", [&] { proxy->valueAtIndex(1); }, "2107"},
    };
    for (const Case& c : cases) {
        // Each operation runs inside raisedText, so one row's error does not keep the later rows
        // from running.
        const std::string raised = raisedText(c.operation);
        EXPECT_NE(raised.find(std::string("Error #") + c.id), std::string::npos) << raised;
        EXPECT_NE(raised.find(std::string("The Proxy class does not implement ") + c.method +
                              ". It must be overridden by a subclass."),
                  std::string::npos)
            << raised;
    }
}

TEST_F(ProxyTest, IsAttributeKnowsAttributeNames)
{
    Multiname attribute = publicName("a");
    attribute.setAttribute(true);
    QNameClass* qnameClass = QNameClass::of(toplevel);
    EXPECT_TRUE(ProxyClass::isAttribute(nullptr, qnameClass->fromMultiname(attribute)->toAtom(), nullptr));
    EXPECT_FALSE(ProxyClass::isAttribute(nullptr, qnameClass->fromMultiname(publicName("a"))->toAtom(), nullptr));
    // The attribute flag of a QName decides; a string that merely begins with @ is not an
    // attribute name.
    EXPECT_FALSE(ProxyClass::isAttribute(nullptr, s("@a"), nullptr));
}

} // namespace
} // namespace razuvez
