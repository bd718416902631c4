// The player's hooks for the older engine: classes registered for clip
// symbols per security domain, and the "arguments" array of a call.

#include "../PlayerFixture.h"
#include "../KeptValues.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Runs in the player's default security context and keeps the made values in held, which starts
// after the base SetUp and ends before the base TearDown.
class LegacyHooksTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // KeptValues is built on gc, which the base SetUp has to provide first.
        held.emplace(gc);
        player->security().currentContext = player->defaultSecurityContext();
    }
    void TearDown() override
    {
        // The kept values are dropped while the player and its collector still exist.
        held.reset();
        player->security().currentContext = nullptr;
        PlayerFixture::TearDown();
    }
    // Kept by the fixture until the test ends.
    ScriptAtom keep(ScriptAtom value)
    {
        return held->keep(value);
    }
    // The returned pointer is bare; the reference in held keeps the object alive.
    ScriptObject* newObject() { return keep(ScriptAtom::newObject(*player)).asObject(); }
    // Returns the named member's value as an object, or null when there is no such member.
    ScriptObject* protoOrValue(ScriptObject* object, const char* name)
    {
        ScriptVariable* record = object->getVariableByName(name);
        return record ? record->value.asObject() : nullptr;
    }

    // Optional, so that its life can begin and end inside SetUp and TearDown instead of with the
    // fixture object.
    std::optional<KeptValues> held;
};

TEST_F(LegacyHooksTest, RegisteringASymbolTwiceKeepsTheSecondAndNullRemovesIt)
{
    ScriptObject* first = newObject();
    ScriptObject* second = newObject();
    EXPECT_EQ(player->registeredClasses(), nullptr) << "no table before the first registration";
    EXPECT_TRUE(player->registerClass("Ball", first));
    // A second registration under one name succeeds and replaces the first, and the class object
    // itself learns the name it is registered under.
    EXPECT_TRUE(player->registerClass("Ball", second));
    EXPECT_EQ(player->registeredClass("Ball"), second);
    EXPECT_STREQ(second->registeredClassName(), "Ball");
    // A null class means removal, which reports success whether or not the name was registered.
    EXPECT_TRUE(player->registerClass("Ball", nullptr));
    EXPECT_EQ(player->registeredClass("Ball"), nullptr);
    EXPECT_TRUE(player->registerClass("Never", nullptr)) << "removing what is not there";

    // The table belongs to the current context's domain, so without a context registering fails
    // and looking up finds nothing.
    player->security().currentContext = nullptr;
    EXPECT_FALSE(player->registerClass("Ball", first)) << "no context, no table";
    EXPECT_EQ(player->registeredClass("Ball"), nullptr);
}

TEST_F(LegacyHooksTest, ADomainRecordLetsGoOfTheObjectsItCountedWhenItDies)
{
    ScriptObject* global = newObject();
    ScriptObject* classes = newObject();
    // The counts are taken before the record exists because the fixture already holds references
    // of its own; only the difference of one is of interest.
    const uint32_t globalCount = global->refCount();
    const uint32_t classesCount = classes->refCount();
    const UrlResolution url = UrlResolution::fromString("http://record.example/m.swf", nullptr);
    // The record is made directly instead of through a context, so that the test decides when it
    // dies.
    auto* record = new (gc, SecurityContext::kAllocFlags) SecurityDomainRecord(nullptr, kSandboxRemote, url, true);
    record->setLegacyGlobal(global);
    record->setRegisteredClasses(classes);
    EXPECT_EQ(global->refCount(), globalCount + 1);
    EXPECT_EQ(classes->refCount(), classesCount + 1);
    // The destructor must give back exactly the two references taken above. The fixture's own keep
    // both objects alive, so their counts can still be read.
    delete record;
    EXPECT_EQ(global->refCount(), globalCount);
    EXPECT_EQ(classes->refCount(), classesCount);
}

TEST_F(LegacyHooksTest, ArgumentsHoldCalleeCallerAndTheStackedArgumentsInOrder)
{
    ScriptValueStack& stack = player->actionLists().contexts.values();
    // The stack may already hold values, so later checks are relative to this count.
    const int32_t before = stack.used();
    // Arguments are pushed last to first: the 1 on top becomes element 0, the 2 element 1 and the
    // 3 element 2.
    stack.push(ScriptAtom::fromInt(3));
    stack.push(ScriptAtom::fromInt(2));
    stack.push(ScriptAtom::fromInt(1));
    ScriptObject* callee = newObject();
    ScriptObject* caller = newObject();

    ScriptObject* arguments = keep(player->makeArguments(callee, caller, 3)).asObject();
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(arguments->kind(), ScriptObject::kArrayKind);
    EXPECT_EQ(protoOrValue(arguments, "callee"), callee);
    EXPECT_EQ(protoOrValue(arguments, "caller"), caller);
    // Elements are members named by their index, so they are looked up as "0", "1" and "2".
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(arguments->getVariableByName(std::to_string(i).c_str())->value, ScriptAtom::fromInt(i + 1)) << i;
    EXPECT_EQ(arguments->getLength(), 3);
    EXPECT_EQ(stack.used(), before + 3) << "the arguments stay on the stack";

    // Five arguments are asked for, more than were pushed; on a stack that was empty before, the
    // length is 3. A null callee reads as undefined, but a null caller reads as null.
    ScriptObject* bare = keep(player->makeArguments(nullptr, nullptr, 5)).asObject();
    EXPECT_TRUE(bare->getVariableByName("callee")->value.isUndefined());
    EXPECT_EQ(bare->getVariableByName("caller")->value, ScriptAtom::null());
    EXPECT_EQ(bare->getLength(), std::min(5, before + 3)) << "no more than the stack holds";
    // makeArguments only reads the stack, so the three values pushed above are still there to be
    // released.
    stack.release(3);
}

// Which domain's class heard which message.
std::vector<std::string> g_broadcasts;
// What a listener does once it heard.
std::function<void()> g_afterBroadcast;

// The call handler of each listener. It notes the URL of the context current during the call,
// which shows in whose domain the class was run, followed by the message name.
void recordBroadcast(NativeCallInfo* call)
{
    const SecurityContext* running = call->player->security().currentContext;
    const char* url = running ? running->url().url().text() : "(none)";
    char* message = call->argc > 0 ? call->args[0].toUtf8CopyWide() : nullptr;
    g_broadcasts.push_back(std::string(url) + " " + (message ? message : "?"));
    TVgc::systemFree(message);
    call->result = ScriptAtom::fromBool(true);
    // This runs after the entry is written, so a listener that changes the table of contexts has
    // already been counted.
    if (g_afterBroadcast)
        g_afterBroadcast();
}

// A broadcast to a class reaches the class of every domain's global, each
// in its own domain; a restricted one only the domains of the display
// list, those with none registered only when the list is null.
TEST_F(LegacyHooksTest, ClassBroadcastsReachEveryDomainsClassUnlessRestricted)
{
    SecurityContext* own = player->defaultSecurityContext();
    // A second URL gives a second domain, so the two contexts have separate globals.
    const UrlResolution otherUrl = UrlResolution::fromString("http://other.example/m.swf", nullptr);
    SecurityContext* other =
        player->securityContexts().contextForMovie(otherUrl, 8, false, SecurityContextTable::kLocalWithNetwork, false);
    ASSERT_NE(other, nullptr);
    // The other domain's content is shown on a list of its own.
    DisplayList* shown = DisplayList::create(player);
    other->setDisplayList(shown);
    // A list that is never given to a context, for the case in which no domain matches.
    DisplayList* unregistered = DisplayList::create(player);
    for (SecurityContext* context : {own, other}) {
        // The global is built for whichever context is current, so each domain's classes have to
        // be set up while its own context is.
        player->security().currentContext = context;
        ScriptObject* global = LegacyGlobalObject::current(*player);
        ASSERT_NE(global, nullptr);
        ScriptObject* stage = newObject();
        ScriptObject* broadcast = newObject();
        broadcast->setCallHandler(recordBroadcast);
        stage->setVariable(player->internAtom("broadcastMessage"), broadcast->toAtom(), 0);
        global->setVariable(player->internAtom("Stage"), stage->toAtom(), 0);
        ScriptObject* outer = newObject();
        // Outer.Inner is the same object as Stage, so the dotted path must reach the same
        // listener.
        outer->setVariable(player->internAtom("Inner"), stage->toAtom(), 0);
        global->setVariable(player->internAtom("Outer"), outer->toAtom(), 0);
    }
    // The broadcasts start with no current context, so a domain left entered by mistake would show
    // in the check after each case.
    player->security().currentContext = nullptr;
    const std::string ownUrl = own->url().url().text();
    const std::string otherText = "http://other.example/m.swf onResize";
    // heard is compared in order, the default domain before the other one. It also gives the
    // expected return value, which is true exactly when somebody heard.
    const struct {
        const char* what;
        const char* className;
        bool restricted;
        DisplayList* list;
        std::vector<std::string> heard;
    } cases[] = {
        {"every domain", "Stage", false, nullptr, {ownUrl + " onResize", otherText}},
        {"the shown list's domain, not one with none registered", "Stage", true, shown, {otherText}},
        {"domains without a list", "Stage", true, nullptr, {ownUrl + " onResize"}},
        {"a list no domain registered", "Stage", true, unregistered, {}},
        {"a dotted name", "Outer.Inner", false, nullptr, {ownUrl + " onResize", otherText}},
        {"no such class", "Nothing", false, nullptr, {}},
        {"a dotted name past an object", "Stage.broadcastMessage.x", false, nullptr, {}},
    };
    for (const auto& c : cases) {
        // The list is a global that the handler appends to, so each case has to start with it
        // empty.
        g_broadcasts.clear();
        EXPECT_EQ(player->broadcastToClass(c.className, "onResize", nullptr, 0, c.restricted, c.list), !c.heard.empty())
            << c.what;
        EXPECT_EQ(g_broadcasts, c.heard) << c.what;
        EXPECT_EQ(player->security().currentContext, nullptr) << "each domain's scope is left";
    }

    // A listener of the first domain unloads the other domain's movie,
    // whose context leaves the table: that domain is passed over.
    g_broadcasts.clear();
    // The default domain is visited first. Its listener removes the other context in the middle of
    // the broadcast, so the walk must notice that a domain still ahead of it has gone.
    g_afterBroadcast = [&] { player->securityContexts().forgetContext(other); };
    EXPECT_TRUE(player->broadcastToClass("Stage", "onResize", nullptr, 0, false, nullptr));
    // The function refers to locals of this test but is stored in a global, so it must not outlive
    // the test.
    g_afterBroadcast = nullptr;
    EXPECT_EQ(g_broadcasts, std::vector<std::string>{ownUrl + " onResize"});
}

} // namespace
} // namespace coreplayer
