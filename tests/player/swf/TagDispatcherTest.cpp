/*
 * Checks how TagDispatcher::processSwfTag walks a movie's tags and what the tags leave behind on
 * the movie, its characters, the player and the host. A typical test describes a movie in text,
 * delivers its bytes to a ScriptPlayer and calls dispatchAll, which repeats processSwfTag until
 * the answer is something other than kHandled. It then compares that answer with kEnded, kWaiting,
 * kBadHeader or kAborting and looks characters up by id. The aborting mark lives on the player,
 * not on the movie, so two tests that run several movies on one player clear it between rounds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "player/core/player/PlatformGlobals.h"
#include "player/display/DisplayList.h"
#include "player/swf/TagTestSupport.h"

namespace coreplayer::test {
namespace {

class TagDispatcherTest : public TagFixture {};

// A filled triangle with corners (0,0), (40,0) and (40,40) in pixels. Bounds are kept in twips, 20
// to the pixel, so its xmax reads back as 40 * 20 = 800.
const char* const kDispatchSquare = "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 40px 0\n  to 40px 40px\n  to 0 0\nend\n";

// The last call is the point of the test: once the End tag has been read, a further processSwfTag
// answers kEnded again instead of reading past the end of the data.
TEST_F(TagDispatcherTest, WalksEveryTagToTheEndAndStaysThere)
{
    ScriptPlayer* movie = arrive(std::string("movie version 10\n") + kDispatchSquare + "frame\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    EXPECT_TRUE(movie->flags() & ScriptThread::kEndReached);
    EXPECT_NE(movie->findCharacter(1), nullptr);
    EXPECT_EQ(TagDispatcher::processSwfTag(*movie), TagDispatcher::kEnded);
}

TEST_F(TagDispatcherTest, TagCutByTheArrivedDataIsReadAgainFromItsHeader)
{
    // The last 12 bytes cover the 2-byte frame tag, the 2-byte End tag and the final 8 bytes of
    // the shape, so the cut falls inside the shape's body, after its header has arrived.
    const Bytes bytes = describedMovieBytes(std::string("movie version 10\n") + kDispatchSquare + "frame\n");
    ScriptPlayer* movie = arrive(bytes, static_cast<int64_t>(bytes.size()) - 12);
    // The timeline is stopped before the walk because kWaitedWhileStopped is recorded when data
    // runs out on a stopped timeline. PlayingTimelineWaitsWithoutTheStoppedMark covers the other
    // case.
    movie->stop();
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kWaiting);
    EXPECT_EQ(movie->findCharacter(1), nullptr);
    EXPECT_TRUE(movie->flags() & ScriptThread::kWaitedWhileStopped) << "waiting while stopped is recorded";

    // The second delivery holds just the missing bytes. The shape can be defined now only if the
    // earlier wait left the read position at the tag's header; had it stayed past the header, body
    // bytes would be taken for a new tag.
    movie->receiveBytes(bytes.data() + bytes.size() - 12, 12, true);
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    ASSERT_NE(movie->findCharacter(1), nullptr);
    EXPECT_EQ(movie->findCharacter(1)->bounds.xmax, 800);
}

TEST_F(TagDispatcherTest, PlayingTimelineWaitsWithoutTheStoppedMark)
{
    // With no frame tag in the text, the 12 missing bytes are the End tag and the last 10 bytes of
    // the shape, so the walk again stops inside a tag.
    const Bytes bytes = describedMovieBytes(std::string("movie version 10\n") + kDispatchSquare);
    ScriptPlayer* movie = arrive(bytes, static_cast<int64_t>(bytes.size()) - 12);
    movie->setFlags(ScriptThread::kPlaying);
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kWaiting);
    EXPECT_FALSE(movie->flags() & ScriptThread::kWaitedWhileStopped);
}

// A loaded image arrives as a movie the player writes around it, ending with
// its one frame and no End tag; only a script movie's playing image ends
// there, any other waits for tags that never come.
TEST_F(TagDispatcherTest, ImageMovieEndsAfterItsLastFrameWithoutAnEndTag)
{
    // One row for each condition: the first row meets all four (image payload, script movie,
    // playing, one frame in the header) and ends, and every later row breaks exactly one of them
    // and must wait.
    struct Case {
        const char* name;
        bool image;
        bool script3;
        bool playing;
        int32_t frames;
        int32_t answer;
    };
    const Case cases[] = {
        {"a script movie's playing image", true, true, true, 1, TagDispatcher::kEnded},
        {"a movie payload", false, true, true, 1, TagDispatcher::kWaiting},
        {"an older-engine movie's image", true, false, true, 1, TagDispatcher::kWaiting},
        {"a stopped image", true, true, false, 1, TagDispatcher::kWaiting},
        {"an image whose header counts two frames", true, true, true, 2, TagDispatcher::kWaiting},
    };
    // The start of a JPEG stream, enough for the movie to take its payload for an image; the rest
    // of the picture is not needed here.
    const uint8_t jpegStart[] = {0xff, 0xd8, 0xff, 0xe0};
    for (const Case& c : cases) {
        Bytes bytes = describedMovieBytes("movie version 10 frames " + std::to_string(c.frames) + "\nframe\n");
        // Drops the 2-byte End tag, which leaves the frame tag as the last one in the data.
        bytes.resize(bytes.size() - 2);
        // The file length in the header, at bytes 4 to 7 with the low byte first, has to match the
        // shortened data; otherwise the movie would be waiting for two more bytes whatever the
        // case. A length of 300 (0x012c) is stored as 2c 01 00 00.
        const uint32_t length = static_cast<uint32_t>(bytes.size());
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<uint8_t>(length >> (8 * i));
        ScriptPlayer* movie = newMovie();
        movie->setTagHost(host.get());
        // For an image the arriving bytes are the JPEG and the movie around it is pushed
        // separately, so payloadKind stays kDataJpeg while the tags come from the pushed movie.
        // Otherwise the same movie arrives directly as the payload.
        if (c.image) {
            movie->receiveBytes(jpegStart, sizeof jpegStart, true);
            movie->pushMovieData(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr, true);
        } else {
            movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        }
        movie->setRunsScript3(c.script3);
        movie->setFlags(c.playing ? uint32_t{ScriptThread::kPlaying} : 0u);
        EXPECT_EQ(movie->payloadKind(), c.image ? ScriptPlayer::kDataJpeg : ScriptPlayer::kDataMovie) << c.name;
        EXPECT_EQ(dispatchAll(*movie), c.answer) << c.name;
        // The frame number stays 0 in every row, so ending after the last frame does not move the
        // timeline on.
        EXPECT_EQ(movie->currentFrame(), 0) << c.name;
    }
}

TEST_F(TagDispatcherTest, BadHeaderAbortsAndEveryLaterCallAnswersAborting)
{
    // The long header's length 0x80000001 has its top bit set, which is negative as a signed
    // 32-bit number and cannot be a body size.
    ScriptPlayer* movie = arrive("movie version 10\ntag 200 hex:00 long_header tag_length 0x80000001\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kBadHeader);
    EXPECT_TRUE(player->life().aborting);
    // The two answers differ on purpose: the call that meets the bad header reports kBadHeader and
    // marks the player as aborting, and later calls see that mark and answer kAborting without
    // looking at the tag.
    EXPECT_EQ(TagDispatcher::processSwfTag(*movie), TagDispatcher::kAborting);
}

TEST_F(TagDispatcherTest, ContentBlockedByThePlatformWaitsForEver)
{
    // The host's contentHookBlocks answers with this flag, so it is set before the first tag is
    // dispatched. A blocked movie answers kWaiting although its whole file has arrived, and the
    // shape after the attributes stays undefined.
    host->blockContent = true;
    const Bytes bytes = describedMovieBytes(std::string("movie version 10\nfile_attributes 0x4008\n") + kDispatchSquare);
    ScriptPlayer* movie = newMovie();
    movie->setTagHost(host.get());
    movie->setFileAttributes(0x4008);
    movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kWaiting);
    EXPECT_TRUE(movie->contentBlocked());
    EXPECT_EQ(movie->findCharacter(1), nullptr);
}

TEST_F(TagDispatcherTest, SecondDefinitionOfAnIdLeavesTheFirst)
{
    // Both shapes use id 1 but differ in xmax, 100 against 500, so the value read back tells which
    // definition was kept. The duplicate is passed over and the walk still reaches the end.
    ScriptPlayer* movie = arrive("movie version 10\nshape 1 bounds 0 100 0 100\nend\nshape 1 bounds 0 500 0 500\nend\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    EXPECT_EQ(movie->findCharacter(1)->bounds.xmax, 100);
}

TEST_F(TagDispatcherTest, ShapesKeepTheirBoundsAndFourthFormEdgeBoundsAndFlags)
{
    // Version 3 of the shape tag has no edge bounds or flags of its own: its edge bounds are
    // expected to equal its bounds and its flags to be 0. Version 4 carries both, so there the two
    // rectangles differ.
    ScriptPlayer* movie = arrive("movie version 10\n"
                                 "shape 1 version 3 bounds 0 100 0 200\nend\n"
                                 "shape 2 version 4 bounds 0 100 0 200 edge_bounds 10 90 20 180 flags 5\nend\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    const SCharacter* third = movie->findCharacter(1);
    const SCharacter* fourth = movie->findCharacter(2);
    // 32 and 83 are the SWF tag codes of DefineShape3 and DefineShape4; the character keeps the
    // code that defined it.
    EXPECT_EQ(third->tagCode, 32);
    EXPECT_EQ(third->edgeBounds.ymax, 200);
    EXPECT_EQ(third->shapeFlags, 0);
    EXPECT_EQ(fourth->tagCode, 83);
    EXPECT_EQ(fourth->bounds.xmax, 100);
    EXPECT_EQ(fourth->edgeBounds.xmin, 10);
    EXPECT_EQ(fourth->edgeBounds.ymax, 180);
    EXPECT_EQ(fourth->shapeFlags, 5);
}

TEST_F(TagDispatcherTest, BitmapDataStartsAtTheTagsLongHeader)
{
    // The long header is asked for explicitly because a body this small could also be written with
    // the 2-byte short form, and the offsets checked below assume the 6-byte one.
    ScriptPlayer* movie = arrive("movie version 10\nbitmap 7 lossless solid 2 2 #ff0000 long_header\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    const SCharacter* bitmap = movie->findCharacter(7);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->kind, SCharacter::kBitmap);
    EXPECT_NE(bitmap->bitmapCore, nullptr);
    // Long header of tag 20, its length, then the id.
    EXPECT_EQ(bitmap->data[0], 0x3f);
    // A tag header is code * 64 + 0x3f for the long form: 20 * 64 + 63 = 1343 = 0x053f, stored low
    // byte first as 3f 05. The 4-byte length follows at offset 2 and the character id at offset 6.
    EXPECT_EQ(bitmap->data[1], 0x05);
    uint32_t length = 0;
    std::memcpy(&length, bitmap->data + 2, 4);
    // The kept data covers header and body, so its length is the body length plus the 6 header
    // bytes.
    EXPECT_EQ(bitmap->dataLength, static_cast<int32_t>(length) + 6);
    EXPECT_EQ(bitmap->data[6], 7);
    // The data pointer points into the movie's own image, and the file position is its offset from
    // the start of that image.
    EXPECT_EQ(bitmap->filePosition, bitmap->data - movie->image());
}

TEST_F(TagDispatcherTest, BitmapWithFewerThanEightBytesAfterItsIdAborts)
{
    // The body is the id 7 in two bytes, low byte first, and then three bytes, short of the eight
    // the handler needs. Unlike a bad header this answers kAborting at once, and the movie keeps
    // the same code as its load error.
    ScriptPlayer* movie = arrive("movie version 10\ntag 20 hex:0700010203\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kAborting);
    EXPECT_TRUE(player->life().aborting);
    EXPECT_EQ(movie->loadError(), TagDispatcher::kAborting);
}

TEST_F(TagDispatcherTest, ButtonPartsAttachOnceAndOnlyToButtons)
{
    // Three transforms are sent: one for id 3 before the button exists, one after it, and one for
    // id 1, which is a shape. Just the second may attach.
    ScriptPlayer* movie = arrive(std::string("movie version 10\n") + kDispatchSquare
                                 + "button_cxform 3 cxform add 1 2 3\n"
                                   "button 3 version 2\n  record 1 depth 1 up\nend\n"
                                   "button_cxform 3 cxform add 10 20 30\n"
                                   "button_cxform 1 cxform add 1 1 1\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    const SCharacter* button = movie->findCharacter(3);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->tagCode, 34);
    ASSERT_NE(button->button.colorTransformData, nullptr);
    // Both pointers lead into the same movie image, so a higher address means a later tag. That
    // shows which of the two transforms for id 3 was attached.
    EXPECT_LT(button->data, button->button.colorTransformData) << "the cxform before the button is ignored";
    EXPECT_LT(button->button.colorTransformDataLength, 6) << "the first cxform after the button stays";
    EXPECT_EQ(button->button.soundData, nullptr);
    EXPECT_EQ(movie->findCharacter(1)->button.colorTransformData, nullptr);
}

// Device text is marked on the display list and not on the movie, so each round gets a fresh list;
// a list shared between rounds could carry the mark from one to the next.
TEST_F(TagDispatcherTest, EditTextWithoutOutlinesMarksDeviceText)
{
    for (const bool outlines : {true, false}) {
        player->setAborting(false);
        DisplayList* list = hold(DisplayList::create(player));
        const std::string text = std::string("movie version 10\nedit_text 4 bounds 0 100 0 40 text \"a\"") + (outlines ? " outlines" : "") + "\n";
        ScriptPlayer* movie = newMovie();
        movie->setTagHost(host.get());
        // The list has to be on the movie before dispatchAll, because the edit text handler
        // records its mark there while the tag is dispatched.
        movie->setDisplayList(list);
        const Bytes bytes = describedMovieBytes(text);
        movie->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
        EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
        EXPECT_EQ(movie->findCharacter(4)->kind, SCharacter::kEditText);
        EXPECT_EQ(list->deviceTextUsed(), !outlines) << (outlines ? "outlines" : "device text");
    }
}

TEST_F(TagDispatcherTest, VideoFramesFillTheirStreamsTableModuloItsFrameCount)
{
    // Frame numbers wrap at the stream's frame count: frame 12 of a 10-frame stream goes to slot
    // 12 % 10 = 2, and frame 3 stays in slot 3. Stream 2 has no frames, so there is no table and
    // no modulo to take, and id 9 names no stream; both frames are dropped and the walk goes on.
    ScriptPlayer* movie = arrive("movie version 8\n"
                                 "video 1 frames 10 width 16 height 16 codec 2\n"
                                 "video_frame 1 12 hex:a1a2a3\n"
                                 "video_frame 1 3 hex:b1\n"
                                 "video 2 frames 0 width 16 height 16 codec 3\n"
                                 "video_frame 2 0 hex:c1\n"
                                 "video_frame 9 0 hex:d1\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    const SCharacter::VideoParts& video = movie->findCharacter(1)->video;
    ASSERT_NE(video.frameData[2], nullptr);
    EXPECT_EQ(video.frameLengths[2], 3);
    EXPECT_EQ(video.frameData[2][0], 0xa1);
    EXPECT_EQ(video.frameLengths[3], 1);
    EXPECT_EQ(video.frameData[3][0], 0xb1);
    for (const int32_t empty : {0, 1, 4, 9})
        EXPECT_EQ(video.frameData[empty], nullptr) << empty;
    EXPECT_EQ(movie->findCharacter(2)->video.frameData, nullptr);
}

TEST_F(TagDispatcherTest, VideoStreamBoundsComeFromItsPixelSize)
{
    // The stream gives its size in pixels and the bounds are in twips: 320 * 20 = 6400 and 240 *
    // 20 = 4800. Flags 0x41 are kept as 0x40 because bit 0 is masked off.
    ScriptPlayer* movie = arrive("movie version 10\n"
                                 "video 1 frames 5 width 320 height 240 flags 0x41 codec 2\n"
                                 "video 2 frames 0 width 16 height 16 codec 3\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    const SCharacter* video = movie->findCharacter(1);
    EXPECT_EQ(video->bounds.xmin, 0);
    EXPECT_EQ(video->bounds.xmax, 6400);
    EXPECT_EQ(video->bounds.ymax, 4800);
    EXPECT_EQ(video->edgeBounds.ymax, 4800);
    EXPECT_EQ(video->video.frameCount, 5);
    // -1 stands for no frame yet, since 0 is a valid frame index.
    EXPECT_EQ(video->video.lastFrame, -1);
    EXPECT_EQ(video->video.videoFlags, 0x40) << "bit 0 is cleared";
    EXPECT_EQ(video->video.codecId, 2);
    EXPECT_NE(video->video.frameData, nullptr);
    EXPECT_NE(video->video.frameLengths, nullptr);
    EXPECT_EQ(movie->findCharacter(2)->video.frameData, nullptr) << "no frames, no arrays";
}

TEST_F(TagDispatcherTest, TextSettingsAttachToStaticAndEditTextOnly)
{
    ScriptPlayer* movie = arrive(std::string("movie version 10\n") + kDispatchSquare
                                 + "edit_text 4 bounds 0 100 0 40\n"
                                   "text_settings 4 flags 0x48 thickness 1.5\n"
                                   "text_settings 1 flags 0x48\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    EXPECT_NE(movie->findCharacter(4)->text.textSettings, nullptr);
    // The tag's body is 12 bytes: a 2-byte id, a flags byte, two 4-byte floats and a reserved
    // byte. The id is not part of the kept settings, which leaves 10.
    EXPECT_EQ(movie->findCharacter(4)->text.textSettingsLength, 10);
    EXPECT_EQ(movie->findCharacter(1)->text.textSettings, nullptr);
}

TEST_F(TagDispatcherTest, SpritesMorphsGridsAndBinaryDataKeepTheirParts)
{
    // The last tag, code 3 with the bytes 01 00, frees character 1. It comes after the sprite and
    // the scaling grid that refer to the shape, so the grid is attached before the shape leaves
    // the table.
    ScriptPlayer* movie = arrive(std::string("movie version 10\n") + kDispatchSquare
                                 + "sprite 2 frames 3\n  place 1 depth 1\n  frame\n  frame\n  frame\nend\n"
                                   "morph 3 version 2 start_bounds 0 10 0 10 end_bounds 0 20 0 20 start_edge_bounds 1 9 1 9 "
                                   "end_edge_bounds 2 18 2 18 flags 1\n  fill solid #ff0000 to solid #00ff00\nend\n"
                                   "scaling_grid 1 20 80 20 80\n"
                                   "binary 5 hex:0102030405\n"
                                   "tag 3 hex:0100\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    const SCharacter* sprite = movie->findCharacter(2);
    EXPECT_EQ(sprite->kind, SCharacter::kSprite);
    EXPECT_EQ(sprite->sprite.frameCount, 3);
    EXPECT_EQ(sprite->sprite.bodyLength, sprite->dataLength);
    const SCharacter* morph = movie->findCharacter(3);
    EXPECT_EQ(morph->bounds.xmax, 10);
    EXPECT_EQ(morph->edgeBounds.xmin, 1);
    EXPECT_EQ(morph->morph.endBounds.xmax, 20);
    EXPECT_EQ(morph->morph.endEdgeBounds.xmax, 18);
    EXPECT_EQ(morph->morph.morphFlags, 1);
    const SCharacter* binary = movie->findCharacter(5);
    EXPECT_EQ(binary->kind, SCharacter::kBinaryData);
    ASSERT_EQ(binary->dataLength, 5) << "after the 4 reserved bytes";
    EXPECT_EQ(binary->data[4], 5);
    EXPECT_EQ(movie->findCharacter(1), nullptr) << "FreeCharacter took the shape out";
    // A freed character is moved to the removed list and not destroyed, and it keeps what was
    // attached to it, here the scaling grid.
    ASSERT_NE(movie->removedCharacters(), nullptr);
    EXPECT_NE(movie->removedCharacters()->scalingGrid, nullptr);
}

// A limits tag as text with the depth and timeout expected from it; an overrideMs of 0 means that
// no override is in force.
struct DispatchLimitsCase {
    const char* tag;
    int32_t overrideMs;
    uint16_t depth;
    int32_t timeoutMs;
};

TEST_F(TagDispatcherTest, ScriptLimitsSetDepthAndTimeout)
{
    // The tag gives seconds and the player answers in milliseconds. 100 seconds is cut to 60000, 0
    // falls back to 15000, 20 becomes 20000, and an override of 5000 wins over the tag's 20.
    const DispatchLimitsCase cases[] = {
        {"script_limits 1000 100", 0, 1000, 60000},
        {"script_limits 300 0", 0, 300, 15000},
        {"script_limits 300 20", 0, 300, 20000},
        {"script_limits 300 20", 5000, 300, 5000},
    };
    for (const DispatchLimitsCase& c : cases) {
        globals->scriptTimeoutOverrideMs = c.overrideMs;
        ScriptPlayer* movie = arrive(std::string("movie version 10\n") + c.tag + "\n");
        EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
        EXPECT_EQ(player->versions().maxCallDepth, c.depth) << c.tag;
        EXPECT_EQ(player->effectiveScriptTimeoutMs(), c.timeoutMs) << c.tag << ", override " << c.overrideMs;
    }
}

TEST_F(TagDispatcherTest, FirstDebuggerTagDecidesTheEngineForThePlayer)
{
    // The host must report the debugger as enabled, or the tags would have nothing to arm.
    host->debugger = true;
    ScriptPlayer* older = arrive("movie version 10\nenable_debugger2 \"old\"\n");
    EXPECT_EQ(dispatchAll(*older), TagDispatcher::kEnded);
    EXPECT_EQ(host->debuggerMode(), TagDispatchHost::kOlderEngineDebugging);
    EXPECT_EQ(host->journal, std::vector<std::string>{"arm old"});

    ScriptPlayer* script = newMovie();
    script->setTagHost(host.get());
    const Bytes bytes = describedMovieBytes("movie version 10\nenable_debugger2 \"new\"\n");
    script->receiveBytes(bytes.data(), static_cast<int32_t>(bytes.size()), true);
    // The engine is chosen before the first dispatch. This movie runs on the other engine than the
    // one that armed the debugger, so its tag must add nothing to the journal.
    script->setRunsScript3(true);
    EXPECT_EQ(dispatchAll(*script), TagDispatcher::kEnded);
    EXPECT_EQ(host->journal, std::vector<std::string>{"arm old"}) << "the other engine's tag is ignored";
}

TEST_F(TagDispatcherTest, TelemetryTagCountsOnlyOnTheRootMovieWithAFullHash)
{
    // A hash counts when it is exactly 32 bytes, which is 64 hex digits: 66 digits (33 bytes) and
    // 32 digits (16 bytes) are ignored, while a tag with no hash at all still enables telemetry.
    // The expected journal holds 32 bytes of 0xaa and nothing after them, so the host must be
    // given a terminated string.
    host->telemetry = true;
    struct {
        std::string tag;
        bool root;
        std::vector<std::string> journal;
    } cases[] = {
        {"enable_telemetry hex:" + std::string(66, 'a'), true, {}},
        {"enable_telemetry hex:" + std::string(64, 'a'), true, {"telemetry " + std::string(32, '\xaa')}},
        {"enable_telemetry", true, {"telemetry none"}},
        {"enable_telemetry hex:" + std::string(32, 'a'), true, {}},
        {"enable_telemetry hex:" + std::string(64, 'a'), false, {"report .tlm.detailedMetrics.error EnableTelemetry tag on child SWF was ignored"}},
    };
    for (const auto& c : cases) {
        host->journal.clear();
        ScriptPlayer* movie = arrive("movie version 10\n" + c.tag + "\n");
        // arrive makes every movie it creates the root, so a child movie is imitated by taking
        // that role away again before the walk.
        if (!c.root)
            host->setRootMovie(nullptr);
        EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
        EXPECT_EQ(host->journal, c.journal) << c.tag;
    }
}

TEST_F(TagDispatcherTest, SkippedAndUnknownCodesMoveToTheTagEnd)
{
    // The shape behind the tag is the real check: it can be defined only if the dispatcher skipped
    // exactly the five body bytes and landed on the next header.
    for (const int code : {67, 68, 80, 81, 254, 200, 1000}) {
        ScriptPlayer* movie = arrive("movie version 10\ntag " + std::to_string(code) + " hex:0102030405\n" + kDispatchSquare);
        EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded) << code;
        EXPECT_NE(movie->findCharacter(1), nullptr) << code;
        EXPECT_FALSE(player->life().aborting) << code;
    }
}

TEST_F(TagDispatcherTest, DebugIdIsKeptOnTheMovie)
{
    ScriptPlayer* movie = arrive("movie version 10\ndebug_id hex:000102030405060708090a0b0c0d0e0f\n");
    // Arrival alone sets nothing; the id appears when its tag is dispatched. Index 15 is the last
    // of the 16 bytes, 0x0f.
    EXPECT_EQ(movie->debugId(), nullptr);
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    ASSERT_NE(movie->debugId(), nullptr);
    EXPECT_EQ(movie->debugId()[15], 15);
}

} // namespace
} // namespace coreplayer::test

namespace coreplayer::test {
namespace {

TEST_F(TagDispatcherTest, JpegTablesOpenOnceAndBrokenTablesLeaveNone)
{
    // The second tables tag holds nothing but the JPEG start and end markers. It must not take
    // away the decoder opened from the first.
    ScriptPlayer* movie = arrive("movie version 10\njpeg_tables quality 80\ntag 8 hex:ffd8ffd9\n");
    EXPECT_EQ(dispatchAll(*movie), TagDispatcher::kEnded);
    EXPECT_NE(movie->jpegTablesDecoder(), nullptr);

    // Bytes that are no JPEG stream leave the movie without a decoder, but they are not fatal: the
    // walk reaches the end and the player is not aborting.
    ScriptPlayer* broken = arrive("movie version 10\ntag 8 hex:0102030405\n");
    EXPECT_EQ(dispatchAll(*broken), TagDispatcher::kEnded);
    EXPECT_EQ(broken->jpegTablesDecoder(), nullptr);
    EXPECT_FALSE(player->life().aborting);
}

TEST_F(TagDispatcherTest, EmbeddedTagListEndsJustPastItsFirstEndTag)
{
    // The answer is the number of bytes up to and including the End tag, or 0 when the list has
    // none or cannot be read.
    struct Case {
        const char* name;
        std::vector<uint8_t> list;
        int32_t length;
        bool aborts;
    };
    // 40 00 is code 1 with an empty body and 7f 00 is code 1 with a long header, so the third list
    // measures 2 + 4 + 1 + 2 = 9. In the fifth, 43 00 announces three body bytes where one is
    // left, which gives 0 without aborting. In the last, the length 0x80000001 aborts as it does
    // in the main walk.
    const Case cases[] = {
        {"end alone", {0x00, 0x00}, 2, false},
        {"a frame, the end, more after it", {0x40, 0x00, 0x00, 0x00, 0x40, 0x00}, 4, false},
        {"a long tag then the end", {0x7f, 0x00, 0x01, 0x00, 0x00, 0x00, 0xaa, 0x00, 0x00}, 9, false},
        {"no end", {0x40, 0x00, 0x40, 0x00}, 0, false},
        {"a body past the list", {0x43, 0x00, 0x01}, 0, false},
        {"a bad header", {0x7f, 0x00, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00}, 0, true},
    };
    for (const Case& c : cases) {
        player->setAborting(false);
        ScriptPlayer* movie = arrive("movie version 8\nframe\n");
        EXPECT_EQ(movie->tagListLength(c.list.data(), static_cast<int32_t>(c.list.size())), c.length) << c.name;
        EXPECT_EQ(player->life().aborting, c.aborts) << c.name;
    }
    // The last case leaves the player aborting, so the mark is cleared before the fixture is torn
    // down.
    player->setAborting(false);
}

} // namespace
} // namespace coreplayer::test
