/*
 * Checks two lists that link a media source to its consumers, where each entry also holds the
 * address of the consumer's pointer back to the source. Removing an entry or clearing the list
 * sets that pointer to null, so no consumer keeps a link to a source it has left. Sinks are found
 * by address, while movies are held through a counted handle, so an entry can outlast its player.
 */
#include "player/media/microphone/MediaSinkList.h"

#include <gtest/gtest.h>

#include <optional>

#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"

namespace coreplayer {
namespace {

// A consumer's field that points back at its source.
struct Consumer {
    // A marker that is never dereferenced. Being non-null, it shows whether the list has written
    // to the slot.
    void* source = reinterpret_cast<void*>(0x1);
    int writes = 0;
};

TEST(MediaSinkListTest, SameSinkTwiceIsOneEntryAndItsRemovalClearsTheBackSlotOnce)
{
    MediaSinkList list;
    Consumer stream;
    Consumer other;
    ASSERT_TRUE(list.addSink(&stream, &stream.source));
    ASSERT_TRUE(list.addSink(&stream, &stream.source));
    ASSERT_TRUE(list.addSink(&other, &other.source));
    EXPECT_EQ(list.size(), 2);
    // Newest first.
    EXPECT_EQ(list.head()->key, &other);

    list.removeSink(&stream);
    EXPECT_EQ(stream.source, nullptr);
    EXPECT_EQ(list.size(), 1);
    // A fresh marker, as if the consumer had since joined another source. A second write of null
    // would otherwise go unnoticed.
    stream.source = reinterpret_cast<void*>(0x2);
    list.removeSink(&stream);
    EXPECT_EQ(stream.source, reinterpret_cast<void*>(0x2)) << "a second removal must not touch the slot";
    EXPECT_NE(other.source, nullptr);

    list.clearSinks();
    EXPECT_EQ(other.source, nullptr);
    EXPECT_TRUE(list.empty());
}

TEST(MediaSinkListTest, RemovingAnAbsentMovieTouchesNothingAndClearingRestoresEveryHandleCount)
{
    ScriptPlayer first(nullptr);
    ScriptPlayer second(nullptr);
    ScriptPlayer absent(nullptr);
    ScriptPlayerHandle* firstHandle = first.getHandle();
    ScriptPlayerHandle* secondHandle = second.getHandle();
    // Taken before any add, so the checks below measure only the counts the list takes and gives
    // back.
    const int32_t firstCount = firstHandle->count();
    const int32_t secondCount = secondHandle->count();

    MediaMovieList list;
    Consumer a;
    Consumer b;
    ASSERT_TRUE(list.addMovie(&first, &a.source));
    ASSERT_TRUE(list.addMovie(&first, &a.source));
    ASSERT_TRUE(list.addMovie(&second, &b.source));
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(firstHandle->count(), firstCount + 1) << "the second add takes no further count";
    EXPECT_EQ(MediaMovieList::movieOf(list.head()), &second);

    // This player was never added, so the search must end without removing a neighbour or clearing
    // its slot.
    list.removeMovie(&absent);
    EXPECT_EQ(list.size(), 2);
    EXPECT_NE(a.source, nullptr);
    EXPECT_NE(b.source, nullptr);

    list.clearMovies();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(a.source, nullptr);
    EXPECT_EQ(b.source, nullptr);
    // Two adds took one count and clearing returns one. An extra release here would free the
    // handle while the player still uses it.
    EXPECT_EQ(firstHandle->count(), firstCount);
    EXPECT_EQ(secondHandle->count(), secondCount);
}

TEST(MediaSinkListTest, AnEntryOutlivesItsMovieAndReadsNull)
{
    // Held in an optional so the player can be destroyed while the list still has its entry.
    std::optional<ScriptPlayer> movie;
    movie.emplace(nullptr);
    ScriptPlayerHandle* handle = movie->getHandle();
    handle->addRef();  // the test's own hold, to read the handle after the movie
    MediaMovieList list;
    Consumer consumer;
    ASSERT_TRUE(list.addMovie(&*movie, &consumer.source));
    movie.reset();
    // The entry is still there; only the player behind its handle is gone.
    EXPECT_EQ(MediaMovieList::movieOf(list.head()), nullptr);
    list.clearMovies();
    EXPECT_EQ(consumer.source, nullptr);
    // The player's and the entry's counts are both returned, leaving the test's own, so the handle
    // must not be used after the release below.
    EXPECT_EQ(handle->count(), 1);
    handle->release();
}

} // namespace
} // namespace coreplayer
