#pragma once

// A started player core whose compiled code is one declared block, and the
// movies that carry it: a movie of the block and some tags, shown on a
// display list of its own, whose frame's queued actions run on demand.

#include <memory>
#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/QueuedActions.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tests/vm/core/StringConsole.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/CompiledAbcRecord.h"

namespace coreplayer::api {

class BlockMovieFixture : public ApiCallFixture {
protected:
    // The block the movies carry; a member of the test's fixture.
    virtual const test::DeclaredBlock& movieBlock() const = 0;

    void SetUp() override
    {
        ApiCallFixture::SetUp();
        recordList = &movieBlock().record;
        razuvez::kCompiledAbcRecords = {&recordList, 1};
        host = std::make_unique<ScriptCoreTagHost>(player);
    }

    void TearDown() override
    {
        if (list && list->rootNode())
            list->rootNode()->releaseRenderData();
        player->setMainDisplayList(nullptr);
        razuvez::kCompiledAbcRecords = {};
        host.reset();
        ApiCallFixture::TearDown();
    }

    // The movie of the block and `definitions` at its second frame, then
    // `secondFrame`'s tags, shown on a list of its own; the frame's queued
    // actions not yet run.
    void loadMovie(const std::string& definitions, const std::string& secondFrame = "")
    {
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("t.swfd",
                                              "movie version " + std::to_string(movieVersion) + "\n"
                                                  + definitions + "abc data "
                                                  + swfbuild::hexOperand(movieBlock().stub()) + "\nframe\n"
                                                  + secondFrame + (secondFrame.empty() ? "" : "frame\n"),
                                              ".")
                .movie);
        movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        movie->setTagHost(host.get());
        host->setRootMovie(movie);
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        movie->setRunsScript3(true);
        list = hold(DisplayList::create(player));
        movie->setDisplayList(list);
        const RaisedError error = raised([&] { movie->seekToFrame(1, false); });
        ASSERT_FALSE(error.raised) << error.text;
    }

    // The queued actions of the frame; what they report goes to the console.
    std::string runQueuedActions()
    {
        std::string console;
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
        const RaisedError error = raised([&] { player->queuedActions().executeQueuedActions(); });
        core->setConsoleStream(nullptr);
        EXPECT_FALSE(error.raised) << error.text;
        return console;
    }

    MovieScriptEnv* env() { return core->movieScriptEnv(&movie->scriptSide()); }

    std::unique_ptr<ScriptCoreTagHost> host;
    // The SWF version of the movies loadMovie makes.
    int32_t movieVersion = 10;
    const razuvez::CompiledAbcRecord* recordList = nullptr;
    ScriptPlayer* movie = nullptr;
    DisplayList* list = nullptr;
};

} // namespace coreplayer::api
