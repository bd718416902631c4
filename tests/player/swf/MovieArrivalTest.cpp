// A movie arriving in chunks: every container form gives the same image, the
// header is read once its bytes are in, and frames count as their ShowFrame
// tags arrive.

#include "MovieTestSupport.h"

namespace coreplayer::test {
namespace {

// Offset just past the opening of a ZWS body: 8 bytes of movie header, then 9 more, a 4-byte
// compressed length and 5 bytes of LZMA properties.
constexpr int32_t kLzmaBodyHeader = 17;

// Whether the chunk that starts the ZWS body also holds its 9 header bytes.
bool lzmaHeaderInOneChunk(const std::vector<int32_t>& sizes)
{
    int32_t end = 0;
    for (int32_t n : sizes) {
        const int32_t start = end;
        end += n;
        // The first chunk to end past offset 8 decides the answer. Chunks of 7 end at 7 and then
        // 14, short of 17, so the result is false; a first chunk of 35 reaches past 17 and gives
        // true.
        if (end > 8)
            return start > 8 || end >= kLzmaBodyHeader;
    }
    return false;
}

// Ends of the ShowFrame tags of an uncompressed image, from its layout.
std::vector<size_t> showFrameEnds(const swfbuild::MovieImage& image)
{
    std::vector<size_t> ends;
    // Relies on the layout numbering its tags from 0 without gaps, since the first missing index
    // ends the walk.
    for (int i = 0; image.layout().has("tag[" + std::to_string(i) + "]"); ++i) {
        const swfbuild::Span tag = image.span("tag[" + std::to_string(i) + "]");
        // A tag starts with a little-endian word: the code in the upper ten bits, the length in
        // the lower six. ShowFrame has code 1 and no body, so its bytes 40 00 give 0x0040, and
        // 0x0040 >> 6 is 1.
        const uint16_t word = static_cast<uint16_t>(image.bytes()[tag.offset] | image.bytes()[tag.offset + 1] << 8);
        if (word >> 6 == 1)
            ends.push_back(tag.end());
    }
    return ends;
}

class MovieArrivalTest : public MovieFixture, public ::testing::WithParamInterface<ChunkPlan> {};

TEST_P(MovieArrivalTest, EveryFormGivesTheUncompressedImage)
{
    const Bytes fws = builtMovie("three-frames", "fws");
    ASSERT_GT(fws.size(), 40u);
    for (const char* form : {"fws", "cws", "zws"}) {
        SCOPED_TRACE(std::string(form) + ", " + describe(GetParam()));
        const Bytes file = builtMovie("three-frames", form);
        ScriptPlayer* movie = newMovie();
        feedChunks(*movie, file, GetParam());
        EXPECT_EQ(movie->totalReceived(), static_cast<int32_t>(file.size()));
        EXPECT_EQ(movie->payloadKind(), ScriptPlayer::kDataMovie);
        // A ZWS body whose 9 header bytes are split between chunks is expected to fail
        // decompression. No image is left to compare then, so the remaining checks are skipped for
        // that plan.
        if (std::string(form) == "zws" && !lzmaHeaderInOneChunk(GetParam().sizesFor(file.size()))) {
            EXPECT_EQ(movie->loadError(), ScriptPlayer::kDecompressionFailed);
            continue;
        }
        ASSERT_EQ(movie->loadError(), 0);
        // Loaded bytes count the uncompressed image, whereas the total received above counts the
        // file as it came, so for the compressed forms the two are measured against different
        // sizes.
        ASSERT_EQ(movie->bytesLoaded(), static_cast<int32_t>(fws.size()));
        EXPECT_EQ(Bytes(movie->image(), movie->image() + fws.size()), fws);
        EXPECT_EQ(movie->headerVersion(), 13);
        // The rectangle is in twips, 20 to a pixel: 4000 by 3000 here is the 200 by 150 that
        // getMovieSize gives below.
        EXPECT_EQ(movie->frameRect().xmax - movie->frameRect().xmin, 4000);
        EXPECT_EQ(movie->frameRect().ymax - movie->frameRect().ymin, 3000);
        EXPECT_DOUBLE_EQ(movie->frameRate(), 24.0);
        EXPECT_DOUBLE_EQ(movie->frameInterval(), 1000.0 / 24.0);
        EXPECT_EQ(movie->frameCount(), 3);
        EXPECT_EQ(movie->framesLoaded(), ScriptPlayer::kAllFramesLoaded);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(movie->getMovieSize(width, height));
        EXPECT_EQ(width, 200);
        EXPECT_EQ(height, 150);
    }
}

INSTANTIATE_TEST_SUITE_P(Chunks, MovieArrivalTest,
                         ::testing::Values(ChunkPlan{1, 0}, ChunkPlan{2, 0}, ChunkPlan{7, 0}, ChunkPlan{35, 0}, ChunkPlan{4096, 0},
                                           ChunkPlan{65536, 0}, ChunkPlan{0, 1}, ChunkPlan{0, 2}, ChunkPlan{0, 3}),
                         [](const auto& info) {
                             // Test names must be unique and alphanumeric. A size of 0 marks a
                             // plan told apart by its seed, so {35, 0} becomes Size35 and {0, 2}
                             // becomes Random2.
                             return info.param.size ? "Size" + std::to_string(info.param.size) : "Random" + std::to_string(info.param.seed);
                         });

class MovieFrameCountTest : public MovieFixture {};

TEST_F(MovieFrameCountTest, FramesCountOnlyArrivedShowFrameTags)
{
    const swfbuild::MovieImage image = describedImage("three-frames", swfbuild::Compression::None);
    const std::vector<size_t> ends = showFrameEnds(image);
    ASSERT_EQ(ends.size(), 3u);
    const Bytes& bytes = image.bytes();
    ScriptPlayer* movie = newMovie();
    for (size_t n = 1; n <= bytes.size(); ++n) {
        movie->receiveBytes(&bytes[n - 1], 1, true);
        // Tested first because the last byte replaces the running count with the whole-movie
        // value, although the header was parsed long before.
        if (n == bytes.size()) {
            EXPECT_EQ(movie->framesLoaded(), ScriptPlayer::kAllFramesLoaded);
        } else if (!movie->headerParsed()) {
            EXPECT_EQ(movie->framesLoaded(), -1) << n;
        } else {
            // The ends are exclusive offsets, so a tag counts from the moment its last byte is in:
            // one ending at 50 is counted at n = 50 but not at 49.
            const auto arrived = std::count_if(ends.begin(), ends.end(), [n](size_t end) { return end <= n; });
            EXPECT_EQ(movie->framesLoaded(), arrived) << n;
        }
    }
}

TEST_F(MovieFrameCountTest, WideFrameRectanglesAreReadWhole)
{
    const Bytes file = builtMovie("wide-header", "fws");
    ScriptPlayer* movie = newMovie();
    for (size_t n = 0; n < file.size(); ++n) {
        movie->receiveBytes(&file[n], 1, true);
        // The header waits for 35 bytes, first reached at n = 34; a shorter file has it parsed
        // with its final byte.
        EXPECT_EQ(movie->headerParsed(), n + 1 >= 35 || n + 1 == file.size()) << n;
    }
    EXPECT_EQ(movie->frameRect().xmin, -1000);
    EXPECT_EQ(movie->frameRect().xmax, 4000);
    EXPECT_EQ(movie->frameRect().ymax, 3000);
    EXPECT_DOUBLE_EQ(movie->frameRate(), 12.5);
    EXPECT_EQ(movie->frameCount(), 2);
    // 8 bytes of file header, 17 of rectangle and 2 each for rate and frame count make 29. 17
    // bytes is the longest a rectangle gets: 5 + 4 * 31 = 129 bits, rounded up.
    EXPECT_EQ(movie->firstTagOffset(), 29);
}

TEST_F(MovieFrameCountTest, RateZeroGivesOneMillisecondAndTrailingBytesAreDropped)
{
    swfbuild::MovieImage image = describedImage("three-frames", swfbuild::Compression::None);
    // A copy, taken before the patch and the append, so its size stays that of the movie without
    // the four extra bytes.
    const Bytes body = image.bytes();
    image.patchU16("header.rate", 0).append({0xde, 0xad, 0xbe, 0xef});
    ScriptPlayer* movie = newMovie();
    feedChunks(*movie, image.bytes(), ChunkPlan{5, 0});
    EXPECT_EQ(movie->frameRate(), 0.0);
    // A rate of 0 cannot be divided into 1000, so the interval is a fixed 1 ms while the rate
    // itself still reads 0.
    EXPECT_EQ(movie->frameInterval(), 1.0);
    EXPECT_EQ(movie->totalReceived(), static_cast<int32_t>(body.size() + 4));
    EXPECT_EQ(movie->bytesLoaded(), static_cast<int32_t>(body.size()));
    EXPECT_EQ(movie->dataBlock()->length, static_cast<int32_t>(body.size()));
}

// The loader takes the flags word of a FileAttributes tag only when it is
// the first tag and holds all four bytes.
TEST_F(MovieFrameCountTest, TheLeadingFileAttributesWordIsTakenWhole)
{
    // The second value sets bits in its top and bottom bytes, so taking fewer than four bytes
    // would show. The third case is a FileAttributes tag, code 69, with only three bytes of body;
    // the fourth has a whole one, but behind another tag. Both give 0, as does a movie without the
    // tag.
    const struct {
        const char* tags;
        uint32_t flags;
    } cases[] = {
        {"file_attributes 0x08\nframe\n", 0x08},
        {"file_attributes 0x01000019\nframe\n", 0x01000019},
        {"tag 69 hex:080000\nframe\n", 0},
        {"background #ffffff\nfile_attributes 0x08\nframe\n", 0},
        {"frame\n", 0},
    };
    for (const auto& c : cases) {
        const Bytes bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build("t.swfd", std::string("movie version 10\n") + c.tags, ".").movie);
        ScriptPlayer* movie = newMovie();
        EXPECT_EQ(movie->leadingFileAttributes(), 0u) << "nothing arrived yet";
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        EXPECT_EQ(movie->leadingFileAttributes(), c.flags) << c.tags;
    }
}

} // namespace
} // namespace coreplayer::test
