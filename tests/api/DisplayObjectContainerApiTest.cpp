// A container's child list as script sees it, on the tree root > a > b > c
// of a movie shown on a display list: the errors of each operation in their
// order before anything moves, the events of moves, the index bounds, the
// sandbox of the code that made a child, and chains deeper than any stack.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/display/DisplayObjectObject.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/api/SandboxedTreeFixture.h"
#include "tests/api/MessageTexts.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Journal entries have the form label:phase@object. Phase 2 is the event at its target and phase 3
// is the event bubbling through an ancestor, so the entries show where an event came from as well
// as who heard it.
class ContainerApiTest : public SandboxedTreeFixture {
protected:
    void SetUp() override
    {
        SandboxedTreeFixture::SetUp();
        // The base class has to be set up first, because the texts are attached to its core.
        messageTexts.emplace(core);
    }

    void TearDown() override
    {
        // Taken down in reverse: the texts go while the core they were given still exists.
        messageTexts.reset();
        SandboxedTreeFixture::TearDown();
    }

    // The tree shown, its movie in a sandbox of its own before its objects
    // are made.
    void showSandboxedTree()
    {
        loadTreeMovie();
        movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
        showLoadedTree();
    }

    // The core's stage: the tree's list made it when the tree showed.
    Atom stageObject()
    {
        razuvez::VmObject* stage = core->stage();
        // Uses the existing stage if there is one, and makes one for the movie's display list
        // otherwise, so a caller gets an object in both cases.
        return (stage ? stage : hold(core->createStageObject(treeCode(), movie->displayList())))->toAtom();
    }

    PlayerCodeContext* treeCode() { return core->movieScriptEnv(&movie->scriptSide())->codeContext(); }

    // A Sprite that the code made; its node is on no display list.
    Atom sprite(const char* name, PlayerCodeContext* code = nullptr)
    {
        // The scope decides both the sandbox the sprite belongs to and that it gets a node at all.
        // A null code means the tree's own.
        CodeContextScope scope(core, code ? code : treeCode());
        razuvez::VmObject* spriteClass = toplevel->apiClass(classes::zephyl_display_Sprite);
        Atom argv[1] = {spriteClass->toAtom()};
        razuvez::VmObject* made = hold(razuvez::atomObject(spriteClass->construct(0, argv)));
        // The name is kept twice: this map is what childNames prints from, while the node's name
        // below is what getChildByName searches.
        names[made] = name;
        nodeOf(made->toAtom())->setName(player->internAtom(name));
        return made->toAtom();
    }

    // The cast is unchecked, so the atom must be a display object's.
    SObject* nodeOf(Atom object) { return static_cast<DisplayObjectObject*>(razuvez::atomObject(object))->displayNode(); }

    // The container's method called by the tree's code.
    Atom invoke(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        // Opens the scope that a bare call lacks. Tests that want to see a method with no code
        // running use call directly.
        CodeContextScope scope(core, treeCode());
        return call(object, name, arguments);
    }

    // "#id" of what the call raised, else "ok".
    std::string outcome(const std::function<void()>& body)
    {
        const RaisedError error = raised(body);
        return error.raised ? errorId(error.text) : "ok";
    }

    static std::string errorId(const std::string& text)
    {
        // "Error #" is seven characters long and the four after it are the number: "ArgumentError:
        // Error #2025" gives "#2025". A text without it is returned whole, so that an unexpected
        // error shows in the failure message.
        const size_t at = text.find("Error #");
        return at == std::string::npos ? text : "#" + text.substr(at + 7, 4);
    }

    // The names of the container's children in order, comma-separated.
    std::string childNames(Atom container)
    {
        std::string out;
        // Walks the nodes and not the script methods, so no sandbox check or script error can
        // disturb what the test sees. An empty container gives an empty string.
        for (const SObject* child = nodeOf(container)->firstChild(); child; child = child->nextSibling())
            out += (out.empty() ? "" : ",") + names[objectOf(child)];
        return out;
    }

    // Optional because the core it needs does not exist until SetUp has run.
    std::optional<MessageTexts> messageTexts;
};

Atom intArg(int32_t n) { return razuvez::intAtom(n); }

// Each refusal comes before any other test it would also fail: the stage
// is a's ancestor, a itself has no room at 99, c lies under root.
TEST_F(ContainerApiTest, EachOperationRaisesItsFirstErrorAndLeavesTheTreeAsItWas)
{
    showSandboxedTree();
    // Fetched before the table is built, since the stage serves as an argument in it.
    const Atom stage = stageObject();
    const Atom A = atomOf(a), B = atomOf(b), C = atomOf(c), R = atomOf(root);
    struct Case {
        const char* label;
        Atom container;
        const char* method;
        std::vector<Atom> arguments;
        const char* expected;
    };
    // The pairs of rows show the order of the checks. Adding root to c at 99 or -1 fails on the
    // index, #2006; at 0, valid even in the empty c, the same call gets as far as the loop check,
    // #2150. Adding a to itself at 99 fails on itself before the index is looked at. Likewise
    // setChildIndex with a grandchild fails on index 5 first, and on the grandchild once the index
    // is 0.
    const Case cases[] = {
        {"addChild(null)", A, "addChild", {razuvez::nullObjectAtom}, "#2007"},
        {"addChild(stage), an ancestor too", A, "addChild", {stage}, "#3783"},
        {"addChild(self)", A, "addChild", {A}, "#2024"},
        {"addChildAt(self, 99)", A, "addChildAt", {A, intArg(99)}, "#2024"},
        {"addChildAt(root, 99)", C, "addChildAt", {R, intArg(99)}, "#2006"},
        {"addChildAt(root, -1)", C, "addChildAt", {R, intArg(-1)}, "#2006"},
        {"addChild(root)", C, "addChild", {R}, "#2150"},
        {"addChildAt(root, 0)", C, "addChildAt", {R, intArg(0)}, "#2150"},
        {"removeChild(null)", C, "removeChild", {razuvez::nullObjectAtom}, "#2007"},
        {"removeChild(parent)", C, "removeChild", {B}, "#2025"},
        {"removeChild of an empty container", C, "removeChild", {A}, "#2025"},
        {"getChildIndex(grandchild)", A, "getChildIndex", {C}, "#2025"},
        {"setChildIndex(grandchild, 5): the index first", A, "setChildIndex", {C, intArg(5)}, "#2006"},
        {"setChildIndex(grandchild, 0)", A, "setChildIndex", {C, intArg(0)}, "#2025"},
        {"swapChildren(child, grandchild)", A, "swapChildren", {B, C}, "#2025"},
        {"swapChildrenAt(0, 1)", A, "swapChildrenAt", {intArg(0), intArg(1)}, "#2006"},
        {"getChildByName(null)", A, "getChildByName", {razuvez::nullObjectAtom}, "#2007"},
        {"contains(null)", A, "contains", {razuvez::nullObjectAtom}, "#2007"},
    };
    for (const Case& each : cases) {
        const std::string got = outcome([&] {
            CodeContextScope scope(core, treeCode());
            // The arguments come from a vector, which invoke cannot take, so the call is put
            // together by hand: the container as receiver in slot 0, then up to two arguments.
            Atom argv[3] = {each.container};
            for (size_t i = 0; i < each.arguments.size(); ++i)
                argv[i + 1] = each.arguments[i];
            razuvez::atomObject(get(each.container, each.method))->call(int32_t(each.arguments.size()), argv);
        });
        EXPECT_EQ(got, each.expected) << each.label;
        // Checked after every row, not once at the end: the rows share the tree, and a row that
        // moved something would spoil the ones after it.
        EXPECT_EQ(childNames(R), "a") << each.label;
        EXPECT_EQ(childNames(A), "b") << each.label;
        EXPECT_EQ(childNames(B), "c") << each.label;
    }
}

TEST_F(ContainerApiTest, MessagesNameTheParameterAndLeaveOutTheScriptGenerations)
{
    showSandboxedTree();
    const RaisedError error = raised([&] { invoke(atomOf(a), "getChildByName", {razuvez::nullObjectAtom}); });
    // Just the ending is fixed, which leaves the error's class open.
    EXPECT_THAT(error.text, ::testing::EndsWith("Error #2007: Parameter name must be non-null."));
    // The text is asked of the core directly, as nothing in this test raises it.
    EXPECT_EQ(razuvez::StringUtf8View(core->formatErrorMessage(2180, {})).c_str(),
              std::string("Error #2180: It is illegal to move VM1 content to a different part of the displayList when "
                          "it has been loaded into VM2 content."));
}

// c moves from b to a: the old parent's flow hears it leave, then the new
// one's hears it arrive; moves inside one container tell nobody.
TEST_F(ContainerApiTest, AMoveBetweenContainersIsRemovedThenAddedAndAMoveWithinOneIsSilent)
{
    showSandboxedTree();
    // c listens for itself, and its entries come in phase 2. The listeners on b and a below hear
    // the same events bubble, in phase 3.
    for (const char* type : {"added", "addedToStage", "removed", "removedFromStage"})
        add(atomOf(c), type, listener(type));
    add(atomOf(b), "removed", listener("b heard removed"));
    add(atomOf(a), "added", listener("a heard added"));
    const Atom C = atomOf(c), A = atomOf(a);
    ASSERT_EQ(outcome([&] { invoke(A, "addChild", {C}); }), "ok");
    // The order is the point: c is fully gone, from its parent and from the stage, before its
    // arrival is told, and within each half the parent's event comes before the stage's.
    EXPECT_EQ(journal, (std::vector<std::string>{"removed:2@c", "b heard removed:3@b", "removedFromStage:2@c",
                                                 "added:2@c", "a heard added:3@a", "addedToStage:2@c"}));
    EXPECT_EQ(childNames(A), "b,c");
    // Emptied so that anything found later must come from the moves within a.
    journal.clear();
    // The moves build on each other. From b,c: adding b puts it last, c,b; adding c at 0 leaves
    // c,b; index 1 for c gives b,c; swapping gives c,b; swapping 0 and 1 gives b,c again, which
    // the last check expects.
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"addChild of the first child", [&] { invoke(A, "addChild", {atomOf(b)}); }},
        {"addChildAt 0", [&] { invoke(A, "addChildAt", {C, intArg(0)}); }},
        {"setChildIndex", [&] { invoke(A, "setChildIndex", {C, intArg(1)}); }},
        {"swapChildren", [&] { invoke(A, "swapChildren", {C, atomOf(b)}); }},
        {"swapChildrenAt", [&] { invoke(A, "swapChildrenAt", {intArg(0), intArg(1)}); }},
    };
    for (const auto& [label, move] : moves) {
        EXPECT_EQ(outcome(move), "ok") << label;
        EXPECT_TRUE(journal.empty()) << label;
    }
    EXPECT_EQ(childNames(A), "b,c");
}

// x leaves p for t, and hearing that it leaves, puts t under itself: the
// tree would close into a loop, so the add is refused after the events.
TEST_F(ContainerApiTest, AnAddWhoseRemovedListenerPutsTheContainerUnderTheChildIsRefused)
{
    showSandboxedTree();
    const Atom p = sprite("p"), x = sprite("x"), t = sprite("t");
    // x needs an old parent, or no removed event would be sent and the listener would not run.
    invoke(p, "addChild", {x});
    // When t.addChild(x) begins, t is not under x and the call is legal. This listener then makes
    // t a child of x, so the loop test has to be made again after the event.
    add(x, "removed", listener("x removed", [&](EventObject*) { invoke(x, "addChild", {t}); }));
    EXPECT_EQ(outcome([&] { invoke(t, "addChild", {x}); }), "#2150");
    EXPECT_EQ(journal, (std::vector<std::string>{"x removed:2@x"}));
    // x is still with p: the removed event is sent before x is unlinked, so a refusal at that
    // point leaves it where it was.
    EXPECT_EQ(childNames(p), "x");
    // The listener's own add stands; the refusal undoes nothing that script did meanwhile.
    EXPECT_EQ(childNames(x), "t");
    EXPECT_EQ(childNames(t), "");
}

// Every operation on a container x of p, q, r made afresh.
TEST_F(ContainerApiTest, IndexesRunFromZeroToTheCountAndOnlyAddingTakesTheCountItself)
{
    showSandboxedTree();
    struct Case {
        const char* label;
        // Every operation gets the container and all four sprites and leaves unnamed the ones it
        // does not use; s is the one not yet in x.
        std::function<void(Atom x, Atom p, Atom q, Atom r, Atom s)> operation;
        const char* expected;
    };
    // With three children the positions are 0 to 2. addChildAt takes 3 as well and appends; every
    // other method refuses it. Adding q again first takes it out, giving p,r,q. The range of
    // removeChildren includes both ends: 0 to 1 removes p and q and leaves r. A range that runs
    // backwards, as 2 to 1, is an index error and not an empty removal.
    const Case cases[] = {
        {"addChildAt(s, numChildren) appends", [&](Atom x, Atom, Atom, Atom, Atom s) { invoke(x, "addChildAt", {s, intArg(3)}); }, "p,q,r,s"},
        {"addChildAt(s, numChildren + 1)", [&](Atom x, Atom, Atom, Atom, Atom s) { invoke(x, "addChildAt", {s, intArg(4)}); }, "#2006"},
        {"addChildAt(s, 0)", [&](Atom x, Atom, Atom, Atom, Atom s) { invoke(x, "addChildAt", {s, intArg(0)}); }, "s,p,q,r"},
        {"addChildAt(s, -1)", [&](Atom x, Atom, Atom, Atom, Atom s) { invoke(x, "addChildAt", {s, intArg(-1)}); }, "#2006"},
        {"addChild(q), already a child", [&](Atom x, Atom, Atom q, Atom, Atom) { invoke(x, "addChild", {q}); }, "p,r,q"},
        {"setChildIndex(p, numChildren)", [&](Atom x, Atom p, Atom, Atom, Atom) { invoke(x, "setChildIndex", {p, intArg(3)}); }, "#2006"},
        {"setChildIndex(p, 2)", [&](Atom x, Atom p, Atom, Atom, Atom) { invoke(x, "setChildIndex", {p, intArg(2)}); }, "q,r,p"},
        {"removeChildren()", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "removeChildren", {}); }, ""},
        {"removeChildren(1)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "removeChildren", {intArg(1)}); }, "p"},
        {"removeChildren(0, 1)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "removeChildren", {intArg(0), intArg(1)}); }, "r"},
        {"removeChildren(2, 1)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "removeChildren", {intArg(2), intArg(1)}); }, "#2006"},
        {"removeChildren(0, numChildren)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "removeChildren", {intArg(0), intArg(3)}); }, "#2006"},
        {"removeChildren(-1)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "removeChildren", {intArg(-1)}); }, "#2006"},
        {"removeChildAt(1)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "removeChildAt", {intArg(1)}); }, "p,r"},
        {"removeChildAt(numChildren)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "removeChildAt", {intArg(3)}); }, "#2006"},
        {"removeChild(r)", [&](Atom x, Atom, Atom, Atom r, Atom) { invoke(x, "removeChild", {r}); }, "p,q"},
        {"getChildAt(-1)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "getChildAt", {intArg(-1)}); }, "#2006"},
        {"getChildAt(numChildren)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "getChildAt", {intArg(3)}); }, "#2006"},
        {"swapChildrenAt(1, 1)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "swapChildrenAt", {intArg(1), intArg(1)}); }, "p,q,r"},
        {"swapChildrenAt(0, 2)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "swapChildrenAt", {intArg(0), intArg(2)}); }, "r,q,p"},
        {"swapChildrenAt(2, 0)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "swapChildrenAt", {intArg(2), intArg(0)}); }, "r,q,p"},
        {"swapChildrenAt(0, 1)", [&](Atom x, Atom, Atom, Atom, Atom) { invoke(x, "swapChildrenAt", {intArg(0), intArg(1)}); }, "q,p,r"},
        {"swapChildren(r, p)", [&](Atom x, Atom p, Atom, Atom r, Atom) { invoke(x, "swapChildren", {r, p}); }, "r,q,p"},
    };
    for (const Case& each : cases) {
        const Atom x = sprite("x");
        // Made anew for each row, so rows are independent and may be added or reordered freely.
        const Atom p = sprite("p"), q = sprite("q"), r = sprite("r"), s = sprite("s");
        for (Atom child : {p, q, r})
            invoke(x, "addChild", {child});
        const std::string got = outcome([&] { each.operation(x, p, q, r, s); });
        // A row that succeeds is judged by the order of the children, one that raises by its
        // number; the two cannot be confused, since no sprite here is named with a "#".
        EXPECT_EQ(got == "ok" ? childNames(x) : got, each.expected) << each.label;
    }
}

TEST_F(ContainerApiTest, AnEmptyContainerTakesIndexZeroAndRemovesNothingQuietly)
{
    showSandboxedTree();
    const Atom x = sprite("x");
    const Atom s = sprite("s");
    // The largest int as the end is accepted on an empty container, although an end equal to the
    // count is refused when there are children.
    EXPECT_EQ(outcome([&] { invoke(x, "removeChildren", {intArg(0), intArg(2147483647)}); }), "ok");
    EXPECT_EQ(outcome([&] { invoke(x, "removeChildren", {}); }), "ok");
    // Zero is the count here, so it is past the end for reading but, as the next check shows,
    // still a place for adding.
    EXPECT_EQ(outcome([&] { invoke(x, "getChildAt", {intArg(0)}); }), "#2006");
    EXPECT_EQ(outcome([&] { invoke(x, "addChildAt", {s, intArg(0)}); }), "ok");
    EXPECT_EQ(childNames(x), "s");
}

TEST_F(ContainerApiTest, ReadsFindChildrenByIndexNameAndAncestry)
{
    showSandboxedTree();
    const Atom x = sprite("x");
    const Atom p = sprite("p"), q = sprite("q"), r = sprite("r");
    for (Atom child : {p, q, r})
        invoke(x, "addChild", {child});
    // Takes c out of the tree and puts it under q, which makes it a grandchild of x with a name of
    // its own: contains must find it, getChildByName must not.
    invoke(q, "addChild", {atomOf(c)});
    razuvez::String* qName = core->internCString("q");
    struct Case {
        const char* label;
        std::function<Atom()> read;
        Atom expected;
    };
    // Names are compared exactly, so "Q" does not find q, and a miss gives null and no error.
    // contains counts the container itself and looks down, not up. The last row uses call, with no
    // code running: index -1, an error for running code, then gives null quietly.
    const Case cases[] = {
        {"numChildren", [&] { return get(x, "numChildren"); }, intArg(3)},
        {"getChildAt(1)", [&] { return invoke(x, "getChildAt", {intArg(1)}); }, q},
        {"getChildIndex(r)", [&] { return invoke(x, "getChildIndex", {r}); }, intArg(2)},
        {"getChildByName(\"q\")", [&] { return invoke(x, "getChildByName", {qName->toAtom()}); }, q},
        {"getChildByName(\"Q\"): exact", [&] { return invoke(x, "getChildByName", {core->internCString("Q")->toAtom()}); },
         razuvez::nullObjectAtom},
        {"getChildByName of a grandchild", [&] { return invoke(x, "getChildByName", {core->internCString("c")->toAtom()}); },
         razuvez::nullObjectAtom},
        {"contains(self)", [&] { return invoke(x, "contains", {x}); }, razuvez::trueAtom},
        {"contains(grandchild)", [&] { return invoke(x, "contains", {atomOf(c)}); }, razuvez::trueAtom},
        {"contains(parent)", [&] { return invoke(q, "contains", {x}); }, razuvez::falseAtom},
        {"contains(unrelated)", [&] { return invoke(x, "contains", {atomOf(a)}); }, razuvez::falseAtom},
        {"getChildAt without a sandbox", [&] { return call(x, "getChildAt", {intArg(-1)}); }, razuvez::nullObjectAtom},
    };
    for (const Case& each : cases) {
        Atom got = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { got = each.read(); });
        // Fatal, because after an error the value would still be undefined and the comparison
        // below would add a misleading failure.
        ASSERT_FALSE(error.raised) << each.label << ": " << error.text;
        EXPECT_EQ(got, each.expected) << each.label << ": " << text(got);
    }
}

// b's switches, heard by a: a change of tabChildren bubbles, a write of the
// same value tells nobody; mouseChildren is the container's alone.
TEST_F(ContainerApiTest, TabChildrenAnnouncesItsChangesAndMouseChildrenKeepsItsValue)
{
    showSandboxedTree();
    const Atom B = atomOf(b);
    // Set on a and not on b, so an entry proves that the event travelled up.
    add(atomOf(a), "tabChildrenChange", listener("changed"));
    struct Case {
        const char* property;
        Atom written;
        Atom read;
        // The journal is not cleared between rows, so this is the running total: 1 after the first
        // change, still 1 after the repeated value, 2 after the change back, and 2 through both
        // mouseChildren writes.
        size_t heard;
    };
    const Case cases[] = {
        {"tabChildren", razuvez::falseAtom, razuvez::falseAtom, 1},
        {"tabChildren", razuvez::falseAtom, razuvez::falseAtom, 1},
        {"tabChildren", razuvez::trueAtom, razuvez::trueAtom, 2},
        {"mouseChildren", razuvez::falseAtom, razuvez::falseAtom, 2},
        {"mouseChildren", razuvez::trueAtom, razuvez::trueAtom, 2},
    };
    // The starting value matters to the table: its first row counts as a change only because
    // tabChildren begins as true.
    for (const char* property : {"tabChildren", "mouseChildren"})
        EXPECT_EQ(get(B, property), razuvez::trueAtom) << property << " of a fresh container";
    for (const Case& each : cases) {
        ASSERT_EQ(outcome([&] { toplevel->setPublicProperty(B, core->internCString(each.property), each.written); }), "ok");
        EXPECT_EQ(get(B, each.property), each.read) << each.property;
        EXPECT_EQ(journal.size(), each.heard) << each.property;
    }
    // Phase 3 at a: the event was sent to b and bubbled.
    EXPECT_EQ(journal.front(), "changed:3@a");
}

TEST_F(ContainerApiTest, TheStageIsAContainerOfTheMoviesRoot)
{
    showSandboxedTree();
    const Atom stage = stageObject();
    // One child, the movie's root: a, b and c lie below it and are not counted, though contains,
    // further down, does reach c.
    EXPECT_EQ(get(stage, "numChildren"), intArg(1));
    EXPECT_EQ(invoke(stage, "getChildAt", {intArg(0)}), atomOf(root));
    EXPECT_EQ(invoke(stage, "contains", {atomOf(c)}), razuvez::trueAtom);
}

// A square 10.5 px wide beside the tree: the point's pixels are truncated
// before they become twips, so 10.9 px is column 10 and falls inside; what
// the caller may not reach is left out and reported as there.
TEST_F(ContainerApiTest, ObjectsUnderAPointAreFoundByWholePixelsAndOnlyWhereTheCallerMayReach)
{
    // Numbers without "px" are twips, so 210 by 200 is 10.5 by 10 pixels. The odd width leaves
    // half a pixel column that tells truncated points from untruncated ones.
    loadTreeMovie("shape 9\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 210 0\n  to 210 200\n  to 0 200\n"
                  "  to 0 0\nend\nplace 9 depth 5 name \"square\"\nframe\n");
    movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
    // The square's script object is required below, so the frame is sought and the queued actions
    // are run first.
    ASSERT_FALSE(raised([&] { movie->seekToFrame(2, false); }).raised);
    ASSERT_FALSE(raised([&] { player->queuedActions().executeQueuedActions(); }).raised);
    // showLoadedTree is not used here, so the test fills in the root, and below the square's
    // printed name, by itself.
    root = movie->displayNode();
    SObject* square = childNamed(root, "square");
    ASSERT_NE(square, nullptr);
    ASSERT_NE(square->getScriptObject(), nullptr);
    names[objectOf(square)] = "square";
    // Gives the names of the objects found, each followed by a comma, then "hidden" if something
    // there was withheld: "square," alone means found and nothing hidden.
    const auto under = [&](double x, double y) {
        std::string out;
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, treeCode());
            // Slot 0 is the class as receiver; the count of 2 passed to construct covers x and y.
            Atom argv[3] = {toplevel->apiClass(classes::zephyl_geom_Point)->toAtom(), core->atomFromDouble(x),
                            core->atomFromDouble(y)};
            const Atom point = toplevel->apiClass(classes::zephyl_geom_Point)->construct(2, argv);
            const Atom found = call(atomOf(root), "getObjectsUnderPoint", {point});
            const Atom hidden = call(atomOf(root), "areInaccessibleObjectsUnderPoint", {point});
            const int32_t length = std::stoi(text(get(found, "length")));
            for (int32_t i = 0; i < length; ++i)
                out += names[razuvez::atomObject(toplevel->getPublicProperty(found, core->internInt(i)))] + ",";
            out += hidden == razuvez::trueAtom ? "hidden" : "";
        });
        return error.raised ? error.text : out;
    };
    struct Case {
        double x;
        const char* expected;
    };
    // 10.6 px would be 212 twips, outside the 210, but cut to 10 px it is 200 and inside. 11 px is
    // 220 twips and misses, as does -1 on the other side.
    const Case cases[] = {{10.9, "square,"}, {10.6, "square,"}, {11, ""}, {5, "square,"}, {-1, ""}};
    for (const Case& each : cases)
        EXPECT_EQ(under(each.x, 5), each.expected) << each.x;
    SandboxedMovie other(sandbox("http://127.0.0.2/other.swf"));
    // Nothing about the square's place or shape changes, only whose code it counts as made by.
    static_cast<DisplayObjectObject*>(objectOf(square))->setCreatorContext(other.context);
    // The same point gave "square," above; now the object is missing from the list and its
    // presence is reported instead.
    EXPECT_EQ(under(5, 5), "hidden");
}

// c holds y, made by the tree's code, then x, made by other code: reads and
// removals by the tree's code reach x only when its sandbox lets them, and
// a refused removeChildren takes nothing away.
TEST_F(ContainerApiTest, ChildrenOfAnotherSandboxAreRefusedByNameOfTheOperation)
{
    showSandboxedTree();
    struct Case {
        // The operation named in the error's text, which is not always the method called:
        // removeChildren reports removeChildAt.
        const char* label;
        const char* method;
        std::vector<Atom> arguments;
    };
    razuvez::String* xName = core->internCString("x");
    const Case cases[] = {
        {"getChildAt", "getChildAt", {intArg(1)}},
        {"getChildByName", "getChildByName", {xName->toAtom()}},
        {"removeChildAt", "removeChildAt", {intArg(1)}},
        {"removeChildAt", "removeChildren", {}},
    };
    // The first address differs from the tree's in host and must be refused; the second differs in
    // file name alone and must be let through.
    for (const char* url : {"http://127.0.0.2/other.swf", "http://127.0.0.1/other.swf"}) {
        SandboxedMovie other(sandbox(url));
        const bool refused = std::string(url).find(".2/") != std::string::npos;
        for (const Case& each : cases) {
            const Atom C = atomOf(c);
            const Atom y = sprite("y");
            invoke(C, "addChild", {y});
            // Made by the other movie's code but added by the tree's: adding a foreign child is
            // allowed, and it is the later reads and removals that are judged.
            const Atom x = sprite("x", codeOf(other));
            invoke(C, "addChild", {x});
            Atom got = razuvez::undefinedAtom;
            const RaisedError error = raised([&] {
                CodeContextScope scope(core, treeCode());
                Atom argv[3] = {C};
                for (size_t i = 0; i < each.arguments.size(); ++i)
                    argv[i + 1] = each.arguments[i];
                got = razuvez::atomObject(get(C, each.method))->call(int32_t(each.arguments.size()), argv);
            });
            if (refused) {
                // The text names the caller's movie first and then the one that made the child.
                EXPECT_THAT(error.text, ::testing::HasSubstr("Error #2193: Security sandbox violation: " + std::string(each.label)
                                                             + ": http://127.0.0.1/tree.swf cannot access " + url))
                    << each.method;
                // For removeChildren this is the real test: y comes first and could be removed,
                // but must still be there once x has been refused.
                EXPECT_EQ(childNames(C), "y,x") << each.method;
            } else {
                EXPECT_FALSE(error.raised) << each.method << ": " << error.text;
                // Methods beginning with "get" must return x itself; what the removing ones return
                // is not checked.
                if (std::string(each.method).rfind("get", 0) == 0)
                    EXPECT_EQ(got, x) << each.method;
            }
            // c must be empty for the next row, or x would not be at index 1. A removed child has
            // no parent and is skipped; what remains is taken out by removeChild.
            for (Atom child : {x, y}) {
                if (nodeOf(child)->parent())
                    invoke(C, "removeChild", {child});
            }
        }
    }
}

// A chain of 50,000 sprites joined by addChild goes onto the stage and off
// it again; its ends hear their events, and neither that nor a point test
// walks it on the machine stack.
TEST_F(ContainerApiTest, AChainDeeperThanAnyStackGoesOntoTheStageAndOffWithItsEvents)
{
    constexpr int32_t kDepth = 50000;
    showSandboxedTree();
    std::vector<Atom> chain;
    chain.reserve(kDepth);
    for (int32_t i = 0; i < kDepth; ++i)
        chain.push_back(sprite(i == 0 ? "top" : i + 1 == kDepth ? "deepest" : ""));
    // Halves joined end to end: each join walks its own length once.
    std::function<void(int32_t, int32_t)> join = [&](int32_t first, int32_t end) {
        // A single sprite is already a chain, and this ends the recursion.
        if (end - first < 2)
            return;
        // Halving keeps the recursion shallow, about 16 levels for 50,000 sprites, and the total
        // work far below that of joining them one at a time. With four sprites, 0 takes 1, 2 takes
        // 3, and then 1 takes 2.
        const int32_t middle = first + (end - first) / 2;
        join(first, middle);
        join(middle, end);
        // The last sprite of the first half becomes the parent of the first sprite of the second,
        // which heads a finished chain by then.
        invoke(chain[size_t(middle - 1)], "addChild", {chain[size_t(middle)]});
    };
    ASSERT_EQ(outcome([&] { join(0, kDepth); }), "ok");
    const Atom top = chain.front(), deepest = chain.back();
    // Walks the whole length between the two ends; the check is that it completes without an
    // error.
    ASSERT_EQ(outcome([&] { invoke(top, "contains", {deepest}); }), "ok");
    for (const char* type : {"added", "addedToStage", "removed", "removedFromStage"})
        add(top, type, listener(std::string("top ") + type));
    // The far end listens to the stage events alone, the ones that have to travel down the whole
    // chain to reach it.
    for (const char* type : {"addedToStage", "removedFromStage"})
        add(deepest, type, listener(std::string("deepest ") + type));
    names[razuvez::atomObject(top)] = "top";
    names[razuvez::atomObject(deepest)] = "deepest";
    ASSERT_EQ(outcome([&] { invoke(atomOf(a), "addChild", {top}); }), "ok");
    // Asked of the node as well as of the journal, so a missing event and a missing stage link can
    // be told apart.
    EXPECT_TRUE(nodeOf(deepest)->isOnStage());
    ASSERT_EQ(outcome([&] {
        Atom argv[3] = {toplevel->apiClass(classes::zephyl_geom_Point)->toAtom(), core->atomFromDouble(5),
                        core->atomFromDouble(5)};
        // The sprites draw nothing, so the result is of no interest; the call has to get through
        // the full depth and return.
        invoke(top, "getObjectsUnderPoint", {toplevel->apiClass(classes::zephyl_geom_Point)->construct(2, argv)});
    }), "ok") << "the point test walks the chain on the heap too";
    ASSERT_EQ(outcome([&] { invoke(atomOf(a), "removeChild", {top}); }), "ok");
    EXPECT_FALSE(nodeOf(deepest)->isOnStage());
    // In both directions the top hears the change of parent first, then the stage event, and the
    // deepest sprite hears its stage event after the top.
    EXPECT_EQ(journal, (std::vector<std::string>{"top added:2@top", "top addedToStage:2@top",
                                                 "deepest addedToStage:2@deepest", "top removed:2@top",
                                                 "top removedFromStage:2@top", "deepest removedFromStage:2@deepest"}));
}

} // namespace
} // namespace coreplayer::api
