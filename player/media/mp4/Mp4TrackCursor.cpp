/*
 * Walks one track's samples by keeping a position in each of its tables. Both start() and
 * advance() use enterChunk() to find a chunk's file offset and description, then settle() to look
 * up the sample's size, time, composition offset and sync mark. Positions only move forward, so
 * going back means a new start(), and the same unchanged track must be passed throughout.
 */
#include "player/media/mp4/Mp4TrackCursor.h"

#include "player/media/mp4/Mp4Track.h"

namespace coreplayer {

void Mp4TrackCursor::start(const Mp4Track& track)
{
    *this = Mp4TrackCursor();
    m_atEnd = !enterChunk(track);
    if (!m_atEnd)
        settle(track);
}

void Mp4TrackCursor::advance(const Mp4Track& track)
{
    if (m_atEnd)
        return;
    // Samples of a chunk lie back to back: a chunk at 1000 with sizes 200 and 300 has them at 1000
    // and 1200. Entering a new chunk replaces the offset.
    m_offset += m_size;
    m_decodeTime += track.timeRuns[m_time].delta;
    ++m_timeUsed;
    ++m_compositionUsed;
    ++m_number;
    if (++m_inChunk >= m_samplesPerChunk) {
        m_inChunk = 0;
        ++m_chunk;
        if (!enterChunk(track)) {
            m_atEnd = true;
            return;
        }
    }
    settle(track);
}

bool Mp4TrackCursor::enterChunk(const Mp4Track& track)
{
    const auto& runs = track.chunkRuns;
    for (; m_chunk < track.chunkOffsets.size(); ++m_chunk) {
        // With runs starting at chunks 0 and 3, chunks 0 to 2 use the first run and chunk 3 moves
        // to the second.
        while (m_run + 1 < runs.size() && runs[m_run + 1].firstChunk <= int64_t(m_chunk))
            ++m_run;
        if (runs.empty() || runs[m_run].firstChunk > int64_t(m_chunk))
            return false;
        const Mp4ChunkRun& run = runs[m_run];
        if (run.description < 1 || run.description > track.descriptions.size())
            return false;
        // A chunk without samples is stepped over and does not end the walk.
        if (run.samplesPerChunk == 0)
            continue;
        m_samplesPerChunk = run.samplesPerChunk;
        m_description = run.description;
        m_offset = track.chunkOffsets[m_chunk];
        return true;
    }
    return false;
}

void Mp4TrackCursor::settle(const Mp4Track& track)
{
    const uint32_t index = m_number - 1;
    if (track.constantSampleSize != 0) {
        m_atEnd = index >= track.sampleCount;
        m_size = track.constantSampleSize;
    } else {
        m_atEnd = index >= track.sampleSizes.size();
        m_size = m_atEnd ? 0 : track.sampleSizes[index];
    }
    const auto& times = track.timeRuns;
    // A loop, so that runs with a count of 0 are skipped.
    while (m_time < times.size() && m_timeUsed >= times[m_time].count) {
        ++m_time;
        m_timeUsed = 0;
    }
    if (m_time >= times.size())
        m_atEnd = true;
    if (m_atEnd)
        return;

    // Running out of composition runs does not end the walk; the offset is then 0.
    const auto& compositions = track.compositionRuns;
    while (m_composition < compositions.size() && m_compositionUsed >= compositions[m_composition].count) {
        ++m_composition;
        m_compositionUsed = 0;
    }
    m_compositionOffset = m_composition < compositions.size() ? compositions[m_composition].delta : 0;

    const auto& syncs = track.syncSamples;
    while (m_syncIndex < syncs.size() && syncs[m_syncIndex].number < m_number)
        ++m_syncIndex;
    m_sync = m_syncIndex < syncs.size() && syncs[m_syncIndex].number == m_number;
}

} // namespace coreplayer
