// Movies broken by the movie builder's image edits, and what the loader
// makes of each: the load error, and how much of the image stays readable.

#include "MovieTestSupport.h"
#include "player/net/HttpHeaders.h"

namespace coreplayer::test {
namespace {

using swfbuild::Compression;
using swfbuild::MovieImage;

struct RefusalCase {
    std::string name;
    Compression compression;
    // Breaks the packed image.
    void (*edit)(MovieImage&);
    ChunkPlan plan;
    int16_t loadError;
    // Body bytes (behind the 8 header bytes) that must match the intact movie.
    int32_t readableBody;
};

constexpr int32_t kWholeBody = -1;

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class MovieRefusalTest : public MovieFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MovieRefusalTest, RefusesWithItsLoadError)
{
    const RefusalCase& c = GetParam();
    const Bytes intact = describedImage("three-frames", Compression::None).bytes();
    MovieImage image = describedImage("three-frames", c.compression);
    c.edit(image);
    ScriptPlayer* movie = newMovie();
    feedChunks(*movie, image.bytes(), c.plan);
    EXPECT_EQ(movie->payloadKind(), ScriptPlayer::kDataMovie);
    EXPECT_EQ(movie->loadError(), c.loadError);
    const int32_t readable = c.readableBody == kWholeBody ? static_cast<int32_t>(intact.size()) - 8 : c.readableBody;
    if (readable == 0)
        return;
    ASSERT_GE(movie->bytesLoaded() - 8, readable);
    EXPECT_EQ(Bytes(movie->image() + 8, movie->image() + 8 + readable), Bytes(intact.begin() + 8, intact.begin() + 8 + readable));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovieRefusalTest,
    ::testing::Values(
        // The kind test of the arrival ignores case, the container's does not.
        RefusalCase{"LowerCaseSignature", Compression::None, [](MovieImage& m) { m.patchByte("header.signature", 'f'); }, {64, 0},
                    ScriptPlayer::kBadHeader, 0},
        RefusalCase{"VersionZero", Compression::None, [](MovieImage& m) { m.patchByte("header.version", 0); }, {64, 0},
                    ScriptPlayer::kBadHeader, 0},
        RefusalCase{"LengthBelowEight", Compression::None, [](MovieImage& m) { m.patchU32("header.length", 7); }, {3, 0},
                    ScriptPlayer::kBadHeader, 0},
        // A broken check value: the whole body was inflated before zlib noticed.
        RefusalCase{"ZlibCheckGarbled", Compression::Zlib,
                    [](MovieImage& m) { m.patchByte("zlib", 0); }, {4096, 0}, ScriptPlayer::kDecompressionFailed, 0},
        RefusalCase{"ZlibTrailerGarbled", Compression::Zlib,
                    [](MovieImage& m) {
                        const auto span = m.span("zlib");
                        auto bytes = m.bytesOf("zlib");
                        bytes[span.length - 1] ^= 0xff;
                        m.replace("zlib", bytes);
                    },
                    {16, 0}, ScriptPlayer::kDecompressionFailed, kWholeBody},
        // A stream that stops early is no error: the image stays short and
        // completion decides.
        RefusalCase{"ZlibStreamCut", Compression::Zlib, [](MovieImage& m) { m.truncate(m.span("zlib").offset + 40); }, {7, 0}, 0, 20},
        // The image is declared shorter than the stream inflates to: the input
        // left over fails the next chunk.
        RefusalCase{"ZlibInputLeftOver", Compression::Zlib, [](MovieImage& m) { m.patchU32("header.length", 60); }, {24, 0},
                    ScriptPlayer::kDecompressionFailed, 52},
        RefusalCase{"ZwsBelowVersion13", Compression::Lzma, [](MovieImage& m) { m.patchByte("header.version", 12); }, {4096, 0},
                    ScriptPlayer::kDecompressionFailed, 0},
        RefusalCase{"ChunkEndsInsideLzmaHeader", Compression::Lzma, [](MovieImage&) {}, {12, 0}, ScriptPlayer::kDecompressionFailed,
                    0},
        RefusalCase{"LzmaDataGarbled", Compression::Lzma,
                    [](MovieImage& m) {
                        auto bytes = m.bytesOf("lzma.data");
                        for (size_t i = bytes.size() / 2; i < bytes.size(); ++i)
                            bytes[i] = 0xff;
                        m.replace("lzma.data", bytes);
                    },
                    {4096, 0}, ScriptPlayer::kDecompressionFailed, 0},
        // The declared image fills up where the stream has no end marker:
        // the step that fills it fails, and what it wrote does not count.
        RefusalCase{"LzmaWithoutItsEndAtTheDeclaredLength", Compression::Lzma,
                    [](MovieImage& m) { m.patchU32("header.length", 60); }, {4096, 0}, ScriptPlayer::kDecompressionFailed, 0}),
    [](const auto& info) { return info.param.name; });

// A compressed stream that fails part-way: the step that fails may have
// written bytes, but they are not counted as loaded (its output is not
// trusted: a garbled stream's last bytes are wrong before zlib notices).
class FailingStepTest : public MovieFixture {};

TEST_F(FailingStepTest, TheStepThatFailsCountsNothingItWrote)
{
    struct Case {
        const char* name;
        Compression compression;
        void (*edit)(MovieImage&);
    };
    const Case cases[] = {
        {"one byte of the zlib stream flipped half-way", Compression::Zlib,
         [](MovieImage& m) {
             auto bytes = m.bytesOf("zlib");
             bytes[bytes.size() / 2] ^= 0x5a;
             m.replace("zlib", bytes);
         }},
        // The decoder fills the image without reaching the length's end.
        {"an LZMA compressed length too large", Compression::Lzma,
         [](MovieImage& m) {
             const auto bytes = m.bytesOf("lzma.data");
             m.patchU32("lzma.compressed_length", static_cast<uint32_t>(bytes.size() + 1000));
         }},
    };
    for (const Case& c : cases) {
        for (const ChunkPlan plan : {ChunkPlan{1 << 20, 0}, ChunkPlan{64, 0}, ChunkPlan{0, 7}}) {
            SCOPED_TRACE(std::string(c.name) + ", " + describe(plan));
            MovieImage image = describedImage("bitmaps", c.compression);
            c.edit(image);
            const Bytes& bytes = image.bytes();
            ScriptPlayer* movie = newMovie();
            movie->receiveBytes(bytes.data(), 8, true);
            size_t at = 8;
            for (int32_t n : plan.sizesFor(bytes.size() - at)) {
                const int32_t loadedBefore = movie->bytesLoaded();
                movie->receiveBytes(&bytes[at], n, true);
                at += static_cast<size_t>(n);
                if (movie->loadError()) {
                    EXPECT_EQ(movie->bytesLoaded(), loadedBefore);
                    break;
                }
            }
            EXPECT_EQ(movie->loadError(), ScriptPlayer::kDecompressionFailed);
            EXPECT_LT(movie->bytesLoaded(), movie->declaredLength());
            if (plan.size == 1 << 20)
                EXPECT_EQ(movie->bytesLoaded(), 8) << "the whole body was one failing step";
        }
    }
}

class MovieAttachmentTest : public MovieFixture {};

TEST_F(MovieAttachmentTest, AttachmentsAreRefusedThroughTheLoaderOrAsAWarning)
{
    const Bytes file = builtMovie("three-frames", "cws");
    for (bool withLoader : {true, false}) {
        RecordingLoaderLink link;
        link.withLoader = withLoader;
        ScriptPlayer* movie = newMovie();
        movie->setLoaderLink(&link);
        movie->setUrl("http://example.org/a.swf");
        movie->setResponseHeaders(new HttpHeaders("content-disposition: Attachment; filename=a.swf", HttpHeaders::kHeaderLines));
        feedChunks(*movie, file, ChunkPlan{4096, 0});
        EXPECT_EQ(movie->loadError(), ScriptPlayer::kAttachmentRefused);
        EXPECT_TRUE(movie->deliveryStopped());
        EXPECT_EQ(movie->bytesLoaded(), 0);
        ASSERT_EQ(link.events.size(), 1u);
        EXPECT_EQ(link.events[0], withLoader ? "securityError 2190 The attempted load of http://example.org/a.swf failed as it had a "
                                               "Content-Disposition of attachment set."
                                             : "warning 3 100 http://example.org/a.swf");
    }
}

class LzmaEndMarkerTest : public MovieFixture {};

// Streams found by fuzzing, arriving in chunks of 26 bytes, that the decoder
// must refuse without reading past its input.
TEST_F(LzmaEndMarkerTest, FuzzedStreamsAroundTheFullImageAreRefusedSafely)
{
    struct Case {
        const char* what;
        Bytes file;
        // Whether the whole declared image arrived before the refusal.
        bool imageFilled;
    };
    const Case cases[] = {
        // It overruns its declared image with no end marker: the look for a
        // marker a few bytes on decodes from where the image ended, each byte
        // once, and the chunk ends before any marker (a byte handed twice made
        // the decoder miscount its input and read past it).
        {"no marker past the image", {
            0x5A, 0x57, 0x53, 0x7A, 0x62, 0x00, 0x00, 0x00, 0x5C, 0x00, 0x00, 0x00,
            0x5D, 0x00, 0x00, 0x10, 0x00, 0x00, 0x33, 0xFF, 0xFF, 0xE3, 0x46, 0xFF,
            0x95, 0x25, 0xA9, 0x4A, 0x6D, 0xA4, 0xE3, 0x83, 0x5D, 0x34, 0x08, 0x0F,
            0x3E, 0xB2, 0x4D, 0x7B, 0xE8, 0xEE, 0x93, 0x2F, 0x02, 0xF7, 0x3F, 0xB4,
            0xD4, 0xDD, 0xE6, 0x63, 0x40, 0xB8, 0xA9, 0x35, 0x59, 0x71, 0xF0, 0xD7,
            0x1F, 0xAA, 0xAF, 0x54, 0x8D, 0xCD, 0x28, 0x81, 0xC3, 0x3F, 0xB3, 0x67,
            0x8A, 0xC0, 0x1F, 0xDC, 0x24, 0xC3, 0x73, 0xD2, 0x36, 0x81, 0x0F, 0x53,
            0x5B, 0x42, 0x2A, 0xD4, 0x6C, 0xDD, 0xAC, 0xB7, 0x7E, 0xF5, 0xCB, 0xDA,
            0x00, 0x00, 0x5C, 0x00, 0xB2, 0x00, 0x01, 0x39, 0x3F, 0xFF, 0xDA, 0xF0,
            0x60, 0x00,
        }, false},
        // Its image fills just before a match reaching back past the stream's
        // start: the decoder fails on that match partway through, its model
        // moved on but not its position, and is never called again (a look
        // for the marker from that state read past its input).
        {"a failed match at the full image", {
            0x5A, 0x57, 0x53, 0x7A, 0x62, 0x00, 0x00, 0x00, 0x5C, 0x00, 0x00, 0x00,
            0x5D, 0x00, 0x00, 0x10, 0x00, 0x00, 0x33, 0xFF, 0xFF, 0xE3, 0x46, 0xFF,
            0x95, 0x25, 0xA9, 0x4A, 0x6D, 0xA4, 0xE3, 0x83, 0x5D, 0x34, 0x08, 0x0F,
            0x3E, 0xB2, 0x4D, 0x7B, 0xE8, 0xEE, 0x93, 0x2F, 0x02, 0xF7, 0x3F, 0xB4,
            0xD4, 0xDD, 0xE6, 0x63, 0x40, 0xB8, 0xA9, 0x35, 0x59, 0x71, 0xF0, 0xD7,
            0x1F, 0xAA, 0xAF, 0x54, 0x8D, 0xCD, 0x28, 0x81, 0xC3, 0x3F, 0xB3, 0x67,
            0x8A, 0xC0, 0x1F, 0xDC, 0x24, 0xC3, 0x73, 0xD2, 0x36, 0x81, 0x0F, 0x53,
            0x5B, 0x42, 0x2A, 0xD4, 0x00, 0x00, 0xAC, 0xB7, 0x7E, 0xF5, 0xCB, 0xDE,
            0x00, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA,
            0xF0, 0x60, 0x00,
        }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptPlayer* movie = newMovie();
        feedChunks(*movie, c.file, ChunkPlan{26, 0});
        EXPECT_EQ(movie->loadError(), ScriptPlayer::kDecompressionFailed);
        if (c.imageFilled)
            EXPECT_EQ(movie->bytesLoaded(), movie->declaredLength());
    }
}

// A stream may run on past its image when its end marker follows within 32
// bytes. Declaring the image shorter, cut by cut, puts every kind of symbol
// (literals and matches) first past the image; a match there is where the
// decoder, asked to find the marker at the image's end, failed partway, and
// the look further on began from the spent state.
TEST_F(LzmaEndMarkerTest, AStreamLoadsWhenItsMarkerFollowsTheFullImageWithin32Bytes)
{
    const Bytes intact = builtMovie("three-frames", "fws");
    for (int32_t past = 1; past <= 32; ++past) {
        SCOPED_TRACE("image ends " + std::to_string(past) + " bytes before the stream");
        const auto declared = static_cast<int32_t>(intact.size()) - past;
        MovieImage image = describedImage("three-frames", Compression::Lzma);
        image.patchU32("header.length", static_cast<uint32_t>(declared));
        ScriptPlayer* movie = newMovie();
        feedChunks(*movie, image.bytes(), ChunkPlan{4096, 0});
        if (past == 32) {
            EXPECT_EQ(movie->loadError(), ScriptPlayer::kDecompressionFailed);
            continue;
        }
        EXPECT_EQ(movie->loadError(), 0);
        ASSERT_EQ(movie->bytesLoaded(), declared);
        EXPECT_EQ(Bytes(movie->image() + 8, movie->image() + declared), Bytes(intact.begin() + 8, intact.begin() + declared));
    }
}

class LzmaDictionaryTest : public MovieFixture {};

TEST_F(LzmaDictionaryTest, DictionariesAreNoLongerThanTheImage)
{
    // Properties that ask for a 4 GiB dictionary: the decoder gets one as
    // long as the image, which is all the stream can use.
    swfbuild::MovieImage image = describedImage("three-frames", Compression::Lzma);
    auto properties = image.bytesOf("lzma.properties");
    for (int i = 1; i < 5; ++i)
        properties[i] = 0xff;
    image.replace("lzma.properties", properties);
    ScriptPlayer* movie = newMovie();
    feedChunks(*movie, image.bytes(), ChunkPlan{4096, 0});
    EXPECT_EQ(movie->loadError(), 0);
    EXPECT_EQ(movie->framesLoaded(), ScriptPlayer::kAllFramesLoaded);
    EXPECT_EQ(Bytes(movie->image(), movie->image() + movie->bytesLoaded()), builtMovie("three-frames", "fws"));
}

class MovieImageLimitTest : public MovieFixture {};

TEST_F(MovieImageLimitTest, DeclaredLengthsAboveTheLimitAreRefusedBeforeAllocating)
{
    const Bytes intact = describedImage("three-frames", Compression::None).bytes();
    const int32_t length = static_cast<int32_t>(intact.size());
    struct Case {
        uint32_t declared;
        int32_t limit;
        int16_t loadError;
    };
    const std::vector<Case> cases{
        {0x7fffffff, ScriptPlayer::kDefaultImageLimit, ScriptPlayer::kOutOfMemory},
        {0x80000000, ScriptPlayer::kDefaultImageLimit, ScriptPlayer::kBadHeader},
        {static_cast<uint32_t>(length), length - 1, ScriptPlayer::kOutOfMemory},
        {static_cast<uint32_t>(length), length, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        MovieImage image = describedImage("three-frames", Compression::Zlib);
        image.patchU32("header.length", c.declared);
        ScriptPlayer* movie = newMovie();
        movie->setImageLimit(c.limit);
        const uint64_t charged = gc->dependentMemory(1);
        feedChunks(*movie, image.bytes(), ChunkPlan{30, 0});
        EXPECT_EQ(movie->loadError(), c.loadError);
        if (c.loadError) {
            EXPECT_EQ(movie->image(), nullptr);
            EXPECT_EQ(gc->dependentMemory(1), charged);
        } else {
            EXPECT_EQ(gc->dependentMemory(1), charged + static_cast<uint64_t>(length));
        }
    }
}

TEST_F(MovieImageLimitTest, TheSniffBufferReservesNoMoreThanTheLimit)
{
    ScriptPlayer* movie = newMovie();
    movie->setImageLimit(1024);
    movie->setBytesTotal(0x7fffffff);
    const Bytes jpeg{0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 4};
    movie->receiveBytes(jpeg.data(), static_cast<int32_t>(jpeg.size()), true);
    EXPECT_EQ(movie->payloadKind(), ScriptPlayer::kDataJpeg);
    EXPECT_EQ(movie->sniffCapacity(), 1024);
    const Bytes more(2000, 0x55);
    movie->receiveBytes(more.data(), static_cast<int32_t>(more.size()), true);
    EXPECT_EQ(movie->sniffLength(), 2008);
    EXPECT_GE(movie->sniffCapacity(), 2008);
}

} // namespace
} // namespace coreplayer::test
