// The movie's dictionary: buckets by id, FreeCharacter's removed list, import
// placeholders, and exports found through imported and host movies.

#include "MovieTestSupport.h"
#include "player/display/SCharacter.h"
#include "tests/player/swf/TestMovieRoot.h"

namespace coreplayer::test {
namespace {

// Checks a movie's character table through its public calls alone: records are created by id,
// linked or removed, then looked up again. Tests that need several movies build them from the same
// fixture and join them by import placeholders, imported movies or a host movie, so one lookup can
// cross from movie to movie. Two of the tests close such links into a ring, where the lookup has
// to come back with null. The last test feeds real movie bytes first, because a record's data is
// located from the stream's current tag.
class DictionaryTest : public MovieFixture {};

// 133 is 128 + 5 and 261 is 256 + 5, so all three ids fall in bucket 5. Looking up 261 therefore
// walks a chain that is not empty and must compare whole ids to return null.
TEST_F(DictionaryTest, IdsShareBucketsByTheirLowSevenBits)
{
    ScriptPlayer* movie = newMovie();
    SCharacter* five = movie->createCharacter(5);
    SCharacter* other = movie->createCharacter(133);
    ASSERT_NE(five, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->hashNext, five) << "133 went to the head of bucket 5";
    EXPECT_EQ(movie->findCharacter(5), five);
    EXPECT_EQ(movie->findCharacter(133), other);
    EXPECT_EQ(movie->findCharacter(261), nullptr);
    EXPECT_EQ(movie->createCharacter(5), nullptr) << "a duplicate is refused, not replaced";
    EXPECT_EQ(movie->findCharacter(5), five);
    EXPECT_TRUE(five->bounds.isEmpty());
    EXPECT_TRUE(five->edgeBounds.isEmpty());
    EXPECT_EQ(five->movie, movie);
}

TEST_F(DictionaryTest, FreedCharactersMoveAsideAndTheirIdIsFreeAgain)
{
    ScriptPlayer* movie = newMovie();
    SCharacter* old = movie->createCharacter(7);
    // With false the record outlives its removal: it heads the removed list and its id is
    // overwritten, which is why 7 can be created again below.
    movie->removeCharacter(7, false);
    EXPECT_EQ(movie->findCharacter(7), nullptr);
    EXPECT_EQ(movie->removedCharacters(), old);
    EXPECT_EQ(old->id, SCharacter::kRemovedId);
    SCharacter* fresh = movie->createCharacter(7);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(movie->findCharacter(7), fresh);
    // With true the record is not put on the removed list, so the earlier one is still its head.
    movie->removeCharacter(7, true);
    EXPECT_EQ(movie->findCharacter(7), nullptr);
    EXPECT_EQ(movie->removedCharacters(), old);
}

TEST_F(DictionaryTest, PlaceholdersAreFollowedAFiniteWay)
{
    ScriptPlayer* exporter = newMovie();
    ScriptPlayer* importer = newMovie();
    SCharacter* shape = exporter->createCharacter(1);
    SCharacter* second = importer->createCharacter(2);
    second->kind = SCharacter::kImportPlaceholder;
    second->importTarget = shape;
    SCharacter* first = importer->createCharacter(3);
    first->kind = SCharacter::kImportPlaceholder;
    first->importTarget = second;
    // Two hops, the second into another movie: 3 leads to 2, and 2 to the exporter's shape.
    EXPECT_EQ(importer->findCharacter(3), shape);

    SCharacter* pending = importer->createCharacter(4);
    pending->kind = SCharacter::kImportPlaceholder;
    EXPECT_EQ(importer->findCharacter(4), nullptr) << "the import has not arrived";

    // Two movies that re-export each other's import.
    SCharacter* a = exporter->createCharacter(10);
    // Each movie has its own ids, so 10 can exist in both.
    SCharacter* b = importer->createCharacter(10);
    a->kind = b->kind = SCharacter::kImportPlaceholder;
    a->importTarget = b;
    b->importTarget = a;
    EXPECT_EQ(exporter->findCharacter(10), nullptr);
}

TEST_F(DictionaryTest, ExportsOfImportedMoviesCountFromVersion6)
{
    ScriptPlayer* library = newMovie();
    SCharacter* shape = library->createCharacter(1);
    ASSERT_TRUE(library->addExport("Ball", shape));
    for (int32_t version : {5, 6}) {
        ScriptPlayer* movie = newMovie();
        test::TestMovieRoot root(version);
        movie->setRootObject(&root);
        movie->addImportedMovie(library);
        // The version comes from the root object set above: at 5 the imported movie's export stays
        // unseen, at 6 it is found.
        EXPECT_EQ(movie->findExport("Ball"), version >= 6 ? shape : nullptr) << version;
        EXPECT_EQ(movie->findExport("Bat"), nullptr);
    }
    ScriptPlayer* hosted = newMovie();
    hosted->setHostMovie(library);
    EXPECT_EQ(hosted->findExport("Ball"), shape) << "the host movie is searched last";
}

TEST_F(DictionaryTest, MoviesImportingFromEachOtherEndTheExportSearch)
{
    ScriptPlayer* a = newMovie();
    ScriptPlayer* b = newMovie();
    a->addImportedMovie(b);
    b->addImportedMovie(a);
    // The name must be one that neither movie exports, since a match would end the search before
    // it went round the ring.
    EXPECT_EQ(a->findExport("Nowhere"), nullptr);
}

TEST_F(DictionaryTest, CharacterDataPointsIntoTheTag)
{
    ScriptPlayer* movie = newMovie();
    feedChunks(*movie, builtMovie("three-frames", "fws"), ChunkPlan{4096, 0});
    SwfStream& stream = movie->stream();
    stream.setPosition(movie->firstTagOffset());
    ASSERT_GT(stream.readTagHeader(movie->bytesLoaded(), nullptr), 0);
    movie->setFileOffset(100);
    SCharacter* record = movie->createCharacter(1);
    // Reading the header left the stream at the tag's body, so the data runs from here to the
    // tag's end.
    const int32_t position = stream.position();
    movie->setCharacterData(*movie, *record);
    EXPECT_EQ(record->data, movie->image() + position);
    EXPECT_EQ(record->dataLength, stream.tagEnd() - position);
    // The file offset of 100 shifts only the recorded file position; the data pointer above is
    // still relative to the image.
    EXPECT_EQ(record->filePosition, position + 100);
    EXPECT_EQ(record->dataBlock, movie->dataBlock());
    EXPECT_FALSE(stream.error());

    // One byte past the tag's end the remaining length would be -1, which must raise the stream's
    // error.
    stream.setPosition(stream.tagEnd() + 1);
    SCharacter* late = movie->createCharacter(2);
    movie->setCharacterData(*movie, *late);
    EXPECT_TRUE(stream.error());
}

} // namespace
} // namespace coreplayer::test
