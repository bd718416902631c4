// The movie reader's handing out: the seek tables built once the movie box
// is read, the samples of all tracks in decoding order, and the XMP finder.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/media/mp4/FileSourceReader.h"
#include "player/media/mp4/Mp4MovieReader.h"

namespace coreplayer {

namespace {

// The "uuid" of an XMP packet.
constexpr uint8_t kXmpUuid[16] = {0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                                  0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};
// Counts the bytes after the 16-byte id. A larger packet is passed over and the search goes on
// with the next box.
constexpr int64_t kMaxXmpPayload = 0x3FFFFFF;

// Decides in takeSample() whether a sample from the sync table is flagged as a key frame or as a
// sync sample.
bool isPictureOrVideo(Mp4SampleKind kind)
{
    return kind == Mp4SampleKind::kVp6 || kind == Mp4SampleKind::kVp6Alpha || kind == Mp4SampleKind::kAvc ||
           kind == Mp4SampleKind::kPicture;
}

} // namespace

// Codes are compared as four big-endian bytes, so case counts and "H264" and "h264" need a label
// each. A code not listed gives kUnknown; its samples are still handed out, under that kind.
Mp4SampleKind mp4SampleKindOf(uint32_t code)
{
    switch (code) {
    case mp4Code("amf0"): return Mp4SampleKind::kAmf0Data;
    case mp4Code("amf3"): return Mp4SampleKind::kAmf3Data;
    case mp4Code("VP60"):
    case mp4Code("VP61"):
    case mp4Code("VP62"):
    case mp4Code("VP6F"): return Mp4SampleKind::kVp6;
    case mp4Code("VP6A"): return Mp4SampleKind::kVp6Alpha;
    case mp4Code("avc1"):
    case mp4Code("H264"):
    case mp4Code("h264"): return Mp4SampleKind::kAvc;
    case mp4Code(".mp3"): return Mp4SampleKind::kMp3;
    case mp4Code("mp4a"): return Mp4SampleKind::kAac;
    case mp4Code("text"):
    case mp4Code("tx3g"): return Mp4SampleKind::kTimedText;
    case mp4Code("jpeg"):
    case mp4Code("png "):
    case mp4Code("gif "): return Mp4SampleKind::kPicture;
    default: return Mp4SampleKind::kUnknown;
    }
}

// Descriptions count from 1, so number 1 is descriptions[0]. 0 or a number past the end gives
// kUnknown, which lets endOfSequence() ask for number 1 even where a track has no descriptions.
Mp4SampleKind Mp4Track::kindOf(uint32_t description) const
{
    if (description < 1 || description > descriptions.size())
        return Mp4SampleKind::kUnknown;
    return mp4SampleKindOf(descriptions[description - 1].code);
}

// Runs the counting walk first, since its total decides whether the movie is refused. The status
// turns to kDone last, once each track's cursor stands on its first sample; until then
// nextSample() hands out nothing.
void Mp4MovieReader::finishMovie()
{
    buildSeekTables();
    if (m_sampleCount > kMaxSamples) {
        m_status = Status::kRefused;
        return;
    }
    for (Mp4Track& track : m_tracks)
        track.cursor.start(track);
    m_status = Status::kDone;
}

// Walks each usable track once from start to end, to count its samples and to give the sync
// table's entries their time and file offset, which only the walk can tell.
void Mp4MovieReader::buildSeekTables()
{
    int64_t total = 0;
    for (Mp4Track& track : m_tracks) {
        if (!track.usable())
            continue;
        // A cursor of its own: the one in the track is for handing out and is started later by
        // finishMovie().
        Mp4TrackCursor cursor;
        // A movie past the limit is refused: its count need not be finished.
        for (cursor.start(track); !cursor.atEnd() && total <= kMaxSamples; cursor.advance(track)) {
            ++total;
            if (cursor.listedAsSync()) {
                Mp4SyncSample& sync = track.syncSamples[cursor.syncIndex()];
                sync.time = cursor.decodeTime();
                sync.offset = cursor.offset();
            }
        }
    }
    // The extra records count too: a configuration and an end of sequence for AVC, a configuration
    // for AAC. 100 AVC and 50 AAC samples make 153. They are added once for the movie and weigh
    // against kMaxSamples.
    m_sampleCount = total + (m_hasAvcConfiguration ? 2 : 0) + (m_audioCodec == kAacCodec ? 1 : 0);
}

// Rounds to a whole millisecond instead of cutting off: 2002 at a scale of 30000 is 66.73 and
// gives 67.
int64_t Mp4MovieReader::milliseconds(const Mp4Track& track, int64_t time) const
{
    return std::lrint(double(time) / double(track.timeScale) * 1000.0);
}

// Returns the track whose next sample has the lowest decoding time, or -1 when no usable track has
// samples left. Cursors stay where they are.
int32_t Mp4MovieReader::earliestTrack() const
{
    int32_t best = -1;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        const Mp4Track& track = m_tracks[i];
        if (!track.usable() || track.cursor.atEnd())
            continue;
        if (best < 0) {
            best = int32_t(i);
            continue;
        }
        // time / scale compared exactly; on a tie the earlier track stays.
        const Mp4Track& chosen = m_tracks[size_t(best)];
        // Each time is multiplied by the other track's scale, which avoids a division and its
        // rounding. 1024 at 48000 against a chosen 3003 at 90000 compares 92160000 with 144144000,
        // so the new track wins. A 64-bit time multiplied by a 32-bit scale may need more than 64
        // bits, hence __int128.
        const __int128 here = __int128(track.cursor.decodeTime()) * chosen.timeScale;
        const __int128 there = __int128(chosen.cursor.decodeTime()) * track.timeScale;
        if (here < there)
            best = int32_t(i);
    }
    return best;
}

// Takes one record from the earliest track per call. A configuration goes out without moving the
// cursor, so the next call finds the same sample again and then hands out the sample itself.
bool Mp4MovieReader::nextSample(Mp4SampleRecord& record)
{
    if (m_status != Status::kDone)
        return false;
    const int32_t index = earliestTrack();
    if (index < 0)
        return endOfSequence(record);
    Mp4Track& track = m_tracks[size_t(index)];
    const uint32_t description = track.cursor.description();
    const Mp4SampleKind kind = track.kindOf(description);
    const bool configured = kind == Mp4SampleKind::kAvc || kind == Mp4SampleKind::kAac;
    // lastDescription starts at -1, so a track's first AVC or AAC sample brings its configuration,
    // and so does each later change of description. It is set before returning, or the next call
    // would repeat the configuration forever.
    if (configured && track.lastDescription != int64_t(description)) {
        track.lastDescription = description;
        // The index is in range: kindOf() gives AVC or AAC only for a description that exists.
        const Mp4SampleDescription& used = track.descriptions[description - 1];
        record = {};
        record.kind = kind == Mp4SampleKind::kAvc ? Mp4SampleKind::kAvcConfiguration : Mp4SampleKind::kAacConfiguration;
        record.flags = kind == Mp4SampleKind::kAvc ? Mp4SampleRecord::kKeyFrame : Mp4SampleRecord::kSyncSample;
        record.offset = used.configOffset;
        record.size = std::min(used.configLength, m_largestSample);
        record.timestamp = milliseconds(track, track.cursor.decodeTime());
        record.track = index;
        return true;
    }
    takeSample(track, index, kind, record);
    return true;
}

void Mp4MovieReader::takeSample(Mp4Track& track, int32_t index, Mp4SampleKind kind, Mp4SampleRecord& record)
{
    const Mp4TrackCursor& cursor = track.cursor;
    record = {};
    record.offset = cursor.offset();
    record.size = std::min<int64_t>(cursor.size(), m_largestSample);
    record.timestamp = milliseconds(track, cursor.decodeTime());
    // The difference of two rounded times, so that timestamp plus offset is the rounded
    // composition time. At a scale of 30000, time 1001 with offset 1001 gives 67 - 33 = 34, where
    // the offset rounded alone would give 33.
    if (track.hasCompositionOffsets())
        record.compositionOffset =
            milliseconds(track, cursor.decodeTime() + cursor.compositionOffset()) - record.timestamp;
    record.kind = kind;
    // With a sync table, even an empty one, only the listed samples get a flag. Without one, only
    // the first sample of an AVC track does.
    if (track.hasSyncTable) {
        if (cursor.listedAsSync())
            record.flags = isPictureOrVideo(kind) ? Mp4SampleRecord::kKeyFrame : Mp4SampleRecord::kSyncSample;
    } else if (kind == Mp4SampleKind::kAvc && cursor.number() == 1) {
        record.flags = Mp4SampleRecord::kKeyFrame;
    }
    record.track = index;
    // Must come last: the cursor above is a reference to this one, and the fields are read from
    // it.
    track.cursor.advance(track);
}

// Reached once no usable track has samples left. Each call closes one AVC track and marks it with
// endSent, so repeated calls go through the tracks and then return false.
bool Mp4MovieReader::endOfSequence(Mp4SampleRecord& record)
{
    if (!m_hasAvcConfiguration)
        return false;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        Mp4Track& track = m_tracks[i];
        // A track that handed out no configuration is judged by its first description.
        const uint32_t description = track.lastDescription > 0 ? uint32_t(track.lastDescription) : 1;
        if (!track.usable() || track.endSent || track.kindOf(description) != Mp4SampleKind::kAvc)
            continue;
        track.endSent = true;
        record = {};
        record.kind = Mp4SampleKind::kAvcEndOfSequence;
        record.flags = Mp4SampleRecord::kKeyFrame;
        // The last advance() added the last sample's duration, so this is the track's end: three
        // samples of 1001 at 30000 give 3003, or 100 ms.
        record.timestamp = milliseconds(track, track.cursor.decodeTime());
        record.track = int32_t(i);
        return true;
    }
    return false;
}

// Walks the top-level boxes from the file's first byte and needs no parse() before it. When
// nothing is found, xmp() keeps what it held.
bool Mp4MovieReader::findXmp(FileSourceReader& source)
{
    BoundedSourceReader::Shared shared(source);
    int64_t size = 0;
    if (!source.size(size) || size < 0)
        return false;
    BoundedSourceReader file(shared, 0, size);
    bool afterMovie = false;
    for (;;) {
        uint32_t type = 0;
        BoundedSourceReader box = file;
        // A malformed box ends the search; it says nothing of the movie.
        if (!readInnerBoxHeader(file, type, box))
            break;
        // A "uuid" box with another id, or one that fails to read, does not end the search, even
        // after the movie box. The first box there that is neither "uuid" nor "moov" does.
        if (type == mp4Code("uuid")) {
            uint8_t id[16];
            if (box.readBytes(id, 16) && std::memcmp(id, kXmpUuid, 16) == 0 && box.remaining() <= kMaxXmpPayload) {
                std::string packet = box.readText(box.remaining());
                if (!box.error()) {
                    m_xmp = std::move(packet);
                    return true;
                }
            }
        } else if (type == mp4Code("moov")) {
            afterMovie = true;
        } else if (afterMovie) {
            break;
        }
        // Goes on from the box's end, however much of its payload was read.
        file.moveTo(box.end());
    }
    return false;
}

} // namespace coreplayer
