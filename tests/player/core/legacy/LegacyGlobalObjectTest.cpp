/*
 * Builds the older engine's global object inside a player and checks the classes, links and flags
 * it comes with. LegacyGlobalObject::current makes the global for the domain of the current
 * security context on first use and returns the same one afterwards, so the fixture has to set
 * that context before a test asks. The tests then walk from the global by member name, through
 * prototype, constructor and __proto__, and compare object identities. Clearing the current
 * context shows the other side: without a domain there is no global.
 */
#include "../PlayerFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/ScriptClassNames.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/player/core/SpanJournal.h"
#include "vm/gc/GC.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Runs each test in the player's default security context and offers lookups by name that tolerate
// a missing holder.
class LegacyGlobalObjectTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The base SetUp comes first because it provides the player that this context is taken
        // from.
        context = player->defaultSecurityContext();
        player->security().currentContext = context;
    }
    void TearDown() override
    {
        // The current context is cleared while the player still exists, since the base TearDown
        // comes next.
        player->security().currentContext = nullptr;
        PlayerFixture::TearDown();
    }

    // A null object gives null, so lookups can be nested without a check at each step. A missing
    // holder and a missing member look the same to the caller.
    static ScriptVariable* member(ScriptObject* object, const char* name)
    {
        return object ? object->getVariableByName(name) : nullptr;
    }
    // Returns the member's value as an object, or null when the holder or the member is absent.
    static ScriptObject* objectAt(ScriptObject* object, const char* name)
    {
        ScriptVariable* record = member(object, name);
        return record ? record->value.asObject() : nullptr;
    }
    // Null means that no __proto__ member was found, which is how a test recognises the end of a
    // prototype chain.
    static ScriptObject* protoLink(ScriptObject* object) { return objectAt(object, "__proto__"); }

    // The player's default context; the test only borrows it.
    SecurityContext* context = nullptr;
};

TEST_F(LegacyGlobalObjectTest, TheGlobalIsMadeOncePerDomainAndKeptByItsRecord)
{
    // The first call builds the global. The record must then hold that very object, and the second
    // call must return it instead of building another.
    ScriptObject* global = LegacyGlobalObject::current(*player);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(context->effectiveRecord()->legacyGlobal(), global);
    EXPECT_EQ(LegacyGlobalObject::current(*player), global);
    EXPECT_EQ(member(global, "_global"), nullptr) << "its own _global goes again";

    // The global is found through the current context, so without one the lookup returns null
    // although the global made above was stored.
    player->security().currentContext = nullptr;
    EXPECT_EQ(LegacyGlobalObject::current(*player), nullptr);
    EXPECT_FALSE(LegacyGlobalObject::createGlobalObject(*player, nullptr));
}

// Hears of each global made, and of nothing else.
class GlobalsHeard : public LegacyDebuggerHook {
public:
    void objectCreated(ScriptObject*) override {}
    void objectRemoved(const void*) override {}
    void variableSet(const void*, ScriptAtom, ScriptAtom, uint32_t) override {}
    void variableDeleted(const void*, ScriptAtom) override {}
    void warning(int32_t) override {}
    void trace(const char*) override {}
    // Only the pointer is noted, for a comparison of identity; the list does not keep the global
    // alive.
    void globalCreated(ScriptObject* global) override { globals.push_back(global); }
    std::vector<ScriptObject*> globals;
};

TEST_F(LegacyGlobalObjectTest, BuildingTheGlobalIsTimedAndToldToTheDebuggerOnce)
{
    SpanJournal journal;
    GlobalsHeard heard;
    // The journal and the hook are locals of this test, so the collector and the player have to
    // let go of both before it ends. They are set before the first lookup, because that is when
    // the global is built.
    gc->setTelemetry(&journal);
    player->legacy().setDebuggerHook(&heard);
    ScriptObject* global = LegacyGlobalObject::current(*player);
    // A second lookup that must add neither a span nor another call of the hook.
    LegacyGlobalObject::current(*player);
    gc->setTelemetry(nullptr);
    // Comparing the whole list checks the number of calls and the object in one step.
    EXPECT_EQ(heard.globals, std::vector<ScriptObject*>{global});
    EXPECT_EQ(std::count(journal.spans.begin(), journal.spans.end(), ".swf.globalobject"), 1);
    // The objects told to the hook tell it when they go: all go while it is set.
    context->effectiveRecord()->setLegacyGlobal(nullptr);
    // With the record's reference gone, this collection removes the global's objects while the
    // hook is still there to hear of it.
    collectNow();
    player->legacy().setDebuggerHook(nullptr);
}

// An instance of a global class is named after it: the classes know the
// global as the object that holds them.
TEST_F(LegacyGlobalObjectTest, InstancesOfGlobalClassesAreNamedAfterTheirClass)
{
    ScriptObject* global = LegacyGlobalObject::current(*player);
    // ASnative is a plain function and not a class, yet it has the global as its parent too.
    for (const char* name : {"Object", "Date", "System", "NetConnection", "SharedObject", "ASnative"})
        EXPECT_EQ(objectAt(global, name)->parentObject(), global) << name;
    for (const char* name : {"NetConnection", "SharedObject"}) {
        ScriptAtom instance = ScriptAtom::newObject(*player);
        // The instance is made as an ordinary object and tied to its class by this one member; the
        // constructor is never called. The class name must be found through that link alone.
        instance.asObject()->setVariable(player->internAtom("__constructor__"), objectAt(global, name)->toAtom(), 0);
        // The text is a copy owned by the caller and is freed below.
        char* text = ScriptClassNames::classNameOf(*player, instance.asObject()).toUtf8CopyWide();
        EXPECT_STREQ(text, name);
        TVgc::systemFree(text);
        instance.clear();
    }
}

TEST_F(LegacyGlobalObjectTest, EveryGlobalIsHiddenFromEnumeration)
{
    ScriptObject* global = LegacyGlobalObject::current(*player);
    // The complete list of the global's members, because its length is compared with the live
    // count further down. A global added to the engine has to be added here as well.
    const char* const names[] = {"ASnative", "ASconstructor", "Object", "Function", "NaN", "Infinity",
                                 "Date",     "System",        "NetConnection", "SharedObject"};
    for (const char* name : names) {
        ScriptVariable* record = member(global, name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_TRUE(record->flags() & ScriptVariable::kDontEnum) << name;
    }
    // An equal count proves that nothing unlisted is left on the global, such as the _global
    // member that goes again while it is built.
    EXPECT_EQ(global->liveCount(), std::size(names));
    // Function carries the flag for visibility from version 6 and Object does not.
    EXPECT_TRUE(member(global, "Function")->flags() & ScriptVariable::kVisibleFrom6);
    EXPECT_FALSE(member(global, "Object")->flags() & ScriptVariable::kVisibleFrom6);

    // NaN equals nothing, so it needs isnan where Infinity can be compared directly.
    EXPECT_TRUE(std::isnan(member(global, "NaN")->value.toNumber(*player)));
    EXPECT_EQ(member(global, "Infinity")->value.toNumber(*player), INFINITY);
}

// The two classes depend on each other: both constructors have Function's prototype as their
// __proto__, and that prototype leads on to Object's prototype. Each prototype points back to its
// own constructor.
TEST_F(LegacyGlobalObjectTest, ObjectAndFunctionLinkToEachOthersPrototypes)
{
    ScriptObject* global = LegacyGlobalObject::current(*player);
    ScriptObject* object = objectAt(global, "Object");
    ScriptObject* function = objectAt(global, "Function");
    // The lines below call methods on these objects directly, so a missing one must end the test
    // here.
    ASSERT_TRUE(object && function);
    EXPECT_TRUE(object->isFunction());
    ScriptObject* objectPrototype = objectAt(object, "prototype");
    ScriptObject* functionPrototype = objectAt(function, "prototype");
    ASSERT_TRUE(objectPrototype && functionPrototype);
    EXPECT_EQ(objectAt(objectPrototype, "constructor"), object);
    EXPECT_EQ(objectAt(functionPrototype, "constructor"), function);
    EXPECT_EQ(protoLink(object), functionPrototype);
    EXPECT_EQ(protoLink(function), functionPrototype);
    EXPECT_EQ(protoLink(functionPrototype), objectPrototype);

    // ASnative reaches the engine's table; ASconstructor adds a prototype.
    ScriptObject* asConstructor = objectAt(global, "ASconstructor");
    // Both functions get the same pair of numbers, so the prototype member is the only difference
    // the test looks for in what they return.
    ScriptAtom arguments[] = {ScriptAtom::fromInt(101), ScriptAtom::fromInt(9)};
    const ScriptAtom made = asConstructor->call(ScriptAtom::undefined(), arguments, 2, false);
    ASSERT_NE(made.asObject(), nullptr);
    EXPECT_NE(made.asObject()->getVariableByName("prototype"), nullptr);
    const ScriptAtom plain = objectAt(global, "ASnative")->call(ScriptAtom::undefined(), arguments, 2, false);
    ASSERT_NE(plain.asObject(), nullptr);
    EXPECT_EQ(plain.asObject()->getVariableByName("prototype"), nullptr);
}

TEST_F(LegacyGlobalObjectTest, SystemNetConnectionAndSharedObject)
{
    ScriptObject* global = LegacyGlobalObject::current(*player);
    ScriptObject* system = objectAt(global, "System");
    ScriptObject* capabilities = objectAt(system, "capabilities");
    ASSERT_NE(capabilities, nullptr);
    EXPECT_EQ(member(capabilities, "Query"), nullptr) << "asked once, then gone";
    // privateBytes is a property with a getter, so it is looked up as a property entry; its value
    // comes from calling the getter with System as the this object.
    PropertyEntry* bytes = system->findPropertyEntry(player->internAtom("privateBytes"));
    ASSERT_NE(bytes, nullptr);
    ScriptObject* getter = bytes->getter.asObject();
    ASSERT_NE(getter, nullptr);
    EXPECT_GT(getter->call(system->toAtom(), nullptr, 0, false).toNumber(*player), 0);

    ScriptObject* netConnection = objectAt(global, "NetConnection");
    ScriptObject* prototype = objectAt(netConnection, "prototype");
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(objectAt(prototype, "constructor"), netConnection);
    char* proxy = member(prototype, "proxyType")->value.toUtf8Copy();
    EXPECT_STREQ(proxy, "none");
    TVgc::systemFree(proxy);
    // The order of the names matters: each method's native data holds its index, from 0 for
    // connect to 10 for farNonce. A name moved or inserted here shifts the index expected for
    // those after it.
    const char* const methods[] = {"connect",  "close", "call",  "addHeader", "connectedProxyType", "usingTLS",
                                   "protocol", "nearID", "farID", "nearNonce", "farNonce"};
    uint64_t index = 0;
    for (const char* name : methods) {
        ScriptObject* method = objectAt(prototype, name);
        ASSERT_NE(method, nullptr) << name;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(method->nativeData()), index++) << name;
    }

    ScriptAtom made = ScriptAtom::undefined();
    made.setNewObject(*player);
    // The constructor is called on an object made beforehand, as a construction and not as a plain
    // call. It must turn that object into a connection, which shows in its kind and its new
    // members.
    netConnection->call(made, nullptr, 0, true);
    ScriptObject* connection = made.asObject();
    EXPECT_EQ(connection->kind(), LegacyGlobalObject::kNetConnectionKind);
    ScriptVariable* connected = member(connection, "isConnected");
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(connected->value.seen(), ScriptAtom::fromBool(false));
    // All three low bits have to be set together; testing for a nonzero result would accept just
    // one of them.
    EXPECT_EQ(connected->flags() & 7u, 7u) << "read-only, hidden, not deletable";
    char* type = member(connection, "contentType")->value.toUtf8Copy();
    EXPECT_STREQ(type, "application/x-zqs");
    TVgc::systemFree(type);
    // The connection is let go explicitly, before the test turns to the next class.
    made.clear();

    ScriptObject* sharedObject = objectAt(global, "SharedObject");
    ASSERT_NE(sharedObject, nullptr);
    EXPECT_TRUE(sharedObject->isFunction());
    EXPECT_NE(objectAt(sharedObject, "prototype"), nullptr);
    EXPECT_TRUE(objectAt(global, "Date")->isFunction());
}

TEST_F(LegacyGlobalObjectTest, TheClassesMadeWithTheGlobalLinkToObjectAndFunction)
{
    // This has to come before any other lookup: existing only reports, and must find nothing until
    // something has asked for the global.
    EXPECT_EQ(LegacyGlobalObject::existing(*player), nullptr);
    // The engine reaches the global through a function kept in the player's legacy state. Calling
    // it here must build the same object that current returns afterwards.
    ScriptObject* global = player->legacy().globalLookup()(*player);
    ASSERT_NE(global, nullptr) << "the engine's lookup makes the global on first use";
    EXPECT_EQ(LegacyGlobalObject::current(*player), global);
    EXPECT_FALSE(player->movieContext().buildingLegacyGlobals) << "the building flag goes with the building";
    ScriptObject* object = objectAt(global, "Object");
    ScriptObject* function = objectAt(global, "Function");
    ScriptObject* objectPrototype = objectAt(object, "prototype");
    ScriptObject* functionPrototype = objectAt(function, "prototype");
    ASSERT_TRUE(objectPrototype && functionPrototype);
    EXPECT_EQ(protoLink(objectPrototype), nullptr) << "the end of every chain";

    // Each class is checked for four links: the constructor leads to Function and to Function's
    // prototype, and the class prototype leads back to its constructor and up to Object's
    // prototype.
    for (const char* name : {"Date", "NetConnection", "SharedObject"}) {
        ScriptObject* constructor = objectAt(global, name);
        ScriptObject* prototype = objectAt(constructor, "prototype");
        ASSERT_NE(prototype, nullptr) << name;
        EXPECT_EQ(objectAt(constructor, "constructor"), function) << name;
        EXPECT_EQ(protoLink(constructor), functionPrototype) << name;
        EXPECT_EQ(objectAt(prototype, "constructor"), constructor) << name;
        EXPECT_EQ(protoLink(prototype), objectPrototype) << name;
    }
    // Methods are functions as well, so connect needs the same two links as a constructor.
    ScriptObject* connect = objectAt(objectAt(objectAt(global, "NetConnection"), "prototype"), "connect");
    EXPECT_EQ(objectAt(connect, "constructor"), function);
    EXPECT_EQ(protoLink(connect), functionPrototype);

    ScriptAtom made = ScriptAtom::undefined();
    // A native function made after the global was finished must also find Function as its
    // constructor.
    NativeClassIdTable::newNativeFunction(*player, 101, 0, false, made);
    ASSERT_NE(made.asObject(), nullptr);
    EXPECT_EQ(objectAt(made.asObject(), "constructor"), function);
}

TEST_F(LegacyGlobalObjectTest, MadeInstancesTakeTheClassPrototypeWhenTheGlobalHasTheClass)
{
    const ScriptAtom made = ScriptAtom::newObject(*player);
    ScriptObject* object = made.asObject();
    // This lookup also builds the global, so that the class Date exists when the instance asks for
    // it.
    ScriptObject* date = objectAt(LegacyGlobalObject::current(*player), "Date");
    EXPECT_TRUE(LegacyGlobalObject::makeInstanceOf(*player, object, "Date", true));
    // The instance gets the same prototype object that the class holds, not a copy.
    EXPECT_EQ(protoLink(object), objectAt(date, "prototype"));
    EXPECT_EQ(member(object, "constructor"), nullptr) << "an object of no movie gets no constructor";
    EXPECT_TRUE(member(object, "__proto__")->flags() & ScriptVariable::kDontEnum);

    // A second object, because the first already has its link. It must have none after a class
    // name that the global does not know.
    const ScriptAtom other = ScriptAtom::newObject(*player);
    EXPECT_FALSE(LegacyGlobalObject::makeInstanceOf(*player, other.asObject(), "NoSuchClass", true));
    EXPECT_EQ(protoLink(other.asObject()), nullptr);
    // Date is still a member of the global, so the refusal comes from the missing context alone.
    player->security().currentContext = nullptr;
    EXPECT_FALSE(LegacyGlobalObject::makeInstanceOf(*player, other.asObject(), "Date", true)) << "no context, no global";
}

} // namespace
} // namespace coreplayer
