#pragma once

// The samples a playing stream pushed into its pipeline, kept in decoded
// order so that a rebuilt pipeline can be fed them again: audio and gap
// markers in one list, video and its configuration in the other, with the
// positions of the keyframes. It stays near 3 MiB by dropping disposable
// frames and the oldest keyframe groups; audio is kept up to 4 MiB.
//
// Used under the stream's media lock.

#include <cstdint>

#include "player/net/stream/SimpleArray.h"

namespace coreplayer {

class StreamSample;

class SampleStore {
public:
    static constexpr int64_t kNormalBytes = 0x300000;
    static constexpr int64_t kAudioBytes = 0x400000;
    static constexpr uint32_t kLatest = 0xffffffffu;

    SampleStore();
    ~SampleStore();
    SampleStore(const SampleStore&) = delete;
    SampleStore& operator=(const SampleStore&) = delete;

    // Keeps a reference of its own when the sample is kept.
    void rememberSample(StreamSample* sample);
    void clearVideo();
    void clearAll();
    // Everything before the second keyframe goes; a configuration among
    // it is retained for the next replay.
    void dropOldestGroup();
    // Disposable inter frames earlier than the time go.
    void dropLateDisposable(uint32_t time);
    // The store follows the playhead: audio before the last entry at or
    // before the time goes, the oldest group once the time reached the
    // second keyframe, and disposable frames older than the time.
    void trim(uint32_t time);

    bool empty() const { return m_audio.count() == 0 && m_video.count() == 0; }
    int64_t totalBytes() const { return m_totalBytes; }
    const SimpleArray<StreamSample*>& audio() const { return m_audio; }
    const SimpleArray<StreamSample*>& video() const { return m_video; }
    const SimpleArray<uint32_t>& keyframes() const { return m_keyframes; }
    StreamSample* retained() const { return m_retained; }

private:
    void releaseRetained();

    SimpleArray<StreamSample*> m_audio;
    SimpleArray<StreamSample*> m_video;
    StreamSample* m_retained = nullptr;
    SimpleArray<uint32_t> m_keyframes;
    int64_t m_totalBytes = 0;
};

} // namespace coreplayer
