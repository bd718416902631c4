/*
 * Turns the calls the pipeline makes into short text lines that tests compare whole. The maker and
 * the host create decoders that share one DoubleLog, which holds the call lines and the number of
 * decoders alive, while the stream sink keeps its own list under its own lock. A decoder that
 * accepts a sample releases it and returns 1; a return of 0 leaves the sample with the caller.
 * Decoders, maker and host hold the log by reference, so it must outlive them.
 */
#pragma once

// Decoders that record what the decode pipeline asks of them, a maker and a
// component host that hand them out, and a sink that records what the
// pipeline tells the stream. Everything is read and written under one lock,
// as the pipeline's threads call in while the test looks.

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Eventually.h"
#include "player/media/StreamDecoder.h"
#include "player/media/StreamEventSink.h"
#include "player/media/StreamSample.h"
#include "player/media/pipeline/StreamDecoderMaker.h"
#include "player/media/pipeline/StreamFormat.h"
#include "player/media/pipeline/VideoComponentHost.h"
#include "player/media/sound/AudioFormatRecord.h"
#include "player/media/video/VideoFormatRecord.h"
#include "player/media/video/VideoFrameRecord.h"

namespace coreplayer::testing {

// Lines stand in call order across the objects that share the log. The mutex is not recursive, so
// a method here must not call another while it holds the lock.
struct DoubleLog {
    std::mutex lock;
    std::vector<std::string> calls;
    // Decoders made and not yet destroyed, so 0 once the pipeline has let go of them all. Guarded
    // by the lock, which the decoders' constructors and destructors take themselves.
    int32_t alive = 0;

    void add(const std::string& call) {
        std::lock_guard<std::mutex> hold(lock);
        calls.push_back(call);
    }
    // Compares whole lines: asking for "sorenson feed 12@1" does not find "sorenson feed 12@11".
    bool has(const std::string& call) {
        std::lock_guard<std::mutex> hold(lock);
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
    int32_t count(const std::string& call) {
        std::lock_guard<std::mutex> hold(lock);
        int32_t n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

// A video decoder: each data sample it takes becomes a picture stamped with
// the sample's time, held until taken.
class DoubleVideoDecoder final : public StreamDecoder {
public:
    DoubleVideoDecoder(DoubleLog& log, std::string name) : m_log(log), m_name(std::move(name)) {
        std::lock_guard<std::mutex> hold(m_log.lock);
        ++m_log.alive;
    }

    std::string description;
    // When false, open still logs the call, stores the events and fills in the description before
    // it returns 0.
    bool opens = true;
    // The error it reports (through the format's events) instead of taking
    // a data sample; 0 none.
    int32_t failWith = 0;

    int32_t query(int32_t pair[2]) override {
        m_log.add(m_name + " query");
        return 1;
    }
    // The casts are unchecked: the format must be a VideoFormatRecord and the output a
    // StreamDecodeInfo. The format's event sink is kept because feed reports errors to it later.
    int32_t open(const StreamFormatRecord& format, StreamFormatRecord* output) override {
        const auto& video = static_cast<const VideoFormatRecord&>(format);
        m_events = video.events;
        auto* info = static_cast<StreamDecodeInfo*>(output);
        std::strncpy(info->description, description.c_str(), sizeof(info->description) - 1);
        m_log.add(m_name + " open " + std::to_string(video.codecId));
        return opens ? 1 : 0;
    }
    int32_t feed(StreamSample* sample) override {
        // Tested before the held picture and before the log line, so a failing data sample leaves
        // no feed line. Returning 0 without a release leaves the sample with the caller, and
        // feeding it again raises the same error again. Samples of other kinds are still taken.
        if (sample->kind() == kMediaVideo && failWith) {
            if (m_events)
                m_events->decoderError(9, failWith);
            return 0;
        }
        // One picture at a time: until takeOutput or resetOutput clears it, samples of other kinds
        // are refused too.
        if (m_ready)
            return 0;
        m_log.add(m_name + " feed " + std::to_string(sample->kind()) + "@" + std::to_string(sample->timestamp()));
        if (sample->kind() == kMediaVideo) {
            m_output = VideoFrameRecord();
            m_output.timestamp = sample->timestamp();
            m_output.width = 1;
            m_ready = true;
        }
        sample->release();
        return 1;
    }
    void endOfStream() override { m_log.add(m_name + " end"); }
    // Leaves a held picture in place; resetOutput is what drops it.
    void flush() override { m_log.add(m_name + " flush"); }
    void resetOutput(int32_t time) override {
        m_ready = false;
        m_log.add(m_name + " reset " + std::to_string(time));
    }
    // Copies the held record out and frees the place, so that the next feed can succeed. With no
    // picture it returns 0 and leaves the destination untouched.
    int32_t takeOutput(void* destination) override {
        if (!m_ready)
            return 0;
        *static_cast<VideoFrameRecord*>(destination) = m_output;
        m_ready = false;
        return 1;
    }
    // The pictures made here have no pixel memory to free, so the log line is all that happens.
    // Tests count it to see that a picture came back.
    void discardOutput(void* record) override {
        m_log.add(m_name + " discard " + std::to_string(static_cast<VideoFrameRecord*>(record)->timestamp));
    }
    int32_t getComponentInfo(std::string& info) override {
        info = "Double," + m_name;
        return 1;
    }

private:
    // Private, so test code cannot put a decoder on the stack or delete it through this type. Its
    // end is left to the base class.
    ~DoubleVideoDecoder() override {
        std::lock_guard<std::mutex> hold(m_log.lock);
        --m_log.alive;
    }

    DoubleLog& m_log;
    std::string m_name;
    StreamEventSink* m_events = nullptr;
    VideoFrameRecord m_output;
    bool m_ready = false;
};

// An audio decoder: each data sample it takes decodes to its payload bytes,
// stamped with the sample's time; it answers 16-bit stereo at the input
// rate.
class DoubleAudioDecoder final : public StreamDecoder {
public:
    DoubleAudioDecoder(DoubleLog& log) : m_log(log) {
        std::lock_guard<std::mutex> hold(m_log.lock);
        ++m_log.alive;
    }

    // When false, samples of all kinds are refused and stay with the pipeline.
    bool takes = true;

    int32_t open(const StreamFormatRecord& format, StreamFormatRecord* output) override {
        const auto& input = static_cast<const AudioFormatRecord&>(format);
        auto& out = static_cast<AudioFormatRecord&>(*output);
        out.sampleRate = input.sampleRate;
        out.channels = 2;
        out.bytesPerSample = 2;
        m_log.add("audio open " + std::to_string(input.codec));
        return 1;
    }
    // Goes on through open, so a change to codec 0x30 logs two lines, "audio format 48" and then
    // "audio open 48".
    int32_t checkFormat(const StreamFormatRecord& format, StreamFormatRecord* output) override {
        m_log.add("audio format " + std::to_string(static_cast<const AudioFormatRecord&>(format).codec));
        return open(format, output);
    }
    int32_t feed(StreamSample* sample) override {
        // Refuses while bytes of the last sample are still unread, so the bytes and time of two
        // samples cannot mix.
        if (!takes || !m_pending.empty())
            return 0;
        m_log.add("audio feed " + std::to_string(sample->kind()) + "@" + std::to_string(sample->timestamp()));
        // Samples of other kinds are logged and released but leave no bytes to read.
        if (sample->kind() == kMediaAudio) {
            m_pending.assign(sample->payload(), sample->payload() + sample->payloadSize());
            m_time = sample->timestamp();
        }
        sample->release();
        return 1;
    }
    // Hands out up to capacity bytes and keeps the rest: 400 pending bytes read with a capacity of
    // 150 come as 150, 150 and 100. The timestamp stays the sample's for all three. With nothing
    // pending it still returns 1, with length 0, so a caller has to go by the length.
    int32_t readSamples(void* destination) override {
        auto& out = *static_cast<SampleDestination*>(destination);
        const int32_t count = std::min<int32_t>(out.capacity, static_cast<int32_t>(m_pending.size()));
        // An empty vector may have a null data pointer, which memcpy must not be given even for 0
        // bytes.
        if (count > 0)
            std::memcpy(out.buffer, m_pending.data(), static_cast<size_t>(count));
        m_pending.erase(m_pending.begin(), m_pending.begin() + count);
        out.length = count;
        out.timestamp = m_time;
        return 1;
    }
    void endOfStream() override { m_log.add("audio end"); }
    void flush() override {
        m_pending.clear();
        m_log.add("audio flush");
    }

private:
    ~DoubleAudioDecoder() override {
        std::lock_guard<std::mutex> hold(m_log.lock);
        --m_log.alive;
    }

    DoubleLog& m_log;
    std::vector<uint8_t> m_pending;
    int32_t m_time = 0;
};

class DoubleMaker final : public StreamDecoderMaker {
public:
    explicit DoubleMaker(DoubleLog& log) : m_log(log) {}

    // Copied into a decoder when it is made, so a test has to set it before it opens the pipeline.
    bool audioTakes = true;

    StreamDecoder* makeVideoDecoder(VideoKind kind) override {
        // Indexed by the enum's value: the names must stand in the order of VideoKind, and kind
        // must be 0 to 2.
        static const char* const kNames[] = {"vp6", "sorenson", "screen"};
        return new DoubleVideoDecoder(m_log, kNames[kind]);
    }
    StreamDecoder* makeAudioDecoder() override {
        auto* decoder = new DoubleAudioDecoder(m_log);
        decoder->takes = audioTakes;
        return decoder;
    }
    // Adds a line per call, so tests can count how often a video thread was prepared.
    void prepareVideoThread() override { m_log.add("prepare"); }

private:
    DoubleLog& m_log;
};

class DoubleComponentHost final : public VideoComponentHost {
public:
    explicit DoubleComponentHost(DoubleLog& log) : m_log(log) {}

    // These settings are read at each request. Changing them later does not reach a decoder
    // already handed out.
    bool gives = true;
    std::string description = "Platform,AVC,,";
    int32_t failWith = 0;

    StreamDecoder* requestPlatformVideoComponent(int32_t videoCodec, int32_t audioFormat) override {
        // Logged before the refusal, so a request that is turned down shows up as well.
        m_log.add("host " + std::to_string(videoCodec) + " " + std::to_string(audioFormat));
        if (!gives)
            return nullptr;
        auto* decoder = new DoubleVideoDecoder(m_log, "platform");
        decoder->description = description;
        decoder->failWith = failWith;
        return decoder;
    }

private:
    DoubleLog& m_log;
};

// Keeps events as lines such as "error 9 3", in the order they arrive.
class RecordingStreamSink final : public StreamEventSink {
public:
    void audioFormatPlayed(uint32_t time, const PcmFormat& format) override {
        add("format " + std::to_string(time) + " " + std::to_string(format.sampleRate));
    }
    void mediaInfo(int32_t valueA, int32_t valueB) override {
        add("info " + std::to_string(valueA) + " " + std::to_string(valueB));
    }
    void decoderError(int32_t type, int32_t code) override {
        add("error " + std::to_string(type) + " " + std::to_string(code));
    }
    void decoderSwitched() override { add("switched"); }
    void videoEnded() override { add("video ended"); }
    void flushFrames() override { add("flush frames"); }

    bool has(const std::string& event) {
        std::lock_guard<std::mutex> hold(m_lock);
        for (const std::string& e : m_events)
            if (e == event)
                return true;
        return false;
    }
    // Returns a copy made under the lock, so a test can walk through it while the pipeline adds
    // more.
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_events;
    }

private:
    void add(const std::string& event) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(event);
    }

    std::mutex m_lock;
    std::vector<std::string> m_events;
};

// Builds a sample of the given kind. The changed PCM values, 22050 Hz stereo 16-bit, are set
// whatever the kind. The caller owns the result until pushSample accepts it, and has to release
// one that is refused.
inline StreamSample* sampleOf(int32_t kind, int32_t time, std::vector<uint8_t> payload = {0x22, 0x01},
                              int32_t changedCodec = 0) {
    StreamSample::Fields fields;
    fields.kind = kind;
    fields.timestamp = time;
    fields.videoFrameType = kVideoKeyFrame;
    fields.changedCodec = changedCodec;
    fields.changedPcm.sampleRate = 22050;
    fields.changedPcm.channels = 2;
    fields.changedPcm.bytesPerSample = 2;
    return StreamSample::create(fields, payload.data(), static_cast<int32_t>(payload.size()));
}

} // namespace coreplayer::testing
