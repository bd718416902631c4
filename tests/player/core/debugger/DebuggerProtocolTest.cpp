/*
 * Checks the debugger's wire format without a socket or a player. Messages are written into a
 * recorder and compared byte for byte, and byte streams are fed to the frame reader in pieces of
 * chosen sizes. A frame is a four-byte length, a four-byte type and the payload, with numbers low
 * byte first and texts ended by a zero byte; the length leaves out the eight header bytes. The
 * request and location readers are then tried on payloads built by the test client's helpers,
 * including short ones and ones over the limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebuggerTestClient.h"
#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerFrameReader.h"
#include "player/core/debugger/DebuggerLocation.h"
#include "player/core/debugger/DebuggerMessageWriter.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"
#include "player/core/debugger/DebuggerRequests.h"

namespace coreplayer {
namespace {

using debugger_test::Bytes;
using debugger_test::frameBytes;
using debugger_test::Payload;

// Copies the bytes out, so the result stays as it was when the recorder changes later.
Bytes recorded(const DataRecorder& recorder) { return Bytes(recorder.data(), recorder.data() + recorder.length()); }

// Collects the frames a reader hands on. The reader is kept between calls to feed, so a partial
// frame or a refusal carries over to the next call.
struct Framed {
    std::vector<debugger_test::Frame> frames;
    DebuggerFrameReader reader;

    // Cuts the bytes into reads of readSize, the last one shorter, and stops at the first read the
    // reader refuses. readSize must be above zero, or the loop would not advance.
    bool feed(const Bytes& bytes, size_t readSize)
    {
        for (size_t at = 0; at < bytes.size(); at += readSize) {
            const size_t count = std::min(readSize, bytes.size() - at);
            const bool kept = reader.receive(bytes.data() + at, count, [&](uint32_t type, const uint8_t* p, size_t n) {
                // The payload is copied, so the collected frames do not depend on the reader's
                // buffer.
                frames.push_back({type, Bytes(p, p + n)});
            });
            if (!kept)
                return false;
        }
        return true;
    }
};

// A message without payload is still eight bytes, length 0 and then the type, and the reader must
// hand it on at once instead of waiting for more.
TEST(DebuggerProtocol, EmptyPayloadKeepsItsHeader)
{
    DataRecorder out;
    debugger::appendEmptyMessage(out, debugger::kFrameProcessed);
    EXPECT_EQ(recorded(out), (Bytes{0, 0, 0, 0, 25, 0, 0, 0}));

    Framed framed;
    ASSERT_TRUE(framed.feed(recorded(out), 8));
    ASSERT_EQ(framed.frames.size(), 1u);
    EXPECT_EQ(framed.frames[0].type, 25u);
    EXPECT_TRUE(framed.frames[0].payload.empty());
}

TEST(DebuggerProtocol, FramesComeOutWholeAndInOrderWhateverTheReads)
{
    Bytes stream = frameBytes(15, {});
    const Bytes second = frameBytes(25, Payload().u64(7).text("x").bytes());
    const Bytes third = frameBytes(27, Payload().text("wide_line_debugger").bytes());
    stream.insert(stream.end(), second.begin(), second.end());
    stream.insert(stream.end(), third.begin(), third.end());
    // One read for all, a byte at a time, and reads that split headers.
    for (size_t readSize : {stream.size(), size_t(1), size_t(3), size_t(9)}) {
        SCOPED_TRACE(readSize);
        Framed framed;
        ASSERT_TRUE(framed.feed(stream, readSize));
        ASSERT_EQ(framed.frames.size(), 3u);
        EXPECT_EQ(framed.frames[0].type, 15u);
        EXPECT_EQ(framed.frames[1].type, 25u);
        EXPECT_EQ(framed.frames[1].payload, Payload().u64(7).text("x").bytes());
        EXPECT_EQ(framed.frames[2].type, 27u);
        // Nothing may be left over once the last frame is out, or the next frame would start at
        // the wrong byte.
        EXPECT_EQ(framed.reader.heldBytes(), 0u);
    }
}

TEST(DebuggerProtocol, FrameOverTheLimitIsRefusedAndFramingStops)
{
    Framed atLimit;
    // The header alone decides. A length equal to the limit is accepted and its 8 bytes are held
    // until the payload comes; one more is refused before a single payload byte has arrived.
    ASSERT_TRUE(atLimit.feed(Payload().u32(debugger::kMaxPayloadLength).u32(5).bytes(), 8));
    EXPECT_TRUE(atLimit.frames.empty());
    EXPECT_EQ(atLimit.reader.heldBytes(), 8u);

    Framed over;
    EXPECT_FALSE(over.feed(Payload().u32(debugger::kMaxPayloadLength + 1).u32(5).bytes(), 8));
    // A refusal drops what was held and is final: without the refused payload the reader cannot
    // know where the next frame begins.
    EXPECT_EQ(over.reader.heldBytes(), 0u);
    // Even a good frame afterwards is not handed on.
    EXPECT_FALSE(over.feed(frameBytes(15, {}), 8));
    EXPECT_TRUE(over.frames.empty());
}

// Handlers can read their fields without checking each one: past the end, numbers are 0 and texts
// empty, and failed() tells afterwards. Reading exactly to the end, as the first readU16 does, is
// no failure.
TEST(DebuggerProtocol, ShortPayloadsReadAsZerosAndEmptyTexts)
{
    const Bytes bytes = Payload().u16(0x1234).bytes();
    DebuggerPayloadReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.readU16(), 0x1234);
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(reader.readU32(), 0u);
    EXPECT_EQ(reader.readText(), "");
    EXPECT_EQ(reader.readU64(), 0u);
    EXPECT_TRUE(reader.failed());

    const Bytes unterminated = {'a', 'b'};
    DebuggerPayloadReader texts(unterminated.data(), unterminated.size());
    // A text without its zero byte ends where the payload ends.
    EXPECT_EQ(texts.readText(), "ab");
    EXPECT_TRUE(texts.atEnd());
}

TEST(DebuggerProtocol, GetVariableFlagsWhenAbsentAndForGetters)
{
    struct Case {
        uint32_t type;
        bool withFlags;
        uint32_t flags;
        uint32_t expected;
    };
    // Missing flags count as 2, and the type that invokes getters adds 1 to whatever the flags
    // are: 2 becomes 3, and an explicit 0 becomes 1. An explicit 0 is therefore not the same as no
    // flags.
    const Case cases[] = {
        {debugger::kGetVariable, false, 0, 2},
        {debugger::kGetVariableInvokingGetters, false, 0, 3},
        {debugger::kGetVariable, true, 0, 0},
        {debugger::kGetVariableInvokingGetters, true, 0, 1},
        {debugger::kGetVariable, true, 0x10, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.withFlags << " " << c.flags);
        Payload payload;
        payload.u64(0x1122334455667788ull).text("member");
        if (c.withFlags)
            payload.u32(c.flags);
        DebuggerPayloadReader reader(payload.bytes().data(), payload.bytes().size());
        const GetVariableRequest request = GetVariableRequest::read(c.type, reader);
        EXPECT_EQ(request.parent, 0x1122334455667788ull);
        EXPECT_EQ(request.name, "member");
        EXPECT_EQ(request.flags, c.expected);
    }
}

TEST(DebuggerProtocol, LocationsPackedAndWide)
{
    const DebuggerLocation location{5, 10};
    EXPECT_EQ(location.packed(), 10u * 65536 + 5);
    EXPECT_EQ(DebuggerLocation::fromPacked(10u * 65536 + 5), location);

    DataRecorder packed;
    location.appendTo(packed, false);
    EXPECT_EQ(recorded(packed), Payload().u32(10 * 65536 + 5).bytes());
    DataRecorder wide;
    location.appendTo(wide, true);
    EXPECT_EQ(recorded(wide), Payload().u32(5).u32(10).bytes());
    // The wide form holds lines the packed one cannot.
    DataRecorder big;
    // 70000 is above 65535, the largest line that fits in 16 bits.
    DebuggerLocation{3, 70000}.appendTo(big, true);
    DebuggerPayloadReader reader(big.data(), big.length());
    EXPECT_EQ(DebuggerLocation::read(reader, true), (DebuggerLocation{3, 70000}));
}

TEST(DebuggerProtocol, SetBreakpointWithCountTwoReadsOnlyTheFirstLocation)
{
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        Payload payload;
        payload.u32(2);
        if (wide)
            payload.u32(5).u32(10).u32(6).u32(11);
        else
            payload.u32(10 * 65536 + 5).u32(11 * 65536 + 6);
        DebuggerPayloadReader reader(payload.bytes().data(), payload.bytes().size());
        EXPECT_EQ(readBreakpointRequest(reader, wide), (DebuggerLocation{5, 10}));
        // The second location stays unread: the wide payload is 20 bytes, of which 4 + 8 are read,
        // and the packed one is 12, of which 4 + 4 are read.
        EXPECT_EQ(reader.remaining(), wide ? 8u : 4u);
    }
}

// The report follows the text and a byte that tells whether there is one, copied as it is with no
// length of its own.
TEST(DebuggerProtocol, ExceptionMessageCarriesTheReportBytesExactly)
{
    DataRecorder report;
    report.appendByte(1);
    report.appendU64(0);
    report.appendText("");
    report.appendU16(6);
    report.appendU32(0);

    DataRecorder out;
    debugger::appendExceptionMessage(out, "TypeError: boom", &report);
    Bytes expected = frameBytes(36, Payload().u32(0).text("TypeError: boom").u8(1).bytes());
    const Bytes reportBytes = recorded(report);
    expected.insert(expected.end(), reportBytes.begin(), reportBytes.end());
    // The length was written for 21 payload bytes, before the 16 of the report were added. It
    // becomes 37; changing the lowest byte is enough because the total stays under 256.
    expected[0] = uint8_t(expected.size() - 8);
    EXPECT_EQ(recorded(out), expected);

    DataRecorder bare;
    debugger::appendExceptionMessage(bare, "Error #1023", nullptr);
    EXPECT_EQ(recorded(bare), frameBytes(36, Payload().u32(0).text("Error #1023").u8(0).bytes()));
    DataRecorder empty;
    DataRecorder none;
    // An empty report is treated like a missing one: the byte is 0 and nothing follows.
    debugger::appendExceptionMessage(none, "Error #1023", &empty);
    EXPECT_EQ(recorded(none), recorded(bare));
}

TEST(DebuggerProtocol, RecorderGrowsByTheRuleAndKeepsItsBytes)
{
    DataRecorder recorder;
    EXPECT_EQ(recorder.capacity(), 1024);
    recorder.appendU32(0xdeadbeef);
    const std::string text(1100, 'a');
    recorder.appendText(text);
    // needed (1101) + twice the length (4) + 8 KiB
    EXPECT_EQ(recorder.capacity(), 1101 + 8 + 8192);
    ASSERT_EQ(recorder.length(), 1105u);
    EXPECT_EQ(recorded(recorder)[0], 0xef);
    EXPECT_EQ(recorded(recorder)[1104], 0);

    recorder.removeFront(4);
    EXPECT_EQ(recorder.length(), 1101u);
    EXPECT_EQ(recorder.data()[0], 'a');
    // A null text is written as an empty one, a single zero byte, which takes the length from 1101
    // to 1102.
    recorder.appendText(static_cast<const char*>(nullptr));
    EXPECT_EQ(recorder.length(), 1102u);
    recorder.reset();
    EXPECT_EQ(recorder.length(), 0u);
    // After a reset the first byte is zero as well, so the buffer also reads as an empty text.
    EXPECT_EQ(recorder.data()[0], 0);
}

TEST(DebuggerProtocol, OptionAndTextMessagesCountTheirZeroBytes)
{
    DataRecorder out;
    debugger::appendOptionMessage(out, debugger::kPlayerOption, "movie", "file:///a.swf");
    // The payload is 6 + 14 = 20 bytes, the zero byte of each text included.
    EXPECT_EQ(recorded(out), frameBytes(12, Payload().text("movie").text("file:///a.swf").bytes()));
    DataRecorder trace;
    debugger::appendTextMessage(trace, debugger::kTrace, "");
    // An empty text still has its zero byte, so this payload is one byte long, unlike that of a
    // message with no payload.
    EXPECT_EQ(recorded(trace), frameBytes(5, {0}));
}

} // namespace
} // namespace coreplayer
