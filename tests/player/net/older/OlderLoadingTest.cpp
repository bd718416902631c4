// The older engine's loading natives on a player without movies: the
// requests LoadVars and XML objects queue (flags, URL, body, header block,
// target and its reset state), the "asfunction:" refusal in both loaders,
// the policy check a request with custom headers waits for and a refusal's
// onData(undefined), decoding into the object, MovieClipLoader's
// construction, loads and progress, XML tokens, and the host-name resolver.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/net/URLRequest.h"
#include "player/core/net/URLRequestChain.h"
#include "player/core/PlayerFixture.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/PlayerSeams.h"
#include "player/display/DisplayList.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/vm/gc/HeldObjects.h"
#include "player/net/older/HostNameResolverNatives.h"
#include "player/net/older/LoadVarsNatives.h"
#include "player/net/older/MovieClipLoaderNatives.h"
#include "player/net/older/XMLTokenListNatives.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Calls the natives with hand-filled NativeCallInfo records and reads their effect straight from
// the player's request queue, so no load is ever started. Policy checks do not answer by
// themselves: HeldOlderPolicyChecks parks them, and a test takes one out of the list, completes it
// and looks at the queue again. Script callbacks are plain functions that append a line to
// g_heard, which is cleared in SetUp and wherever a test begins a new count. The fixture runs as a
// SWF 8 movie of movies.test unless a test changes the scope.
std::vector<std::string> g_heard;

std::string textOf(CorePlayer& player, ScriptAtom value)
{
    // The marker is chosen before any conversion, so undefined cannot be confused with an empty
    // text in an expectation.
    if (value.isUndefined())
        return "(undefined)";
    char* text = LegacyConversions::valueToCString(player, value);
    // The text is the caller's to free through the system allocator, so it is copied before it
    // goes back; a null text counts as empty.
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

// Each handler puts the event's name before its first argument, so one list shows both which
// callback ran and in what order.
void heardData(NativeCallInfo* call) { g_heard.push_back("onData " + textOf(*call->player, call->args[0])); }
void heardSuccess(NativeCallInfo* call) { g_heard.push_back("onResolveSuccess " + textOf(*call->player, call->args[0])); }
void heardFailure(NativeCallInfo* call) { g_heard.push_back("onResolveFailure " + textOf(*call->player, call->args[0])); }
// The variables' text a LoadVars object's toString gives.
void encodedVariables(NativeCallInfo* call) { call->result = ScriptAtom::fromUtf8(*call->player, "a=1&b=2", 8); }
// An object that gives no variables still has a text, the empty one; a GET then ends in a bare ?.
void noVariables(NativeCallInfo* call) { call->result = ScriptAtom::fromUtf8(*call->player, "", 8); }
// The text a test chose as the object's body.
std::string g_body;
// Reads g_body when the native asks for the text, so a test has to set it before the send and can
// change it for the next one. The text ends at a zero byte.
void chosenBody(NativeCallInfo* call) { call->result = ScriptAtom::fromUtf8(*call->player, g_body.c_str(), 8); }

// Keeps the checks it is handed until the test answers them.
class HeldOlderPolicyChecks : public PolicyFileChecks {
public:
    // For checks a test left unanswered. The tests clear the list before they complete a check, so
    // an answered one is not released again here.
    void releaseAll()
    {
        for (PolicyCheckRequest* request : held)
            request->release();
        held.clear();
    }
    // Keeps the request and returns without an answer, which leaves the native's load pending, as
    // it would be while a policy file is on its way.
    void checkPolicyAccess(PolicyCheckRequest& request) override { held.push_back(&request); }
    void loadPolicyFile(const char*, SecurityContext*) override {}

    std::vector<PolicyCheckRequest*> held;
};

// Names the movie whose code is running. It borrows the context, so the context has to stay held
// while the scope is set. The action version is 8 even with context9; a SWF 9 rule is met through
// the context's own version.
class SandboxScope : public ExecutionScope {
public:
    explicit SandboxScope(const SecurityContext* context) : m_context(context) {}
    int32_t actionSwfVersion() const override { return 8; }
    const AccessContext* currentContext() const override { return m_context; }

private:
    const SecurityContext* m_context;
};

class OlderLoadingTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // Comes before the contexts, because contextOf holds each one in kept as it makes it.
        kept.emplace(gc);
        g_heard.clear();
        player->seams().policyFileChecks = &checks;
        context8 = contextOf("http://movies.test/eight.swf", 8);
        context9 = contextOf("http://movies.test/nine.swf", 9);
        // SWF 8 is the default movie; newObject returns to this scope after it has made an object
        // for another one.
        running.emplace(context8);
        player->setExecutionScope(&*running);
    }
    void TearDown() override
    {
        // The pending checks go first, while the objects and contexts behind them are still held.
        // The player then loses its pointers to the scope and the seam before the base fixture
        // takes it down.
        checks.releaseAll();
        player->setExecutionScope(nullptr);
        kept.reset();
        player->seams().policyFileChecks = nullptr;
        PlayerFixture::TearDown();
    }
    SecurityContext* contextOf(const char* url, int32_t version)
    {
        return kept->hold(player->securityContexts().createContext(UrlResolution::fromString(url, nullptr),
                                                                   kSandboxRemote, version, false, false));
    }
    ScriptObject* newObject(SecurityContext* context = nullptr)
    {
        // Declared outside the if so that it lives until the object has been made. The object
        // keeps the context it was created under: the clip loader's constructor, run later under
        // the SWF 8 scope, still treats an object made for context9 as SWF 9.
        std::optional<SandboxScope> making;
        if (context) {
            making.emplace(context);
            player->setExecutionScope(&*making);
        }
        ScriptObject* object = ScriptObject::create(*player, 0);
        // Done on both paths, since making ends with this function and the player must not keep
        // its address.
        player->setExecutionScope(&*running);
        kept->hold(object);
        return object;
    }
    ScriptObject* callable(NativeDispatcher handler)
    {
        ScriptObject* function = newObject();
        function->setCallHandler(handler);
        return function;
    }
    void set(ScriptObject* object, const char* name, ScriptAtom value)
    {
        object->setVariable(player->internAtom(name), value, 0);
    }
    ScriptAtom call(uint32_t classId, ScriptAtom self, uint32_t method, std::vector<ScriptAtom> arguments = {},
                    bool construct = false)
    {
        // Starts zeroed, with the result undefined, so a native that sets none is seen as
        // returning undefined. The arguments are a copy that lives until dispatch returns, which
        // keeps info.args valid; with no arguments argc is 0.
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.isConstruct = construct;
        info.result = ScriptAtom::undefined();
        info.thisValue = self;
        info.methodIndex = method;
        switch (classId) {
        case LoadVarsNatives::kClassId:
            LoadVarsNatives::dispatch(&info);
            break;
        case MovieClipLoaderNatives::kClassId:
            MovieClipLoaderNatives::dispatch(&info);
            break;
        case XMLTokenListNatives::kClassId:
            XMLTokenListNatives::dispatch(&info);
            break;
        // The resolver takes every class id not named above, so a new native class needs its own
        // case here or its calls would end up there.
        default:
            HostNameResolverNatives::dispatch(&info);
        }
        return info.result;
    }
    ScriptAtom loadVars(ScriptObject* self, uint32_t method, std::vector<ScriptAtom> arguments)
    {
        return call(LoadVarsNatives::kClassId, ScriptAtom::fromObject(self), method, std::move(arguments));
    }
    ScriptAtom text(const char* value) { return ScriptAtom::fromUtf8(*player, value, 8); }
    std::string member(ScriptObject* object, const char* name)
    {
        // A null object reads as "(missing)" too, so an expectation on something that was not made
        // fails with a text instead of crashing the test.
        ScriptVariable* record = object ? object->findVariableByMovie(player->internAtom(name)) : nullptr;
        return record ? textOf(*player, record->value.seen()) : "(missing)";
    }
    uint32_t attributesOf(ScriptObject* object, const char* name)
    {
        ScriptVariable* record = object->findVariableByMovie(player->internAtom(name));
        // Only the low eight bits are attributes here. A missing variable gives 0xffff, which no
        // masked value can equal.
        return record ? record->flags() & 0xff : 0xffff;
    }
    std::vector<const URLRequest*> queued() const
    {
        // A snapshot in queue order that borrows the queue's own requests. It does not follow
        // later changes, so tests take a new one after each send or clear, and read the old one
        // before clearing.
        std::vector<const URLRequest*> all;
        for (const URLRequest* r = player->urlRequests().head(); r; r = r->next)
            all.push_back(r);
        return all;
    }
    // With true the queue is emptied and nothing is loaded.
    void clearQueue() { player->doUrlRequests(true); }

    SecurityContext* context8 = nullptr;
    SecurityContext* context9 = nullptr;
    std::optional<SandboxScope> running;
    HeldOlderPolicyChecks checks;
    // What the tests make stays for the whole test, held where the
    // collector sees it.
    std::optional<TVgc::HeldObjects> kept;
};

TEST_F(OlderLoadingTest, LoadResetsTheTargetAndQueuesAVariableLoad)
{
    ScriptObject* vars = newObject();
    set(vars, "loaded", ScriptAtom::fromBool(true));
    set(vars, "_bytesLoaded", ScriptAtom::fromInt(50));
    set(vars, "_bytesTotal", ScriptAtom::fromInt(60));
    // True means queued; the three stale values set before show that the reset happens in the call
    // and not when the load starts.
    EXPECT_EQ(loadVars(vars, LoadVarsNatives::kLoad, {text("http://data.test/v.txt")}), ScriptAtom::fromBool(true));
    EXPECT_EQ(member(vars, "loaded"), "false");
    EXPECT_EQ(member(vars, "_bytesLoaded"), "0");
    EXPECT_EQ(member(vars, "_bytesTotal"), "(undefined)");
    const std::vector<const URLRequest*> requests = queued();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->url, "http://data.test/v.txt");
    // A plain load carries neither the GET nor the POST flag. Its target is the object itself and
    // the variables flag says that the answer is meant for it.
    EXPECT_EQ(requests[0]->flags, URLRequest::kLoadVariables | URLRequest::kTargetIsPath);
    EXPECT_EQ(requests[0]->targetObject(), ScriptAtom::fromObject(vars));
    // The request carries the context that was running at the call, by which its load is judged
    // later.
    EXPECT_EQ(requests[0]->securityContext, context8);
    EXPECT_FALSE(requests[0]->hasPostData());
    clearQueue();

    // Without an argument the native answers false and leaves the queue as it was.
    EXPECT_EQ(loadVars(vars, LoadVarsNatives::kLoad, {}), ScriptAtom::fromBool(false)) << "no URL";
    EXPECT_TRUE(queued().empty());
}

TEST_F(OlderLoadingTest, ScriptCallUrlsAreRefusedByBothLoaders)
{
    ScriptObject* vars = newObject();
    ScriptObject* loader = newObject();
    call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(loader), MovieClipLoaderNatives::kConstruct, {}, true);
    // The spellings cover what could slip past a plain comparison: arguments after the name, a
    // leading space, a leading tab and mixed case.
    for (const char* url : {"asfunction:f,1", " asfunction:f", "\tASFUNCTION:f", "AsFunction:f"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(loadVars(vars, LoadVarsNatives::kLoad, {text(url)}), ScriptAtom::fromBool(false));
        EXPECT_EQ(call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(loader),
                       MovieClipLoaderNatives::kLoadClip, {text(url), ScriptAtom::fromInt(1)}),
                  ScriptAtom::fromBool(false))
            << "the clip loader trims leading white space too";
    }
    // False alone would not show that nothing was queued before the refusal, so the queue is
    // checked as well.
    EXPECT_TRUE(queued().empty());
}

TEST_F(OlderLoadingTest, SendsBuildTheirMethodBodyAndWindow)
{
    ScriptObject* vars = newObject();
    set(vars, "toString", ScriptAtom::fromObject(callable(encodedVariables)));
    EXPECT_EQ(loadVars(vars, LoadVarsNatives::kSend, {text("http://data.test/s"), text("_blank"), text("get")}),
              ScriptAtom::fromBool(true));
    ScriptObject* empty = newObject();
    set(empty, "toString", ScriptAtom::fromObject(callable(noVariables)));
    // An undefined window counts as no window, like the missing one in the next send, and both
    // requests get the path flag.
    loadVars(empty, LoadVarsNatives::kSend, {text("http://data.test/e"), ScriptAtom::undefined(), text("GET")});
    loadVars(vars, LoadVarsNatives::kSend, {text("http://data.test/p")});
    std::vector<const URLRequest*> requests = queued();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]->url, "http://data.test/s?a=1&b=2");
    EXPECT_EQ(requests[0]->target, "_blank");
    EXPECT_EQ(requests[0]->flags, URLRequest::kGet);
    EXPECT_EQ(requests[1]->url, "http://data.test/e?") << "an object without variables still appends ?";
    EXPECT_EQ(requests[1]->flags, URLRequest::kGet | URLRequest::kTargetIsPath);
    EXPECT_EQ(requests[2]->url, "http://data.test/p");
    EXPECT_EQ(requests[2]->flags, URLRequest::kPost | URLRequest::kTargetIsPath);
    // A POST keeps its URL as given and carries the same text as its body.
    EXPECT_EQ(std::string(requests[2]->postData().begin(), requests[2]->postData().end()), "a=1&b=2");
    EXPECT_TRUE(requests[2]->headers.empty());
    clearQueue();

    ScriptObject* into = newObject();
    EXPECT_EQ(loadVars(vars, LoadVarsNatives::kSendAndLoad, {text("http://data.test/r"), ScriptAtom::fromInt(5)}),
              ScriptAtom::fromBool(false))
        << "a number is no target";
    EXPECT_EQ(loadVars(vars, LoadVarsNatives::kSendAndLoad, {text("http://data.test/r"), ScriptAtom::fromObject(into)}),
              ScriptAtom::fromBool(true));
    // The earlier snapshot belongs to the cleared queue, so the queue is read again. The refused
    // send added nothing, hence exactly one request.
    requests = queued();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->flags, URLRequest::kPost | URLRequest::kLoadVariables | URLRequest::kTargetIsPath);
    EXPECT_EQ(requests[0]->targetObject(), ScriptAtom::fromObject(into));
    EXPECT_EQ(member(into, "loaded"), "false");
    // The target object had none of these variables, so the send created them, and 3 is what it
    // gave each as attributes.
    for (const char* name : {"loaded", "_bytesLoaded", "_bytesTotal"})
        EXPECT_EQ(attributesOf(into, name), 3u) << name << " is hidden and permanent";
}

TEST_F(OlderLoadingTest, CustomHeadersWaitForThePolicyFile)
{
    ScriptObject* vars = newObject();
    set(vars, "toString", ScriptAtom::fromObject(callable(encodedVariables)));
    set(vars, "contentType", text("text/plain"));
    ScriptAtom headers = ScriptAtom::newArray(*player);
    kept->hold(headers.asObject());
    // Names and values alternate in one flat list, so this is three headers, of which Referer is
    // one the script may not set.
    for (const char* element : {"X-One", "1", "Referer", "x", "X_Two", "2"})
        headers.asObject()->push(text(element), 0);
    set(vars, "_customHeaders", headers);
    ScriptObject* into = newObject();
    set(into, "onData", ScriptAtom::fromObject(callable(heardData)));
    // The same send twice, first allowed and then denied. The list and the heard lines are empty
    // at the start of each round, so the counts of one are fair.
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        g_heard.clear();
        EXPECT_EQ(loadVars(vars, LoadVarsNatives::kSendAndLoad, {text("http://data.test/h"), ScriptAtom::fromObject(into)}),
                  ScriptAtom::fromBool(true));
        EXPECT_TRUE(queued().empty()) << "waits for the check";
        ASSERT_EQ(checks.held.size(), 1u);
        // Taken out of the list before it is answered, so that TearDown does not release it a
        // second time.
        PolicyCheckRequest* check = checks.held.front();
        checks.held.clear();
        // Referer is gone before the policy file is even asked about, and the content type is not
        // among the names either. The names come in the reverse of the order they were pushed in.
        EXPECT_EQ(check->headerNames(), (std::vector<std::string>{"X_Two", "X-One"}));
        EXPECT_TRUE(check->needsHeaders());
        check->complete(allowed);
        if (allowed) {
            ASSERT_EQ(queued().size(), 1u);
            // The content type comes first, then the script's headers in the order of the check,
            // joined by line ends with none after the last.
            EXPECT_EQ(queued()[0]->headers, "Content-Type: text/plain\r\nX_Two: 2\r\nX-One: 1")
                << "the refused Referer is dropped";
            EXPECT_TRUE(g_heard.empty());
            clearQueue();
        } else {
            EXPECT_TRUE(queued().empty());
            // The native had already returned true, so the refusal can reach the script only
            // through the target's onData.
            EXPECT_EQ(g_heard, std::vector<std::string>{"onData (undefined)"});
        }
    }

    // A content type alone needs no check; nor does a header list that
    // keeps nothing of its own.
    headers.asObject()->setLength(0, false);
    headers.asObject()->push(text("Referer"), 0);
    headers.asObject()->push(text("v"), 0);
    loadVars(vars, LoadVarsNatives::kSendAndLoad, {text("http://data.test/t"), ScriptAtom::fromObject(into)});
    // Once Referer is dropped no header of the script's own is left, so the send is queued at once
    // with the content type alone.
    EXPECT_TRUE(checks.held.empty());
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0]->headers, "Content-Type: text/plain");
}

// A body that claims to be multipart and is more than form fields, or a
// body of an empty type, waits for the target's policy file; a body of
// another type, an undefined type or an empty body does not.
TEST_F(OlderLoadingTest, TheContentRuleAsksThePolicyFileForSomeBodies)
{
    // The two bodies differ only in the part's filename, which turns a plain form field into an
    // uploaded file.
    const std::string field = "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--b--\r\n";
    const std::string file =
        "--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.txt\"\r\n\r\n1\r\n--b--\r\n";
    struct Case {
        const char* contentType; // null: no such variable
        std::string body;
        bool checked;
    };
    // Pairs of rows change one thing at a time. The same boundary with a file is checked and with
    // a field is not; the same field without a boundary cannot be read as a form and is checked;
    // an empty type counts only when there is a body. The last row sets no contentType, which is
    // not the same as an empty one.
    const Case cases[] = {
        {"multipart/form-data; boundary=b", file, true},
        {"multipart/form-data; boundary=b", field, false},
        {"multipart/form-data", field, true},
        {"", "a=1", true},
        {"", "", false},
        {"text/plain", file, false},
        {nullptr, file, false},
    };
    ScriptObject* into = newObject();
    set(into, "onData", ScriptAtom::fromObject(callable(heardData)));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.contentType ? c.contentType : "(none)") + " | " + c.body);
        ScriptObject* vars = newObject();
        set(vars, "toString", ScriptAtom::fromObject(callable(chosenBody)));
        // A null type leaves the variable unset; setting an empty text would turn the last row
        // into the empty type's case.
        if (c.contentType)
            set(vars, "contentType", text(c.contentType));
        g_body = c.body;
        EXPECT_EQ(loadVars(vars, LoadVarsNatives::kSendAndLoad, {text("http://data.test/u"), ScriptAtom::fromObject(into)}),
                  ScriptAtom::fromBool(true));
        // A send either waits for a check or is queued, so the two counts are opposites in each
        // row.
        ASSERT_EQ(checks.held.size(), c.checked ? 1u : 0u);
        EXPECT_EQ(queued().size(), c.checked ? 0u : 1u);
        if (c.checked) {
            PolicyCheckRequest* check = checks.held.front();
            checks.held.clear();
            EXPECT_TRUE(check->needsData()) << "the content rule's need";
            EXPECT_FALSE(check->needsHeaders()) << "no header of the script's own";
            // The request is queued within this call, which is why the queue can be read on the
            // next line.
            check->complete(true);
            EXPECT_EQ(queued().size(), 1u) << "allowed: queued with its body";
        }
        // Each row counts from an empty queue, and the target object is the same for all of them.
        clearQueue();
    }

    // Denied, the target hears onData(undefined) and nothing is queued.
    g_heard.clear();
    ScriptObject* vars = newObject();
    set(vars, "toString", ScriptAtom::fromObject(callable(chosenBody)));
    set(vars, "contentType", text("multipart/form-data; boundary=b"));
    g_body = file;
    // Uses the multipart file body again, the one kind of send from the table whose refusal is
    // then traced to the script.
    loadVars(vars, LoadVarsNatives::kSendAndLoad, {text("http://data.test/u"), ScriptAtom::fromObject(into)});
    ASSERT_EQ(checks.held.size(), 1u);
    PolicyCheckRequest* check = checks.held.front();
    checks.held.clear();
    check->complete(false);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(g_heard, std::vector<std::string>{"onData (undefined)"});
}

TEST_F(OlderLoadingTest, DecodeSetsTheVariables)
{
    ScriptObject* vars = newObject();
    // Decoding works on the text at hand and writes straight into the object: %20 becomes a space
    // in b, and nothing is queued.
    call(LoadVarsNatives::kClassId, ScriptAtom::fromObject(vars), LoadVarsNatives::kDecode, {text("a=1&b=two%20words")});
    EXPECT_EQ(member(vars, "a"), "1");
    EXPECT_EQ(member(vars, "b"), "two words");
}

TEST_F(OlderLoadingTest, TheClipLoaderListsItselfAndQueuesLoads)
{
    // Made under the SWF 9 context but constructed below while the SWF 8 scope runs, so the
    // variable it gets follows from the object's own context.
    ScriptObject* nine = newObject(context9);
    call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(nine), MovieClipLoaderNatives::kConstruct, {}, true);
    EXPECT_EQ(nine->kind(), MovieClipLoaderNatives::kLoaderKind);
    EXPECT_EQ(member(nine, "checkPolicyFile"), "false");
    ScriptVariable* listeners = nine->findVariableByMovie(player->internAtom("_listeners"));
    ASSERT_NE(listeners, nullptr);
    ScriptObject* list = listeners->value.seen().asObject();
    ASSERT_NE(list, nullptr);
    // A new loader is its own first and only listener, so handlers set on the loader itself hear
    // the broadcasts.
    EXPECT_EQ(list->getLength(), 1);
    EXPECT_EQ(list->getAt(0), ScriptAtom::fromObject(nine));

    ScriptObject* eight = newObject(context8);
    call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(eight), MovieClipLoaderNatives::kConstruct, {}, true);
    EXPECT_EQ(member(eight, "checkPolicyFile"), "(missing)") << "below SWF 9";

    EXPECT_EQ(call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(eight), MovieClipLoaderNatives::kLoadClip,
                   {text("http://movies.test/m.swf"), ScriptAtom::fromInt(3)}),
              ScriptAtom::fromBool(true));
    ASSERT_EQ(queued().size(), 1u);
    // A level given as a number is turned into its path, 3 into "_level3".
    EXPECT_EQ(queued()[0]->target, "_level3");
    ASSERT_NE(queued()[0]->listener(), nullptr);
    // The loader travels with the request as its listener, which is how later events find their
    // way back to it.
    EXPECT_EQ(queued()[0]->listener()->object, ScriptAtom::fromObject(eight));
    clearQueue();

    set(nine, "checkPolicyFile", ScriptAtom::fromBool(true));
    EXPECT_EQ(call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(nine), MovieClipLoaderNatives::kLoadClip,
                   {text("http://other.test/m.swf"), ScriptAtom::fromInt(2)}),
              ScriptAtom::fromBool(true));
    // With checkPolicyFile set the load waits for the answer, so the queue gets the request only
    // after complete. The answer decides the moment, not the outcome.
    ASSERT_EQ(checks.held.size(), 1u);
    PolicyCheckRequest* check = checks.held.front();
    checks.held.clear();
    check->complete(false);
    EXPECT_EQ(queued().size(), 1u) << "queued whatever the policy file says";

    EXPECT_EQ(call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(eight), MovieClipLoaderNatives::kLoadClip,
                   {text("http://movies.test/m.swf"), ScriptAtom::fromObject(newObject())}),
              ScriptAtom::fromBool(false))
        << "a plain object is no target";
    const ScriptAtom progress = call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(eight),
                                     MovieClipLoaderNatives::kProgress, {text("_root.nowhere")});
    ASSERT_NE(progress.asObject(), nullptr);
    EXPECT_EQ(member(progress.asObject(), "bytesLoaded"), "(missing)") << "an empty object for no clip";
}

// Under a root movie of an application, other content may load into no
// level nor level path.
TEST_F(OlderLoadingTest, LevelsNeedTheRightToActOnTheRoot)
{
    // Local to the test, so these objects are let go when the test ends, before TearDown; the
    // player is detached from them at the end of the body for that reason.
    TVgc::HeldObjects held(gc);
    SecurityContext* application = held.hold(player->securityContexts().createContext(
        UrlResolution::fromString("app:/main.swf", nullptr), kSandboxApplication, 10, true, false));
    ScriptPlayer* root = held.hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
    root->setSecurityContext(application);
    DisplayList* list = held.hold(DisplayList::create(player));
    // The right is judged against this root's context. The root has no frames or bytes, as its
    // sandbox is all the rule looks at here.
    list->setRootMovie(root);
    player->setMainDisplayList(list);
    ScriptObject* loader = newObject(context8);
    call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(loader), MovieClipLoaderNatives::kConstruct, {}, true);
    // A level's number and its path must meet the same rule, or the path would be a way round it.
    for (const ScriptAtom target : {ScriptAtom::fromInt(3), text("_level3")}) {
        EXPECT_EQ(call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(loader),
                       MovieClipLoaderNatives::kLoadClip, {text("http://movies.test/m.swf"), target}),
                  ScriptAtom::fromBool(false));
    }
    // Unloading changes a level just as loading does, so it is refused on the same ground.
    EXPECT_EQ(call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(loader), MovieClipLoaderNatives::kUnloadClip,
                   {ScriptAtom::fromInt(3)}),
              ScriptAtom::fromBool(false));
    EXPECT_TRUE(queued().empty());
    // Replaces the scope object in place, and the player is then given it again. The loader still
    // belongs to the SWF 8 movie, so its success below shows that the running movie counts and not
    // the loader's maker.
    running.emplace(application);
    player->setExecutionScope(&*running);
    EXPECT_EQ(call(MovieClipLoaderNatives::kClassId, ScriptAtom::fromObject(loader), MovieClipLoaderNatives::kLoadClip,
                   {text("http://movies.test/m.swf"), ScriptAtom::fromInt(3)}),
              ScriptAtom::fromBool(true))
        << "the application itself may";
    clearQueue();
    // Taken from the player first and only then emptied of its root, while held still keeps both
    // alive.
    player->setMainDisplayList(nullptr);
    list->setRootMovie(nullptr);
}

TEST_F(OlderLoadingTest, TokensOfXmlText)
{
    ScriptAtom list = ScriptAtom::newArray(*player);
    kept->hold(list.asObject());
    // The native fills the caller's array by index and returns a status, 0 for text read to its
    // end.
    const ScriptAtom status = call(XMLTokenListNatives::kClassId, ScriptAtom::undefined(), 0,
                                   {text("<a x=\"1\"/>"), list, ScriptAtom::fromBool(false)});
    EXPECT_EQ(textOf(*player, status), "0");
    ScriptVariable* first = list.asObject()->findVariableByMovie(player->internAtom("0"));
    ASSERT_NE(first, nullptr);
    ScriptObject* token = first->value.seen().asObject();
    EXPECT_EQ(member(token, "type"), "1");
    EXPECT_EQ(member(token, "value"), "a");
    // The element closes itself with />, so one token stands for both its start and its end.
    EXPECT_EQ(member(token, "empty"), "true");
    ScriptVariable* attrs = token->findVariableByMovie(player->internAtom("attrs"));
    ASSERT_NE(attrs, nullptr);
    EXPECT_EQ(member(attrs->value.seen().asObject(), "x"), "1");
    // A second token would sit at index 1; its absence shows that no separate end tag was added.
    EXPECT_EQ(list.asObject()->findVariableByMovie(player->internAtom("1")), nullptr);
    EXPECT_EQ(textOf(*player, call(XMLTokenListNatives::kClassId, ScriptAtom::undefined(), 0,
                                   {text("<!-- open"), list, ScriptAtom::fromBool(false)})),
              "-5")
        << "the scanner's failure";
}

TEST_F(OlderLoadingTest, TheResolverAnswersOnTheObject)
{
    ScriptObject* resolver = newObject(context8);
    set(resolver, "onResolveSuccess", ScriptAtom::fromObject(callable(heardSuccess)));
    set(resolver, "onResolveFailure", ScriptAtom::fromObject(callable(heardFailure)));
    call(HostNameResolverNatives::kClassId, ScriptAtom::fromObject(resolver), 0, {text("localhost")});
    EXPECT_TRUE(checks.held.empty()) << "a bare name resolves beside the movie, in its own domain";
    EXPECT_EQ(g_heard, std::vector<std::string>{"onResolveSuccess http://movies.test/localhost"});
    g_heard.clear();
    for (const bool allowed : {true, false}) {
        call(HostNameResolverNatives::kClassId, ScriptAtom::fromObject(resolver), 0, {text("http://other.test:80/")});
        ASSERT_EQ(checks.held.size(), 1u);
        PolicyCheckRequest* check = checks.held.front();
        checks.held.clear();
        check->complete(allowed);
    }
    // Neither callback runs for a number: the list compared below holds just the two answers from
    // the loop.
    call(HostNameResolverNatives::kClassId, ScriptAtom::fromObject(resolver), 0, {ScriptAtom::fromInt(1)});
    EXPECT_TRUE(checks.held.empty()) << "a number is no name";
    EXPECT_EQ(g_heard, (std::vector<std::string>{"onResolveSuccess http://other.test/",
                                                 "onResolveFailure http://other.test/"}))
        << "the default port is left out";
}

} // namespace
} // namespace coreplayer
