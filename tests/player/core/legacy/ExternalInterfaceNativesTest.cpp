// The older engine's ExternalInterface natives of class 14: the escaping
// and quoting the call protocol uses, with the empty-text rule by version;
// what answers without a container; and with a recording container, the
// library installed once, evaluations and requests handed over, and
// callbacks registered, replaced, refused, called as the container calls
// in and dropped with the movie that registered them.

#include "../PlayerFixture.h"

#include <optional>
#include <string>
#include <vector>

#include "player/core/external/ExternalCallback.h"
#include "player/core/external/ExternalContainer.h"
#include "player/core/external/ExternalInterfaceGlobalData.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/globals/ExternalInterfaceNatives.h"
#include "player/core/util/ZephylString16.h"
#include "player/net/UrlResolution.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptValueStack.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

using EI = ExternalInterfaceNatives;

// Keeps what the player sent; answers what the test sets.
class RecordingContainer : public ExternalContainer {
public:
    std::optional<std::string> evaluate(std::string_view expression) override
    {
        evaluated.emplace_back(expression);
        return reply;
    }
    std::optional<std::string> callOut(std::string_view request) override
    {
        sent.emplace_back(request);
        return reply;
    }
    void announceCallback(std::string_view name) override { announced.emplace_back(name); }
    std::optional<std::string> objectID() override { return std::nullopt; }
    bool isActiveX() override { return false; }

    std::vector<std::string> evaluated;
    std::vector<std::string> sent;
    std::vector<std::string> announced;
    std::optional<std::string> reply;
};

// A callback's function: the text of its one argument, marked.
void answerMarked(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    char* request = call->argc > 0 ? call->args[0].toUtf8Copy() : nullptr;
    const std::string answer = std::string("got ") + (request ? request : "");
    TVgc::systemFree(request);
    call->result = ScriptAtom::fromUtf8(player, answer.c_str(), 9);
}

// A callback's function that aborts the player while it runs.
void abortPlayer(NativeCallInfo* call)
{
    call->player->setAborting(true);
    call->result = ScriptAtom::fromUtf8(*call->player, "late", 9);
}

// A toString that releases the movie the test names, as an unload run from
// script would.
ScriptPlayer* movieToRelease = nullptr;
void releaseMovieAndName(NativeCallInfo* call)
{
    if (movieToRelease)
        movieToRelease->release();
    call->result = ScriptAtom::fromUtf8(*call->player, "named", 9);
}

// A callback's function that notes the movie it runs as.
ScriptPlayer* runningMovie = nullptr;
void noteRunningMovie(NativeCallInfo* call)
{
    runningMovie = call->player->movieContext().currentMovie;
    call->result = ScriptAtom::fromUtf8(*call->player, "noted", 9);
}

class ExternalInterfaceNativesTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        player->setExternalContainer(nullptr);
        for (ScriptAtom& slot : held)
            slot.clear();
        PlayerFixture::TearDown();
    }

    // Tables of arguments live in vectors the collector does not see: every
    // value a test makes is counted in held until the end.
    ScriptAtom kept(ScriptAtom value)
    {
        held.emplace_back(ScriptAtom::undefined());
        held.back().assign(value);
        return value;
    }

    ScriptAtom text(const char* units)
    {
        return kept(ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units, 9)));
    }

    ScriptAtom call(EI::Method method, std::vector<ScriptAtom> arguments)
    {
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, EI::kClassId, method, false, function);
        ScriptAtom kept = ScriptAtom::undefined();
        kept.assign(function);
        const ScriptAtom result =
            function.asObject()->call(ScriptAtom::undefined(), arguments.data(), int32_t(arguments.size()), false);
        kept.clear();
        return result;
    }

    std::string shown(ScriptAtom value)
    {
        if (value.isUndefined())
            return "(none)";
        if (value.valueKind() == ScriptAtom::kNullKind)
            return "null";
        if (value.valueKind() == ScriptAtom::kBooleanKind)
            return value == ScriptAtom::fromBool(true) ? "true" : "false";
        char* copy = value.toUtf8Copy();
        std::string out = copy ? copy : "";
        TVgc::systemFree(copy);
        return "\"" + out + "\"";
    }

    // A function object the test keeps alive.
    ScriptObject* function(NativeDispatcher handler = answerMarked)
    {
        ScriptObject* made = ScriptObject::create(*player, 0);
        made->setCallHandler(handler);
        kept(made->toAtom());
        return made;
    }

    SecurityContext* remote(const char* url)
    {
        return player->securityContexts().createContext(UrlResolution::fromString(url, nullptr),
                                                        kSandboxRemote, 9, false, false);
    }

    std::vector<ScriptAtom> held;
};

TEST_F(ExternalInterfaceNativesTest, EscapingAndQuotingWithTheEmptyTextRule)
{
    const struct Case {
        EI::Method method;
        int32_t version;
        std::optional<const char*> input;
        const char* result;
    } cases[] = {
        {EI::kEscapeXML, 9, "<a&'\">", "\"&lt;a&amp;&apos;&quot;&gt;\""},
        {EI::kEscapeXML, 9, "plain", "\"plain\""},
        {EI::kEscapeXML, 9, "", "\"\""},
        {EI::kEscapeXML, 8, "", "null"},
        {EI::kEscapeXML, 8, std::nullopt, "null"},
        {EI::kEscapeXML, 9, std::nullopt, "\"\""},
        // One pass: an encoded ampersand before "lt;" stays "&lt;".
        {EI::kUnescapeXML, 9, "&amp;lt;", "\"&lt;\""},
        {EI::kUnescapeXML, 9, "&quot;&apos;&gt;&lt;&amp;", "\"\"'><&\""},
        {EI::kUnescapeXML, 9, "&#65; &nbsp; & &am", "\"&#65; &nbsp; & &am\""},
        {EI::kUnescapeXML, 8, "", "null"},
        // Quoted bodies that Node's parser reads back to their inputs
        // (ScriptQuoteTable.js): backslashes double and the line and
        // paragraph separators become escapes, or the container's script
        // would end its string there or read an escape of its own.
        {EI::kQuoteForScript, 9, "a\\b\n\r\"c", "\"a\\\\b\\n\\r\\\"c\""},
        {EI::kQuoteForScript, 9, "\\\\\"", "\"\\\\\\\\\\\"\""},
        {EI::kQuoteForScript, 9, "x\xe2\x80\xa8y\xe2\x80\xa9z", "\"x\\u2028y\\u2029z\""},
        {EI::kQuoteForScript, 9, "\\u2028", "\"\\\\u2028\""},
        {EI::kQuoteForScript, 9, "it's <b>", "\"it's <b>\""},
        {EI::kQuoteForScript, 9, std::nullopt, "\"\""},
        {EI::kQuoteForScript, 8, std::nullopt, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.value_or("(no argument)"));
        movie.version = c.version;
        std::vector<ScriptAtom> arguments;
        if (c.input)
            arguments.push_back(text(*c.input));
        EXPECT_EQ(shown(call(c.method, arguments)), c.result) << c.method << " " << c.version;
    }
}

TEST_F(ExternalInterfaceNativesTest, WithoutAContainerNothingAnswers)
{
    movie.version = 9;
    ScriptObject* f = function();
    const struct Case {
        EI::Method method;
        std::vector<ScriptAtom> arguments;
        const char* result;
    } cases[] = {
        {EI::kAvailable, {}, "false"},
        {EI::kObjectID, {}, "null"},
        {EI::kEvalJS, {}, "null"},
        {EI::kEvalJS, {text("1 + 1")}, "null"},
        {EI::kCallOut, {text("<invoke name=\"f\"/>")}, "null"},
        {EI::kAnswersFalse, {}, "false"},
        {EI::kInitJS, {}, "(none)"},
        // No security context calls: the caller may not script the host.
        {EI::kAddCallback, {text("f"), f->toAtom()}, "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(call(c.method, c.arguments)), c.result) << c.method;
}

TEST_F(ExternalInterfaceNativesTest, ThroughAContainerCallbacksAreRegisteredCalledAndDropped)
{
    movie.version = 9;
    RecordingContainer container;
    container.reply = "answer";
    player->setExternalContainer(&container);
    SecurityContext* home = remote("http://a.example/home.swf");
    player->security().currentContext = home;

    EXPECT_EQ(shown(call(EI::kAvailable, {})), "true");
    call(EI::kInitJS, {});
    call(EI::kInitJS, {});
    ASSERT_EQ(container.evaluated.size(), 1u) << "the library goes once";
    EXPECT_NE(container.evaluated[0].find("__zephyl__toXML"), std::string::npos);
    EXPECT_EQ(shown(call(EI::kEvalJS, {text("1 + 1")})), "\"answer\"");
    EXPECT_EQ(container.evaluated.back(), "1 + 1");
    EXPECT_EQ(shown(call(EI::kCallOut, {text("<invoke/>")})), "\"answer\"");
    EXPECT_EQ(container.sent.back(), "<invoke/>");

    // Refused quietly: no function object, too few arguments, an empty name.
    ScriptObject* first = function();
    EXPECT_EQ(shown(call(EI::kAddCallback, {text("f"), text("not a function")})), "false");
    EXPECT_EQ(shown(call(EI::kAddCallback, {text("f")})), "false");
    EXPECT_EQ(shown(call(EI::kAddCallback, {text(""), first->toAtom()})), "false");

    ExternalInterfaceGlobalData& data = player->externalInterfaceData();
    EXPECT_EQ(shown(call(EI::kAddCallback, {text("f"), first->toAtom()})), "true");
    ExternalCallback* record = data.findCallback("f");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind(), ExternalCallback::kOlderEngineKind);
    EXPECT_EQ(record->invoke("<invoke name=\"f\"/>", nullptr), "got <invoke name=\"f\"/>");
    EXPECT_EQ(container.announced, std::vector<std::string>{"f"});

    // The same context replaces its own; another domain may not.
    EXPECT_EQ(shown(call(EI::kAddCallback, {text("f"), function()->toAtom()})), "true");
    ExternalCallback* second = data.findCallback("f");
    EXPECT_NE(second, record);
    player->security().currentContext = remote("http://b.example/other.swf");
    EXPECT_EQ(shown(call(EI::kAddCallback, {text("f"), function()->toAtom()})), "false");
    EXPECT_EQ(data.findCallback("f"), second);

    // The movie that registered it goes, and its callbacks with it.
    data.removeMovieCallbacks(nullptr);
    EXPECT_EQ(data.findCallback("f"), nullptr);
    player->security().currentContext = nullptr;
}

// The container's call answers nothing once the player aborts, whether it
// was aborting before the call or the function aborted it, and the action
// stack is left as it was found.
TEST_F(ExternalInterfaceNativesTest, AnAbortingPlayerAnswersNothingAndLeavesTheStackClean)
{
    movie.version = 9;
    RecordingContainer container;
    player->setExternalContainer(&container);
    player->security().currentContext = remote("http://a.example/home.swf");
    ASSERT_EQ(shown(call(EI::kAddCallback, {text("f"), function()->toAtom()})), "true");
    ASSERT_EQ(shown(call(EI::kAddCallback, {text("g"), function(abortPlayer)->toAtom()})), "true");
    ExternalInterfaceGlobalData& data = player->externalInterfaceData();
    ScriptValueStack& stack = player->actionLists().contexts.values();
    const int32_t before = stack.used();

    player->setAborting(true);
    EXPECT_EQ(data.findCallback("f")->invoke("<invoke name=\"f\"/>", nullptr), std::nullopt);
    EXPECT_EQ(stack.used(), before);
    player->setAborting(false);

    EXPECT_EQ(data.findCallback("g")->invoke("<invoke name=\"g\"/>", nullptr), std::nullopt);
    EXPECT_EQ(stack.used(), before);
    player->setAborting(false);

    EXPECT_EQ(data.findCallback("f")->invoke("again", nullptr), "got again");
    EXPECT_EQ(stack.used(), before);
    player->security().currentContext = nullptr;
}

// The first argument becomes text before the method runs; when its toString
// releases the calling movie, the method does nothing, so no record keeps
// the released movie.
TEST_F(ExternalInterfaceNativesTest, AMovieReleasedByTheArgumentsConversionRunsNothing)
{
    movie.version = 9;
    RecordingContainer container;
    player->setExternalContainer(&container);
    player->security().currentContext = remote("http://a.example/home.swf");
    ScriptObject* named = ScriptObject::create(*player, 0);
    kept(named->toAtom());
    named->setVariable(player->internAtom("toString"), function(releaseMovieAndName)->toAtom(), 0);
    ExternalInterfaceGlobalData& data = player->externalInterfaceData();

    for (const bool released : {false, true}) {
        for (const EI::Method method : {EI::kAddCallback, EI::kCallOut, EI::kEscapeXML}) {
            SCOPED_TRACE(std::string(released ? "released " : "kept ") + std::to_string(method));
            ScriptPlayer* caller = hold(player->newDataLoader(0));
            movieToRelease = released ? caller : nullptr;
            ScriptAtom arguments[] = {named->toAtom(), function()->toAtom()};
            NativeCallInfo info{};
            info.player = player;
            info.movie = caller;
            info.argc = 2;
            info.args = arguments;
            info.result = ScriptAtom::undefined();
            info.methodIndex = method;
            EI::dispatch(&info);
            const char* ran = method == EI::kAddCallback ? "true" : method == EI::kCallOut ? "null" : "\"named\"";
            EXPECT_EQ(shown(info.result), released ? "(none)" : ran);
            ExternalCallback* record = data.findCallback("named");
            if (released || method != EI::kAddCallback) {
                EXPECT_EQ(record, nullptr);
            } else {
                ASSERT_NE(record, nullptr);
                EXPECT_EQ(record->movie(), caller);
                data.removeMovieCallbacks(caller);
            }
            if (!released)
                caller->release();
        }
        EXPECT_EQ(container.sent.size(), 1u) << "only the kept movie's request went out";
    }
    movieToRelease = nullptr;
    player->security().currentContext = nullptr;
}

// The container's call runs the function as code of the registering movie,
// and the player's movie is back as it was afterwards.
TEST_F(ExternalInterfaceNativesTest, ACallbackRunsAsTheMovieThatRegisteredIt)
{
    movie.version = 9;
    RecordingContainer container;
    player->setExternalContainer(&container);
    player->security().currentContext = remote("http://a.example/home.swf");
    ScriptPlayer* registering = hold(player->newDataLoader(0));
    ScriptPlayer* other = hold(player->newDataLoader(0));
    ScriptAtom arguments[] = {text("noted"), function(noteRunningMovie)->toAtom()};
    NativeCallInfo info{};
    info.player = player;
    info.movie = registering;
    info.argc = 2;
    info.args = arguments;
    info.result = ScriptAtom::undefined();
    info.methodIndex = EI::kAddCallback;
    EI::dispatch(&info);
    ASSERT_EQ(shown(info.result), "true");

    player->movieContext().currentMovie = other;
    runningMovie = nullptr;
    EXPECT_EQ(player->externalInterfaceData().findCallback("noted")->invoke("<invoke/>", nullptr), "noted");
    EXPECT_EQ(runningMovie, registering);
    EXPECT_EQ(player->movieContext().currentMovie, other);

    player->externalInterfaceData().removeMovieCallbacks(registering);
    player->movieContext().currentMovie = nullptr;
    registering->release();
    other->release();
    player->security().currentContext = nullptr;
}

} // namespace
} // namespace coreplayer
