/*
 * Builds small track plans for the box writer and drains a parsed reader into a vector of sample
 * records. A test has a plan written to bytes and passes them to readMovie, which parses them and
 * then takes samples until nextSample returns false.
 */
#pragma once

// Movies of the box writer read by the movie reader, and the samples it
// hands out.

#include <vector>

#include "player/media/mp4/Mp4MovieReader.h"
#include "tests/player/media/mp4/SpanSourceReader.h"
#include "tools/mp4/Mp4MovieWriter.h"

namespace coreplayer {

inline std::vector<mp4build::SamplePlan> evenSamples(size_t count, uint32_t duration, uint32_t size = 16)
{
    std::vector<mp4build::SamplePlan> samples(count);
    for (mp4build::SamplePlan& sample : samples) {
        sample.duration = duration;
        sample.size = size;
    }
    return samples;
}

// A VP6 track: no configuration records around its samples.
inline mp4build::TrackPlan plainVideoTrack(size_t count, uint32_t duration, uint32_t timeScale = 1000)
{
    mp4build::TrackPlan track;
    track.descriptions = {mp4build::videoEntry("VP6F", 32, 16, {})};
    track.timeScale = timeScale;
    track.samples = evenSamples(count, duration);
    return track;
}

inline std::vector<Mp4SampleRecord> allSamples(Mp4MovieReader& reader)
{
    std::vector<Mp4SampleRecord> samples;
    Mp4SampleRecord record;
    while (reader.nextSample(record))
        samples.push_back(record);
    return samples;
}

struct ReadMovie {
    Mp4MovieReader::Status status;
    std::vector<Mp4SampleRecord> samples;
};

inline ReadMovie readMovie(Mp4MovieReader& reader, const std::vector<uint8_t>& bytes)
{
    // The source only borrows bytes and ends with this call, while the caller's reader lives on.
    SpanSourceReader source(bytes);
    ReadMovie read{reader.parse(source), {}};
    // Drained whatever the status, so a parse that fails still shows which samples the reader
    // hands out.
    read.samples = allSamples(reader);
    return read;
}

inline ReadMovie readMovie(const std::vector<uint8_t>& bytes)
{
    Mp4MovieReader reader;
    return readMovie(reader, bytes);
}

} // namespace coreplayer
