// Target paths over a small display list: slash and dot syntax, levels,
// "_root", "_parent", "..", "_global", variables on the way, the lock-root
// mark, canonical variable paths and load targets.

#include <gtest/gtest.h>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObjectHandle.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ObjectAccess.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ActionContext.h"
#include "player/swf/TagTestSupport.h"

namespace coreplayer::test {
namespace {

// _level0: "a" (holding "b"), a clip named "a.b", and "c" (holding "a",
// which holds "b").
std::string movieText(int32_t version)
{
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
        player->setExecutionScope(nullptr);
        if (context)
            player->actionLists().contexts.pop(false);
        TagFixture::TearDown();
    }
    ScriptPlayer* startRoot(int32_t version)
    {
        nextLevel = 0;
        root = startOn(list, movieText(version), false);
        list->setRootMovie(root);
        player->setMovies(&root->scriptSide());
        return root;
    }
    void runCode(int32_t version, bool legacyRules = false)
    {
        if (!context) {
            context = new (gc, ActionContext::kAllocFlags) ActionContext(player->actionLists().contexts, 0);
            player->actionLists().contexts.push(context);
        }
        context->setSwfVersion(uint8_t(version));
        context->setLegacyRules(legacyRules);
        scope.version = version;
        player->setExecutionScope(&scope);
    }
    // The clip's node by its slash path from the root, walking the tree.
    SObject* node(const std::vector<std::string>& names)
    {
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
    const std::vector<std::string> none{"-"};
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
    runCode(4, true);
    EXPECT_EQ(resolve(root->displayNode(), "a.b"), objectOf(node({"a.b"}))) << "dots are no separators";
    EXPECT_EQ(resolve(root->displayNode(), "/a.b"), objectOf(node({"a.b"})));
    EXPECT_EQ(resolve(node({"c"}), "_root"), nullptr) << "_root is no name under the legacy rules";
    EXPECT_EQ(resolve(node({"c", "a"}), ".."), objectOf(node({"c"})));
    EXPECT_EQ(resolve(root->displayNode(), "a:b"), objectOf(node({"a", "b"}))) << "a colon ends a segment";
    EXPECT_EQ(resolve(root->displayNode(), "a:b", CorePlayer::kPathColonIsOrdinary), nullptr);
}

TEST_F(TargetPathsTest, VariablesOnTheWayLeadToObjectsAndBackToClips)
{
    startRoot(7);
    runCode(7);
    ScriptObject* rootObject = objectOf(root->displayNode());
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
    EXPECT_EQ(resolve(root->displayNode(), "data", CorePlayer::kPathNoVariables), nullptr);
}

TEST_F(TargetPathsTest, GlobalIsReachedFromSwf6)
{
    startRoot(7);
    player->security().currentContext = player->defaultSecurityContext();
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
    node({"c"})->setLockRoot(true);
    EXPECT_EQ(resolve(node({"c", "a", "b"}), "_root"), objectOf(node({"c"})));
    EXPECT_EQ(resolve(node({"c", "a"}), "/a"), objectOf(node({"c", "a"})));
    EXPECT_EQ(resolve(node({"a"}), "/a"), objectOf(node({"a"}))) << "elsewhere the root stays";
}

TEST_F(TargetPathsTest, ALockRootClipOfSwf6IsNoRoot)
{
    startRoot(6);
    runCode(6);
    node({"c"})->setLockRoot(true);
    EXPECT_EQ(resolve(node({"c", "a", "b"}), "_root"), objectOf(root->displayNode()));
}

TEST_F(TargetPathsTest, NamesCompareWithoutCaseBelowSwf7)
{
    startRoot(6);
    runCode(6);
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
    uint32_t noFlags = 0;
    EXPECT_EQ(player->normalizeLoadTarget("any thing", nullptr, noFlags), std::optional<std::string>("any thing"));
}

TEST_F(TargetPathsTest, AClipsHandleFindsTheClipMadeAgainAtItsPath)
{
    nextLevel = 0;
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
    first->teardown();
    EXPECT_EQ(handle->resolve(true), objectOf(again)) << "the clip now at _level0.a";

    const ScriptAtom plain = ScriptAtom::newObject(*player);
    ScriptObjectHandle* plainHandle = plain.asObject()->getHandle();
    EXPECT_TRUE(plainHandle->path().empty());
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
    objectOf(root->displayNode())->setVariable(player->internAtom("a"), ScriptAtom::fromObject(other), 0);

    root->seekToFrame(1, false);
    ASSERT_EQ(node({"a"}), nullptr);
    first->teardown();
    EXPECT_EQ(player->resolveTargetPath(objectOf(root->displayNode()), "a", 0), other) << "the walk that reads variables";
    EXPECT_EQ(handle->resolve(true), nullptr) << "the clip in the variable is not the dead one made again";
}

} // namespace
} // namespace coreplayer::test
