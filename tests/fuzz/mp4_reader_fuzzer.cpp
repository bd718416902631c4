// Feeds arbitrary files to the MP4 movie reader, the way in of remote movie
// files: the movie box is parsed, every sample handed out, and every
// script-data message built, those of the timed-text and picture samples
// from the sample's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "player/media/mp4/Mp4MovieReader.h"
#include "player/media/mp4/ScriptDataWriter.h"
#include "tests/player/media/mp4/SpanSourceReader.h"

namespace {

// A movie may hold 16 million samples; a few thousand show every path.
constexpr int kMaxSamples = 20000;

void buildSampleMessages(coreplayer::ScriptDataWriter& writer, const coreplayer::Mp4SampleRecord& sample,
                         const uint8_t* data, size_t size)
{
    if (sample.offset < 0 || uint64_t(sample.offset) > size)
        return;
    const int64_t length = std::min<int64_t>(sample.size, int64_t(size) - sample.offset);
    if (sample.kind == coreplayer::Mp4SampleKind::kTimedText)
        writer.buildTextData(sample.track, data + sample.offset, length);
    else if (sample.kind == coreplayer::Mp4SampleKind::kPicture)
        writer.buildImageData(sample.track, data + sample.offset, length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    coreplayer::SpanSourceReader source(data, size);
    coreplayer::Mp4MovieReader reader;
    reader.findXmp(source);
    if (reader.parse(source) != coreplayer::Mp4MovieReader::Status::kDone)
        return 0;
    coreplayer::ScriptDataWriter plain(reader, false);
    coreplayer::ScriptDataWriter amf3(reader, true);
    plain.buildMetaData();
    amf3.buildMetaData();
    plain.buildXMPData(false);
    amf3.buildXMPData(true);
    coreplayer::Mp4SampleRecord sample;
    for (int i = 0; i < kMaxSamples && reader.nextSample(sample); ++i) {
        buildSampleMessages(plain, sample, data, size);
        buildSampleMessages(amf3, sample, data, size);
    }
    return 0;
}
