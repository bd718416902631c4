// What the first bytes of a load make of it: the payload kinds, the MPEG
// audio frame rule, the CWS text sniff and the held-data mode.

#include "MovieTestSupport.h"
#include "player/net/HttpHeaders.h"
#include "player/swf/PayloadSignatures.h"
#include "tests/player/swf/TestMovieRoot.h"

namespace coreplayer::test {
namespace {

using swfbuild::Compression;

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, no padding: 417-byte frames.
Bytes mp3Frames(int count, size_t trailing = 0)
{
    // The frame length follows from the header: 144 * 128000 / 44100 is 417.96, cut to 417. The
    // 0x11 filler and 0x22 trailer hold no 0xff, so a header can be found only where a frame
    // begins.
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        Bytes frame(417, 0x11);
        frame[0] = 0xff;
        frame[1] = 0xfb;
        frame[2] = 0x90;
        frame[3] = 0x00;
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    bytes.insert(bytes.end(), trailing, 0x22);
    return bytes;
}

Bytes withPrefix(const std::string& prefix, Bytes bytes)
{
    // The vector was taken by value, so the prefix goes into a copy and the caller's bytes stay as
    // they were.
    bytes.insert(bytes.begin(), prefix.begin(), prefix.end());
    return bytes;
}

// One load: the bytes, the version of the root movie and the request flags that together decide
// the kind. The name also becomes the test's name, so it must be unique and made of letters and
// digits.
struct KindCase {
    std::string name;
    Bytes bytes;
    int32_t rootVersion;
    uint32_t requestFlags;
    ScriptPlayer::LoadedDataKind kind;
};

// GoogleTest finds this function by argument lookup. Without it a failing case would print as a
// dump of the struct's raw bytes.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

class PayloadKindTest : public MovieFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PayloadKindTest, FirstBytesDecideTheKind)
{
    const KindCase& c = GetParam();
    ScriptPlayer* movie = newMovie();
    test::TestMovieRoot root(c.rootVersion);
    // The root and the request flags have to be in place before the bytes arrive, because the kind
    // is settled inside receiveBytes.
    movie->setRootObject(&root);
    movie->setRequestFlags(c.requestFlags);
    movie->receiveBytes(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), true);
    EXPECT_EQ(movie->payloadKind(), c.kind);
}

// The eight-byte PNG signature followed by two more bytes. The signature test below passes a count
// of 7 to cut it one byte short.
const Bytes kPng{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0};

// Most cases come in pairs that differ in one condition. PNG is known at root version 8 but not at
// 7. A lone MP3 frame that ends with the data counts as sound, yet the same frame followed by ten
// bytes without a header does not. Frames are found after "ID3" but not after "riff", and without
// a sound request they stay unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, PayloadKindTest,
    ::testing::Values(KindCase{"JpegAtVersion6", {0xff, 0xd8, 0xff, 0xe0, 0}, 6, 0, ScriptPlayer::kDataJpeg},
                      KindCase{"PngAtVersion7", kPng, 7, 0, ScriptPlayer::kDataUnknown},
                      KindCase{"PngAtVersion8", kPng, 8, 0, ScriptPlayer::kDataPng},
                      KindCase{"GifAtVersion8", {'G', 'I', 'F', '8', '9', 'a', 1}, 8, 0, ScriptPlayer::kDataGif},
                      KindCase{"Gif87AtVersion7", {'G', 'I', 'F', '8', '7', 'a', 1}, 7, 0, ScriptPlayer::kDataUnknown},
                      KindCase{"JpegXrAtVersion9", {0x49, 0x49, 0xbc, 0x01, 0}, 9, 0, ScriptPlayer::kDataJpegXr},
                      KindCase{"AtfAtVersion9", {'A', 'T', 'F', 0}, 9, 0, ScriptPlayer::kDataAtf},
                      KindCase{"XmlTextIsAMovie", {'<', '?', 'x'}, 9, 0, ScriptPlayer::kDataMovie},
                      KindCase{"OneFrameSoundLoad", mp3Frames(1), 9, ScriptPlayer::kRequestSoundObject, ScriptPlayer::kDataMp3Sound},
                      KindCase{"FramesForAStream", mp3Frames(2), 9, ScriptPlayer::kRequestStreamSound, ScriptPlayer::kDataMp3Stream},
                      KindCase{"FramesWithoutASoundRequest", mp3Frames(2), 9, 0, ScriptPlayer::kDataUnknown},
                      KindCase{"FrameAfterLeadingBytes", withPrefix("ID3", mp3Frames(2)), 9, ScriptPlayer::kRequestSoundObject,
                               ScriptPlayer::kDataMp3Sound},
                      KindCase{"FrameAfterRiff", withPrefix("riff", mp3Frames(2)), 9, ScriptPlayer::kRequestSoundObject,
                               ScriptPlayer::kDataUnknown},
                      KindCase{"FrameFollowedByNoHeader", mp3Frames(1, 10), 9, ScriptPlayer::kRequestSoundObject,
                               ScriptPlayer::kDataUnknown}),
    [](const auto& info) { return info.param.name; });

class PayloadSniffTest : public MovieFixture {};

TEST_F(PayloadSniffTest, UnknownBytesAccumulateUntilAKindShows)
{
    ScriptPlayer* movie = newMovie();
    const Bytes first{'G', 'I'};
    // The second piece alone does not begin like a GIF, so the kind can only come from both pieces
    // joined in the sniff buffer. Its length afterwards is 2 + 5.
    const Bytes second{'F', '8', '9', 'a', 0};
    movie->receiveBytes(first.data(), 2, true);
    EXPECT_EQ(movie->payloadKind(), ScriptPlayer::kDataUnknown);
    movie->receiveBytes(second.data(), 5, true);
    EXPECT_EQ(movie->payloadKind(), ScriptPlayer::kDataGif);
    EXPECT_EQ(movie->sniffLength(), 7);
}

TEST_F(PayloadSniffTest, AMovieFoundInTheSniffBufferIsPushed)
{
    const Bytes file = builtMovie("three-frames", "fws");
    ScriptPlayer* movie = newMovie();
    // Two bytes are too few for the kind test; together with the next they
    // still do not start with a signature, so the buffer stays unknown.
    movie->receiveBytes(file.data(), 2, true);
    EXPECT_EQ(movie->payloadKind(), ScriptPlayer::kDataUnknown);
    movie->receiveBytes(file.data() + 2, static_cast<int32_t>(file.size()) - 2, true);
    EXPECT_EQ(movie->payloadKind(), ScriptPlayer::kDataMovie);
    // The bytes held in the sniff buffer are passed on with the rest, so the count covers the
    // whole file, including the first two bytes. The buffer is gone once the movie is recognised.
    EXPECT_EQ(movie->bytesLoaded(), static_cast<int32_t>(file.size()));
    EXPECT_EQ(movie->sniffBuffer(), nullptr);
}

// A CWS movie whose compressed bytes are text: a zlib header and a stored
// block whose length bytes happen to be well-formed UTF-8, then ASCII.
Bytes textLikeCws()
{
    swfbuild::MovieImage image = describedImage("three-frames", Compression::Zlib);
    // 0x78 0x01 is the zlib header and 0x00 opens a stored block. Its length, 0x80c2, is written
    // as c2 80, which is also a valid two-byte UTF-8 sequence, and the complement 0x7f3d gives the
    // ASCII bytes 3d 7f.
    Bytes stream{0x78, 0x01, 0x00, 0xc2, 0x80, 0x3d, 0x7f};
    stream.resize(stream.size() + 6000, 'a');
    image.replace("zlib", stream);
    // Each byte of this length is below 0x80, so the header reads as text as well.
    image.patchU32("header.length", 0x00010101);
    return image.bytes();
}

TEST_F(PayloadSniffTest, TextServedAsAnythingButAMovieIsNeverRun)
{
    struct Case {
        Bytes bytes;
        const char* contentType;
        bool aborts;
    };
    // Text under a text type aborts the player. The same bytes under the movie type do not,
    // whatever the letter case and despite the parameter after it. An ordinary compressed movie is
    // not mistaken for text even when it is served as text.
    const std::vector<Case> cases{
        {textLikeCws(), "text/plain", true},
        {textLikeCws(), "Application/X-Kolbrix-Zephyl; charset=none", false},
        {builtMovie("three-frames", "cws"), "text/plain", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType);
        // The first case leaves the player aborting, so the flag is cleared before each case.
        player->setAborting(false);
        ScriptPlayer* movie = newMovie();
        movie->setResponseHeaders(new HttpHeaders(c.contentType, HttpHeaders::kContentType));
        feedChunks(*movie, c.bytes, ChunkPlan{1000, 0});
        EXPECT_EQ(player->life().aborting, c.aborts);
    }
}

// The pending count carries a sequence over from one call to the next: 0xc3 leaves one byte owed,
// and 0xa9 at the start of the second piece pays it. 0xf8 and 0xfc lead five-byte and six-byte
// forms here, while a lone continuation byte or 0xfe is refused.
TEST(Utf8Prefix, LeadAndContinuationBytesOnly)
{
    struct Case {
        Bytes first;
        Bytes second;
        bool valid;
        int32_t pendingAfter;
    };
    const std::vector<Case> cases{
        {{}, {}, true, 0},
        {{'a', 'b'}, {}, true, 0},
        {{0xc3}, {0xa9, 'x'}, true, 0},
        {{0xe2, 0x82}, {}, true, 1},
        {{0xf8, 0x80, 0x80}, {0x80, 0x80}, true, 0},
        {{0xfc, 0x80}, {0x80, 0x80, 0x80, 0x80}, true, 0},
        {{0x80}, {}, false, 0},
        {{0xfe}, {}, false, 0},
        {{0xc3}, {'A'}, false, 1},
        // Overlong forms are not looked at.
        {{0xc0, 0x80}, {}, true, 0},
    };
    for (const Case& c : cases) {
        int32_t pending = 0;
        bool valid = isValidUtf8Prefix(c.first.data(), static_cast<int32_t>(c.first.size()), pending);
        // The second piece is checked only if the first was valid, with the same pending count.
        if (valid)
            valid = isValidUtf8Prefix(c.second.data(), static_cast<int32_t>(c.second.size()), pending);
        EXPECT_EQ(valid, c.valid);
        // The count is compared only for valid input, so the pendingAfter of the refused cases
        // plays no part.
        if (valid) {
            EXPECT_EQ(pending, c.pendingAfter);
        }
    }
}

TEST(PayloadSignatures, CountsShorterThanTheSignatureNeverMatch)
{
    // The first two letters match in lower case too. What the test is after is the count: with 2
    // the third byte is in the array but must not be looked at.
    const uint8_t fws[] = {'f', 'w', 'S'};
    EXPECT_TRUE(isSwfSignature(fws, 3));
    EXPECT_FALSE(isSwfSignature(fws, 2));
    const uint8_t gif[] = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_TRUE(isGifSignature(gif, 6));
    EXPECT_FALSE(isGifSignature(gif, 5));
    EXPECT_FALSE(isPngSignature(kPng.data(), 7));
}

// Completion calls of the held-data mode, recorded.
class CompletionRecordingMovie : public ScriptPlayer {
public:
    using ScriptPlayer::ScriptPlayer;
    void loadComplete(bool success, int32_t version) override
    {
        // The call is noted before the base class acts on it, so the list keeps the order of the
        // calls even when the base defers the completion.
        completions.push_back(success);
        ScriptPlayer::loadComplete(success, version);
    }
    std::vector<bool> completions;
};

class HeldDataTest : public MovieFixture {};

TEST_F(HeldDataTest, HeldBytesArriveOnlyWhenReplayed)
{
    const Bytes file = builtMovie("three-frames", "cws");
    for (bool replay : {true, false}) {
        SCOPED_TRACE(replay);
        auto* movie = hold(new (gc, ScriptPlayer::kAllocFlags) CompletionRecordingMovie(player));
        // Holding has to begin before the first bytes, or they would be parsed as they arrive.
        movie->beginHeldData(ScriptPlayer::kHeldDataMode);
        feedChunks(*movie, file, ChunkPlan{100, 0});
        // Held bytes are not counted as loaded, although the whole file has been fed in.
        EXPECT_EQ(movie->bytesLoaded(), 0);
        movie->loadComplete(true, 13);
        EXPECT_TRUE(movie->completionDeferred());
        movie->releaseHeldData(replay);
        // The deferral is required to be over only when the data was replayed; the other round is
        // not checked here.
        EXPECT_FALSE(movie->completionDeferred() && replay);
        EXPECT_EQ(movie->framesLoaded(), replay ? ScriptPlayer::kAllFramesLoaded : -1);
        // The first entry is the deferred call made above and the second comes from the release: a
        // success when the bytes were replayed, a failure when they were dropped.
        EXPECT_EQ(movie->completions, replay ? std::vector<bool>({true, true}) : std::vector<bool>({true, false}));
    }
}

TEST_F(HeldDataTest, ReleaseWithoutDeferredCompletionOnlyReplaysTheBytes)
{
    const Bytes file = builtMovie("three-frames", "fws");
    auto* movie = hold(new (gc, ScriptPlayer::kAllocFlags) CompletionRecordingMovie(player));
    movie->beginHeldData(ScriptPlayer::kHeldDataMode);
    feedChunks(*movie, file, ChunkPlan{7, 0});
    movie->releaseHeldData(true);
    EXPECT_EQ(movie->bytesLoaded(), static_cast<int32_t>(file.size()));
    // The replay does not invent a completion: loadComplete was never called, so nothing was
    // deferred and nothing is reported.
    EXPECT_TRUE(movie->completions.empty());
}

} // namespace
} // namespace coreplayer::test
