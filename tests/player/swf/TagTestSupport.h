/*
 * Supplies the path most tag tests take: text becomes file bytes in describedMovieBytes, arrive
 * hands them to a new ScriptPlayer wired to a RecordingTagHost, and dispatchAll or startOn then
 * makes the movie read its tags. The host answers the dispatcher's questions from plain flags that
 * a test sets beforehand and writes the requests it gets into a journal for the test to compare.
 * Nothing is dispatched by arrive itself, so a test can still change the movie between arrival and
 * the first tag.
 */
#pragma once

// Movies made from a description in the test and walked tag by tag, with a
// host that records what the tag handlers ask of the player.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/core/util/StringRep16.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/MovieTestSupport.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TagDispatcher.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer::test {

// Journal entries are plain text in call order, so one comparison checks which requests came, with
// what arguments and in what sequence. Alerts are kept apart from them.
class RecordingTagHost : public TagDispatchHost {
public:
    explicit RecordingTagHost(CorePlayer* player) : TagDispatchHost(player) {}

    void handleAbcBlock(const uint8_t* data, int32_t length, ScriptPlayer*, bool runNow) override
    {
        // The first four bytes of an ABC block are its version numbers, so byte 4 is the first
        // that can tell two blocks apart; it is added when the block is long enough. Six bytes
        // with 7 at index 4, run at once, give "abc 6 bytes now #7".
        journal.push_back("abc " + std::to_string(length) + " bytes" + (runNow ? " now" : " later")
                          + (length >= 5 ? " #" + std::to_string(data[4]) : ""));
    }
    bool bindSymbolClass(ScriptPlayer*, uint16_t id, const char* className) override
    {
        // The attempt is recorded before the answer, so a refused binding shows up in the journal
        // too.
        journal.push_back("bind " + std::to_string(id) + " " + className);
        return refusedClass != className;
    }
    void runPendingScripts() override { journal.push_back("run"); }
    bool uncompiledCodeAlertEnabled() const override { return alertSetting; }
    bool debuggerEnabled() const override { return debugger; }
    void armDebugger(const char* hash) override { journal.push_back(std::string("arm ") + (hash ? hash : "")); }
    bool detailedTelemetry() const override { return telemetry; }
    bool telemetryOn() const override { return telemetry; }
    void reportTelemetry(const char* metric, const char* text) override
    {
        journal.push_back(std::string("report ") + metric + (text ? std::string(" ") + text : ""));
    }
    void enableTelemetry(const char* hash) override { journal.push_back(std::string("telemetry ") + (hash ? hash : "none")); }
    bool contentHookBlocks(ScriptPlayer*) override { return blockContent; }

    std::vector<std::string> journal;
    std::vector<std::string> alerts;
    std::string refusedClass;
    bool alertSetting = false;
    bool debugger = false;
    bool telemetry = false;
    bool blockContent = false;

protected:
    void showAlert(const char* title, const char*) override { alerts.push_back(title); }
};

inline Bytes describedMovieBytes(const std::string& text)
{
    return swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("t.swfd", text, SWF_PLAYER_DESCRIPTIONS).movie);
}

// A node's name, "-" when it has none.
inline std::string nodeName(const SObject* node)
{
    if (node->name().kind() != ScriptAtom::kName && node->name().kind() != ScriptAtom::kString)
        return "-";
    // The low three bits of an atom hold its kind, and clearing them leaves the pointer to the
    // string.
    auto* text = reinterpret_cast<StringRep16*>(node->name().bits & ~uint64_t(7));
    char* copy = text->toUtf8Copy();
    const std::string out = copy ? copy : "";
    // The UTF-8 copy belongs to the caller and is released with the allocator it came from, after
    // its text has been copied out.
    TVgc::systemFree(copy);
    return out;
}

class TagFixture : public MovieFixture {
protected:
    void SetUp() override
    {
        MovieFixture::SetUp();
        // The host is built on the player, so the base fixture must have made the player first;
        // TearDown releases them in the opposite order.
        host = std::make_unique<RecordingTagHost>(player);
    }
    void TearDown() override
    {
        host.reset();
        MovieFixture::TearDown();
    }

    // The movie with the first `count` bytes of its file arrived (all when negative).
    ScriptPlayer* arrive(const Bytes& bytes, int64_t count = -1)
    {
        ScriptPlayer* movie = newMovie();
        movie->setTagHost(host.get());
        host->setRootMovie(movie);
        const size_t n = count < 0 ? bytes.size() : static_cast<size_t>(count);
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(n), true);
        return movie;
    }
    ScriptPlayer* arrive(const std::string& text) { return arrive(describedMovieBytes(text)); }

    // A movie on `list` at the next level, its first frame built.
    ScriptPlayer* startOn(DisplayList* list, const std::string& text, bool script3)
    {
        ScriptPlayer* loaded = arrive(text);
        loaded->setRunsScript3(script3);
        loaded->setDisplayList(list);
        // Script engine, display list and level are all in place before the seek, because the seek
        // builds the first frame and its objects.
        loaded->setLevel(nextLevel++);
        loaded->seekToFrame(0, false);
        return loaded;
    }

    // processSwfTag until it answers other than handled.
    static int32_t dispatchAll(ScriptThread& thread)
    {
        int32_t result = TagDispatcher::kHandled;
        // The guard stops a dispatcher that makes no progress. If it runs out, the result is still
        // kHandled, which fails the caller's comparison instead of hanging the test.
        for (int guard = 0; guard < 10000 && result == TagDispatcher::kHandled; ++guard)
            result = TagDispatcher::processSwfTag(thread);
        return result;
    }

    std::unique_ptr<RecordingTagHost> host;
    int32_t nextLevel = 1;
};

} // namespace coreplayer::test
