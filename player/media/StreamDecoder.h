#pragma once

// The decoders of a stream's decode pipeline: video and audio decoders take
// the demultiplexed messages one at a time and hold at most one decoded
// output until the pipeline takes it. Counted by references; the last
// release deletes the decoder.

#include <atomic>
#include <cstdint>
#include <string>

namespace coreplayer {

class StreamSample;

// The pipeline link a decoder asks for more data.
class StreamPipelineLink {
public:
    // tagType: the FLV tag type of the data wanted, 9 video, 8 audio.
    virtual void requestData(int32_t tagType) = 0;

protected:
    ~StreamPipelineLink() = default;
};

// The head of every decoder's format record; formatCode tells the kind.
struct StreamFormatRecord {
    int32_t codecId = 0;
    int32_t formatCode = 0;
};

class StreamDecoder {
public:
    StreamDecoder() = default;
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    void addRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    void release();

    // The defaults do nothing and answer 0.
    virtual int32_t query(int32_t pair[2]);
    // output: the kind's output format record, filled in by kinds that
    // answer one; null for the others.
    virtual int32_t open(const StreamFormatRecord& format, StreamFormatRecord* output);
    // Takes the message's reference when it answers 1; on 0 the message
    // stays with the caller.
    virtual int32_t feed(StreamSample* message);
    virtual void requestData() {}
    // A changed format: kept when the decoder takes it, else opened anew.
    virtual int32_t checkFormat(const StreamFormatRecord& format, StreamFormatRecord* output);
    virtual int32_t setFlags(uint64_t flags);
    // Drops what is held for a seek or a discontinuity.
    virtual void flush() {}
    // No more messages come: a decoder that holds back output hands it on.
    virtual void endOfStream() {}
    virtual void resetOutput(int32_t timestamp) {}
    // destination and record: the kind's output record.
    virtual int32_t takeOutput(void* destination);
    virtual void discardOutput(void* record) {}
    virtual void notify() {}
    virtual int32_t getComponentInfo(std::string& info);
    // destination: the kind's sample destination record.
    virtual int32_t readSamples(void* destination);

protected:
    virtual ~StreamDecoder() = default;

private:
    std::atomic<int32_t> m_refCount{1};
};

} // namespace coreplayer
