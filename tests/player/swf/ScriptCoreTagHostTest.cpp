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
#include "player/swf/MovieTestSupport.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/TagDispatcher.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer {
namespace {

int32_t coreHostScriptRuns = 0;

// Defines the block's classes and counts its runs.
razuvez::Atom coreHostClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        api::defineClass(frame, global->toAtom(), uint32_t(i));
    ++coreHostScriptRuns;
    return razuvez::undefinedAtom;
}

constexpr const char* kCoreHostClasses = R"(
    script movie {
        import zephyl.display.MovieClip;
        import zephyl.display.Shape;
        package {
            public class Document extends MovieClip { public function Document(); }
            public class Outline extends Shape { public function Outline(); }
            public class Clip extends MovieClip { public function Clip(); }
            public class Special extends Clip { public function Special(); }
        }
    })";

class ScriptCoreTagHostTest : public PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        coreHostScriptRuns = 0;
        recordList = &block.record;
        razuvez::kCompiledAbcRecords = {&recordList, 1};
        host = std::make_unique<ScriptCoreTagHost>(player);
    }
    void TearDown() override
    {
        razuvez::kCompiledAbcRecords = {};
        host.reset();
        PlayerVmCoreFixture::TearDown();
    }

    ScriptPlayer* movieWith(const std::string& tags)
    {
        const test::Bytes bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("t.swfd", "movie version 10\n" + tags, ".").movie);
        ScriptPlayer* movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        movie->setTagHost(host.get());
        host->setRootMovie(movie);
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        movie->setRunsScript3(true);
        return movie;
    }

    razuvez::VmObject* documentClassOf(ScriptPlayer* movie)
    {
        return core->movieScriptEnv(&movie->scriptSide())->classOfCharacter(movie->timelineRootCharacter());
    }

    std::unique_ptr<ScriptCoreTagHost> host;
    // The block's script initialiser is coreHostClassesScript.
    const test::DeclaredBlock block{kCoreHostClasses, &coreHostClassesScript};
    const razuvez::CompiledAbcRecord* recordList = nullptr;
};

TEST_F(ScriptCoreTagHostTest, AMoviesBlockRunsItsEntryScriptOnceAndBindsItsDocumentClass)
{
    ScriptPlayer* movie = movieWith("abc data " + test::hexOperand(block.stub()) + "\nsymbol 0 \"Document\"\nframe\nframe\n");
    const RaisedError error = raised([&] { EXPECT_EQ(test::playThrough(*movie), TagDispatcher::kEnded); });
    EXPECT_FALSE(error.raised) << error.text;
    EXPECT_EQ(coreHostScriptRuns, 1);
    EXPECT_FALSE(player->aborting());
    razuvez::VmObject* documentClass = documentClassOf(movie);
    ASSERT_NE(documentClass, nullptr);
    EXPECT_EQ(core->movieScriptEnv(&movie->scriptSide())
                  ->characterOfClass(static_cast<razuvez::ClassClosure*>(documentClass)->instanceTraits()),
              movie->timelineRootCharacter());

    movie->resetTimeline();
    movie->setFlags(0);
    EXPECT_FALSE(raised([&] { test::playThrough(*movie); }).raised);
    EXPECT_EQ(coreHostScriptRuns, 1) << "a rewind hands nothing twice";
    EXPECT_EQ(documentClassOf(movie), documentClass);
}

TEST_F(ScriptCoreTagHostTest, ADocumentClassThatIsNoSpriteAbortsThePlayer)
{
    ScriptPlayer* movie = movieWith("abc data " + test::hexOperand(block.stub()) + "\nsymbol 0 \"Outline\"\nframe\n");
    EXPECT_FALSE(raised([&] { test::playThrough(*movie); }).raised) << "the core reports the error as uncaught";
    EXPECT_TRUE(player->aborting());
    EXPECT_EQ(documentClassOf(movie), nullptr);
}

TEST_F(ScriptCoreTagHostTest, EachMovieLoadsIntoItsOwnDomain)
{
    ScriptPlayer* first = movieWith("abc data " + test::hexOperand(block.stub()) + "\nsymbol 0 \"Document\"\nframe\n");
    EXPECT_FALSE(raised([&] { test::playThrough(*first); }).raised);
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
    movie->setDisplayList(hold(DisplayList::create(player)));
    movie->setLevel(1);
    const RaisedError error = raised([&] { movie->seekToFrame(1, false); });
    EXPECT_FALSE(error.raised) << "an unknown class is reported as uncaught: " << error.text;
    ASSERT_NE(movie->displayNode(), nullptr);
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
    razuvez::VmObject* classes[2] = {env->classOfCharacter(movie->findCharacter(5)),
                                     toplevel->apiClass(api::classes::zephyl_display_Sprite)};
    ASSERT_NE(classes[0], nullptr);
    api::SpriteObject* made[2] = {};
    const RaisedError error = raised([&] {
        CodeContextScope scope(core, env->codeContext());
        for (int i = 0; i < 2; ++i) {
            razuvez::Atom argv[1] = {classes[i]->toAtom()};
            made[i] = static_cast<api::SpriteObject*>(razuvez::atomObject(classes[i]->construct(0, argv)));
        }
    });
    ASSERT_FALSE(error.raised) << error.text;
    const uint16_t ids[2] = {5, SCharacter::kScriptSpriteId};
    for (int i = 0; i < 2; ++i) {
        SObject* node = made[i]->displayNode();
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->character()->id, ids[i]);
        ASSERT_NE(node->thread(), nullptr) << i;
        EXPECT_EQ(node->thread()->displayNode(), node);
        EXPECT_TRUE(node->thread()->flags() & ScriptThread::kSkipNextAdvance) << i;
        EXPECT_EQ(node->thread()->isPlaying(), i == 0) << i;
    }
    EXPECT_EQ(movie->findCharacter(SCharacter::kScriptSpriteId)->kind, SCharacter::kSprite);
    EXPECT_FALSE(player->aborting());
}

TEST_F(ScriptCoreTagHostTest, TheRootMovieIsTheHostsRoot)
{
    ScriptPlayer* first = movieWith("frame\n");
    ScriptPlayer* second = movieWith("frame\n");
    host->setRootMovie(first);
    EXPECT_TRUE(first->scriptSide().isRootMovie());
    EXPECT_FALSE(second->scriptSide().isRootMovie());
    EXPECT_EQ(first->scriptSide().findCharacter(0), nullptr);
    EXPECT_EQ(first->scriptSide().swfVersion(), 10);
}

} // namespace
} // namespace coreplayer
