// Movies built by the movie builder whose code tags reach the player's
// script core: DoABC loads a compiled block into the movie's domain,
// SymbolClass binds its document class, and the frame's entry scripts run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/SpriteObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/core/player/QueuedActions.h"
#include "player/swf/DisplayScriptSide.h"
#include "player/swf/MovieTestSupport.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/TagDispatcher.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/player/display/NodeLookup.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/TextSink.h"
#include "tests/vm/core/StringConsole.h"

namespace coreplayer {
namespace {

// Shared by the blocks that use the initialiser below, since a plain function has no fixture to
// count in. SetUp sets it back to zero, so a test sees only its own runs.
int32_t coreHostScriptRuns = 0;

// Defines the block's classes and counts its runs.
razuvez::Atom coreHostClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The global goes on the scope stack before the first class is defined, and the classes are
    // defined on that same global.
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        api::defineClass(frame, global->toAtom(), uint32_t(i));
    ++coreHostScriptRuns;
    return razuvez::undefinedAtom;
}

// The classes differ by base so that each test can pick a fitting or unfitting one: Outline is a
// Shape and no sprite, Tile is a Sprite but no MovieClip, and Plain is no display object at all.
// Special is left unbound by the tests, so it can reach a character only through its base Clip.
// Bases are declared ahead of the classes that extend them, and the initialiser goes through the
// classes by rising index.
constexpr const char* kCoreHostClasses = R"(
    script movie {
        import zephyl.display.MovieClip;
        import zephyl.display.Shape;
        import zephyl.display.Sprite;
        package {
            public class Document extends MovieClip { public function Document(); }
            public class Outline extends Shape { public function Outline(); }
            public class Clip extends MovieClip { public function Clip(); }
            public class Special extends Clip { public function Special(); }
            public class Plain { public function Plain(); }
            public class Tile extends Sprite { public function Tile(); }
        }
    })";

// Writes the display events the script side is told, by node name.
class EventJournal : public DisplayScriptSide {
public:
    void dispatchDisplayEvent(SObject* node, int32_t event) override
    {
        // The name is read when the event arrives, so the journal holds the name the node has at
        // that moment. Any event but the two named ones is written as "other", which makes an
        // unexpected event show up in a comparison.
        std::string name;
        node->instanceName(name);
        journal.push_back((event == kAdded ? "added " : event == kAddedToStage ? "addedToStage " : "other ") + name);
    }
    // The remaining overrides do nothing or give fixed answers: no node has focus, the object
    // lists are empty and script objects may be released. The journal is thus the only state this
    // class keeps.
    void raiseError(int32_t) override {}
    void detachFromParent(SObject*) override {}
    void unbindNameFromParent(SObject*) override {}
    bool scriptObjectReleasable(const SObject*) const override { return true; }
    bool displayObjectListsEmpty() const override { return true; }
    void removeSubtreeFromLists(SObject*) override {}
    SObject* focusedNode() const override { return nullptr; }
    void clearFocus() override {}
    bool focusMustGo(const SObject*) const override { return false; }
    bool isShape(const SObject*) const override { return false; }

    std::vector<std::string> journal;
};

// Swaps in the journal as the script side and inherits everything else from ScriptCoreTagHost, so
// the tests run its real loading and binding. The journal is a member and lives exactly as long as
// the host.
class EventsCoreHost : public ScriptCoreTagHost {
public:
    using ScriptCoreTagHost::ScriptCoreTagHost;
    DisplayScriptSide* displayScriptSide() override { return &events; }
    EventJournal events;
};

class ScriptCoreTagHostTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        coreHostScriptRuns = 0;
        // recordList is filled before its address is published on the next line. The list refers
        // to the member and not to a copy, so a test can change the block later by assigning
        // recordList.
        recordList = &block.record;
        razuvez::kCompiledAbcRecords = {&recordList, 1};
        host = std::make_unique<EventsCoreHost>(player);
    }
    void TearDown() override
    {
        // The published list points into this fixture object, so it is emptied before the object
        // goes away. The host was built on the player and is dropped before the base class tears
        // down.
        razuvez::kCompiledAbcRecords = {};
        host.reset();
        PlayerVmCoreFixture::TearDown();
    }

    ScriptPlayer* movieWith(const std::string& tags)
    {
        const test::Bytes bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("t.swfd", "movie version 10\n" + tags, ".").movie);
        ScriptPlayer* movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        // The tag host and the root are set before the bytes arrive, and no tag is dispatched
        // here, so the caller decides how far to play. Each call makes its new movie the host's
        // root, so with two movies the last one built is the root until a test sets it again.
        movie->setTagHost(host.get());
        host->setRootMovie(movie);
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        movie->setRunsScript3(true);
        return movie;
    }

    razuvez::VmObject* documentClassOf(ScriptPlayer* movie)
    {
        // Goes from the movie's root character to the class bound to it, and gives null when no
        // class was bound or the binding failed.
        return core->movieScriptEnv(&movie->scriptSide())->classOfCharacter(movie->timelineRootCharacter());
    }

    // The movie at level 0 of a list of its own, built as far as its second frame.
    ScriptPlayer* shownMovieWith(const std::string& tags)
    {
        ScriptPlayer* movie = movieWith(tags);
        // The list is attached before the seek, because the seek dispatches the tags that place
        // objects.
        movie->setDisplayList(hold(DisplayList::create(player)));
        // Frames count from 0, so 1 is the second frame. Objects placed on the way are only queued
        // for construction; their script objects do not exist yet when this returns.
        const RaisedError error = raised([&] { movie->seekToFrame(1, false); });
        EXPECT_FALSE(error.raised) << error.text;
        return movie;
    }
    razuvez::VmObject* scriptObjectOf(const SObject* node) const
    {
        // Null until the queued construction has made the object, and still null if that
        // construction failed.
        return static_cast<razuvez::VmObject*>(node->getScriptObject());
    }
    bool isA(const SObject* node, razuvez::VmObject* classObject) const
    {
        razuvez::VmObject* object = scriptObjectOf(node);
        // A node without a script object counts as no match instead of being dereferenced. An
        // instance of a subclass passes, so a true result does not prove the exact class.
        return object && object->traits()->isSubtypeOf(static_cast<razuvez::ClassClosure*>(classObject)->instanceTraits());
    }
    razuvez::Atom propertyOf(const SObject* node, const char* name)
    {
        razuvez::Atom value = razuvez::undefinedAtom;
        // The read runs inside raised, so a script error becomes a failed expectation and the
        // caller gets undefined.
        EXPECT_FALSE(raised([&] {
            value = toplevel->getPublicProperty(scriptObjectOf(node)->toAtom(), core->internCString(name));
        }).raised);
        return value;
    }

    std::unique_ptr<EventsCoreHost> host;
    // The block's script initialiser is coreHostClassesScript.
    const test::DeclaredBlock block{kCoreHostClasses, &coreHostClassesScript};
    // The core finds the block through the address of this member, which SetUp publishes. Whatever
    // it points at must outlast the core's use of it.
    const razuvez::CompiledAbcRecord* recordList = nullptr;
};

TEST_F(ScriptCoreTagHostTest, AMoviesBlockRunsItsEntryScriptOnceAndBindsItsDocumentClass)
{
    ScriptPlayer* movie = movieWith("abc data " + test::hexOperand(block.stub()) + "\nsymbol 0 \"Document\"\nframe\nframe\n");
    // The expectation on the result sits inside the lambda; raised catches a script error, so the
    // test can print its text and go on.
    const RaisedError error = raised([&] { EXPECT_EQ(test::playThrough(*movie), TagDispatcher::kEnded); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_EQ(coreHostScriptRuns, 1);
    EXPECT_FALSE(player->life().aborting);
    razuvez::VmObject* documentClass = documentClassOf(movie);
    ASSERT_NE(documentClass, nullptr);
    // Checks the binding the other way as well: the class must lead back to the same root
    // character that led to the class.
    EXPECT_EQ(core->movieScriptEnv(&movie->scriptSide())
                  ->characterOfClass(static_cast<razuvez::ClassClosure*>(documentClass)->instanceTraits()),
              movie->timelineRootCharacter());

    // Rewinds and plays the same tags again. The run count stays at 1, and the document class must
    // be the same object, not a new one of the same name.
    movie->resetTimeline();
    movie->setFlags(0);
    EXPECT_FALSE(raised([&] { test::playThrough(*movie); }).raised);
    EXPECT_EQ(coreHostScriptRuns, 1) << "a rewind hands nothing twice";
    EXPECT_EQ(documentClassOf(movie), documentClass);
}

TEST_F(ScriptCoreTagHostTest, ADocumentClassThatIsNoSpriteAbortsThePlayer)
{
    ScriptPlayer* movie = movieWith("abc data " + test::hexOperand(block.stub()) + "\nsymbol 0 \"Outline\"\nframe\n");
    // Outline extends Shape, so it cannot serve as a document class. The error does not leave
    // playThrough; it shows in the aborting flag, and no class stays bound to the root character.
    EXPECT_FALSE(raised([&] { test::playThrough(*movie); }).raised) << "the core reports the error as uncaught";
    EXPECT_TRUE(player->life().aborting);
    EXPECT_EQ(documentClassOf(movie), nullptr);
}

TEST_F(ScriptCoreTagHostTest, EachMovieLoadsIntoItsOwnDomain)
{
    ScriptPlayer* first = movieWith("abc data " + test::hexOperand(block.stub()) + "\nsymbol 0 \"Document\"\nframe\n");
    EXPECT_FALSE(raised([&] { test::playThrough(*first); }).raised);
    // The same block is loaded again, but without a symbol tag. Its initialiser runs once for each
    // movie, which makes 2, and the second movie has no document class even though its own domain
    // holds a class called Document.
    ScriptPlayer* second = movieWith("abc data " + test::hexOperand(block.stub()) + "\nframe\n");
    EXPECT_FALSE(raised([&] { test::playThrough(*second); }).raised);
    EXPECT_EQ(coreHostScriptRuns, 2);
    EXPECT_NE(documentClassOf(first), nullptr);
    EXPECT_EQ(documentClassOf(second), nullptr);
    EXPECT_NE(core->movieScriptEnv(&first->scriptSide())->domainEnv(),
              core->movieScriptEnv(&second->scriptSide())->domainEnv());
}

TEST_F(ScriptCoreTagHostTest, AClassNamePlacesTheCharacterBoundToItOrToABaseClass)
{
    ScriptPlayer* movie = movieWith("sprite 5\n  frame\nend\nabc data " + test::hexOperand(block.stub()) + "\nsymbol 5 \"Clip\"\nframe\n"
                                    "place depth 1 class \"Clip\"\nplace depth 2 class \"Special\"\n"
                                    "place depth 3 class \"Missing\"\nframe\n");
    // The display list and level are set by hand because this movie comes from movieWith;
    // shownMovieWith would leave it at level 0.
    movie->setDisplayList(hold(DisplayList::create(player)));
    movie->setLevel(1);
    const RaisedError error = raised([&] { movie->seekToFrame(1, false); });
    EXPECT_FALSE(error.raised) << "an unknown class is reported as uncaught: " << error.text;
    ASSERT_NE(movie->displayNode(), nullptr);
    // Pairs of depth and character id. "Special" has no character of its own and gets 5 through
    // its base Clip, so depths 1 and 2 both show 5. "Missing" places nothing, so there is no entry
    // for depth 3.
    std::vector<std::pair<int32_t, uint16_t>> placed;
    for (const SObject* child = movie->displayNode()->firstChild(); child; child = child->nextSibling())
        placed.emplace_back(child->depth(), child->character()->id);
    EXPECT_EQ(placed, (std::vector<std::pair<int32_t, uint16_t>>{{1, 5}, {2, 5}}));
}

// The sprite of a class made with new has built its first frame and skips
// the next advance; a class that is no MovieClip gets its timeline stopped.
TEST_F(ScriptCoreTagHostTest, NewOfASpriteClassGetsATimelineThatWaitsAndPlaysOnlyForAMovieClip)
{
    ScriptPlayer* movie = movieWith("sprite 5\n  frame\n  frame\nend\nabc data " + test::hexOperand(block.stub())
                                    + "\nsymbol 5 \"Clip\"\nframe\n");
    EXPECT_FALSE(raised([&] { test::playThrough(*movie); }).raised);
    MovieScriptEnv* env = core->movieScriptEnv(&movie->scriptSide());
    // The first class is bound to character 5 and the second is the built-in Sprite, which the
    // movie binds to nothing. The pair covers both ways a new sprite can come by its character.
    razuvez::VmObject* classes[2] = {env->classOfCharacter(movie->findCharacter(5)),
                                     toplevel->apiClass(api::classes::zephyl_display_Sprite)};
    ASSERT_NE(classes[0], nullptr);
    api::SpriteObject* made[2] = {};
    const RaisedError error = raised([&] {
        // The scope makes the movie's code context current for both constructions, as if the
        // movie's own code had called new.
        CodeContextScope scope(core, env->codeContext());
        for (int i = 0; i < 2; ++i) {
            // Slot 0 holds the receiver and is not counted, so a call without arguments passes a
            // count of 0 and an array of one.
            razuvez::Atom argv[1] = {classes[i]->toAtom()};
            made[i] = static_cast<api::SpriteObject*>(razuvez::atomObject(classes[i]->construct(0, argv)));
        }
    });
    ASSERT_FALSE(error.raised) << error.text;
    // Clip brings its bound character 5. The plain Sprite has none in the movie and gets the
    // character kept for sprites made by script.
    const uint16_t ids[2] = {5, SCharacter::kScriptSpriteId};
    for (int i = 0; i < 2; ++i) {
        SObject* node = made[i]->displayNode();
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->character()->id, ids[i]);
        ASSERT_NE(node->thread(), nullptr) << i;
        // Node and thread must point at each other.
        EXPECT_EQ(node->thread()->displayNode(), node);
        EXPECT_TRUE(node->thread()->flags() & ScriptThread::kSkipNextAdvance) << i;
        // Only index 0, the Clip, is a MovieClip and goes on playing.
        EXPECT_EQ(node->thread()->isPlaying(), i == 0) << i;
    }
    // The script sprite character is found through the movie, although no tag in the description
    // defines it.
    EXPECT_EQ(movie->findCharacter(SCharacter::kScriptSpriteId)->kind, SCharacter::kSprite);
    EXPECT_FALSE(player->life().aborting);
}

TEST_F(ScriptCoreTagHostTest, TheRootMovieIsTheHostsRoot)
{
    ScriptPlayer* first = movieWith("frame\n");
    ScriptPlayer* second = movieWith("frame\n");
    // Building the second movie made it the root, so the first is set again here. The checks below
    // show that the role moves with the host's setting and is not fixed when a movie is built.
    host->setRootMovie(first);
    EXPECT_TRUE(first->scriptSide().isRootMovie());
    EXPECT_FALSE(second->scriptSide().isRootMovie());
    // Character id 0 finds nothing when asked through the script side.
    EXPECT_EQ(first->scriptSide().findCharacter(0), nullptr);
    EXPECT_EQ(first->scriptSide().swfVersion(), 10);
}

// A closed triangle with two sides of 20 px. The test needs only a shape with id 1 that a class
// can be bound to.
constexpr const char* kOutline = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n  to 0 0\nend\n";

// The frame's queued actions make what the timeline placed, parents before
// children and siblings by depth, whatever the placing order; a sprite's
// constructor makes its children first, so each hears "added" and, on the
// stage, "addedToStage" before its parent; a named child is its parent's
// property, an automatically named one is not.
TEST_F(ScriptCoreTagHostTest, PlacedObjectsAreMadeByTheFramesQueuedActionsInTreeOrder)
{
    // The second frame places "holder" at depth 2 before "first" at depth 1, so order of placing
    // and order of depth differ and the journal can tell them apart. Character 6 has no symbol,
    // which leaves "holder" a plain MovieClip. Its second child has no name in the description and
    // gets a generated one.
    ScriptPlayer* movie = shownMovieWith(std::string(kOutline) + "sprite 5\n  frame\nend\n"
                                         "sprite 6\n  place 1 depth 1 name \"inner\"\n  place 5 depth 2\n  frame\nend\n"
                                         "abc data " + test::hexOperand(block.stub()) + "\nsymbol 5 \"Clip\"\nsymbol 1 \"Outline\"\nframe\n"
                                         "place 6 depth 2 name \"holder\"\nplace 5 depth 1 name \"first\"\nframe\nframe\n");
    SObject* root = movie->displayNode();
    ASSERT_NE(root, nullptr);
    SObject* first = childNamed(root, "first");
    SObject* holder = childNamed(root, "holder");
    ASSERT_TRUE(first && holder);
    SObject* inner = childNamed(holder, "inner");
    ASSERT_NE(inner, nullptr);
    // The nameless child of character 5 can be reached only as the sibling after "inner", at depth
    // 2 in "holder".
    SObject* unnamed = inner->nextSibling();
    ASSERT_NE(unnamed, nullptr);
    // Proves that the seek only queued the constructions, so the journal below comes from the
    // frame that doPlay runs.
    EXPECT_GT(player->queuedActions().pendingConstructions(), 0);

    // One frame of the frame loop steps the timeline on to its third frame,
    // which keeps what the second placed, and runs the queued actions.
    player->frameTimer().setMovieFrameInterval(1000.0 / 60);
    player->frameTimer().movieRunning = true;
    player->frameClock().start(player->getTimer());
    const RaisedError error = raised([&] { player->doPlay(true); });
    ASSERT_FALSE(error.raised) << error.text;
    std::string automatic;
    // The generated name is asked from the node, so the expected journal does not depend on how
    // such names are formed.
    ASSERT_TRUE(unnamed->instanceName(automatic));
    // "first" leads because it has the lower depth. The constructor of "holder" then makes "inner"
    // and the generated child before "holder" gets its own events, and the root, which contains
    // them all, comes last.
    EXPECT_EQ(host->events.journal,
              (std::vector<std::string>{"added first", "addedToStage first", "added inner", "addedToStage inner",
                                        "added " + automatic, "addedToStage " + automatic, "added holder",
                                        "addedToStage holder", "added root1", "addedToStage root1"}));
    EXPECT_EQ(player->queuedActions().pendingConstructions(), 0);
    MovieScriptEnv* env = core->movieScriptEnv(&movie->scriptSide());
    razuvez::VmObject* movieClip = toplevel->apiClass(api::classes::zephyl_display_MovieClip);
    EXPECT_TRUE(isA(root, movieClip));
    EXPECT_TRUE(isA(first, env->classOfCharacter(movie->findCharacter(5))));
    EXPECT_TRUE(isA(unnamed, env->classOfCharacter(movie->findCharacter(5))));
    EXPECT_TRUE(isA(holder, movieClip));
    EXPECT_TRUE(isA(inner, env->classOfCharacter(movie->findCharacter(1))));
    for (const SObject* node : {root, first, holder, inner, unnamed})
        EXPECT_FALSE(node->hasFlags(SObject::kKeptByScriptGlue)) << "made, so no longer held";
    // Compares atoms, so the property must hold the very script object of the child and not merely
    // one of the same class.
    EXPECT_EQ(propertyOf(root, "first"), scriptObjectOf(first)->toAtom());
    EXPECT_EQ(propertyOf(root, "holder"), scriptObjectOf(holder)->toAtom());
    EXPECT_EQ(propertyOf(holder, "inner"), scriptObjectOf(inner)->toAtom());
    EXPECT_EQ(propertyOf(holder, automatic.c_str()), razuvez::undefinedAtom) << "a generated name binds nothing";
}

// A symbol class that is no DisplayObject is TypeError 2022, reported; its
// object gets no script object, and its siblings and parent are made.
TEST_F(ScriptCoreTagHostTest, AClassThatIsNoDisplayObjectIsTypeError2022AndTheQueueGoesOn)
{
    std::string console;
    // The reported error does not reach raised, so its text is caught through the console stream
    // instead.
    core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    ScriptPlayer* movie = shownMovieWith("sprite 5\n  frame\nend\nsprite 6\n  frame\nend\nabc data "
                                         + test::hexOperand(block.stub()) + "\nsymbol 5 \"Plain\"\nframe\n"
                                         "place 5 depth 1 name \"plain\"\nplace 6 depth 2 name \"after\"\nframe\n");
    // The queue is run directly, without the frame loop, because nothing here needs the timeline
    // to move on.
    const RaisedError error = raised([&] { player->queuedActions().executeQueuedActions(); });
    // The stream writes into a local string, so it is detached before that string goes out of
    // scope, and before the first assertion that could leave the test early.
    core->setConsoleStream(nullptr);
    ASSERT_FALSE(error.raised) << error.text;
    SObject* root = movie->displayNode();
    EXPECT_EQ(childNamed(root, "plain")->getScriptObject(), nullptr);
    EXPECT_NE(childNamed(root, "after")->getScriptObject(), nullptr);
    EXPECT_NE(console.find("TypeError: Error #2022"), std::string::npos) << console;
    // The failed construction must not leave its node marked as under construction, or the mark
    // would still stand for what is made next.
    EXPECT_EQ(core->constructingObject(), nullptr);
    // "plain" appears nowhere: an object that was not made gets no events, while its sibling and
    // the root get theirs as usual.
    EXPECT_EQ(host->events.journal,
              (std::vector<std::string>{"added after", "addedToStage after", "added root1", "addedToStage root1"}));
}

// A timeline sprite of a class that is no MovieClip stops; a MovieClip plays.
TEST_F(ScriptCoreTagHostTest, ATimelineSpriteOfASpriteClassStops)
{
    // Each pass builds a movie of its own and loads the block into it, so character 5 is bound to
    // Clip in one and to Tile in the other.
    for (const char* className : {"Clip", "Tile"}) {
        ScriptPlayer* movie = shownMovieWith("sprite 5\n  frame\n  frame\nend\nabc data " + test::hexOperand(block.stub())
                                             + "\nsymbol 5 \"" + className + "\"\nframe\nplace 5 depth 1 name \"clip\"\nframe\n");
        SObject* clip = childNamed(movie->displayNode(), "clip");
        ASSERT_NE(clip, nullptr);
        ASSERT_FALSE(raised([&] { player->queuedActions().executeQueuedActions(); }).raised);
        ASSERT_NE(clip->getScriptObject(), nullptr) << className;
        // Tile extends Sprite, so its thread has stopped once the object is made; Clip extends
        // MovieClip and keeps playing. The sprite has two frames, so there is somewhere to play
        // to.
        EXPECT_EQ(clip->thread()->isPlaying(), std::string(className) == "Clip") << className;
    }
}

// Boom extends none of the built-in types, and Wrong is a byte array that the test binds to a
// sound. Wronger stays unbound, so its lookup has to climb to Wrong.
constexpr const char* kAssetClasses = R"(
    script assets {
        import zephyl.display.Shape;
        import zephyl.utils.ByteArray;
        package {
            public class Boom { public function Boom(); }
            public class Blob extends ByteArray { public function Blob(); }
            public class Outline extends Shape { public function Outline(); }
            public class Wrong extends ByteArray { public function Wrong(); }
            public class Wronger extends Wrong { public function Wronger(); }
        }
    })";

// SymbolClass binds a sound, binary data and a shape to classes, and a
// byte-array class to the sound, which its subclass finds too.
TEST_F(ScriptCoreTagHostTest, ClassesFindTheCharactersTheirMovieBindsOfTheKindTheyWant)
{
    // The core keeps the block's record until it is destroyed, after the test.
    static const test::DeclaredBlock assets{kAssetClasses, &coreHostClassesScript};
    // SetUp published the address of recordList, so this assignment alone swaps the block the core
    // can find. It has to come before the movie's tags are played.
    recordList = &assets.record;
    ScriptPlayer* movie = movieWith("sound 10 pcm wave sine freq 440 rate 22050 samples 2205\n"
                                    "binary 21 hex:cafebabe\n"
                                    "shape 1 version 3\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n"
                                    "  to 20px 20px\n  to 0 0\nend\n"
                                    "abc data " + test::hexOperand(assets.stub())
                                    + "\nsymbol 10 \"Boom\"\nsymbol 21 \"Blob\"\nsymbol 1 \"Outline\"\n"
                                      "symbol 10 \"Wrong\"\nframe\n");
    ASSERT_FALSE(raised([&] { test::playThrough(*movie); }).raised);
    MovieScriptEnv* env = core->movieScriptEnv(&movie->scriptSide());
    // Looks the name up in the movie's own code context, where its block was loaded. A failed
    // lookup fails the expectation and gives null, which the callers inside the loop check for.
    auto classNamed = [&](const char* name) {
        razuvez::ClassClosure* found = nullptr;
        const RaisedError error = raised(
            [&] { found = toplevel->getClassOrThrow(env->codeContext(), core->newStringFromUtf8CString(name)); });
        EXPECT_FALSE(error.raised) << name << ": " << error.text;
        return found;
    };

    struct Case {
        const char* className;
        int32_t wanted;
        uint16_t expected;
    };
    // Sound 10 is bound to both Boom and Wrong, so one character may serve several classes. Wrong
    // and Wronger ask for any kind, because a byte-array class does not match the kind of a sound.
    const Case cases[] = {
        {"Boom", SCharacter::kSound, 10},
        {"Blob", SCharacter::kBinaryData, 21},
        {"Outline", SCharacter::kShape, 1},
        {"Wrong", PlayerToplevel::kAnyKind, 10},
        {"Wronger", PlayerToplevel::kAnyKind, 10},
    };
    for (const Case& c : cases) {
        razuvez::ClassClosure* classObject = classNamed(c.className);
        ASSERT_NE(classObject, nullptr);
        SCharacter* found = nullptr;
        // A fresh lookup for each case, with the error text kept so that a failure names the class
        // it came from.
        const RaisedError error =
            raised([&] { found = toplevel->findSymbolForClass(classObject->instanceTraits(), c.wanted); });
        EXPECT_FALSE(error.raised) << c.className << ": " << error.text;
        // Compares with the character the movie itself holds under that id, so a copy of it would
        // fail.
        EXPECT_EQ(found, movie->findCharacter(c.expected)) << c.className;
    }
    EXPECT_FALSE(player->life().aborting);

    // The receiver slot is null here and the argument count is 0.
    razuvez::Atom argv[1] = {razuvez::nullObjectAtom};
    razuvez::Atom blob = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] { blob = classNamed("Blob")->construct(0, argv); }).raised);
    // A new Blob already holds the data of character 21: four bytes, from 0xca to 0xbe, although
    // the constructor was given no argument.
    razuvez::ByteArray& bytes = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(blob))->byteArray();
    ASSERT_EQ(bytes.length(), 4u);
    EXPECT_EQ(bytes.dataPointer()[0], 0xca);
    EXPECT_EQ(bytes.dataPointer()[3], 0xbe);
}

} // namespace
} // namespace coreplayer
