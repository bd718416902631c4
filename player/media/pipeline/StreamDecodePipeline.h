#pragma once

// Decodes a playing stream's samples on two threads of its own: an audio
// thread that fills the PCM chunk ring the sound output drains, and a video
// thread that decodes pictures ahead into the decoded frame queue the
// display reads. The video decoder comes from a fixed table by codec (a
// platform decoder for AVC, software decoders for the others) and falls back
// along it when a decoder gives up. The stream drives it as it would a
// single decoder: open with a format, push samples, seek, ask for pictures
// and PCM, stop, release.
//
// The threads are never cancelled: they look at their running flags at
// least every 20 ms (the video thread is woken at once) and every stop waits
// for them to end, so no decoder is let go while a thread may still use it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "player/media/StreamSampleQueue.h"
#include "player/media/pipeline/DecodedFrameQueue.h"
#include "player/media/pipeline/DecoderHost.h"
#include "player/media/pipeline/PcmChunkRing.h"
#include "player/media/pipeline/StreamFormat.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

class StreamDecoder;
class StreamDecoderMaker;
class StreamSample;

// The codec lists a pipeline reports.
struct StreamCapabilities {
    int32_t* video = nullptr;
    int32_t videoCapacity = 0;
    int32_t videoCount = 0;
    int32_t* audio = nullptr;
    int32_t audioCapacity = 0;
    int32_t audioCount = 0;
    int32_t flags = 0;
};

struct PcmRequest {
    uint8_t* destination = nullptr;
    uint32_t maximum = 0;
    uint32_t delivered = 0;
    uint32_t timestamp = 0;
};

struct StreamDecodeStats {
    uint32_t audioQueueBytes = 0;
    uint32_t videoQueueBytes = 0;
    // Pictures dropped as stale and samples skipped to reach a key frame.
    uint32_t droppedFrames = 0;
    uint32_t reserved = 0;
};

class StreamDecodePipeline final : public VideoFrameOwner {
public:
    static constexpr int32_t kUnlimitedTime = 0x7FFFFFFF;
    // The table rows, by the codec each reads.
    static constexpr int32_t kRowCount = 6;
    // Late video samples (at or before the time shown) pass the buffer
    // limit so that decoding can catch up, but only up to this many queued
    // bytes; later ones are dropped.
    static constexpr int32_t kLateVideoCapBytes = 8 << 20;

    explicit StreamDecodePipeline(StreamDecoderMaker& maker);
    StreamDecodePipeline(const StreamDecodePipeline&) = delete;
    StreamDecodePipeline& operator=(const StreamDecodePipeline&) = delete;

    void addRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void release();

    int32_t queryCapabilities(StreamCapabilities& caps) const;
    // 0 when refused: a kind 1 format, no decoder for its video, or an
    // audio decoder that cannot be had or refuses the format. info: in, the
    // stream's; out, with the PCM format and the video decoder's values.
    int32_t open(const StreamFormat& format, StreamDecodeInfo& info);
    // 0 when the sample's queue is full: the caller keeps the sample and
    // offers it again. On 1 the pipeline has the caller's reference.
    int32_t pushSample(StreamSample* sample);
    void getStats(StreamDecodeStats& stats);
    // No more samples come.
    void endOfStream();
    void setBufferLimit(int32_t milliseconds);
    // A video track that appears after open. 0 for an AAC format.
    int32_t openVideo(const StreamFormat& format);
    int32_t setDisplayFlags(uint64_t value);
    void seek(int32_t time);
    // Bit 0 clear: the threads end and the audio side is let go.
    int32_t stop(int32_t flags);
    // The picture to show at the time; the caller gives it back through
    // releaseVideoFrame.
    bool getVideoFrame(int32_t time, VideoFrameRecord* frame, bool force);
    void releaseVideoFrame(VideoFrameRecord& frame) override;
    // On the sound output's thread. True when at least one byte came.
    bool readPcm(PcmRequest& request);
    int32_t describeDecoder(std::string& text);

    // The table row of the video decoder in use, -1 without one.
    int32_t decoderRow();
    bool hasVideoDecoder();
    bool audioRunning() const { return m_audioRunning.load(); }
    bool videoRunning() const { return m_videoRunning.load(); }
    bool noFrameYet() const { return m_noFrameYet.load(); }
    bool endOfDataSignalled() const { return m_endOfData.load(); }
    void flushFrameQueue();

private:
    // A flag with a wait that a setter cuts short.
    class Wake {
    public:
        void set();
        void wait(uint32_t milliseconds);

    private:
        TVgc::TMutexWithCondition m_mutex;
        bool m_set = false;
    };

    ~StreamDecodePipeline();

    bool chooseVideoDecoder(const StreamFormat& format, int32_t startRow);
    StreamDecoder* makeRowDecoder(int32_t row, const StreamFormat& format);
    bool openAudioDecoder(const StreamFormat& format, bool reopen);
    void handleDecoderError(int32_t type, int32_t code);
    void reportMediaInfo();
    bool predecodes() const;
    void predecode();
    // The video thread's step for one sample; false when it must wait.
    bool decodeVideoSample(StreamSample*& held);
    void startThreads();
    void startAudioThread();
    void startVideoThread();
    void stopThreads();
    void releaseAudioSide();
    void releaseVideoDecoder();
    static void seekDecoder(StreamDecoder* decoder, int32_t time);
    void audioMain();
    bool decodeIntoRing();
    bool consumeAudioSample(StreamSample*& held);
    void idleAudio();
    void videoMain();
    void storeAvcHeader(StreamSample* sample);

    std::thread m_audioThread;
    std::thread m_videoThread;
    Wake m_videoWake;
    Wake m_audioWake;
    std::atomic<bool> m_fellBack{false};
    std::atomic<bool> m_audioRunning{false};
    std::atomic<bool> m_videoRunning{false};
    StreamDecoderMaker& m_maker;
    StreamSampleQueue m_audioQueue;
    StreamSampleQueue m_videoQueue;
    StreamDecoder* m_videoDecoder = nullptr;
    StreamDecoder* m_audioDecoder = nullptr;
    TVgc::TMutex m_decoderLock;
    TVgc::TMutex m_controlLock;
    // Guards the ring's replacement against the sound output's reads.
    TVgc::TMutex m_ringLock;
    std::unique_ptr<PcmChunkRing> m_ring;
    std::unique_ptr<DecodedFrameQueue> m_frames;
    std::atomic<int32_t> m_bufferLimit{100};
    std::atomic<int32_t> m_refCount{1};
    StreamFormat m_format;
    StreamDecodeInfo m_info;
    std::atomic<int32_t> m_currentTime{0};
    std::atomic<int32_t> m_seekTarget{0};
    std::atomic<uint32_t> m_skipped{0};
    std::atomic<bool> m_noFrameYet{true};
    std::atomic<bool> m_endOfData{false};
    std::atomic<bool> m_audioEndSent{false};
    std::atomic<bool> m_videoEndSent{false};
    // Pictures are decoded ahead into the frame queue (kind 2, and a
    // decoder that does not hand them out itself).
    std::atomic<bool> m_predecodes{false};
    DecoderHost m_host;
    int32_t m_row = -1;
    StreamSample* m_avcHeader = nullptr;
};

} // namespace coreplayer
