/*
 * Plays a clip over a real socket from a local nginx RTMP server, with ffmpeg making and
 * publishing the media. The clip's packet sizes are first recorded with ffprobe; the test then
 * connects, creates a stream, starts playing and, with the player already waiting, publishes the
 * clip. Command answers come back through the core's queue, while media lands in a locked stream
 * that the test polls. The sizes received must match those recorded, and the flow-control state is
 * checked once the connection has closed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "Amf0Bytes.h"
#include "ConnectorDoubles.h"
#include "Eventually.h"
#include "NginxRtmpServer.h"
#include "ScopeExit.h"
#include "platform/ios/system/CFStreamRtmpConnector.h"

namespace {

using namespace rtmptest;

// Milliseconds of the steady clock cut to 32 bits, so the value wraps after about 49.7 days and
// only the difference between two readings means anything.
class WallClock : public RtmpClock {
public:
    uint32_t nowMs() override
    {
        using namespace std::chrono;
        return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

// A stream whose inputs the read thread fills while the test reads them.
class LockedStream : public FakeStream {
public:
    using FakeStream::FakeStream;
    void audioInput(MediaMessage* message) override { keep(message); }
    void videoInput(MediaMessage* message) override { keep(message); }
    void dataInput(MediaMessage* message) override { keep(message); }

    struct Seen {
        uint8_t type;
        uint32_t timestamp;
        uint32_t size;
        uint32_t streamId;
    };
    // Returns a copy, so callers loop over it without holding the lock and without the read thread
    // growing the vector under them.
    std::vector<Seen> seen()
    {
        std::lock_guard<std::mutex> hold(lock);
        return messages;
    }

private:
    // Takes over the message: its four fields are copied out before the release, after which it
    // may be gone.
    void keep(MediaMessage* message)
    {
        std::lock_guard<std::mutex> hold(lock);
        messages.push_back({message->type(), message->timestamp(), message->dataSize(), message->streamId()});
        message->release();
    }
    std::mutex lock;
    std::vector<Seen> messages;
};

std::string run(const std::string& command)
{
    std::string output;
    // A failed popen gives an empty string and the command's exit status is dropped, so callers
    // notice a failure by the missing output.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// ffprobe's packet sizes of one kind of track, in file order.
std::vector<uint32_t> packetSizes(const std::filesystem::path& file, const char* track)
{
    // With csv=p=0 ffprobe prints no section name, which leaves bare numbers for stoul.
    std::istringstream lines(run(std::string("ffprobe -v error -select_streams ") + track
                                 + " -show_entries packet=size -of csv=p=0 '" + file.string() + "'"));
    std::vector<uint32_t> sizes;
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            sizes.push_back(uint32_t(std::stoul(line)));
    return sizes;
}

// The first received command of the core's queue with this name and
// transaction, taken off the queue.
MessagePtr awaitCommand(RtmpMessageQueue& queue, const std::string& name, double transaction)
{
    MessagePtr found;
    // The result of the wait is dropped because found carries it: it stays null when the time runs
    // out. Messages that do not match are taken off the queue as well, so commands have to be
    // awaited in the order in which they arrive.
    eventually([&] {
        while (MessagePtr message{queue.takeReceived(20)}) {
            const Amf0CommandHead head = readAmf0CommandHead(message->data(), message->dataSize());
            if (head.name == name && head.transaction == transaction) {
                found = std::move(message);
                return true;
            }
        }
        return false;
    });
    return found;
}

TEST(NginxRtmpEndToEndTest, APublishedFlvReachesAPlayerOverTheChunkStream)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                         / ("vyr-rtmp-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    // Declared before the server and so destroyed after it: the folder goes once the server object
    // is gone.
    const vyr::ScopeExit removeFolder([&folder] { std::filesystem::remove_all(folder); });
    vyrtest::NginxRtmpServer server(folder);
    ASSERT_TRUE(server.listening()) << server.errorLog();

    const std::filesystem::path movie = folder / "movie.flv";
    const std::string make = "timeout 60 ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=15 -f lavfi -i "
                             "sine=frequency=440:sample_rate=22050 -t 2 -c:v flv1 -c:a libmp3lame -ar 22050 '"
                             + movie.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::vector<uint32_t> videoPackets = packetSizes(movie, "v");
    const std::vector<uint32_t> audioPackets = packetSizes(movie, "a");
    ASSERT_FALSE(videoPackets.empty());
    ASSERT_FALSE(audioPackets.empty());

    auto clock = std::make_shared<WallClock>();
    // Declared first so that it outlives the core, which closes the
    // connection and detaches from its threads however the test ends.
    std::optional<LockedStream> stream;
    FakeCore core;
    core.connection = NetConnectionIO::create(core, clock);
    NetConnectionIO& io = *core.connection;
    io.setConnector(&vyr::CFStreamRtmpConnector::instance());
    core.queue.registerWith(io.writer(), 10, 2);
    const std::string tcUrl = server.url("live");
    const std::vector<uint8_t> connect = Amf0Bytes()
                                             .string("connect")
                                             .number(1)
                                             .object({{"app", "live"}, {"tcUrl", tcUrl}},
                                                     {{"capabilities", 15}, {"audioCodecs", 3575}, {"videoCodecs", 252},
                                                      {"videoFunction", 1}, {"objectEncoding", 0}})
                                             .bytes();
    io.setConnectCommands(makeMessage(20, connect), makeMessage(20, connect));
    io.startConnection("127.0.0.1", server.port(), kTransportRtmp);

    MessagePtr connected = awaitCommand(core.queue, "_result", 1);
    ASSERT_TRUE(connected) << server.errorLog();
    EXPECT_TRUE(containsText(connected->data(), connected->dataSize(), "NetConnection.Connect.Success"));
    core.slot.clear();

    const std::vector<uint8_t> create = Amf0Bytes().string("createStream").number(2).null().bytes();
    ASSERT_TRUE(core.queue.sendMessage(20, create.data(), uint32_t(create.size()), 0));
    MessagePtr created = awaitCommand(core.queue, "_result", 2);
    ASSERT_TRUE(created);
    const Amf0CommandHead head = readAmf0CommandHead(created->data(), created->dataSize());
    // The answer to createStream has a null command object (marker 0x05) after the transaction,
    // then the stream number. head.end is the marker's offset, so the number starts one byte
    // later.
    double streamNumber = 0;
    ASSERT_EQ(created->data()[head.end], 0x05);
    ASSERT_TRUE(readAmf0Number(created->data(), created->dataSize(), head.end + 1, streamNumber));
    const uint32_t streamId = uint32_t(streamNumber);
    ASSERT_GT(streamId, 0u);

    stream.emplace(core, streamId);
    {
        std::lock_guard<std::recursive_mutex> hold(core.streamsLock);
        core.streams.push_back(&*stream);
    }
    const std::vector<uint8_t> play = Amf0Bytes().string("play").number(0).null().string("movie").bytes();
    MediaMessage* playMessage = makeMessage(20, play, 0, streamId);
    core.queue.queueOutgoing(playMessage);
    // Playback is confirmed before publishing starts; a player that joined late could miss the
    // first packets, and the size lists would differ. Other status messages are dropped on the
    // way.
    ASSERT_TRUE(eventually([&] {
        while (MessagePtr status{stream->channel(kMessageKindOther).takeReceived(20)})
            if (containsText(status->data(), status->dataSize(), "NetStream.Play.Start"))
                return true;
        return false;
    })) << server.errorLog();

    // -c copy passes the packets through without encoding them again, which keeps their sizes
    // comparable with the file's, and -re sends them at playback speed.
    const std::string publish = "timeout 30 ffmpeg -loglevel error -re -i '" + movie.string() + "' -c copy -f flv '"
                                + server.url("live/movie") + "'";
    ASSERT_EQ(std::system(publish.c_str()), 0) << server.errorLog();
    const size_t expected = videoPackets.size() + audioPackets.size();
    // ffmpeg can exit with the last messages still on their way. A timeout is not reported here;
    // the size comparisons below show what is missing.
    eventually([&] {
        size_t media = 0;
        for (const auto& seen : stream->seen())
            media += seen.type == 8 || seen.type == 9;
        return media >= expected;
    });

    std::vector<uint32_t> videoSizes;
    std::vector<uint32_t> audioSizes;
    uint32_t lastVideo = 0;
    uint32_t lastAudio = 0;
    for (const auto& seen : stream->seen()) {
        EXPECT_EQ(seen.streamId, streamId);
        if (seen.type == 9) {
            EXPECT_GE(seen.timestamp, lastVideo);
            lastVideo = seen.timestamp;
            // The tag's first byte (frame type and codec) comes before the packet.
            videoSizes.push_back(seen.size - 1);
        } else if (seen.type == 8) {
            EXPECT_GE(seen.timestamp, lastAudio);
            lastAudio = seen.timestamp;
            audioSizes.push_back(seen.size - 1);
        }
    }
    EXPECT_EQ(videoSizes, videoPackets);
    EXPECT_EQ(audioSizes, audioPackets);
    // The last of 30 frames at 15 a second is due near 29 / 15 s, about 1933 ms, so passing 1500
    // shows that the clip ran to near its end.
    EXPECT_GT(lastVideo, 1500u);

    {
        std::lock_guard<std::recursive_mutex> hold(core.streamsLock);
        core.streams.clear();
    }
    // The reader's and the writer's state is the threads': read once they ended.
    io.requestClose(1);
    ASSERT_TRUE(eventually([&] { return io.isIdle(); }));
    // The server's control messages came before its answer.
    EXPECT_EQ(io.reader().chunkSize(), 4096);
    EXPECT_EQ(io.reader().window(), 20000u);
    EXPECT_EQ(io.writer().peerBandwidth(), 20000u);
    EXPECT_FALSE(io.reader().hasError());
    // Past half the window the reader acknowledged, and the writer sent it.
    EXPECT_GT(io.reader().lastAcknowledged(), 10000u);
    EXPECT_FALSE(io.writer().acknowledgementPending());

    RtmpClosingList closing;
    // Watches the connection without owning it, and expires when the closing list, which takes
    // over the core's pointer, and other holders have let go. io refers to the same object and
    // must not be used after that.
    std::weak_ptr<NetConnectionIO> watch = core.connection;
    core.queue.retireChunkStream();
    closing.retire(std::move(core.connection));
    closing.reap(true);
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
    server.stop();
}

} // namespace
