// Writes the seed corpus of the MP4 reader fuzzer: small movies of the box
// writer with AVC, AAC, timed-text and picture tracks, every table kind,
// 64-bit sizes, the movie box first and last, tags, chapters, download
// rates and an XMP packet.

#include "SeedFolder.h"
#include "tools/mp4/Mp4MovieWriter.h"

namespace {

using namespace mp4build;

// Movies are described as plans of tracks, samples and extra boxes, which writeMovie turns into
// bytes and main stores as numbered seeds. Two functions build the base plans, both filling their
// tracks with patterned samples from here, and main derives a third plan by changing a copy of the
// first. The run stops with status 1 at the first seed that can't be written.
std::vector<SamplePlan> samples(size_t count, uint32_t duration, uint32_t size)
{
    std::vector<SamplePlan> out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i].duration = duration;
        out[i].size = size;
        // Every third sample from the first is a sync sample; of six, these are 0 and 3, so the
        // sync table has something to tell apart.
        out[i].sync = i % 3 == 0;
        // Odd samples are offset by one duration: with 40 the offsets run 0, 40, 0, 40.
        out[i].composition = int32_t(i % 2) * duration;
    }
    return out;
}

MoviePlan avcAndAac()
{
    TrackPlan video;
    video.descriptions = {avcEntry(32, 16)};
    video.samples = samples(6, 40, 12);
    video.syncTable = video.compositionTable = true;
    video.samplesPerChunk = 2;
    TrackPlan audio;
    audio.handler = "soun";
    audio.descriptions = {aacEntry(2, 44100)};
    // At this scale a sample duration of 1024 is one AAC frame of 1024 audio samples, about 23 ms.
    audio.timeScale = 44100;
    audio.language = packedLanguage("eng");
    audio.samples = samples(4, 1024, 8);
    MoviePlan movie;
    movie.tracks = {video, audio};
    return movie;
}

MoviePlan textAndTags()
{
    TrackPlan text;
    text.handler = "text";
    text.descriptions = {timedTextEntry({{1, "Serif"}})};
    text.samples = samples(2, 500, 24);
    TrackPlan pictures;
    pictures.descriptions = {plainEntry("jpeg")};
    pictures.samples = samples(1, 1000, 20);
    // A uuid box carries a sixteen-byte extended type ahead of its content, given here as four
    // 32-bit words.
    pictures.trackBoxes = {box("uuid", ByteWriter().u32(0xffcc8263).u32(0xf8554a93).u32(0x8814587a).u32(0x02521fdd)
                                           .text("<rdf:SphericalVideo/>").take())};
    // Wraps a value as a tag: an outer box named by the code, holding a data box of type word,
    // zero word and value.
    auto item = [](const char* code, uint32_t type, const Bytes& value) {
        return box(code, box("data", ByteWriter().u32(type).u32(0).bytes(value).take()));
    };
    const Bytes items = concat({item("\xA9nam", 1, ByteWriter().text("Name").take()),
                                item("trkn", 0, ByteWriter().u16(0).u16(3).u16(9).u16(0).take()),
                                item("tmpo", 21, ByteWriter().u16(120).take()), item("covr", 13, {0xFF, 0xD8})});
    // The 3 before "One" is that chapter title's byte length, so the two must change together;
    // "Title" is ended by a zero byte instead.
    const Bytes udta = box("udta", concat({
        fullBox("titl", 0, 0, ByteWriter().u16(packedLanguage("eng")).text("Title").u8(0).take()),
        fullBox("chpl", 0, 0, ByteWriter().u8(1).u64(0).u8(3).text("One").take()),
        fullBox("meta", 0, 0, box("ilst", items)),
    }));
    MoviePlan movie;
    movie.tracks = {text, pictures};
    movie.movieBoxes = {udta};
    movie.before = {fullBox("pdin", 0, 0, ByteWriter().u32(8000).u32(2).take()),
                    box("uuid", ByteWriter().u32(0xbe7acfcb).u32(0x97a942e8).u32(0x9c719994).u32(0x91e3afac)
                                    .text("<x:xmpmeta/>").take())};
    return movie;
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder = fuzzseeds::seedFolder(argc, argv);
    if (!folder)
        return 2;
    // These changes must come before the array below, which copies the plan. Track 0 is the video
    // track, as avcAndAac lists it first; the audio track keeps its default offsets.
    MoviePlan last = avcAndAac();
    last.movieFirst = false;
    last.largeSizes = true;
    last.tracks[0].largeOffsets = true;
    const MoviePlan movies[] = {avcAndAac(), last, textAndTags()};
    int index = 0;
    for (const MoviePlan& movie : movies) {
        const Bytes bytes = writeMovie(movie).bytes;
        // Pointer and size are passed together because the movie bytes contain zeros, at which a
        // plain C string would end.
        if (!fuzzseeds::writeSeed(folder, index++, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
            return 1;
    }
    return 0;
}
