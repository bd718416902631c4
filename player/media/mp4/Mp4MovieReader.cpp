/*
 * Walks the nested boxes of an MP4 file and collects its tracks, tags, chapters and download
 * rates. parse starts parseBoxes at the top level; parseBox either descends again or hands the
 * payload to one reader, and the walk then jumps to the payload's end however much was consumed.
 * Track data goes to the last element of m_tracks while m_inTrack is set. Two kinds of failure are
 * kept apart: m_invalid marks data that can never be right, the shared error flag marks bytes that
 * could not be read, after which parse may be called again.
 */
#include "player/media/mp4/Mp4MovieReader.h"

#include <algorithm>
#include <cstring>

#include "player/media/mp4/FileSourceReader.h"

namespace coreplayer {

namespace {

// The "uuid" of a track's spherical-video metadata.
constexpr uint8_t kSphericalUuid[16] = {0xff, 0xcc, 0x82, 0x63, 0xf8, 0x55, 0x4a, 0x93,
                                        0x88, 0x14, 0x58, 0x7a, 0x02, 0x52, 0x1f, 0xdd};
// Text and pictures beyond their limits are cut; spherical metadata, download rates and decoder
// information that reach theirs are dropped whole.
constexpr int64_t kMaxSphericalPayload = 0x4000000;
constexpr int64_t kMaxTagText = 65535;
constexpr int64_t kMaxPicture = 4 * 1024 * 1024;
constexpr uint32_t kMaxDownloadRates = 0x200000;
constexpr uint32_t kMaxDecoderInfo = 0x100000;

// Boxes with a version open with one 32-bit word: the version in the top byte, the flags in the
// lower three.
uint8_t versionOf(uint32_t word) { return uint8_t(word >> 24); }

uint32_t bigEndian32(const uint8_t* b)
{
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

} // namespace

Mp4MovieReader::Status Mp4MovieReader::parse(FileSourceReader& source)
{
    // Any status other than these two is final, and a further call returns it without touching the
    // source.
    if (m_status != Status::kReading && m_status != Status::kShortRead)
        return m_status;
    clearMovie();
    BoundedSourceReader::Shared shared(source);
    int64_t size = 0;
    if (!source.size(size) || size < 0)
        return m_status = Status::kShortRead;
    BoundedSourceReader file(shared, 0, size);
    parseBoxes(file, 0);
    // Invalid data outranks a short read, since more bytes would not mend it.
    if (m_invalid)
        m_status = Status::kInvalid;
    else if (shared.error)
        m_status = Status::kShortRead;
    return m_status;
}

// A parse that stopped short starts over once more of the file is there:
// what it had collected goes, so that nothing is read twice. The largest
// sample size is a setting and the XMP packet has a search of its own.
void Mp4MovieReader::clearMovie()
{
    const int64_t largestSample = m_largestSample;
    // The packet has to be moved out before the assignment below overwrites every member. That
    // assignment also resets the status, without which a retry after kShortRead would never enter
    // the loop in parseBoxes.
    std::string xmp = std::move(m_xmp);
    *this = Mp4MovieReader();
    m_largestSample = largestSample;
    m_xmp = std::move(xmp);
}

bool Mp4MovieReader::readBoxHeader(BoundedSourceReader& reader, uint32_t& type, BoundedSourceReader& payload)
{
    // Fewer than 8 bytes left cannot hold a header; they end the level quietly.
    if (reader.remaining() < 8)
        return false;
    const int64_t start = reader.position();
    // The size counts the header too: a box of size 24 has 16 bytes of payload, or 8 if it uses
    // the 64-bit size, whose header takes 16 bytes.
    int64_t size = int64_t(reader.readBigEndian(4));
    type = uint32_t(reader.readBigEndian(4));
    if (size == 1) {
        // No room for the 64-bit size: bytes that are no box end the level.
        if (start + 16 > reader.end())
            return false;
        const uint64_t large = reader.readBigEndian(8);
        if (large > uint64_t(INT64_MAX)) {
            m_invalid = true;
            return false;
        }
        // The 64-bit form already spends 16 bytes on its header, so a smaller size contradicts
        // itself.
        size = int64_t(large);
        if (size < 16) {
            m_invalid = true;
            return false;
        }
    } else if (size < 1) {
        // Size 0 ends the level without making the file invalid. A failed read gives 0 as well and
        // leaves through here with the error flag set.
        return false;
    } else if (size < 8) {
        m_invalid = true;
        return false;
    }
    if (reader.error())
        return false;
    // A box that claims more than its parent holds is cut at the parent's end by child.
    payload = reader.child(size - (reader.position() - start));
    return true;
}

bool Mp4MovieReader::readInnerBoxHeader(BoundedSourceReader& reader, uint32_t& type, BoundedSourceReader& payload)
{
    // Bytes after an entry's fixed fields may be no boxes at all. Restoring the flag turns a
    // senseless size there into the end of the list instead of an invalid movie; a read error
    // still stands.
    const bool wasInvalid = m_invalid;
    if (readBoxHeader(reader, type, payload))
        return true;
    m_invalid = wasInvalid;
    return false;
}

void Mp4MovieReader::parseBoxes(BoundedSourceReader& reader, int depth)
{
    // Boxes nested too deeply are passed over, and the caller goes on with the next sibling.
    if (depth > kMaxDepth)
        return;
    while (!m_invalid && !reader.error() && m_status == Status::kReading) {
        const int64_t start = reader.position();
        uint32_t type = 0;
        // The reader has no default constructor, so a copy serves as a placeholder until
        // readBoxHeader fills it.
        BoundedSourceReader payload = reader;
        if (!readBoxHeader(reader, type, payload))
            return;
        parseBox(type, start, payload, depth);
        // This makes it harmless for a box reader to return early, and lets unknown boxes be
        // passed without reading their contents.
        reader.moveTo(payload.end());
    }
}

// The pointer holds until the next track is added. A trak inside a trak is refused, so none is
// added while one is being read.
Mp4Track* Mp4MovieReader::currentTrack() { return m_inTrack ? &m_tracks.back() : nullptr; }

void Mp4MovieReader::parseBox(uint32_t type, int64_t start, BoundedSourceReader& box, int depth)
{
    switch (type) {
    case mp4Code("moov"):
        if (depth > 0)
            return;
        m_moovPosition = start;
        parseBoxes(box, depth + 1);
        // The movie is finished only once everything inside moov was read without a failure.
        if (!m_invalid && !box.error())
            finishMovie();
        return;
    case mp4Code("trak"):
        if (m_inTrack || m_tracks.size() >= kMaxTracks)
            return;
        m_tracks.emplace_back();
        // The movie's time scale, as known so far, stands in until the track's own media header
        // replaces it.
        m_tracks.back().timeScale = m_timeScale;
        m_inTrack = true;
        parseBoxes(box, depth + 1);
        m_inTrack = false;
        return;
    case mp4Code("mdia"):
    case mp4Code("minf"):
    case mp4Code("stbl"):
    case mp4Code("udta"):
        parseBoxes(box, depth + 1);
        return;
    case mp4Code("meta"):
        // The version word comes before the child boxes here; without the skip it would be taken
        // for the first box's size.
        if (box.skip(4))
            parseBoxes(box, depth + 1);
        return;
    case mp4Code("mvhd"):
        readMovieHeader(box);
        return;
    case mp4Code("tkhd"):
        readTrackHeader(box);
        return;
    case mp4Code("mdhd"):
        readMediaHeader(box);
        return;
    case mp4Code("stsd"):
        readDescriptions(box);
        return;
    case mp4Code("stts"):
    case mp4Code("stsc"):
    case mp4Code("stco"):
    case mp4Code("co64"):
    case mp4Code("ctts"):
    case mp4Code("stss"):
        readTable(type, box);
        return;
    case mp4Code("stsz"):
        readSampleSizes(box);
        return;
    case mp4Code("chpl"):
        readChapters(box);
        return;
    case mp4Code("pdin"):
        readDownloadRates(box);
        return;
    case mp4Code("titl"):
    case mp4Code("dscp"):
    case mp4Code("cprt"):
    case mp4Code("auth"):
        readTextTag(type, box);
        return;
    case mp4Code("ilst"):
        readItems(box);
        return;
    case mp4Code("uuid"):
        readTrackUuid(box);
        return;
    default:
        return;
    }
}

void Mp4MovieReader::readMovieHeader(BoundedSourceReader& box)
{
    if (m_seenMovieHeader)
        return;
    // Only the first movie header counts.
    m_seenMovieHeader = true;
    const bool large = box.readBigEndian(1) == 1;
    // Past the version byte lie 3 bytes of flags and two times of 4 or 8 bytes each: 3 + 8 = 11 or
    // 3 + 16 = 19.
    box.skip(large ? 19 : 11);
    m_timeScale = uint32_t(box.readBigEndian(4));
    m_duration = uint32_t(box.readBigEndian(large ? 8 : 4));
}

void Mp4MovieReader::readTrackHeader(BoundedSourceReader& box)
{
    Mp4Track* track = currentTrack();
    if (!track)
        return;
    const bool large = versionOf(uint32_t(box.readBigEndian(4))) == 1;
    // The first part covers two times, the track id, a reserved word and the duration: 20 bytes,
    // or 32 with 64-bit times. The 16 after it hold reserved bytes, layer, group and volume, and
    // the matrix follows.
    box.skip((large ? 32 : 20) + 16);
    for (int32_t& value : track->matrix)
        value = int32_t(uint32_t(box.readBigEndian(4)));
}

void Mp4MovieReader::readMediaHeader(BoundedSourceReader& box)
{
    Mp4Track* track = currentTrack();
    if (!track || track->seenMediaHeader)
        return;
    const bool large = box.readBigEndian(1) == 1;
    box.skip(large ? 19 : 11);
    const uint32_t timeScale = uint32_t(box.readBigEndian(4));
    const int64_t duration = large ? int64_t(box.readBigEndian(8)) : int64_t(box.readBigEndian(4));
    // The language is three packed 5-bit letters, so the top bit is masked off.
    track->language = uint16_t(box.readBigEndian(2) & 0x7FFF);
    if (box.error())
        return;
    // Only the 64-bit form can come out negative, when its top bit is set.
    if (duration < 0) {
        m_invalid = true;
        return;
    }
    // A header with a zero scale or duration does not count as seen, so a later one in the same
    // track can still supply the values.
    if (timeScale == 0 || duration == 0)
        return;
    track->seenMediaHeader = true;
    track->timeScale = timeScale;
    track->duration = duration;
    // Each kind of required box adds one, and the seen flags keep repeats from counting twice.
    // Media header, descriptions, sample sizes, times, chunk runs and chunk offsets can bring the
    // total to six.
    ++track->requiredBoxes;
}

void Mp4MovieReader::readDescriptions(BoundedSourceReader& box)
{
    Mp4Track* track = currentTrack();
    if (!track || track->seenDescriptions)
        return;
    box.skip(4);
    const uint32_t count = uint32_t(box.readBigEndian(4));
    if (box.error() || count < 1 || count > kMaxDescriptions)
        return;
    track->seenDescriptions = true;
    for (uint32_t i = 0; i < count && !m_invalid && !box.error(); ++i) {
        uint32_t code = 0;
        BoundedSourceReader entry = box;
        if (!readBoxHeader(box, code, entry))
            break;
        // An entry is added even when its code is unknown, so a description's place in the list
        // matches its place in the box.
        track->descriptions.emplace_back();
        readDescription(code, entry);
        box.moveTo(entry.end());
    }
    ++track->requiredBoxes;
}

void Mp4MovieReader::readDescription(uint32_t code, BoundedSourceReader& entry)
{
    Mp4Track& track = m_tracks.back();
    Mp4SampleDescription& description = track.descriptions.back();
    description.code = code;
    // The entry opens with six reserved bytes and a 16-bit index. Skipping four and reading four
    // yields the index as long as the reserved bytes are zero.
    entry.skip(4);
    description.dataReference = uint32_t(entry.readBigEndian(4));
    const Mp4SampleKind kind = mp4SampleKindOf(code);
    bool mediaEntry = false;
    switch (kind) {
    case Mp4SampleKind::kVp6:
    case Mp4SampleKind::kVp6Alpha:
    case Mp4SampleKind::kAvc:
        // These 16 bytes are reserved fields ahead of the picture size.
        entry.skip(16);
        description.width = uint16_t(entry.readBigEndian(2));
        description.height = uint16_t(entry.readBigEndian(2));
        // Resolutions, frame count, compressor name, depth.
        entry.skip(50);
        track.video = mediaEntry = true;
        break;
    case Mp4SampleKind::kAac:
    case Mp4SampleKind::kMp3:
        entry.skip(8);
        description.channels = uint16_t(entry.readBigEndian(2));
        description.sampleSize = uint16_t(entry.readBigEndian(2));
        entry.skip(4);
        // The rate is 16.16 fixed point: 0xAC440000 gives 44100. For AAC, the decoder's own
        // configuration may overwrite it and the channel count later.
        description.sampleRate = double(entry.readBigEndian(4)) / 65536.0;
        track.audio = mediaEntry = true;
        break;
    case Mp4SampleKind::kAmf0Data:
    case Mp4SampleKind::kAmf3Data:
        m_hasDataTrack = true;
        break;
    case Mp4SampleKind::kTimedText:
        m_hasTextTrack = true;
        if (code == mp4Code("tx3g")) {
            track.timedText = true;
            readTimedTextDescription(entry, description);
        }
        break;
    default:
        break;
    }
    // One known entry is enough to make the track supported; an unknown one beside it does not
    // take that back.
    if (kind != Mp4SampleKind::kUnknown)
        track.supported = true;
    // The codec configuration boxes inside a video or audio entry; the
    // fields of the other entries are no boxes.
    if (entry.error() || !mediaEntry)
        return;
    // The pointer is set only while this entry's boxes are read. readAvcConfiguration and
    // readElementaryStream do nothing without it, and it must not outlive the description list's
    // next growth.
    m_description = &description;
    while (!m_invalid && !entry.error()) {
        uint32_t type = 0;
        BoundedSourceReader box = entry;
        if (!readInnerBoxHeader(entry, type, box))
            break;
        if (type == mp4Code("avcC"))
            readAvcConfiguration(box);
        else if (type == mp4Code("esds"))
            readElementaryStream(box);
        entry.moveTo(box.end());
    }
    m_description = nullptr;
}

void Mp4MovieReader::readTimedTextDescription(BoundedSourceReader& entry, Mp4SampleDescription& description)
{
    description.displayFlags = uint32_t(entry.readBigEndian(4));
    description.horizontalJustification = uint8_t(entry.readBigEndian(1));
    description.verticalJustification = uint8_t(entry.readBigEndian(1));
    description.backgroundColor = uint32_t(entry.readBigEndian(4));
    // The box sides are signed, so the 16 bits are reinterpreted: 0xFFFF becomes -1.
    for (int16_t& side : description.textBox)
        side = int16_t(uint16_t(entry.readBigEndian(2)));
    description.styleStartChar = uint16_t(entry.readBigEndian(2));
    description.styleEndChar = uint16_t(entry.readBigEndian(2));
    description.styleFontId = uint16_t(entry.readBigEndian(2));
    description.styleFaceFlags = uint8_t(entry.readBigEndian(1));
    description.styleFontSize = uint8_t(entry.readBigEndian(1));
    description.styleTextColor = uint32_t(entry.readBigEndian(4));
    // The font table is a box of its own: its count follows its header.
    uint32_t type = 0;
    BoundedSourceReader table = entry;
    // The font table is optional. Without one the description keeps its other fields and an empty
    // font list.
    if (entry.error() || !readInnerBoxHeader(entry, type, table) || type != mp4Code("ftab"))
        return;
    const uint32_t count = uint32_t(table.readBigEndian(2));
    for (uint32_t i = 0; i < count && !table.error(); ++i) {
        Mp4Font font;
        font.id = uint16_t(table.readBigEndian(2));
        // A length byte comes first, then the name, so a name of 5 letters makes the whole font 8
        // bytes long.
        font.name = table.readText(int64_t(table.readBigEndian(1)));
        if (!table.error())
            description.fonts.push_back(std::move(font));
    }
    entry.moveTo(table.end());
}

void Mp4MovieReader::readTable(uint32_t type, BoundedSourceReader& box)
{
    Mp4Track* track = currentTrack();
    if (!track)
        return;
    // What the six table types differ in: the flag that admits only the first of its kind, the
    // bytes per entry, whether the track needs it, and whether it may be empty.
    struct Kind {
        bool* seen;
        int entrySize;
        bool required;
        bool emptyAllowed;
    };
    Kind kind{};
    switch (type) {
    case mp4Code("stts"): kind = {&track->seenTimes, 8, true, false}; break;
    case mp4Code("stsc"): kind = {&track->seenChunkRuns, 12, true, false}; break;
    case mp4Code("stco"): kind = {&track->seenChunkOffsets, 4, true, false}; break;
    // The 32-bit and 64-bit offset tables share one flag, so whichever comes first is used and the
    // other ignored.
    case mp4Code("co64"): kind = {&track->seenChunkOffsets, 8, true, false}; break;
    case mp4Code("ctts"): kind = {&track->seenCompositions, 8, false, false}; break;
    default: kind = {&track->seenSyncs, 4, false, true}; break;
    }
    // Tables of another version are ignored and stay unseen.
    if (*kind.seen || versionOf(uint32_t(box.readBigEndian(4))) != 0)
        return;
    const uint32_t count = uint32_t(box.readBigEndian(4));
    if (box.error() || count > kMaxTableEntries || (count == 0 && !kind.emptyAllowed))
        return;
    // A count the box cannot hold is a file cut short, found before the
    // table is allocated for it.
    if (box.remaining() < int64_t(count) * kind.entrySize) {
        box.fail();
        return;
    }
    std::vector<uint8_t> bytes(size_t(count) * size_t(kind.entrySize));
    if (!box.readBytes(bytes.data(), int64_t(bytes.size())))
        return;
    auto word = [&](size_t at) { return bigEndian32(&bytes[at]); };
    bool complete = true;
    switch (type) {
    case mp4Code("stts"):
        track->timeRuns.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            track->timeRuns[i] = {word(i * 8), std::max(int32_t(word(i * 8 + 4)), 0)};
        break;
    case mp4Code("stsc"): {
        track->chunkRuns.resize(count);
        uint64_t samples = 0;
        for (uint32_t i = 0; i < count; ++i) {
            // Chunks are numbered from 1 in the file and from 0 here. The wider type turns a stray
            // 0 into -1 instead of a huge number.
            track->chunkRuns[i] = {int64_t(word(i * 12)) - 1, word(i * 12 + 4), word(i * 12 + 8)};
            samples += track->chunkRuns[i].samplesPerChunk;
        }
        // The sum takes each run once, whatever number of chunks it covers. Beyond the limit the
        // table is kept and marked seen, but it does not count toward the required boxes.
        complete = samples <= uint64_t(kMaxSamples);
        break;
    }
    case mp4Code("stco"):
        track->chunkOffsets.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            track->chunkOffsets[i] = word(i * 4);
        break;
    case mp4Code("co64"):
        track->chunkOffsets.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t offset = uint64_t(word(i * 8)) << 32 | word(i * 8 + 4);
            // Offsets are stored signed, so one with the top bit set cannot be represented.
            if (offset > uint64_t(INT64_MAX)) {
                m_invalid = true;
                return;
            }
            track->chunkOffsets[i] = int64_t(offset);
        }
        break;
    case mp4Code("ctts"):
        track->compositionRuns.resize(count);
        // Composition offsets keep their sign, unlike the durations above.
        for (uint32_t i = 0; i < count; ++i)
            track->compositionRuns[i] = {word(i * 8), int32_t(word(i * 8 + 4))};
        break;
    default:
        // An empty table is accepted for sync samples, and this flag tells it from a track that
        // has none.
        track->hasSyncTable = true;
        track->syncSamples.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            track->syncSamples[i].number = word(i * 4);
        break;
    }
    *kind.seen = true;
    if (kind.required && complete)
        ++track->requiredBoxes;
}

void Mp4MovieReader::readSampleSizes(BoundedSourceReader& box)
{
    Mp4Track* track = currentTrack();
    if (!track || track->seenSizes)
        return;
    box.skip(4);
    const uint32_t constant = uint32_t(box.readBigEndian(4));
    const uint32_t count = uint32_t(box.readBigEndian(4));
    if (box.error())
        return;
    // A constant size applies to every sample and no table follows; 0 announces one size per
    // sample.
    if (constant == 0) {
        if (count > uint32_t(kMaxSamples))
            return;
        // As in readTable, a table longer than the box is reported as a short read before memory
        // is taken for it.
        if (box.remaining() < int64_t(count) * 4) {
            box.fail();
            return;
        }
        std::vector<uint32_t>& sizes = track->sampleSizes;
        sizes.resize(count);
        if (!box.readBytes(sizes.data(), int64_t(count) * 4)) {
            sizes.clear();
            return;
        }
        // The file's bytes were read straight into the numbers. Assembling each from its own four
        // bytes gives the right value whatever the host's byte order.
        for (uint32_t& size : sizes)
            size = bigEndian32(reinterpret_cast<const uint8_t*>(&size));
    }
    track->constantSampleSize = constant;
    track->sampleCount = count;
    track->seenSizes = true;
    ++track->requiredBoxes;
}

void Mp4MovieReader::readAvcConfiguration(BoundedSourceReader& box)
{
    if (!m_description)
        return;
    // Offset and length are taken before the read below moves the cursor. The position is one in
    // the file, not in the box, since every nested reader counts from the file's start.
    m_description->configOffset = box.position();
    m_description->configLength = box.remaining();
    uint8_t head[4];
    if (!box.readBytes(head, 4))
        return;
    // The four bytes are version, profile, compatibility flags and level; only version 1 is
    // accepted.
    if (head[0] != 1) {
        m_invalid = true;
        return;
    }
    Mp4Track& track = m_tracks.back();
    track.avcProfile = head[1];
    track.avcLevel = head[3];
    // The first track with a configuration stays the chosen one. The track being read is the last
    // in the list, hence size minus one.
    if (m_avcTrack < 0) {
        m_avcTrack = int32_t(m_tracks.size() - 1);
        m_hasAvcConfiguration = true;
    }
}

void Mp4MovieReader::readElementaryStream(BoundedSourceReader& box)
{
    if (!m_description)
        return;
    box.skip(4);
    // The descriptors nest: the stream descriptor (3) holds the decoder
    // configuration (4), which holds the decoder-specific information (5).
    while (!box.error() && box.remaining() > 0) {
        const uint8_t tag = uint8_t(box.readBigEndian(1));
        uint32_t size = 0;
        // A length takes up to four bytes of 7 bits each, with the top bit meaning that another
        // follows: 0x81 0x05 gives 1 * 128 + 5 = 133.
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = uint8_t(box.readBigEndian(1));
            size = size << 7 | (b & 0x7F);
            if (!(b & 0x80))
                break;
        }
        if (box.error())
            return;
        // For tags 3 and 4 only their own fields are skipped, not their whole size, so the next
        // turn of the loop meets the descriptor nested inside.
        if (tag == 3) {
            box.skip(2);
            // The flags announce optional fields: a 2-byte stream id, a text with a length byte,
            // and a 2-byte clock id.
            const uint8_t flags = uint8_t(box.readBigEndian(1));
            if (flags & 0x80)
                box.skip(2);
            if (flags & 0x40)
                box.skip(int64_t(box.readBigEndian(1)));
            if (flags & 0x20)
                box.skip(2);
        } else if (tag == 4) {
            // Object type, stream type, buffer size and two bit rates take 1 + 1 + 3 + 4 + 4
            // bytes.
            box.skip(13);
        } else if (tag == 5) {
            if (size >= kMaxDecoderInfo)
                return;
            // From here the configuration means the decoder information alone, not the whole box.
            // A size beyond the box is cut.
            BoundedSourceReader info = box.child(size);
            m_description->configOffset = info.position();
            m_description->configLength = info.remaining();
            readAudioSpecificConfig(info, *m_description);
            if (m_audioTrack < 0) {
                m_audioTrack = int32_t(m_tracks.size() - 1);
                m_audioCodec = kAacCodec;
            }
            return;
        } else {
            box.skip(size);
        }
    }
}

void Mp4MovieReader::readAudioSpecificConfig(BoundedSourceReader& info, Mp4SampleDescription& description)
{
    static constexpr uint32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                            22050, 16000, 12000, 11025, 8000,  7350};
    // The longest path below takes 5 + 4 + 24 + 4 = 37 bits, so five bytes are enough. A shorter
    // configuration is padded with zeros, which keeps the bit positions fixed.
    uint8_t bytes[5] = {};
    const int64_t length = std::min<int64_t>(info.remaining(), 5);
    if (!info.readBytes(bytes, length))
        return;
    uint64_t bits = 0;
    for (uint8_t b : bytes)
        bits = bits << 8 | b;
    int at = 40;
    // Takes the next n bits from the top. The bytes 0x12 0x10 give object type 2, then frequency
    // index 4 for 44100 Hz, then 2 channels.
    auto take = [&](int n) {
        at -= n;
        return uint32_t(bits >> at) & ((1u << n) - 1);
    };
    const uint32_t objectType = take(5);
    m_tracks.back().aacObjectType = uint8_t(objectType);
    // For other object types the rate and channels from the sample entry stay in force.
    if (objectType != 1 && objectType != 2 && objectType != 5)
        return;
    const uint32_t frequency = take(4);
    // Index 15 means that the rate itself follows in 24 bits. Indexes 13 and 14 have no rate and
    // leave the earlier one.
    if (frequency == 15)
        description.sampleRate = take(24);
    else if (frequency < 13)
        description.sampleRate = kRates[frequency];
    description.channels = uint16_t(take(4));
}

void Mp4MovieReader::readChapters(BoundedSourceReader& box)
{
    if (versionOf(uint32_t(box.readBigEndian(4))) != 0)
        return;
    const uint32_t count = uint32_t(box.readBigEndian(1));
    for (uint32_t i = 0; i < count && !box.error(); ++i) {
        Mp4Chapter chapter;
        chapter.start = int64_t(box.readBigEndian(8));
        chapter.title = box.readText(int64_t(box.readBigEndian(1)));
        // A chapter broken off in the middle is dropped, while those before it stay.
        if (!box.error())
            m_chapters.push_back(std::move(chapter));
    }
}

void Mp4MovieReader::readDownloadRates(BoundedSourceReader& box)
{
    // The rest must be whole pairs of a rate and a delay, 8 bytes each.
    if (versionOf(uint32_t(box.readBigEndian(4))) != 0 || box.remaining() % 8 != 0)
        return;
    const int64_t count = box.remaining() / 8;
    if (count >= kMaxDownloadRates)
        return;
    // An empty box sets this too, with no pairs in the list.
    m_hasDownloadRates = true;
    for (int64_t i = 0; i < count && !box.error(); ++i) {
        Mp4DownloadRate rate;
        rate.rate = uint32_t(box.readBigEndian(4));
        rate.initialDelay = uint32_t(box.readBigEndian(4));
        m_downloadRates.push_back(rate);
    }
}

void Mp4MovieReader::readTextTag(uint32_t type, BoundedSourceReader& box)
{
    if (m_tags.size() >= kMaxTags)
        return;
    Mp4Tag tag;
    tag.code = type;
    tag.type = Mp4Tag::kText;
    box.skip(4);
    tag.language = uint16_t(box.readBigEndian(2) & 0x7FFF);
    // The text takes the rest of the box up to the limit, including a closing zero byte if there
    // is one.
    tag.text = box.readText(kMaxTagText);
    if (!box.error())
        m_tags.push_back(std::move(tag));
}

void Mp4MovieReader::readItems(BoundedSourceReader& box)
{
    // Each item's own type is the tag's code, and the values sit in data boxes inside it. An item
    // with two data boxes therefore yields two tags of the same code. A senseless size at either
    // level makes the movie invalid, since readBoxHeader is used directly.
    while (!m_invalid && !box.error()) {
        uint32_t code = 0;
        BoundedSourceReader item = box;
        if (!readBoxHeader(box, code, item))
            return;
        while (!m_invalid && !item.error()) {
            uint32_t type = 0;
            BoundedSourceReader data = item;
            if (!readBoxHeader(item, type, data))
                break;
            if (type == mp4Code("data"))
                readItemData(code, data);
            item.moveTo(data.end());
        }
        box.moveTo(item.end());
    }
}

void Mp4MovieReader::readItemData(uint32_t code, BoundedSourceReader& data)
{
    if (m_tags.size() >= kMaxTags)
        return;
    Mp4Tag tag;
    tag.code = code;
    tag.type = uint32_t(data.readBigEndian(4));
    // The four bytes after the value type are the locale, which is not kept.
    data.skip(4);
    const int64_t length = data.remaining();
    // These two codes are taken as text whatever type they declare.
    if (tag.type == Mp4Tag::kText || code == mp4Code("egid") || code == mp4Code("purl")) {
        tag.type = Mp4Tag::kText;
        tag.text = data.readText(kMaxTagText);
    } else if (tag.type == Mp4Tag::kJpeg || tag.type == Mp4Tag::kPng) {
        tag.picture.resize(size_t(std::min(length, kMaxPicture)));
        data.readBytes(tag.picture.data(), int64_t(tag.picture.size()));
    } else if (tag.type == Mp4Tag::kInteger && (code == mp4Code("disk") || code == mp4Code("trkn")) && length > 5) {
        // Disk and track numbers are a pair behind two padding bytes: 00 00 00 03 00 0C gives 3
        // and 12.
        data.skip(2);
        tag.values.push_back(int64_t(data.readBigEndian(2)));
        tag.values.push_back(int64_t(data.readBigEndian(2)));
    } else if (tag.type == Mp4Tag::kInteger || tag.type == Mp4Tag::kSignedInteger) {
        // Data of up to 4 bytes is one number of that width; longer data is a row of 4-byte
        // numbers. So 2 bytes give one value, and 10 give two with the last 2 bytes ignored. Empty
        // data gives a tag without values.
        const int width = int(std::min<int64_t>(length, 4));
        const int64_t count = width > 0 ? std::min<int64_t>(length / width, Mp4Tag::kMaxValues) : 0;
        for (int64_t i = 0; i < count; ++i) {
            int64_t value = int64_t(data.readBigEndian(width));
            // Subtracting 2 to the number of bits restores the sign: a single byte 0xFE is 254 and
            // becomes 254 - 256 = -2.
            if (tag.type == Mp4Tag::kSignedInteger && (value >> (width * 8 - 1)) & 1)
                value -= int64_t(1) << (width * 8);
            tag.values.push_back(value);
        }
    } else {
        return;
    }
    if (!data.error())
        m_tags.push_back(std::move(tag));
}

void Mp4MovieReader::readTrackUuid(BoundedSourceReader& box)
{
    Mp4Track* track = currentTrack();
    uint8_t id[16];
    // The track is tested first, so a uuid box outside a track is not read at all. Other ids are
    // ignored.
    if (!track || !box.readBytes(id, 16) || std::memcmp(id, kSphericalUuid, 16) != 0 ||
        box.remaining() >= kMaxSphericalPayload)
        return;
    track->sphericalMetadata = box.readText(box.remaining());
}

} // namespace coreplayer
