// A movie ffmpeg makes at test time from its test pattern and a tone, read
// by the FLV demuxer from a byte source and decoded by the decode pipeline
// on its threads with the platform's Sorenson kit: every picture comes out
// as ffmpeg decodes it, and the PCM the sound output pulls is ffmpeg's
// decoding of the same audio.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Eventually.h"
#include "FfmpegTestMovie.h"
#include "platform/ios/media/SorensonSparkKit.h"
#include "player/media/StreamSample.h"
#include "player/media/pipeline/PipelineDoubles.h"
#include "player/media/pipeline/SoftwareDecoderMaker.h"
#include "player/media/pipeline/StreamDecodePipeline.h"
#include "player/media/video/VideoDecoderDoubles.h"
#include "player/media/video/YuvPixelSource.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/FlvDemuxer.h"
#include "player/net/stream/PagedMemoryStore.h"
#include "tests/StreamBytes.h"

namespace coreplayer {
namespace {

std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return vyr::test::streamBytes(in);
}

// Collects the command's standard output until end of file. A pipe that cannot be opened gives an
// empty string and the exit status is not passed on, so callers judge the text itself: atoi of an
// empty string is 0, which the frame count check in the test rejects.
std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t got = std::fread(buffer, 1, sizeof(buffer), pipe))
            out.append(buffer, got);
        pclose(pipe);
    }
    return out;
}

// The demuxer's messages as the pipeline's samples: the tag's first body
// byte (codec and format flags) is the sample's own header.
class SampleCollector final : public DemuxMessageSink {
public:
    void putMessage(MediaMessage* message) override
    {
        // Types 8 and 9 are FLV's audio and video tags. A message of another type, such as script
        // data, makes no sample but is still released below.
        if (message->type() == 8 || message->type() == 9) {
            StreamSample::Fields fields;
            fields.kind = message->type();
            fields.timestamp = int32_t(message->timestamp());
            fields.headerLength = 1;
            // The high four bits of a video tag's first byte are its frame type: 0x12 gives 1, a
            // key picture, and 0x22 gives 2, a predicted one. The size check keeps an empty body
            // from being read.
            if (message->type() == 9 && message->dataSize() > 0)
                fields.videoFrameType = message->data()[0] >> 4;
            samples.push_back(StreamSample::create(fields, message->data(), int32_t(message->dataSize())));
        }
        // Comes last, because the sample above is built from the message's own data.
        message->release();
    }
    std::deque<StreamSample*> samples;
};

class FilePlaybackDecode : public ::testing::Test {
protected:
    // The kit is installed for the whole process, so the one it replaces is kept and put back in
    // TearDown, before this fixture's kit is destroyed.
    void SetUp() override { previous = SorensonKit::install(&kit); }
    void TearDown() override { SorensonKit::install(previous); }

    SorensonSparkKit kit;
    SorensonKit* previous = nullptr;
};

TEST_F(FilePlaybackDecode, SorensonAndPcmDecodeAsFfmpegDecodesThem)
{
    // The process id keeps two runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("file-playback-decode-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path movie = folder / "sorenson-pcm.flv";
    // With -g 5 a key picture comes at least every five pictures, so the check for more than five
    // frames below means that the decoder meets a second key picture.
    videotest::FfmpegTestMovie made(movie, 72, 40, 10, 1.0, true, "-c:v flv1 -g 5 -c:a pcm_s16le -ar 22050 -ac 1 -f flv");
    ASSERT_TRUE(made.made());
    const std::string q = "'" + movie.string() + "'";
    // With -count_frames ffprobe reads the stream and counts its frames instead of taking a number
    // from the file's header.
    const int32_t frames = std::atoi(commandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                                   "stream=nb_read_frames -of csv=p=0 " + q).c_str());
    ASSERT_GT(frames, 5);
    const std::filesystem::path yuv = folder / "pictures.yuv";
    const std::filesystem::path pcm = folder / "sound.s16";
    // Both references come from one ffmpeg run and have no headers: yuv420p pictures back to back,
    // and mono 16-bit samples. A position in either file is therefore plain arithmetic.
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -i " + q + " -map 0:v -f rawvideo -pix_fmt yuv420p '" +
                           yuv.string() + "' -map 0:a -f s16le -ac 1 '" + pcm.string() + "'").c_str()), 0);
    const std::vector<uint8_t> pictures = fileBytes(yuv);
    const std::vector<uint8_t> expectedPcm = fileBytes(pcm);

    // The whole file in a download's store, read tag by tag.
    const std::vector<uint8_t> bytes = fileBytes(movie);
    PagedMemoryStore store;
    store.write(bytes.data(), int64_t(bytes.size()));
    int64_t start = 0;
    store.seek(0, StreamByteSource::kFromStart, start);
    SampleCollector collector;
    FlvDemuxer demuxer(store, collector);
    demuxer.setExpectedTotal(int64_t(bytes.size()));
    ASSERT_EQ(demuxer.recognize(), FlvDemuxer::kFlvContainer);
    // The collector fills up through putMessage while this loop runs. Either a tag time of -1 or
    // the end flag stops it.
    for (;;) {
        DemuxTurn turn;
        demuxer.readNext(turn);
        if (turn.tagTime == -1 || turn.endReached)
            break;
    }

    SoftwareDecoderMaker maker(nullptr);
    testing::RecordingVideoSink pictureSink;
    testing::RecordingStreamSink events;
    StreamFormat format;
    format.videoCodec = kVideoCodecSorenson;
    format.audioFormat = 0x30;
    format.width = 72;
    format.height = 40;
    format.events = &events;
    format.videoSink = &pictureSink;
    // These three have to agree with the -ar, -ac and pcm_s16le given to ffmpeg above, since the
    // PCM is later compared sample by sample with no resampling.
    format.audioInput.sampleRate = 22050;
    format.audioInput.channels = 1;
    format.audioInput.bytesPerSample = 2;
    StreamDecodeInfo info;
    auto* pipeline = new StreamDecodePipeline(maker);
    ASSERT_EQ(pipeline->open(format, info), 1);
    EXPECT_EQ(info.pcm.sampleRate, 22050u);
    std::string description;
    pipeline->describeDecoder(description);
    EXPECT_EQ(description, "Software,Sorenson,Sorenson,,");
    for (StreamSample* sample : collector.samples)
        ASSERT_EQ(pipeline->pushSample(sample), 1);
    // Every sample is pushed and the end is marked before the first picture or PCM is asked for,
    // so the result does not depend on how pushes and pulls interleave.
    pipeline->endOfStream();

    int32_t shown = 0;
    int32_t worstLuma = 0;
    std::vector<int16_t> pulled;
    std::vector<uint8_t> buffer(4096);
    // A full luma plane and two chroma planes of a quarter of its size: 2880 + 720 + 720 = 4320
    // bytes.
    const size_t pictureBytes = 72 * 40 * 3 / 2;
    // One call takes at most one picture and one buffer of PCM, then tells whether both are
    // complete. The counters live outside the lambda so that progress carries over from call to
    // call.
    EXPECT_TRUE(eventually([&] {
        VideoFrameRecord frame;
        if (pipeline->getVideoFrame(StreamDecodePipeline::kUnlimitedTime, &frame, false)) {
            // Picture n starts at byte n * 4320 of ffmpeg's file, and the size check keeps the
            // comparison inside it. A picture past the end, or one without a bitmap, is still
            // counted, so the frame count shows it.
            if (frame.yuvBitmap && size_t(shown + 1) * pictureBytes <= pictures.size()) {
                const YuvPlanes& planes = frame.yuvBitmap->planes();
                const uint8_t* expected = pictures.data() + size_t(shown) * pictureBytes;
                // Decoded rows are yStride bytes apart, while ffmpeg's are packed at 72. Only luma
                // is compared, and the largest difference over all pictures is kept.
                for (int32_t row = 0; row < 40; ++row)
                    for (int32_t x = 0; x < 72; ++x)
                        worstLuma = std::max(worstLuma,
                                             std::abs(int32_t(planes.y[row * planes.yStride + x]) - expected[row * 72 + x]));
            }
            ++shown;
            pipeline->releaseVideoFrame(frame);
        }
        PcmRequest request;
        request.destination = buffer.data();
        request.maximum = uint32_t(buffer.size());
        // The delivered amount is in bytes, hence the halving: a full buffer of 4096 gives 2048
        // samples.
        if (pipeline->readPcm(request)) {
            const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
            pulled.insert(pulled.end(), samples, samples + request.delivered / 2);
        }
        // The picture count has to match exactly, but the PCM may run past ffmpeg's length, and
        // the surplus is left out of the comparison.
        return shown == frames && pulled.size() * 2 >= expectedPcm.size();
    }));
    // Stopped and released before the checks, because an ASSERT that fails below leaves the test
    // at once.
    pipeline->stop(0);
    pipeline->release();
    EXPECT_EQ(shown, frames);
    EXPECT_LE(worstLuma, 1);
    // Aligned by the first sample: the SNR of the pulled PCM against
    // ffmpeg's decoding.
    const auto* reference = reinterpret_cast<const int16_t*>(expectedPcm.data());
    const size_t count = std::min(pulled.size(), expectedPcm.size() / 2);
    // Without this an empty pull would pass: no samples means no noise, which counts as 200 dB
    // below. At 22050 Hz, 20000 samples are about 0.9 seconds.
    ASSERT_GT(count, 20000u);
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < count; ++i) {
        signal += double(reference[i]) * reference[i];
        noise += double(reference[i] - pulled[i]) * (reference[i] - pulled[i]);
    }
    // Identical samples would divide by zero, so they count as 200 dB. The 60 dB limit allows
    // noise one millionth of the signal's energy.
    const double snr = noise == 0 ? 200 : 10 * std::log10(signal / noise);
    EXPECT_GE(snr, 60.0);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace coreplayer
