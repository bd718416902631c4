// The script class Security, called as the code of movies of each sandbox.

#include <string>
#include <vector>

#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/display/DisplayList.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/core/String.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Keeps the urls handed to loadPolicyFile in call order. An access check is dropped without an
// answer, so a request that waits for one would get nothing from this object.
class PolicyFileRequests : public PolicyFileChecks {
public:
    void checkPolicyAccess(PolicyCheckRequest&) override {}
    // The url's text is copied into the vector, so the record outlives the caller's string.
    // std::string cannot be built from null, so this relies on the script method refusing a null
    // url first.
    void loadPolicyFile(const char* url, SecurityContext*) override { urls.push_back(url); }

    std::vector<std::string> urls;
};

class SecurityApiTest : public SandboxCallerFixture {
protected:
    // The seam holds a plain pointer to an object on a test's stack, which is gone by the time
    // this runs. It is cleared before the base teardown so that nothing there can still reach it.
    void TearDown() override
    {
        player->seams().policyFileChecks = nullptr;
        SandboxCallerFixture::TearDown();
    }

    // This helper and the two below fix the receiver to the Security class object. A test gives
    // the calling sandbox, the member and its values, and compares the answer as text; a raised
    // error comes back as its message.
    std::string securityCall(SecurityContext* caller, const char* name, std::initializer_list<Atom> arguments)
    {
        return callAs(caller, apiClassAtom(classes::zephyl_system_Security), name, arguments);
    }
    std::string securityGet(SecurityContext* caller, const char* name)
    {
        return getAs(caller, apiClassAtom(classes::zephyl_system_Security), name);
    }
    std::string securitySet(SecurityContext* caller, const char* name, Atom value)
    {
        return setAs(caller, apiClassAtom(classes::zephyl_system_Security), name, value);
    }

    // "b.example", a zero character and ".a.example": cut at the zero it
    // would name b.example alone.
    Atom nameWithZero()
    {
        // The size is passed explicitly because the string contains a zero. The array has 9 + 1 +
        // 10 units and the closing zero, 21 in all, so the script string gets 20. The escape ends
        // at the dot, which is no octal digit.
        const char16_t units[] = u"b.example\0.a.example";
        return core->newStringFromUtf16(units, int32_t(std::size(units) - 1))->toAtom();
    }
};

TEST_F(SecurityApiTest, SandboxTypeNamesTheCallersSandbox)
{
    // Indexed by the sandbox type itself, so the order must follow the constants: kSandboxRemote
    // is 0 and kSandboxApplication is 5. A new type between them needs its name at the same place.
    const char* const names[] = {"remote", "localWithFile", "localWithNetwork", "localTrusted", "runtime", "application"};
    for (int32_t type = kSandboxRemote; type <= kSandboxApplication; ++type)
        EXPECT_EQ(securityGet(sandbox("http://a.example/a.swf", type), "sandboxType"), names[type]) << type;
    // With a null context as caller the getter raises; it does not fall back to one of the names
    // above.
    EXPECT_EQ(securityGet(nullptr, "sandboxType"), "SecurityError: Error #2000: No active security context.");
}

TEST_F(SecurityApiTest, ConstantClassesHoldTheirNames)
{
    struct Case {
        uint32_t classId;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {classes::zephyl_system_Security, "REMOTE", "remote"},
        {classes::zephyl_system_Security, "LOCAL_WITH_NETWORK", "localWithNetwork"},
        {classes::zephyl_system_Security, "APPLICATION", "application"},
        {classes::zephyl_system_SecurityPanel, "SETTINGS_MANAGER", "settingsManager"},
        {classes::zephyl_system_SecurityPrivilege, "FILE_PATHACCESS", "filePathAccess"},
        {classes::zephyl_system_SecurityPrivilege, "FILE_APPSTORE", "fileAppstore"},
    };
    // The constants are read from the class object, not from an instance, as script reads a
    // static.
    for (const Case& c : cases)
        EXPECT_EQ(text(get(toplevel->apiClass(c.classId)->toAtom(), c.name)), c.value) << c.name;
}

// The rows fix the order of the checks: the application sandbox is refused first, then a missing
// argument, then a name containing a zero character. The first row passes no argument and still
// gets #3207, not #2001.
TEST_F(SecurityApiTest, GrantsAreRefusedBeforeTheyReachTheSandbox)
{
    struct Case {
        int32_t sandboxType;
        const char* function;
        bool withZero;
        // Read as zero or not zero: a nonzero count passes exactly one argument, the domain built
        // below.
        int32_t count;
        const char* expected;
    };
    const Case cases[] = {
        {kSandboxApplication, "allowDomain", false, 0,
         "SecurityError: Error #3207: Application-sandbox content cannot access this feature."},
        {kSandboxApplication, "allowInsecureDomain", false, 1,
         "SecurityError: Error #3207: Application-sandbox content cannot access this feature."},
        {kSandboxRemote, "allowDomain", false, 0,
         "ArgumentError: Error #2001: Too few arguments were specified; got 0, 1 expected."},
        {kSandboxRemote, "allowInsecureDomain", false, 0,
         "ArgumentError: Error #2001: Too few arguments were specified; got 0, 1 expected."},
        {kSandboxRemote, "allowDomain", true, 1,
         "SecurityError: Error #2052: Only String arguments are permitted for allowDomain and allowInsecureDomain."},
        {kSandboxRemote, "allowInsecureDomain", true, 1,
         "SecurityError: Error #2052: Only String arguments are permitted for allowDomain and allowInsecureDomain."},
    };
    for (const Case& c : cases) {
        SecurityContext* granting = sandbox("http://a.example/a.swf", c.sandboxType);
        SecurityContext* other = sandbox("http://b.example/b.swf", c.sandboxType);
        // The name with a zero must be refused whole. If it were cut at the zero, the call would
        // grant b.example, and the canAccess check below would find the context open to it.
        const Atom domain = c.withZero ? nameWithZero() : str("b.example");
        std::string answer = c.count ? securityCall(granting, c.function, {domain})
                                     : securityCall(granting, c.function, {});
        EXPECT_EQ(answer, c.expected) << c.function;
        // Application content reaches every target whatever was granted.
        EXPECT_EQ(other->canAccess(granting, false), c.sandboxType == kSandboxApplication) << c.function;
        // The refusal leaves the call by an error, and even then the caller must not stay behind
        // as the player's current context, or later work would run under its rights.
        EXPECT_EQ(player->security().currentContext, nullptr) << c.function;
    }
}

TEST_F(SecurityApiTest, GrantsOpenTheCallersContextToTheNamedDomains)
{
    struct Case {
        const char* function;
        const char* granted;
        const char* accessor;
        bool opens;
    };
    // The second row grants b.example and asks from c.example, so a grant does not spread to other
    // hosts. The third opens the context to that same host through the wildcard.
    const Case cases[] = {
        {"allowDomain", "b.example", "http://b.example/b.swf", true},
        {"allowDomain", "b.example", "http://c.example/c.swf", false},
        {"allowDomain", "*", "http://c.example/c.swf", true},
        {"allowInsecureDomain", "b.example", "http://b.example/b.swf", true},
    };
    for (const Case& c : cases) {
        SecurityContext* granting = sandbox("http://a.example/a.swf", kSandboxRemote);
        SecurityContext* accessor = sandbox(c.accessor, kSandboxRemote);
        // The name under test comes second, after x.example, which no accessor uses. A method that
        // read its first argument alone would fail the rows that expect access.
        EXPECT_EQ(securityCall(granting, c.function, {str("x.example"), str(c.granted)}), "undefined");
        // The direction matters: the accessor asks for the granting context. The call opens the
        // caller to others and gives the caller no access of its own.
        EXPECT_EQ(accessor->canAccess(granting, false), c.opens) << c.function << " " << c.granted << " " << c.accessor;
    }
}

TEST_F(SecurityApiTest, PolicyFileRequestsAreHandedToThePolicyFiles)
{
    // Lives on this test's stack and is put into the seam by address; TearDown takes it out again.
    PolicyFileRequests requests;
    player->seams().policyFileChecks = &requests;
    SecurityContext* caller = sandbox("http://a.example/a.swf", kSandboxRemote);
    // Null raises in the script method, before the request reaches the seam. The comparison at the
    // end shows it: the list holds one url, from the second call.
    EXPECT_EQ(securityCall(caller, "loadPolicyFile", {razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter url must be non-null.");
    EXPECT_EQ(securityCall(caller, "loadPolicyFile", {str("http://b.example/policy.xml")}), "undefined");
    EXPECT_EQ(requests.urls, std::vector<std::string>{"http://b.example/policy.xml"});
}

TEST_F(SecurityApiTest, PageDomainIsTheHostPagesOriginOverTheCallersScheme)
{
    struct Case {
        const char* page; // null: the platform does not know it
        const char* caller;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "http://a.example/a.swf", "null"},
        {"http://p.example:8080/dir/page.html", "http://a.example/a.swf", "http://p.example:8080/"},
        {"https://p.example/page.html", "HTTPS://a.example/a.swf", "https://p.example/"},
        {"https://p.example/page.html", "http://a.example/a.swf", "null"},
        {"http://p.example/page.html", " https://a.example/a.swf", "null"},
        {"file:///pages/page.html", "file:///pages/a.swf", "null"},
    };
    for (const Case& c : cases) {
        // Set before each read, as the getter has to answer for the page of the current row.
        hostPlayer->pageUrl = c.page;
        EXPECT_EQ(securityGet(sandbox(c.caller, kSandboxRemote), "pageDomain"), c.expected) << c.page << " " << c.caller;
    }
}

TEST_F(SecurityApiTest, ExactSettingsAreFixedOnceUsed)
{
    for (const int32_t version : {6, 10}) {
        // Each round needs a context that is not locked yet. The version sets the second one apart
        // from the first, which ends its round locked; with the same context the next set would be
        // refused.
        SecurityContext* caller = sandbox("http://a.example/a.swf", kSandboxRemote, version);
        EXPECT_EQ(securitySet(caller, "exactSettings", razuvez::falseAtom), "undefined") << version;
        EXPECT_EQ(securityGet(caller, "exactSettings"), "false") << version;
        // This set follows a read and still succeeds, so reading the property from script does not
        // count as using it.
        EXPECT_EQ(securitySet(caller, "exactSettings", razuvez::trueAtom), "undefined") << version;
        // Stands for the first use of the setting, after which its value is fixed.
        caller->lockExactSettings();
        EXPECT_EQ(securitySet(caller, "exactSettings", razuvez::falseAtom),
                  "SecurityError: Error #2054: The value of Security.exactSettings cannot be changed after it has "
                  "been used.")
            << version;
        // The refused set must leave the value alone: it was true when locked and false was asked
        // for, so true has to come back.
        EXPECT_EQ(securityGet(caller, "exactSettings"), "true") << version;
    }
}

TEST_F(SecurityApiTest, Vm1LoadingFollowsTheSettingOverThePlayersFlag)
{
    struct Case {
        int32_t setting;
        bool playerFlag;
        const char* expected;
    };
    // A given setting wins in both directions, over a false flag and over a true one. With
    // kNotGiven the player's flag is the answer.
    const Case cases[] = {
        {SettingsRecord::kGivenTrue, false, "true"},  {SettingsRecord::kGivenFalse, true, "false"},
        {SettingsRecord::kNotGiven, true, "true"},    {SettingsRecord::kNotGiven, false, "false"},
    };
    SecurityContext* caller = sandbox("http://a.example/a.swf", kSandboxRemote);
    for (const Case& c : cases) {
        globals->settings.disableVM1Loading = c.setting;
        player->security().disablesVm1Loading = c.playerFlag;
        EXPECT_EQ(securityGet(caller, "disableVM1Loading"), c.expected) << c.setting << c.playerFlag;
    }
}

TEST_F(SecurityApiTest, Vm1LoadingIsSetOnlyByCodeThatReachesAVersion3Stage)
{
    const char* const refused = "SecurityError: Error #2110: The value of Security.disableVM1Loading cannot be set "
                                "unless the caller can access the stage and is in a version 3 script SWF file.";
    SecurityContext* caller = sandbox("http://a.example/a.swf", kSandboxRemote);
    // Asked before the test installs its display list, the set is refused even for this caller,
    // whose host matches the later stage owner's.
    EXPECT_EQ(securitySet(caller, "disableVM1Loading", razuvez::trueAtom), refused);

    auto* stageOwner = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
    DisplayList* list = hold(DisplayList::create(player));
    list->setRootMovie(stageOwner);
    player->setMainDisplayList(list);
    struct Case {
        const char* ownerUrl;
        bool scriptVersion3;
        const char* expected;
    };
    // Each refused row misses one condition: the first owner has version 3 but another host, the
    // second the caller's host but not version 3. The third meets both and has to stay last for
    // the check after the loop.
    const Case cases[] = {
        {"http://b.example/main.swf", true, refused},
        {"http://a.example/main.swf", false, refused},
        {"http://a.example/main.swf", true, "undefined"},
    };
    for (const Case& c : cases) {
        SecurityContext* owner = sandbox(c.ownerUrl, kSandboxRemote);
        owner->setScriptVersion3(c.scriptVersion3);
        // The stage belongs to its root movie, so giving that movie another context changes whose
        // stage the caller must reach, with no new display list.
        stageOwner->setSecurityContext(owner);
        EXPECT_EQ(securitySet(caller, "disableVM1Loading", razuvez::trueAtom), c.expected) << c.ownerUrl;
    }
    // The accepted set lands in the player's own flag, the one the getter falls back to when the
    // settings give no value.
    EXPECT_TRUE(player->security().disablesVm1Loading);
    // The movie lets go of the context before the fixture's teardown begins.
    stageOwner->setSecurityContext(nullptr);
}

// A proxy made through the script method, then called as the caller's code
// after a collection: what it captured is held by the function alone.
class SandboxBridgeProxyTest : public SecurityApiTest {
protected:
    // Makes the proxy in one script call and uses it in a second, with a collection in between.
    // The result is the text of the answer or of the error, whichever call raised it; the raw
    // value goes to answer if that is given.
    std::string callThroughProxy(Atom function, Atom thisObject, std::initializer_list<Atom> arguments,
                                 Atom* answer = nullptr)
    {
        SecurityContext* caller = sandbox("http://a.example/a.swf", kSandboxRemote);
        Atom proxy = razuvez::nullObjectAtom;
        const std::string made = asCallerIn(caller, [&] {
            const Atom security = apiClassAtom(classes::zephyl_system_Security);
            // The toplevels only name the sides; both are this one.
            Atom argv[] = {security, function, thisObject, security, security};
            // The count leaves out the receiver: argv has five entries, the class itself and four
            // arguments.
            proxy = razuvez::atomObject(get(security, "createSandboxBridgeProxyFunction"))->call(4, argv);
            return proxy;
        });
        // If making the proxy raised, the variable still holds the null set above, and the error's
        // text is the answer.
        if (!razuvez::isObjectAtom(proxy))
            return made;
        // Only the function is held here, before the collection. The captured function and
        // receiver must survive through the proxy's own references.
        hold(razuvez::atomObject(proxy));
        collectNow();
        // The first slot is the receiver, which leaves room for three arguments; the tests below
        // pass two at most.
        Atom argv[4] = {razuvez::nullObjectAtom};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        return asCallerIn(caller, [&] {
            const Atom result = razuvez::atomObject(proxy)->call(argc, argv);
            // Assigned inside the body because an error leaves it early; the caller's variable
            // then keeps its old value.
            if (answer)
                *answer = result;
            return result;
        });
    }

    Atom newObjectWith(const char* name, Atom value)
    {
        razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
        Atom argv[1] = {objectClass->toAtom()};
        const Atom made = hold(razuvez::atomObject(objectClass->construct(0, argv)))->toAtom();
        toplevel->setPublicProperty(made, core->internCString(name), value);
        return made;
    }
};

TEST_F(SandboxBridgeProxyTest, AppliesTheCapturedFunctionToItsArgumentsInOrder)
{
    struct Case {
        Atom function;
        const char* expected;
    };
    // The first row calls concat on "ab" with "c" and 1 and gets abc1; arguments in reverse order
    // would give ab1c. For the null rows the helper answers alike whether making or calling the
    // proxy raised.
    const Case cases[] = {
        {get(str(""), "concat"), "abc1"},
        {razuvez::nullObjectAtom,
         "TypeError: Error #1009: Cannot access a property or method of a null object reference."},
        // The parameter is an Object: undefined arrives as null.
        {razuvez::undefinedAtom,
         "TypeError: Error #1009: Cannot access a property or method of a null object reference."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callThroughProxy(c.function, str("ab"), {str("c"), razuvez::intAtom(1)}), c.expected);
}

TEST_F(SandboxBridgeProxyTest, ArgumentsAndResultCrossAsCopies)
{
    // valueOf answers its receiver and concat an array of its arguments:
    // through the bridge both come back as copies of what was handed in.
    const Atom original = newObjectWith("x", str("kept"));
    Atom answer = razuvez::nullObjectAtom;
    EXPECT_EQ(callThroughProxy(get(original, "valueOf"), original, {}, &answer), "[object Object]");
    // Atoms of objects compare by identity, so this shows that another object came back. The next
    // check shows that its property came along.
    EXPECT_NE(answer, original);
    EXPECT_EQ(text(get(answer, "x")), "kept");

    const Atom empty = hold(razuvez::ArrayClass::of(toplevel)->newArray(0))->toAtom();
    EXPECT_EQ(callThroughProxy(get(empty, "concat"), empty, {original, str("b")}, &answer), "[object Object],b");
    // The copy goes below the top level: the object inside the returned array is not the original
    // either, yet it has the same x.
    EXPECT_NE(get(answer, "0"), original);
    EXPECT_EQ(text(get(get(answer, "0"), "x")), "kept");
}

} // namespace
} // namespace coreplayer::api
