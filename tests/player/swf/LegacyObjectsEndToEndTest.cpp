// Movies of SWF 6 and SWF 7 made by the movie tools, their root timelines'
// objects, and natives made by ASnative that set and read variables on
// them: names compare without case in the SWF 6 movie and with it in the
// SWF 7 one, a watch changes the value that is stored, and a Date kept in a
// variable answers in the fixture's time zone.

#include <gtest/gtest.h>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyObjectModel.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/player/ObjectAccess.h"
#include "player/display/SCharacter.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/display/SObject.h"
#include "player/swf/ActionContext.h"
#include "player/swf/TagTestSupport.h"
#include "tests/vm/builtins/date/TimeZoneScope.h"

namespace coreplayer::test {
namespace {

// The script of one movie runs: its version governs names and values.
class MovieScope : public ExecutionScope {
public:
    // The context is left null where a test needs just a version. The scope keeps the pointer
    // without owning it, and the player is handed the scope's own address, so a scope has to be
    // uninstalled before it goes out of block.
    explicit MovieScope(int32_t version, const AccessContext* context = nullptr) : m_version(version), m_context(context)
    {
    }
    int32_t actionSwfVersion() const override { return m_version; }
    const AccessContext* currentContext() const override { return m_context; }

private:
    int32_t m_version;
    const AccessContext* m_context;
};

// A watch that stores ten times the value being set.
void tenfold(NativeCallInfo* call)
{
    // A watch callback receives the name, the old value and the new one, so index 2 is the value
    // being set. What is left in result becomes the stored value: setting 4 stores 40.
    call->result = ScriptAtom::fromInt(call->args[2].asInt() * 10);
}

class LegacyObjectsEndToEndTest : public TagFixture {
protected:
    // The arguments are taken by value, so their array stays in place for the length of the call.
    // The closing false marks a plain call; the Date step below calls its function directly and
    // passes true to construct.
    ScriptAtom call(ScriptObject* function, ScriptAtom self, std::vector<ScriptAtom> arguments)
    {
        return function->call(self, arguments.data(), int32_t(arguments.size()), false);
    }
    // What script gets from ASnative(classId, method).
    ScriptObject* asNative(uint32_t classId, uint32_t method)
    {
        // The dispatcher is run as script would run it: the two ids go in as integer arguments and
        // the function comes back in the result. The record and arguments live on the stack, which
        // is enough because the function is read out before returning.
        NativeCallInfo info{};
        ScriptAtom arguments[2] = {ScriptAtom::fromInt(int32_t(classId)), ScriptAtom::fromInt(int32_t(method))};
        info.player = player;
        info.argc = 2;
        info.args = arguments;
        info.result = ScriptAtom::undefined();
        NativeClassIdTable::asNativeDispatcher(&info);
        // The slot is added as undefined and then set in place, so that the vector's own atom
        // holds the function after this method returns a bare pointer.
        keep.emplace_back(ScriptAtom::undefined());
        keep.back().setObject(info.result.asObject());
        return info.result.asObject();
    }
    // A failed ASSERT leaves the test body early, with a scope still installed that was a local
    // there, so the scope is taken off here as well. The slots are cleared while the player still
    // stands, before the base class tears it down.
    void TearDown() override
    {
        player->setExecutionScope(nullptr);
        for (ScriptAtom& slot : keep)
            slot.clear();
        TagFixture::TearDown();
    }
    // Atoms that hold the functions, callbacks and objects a test refers to by plain pointer. They
    // are cleared together in TearDown, so objects of earlier loop passes stay held until then.
    std::vector<ScriptAtom> keep;
};

TEST_F(LegacyObjectsEndToEndTest, TheCaseRuleAndWatchesFollowEachMovie)
{
    // Set for the whole test, so the expected hour and time value do not depend on the zone of the
    // machine that runs it.
    const razuvez::TimeZoneScope zone("Europe/Berlin");
    for (const int32_t version : {6, 7}) {
        ScriptPlayer* movie = arrive("movie version " + std::to_string(version) + " size 40px 30px\nframe\n");
        dispatchAll(*movie);
        ASSERT_EQ(movie->swfVersion(), version);
        // Built from the version the movie parsed from its header, and installed before the first
        // native or variable call, since these ask the scope for the version that governs names.
        MovieScope scope(movie->swfVersion());
        player->setExecutionScope(&scope);

        ScriptClipObject* root = ScriptClipObject::forThread(*player, *movie);
        EXPECT_EQ(ScriptClipObject::forThread(*player, *movie), root) << "one object per timeline";
        EXPECT_EQ(root->scriptThread(), movie);
        const ScriptAtom self = ScriptAtom::fromObject(root);

        // In the ASnative table class 101 is Object: method 0 is watch and method 2 is
        // addProperty.
        ScriptObject* watch = asNative(101, 0);
        ScriptObject* addProperty = asNative(101, 2);
        ASSERT_NE(watch, nullptr);
        ASSERT_NE(addProperty, nullptr);

        root->setVariable(player->internAtom("Score"), ScriptAtom::fromInt(1), 0);
        // The variable is stored as "Score" and asked for as "score". In the SWF 6 movie this
        // finds it; in the SWF 7 movie the names differ and the lookup gives null.
        EXPECT_EQ(root->getVariableByName("score") != nullptr, version == 6) << version;

        // A plain object becomes callable once it has a native call handler, which lets the test
        // pass C++ code where script would pass a function.
        ScriptObject* callback = ScriptObject::create(*player, 0);
        callback->setCallHandler(tenfold);
        keep.emplace_back(ScriptAtom::undefined());
        keep.back().setObject(callback);
        const ScriptAtom name = ScriptAtom::fromUtf8(*player, "level", version);
        EXPECT_EQ(call(watch, self, {name, ScriptAtom::fromObject(callback)}), ScriptAtom::fromBool(true));
        // The watch has to be in place before this store. The value 4 reaches tenfold as the third
        // argument, and the 40 it returns is what the variable then holds.
        root->setVariable(player->internAtom("level"), ScriptAtom::fromInt(4), 0);
        EXPECT_EQ(root->getVariableByName("level")->value, ScriptAtom::fromInt(40)) << version;

        ScriptObject* getter = ScriptObject::create(*player, 0);
        getter->setCallHandler(tenfold);
        keep.emplace_back(ScriptAtom::undefined());
        keep.back().setObject(getter);
        // A null setter is accepted and makes a property that can just be read. The next check
        // looks at the accessor flag and not at the value, so the getter's result plays no part.
        EXPECT_EQ(call(addProperty, self, {ScriptAtom::fromUtf8(*player, "shown", version), ScriptAtom::fromObject(getter),
                                           ScriptAtom::null()}),
                  ScriptAtom::fromBool(true));
        EXPECT_TRUE(root->getVariableByName("shown")->flags() & ScriptVariable::kHasAccessor);
        // The integer 1 is no function, so addProperty refuses it as a getter and answers false.
        EXPECT_EQ(call(addProperty, self, {ScriptAtom::fromUtf8(*player, "broken", version), ScriptAtom::fromInt(1),
                                           ScriptAtom::null()}),
                  ScriptAtom::fromBool(false));

        // new Date(2014, 2, 4, 9, 5), kept in a variable and read back.
        ScriptObject* dateConstructor = asNative(103, 256);
        // The plain object is stored in the variable first and constructed afterwards. The
        // constructor works on that same object, so reading "born" later gives a finished Date.
        const ScriptAtom date = ScriptAtom::newObject(*player);
        root->setVariable(player->internAtom("born"), date, 0);
        const auto number = [this](double x) { return ScriptAtom::fromDouble(*player, x); };
        // Months count from zero, so 2 is March. The temporary vector lives to the end of the full
        // expression, which keeps its data valid throughout the call.
        dateConstructor->call(date, std::vector{number(2014), number(2), number(4), number(9), number(5)}.data(), 5, true);
        const ScriptAtom born = root->getVariableByName("born")->value;
        // Method 5 of class 103 is getHours, which answers in local time: the 9 given to the
        // constructor comes back.
        EXPECT_EQ(call(asNative(103, 5), born, {}), ScriptAtom::fromInt(9)) << "hours in Berlin";
        double time = 0;
        ASSERT_TRUE(static_cast<CoreObject*>(born.asObject())->dateValue(time));
        // Berlin is one hour ahead of UTC on 4 March, so 09:05 there is 08:05 UTC, or 1393920300
        // seconds after the epoch, here in milliseconds.
        EXPECT_EQ(time, 1393920300000.0) << "the value bridge reads the Date's time value";
        // The scope is a local of this loop pass, so the player must let go of it before the pass
        // ends.
        player->setExecutionScope(nullptr);
    }
}

// Values name a timeline's object by its handle: the clip answers through
// it while it lives, and a value kept past its teardown reads nothing.
TEST_F(LegacyObjectsEndToEndTest, TimelineObjectsAreNamedByHandles)
{
    ScriptPlayer* movie = arrive("movie version 7 size 40px 30px\nframe\n");
    dispatchAll(*movie);
    // Asking for the handle is what makes the timeline's object; the clipObject call after it
    // merely reads the result and so must come second.
    const ScriptAtom handle = ScriptAtom::fromScriptThread(*player, *movie);
    ScriptClipObject* clip = movie->clipObject();
    ASSERT_NE(clip, nullptr) << "made on first use";
    EXPECT_EQ(handle.kind(), ScriptAtom::kObjectHandle);
    EXPECT_EQ(handle.valueKind(), ScriptAtom::kHandleKind);
    EXPECT_EQ(ScriptAtom::fromObject(clip), handle) << "one handle per object";
    EXPECT_EQ(handle.toObject(), clip);
    // toObject follows the handle to the clip, while asObject answers just for atoms that hold an
    // object directly. Code that must accept both kinds has to use toObject.
    EXPECT_EQ(handle.asObject(), nullptr) << "a handle is no object value";
    EXPECT_EQ(handle.scriptThread(), movie);
    EXPECT_EQ(ScriptAtom::fromObject(ScriptObject::create(*player, 0)).scriptThread(), nullptr);

    SObject* node = SObject::create(player);
    SCharacter* record = SCharacter::createRuntimeRecord(movie, SCharacter::kScriptSpriteId, SCharacter::kSprite, 0);
    node->setCharacter(record);
    // The node was given no thread, so the character record made for the movie is the link through
    // which its root is found.
    EXPECT_EQ(LegacyObjectModel(*player).rootObjectHandle(node), handle) << "a node answers for its movie's root";

    ScriptObject* holder = ScriptObject::create(*player, 0);
    keep.emplace_back(ScriptAtom::undefined());
    keep.back().setObject(holder);
    holder->setVariable(player->internAtom("target"), handle, 0);
    // The holder's variable still contains the handle after this, but the handle no longer
    // resolves: both the object and the timeline read as null.
    clip->teardown();
    const ScriptAtom kept = holder->getVariableByName("target")->value;
    EXPECT_EQ(kept.toObject(), nullptr);
    EXPECT_EQ(kept.scriptThread(), nullptr);
    // Detaching parts the timeline from its old object, so the next request makes a new one. Its
    // handle differs, which keeps the old stored value from coming to name the new object.
    clip->detach();
    EXPECT_NE(ScriptAtom::fromScriptThread(*player, *movie), handle) << "the timeline's next object has its own";

    // The node lets go of its character before either is destroyed, so the node's destruction does
    // not meet a record that is gone.
    node->setCharacter(nullptr);
    node->destroy();
    SCharacter::destroy(record);
}

// A timeline's clip events as its display object can receive them: none in
// a SWF 5 movie; a button keeps only its own and the key events.
TEST_F(LegacyObjectsEndToEndTest, ClipEventMasksFollowTheDisplayObject)
{
    constexpr uint32_t kOnLoad = 1u << 0, kOnKeyDown = 1u << 6, kOnPress = 1u << 10, kOnConstruct = 1u << 18;
    struct Case {
        int32_t version;
        SCharacter::Kind kind;
        uint32_t mask;
    };
    // The same four handlers are set in each case, so the version and the display object's kind
    // alone decide the mask. In SWF 6 a sprite gets the four bits, a button loses load and
    // construct, and a shape is left with press.
    const Case cases[] = {
        {5, SCharacter::kSprite, 0},
        {6, SCharacter::kSprite, kOnLoad | kOnKeyDown | kOnPress | kOnConstruct},
        {6, SCharacter::kButton, kOnKeyDown | kOnPress},
        {6, SCharacter::kShape, kOnPress},
    };
    for (const Case& c : cases) {
        ScriptPlayer* movie = arrive("movie version " + std::to_string(c.version) + " size 40px 30px\nframe\n");
        dispatchAll(*movie);
        // The movie's context is also handed to the scope below, so the running code and the clip
        // share one domain and access rules do not hide the handlers.
        movie->setSecurityContext(player->securityContexts().contextForMovie(
            UrlResolution::fromString("file:///clip.swf", nullptr), c.version, false,
            SecurityContextTable::kLocalWithFile, false));
        MovieScope scope(movie->swfVersion(), movie->securityContext());
        player->setExecutionScope(&scope);
        SObject* node = SObject::create(player);
        SCharacter* record = SCharacter::createRuntimeRecord(movie, SCharacter::kScriptSpriteId, c.kind, 0);
        node->setCharacter(record);
        // Node and movie are linked in both directions, since the mask depends on the kind of the
        // character that the movie's display node carries.
        node->setThread(movie);
        movie->setDisplayNode(node);

        ScriptClipObject* clip = ScriptClipObject::forThread(*player, *movie);
        keep.emplace_back(ScriptAtom::undefined());
        keep.back().setObject(clip);
        ScriptObject* prototype = ScriptObject::create(*player, 0);
        keep.emplace_back(ScriptAtom::undefined());
        keep.back().setObject(prototype);
        // Two handlers sit on the prototype and two on the clip itself. The full mask of the SWF 6
        // sprite therefore shows that inherited handlers count too.
        prototype->setVariable(player->internAtom("onLoad"), ScriptAtom::fromInt(1), 0);
        prototype->setVariable(player->internAtom("onConstruct"), ScriptAtom::fromInt(1), 0);
        clip->setPrototype(ScriptAtom::fromObject(prototype), 0);
        clip->setVariable(player->internAtom("onPress"), ScriptAtom::fromInt(1), 0);
        clip->setVariable(player->internAtom("onKeyDown"), ScriptAtom::fromInt(1), 0);
        EXPECT_EQ(clip->clipEventMask(), c.mask) << c.version << " " << int(c.kind);

        // Both links are undone before the node and record are destroyed, because the movie
        // outlives this loop pass and would keep pointing at them.
        movie->setDisplayNode(nullptr);
        node->setThread(nullptr);
        node->setCharacter(nullptr);
        node->destroy();
        SCharacter::destroy(record);
        player->setExecutionScope(nullptr);
    }
}

// Another domain's timeline objects, reached by code of a third domain:
// code older than SWF 6 reaches clips of movies of its age, and a plain
// lookup reaches the root timeline of the movie whose code runs.
TEST_F(LegacyObjectsEndToEndTest, AnotherDomainsClipsOpenToOldCodeAndToTheRunningMoviesRoot)
{
    const UrlResolution ownerUrl = UrlResolution::fromString("http://owner.example/m.swf", nullptr);
    const UrlResolution callerUrl = UrlResolution::fromString("http://caller.example/m.swf", nullptr);
    SecurityContextTable& contexts = player->securityContexts();
    // The two contexts are asked for with the same settings apart from the URL, so the differing
    // host is what sets owner and caller apart.
    SecurityContext* owner = contexts.contextForMovie(ownerUrl, 7, false, SecurityContextTable::kLocalWithNetwork, false);
    SecurityContext* caller = contexts.contextForMovie(callerUrl, 7, false, SecurityContextTable::kLocalWithNetwork, false);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(caller, nullptr);
    struct Case {
        const char* what;
        int32_t movieVersion;
        int32_t codeVersion; // 0: no code runs
        int32_t flags;
        bool runningMovie;
        bool reached;
    };
    // Neighbouring rows change one thing at a time: the movie's version, the code's version,
    // whether the movie is the running one, then the flags. The two rows that reach the clip do so
    // for different reasons, old code on an old movie and a plain lookup of the running root.
    const Case cases[] = {
        {"old code, old movie", 5, 5, 1, false, true},
        {"old code, SWF 6 movie", 6, 5, 1, false, false},
        {"SWF 6 code, old movie", 5, 6, 1, false, false},
        {"no code runs, old movie", 5, 0, 1, false, false},
        {"plain lookup, another movie's root", 7, 7, 0, false, false},
        {"plain lookup, the running movie's root", 7, 7, 0, true, true},
        {"strict lookup, the running movie's root", 7, 7, 1, true, false},
    };
    for (const Case& c : cases) {
        ScriptPlayer* movie = arrive("movie version " + std::to_string(c.movieVersion) + " size 40px 30px\nframe\n");
        dispatchAll(*movie);
        movie->setSecurityContext(owner);
        ScriptClipObject* clip = ScriptClipObject::forThread(*player, *movie);
        ASSERT_EQ(clip->securityContext(), owner) << c.what;
        if (c.codeVersion) {
            // The version of the running code comes from the top action context, not from the
            // movie that owns the clip, so one is pushed with the version of the case. For version
            // 0 the stack is left as it was.
            auto* code = new (gc, ActionContext::kAllocFlags) ActionContext(player->actionLists().contexts, 0);
            code->setSwfVersion(uint8_t(c.codeVersion));
            player->actionLists().contexts.push(code);
        }
        // The caller's context is current in each case, so the clip always belongs to another
        // domain and access has to come from one of the exceptions.
        player->security().currentContext = caller;
        player->movieContext().currentMovie = c.runningMovie ? movie : nullptr;
        EXPECT_EQ(LegacyCalls::canAccessObject(*player, clip, c.flags), c.reached) << c.what;
        // The player is shared by the cases, so the running movie, the context and the pushed
        // action context are put back before the next one. The pop has the same condition as the
        // push to keep the stack balanced.
        player->movieContext().currentMovie = nullptr;
        player->security().currentContext = nullptr;
        if (c.codeVersion)
            player->actionLists().contexts.pop(false);
        clip->detach();
    }
}

} // namespace
} // namespace coreplayer::test
