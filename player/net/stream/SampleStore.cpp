/*
 * Keeps references to fed samples in two lists, with the keyframes stored as indexes into the
 * video list. Each removal of video must therefore correct those indexes and the byte total
 * together. Adding a sample first makes room, and trimming follows the playhead; both share the
 * same two dropping methods.
 */
#include "player/net/stream/SampleStore.h"

#include "player/media/StreamSample.h"

namespace coreplayer {

namespace {

constexpr int32_t kDisposableInterFrame = 3;

bool isAudioKind(const StreamSample& sample)
{
    return sample.kind() == kMediaAudio || sample.kind() == kMediaAudioGap;
}

bool isKeyframe(const StreamSample& sample)
{
    return sample.kind() == kMediaVideo && sample.videoFrameType() == kVideoKeyFrame;
}

bool isDisposable(const StreamSample& sample)
{
    return sample.kind() == kMediaVideo && sample.videoFrameType() == kDisposableInterFrame;
}

} // namespace

SampleStore::SampleStore() { clearAll(); }

SampleStore::~SampleStore() { clearAll(); }

void SampleStore::rememberSample(StreamSample* sample)
{
    // The size is tested before the sample is added, so the total can pass a limit by one sample.
    const bool key = isKeyframe(*sample);
    if (m_totalBytes > kNormalBytes) {
        dropLateDisposable(kLatest);
        while (m_totalBytes > kNormalBytes && m_keyframes.count() >= 2)
            dropOldestGroup();
        if (m_totalBytes > kNormalBytes) {
            // A new keyframe needs no earlier video, so all of it can go. With no video held,
            // audio alone fills the store and goes instead.
            if (key) {
                if (m_video.count() == 0)
                    clearAll();
                else
                    clearVideo();
            } else if (m_totalBytes > kAudioBytes || !isAudioKind(*sample)) {
                return;
            }
        }
    }
    SimpleArray<StreamSample*>& list = isAudioKind(*sample) ? m_audio : m_video;
    // The index is the place the sample is about to take, so it is recorded first and taken back
    // if the append fails.
    if (key && !m_keyframes.append(m_video.count()))
        return;
    if (!list.append(sample)) {
        if (key)
            m_keyframes.removeAt(m_keyframes.count() - 1);
        return;
    }
    sample->addRef();
    m_totalBytes += sample->payloadSize();
}

void SampleStore::clearVideo()
{
    for (uint32_t i = m_video.count(); i-- > 0;) {
        m_totalBytes -= m_video[i]->payloadSize();
        m_video[i]->release();
    }
    m_video.resize(0);
    releaseRetained();
    m_keyframes.resize(0);
}

void SampleStore::clearAll()
{
    clearVideo();
    for (uint32_t i = m_audio.count(); i-- > 0;)
        m_audio[i]->release();
    m_audio.resize(0);
    m_totalBytes = 0;
}

void SampleStore::dropOldestGroup()
{
    if (m_keyframes.count() < 2)
        return;
    const uint32_t n = m_keyframes[1];
    for (uint32_t i = 0; i < n; ++i) {
        StreamSample* sample = m_video[i];
        m_totalBytes -= sample->payloadSize();
        if (sample->kind() == kMediaVideoConfiguration) {
            releaseRetained();
            // The list's reference passes to the retained configuration, so it is not released;
            // its bytes no longer count.
            m_retained = sample;
        } else {
            sample->release();
        }
    }
    if (n)
        m_video.removeRange(0, n - 1);
    m_keyframes.removeAt(0);
    // Keyframes at 0, 30 and 55 become 0 and 25.
    for (uint32_t i = 0; i < m_keyframes.count(); ++i)
        m_keyframes[i] -= n;
}

void SampleStore::dropLateDisposable(uint32_t time)
{
    // Backwards, so that a removal does not shift entries still to be visited.
    for (uint32_t i = m_video.count(); i-- > 0;) {
        StreamSample* sample = m_video[i];
        if (!isDisposable(*sample) || uint32_t(sample->timestamp()) >= time)
            continue;
        m_totalBytes -= sample->payloadSize();
        sample->release();
        m_video.removeAt(i);
        for (uint32_t k = 0; k < m_keyframes.count(); ++k) {
            if (m_keyframes[k] > i)
                --m_keyframes[k];
        }
    }
}

void SampleStore::trim(uint32_t time)
{
    // With audio at 0, 23, 46 and 69 and a time of 50, the entry at 46 stays, as it covers the
    // playhead.
    uint32_t keep = 0;
    while (keep + 1 < m_audio.count() && uint32_t(m_audio[keep + 1]->timestamp()) <= time)
        ++keep;
    if (keep) {
        for (uint32_t i = 0; i < keep; ++i) {
            m_totalBytes -= m_audio[i]->payloadSize();
            m_audio[i]->release();
        }
        m_audio.removeRange(0, keep - 1);
    }
    // One group at most goes per call.
    if (m_keyframes.count() >= 2 && uint32_t(m_video[m_keyframes[1]]->timestamp()) <= time)
        dropOldestGroup();
    dropLateDisposable(time);
}

void SampleStore::releaseRetained()
{
    if (m_retained) {
        m_retained->release();
        m_retained = nullptr;
    }
}

} // namespace coreplayer
