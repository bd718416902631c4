// Movie clips as script drives them: navigation by number, label and scene,
// the frame scripts of addFrameScript in the frame's queued actions, and
// the player's frame that steps the timelines before "enterFrame".

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectContainerObject.h"
#include "api/display/MovieClipObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/QueuedActions.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/display/NodeLookup.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/TextSink.h"
#include "tests/vm/core/StringConsole.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Drives movie clips through real timelines: show() writes a movie from a text description, feeds
// its bytes to a ScriptPlayer and keeps its root object, and the tests call clip methods by name
// and compare the results as text. A frame script is a closure kept in the fixture's map under its
// FrameScript instance; script() makes the pair, and clipScriptRun, a plain function, finds the
// closure through the runningClipTest global. So SetUp must have set that global before a script
// runs, and show() must have run the movie's block before script() can make an instance.
class ClipTest;
ClipTest* runningClipTest = nullptr;
// Undefined until clipClassesScript has run. SetUp resets it, so that script() cannot pick up a
// class left by an earlier test.
Atom clipScriptClass = razuvez::undefinedAtom;

// Declared ahead because ClipScriptBlock takes its address, while its body needs the complete
// ClipTest.
Atom clipScriptRun(razuvez::VmObject* self, const Atom* values, int32_t count, razuvez::MethodEnv* env);

Atom clipClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    // Only the last class defined is kept. The block declares one class, FrameScript, so that is
    // the one; with a second class, the last in the pool would be kept instead.
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        clipScriptClass = defineClass(frame, global->toAtom(), uint32_t(i));
    return razuvez::undefinedAtom;
}

// This text is used twice, for the block itself and to look up the index of run, so both agree on
// the method numbers. run takes ...rest so that a call with no arguments and a call with an event
// both fit its signature.
constexpr const char* kClipScriptClasses = R"(
    script movie {
        package {
            public class FrameScript {
                public function FrameScript();
                public function run(...rest):void;
            }
        }
    })";

// The block of FrameScript, whose method run is clipScriptRun: a frame
// script gets no arguments, a listener its event.
struct ClipScriptBlock : test::DeclaredBlock {
    ClipScriptBlock() : DeclaredBlock(kClipScriptClasses, &clipClassesScript)
    {
        // Assembled again here only for its symbol list, which tells under which index run sits in
        // the compiled table.
        const abcasm::Assembly assembly =
            abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kClipScriptClasses)});
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            // The match is on the last part of the name alone, so a method named run in a further
            // class would get the same native body.
            if (symbol.kind == abcasm::BlockSymbol::Kind::Method && symbol.nameParts.back() == "run")
                compiled[symbol.index] = reinterpret_cast<const void*>(&clipScriptRun);
        }
    }
};

// Six frames; "5a" labels the second, "1.5" the third.
constexpr const char* kLabelledFrames = "frame\nlabel \"5a\"\nframe\nlabel \"1.5\"\nframe\nframe\nframe\nframe\n";
// Two scenes of three frames: "a" in the first scene's second frame, "b"
// in the second scene's second.
constexpr const char* kSceneFrames = "scenes scene 0 \"one\" scene 3 \"two\" frame_label 1 \"a\" frame_label 4 \"b\"\n"
                                     "frame\nframe\nframe\nframe\nframe\nframe\n";

// acts and scriptEnv are public because clipScriptRun, a free function, uses them while a script
// runs.
class ClipTest : public ApiCallFixture {
public:
    // What the frame scripts did, in order.
    std::vector<std::string> journal;
    // Keyed by the instance's address and not by the label, so two scripts with the same label
    // still keep their own acts.
    std::map<razuvez::VmObject*, std::function<void()>> acts;
    // The method environment of the script that runs now.
    razuvez::MethodEnv* scriptEnv = nullptr;

protected:
    void SetUp() override
    {
        // The base comes first: the lines below use its player and core.
        ApiCallFixture::SetUp();
        runningClipTest = this;
        clipScriptClass = razuvez::undefinedAtom;
        recordList = &block.record;
        // The record table is given as a pointer and a count of one, and the pointer leads to the
        // recordList member. That member must stay in place until TearDown empties the table.
        razuvez::kCompiledAbcRecords = {&recordList, 1};
        host = std::make_unique<ScriptCoreTagHost>(player);
        messageTexts.emplace(core);
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    }

    void TearDown() override
    {
        // All of this is undone before the base's TearDown, in which the core and player it was
        // made from are taken down. The console stream goes first because it writes into a string
        // of this fixture.
        core->setConsoleStream(nullptr);
        messageTexts.reset();
        razuvez::kCompiledAbcRecords = {};
        runningClipTest = nullptr;
        host.reset();
        ApiCallFixture::TearDown();
    }

    // The movie of the frames, its block in the first, at level 0 of a
    // list of its own, shown at its first frame with its objects made.
    void show(const std::string& frames, int32_t version = 10, const std::string& definitions = "")
    {
        // The definitions stand before the first frame tag, so a "place" among them belongs to the
        // first frame and its object is there as soon as show() returns.
        const std::string text = "movie version " + std::to_string(version) + "\n" + definitions + "abc data "
                                 + swfbuild::hexOperand(block.stub()) + "\n" + frames;
        bytes = swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("clip.swfd", text, ".").movie);
        movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        movie->setTagHost(host.get());
        host->setRootMovie(movie);
        // The whole image goes in with one call, so all frames have arrived before the first is
        // sought. The test that feeds a movie in chunks builds its player by hand for that reason.
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        movie->setRunsScript3(true);
        movie->setDisplayList(hold(DisplayList::create(player)));
        const RaisedError shown = raised([&] {
            // Frames count from 0 here and in currentFrame() of the player, but from 1 in the
            // script's currentFrame. The queued actions must run next, since the block's script
            // has to define FrameScript before a test calls script().
            movie->seekToFrame(0, false);
            player->queuedActions().executeQueuedActions();
        });
        // A failed ASSERT only returns from show() and not from the test, so callers wrap the call
        // in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a null root.
        ASSERT_FALSE(shown.raised) << shown.text;
        ASSERT_NE(movie->displayNode(), nullptr);
        root = razuvez::atomObject(atomOf(movie->displayNode()));
    }

    Atom atomOf(const SObject* node) const { return static_cast<razuvez::VmObject*>(node->getScriptObject())->toAtom(); }
    // The cast is not checked, so the object must be a movie clip.
    MovieClipObject* clipOf(Atom object) const { return static_cast<MovieClipObject*>(razuvez::atomObject(object)); }

    // A frame script that writes its label, then acts.
    Atom script(const std::string& label, std::function<void()> act = {})
    {
        EXPECT_TRUE(razuvez::isObjectAtom(clipScriptClass)) << "the movie's block defines FrameScript";
        // The first entry of argv is the receiver, here the class, and is not counted: a construct
        // without arguments passes 0 with an array of one.
        razuvez::Atom argv[1] = {clipScriptClass};
        razuvez::VmObject* instance = hold(razuvez::atomObject(razuvez::atomObject(clipScriptClass)->construct(0, argv)));
        // label and act are copied because the closure runs after script() has returned. What act
        // itself captures by reference must still be alive when the frame plays.
        acts[instance] = [this, label, act] {
            journal.push_back(label);
            if (act)
                act();
        };
        // Reading run from the instance gives a function tied to it, so clipScriptRun gets that
        // instance as self whoever makes the call, and can find its act.
        return hold(razuvez::atomObject(get(instance->toAtom(), "run")))->toAtom();
    }

    // The player's frame: timelines, "enterFrame", the queued actions.
    void playFrame()
    {
        player->frameTimer().movieRunning = true;
        player->doPlay(false);
    }

    // The script called as a function of no arguments.
    std::string invoke(Atom function)
    {
        return outcome([&] {
            // Null will do as the receiver, since the functions made by script() bring their own
            // instance.
            Atom receiver[1] = {razuvez::nullObjectAtom};
            return razuvez::atomObject(function)->call(0, receiver);
        });
    }

    // The method called with any number of arguments.
    std::string run(Atom clip, const char* method, std::initializer_list<Atom> arguments)
    {
        // The clip goes first as the receiver, but the count passed below leaves it out: two
        // arguments make an argv of three entries and a count of 2.
        std::vector<Atom> argv{clip};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return outcome([&] {
            return razuvez::atomObject(get(clip, method))->call(int32_t(arguments.size()), argv.data());
        });
    }
    std::string read(Atom clip, const char* property)
    {
        return outcome([&] { return get(clip, property); });
    }
    // A scene written as name:frames[label@frame ...].
    std::string sceneText(Atom scene)
    {
        const Atom labels = get(scene, "labels");
        std::string text = read(scene, "name") + ":" + read(scene, "numFrames") + "[";
        for (int32_t i = 0; i < std::stoi(read(labels, "length")); ++i) {
            const Atom label = get(labels, std::to_string(i).c_str());
            text += (i ? " " : "") + read(label, "name") + "@" + read(label, "frame");
        }
        return text + "]";
    }
    // Makes a string atom. Alone, this overload would hide the base's text, which turns an atom
    // into text, so the using line brings that one back.
    Atom text(const char* value) { return core->internLatin1(value)->toAtom(); }
    using ApiCallFixture::text;

    std::unique_ptr<ScriptCoreTagHost> host;
    // Optional, since it needs the core and so can be made only after the base's SetUp.
    std::optional<MessageTexts> messageTexts;
    const ClipScriptBlock block;
    const razuvez::CompiledAbcRecord* recordList = nullptr;
    // A member and not a local of show(), so that the bytes given to the movie stay in place after
    // show() returns.
    std::vector<uint8_t> bytes;
    ScriptPlayer* movie = nullptr;
    razuvez::VmObject* root = nullptr;
    std::string console;
};

Atom clipScriptRun(razuvez::VmObject* self, const Atom*, int32_t, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Stored before the act runs, because an act may need the environment of its own call, as the
    // one that restarts the clips does.
    runningClipTest->scriptEnv = env;
    // self must come from script(). For another instance the map would insert an empty function,
    // and calling that throws.
    runningClipTest->acts[self]();
    return razuvez::undefinedAtom;
}

TEST_F(ClipTest, AFrameIsANumberOnlyWhenItIsAWholeBaseTenNumber)
{
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames));
    struct Case {
        Atom frame;
        const char* reached;
    };
    // Blanks around a number are allowed. Reading only the leading digits would send "5a" to frame
    // 5 and "1.5" to frame 1; as labels they reach frames 2 and 3.
    const Case cases[] = {{razuvez::intAtom(4), "4"}, {text("5"), "5"}, {text(" 6 "), "6"},
                          {text("5a"), "2"},           {text("1.5"), "3"}};
    for (const Case& c : cases) {
        // Back to frame 1 before each case, so that a call which does nothing cannot pass on the
        // position of the case before.
        ASSERT_EQ(run(root->toAtom(), "gotoAndStop", {razuvez::intAtom(1)}), "undefined");
        EXPECT_EQ(run(root->toAtom(), "gotoAndPlay", {c.frame}), "undefined") << text(c.frame);
        EXPECT_EQ(read(root->toAtom(), "currentFrame"), c.reached) << text(c.frame);
    }
    // The last case left the clip on the third frame, which carries this label itself, so both
    // properties agree.
    EXPECT_EQ(read(root->toAtom(), "currentLabel"), "1.5");
    EXPECT_EQ(read(root->toAtom(), "currentFrameLabel"), "1.5");
    // The fourth frame has no label: currentLabel looks back to the third, while currentFrameLabel
    // answers for the frame alone.
    ASSERT_EQ(run(root->toAtom(), "gotoAndStop", {razuvez::intAtom(4)}), "undefined");
    EXPECT_EQ(read(root->toAtom(), "currentLabel"), "1.5") << "the last label passed";
    EXPECT_EQ(read(root->toAtom(), "currentFrameLabel"), "null");
}

TEST_F(ClipTest, ScenesCountTheirFramesFromTheirOwnStart)
{
    ASSERT_NO_FATAL_FAILURE(show(kSceneFrames));
    const Atom clip = root->toAtom();
    // Scene two starts at the player's frame 3, counted from 0, so its third frame is 3 + 3 - 1 =
    // 5, while script still reads 3.
    EXPECT_EQ(run(clip, "gotoAndStop", {razuvez::intAtom(3), text("two")}), "undefined");
    EXPECT_EQ(read(clip, "currentFrame"), "3");
    EXPECT_EQ(movie->currentFrame(), 5);
    EXPECT_EQ(run(clip, "gotoAndStop", {text("b")}), "undefined") << "a label of the current scene";
    EXPECT_EQ(movie->currentFrame(), 4);
    EXPECT_EQ(read(clip, "currentLabel"), "b");
    // Label "a" exists, but in scene one. Without a scene argument the search stays in the current
    // scene; naming the scene, as below, finds it.
    EXPECT_EQ(run(clip, "gotoAndStop", {text("a")}), "ArgumentError: Error #2109: Frame label a not found in scene two.");
    EXPECT_EQ(run(clip, "gotoAndStop", {razuvez::intAtom(1), text("three")}),
              "ArgumentError: Error #2108: Scene three was not found.");
    EXPECT_EQ(run(clip, "gotoAndStop", {text("a"), text("one")}), "undefined");
    EXPECT_EQ(movie->currentFrame(), 1);
    EXPECT_EQ(run(clip, "prevScene", {}), "undefined") << "the first scene stays at its start";
    EXPECT_EQ(movie->currentFrame(), 0);
    // From scene one the first call goes to frame 3, where scene two starts. The second finds no
    // further scene and ends on the same frame.
    EXPECT_EQ(run(clip, "nextScene", {}), "undefined");
    EXPECT_EQ(run(clip, "nextScene", {}), "undefined") << "the last scene goes to its own start";
    EXPECT_EQ(movie->currentFrame(), 3);
    // Only gotoAndStop and the scene moves were called, and gotoAndStop leaves this flag alone, so
    // moving between scenes has set it.
    EXPECT_EQ(read(clip, "isPlaying"), "true");
}

TEST_F(ClipTest, ScenesAndLabelsAreScriptObjectsCountedFromTheirScene)
{
    struct Case {
        const char* frames;
        const char* scenes;
        const char* current;
    };
    // The frame_label tags count from 0 over the movie, script from 1 within the scene: "b" at 4,
    // in a scene that starts at 3, reads 4 - 3 + 1 = 2. A movie without a scene table answers one
    // unnamed scene that holds all six frames.
    const Case cases[] = {
        {kSceneFrames, "one:3[a@2] two:3[b@2]", "two:3[b@2]"},
        {kLabelledFrames, ":6[5a@2 1.5@3]", ":6[5a@2 1.5@3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenes);
        ASSERT_NO_FATAL_FAILURE(show(c.frames));
        // Taken anew in each round, since show() replaces both the movie and its root.
        const Atom clip = root->toAtom();
        // The number counts from the start of the current scene and may run past its end: 5 from
        // scene one, which has three frames, lands in scene two.
        ASSERT_EQ(run(clip, "gotoAndStop", {razuvez::intAtom(5)}), "undefined");
        const Atom scenes = get(clip, "scenes");
        std::string all;
        for (int32_t i = 0; i < std::stoi(read(scenes, "length")); ++i)
            all += (i ? " " : "") + sceneText(get(scenes, std::to_string(i).c_str()));
        EXPECT_EQ(all, c.scenes);
        const Atom current = get(clip, "currentScene");
        EXPECT_EQ(sceneText(current), c.current);
        EXPECT_EQ(read(get(clip, "currentLabels"), "length"), read(get(current, "labels"), "length"));
    }
}

TEST_F(ClipTest, WithoutScenesASceneOrAnUnknownLabelIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames));
    EXPECT_EQ(run(root->toAtom(), "gotoAndStop", {razuvez::intAtom(1), text("one")}),
              "ArgumentError: Error #2108: Scene one was not found.");
    // With no scene name to give, the message repeats the label in the scene's place.
    EXPECT_EQ(run(root->toAtom(), "gotoAndStop", {text("nowhere")}),
              "ArgumentError: Error #2109: Frame label nowhere not found in scene nowhere.");
}

// Code of the oldest content (its compatibility flags without bit 0) goes
// to the first frame instead.
TEST_F(ClipTest, AnUnknownLabelOfOldestContentGoesToTheFirstFrame)
{
    player->versions().apiVersion = 1;
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames));
    ASSERT_EQ(run(root->toAtom(), "gotoAndStop", {razuvez::intAtom(4)}), "undefined");
    // The call is made inside a FrameScript method, so that the movie's own code is the caller.
    // The clip stands on frame 4 by then, so arriving at frame 1 is a real move.
    const Atom jump = script("jump", [&] { call(root->toAtom(), "gotoAndStop", {text("nowhere")}); });
    EXPECT_EQ(invoke(jump), "undefined");
    EXPECT_EQ(read(root->toAtom(), "currentFrame"), "1");
}

// Going without playing stops the timeline but leaves isPlaying as it was.
TEST_F(ClipTest, OnlyStopAndPlayChangeIsPlaying)
{
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames));
    const Atom clip = root->toAtom();
    EXPECT_EQ(read(clip, "isPlaying"), "false") << "a timeline object starts without the flag";
    ASSERT_EQ(run(clip, "play", {}), "undefined");
    // The three calls go to frame 3, on to 4 and back to 3, which is the frame read after the
    // loop. Only gotoAndStop takes an argument, and its first letter picks it out.
    for (const char* method : {"gotoAndStop", "nextFrame", "prevFrame"}) {
        ASSERT_EQ(run(clip, method, method[0] == 'g' ? std::initializer_list<Atom>{razuvez::intAtom(3)}
                                                     : std::initializer_list<Atom>{}),
                  "undefined");
        EXPECT_FALSE(movie->isPlaying()) << method;
        EXPECT_EQ(read(clip, "isPlaying"), "true") << method;
    }
    EXPECT_EQ(read(clip, "currentFrame"), "3");
    ASSERT_EQ(run(clip, "stop", {}), "undefined");
    EXPECT_EQ(read(clip, "isPlaying"), "false");
}

TEST_F(ClipTest, AOneFrameClipNeverPlays)
{
    ASSERT_NO_FATAL_FAILURE(show("frame\n"));
    // The call succeeds without an error, but with a single frame the flag stays off.
    ASSERT_EQ(run(root->toAtom(), "play", {}), "undefined");
    EXPECT_EQ(read(root->toAtom(), "isPlaying"), "false");
    EXPECT_EQ(read(root->toAtom(), "totalFrames"), "1");
}

TEST_F(ClipTest, AddFrameScriptTakesPairsTheLastOfAFrameWinning)
{
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames));
    const Atom clip = root->toAtom();
    EXPECT_EQ(run(clip, "addFrameScript", {razuvez::intAtom(0)}),
              "ArgumentError: Error #2001: Too few arguments were specified; got 1, 2 expected.");
    // addFrameScript counts frames from 0 and gotoAndStop from 1, so frame 1 here is the one
    // gotoAndStop(2) shows. Both pairs name that frame, and "g" replaces "f".
    EXPECT_EQ(run(clip, "addFrameScript", {razuvez::intAtom(1), script("f"), razuvez::intAtom(1), script("g")}),
              "undefined");
    ASSERT_EQ(run(clip, "gotoAndStop", {razuvez::intAtom(2)}), "undefined");
    // The clip is stopped, so this frame of the player stays where it is, and "g" must still be in
    // the journal just once.
    playFrame();
    EXPECT_EQ(journal, std::vector<std::string>{"g"});
}

// (frame + 1) * 8 in 32 bits would give frame 0x1fffffff the empty key
// and frame -1 key 0; a negative frame is no frame.
TEST_F(ClipTest, FrameScriptKeysDoNotWrap)
{
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames));
    MovieClipObject* clip = clipOf(root->toAtom());
    EXPECT_EQ(run(root->toAtom(), "addFrameScript",
                  {razuvez::intAtom(-1), script("negative"), razuvez::intAtom(0x1fffffff), script("far")}),
              "undefined");
    // 0x1fffffff + 1 is 0x20000000, and eight times that is 0x100000000, which needs 33 bits; cut
    // to 32 it would be 0.
    EXPECT_TRUE(clip->hasFrameScript(0x1fffffff));
    EXPECT_FALSE(clip->hasFrameScript(-1));
    // Frames 0 and 3 got no script, so a hit on either would mean that one of the two odd numbers
    // had landed on another frame's key.
    EXPECT_FALSE(clip->hasFrameScript(0));
    EXPECT_FALSE(clip->hasFrameScript(3));
}

TEST_F(ClipTest, TheScriptOfTheShownFrameRunsInTheNextPass)
{
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames));
    // show() has already run the first frame's actions, so this script comes late for its frame
    // and is still run by the next pass, without a step of the timeline.
    ASSERT_EQ(run(root->toAtom(), "addFrameScript", {razuvez::intAtom(0), script("first")}), "undefined");
    player->queuedActions().executeQueuedActions();
    EXPECT_EQ(journal, std::vector<std::string>{"first"});
}

TEST_F(ClipTest, OfTwoGotosInAFrameScriptTheLastTakesEffectAfterItReturns)
{
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames));
    const Atom clip = root->toAtom();
    int32_t frameInScript = -1;
    const Atom both = script("both", [&] {
        call(clip, "gotoAndStop", {razuvez::intAtom(5)});
        call(clip, "gotoAndStop", {razuvez::intAtom(4)});
        // Read after both calls and still inside the script: a navigation done at once would give
        // 3 here, the player's number for frame 4.
        frameInScript = movie->currentFrame();
    });
    ASSERT_EQ(run(clip, "addFrameScript", {razuvez::intAtom(1), both}), "undefined");
    ASSERT_EQ(run(clip, "play", {}), "undefined");
    playFrame();
    EXPECT_EQ(frameInScript, 1) << "still the frame the script belongs to";
    EXPECT_EQ(read(clip, "currentFrame"), "4");
    EXPECT_FALSE(movie->isPlaying());
}

// From SWF 10 on the new frame's script runs before the navigation returns.
TEST_F(ClipTest, TheNewFramesScriptRunsBeforeTheGotoReturnsFromSwf10On)
{
    for (int32_t version : {9, 10}) {
        ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames, version));
        journal.clear();
        const Atom clip = root->toAtom();
        ASSERT_EQ(run(clip, "addFrameScript", {razuvez::intAtom(3), script("fourth")}), "undefined");
        // With version 10 the script runs within this call. With version 9 it waits for the pass
        // below, after "returned" has been written.
        ASSERT_EQ(run(clip, "gotoAndStop", {razuvez::intAtom(4)}), "undefined");
        journal.push_back("returned");
        player->queuedActions().executeQueuedActions();
        const std::vector<std::string> expected =
            version >= 10 ? std::vector<std::string>{"fourth", "returned"} : std::vector<std::string>{"returned", "fourth"};
        EXPECT_EQ(journal, expected) << version;
    }
}

TEST_F(ClipTest, AThrowingFrameScriptStopsItsClipAndOthersStillRun)
{
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames, 10, "sprite 7 frames 2\n  frame\n  frame\nend\n"
                                                      "place 7 depth 1 name \"other\"\n"));
    const Atom clip = root->toAtom();
    SObject* otherNode = childNamed(movie->displayNode(), "other");
    ASSERT_NE(otherNode, nullptr);
    const Atom other = atomOf(otherNode);
    // Both clips get a script on their second frame and both play, so one frame of the player
    // brings both scripts into the same pass.
    ASSERT_EQ(run(clip, "addFrameScript",
                  {razuvez::intAtom(1), script("throws", [&] {
                       // The receiver and the one argument, the message that is looked for in the
                       // console at the end.
                       razuvez::Atom argv[2] = {razuvez::nullObjectAtom, core->internCString("broken")->toAtom()};
                       core->throwValue(toplevel->builtinClass(razuvez::Toplevel::kErrorClass)->construct(1, argv));
                   })}),
              "undefined");
    ASSERT_EQ(run(other, "addFrameScript", {razuvez::intAtom(1), script("other")}), "undefined");
    ASSERT_EQ(run(clip, "play", {}), "undefined");
    ASSERT_EQ(run(other, "play", {}), "undefined");
    playFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"throws", "other"}));
    EXPECT_FALSE(movie->isPlaying());
    // Unlike gotoAndStop, which leaves isPlaying as it was, the error clears the flag along with
    // stopping the timeline.
    EXPECT_EQ(read(clip, "isPlaying"), "false");
    EXPECT_EQ(read(other, "isPlaying"), "true");
    // The error does not come out of playFrame(): its text goes to the console, and the pass goes
    // on with the other clip.
    EXPECT_NE(console.find("broken"), std::string::npos) << console;
}

// The timelines step, then "enterFrame" sees the new frame, then the
// frame's scripts run.
TEST_F(ClipTest, ThePlayersFrameStepsTimelinesBeforeEnterFrameAndScriptsAfter)
{
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames));
    const Atom clip = root->toAtom();
    ASSERT_EQ(run(clip, "addFrameScript",
                  {razuvez::intAtom(1), script("script", [&] { journal.push_back(read(clip, "currentFrame")); })}),
              "undefined");
    ASSERT_EQ(run(clip, "play", {}), "undefined");
    // The listener is made like a frame script, so both write to one journal and their order can
    // be compared: each adds its label and then the frame it reads.
    const Atom listener = script("enterFrame", [&] { journal.push_back(read(clip, "currentFrame")); });
    ASSERT_EQ(run(clip, "addEventListener", {text("enterFrame"), listener}), "undefined");
    journal.clear();
    playFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"enterFrame", "2", "script", "2"}));
}

TEST_F(ClipTest, FramesLoadedOfARootFedInChunksNeverPassesTotalFrames)
{
    // The header announces two frames but three frame tags follow, so counting the tags alone
    // would end at 3.
    const std::string text = "movie version 10 frames 2\nframe\nframe\nframe\n";
    const std::vector<uint8_t> image =
        swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("chunks.swfd", text, ".").movie);
    movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
    movie->setTagHost(host.get());
    host->setRootMovie(movie);
    // Set before the first byte arrives, because frames are shown between the chunks here.
    movie->setRunsScript3(true);
    movie->setDisplayList(hold(DisplayList::create(player)));
    std::vector<std::string> seen;
    for (size_t sent = 0; sent < image.size();) {
        // Chunks of seven bytes take no notice of where tags begin or end; the last one holds what
        // is left.
        const size_t chunk = std::min<size_t>(7, image.size() - sent);
        movie->receiveBytes(image.data() + sent, int32_t(chunk), true);
        sent += chunk;
        movie->seekToFrame(0, false);
        player->queuedActions().executeQueuedActions();
        // While too little has arrived for a first frame there may be no node or no script object
        // yet, and such rounds are not recorded.
        if (SObject* node = movie->displayNode(); node && node->getScriptObject())
            seen.push_back(read(atomOf(node), "framesLoaded"));
    }
    // Without this, an empty list would let the loop below pass with nothing compared.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "2");
    for (const std::string& loaded : seen)
        EXPECT_LE(std::stoi(loaded), 2) << loaded;
}

TEST_F(ClipTest, RestartAndStopAllReachEveryClipOfTheSubtree)
{
    ASSERT_NO_FATAL_FAILURE(show(kLabelledFrames, 10,
                                 "sprite 8 frames 3\n  frame\n  frame\n  frame\nend\n"
                                 "sprite 7 frames 3\n  place 8 depth 1 name \"inner\"\n  frame\n  frame\n  frame\nend\n"
                                 "place 7 depth 1 name \"outer\"\n"));
    SObject* outer = childNamed(movie->displayNode(), "outer");
    ASSERT_NE(outer, nullptr);
    SObject* inner = childNamed(outer, "inner");
    ASSERT_NE(inner, nullptr);
    const std::vector<SObject*> nodes{movie->displayNode(), outer, inner};
    // Each clip is moved to its last frame and stopped first, so that a clip missed by the restart
    // would show it.
    for (SObject* node : nodes)
        ASSERT_EQ(run(atomOf(node), "gotoAndStop", {razuvez::intAtom(3)}), "undefined");
    // restartMovieClips needs a method environment, and there is one only while a script runs. So
    // the call sits in an act and uses the scriptEnv that clipScriptRun has just stored.
    const Atom restart = script("restart", [&] {
        DisplayObjectContainerObject::restartMovieClips(clipOf(root->toAtom()), scriptEnv);
    });
    ASSERT_EQ(invoke(restart), "undefined");
    for (SObject* node : nodes) {
        EXPECT_EQ(read(atomOf(node), "currentFrame"), "1");
        EXPECT_TRUE(node->thread()->isPlaying());
        EXPECT_EQ(read(atomOf(node), "isPlaying"), "true");
    }
    ASSERT_EQ(run(root->toAtom(), "stopAllMovieClips", {}), "undefined");
    // Both the timeline and the flag script reads are checked, since the two can differ, as they
    // do after gotoAndStop.
    for (SObject* node : nodes) {
        EXPECT_FALSE(node->thread()->isPlaying());
        EXPECT_EQ(read(atomOf(node), "isPlaying"), "false");
    }
}

} // namespace
} // namespace coreplayer::api
