// A live stream speaker fed arbitrary audio messages: format bytes, sizes,
// timestamps, losses and reordering come from the input, and the output
// pulls from the jitter buffer and hands buffers back between messages.
// Each record is an operation byte, then for a message its format byte, a
// 16-bit size, a 16-bit timestamp step and that many data bytes:
//   op % 4 == 0: a message; 1: the output pulls a frame; 2: the output
//   plays what it holds; 3: a message stamped before the last one.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "player/media/live/StreamSpeaker.h"
#include "player/net/rtmp/MediaMessage.h"

namespace {

using namespace coreplayer;

class HoldingOutput : public SpeakerOutput {
public:
    explicit HoldingOutput(SpeakerOutputOwner& owner) : m_owner(owner) {}
    bool open() override { return true; }
    void stop() override { playAll(); }
    void close() override {}
    void pause() override { m_paused = true; }
    void resume() override { m_paused = false; }
    bool isPaused() const override { return m_paused; }
    void enqueue(SpeakerOutputBuffer* buffer) override
    {
        if (buffer->length > buffer->capacity || buffer->length < 0)
            __builtin_trap();
        m_queued.push_back(buffer);
    }
    void registerBuffer(SpeakerOutputBuffer*) override {}
    void unregisterBuffer(SpeakerOutputBuffer* buffer) override
    {
        for (SpeakerOutputBuffer* held : m_queued) {
            if (held == buffer)
                __builtin_trap();
        }
    }
    void playAll()
    {
        std::vector<SpeakerOutputBuffer*> queued;
        queued.swap(m_queued);
        for (SpeakerOutputBuffer* buffer : queued)
            m_owner.bufferDone(buffer);
    }

private:
    SpeakerOutputOwner& m_owner;
    std::vector<SpeakerOutputBuffer*> m_queued;
    bool m_paused = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HoldingOutput* output = nullptr;
    StreamSpeaker speaker(
        [&output](SpeakerOutputOwner& owner) {
            auto made = std::make_unique<HoldingOutput>(owner);
            output = made.get();
            return made;
        },
        size > 0 && (data[0] & 0x80), nullptr);
    SpeakerOutputBuffer pull(4096);
    uint32_t timestamp = 0;
    size_t at = size > 0 ? 1 : 0;
    const SoundXform identity;
    while (at < size) {
        const uint8_t op = data[at++];
        if (op % 4 == 1) {
            if (speaker.fillFromJitter(&pull) > 0 && pull.length > pull.capacity)
                __builtin_trap();
            speaker.bufferDone(&pull);
            continue;
        }
        if (op % 4 == 2) {
            if (output)
                output->playAll();
            continue;
        }
        if (size - at < 5)
            break;
        const uint8_t format = data[at];
        const uint32_t length = std::min<uint32_t>(uint32_t(data[at + 1]) | uint32_t(data[at + 2]) << 8, 8192);
        const uint32_t step = uint32_t(data[at + 3]) | uint32_t(data[at + 4]) << 8;
        at += 5;
        const uint32_t available = uint32_t(std::min<size_t>(length, size - at));
        timestamp = op % 4 == 3 ? timestamp - step : timestamp + step;
        MediaMessage* message = MediaMessage::create(available + (length ? 1 : 0));
        if (!message)
            return 0;
        message->setType(kRtmpAudio);
        if (length) {
            message->data()[0] = format;
            std::memcpy(message->data() + 1, data + at, available);
            message->setDataSize(available + 1);
        }
        message->setTimestamp(timestamp);
        if (op & 0x40)
            message->setStreamId(StreamSpeaker::kMicrophoneStreamId);
        at += available;
        speaker.push(message, (op & 0x20) ? &identity : nullptr);
        speaker.time();
    }
    return 0;
}
