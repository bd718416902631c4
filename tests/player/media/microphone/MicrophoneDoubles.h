#pragma once

// Stand-ins the microphone tests drive a device with: an
// input that plays a script of packets and then fails, a Nellymoser kit
// that records what it is given, and a consumer that keeps every message.

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "tests/VirtualMachClock.h"
#include "player/media/microphone/CoreMicrophone.h"
#include "player/media/sound/NellymoserKit.h"
#include "player/net/rtmp/MediaMessage.h"

namespace mictest {

using VirtualClock = vyr::test::VirtualMachClock;

// Answers packets made by fill(packet number, samples, count) until count
// packets are read, each moving the clock on by its duration; then fails.
class ScriptedInput : public coreplayer::PlatformMicrophone {
public:
    using Fill = std::function<void(int32_t packet, int16_t* samples, int32_t count)>;

    struct Record {
        std::vector<coreplayer::MicrophoneInputFormat> opens;
        int32_t closes = 0;
        // Formats whose open fails.
        std::vector<int32_t> refusedSamplesPerPacket;
    };

    ScriptedInput(Record& record, VirtualClock* clock, int32_t packets, Fill fill)
        : m_record(record), m_clock(clock), m_packets(packets), m_fill(std::move(fill))
    {
    }

    // How far the clock moves for a packet; by default its duration.
    std::function<double(int32_t packet, double duration)> clockStep;
    // Called after each packet is read, before the device handles it.
    std::function<void(int32_t packet)> onRead;
    // Called once when the script has run out.
    std::function<void()> onExhausted;

    bool open(const coreplayer::MicrophoneInputFormat& format) override
    {
        m_record.opens.push_back(format);
        for (int32_t refused : m_record.refusedSamplesPerPacket) {
            if (refused == format.samplesPerPacket)
                return false;
        }
        m_format = format;
        return true;
    }
    void close() override { ++m_record.closes; }
    bool read(uint8_t* buffer, bool& gotPacket) override
    {
        if (m_read >= m_packets) {
            if (onExhausted) {
                onExhausted();
                onExhausted = nullptr;
            }
            return false;
        }
        const int32_t count = m_format.samplesPerPacket;
        std::vector<int16_t> samples(size_t(count), 0);
        m_fill(m_read, samples.data(), count);
        std::memcpy(buffer, samples.data(), samples.size() * 2);
        const double duration = count * 1000.0 / m_format.sampleRateHz;
        if (m_clock)
            m_clock->advanceMs(clockStep ? clockStep(m_read, duration) : duration);
        ++m_read;
        gotPacket = true;
        if (onRead)
            onRead(m_read - 1);
        return true;
    }

private:
    Record& m_record;
    VirtualClock* m_clock;
    int32_t m_packets;
    Fill m_fill;
    int32_t m_read = 0;
    coreplayer::MicrophoneInputFormat m_format;
};

// Frames hold the first two samples of their block and the call's number.
class RecordingNellymoserKit : public coreplayer::NellymoserKit {
public:
    class Encoder : public coreplayer::NellymoserKitEncoder {
    public:
        explicit Encoder(RecordingNellymoserKit& kit) : m_kit(kit) {}
        bool encodeFrame(const int16_t* samples, uint8_t* frame) override
        {
            std::memset(frame, 0, kFrameBytesOut);
            std::memcpy(frame, samples, 4);
            frame[4] = uint8_t(++m_kit.calls);
            return true;
        }

    private:
        RecordingNellymoserKit& m_kit;
    };
    static constexpr int32_t kFrameBytesOut = 64;

    RecordingNellymoserKit() { m_previous = coreplayer::NellymoserKit::install(this); }
    ~RecordingNellymoserKit() override { coreplayer::NellymoserKit::install(m_previous); }
    std::unique_ptr<coreplayer::NellymoserKitDecoder> createDecoder() override { return nullptr; }
    std::unique_ptr<coreplayer::NellymoserKitEncoder> createEncoder() override
    {
        ++encoders;
        return std::make_unique<Encoder>(*this);
    }

    int32_t calls = 0;
    int32_t encoders = 0;

private:
    coreplayer::NellymoserKit* m_previous = nullptr;
};

struct Received {
    std::vector<uint8_t> data;
    int32_t timestamp = 0;
    int32_t activityLevel = -2;
};

class RecordingConsumer : public coreplayer::MicrophoneConsumer {
public:
    int32_t demand() const override { return wanted ? 1 : 0; }
    void markActivityChanged() override { ++activityChanges; }
    void deliverMessage(coreplayer::MediaMessage* message, int32_t timestamp) override
    {
        Received received;
        received.data.assign(message->data(), message->data() + message->dataSize());
        received.timestamp = timestamp;
        received.activityLevel = device ? device->activityLevel() : -2;
        messages.push_back(std::move(received));
        message->release();
        if (onMessage)
            onMessage();
    }

    const coreplayer::CoreMicrophone* device = nullptr;
    std::function<void()> onMessage;
    bool wanted = true;
    int32_t activityChanges = 0;
    std::vector<Received> messages;
};

} // namespace mictest
