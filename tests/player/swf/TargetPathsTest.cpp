// Target paths over a small display list: slash and dot syntax, levels,
// "_root", "_parent", "..", "_global", variables on the way, the lock-root
// mark, canonical variable paths, load targets, and variables read and
// written by path along the scope chain.

#include <gtest/gtest.h>

#include <cmath>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObjectHandle.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ObjectAccess.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ActionContext.h"
#include "player/swf/TagTestSupport.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer::test {
namespace {

// _level0: "a" (holding "b"), a clip named "a.b", and "c" (holding "a",
// which holds "b").
std::string movieText(int32_t version)
{
    // Definitions come before the sprites that place them. Sprite 3 is used twice, so a clip "a"
    // holding a "b" exists both under the root and under "c"; that lets a test tell which base a
    // path started from. The clip named "a.b" sits beside the path a/b, which shows whether a dot
    // was taken as a separator or as part of a name.
    return "movie version " + std::to_string(version)
           + "\nsprite 2\n  frame\nend\n"
             "sprite 3\n  place 2 depth 1 name \"b\"\n  frame\nend\n"
             "sprite 4\n  place 3 depth 1 name \"a\"\n  frame\nend\n"
             "place 3 depth 1 name \"a\"\nplace 2 depth 2 name \"a.b\"\nplace 4 depth 3 name \"c\"\nframe\n";
}

// The running code's version as the object model reads it.
class VersionScope : public ExecutionScope {
public:
    int32_t actionSwfVersion() const override { return version; }
    const AccessContext* currentContext() const override { return nullptr; }
    int32_t version = 0;
};

// Holds one running movie at level 0 and the imitated state of running code. A test calls
// startRoot first, for the movie and its SWF version, and then runCode, for the version and rules
// of the code that asks; the two versions may differ. Expected clips are found with node, which
// walks the display tree itself and so does not depend on the path code under test.
class TargetPathsTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
    }
    void TearDown() override
    {
        // The scope is a member of this fixture, so the player must let go of it before the
        // fixture is gone. The context is popped only if runCode pushed one.
        player->setExecutionScope(nullptr);
        if (context)
            player->actionLists().contexts.pop(false);
        TagFixture::TearDown();
    }
    ScriptPlayer* startRoot(int32_t version)
    {
        // startOn takes the next level number, so resetting it to 0 makes this movie _level0.
        nextLevel = 0;
        root = startOn(list, movieText(version), false);
        list->setRootMovie(root);
        player->setMovies(&root->scriptSide());
        return root;
    }
    void runCode(int32_t version, bool legacyRules = false)
    {
        // The context is made and pushed once; later calls only change its version and rules. A
        // test can therefore switch versions freely and TearDown still has one context to pop.
        if (!context) {
            context = new (gc, ActionContext::kAllocFlags) ActionContext(player->actionLists().contexts, 0);
            player->actionLists().contexts.push(context);
        }
        context->setSwfVersion(uint8_t(version));
        context->setLegacyRules(legacyRules);
        // The version is kept in two places, the action context and the execution scope, and both
        // have to be set together or path code and object model would disagree about it.
        scope.version = version;
        player->setExecutionScope(&scope);
    }
    // The clip's node by its slash path from the root, walking the tree.
    SObject* node(const std::vector<std::string>& names)
    {
        // An empty list of names gives the root itself, and a missing name gives null. Names are
        // compared exactly, case included, whatever the running version.
        SObject* at = root->displayNode();
        for (const std::string& name : names) {
            SObject* child = at->firstChild();
            std::string text;
            while (child && !(child->instanceName(text) && text == name))
                child = child->nextSibling();
            if (!child)
                return nullptr;
            at = child;
        }
        return at;
    }
    // The script object that stands for a clip's timeline. Tests compare these pointers, relying
    // on repeated calls for the same clip giving the same object.
    ScriptObject* objectOf(SObject* at) { return ScriptClipObject::forThread(*player, *at->thread()); }
    ScriptObject* resolve(SObject* from, const char* path, uint32_t flags = 0)
    {
        return player->resolveTargetPath(objectOf(from), path, flags);
    }

    DisplayList* list = nullptr;
    ScriptPlayer* root = nullptr;
    ActionContext* context = nullptr;
    VersionScope scope;
};

TEST_F(TargetPathsTest, PathsNameClipsFromTheirBase)
{
    startRoot(7);
    runCode(7);
    ASSERT_NE(node({"c", "a", "b"}), nullptr) << "the fixture's tree";
    struct Case {
        std::vector<std::string> from;
        const char* path;
        std::vector<std::string> names;  // empty and named "-": null
    };
    // An empty list already means the root, so a separate marker is needed for paths that must
    // lead nowhere.
    const std::vector<std::string> none{"-"};
    // A dot separates names unless the path has already used a slash: "a.b" leads to b inside a,
    // while "/a.b" and "_level0/a.b" lead to the clip with the dot in its name. From c/a/b,
    // "../../../a" climbs through c/a and c to the root and then enters a. Climbing above the root
    // gives null, and the empty segment in "a//b" is skipped.
    const Case cases[] = {
        {{}, "_level0/a/b", {"a", "b"}},
        {{}, "_root.a.b", {"a", "b"}},
        {{"c"}, "_root.a.b", {"a", "b"}},
        {{}, "/a/b", {"a", "b"}},
        {{"c", "a"}, "/a/b", {"a", "b"}},
        {{}, "a/b", {"a", "b"}},
        {{}, "a.b", {"a", "b"}},
        {{}, "_level0/a.b", {"a.b"}},
        {{}, "/a.b", {"a.b"}},
        {{"c"}, "a/b", {"c", "a", "b"}},
        {{"c"}, "a.b", {"c", "a", "b"}},
        {{"c", "a", "b"}, "..", {"c", "a"}},
        {{"c", "a", "b"}, "_parent._parent", {"c"}},
        {{"c", "a", "b"}, "../../../a", {"a"}},
        {{"c", "a", "b"}, "_parent/../a", {"c", "a"}},
        {{"c", "a", "b"}, "_parent/../b", none},
        {{"c"}, "_parent", {}},
        {{}, "_parent", none},
        {{}, "..", none},
        {{}, "/", {}},
        {{"c", "a"}, "_root", {}},
        {{}, "_level0", {}},
        {{}, "_level0/", {}},
        {{}, "_level5/a", none},
        {{}, "nothing", none},
        {{}, "a/nothing", none},
        {{}, "a//b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        ScriptObject* found = resolve(node(c.from), c.path);
        if (c.names == none) {
            EXPECT_EQ(found, nullptr) << c.path;
            continue;
        }
        EXPECT_EQ(found, objectOf(node(c.names))) << c.path;
    }
}

TEST_F(TargetPathsTest, LegacyRulesReadOnlySlashesAndColons)
{
    startRoot(7);
    // The movie stays at version 7; it is the running code's context that brings in the legacy
    // rules.
    runCode(4, true);
    EXPECT_EQ(resolve(root->displayNode(), "a.b"), objectOf(node({"a.b"}))) << "dots are no separators";
    EXPECT_EQ(resolve(root->displayNode(), "/a.b"), objectOf(node({"a.b"})));
    EXPECT_EQ(resolve(node({"c"}), "_root"), nullptr) << "_root is no name under the legacy rules";
    EXPECT_EQ(resolve(node({"c", "a"}), ".."), objectOf(node({"c"})));
    EXPECT_EQ(resolve(root->displayNode(), "a:b"), objectOf(node({"a", "b"}))) << "a colon ends a segment";
    // With this flag the colon is part of the name, and no clip is called "a:b".
    EXPECT_EQ(resolve(root->displayNode(), "a:b", CorePlayer::kPathColonIsOrdinary), nullptr);
}

TEST_F(TargetPathsTest, VariablesOnTheWayLeadToObjectsAndBackToClips)
{
    startRoot(7);
    runCode(7);
    ScriptObject* rootObject = objectOf(root->displayNode());
    // Builds a chain from root variable to plain object to clip: data.clip holds c/a, so
    // "data.clip.b" has to leave the variables again and find the child clip b on the display
    // list.
    ScriptAtom holder = ScriptAtom::newObject(*player);
    ScriptObject* plain = holder.asObject();
    rootObject->setVariable(player->internAtom("data"), holder, 0);
    plain->setVariable(player->internAtom("clip"), ScriptAtom::fromObject(objectOf(node({"c", "a"}))), 0);
    plain->setVariable(player->internAtom("n"), ScriptAtom::fromInt(3), 0);

    EXPECT_EQ(resolve(root->displayNode(), "data"), plain);
    EXPECT_EQ(resolve(root->displayNode(), "data.clip.b"), objectOf(node({"c", "a", "b"})))
        << "a clip reached through a variable goes on as a clip";
    EXPECT_EQ(resolve(root->displayNode(), "data.n"), nullptr) << "a number is no object";
    EXPECT_EQ(resolve(root->displayNode(), "data.missing"), nullptr);
    // "data" is a variable and not a clip, so with variable lookup switched off nothing is left to
    // find.
    EXPECT_EQ(resolve(root->displayNode(), "data", CorePlayer::kPathNoVariables), nullptr);
}

TEST_F(TargetPathsTest, GlobalIsReachedFromSwf6)
{
    startRoot(7);
    player->security().currentContext = player->defaultSecurityContext();
    // The movie is version 7 throughout, so the differing answers come from the version of the
    // running code alone.
    for (const int32_t version : {5, 6, 7}) {
        runCode(version);
        ScriptObject* global = resolve(root->displayNode(), "_global");
        if (version == 5)
            EXPECT_EQ(global, nullptr) << "SWF 5 reads _global as a clip's variable";
        else
            EXPECT_EQ(global, LegacyGlobalObject::existing(*player)) << version;
    }
    player->security().currentContext = nullptr;
}

TEST_F(TargetPathsTest, ALockRootClipIsTheRootOfItsDescendantsFromSwf7)
{
    startRoot(7);
    runCode(7);
    // From here on c acts as root for what lies below it: "_root" from c/a/b gives c, and "/a"
    // from c/a gives c/a and not the root's own a. Clip a is outside c, so its "/a" still starts
    // at the real root.
    node({"c"})->setLockRoot(true);
    EXPECT_EQ(resolve(node({"c", "a", "b"}), "_root"), objectOf(node({"c"})));
    EXPECT_EQ(resolve(node({"c", "a"}), "/a"), objectOf(node({"c", "a"})));
    EXPECT_EQ(resolve(node({"a"}), "/a"), objectOf(node({"a"}))) << "elsewhere the root stays";
}

TEST_F(TargetPathsTest, ALockRootClipOfSwf6IsNoRoot)
{
    startRoot(6);
    runCode(6);
    // The mark is set just as in the SWF 7 test, but with movie and code at version 6 "_root" goes
    // past it to the real root.
    node({"c"})->setLockRoot(true);
    EXPECT_EQ(resolve(node({"c", "a", "b"}), "_root"), objectOf(root->displayNode()));
}

TEST_F(TargetPathsTest, NamesCompareWithoutCaseBelowSwf7)
{
    startRoot(6);
    runCode(6);
    // The clips are named in lower case, so this path matches only when case is ignored.
    EXPECT_EQ(resolve(root->displayNode(), "C/A"), objectOf(node({"c", "a"})));
}

TEST_F(TargetPathsTest, NamesCompareWithCaseFromSwf7)
{
    startRoot(7);
    runCode(7);
    EXPECT_EQ(resolve(root->displayNode(), "C/A"), nullptr);
}

TEST_F(TargetPathsTest, FindTargetGivesTheTimeline)
{
    startRoot(7);
    runCode(7);
    // findTarget answers with the thread that runs the timeline, not with the script object
    // resolveTargetPath gives. Without a starting clip the search begins at the root, and an empty
    // path then finds nothing.
    EXPECT_EQ(player->findTarget(nullptr, "c/a"), node({"c", "a"})->thread()) << "from the root limit";
    EXPECT_EQ(player->findTarget(node({"c"}), "a/b"), node({"c", "a", "b"})->thread());
    EXPECT_EQ(player->findTarget(nullptr, ""), nullptr);
    EXPECT_EQ(player->findTarget(nullptr, "zz"), nullptr);
}

TEST_F(TargetPathsTest, CanonicalVariablePaths)
{
    startRoot(7);
    runCode(7);
    struct Case {
        std::vector<std::string> from;
        const char* path;
        const char* canonical;
    };
    // The last name is the variable and what precedes it is the clip, written with slashes from
    // its level and a colon before the variable. Clips need not exist: names that are not found
    // are appended as they stand, and _level3 is kept although no such level is loaded. In
    // "../../nothing.x" from c the second step up has nowhere to go and stays at the root.
    const Case cases[] = {
        {{"c"}, "a.b.x", "_level0/c/a/b:x"},
        {{"c"}, "x", "_level0/c:x"},
        {{}, "x", "_level0:x"},
        {{}, "/:x", "_level0:x"},
        {{"c", "a"}, "/a:x", "_level0/a:x"},
        {{"c", "a"}, "_root.x", "_level0:x"},
        {{"c", "a"}, "../b.x", "_level0/c/b:x"},
        {{"c"}, "nothing/deeper:x", "_level0/c/nothing/deeper:x"},
        {{"c"}, "_level3/a:x", "_level3/a:x"},
        {{"c"}, "_global.x", "_global:x"},
        {{"c"}, "../../nothing.x", "_level0/nothing:x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player->canonicalVariablePath(node(c.from)->thread(), c.path), c.canonical) << c.path;
}

TEST_F(TargetPathsTest, LoadTargetsBecomeAbsolute)
{
    startRoot(7);
    runCode(7);
    struct Case {
        std::vector<std::string> base;
        const char* target;
        const char* normalised;  // null: refused
        bool clipFlagKept;
    };
    // A target that turns out to be a whole level comes back as "_levelN" and loses the clip flag,
    // since it no longer names a clip; a clip comes back as a slash path and keeps it. An empty
    // target means the base clip itself, and a name that matches nothing is refused.
    const Case cases[] = {
        {{}, "/", "_level0", false},
        {{"c"}, "/", "_level0", false},
        {{"c"}, "a", "/c/a", true},
        {{"c"}, "_parent", "_level0", false},
        {{}, "_level2", "_level2", false},
        {{"c"}, "nothing", nullptr, true},
        {{"c", "a"}, "", "/c/a", true},
    };
    for (const Case& c : cases) {
        // The flags are passed by reference and may be changed by the call, so they start afresh
        // for every row.
        uint32_t flags = CorePlayer::kLoadTargetIsClip;
        const std::optional<std::string> out = player->normalizeLoadTarget(c.target, node(c.base), flags);
        if (!c.normalised) {
            EXPECT_FALSE(out.has_value()) << c.target;
            continue;
        }
        ASSERT_TRUE(out.has_value()) << c.target;
        EXPECT_EQ(*out, c.normalised) << c.target;
        EXPECT_EQ((flags & CorePlayer::kLoadTargetIsClip) != 0, c.clipFlagKept) << c.target;
    }
    // Without the clip flag the target is returned unchanged and no clip is looked up, which is
    // why a null base will do.
    uint32_t noFlags = 0;
    EXPECT_EQ(player->normalizeLoadTarget("any thing", nullptr, noFlags), std::optional<std::string>("any thing"));
}

TEST_F(TargetPathsTest, AClipsHandleFindsTheClipMadeAgainAtItsPath)
{
    nextLevel = 0;
    // The first frame places a clip "a" and the second removes it and places another under the
    // same name, so two different clips have stood at one path.
    root = startOn(list,
                   "movie version 7\nsprite 2\n  frame\nend\nplace 2 depth 1 name \"a\"\nframe\n"
                   "remove depth 1\nplace 2 depth 1 name \"a\"\nframe\n",
                   false);
    list->setRootMovie(root);
    player->setMovies(&root->scriptSide());
    runCode(7);
    ScriptObject* first = objectOf(node({"a"}));
    ScriptObjectHandle* handle = first->getHandle();
    EXPECT_EQ(handle->path(), "_level0.a");
    EXPECT_EQ(handle->resolve(true), first);
    EXPECT_EQ(objectOf(root->displayNode())->getHandle()->path(), "_level0");

    root->seekToFrame(1, false);
    SObject* again = node({"a"});
    ASSERT_NE(again, nullptr);
    // While the first object lives, the handle answers with it. Tearing it down forces the handle
    // to search by its stored path, where the second clip now stands.
    first->teardown();
    EXPECT_EQ(handle->resolve(true), objectOf(again)) << "the clip now at _level0.a";

    const ScriptAtom plain = ScriptAtom::newObject(*player);
    ScriptObjectHandle* plainHandle = plain.asObject()->getHandle();
    EXPECT_TRUE(plainHandle->path().empty());
    // A plain object has no path to search by, so once it is torn down its handle has nothing to
    // fall back on.
    plain.asObject()->teardown();
    EXPECT_EQ(plainHandle->resolve(true), nullptr) << "an object of no clip is not found again";
}

TEST_F(TargetPathsTest, ADeadClipsHandleIsNotAnsweredByAVariableOfItsName)
{
    nextLevel = 0;
    root = startOn(list,
                   "movie version 7\nsprite 2\n  frame\nend\nplace 2 depth 1 name \"a\"\nplace 2 depth 2 name \"c\"\nframe\n"
                   "remove depth 1\nframe\n",
                   false);
    list->setRootMovie(root);
    player->setMovies(&root->scriptSide());
    runCode(7);
    ScriptObject* first = objectOf(node({"a"}));
    ScriptObjectHandle* handle = first->getHandle();
    ScriptObject* other = objectOf(node({"c"}));
    // The root gets a variable "a" that refers to clip c. After the real a is removed, an ordinary
    // path walk for "a" ends at c through this variable.
    objectOf(root->displayNode())->setVariable(player->internAtom("a"), ScriptAtom::fromObject(other), 0);

    root->seekToFrame(1, false);
    ASSERT_EQ(node({"a"}), nullptr);
    first->teardown();
    EXPECT_EQ(player->resolveTargetPath(objectOf(root->displayNode()), "a", 0), other) << "the walk that reads variables";
    // The handle's search must leave variables out, or scripts holding the dead clip would quietly
    // go on with an unrelated one.
    EXPECT_EQ(handle->resolve(true), nullptr) << "the clip in the variable is not the dead one made again";
}


// Variables read and written by path along a clip's scope chain: the
// clip's object, then the global object (the clip's object alone under the
// legacy rules).
class PathVariablesTest : public TargetPathsTest {
protected:
    // The stored values differ from object to object (root x = 2, c/a x = 1, c/a/b y = 5, global g
    // = 3), so the number read back tells which object answered.
    void SetUp() override
    {
        TargetPathsTest::SetUp();
        startRoot(7);
        player->security().currentContext = player->defaultSecurityContext();
        global = LegacyGlobalObject::current(*player);
        ASSERT_NE(global, nullptr);
        set(objectOf(root->displayNode()), "x", 2);
        set(objectOf(node({"c", "a"})), "x", 1);
        set(objectOf(node({"c", "a", "b"})), "y", 5);
        set(global, "g", 3);
    }
    void TearDown() override
    {
        player->security().currentContext = nullptr;
        TargetPathsTest::TearDown();
    }
    void set(ScriptObject* object, const char* name, int32_t value)
    {
        object->setVariable(player->internAtom(name), ScriptAtom::fromInt(value), 0);
    }
    // The integer the path reads from the clip; -1 when it reads nothing.
    int32_t read(const std::vector<std::string>& from, const char* path)
    {
        ScriptAtom value = ScriptAtom::undefined();
        if (!player->getPathVariable(node(from)->thread(), player->internAtom(path), value))
            return -1;
        // -2 marks a value that was found but is no integer, to keep it apart from "not found" in
        // a failure message.
        return value.kind() == ScriptAtom::kInteger ? value.asInt() : -2;
    }
    // The integer the object holds under the name; -1 for none.
    int32_t held(ScriptObject* object, const char* name)
    {
        // Looks at this one object without the scope chain, which is how the tests show where a
        // variable was really stored.
        ScriptVariable* record = object->findVariableExact(player->internAtom(name));
        return record ? record->value.seen().asInt() : -1;
    }

    ScriptObject* global = nullptr;
};

TEST_F(PathVariablesTest, TheScopeChainIsTheClipThenTheGlobal)
{
    runCode(7);
    ScriptObject* chain[CorePlayer::kScopeChainSize];
    ASSERT_EQ(player->scopeChain(node({"c"})->thread(), chain), 2);
    EXPECT_EQ(chain[0], objectOf(node({"c"})));
    EXPECT_EQ(chain[1], global);
    // The array is not initialised here, so a null in an unused slot means scopeChain itself
    // clears the slots past its count. The second call below depends on that too: slot 1 held the
    // global after the first.
    EXPECT_EQ(chain[2], nullptr);
    runCode(4, true);
    ASSERT_EQ(player->scopeChain(node({"c"})->thread(), chain), 1) << "the legacy rules read the clip alone";
    EXPECT_EQ(chain[1], nullptr);
}

// A level's object carries the runtime's version from the moment it is
// made; no clip below it does, and a new object gets it again.
TEST_F(PathVariablesTest, ALevelsObjectCarriesTheRuntimesVersion)
{
    auto versionOf = [&](ScriptObject* object) -> std::string {
        ScriptVariable* record = object->findVariableExact(player->internAtom("$version"));
        if (!record)
            return "(none)";
        char* text = record->value.seen().toUtf8Copy();
        const std::string copy = text ? text : "";
        TVgc::systemFree(text);
        return copy;
    };
    EXPECT_EQ(versionOf(objectOf(root->displayNode())), "IOS 27,0,0,129");
    EXPECT_EQ(versionOf(objectOf(node({"c"}))), "(none)");
    EXPECT_EQ(versionOf(objectOf(node({"c", "a"}))), "(none)");
    auto* rootObject = static_cast<ScriptClipObject*>(objectOf(root->displayNode()));
    // The variable is deleted and the object detached, so the version text found afterwards must
    // have been given to the newly made object and cannot be left over from the old one.
    rootObject->deleteVariable(player->internAtom("$version"));
    rootObject->detach();
    EXPECT_EQ(versionOf(objectOf(root->displayNode())), "IOS 27,0,0,129") << "made again";
}

TEST_F(PathVariablesTest, PathsReadAlongTheScopeChain)
{
    struct Case {
        int32_t version;
        bool legacy;
        std::vector<std::string> from;
        const char* path;
        int32_t value;  // -1: not found
    };
    // The row with "x" read from c gives nothing although the root holds an x, since parents are
    // not searched. "a:" has an empty variable name and also reads nothing. Under the legacy rules
    // "a.x" is one variable name with a dot in it.
    const Case cases[] = {
        {7, false, {}, "x", 2},
        {7, false, {"c", "a"}, "x", 1},
        {7, false, {"c"}, "x", -1},  // a clip's parent is not on its chain
        {7, false, {"c"}, "a:x", 1},
        {7, false, {"c"}, "a.x", 1},
        {7, false, {"c"}, "a/b:y", 5},
        {7, false, {"c"}, "a.b.y", 5},
        {7, false, {}, "_level0/c/a:x", 1},
        {7, false, {"c", "a"}, "/:x", 2},
        {7, false, {"c", "a"}, "_root.x", 2},
        {7, false, {"c", "a"}, "../a.x", 1},
        {7, false, {"c"}, "g", 3},
        {7, false, {"c"}, "_global.g", 3},
        {7, false, {"c"}, "nothing:x", -1},
        {7, false, {"c"}, "a:", -1},
        {4, true, {"c"}, "a:x", 1},
        {4, true, {"c"}, "a.x", -1},  // only a colon splits
        {4, true, {"c"}, "g", -1},    // no global on the chain
    };
    for (const Case& c : cases) {
        runCode(c.version, c.legacy);
        EXPECT_EQ(read(c.from, c.path), c.value) << c.path << " at SWF " << c.version;
    }
}

TEST_F(PathVariablesTest, ASlashPathAloneNamesItsClip)
{
    runCode(7);
    ScriptAtom value = ScriptAtom::undefined();
    // Starts out set, so the null expected below shows that the call cleared it: the path ended at
    // a clip and no variable was read on any object.
    ScriptObject* self = objectOf(root->displayNode());
    ASSERT_TRUE(player->getPathVariable(root, player->internAtom("c/a"), value, &self));
    EXPECT_EQ(value.toObject(), objectOf(node({"c", "a"})));
    EXPECT_EQ(self, nullptr);
    EXPECT_FALSE(player->getPathVariable(root, player->internAtom("c/nothing"), value));
    runCode(4, true);
    EXPECT_FALSE(player->getPathVariable(root, player->internAtom("c/a"), value))
        << "under the legacy rules it is a variable's name";

    runCode(7);
    ASSERT_TRUE(player->getPathVariable(node({"c"})->thread(), player->internAtom("a.b.y"), value, &self));
    // For a variable found by path, self is the object that holds it and not the clip the path
    // started from.
    EXPECT_EQ(self, objectOf(node({"c", "a", "b"}))) << "the object the variable was read on";
}

TEST_F(PathVariablesTest, SetsGoWhereTheVariableIsElseOnTheFirstObjectReached)
{
    runCode(7);
    ScriptObject* c = objectOf(node({"c"}));
    ScriptObject* ca = objectOf(node({"c", "a"}));
    // g already exists on the global object, further along the chain, so the write goes there and
    // c gets no variable of its own. "fresh" exists nowhere and lands on c, the first object of
    // the chain.
    EXPECT_TRUE(player->setPathVariable(node({"c"})->thread(), player->internAtom("g"), ScriptAtom::fromInt(9)));
    EXPECT_EQ(held(global, "g"), 9) << "the global's own variable";
    EXPECT_EQ(held(c, "g"), -1);

    EXPECT_TRUE(player->setPathVariable(node({"c"})->thread(), player->internAtom("fresh"), ScriptAtom::fromInt(4)));
    EXPECT_EQ(held(c, "fresh"), 4) << "a new variable lands on the clip";
    EXPECT_EQ(held(global, "fresh"), -1);

    EXPECT_TRUE(player->setPathVariable(node({"c"})->thread(), player->internAtom("a:z"), ScriptAtom::fromInt(7)));
    EXPECT_EQ(held(ca, "z"), 7);
    EXPECT_TRUE(player->setPathVariable(node({"c"})->thread(), player->internAtom("_global.h"), ScriptAtom::fromInt(8)));
    EXPECT_EQ(held(global, "h"), 8);
    // The clip part must resolve; nothing is created on the way and the write is reported as
    // failed.
    EXPECT_FALSE(player->setPathVariable(node({"c"})->thread(), player->internAtom("nothing:z"), ScriptAtom::fromInt(1)));

    ASSERT_TRUE(player->setPathVariableText(root, "_level0/c:t", "hi"));
    EXPECT_EQ(player->getPathVariableText(root, "_level0/c:t"), std::optional<std::string>("hi"));
    EXPECT_EQ(player->getPathVariableText(root, "_level0/c:none"), std::nullopt);
}

// Outside the legacy rules a clip's "_" property name sets its display
// property and makes no variable; under them it is a variable's name.
TEST_F(PathVariablesTest, AClipsPropertyNameSetsThePropertyOutsideTheLegacyRules)
{
    runCode(7);
    SObject* c = node({"c"});
    // The rows run in order on the same clips and build on each other. The first sets _x to 5; the
    // NaN in the second is dropped, so 5 remains. The _url row is accepted but changes nothing,
    // and it reads the x position to show that.
    struct Case {
        const char* path;
        ScriptAtom value;
        SObject* node;
        int32_t index;
        double expected;
    } const cases[] = {
        {"_x", ScriptAtom::fromInt(5), c, CorePlayer::kPropertyX, 5},
        {"_x", ScriptAtom::fromDouble(*player, std::nan("")), c, CorePlayer::kPropertyX, 5},
        {"_alpha", ScriptAtom::fromInt(50), c, CorePlayer::kPropertyAlpha, 50},
        {"a:_y", ScriptAtom::fromInt(7), node({"c", "a"}), CorePlayer::kPropertyY, 7},
        {"_url", ScriptAtom::fromInt(1), c, CorePlayer::kPropertyX, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        // The write counts as handled even when the value is dropped, as with NaN and _url, so the
        // caller does not go on to make a variable.
        EXPECT_TRUE(player->setPathVariable(c->thread(), player->internAtom(k.path), k.value));
        EXPECT_EQ(player->getNumericProperty(k.node, k.index), k.expected);
    }
    EXPECT_EQ(held(objectOf(c), "_x"), -1) << "no variable is made";
    EXPECT_EQ(held(objectOf(c), "_url"), -1);

    runCode(4, true);
    EXPECT_TRUE(player->setPathVariable(c->thread(), player->internAtom("_x"), ScriptAtom::fromInt(9)));
    EXPECT_EQ(held(objectOf(c), "_x"), 9) << "the legacy rules make a variable";
    // The variable _x now holds 9 while the clip still stands at 5, so the two are stored apart.
    EXPECT_EQ(player->getNumericProperty(c, CorePlayer::kPropertyX), 5);
}

} // namespace
} // namespace coreplayer::test
