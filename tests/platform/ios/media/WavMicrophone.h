#pragma once

// A microphone that records a WAV file on the host clock, for the tests
// that hear a tone through the player: the file (a 1 kHz tone, a second of
// silence, the tone again), the device that plays it through the regular
// input, and the turn its reads take while nothing is due (the test moves
// the virtual clock on and runs the player's part there).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/audioqueue/WavFileSource.h"
#include "platform/ios/media/AudioQueueMicrophone.h"
#include "player/media/SpeakerOutputBuffer.h"
#include "player/media/microphone/MicrophoneManager.h"
#include "tests/ToneMeasure.h"

namespace mictest {

inline constexpr int32_t kToneRate = 16000;
inline constexpr double kTonePeak = 8000;

// What a read that found nothing does: the test's turn of that length.
inline std::function<void(int32_t)> g_turn;
inline void takeTurn(int32_t milliseconds)
{
    if (g_turn)
        g_turn(milliseconds);
}

inline void putLe16(std::vector<uint8_t>& out, uint32_t value)
{
    out.insert(out.end(), {uint8_t(value), uint8_t(value >> 8)});
}

inline void putLe32(std::vector<uint8_t>& out, uint32_t value)
{
    putLe16(out, value & 0xffff);
    putLe16(out, value >> 16);
}

// One second of tone, one of silence, one of tone; the file's samples.
inline std::vector<int16_t> writeToneWithGap(const std::string& path)
{
    std::vector<int16_t> samples;
    for (int32_t i = 0; i < 3 * kToneRate; ++i) {
        const bool gap = i >= kToneRate && i < 2 * kToneRate;
        samples.push_back(gap ? 0 : int16_t(std::lround(kTonePeak * std::sin(2 * vyr::test::kPi * 1000 * i / kToneRate))));
    }
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
    putLe32(bytes, uint32_t(36 + samples.size() * 2));
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLe32(bytes, 16);
    putLe16(bytes, 1);
    putLe16(bytes, 1);
    putLe32(bytes, kToneRate);
    putLe32(bytes, kToneRate * 2);
    putLe16(bytes, 2);
    putLe16(bytes, 16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    putLe32(bytes, uint32_t(samples.size() * 2));
    for (int16_t sample : samples)
        putLe16(bytes, uint16_t(sample));
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fclose(file) == 0);
    return samples;
}

class WavMicrophonePlatform : public coreplayer::MicrophonePlatform {
public:
    explicit WavMicrophonePlatform(std::string path) : m_path(std::move(path)) {}
    int32_t count() override { return 1; }
    int32_t defaultIndex() override { return 0; }
    std::string nameOf(int32_t) override { return "Microphone"; }
    std::unique_ptr<coreplayer::PlatformMicrophone> createInput(int32_t) override
    {
        auto source = std::make_unique<host::WavFileSource>(m_path);
        std::string error;
        if (!source->load(error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return std::make_unique<coreplayer::AudioQueueMicrophone>(std::move(source), &takeTurn);
    }

private:
    std::string m_path;
};

// An output that plays nothing itself: the test pulls from the speaker.
class PulledOutput : public coreplayer::SpeakerOutput {
public:
    bool open() override { return true; }
    void stop() override {}
    void close() override {}
    void pause() override { paused = true; }
    void resume() override { paused = false; }
    bool isPaused() const override { return paused; }
    void enqueue(coreplayer::SpeakerOutputBuffer*) override {}
    void registerBuffer(coreplayer::SpeakerOutputBuffer*) override {}
    void unregisterBuffer(coreplayer::SpeakerOutputBuffer*) override {}
    bool paused = false;
};

// Pulls from the speaker what its output asks for in that many
// milliseconds, a 20 ms frame every 20 ms, silence where nothing came.
class FramePuller {
public:
    void pull(coreplayer::SpeakerOutputOwner& speaker, int32_t milliseconds)
    {
        for (m_pending += milliseconds; m_pending >= 20; m_pending -= 20) {
            const int32_t got = speaker.fillFromJitter(&m_buffer);
            const auto* samples = reinterpret_cast<const int16_t*>(m_buffer.data);
            for (int32_t i = 0; i < std::max(got, 0); ++i)
                heard.push_back(samples[i]);
            if (got < 1)
                heard.insert(heard.end(), 320, 0);
            speaker.bufferDone(&m_buffer);
        }
    }
    std::vector<int16_t> heard;

private:
    coreplayer::SpeakerOutputBuffer m_buffer{4096};
    int32_t m_pending = 0;
};

// The tone as heard: half a second from 200 ms into the first tone keeps
// its pitch and its level.
inline void expectToneHeard(const std::vector<int16_t>& heard)
{
    size_t start = 0;
    while (start < heard.size() && std::abs(heard[start]) < 1000)
        ++start;
    ASSERT_LT(start + kToneRate, heard.size());
    const int16_t* window = heard.data() + start + kToneRate / 5;
    const size_t count = kToneRate / 2;
    EXPECT_NEAR(vyr::test::dominantFrequency(window, count, kToneRate, 950, 1050, 1), 1000, 10);
    EXPECT_NEAR(vyr::test::levelAgainstSine(window, count, kTonePeak), 0, 1.0);
}

} // namespace mictest
