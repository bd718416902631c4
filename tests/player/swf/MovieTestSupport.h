#pragma once

// Movies for the loading tests: the built forms of a description, images of
// it for the tool's edits, a movie object on a test player, the chunked
// feed that hands bytes to receiveBytes as a network would, and the tags of
// a movie played to their end.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/swf/LoaderLink.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatcher.h"
#include "tests/StreamBytes.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace coreplayer::test {

using Bytes = std::vector<uint8_t>;

// The movie the build made from movies/<name>.swfd, in one container form
// ("fws", "cws" or "zws").
inline Bytes builtMovie(const std::string& name, const std::string& form)
{
    const std::string path = std::string(SWF_PLAYER_MOVIE_FORMS) + "/player-swf-movies-" + name + "." + form + ".swf";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return vyr::test::streamBytes<Bytes>(in);
}

// The same movie written by the builder with its layout, packed as asked, for
// the image edits that break it.
inline swfbuild::MovieImage describedImage(const std::string& name, swfbuild::Compression compression)
{
    auto described = swfbuild::MovieDescription::buildFile(std::string(SWF_PLAYER_DESCRIPTIONS) + "/" + name + ".swfd");
    described.movie.header.compression = compression;
    return swfbuild::MovieWriter::pack(swfbuild::MovieWriter::writeImage(described.movie), compression);
}

using swfbuild::hexOperand;

// Dispatches tags until one is not handled, and returns that result.
inline int32_t playThrough(ScriptThread& thread)
{
    int32_t result = TagDispatcher::kHandled;
    while (result == TagDispatcher::kHandled)
        result = TagDispatcher::processSwfTag(thread);
    return result;
}

// Chunk sizes: a fixed size repeated, or random splits from a seed.
struct ChunkPlan {
    int32_t size = 0;
    uint32_t seed = 0;

    std::vector<int32_t> sizesFor(size_t total) const
    {
        std::vector<int32_t> sizes;
        std::mt19937 random(seed);
        std::uniform_int_distribution<int32_t> pick(1, 300);
        for (size_t given = 0; given < total;) {
            const int32_t n = static_cast<int32_t>(std::min<size_t>(size ? size : pick(random), total - given));
            sizes.push_back(n);
            given += static_cast<size_t>(n);
        }
        return sizes;
    }
};

inline std::string describe(const ChunkPlan& plan)
{
    return plan.size ? "chunks of " + std::to_string(plan.size) : "random splits, seed " + std::to_string(plan.seed);
}

inline void PrintTo(const ChunkPlan& plan, std::ostream* os)
{
    *os << describe(plan);
}

// Hands the bytes to the movie chunk by chunk, each chunk a copy of its own
// (so that nothing reads past a chunk unnoticed).
inline void feedChunks(ScriptPlayer& movie, const Bytes& bytes, const ChunkPlan& plan)
{
    size_t at = 0;
    for (int32_t n : plan.sizesFor(bytes.size())) {
        Bytes chunk(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at) + n);
        movie.receiveBytes(chunk.data(), n, true);
        at += static_cast<size_t>(n);
    }
}

// Records what a load tells its Loader and the player's warnings.
class RecordingLoaderLink : public LoaderLink {
public:
    bool hasLoader() const override { return withLoader; }
    void dispatchSecurityError(int32_t id, const char* message) override { events.push_back("securityError " + std::to_string(id) + " " + message); }
    void dispatchOpen() override { events.push_back("open"); }
    void dispatchProgress(int32_t loaded, int32_t total) override
    {
        events.push_back("progress " + std::to_string(loaded) + "/" + std::to_string(total));
    }
    void setLoaderBytesTotal(int32_t total) override { events.push_back("bytesTotal " + std::to_string(total)); }
    void reportLocalizedWarning(int32_t kind, int32_t id, const char* argument) override
    {
        events.push_back("warning " + std::to_string(kind) + " " + std::to_string(id) + " " + argument);
    }

    bool withLoader = true;
    std::vector<std::string> events;
};

// A player with movies made on its collector and held until the test ends.
class MovieFixture : public PlayerFixture {
protected:
    ScriptPlayer* newMovie() { return hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player)); }
};

} // namespace coreplayer::test
