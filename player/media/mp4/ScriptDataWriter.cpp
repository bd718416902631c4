/*
 * Builds each message by appending bytes to one shared buffer: startMessage empties it and writes
 * the handler name and the head of the outer ECMA array, the write steps add name and value pairs,
 * and finishMessage closes the array and hands the buffer over. Names and values carry no links to
 * each other, so the order of the calls is the format: a name must be followed by exactly one
 * value, and what is opened as an object or ECMA array must be closed with endObject. Strict
 * arrays have no end mark and rely on the count written ahead of their elements. The facts come
 * from the movie reader, which is only read.
 */
#include "player/media/mp4/ScriptDataWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "player/core/util/TextEncodings.h"
#include "player/core/vm/Amf0Marker.h"
#include "player/media/mp4/Mp4MovieReader.h"

namespace coreplayer {

namespace {

// An AMF3 type marker, meaningful only after the switch marker that writeByteArray puts before it;
// the same value 12 in AMF0 position announces a long string.
constexpr uint8_t kAmf3ByteArrayMarker = 0x0C;
constexpr size_t kFirstCapacity = 2048;

// Both sides must be non-zero. Callers ask this before isAudio, so a description with a size and a
// sample rate counts as video.
bool isVideo(const Mp4SampleDescription& description) { return description.width != 0 && description.height != 0; }
bool isAudio(const Mp4SampleDescription& description) { return description.sampleRate > 0; }

} // namespace

void ScriptDataWriter::begin()
{
    m_buffer.clear();
    m_buffer.reserve(kFirstCapacity);
}

void ScriptDataWriter::writeByte(uint8_t value) { m_buffer.push_back(value); }

// The exchange leaves the member empty, so the writer can build another message afterwards.
std::vector<uint8_t> ScriptDataWriter::detach() { return std::exchange(m_buffer, {}); }

void ScriptDataWriter::writeName(std::string_view name)
{
    // The length field has 16 bits, so a longer name is cut to 65535 bytes; length and bytes use
    // the same cut value and stay in step.
    const size_t length = std::min<size_t>(name.size(), 0xFFFF);
    writeByte(uint8_t(length >> 8));
    writeByte(uint8_t(length));
    m_buffer.insert(m_buffer.end(), name.begin(), name.begin() + length);
}

void ScriptDataWriter::writeString(std::string_view text)
{
    // Declared out here because text may end up viewing it, and it must live until the final
    // insert.
    std::string converted;
    if (text.size() >= 2 && uint8_t(text[0]) == 0xFF && uint8_t(text[1]) == 0xFF) {
        text = {};
    } else if (text.size() >= 2 && uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF) {
        // Units up to a 0 unit, most significant byte first.
        std::string_view units = text.substr(2);
        // Steps by whole units, so a zero low byte next to a zero high byte of the following unit
        // is not taken for the end. An odd last byte is never examined.
        for (size_t i = 0; i + 1 < units.size(); i += 2) {
            if (units[i] == 0 && units[i + 1] == 0) {
                units = units.substr(0, i);
                break;
            }
        }
        converted = utf16BytesToUtf8(units, true);
        text = converted;
    } else {
        // Without a NUL, find gives npos and the minimum falls back to the full size.
        text = text.substr(0, std::min(text.size(), text.find('\0')));
    }
    // Measured after conversion, since the UTF-8 size, not the source size, decides between the
    // short and the long form.
    if (text.size() < 65536) {
        writeByte(Amf0Marker::kString);
        writeByte(uint8_t(text.size() >> 8));
        writeByte(uint8_t(text.size()));
    } else {
        writeByte(Amf0Marker::kLongString);
        writeUint32(uint32_t(text.size()));
    }
    m_buffer.insert(m_buffer.end(), text.begin(), text.end());
}

void ScriptDataWriter::writeUint32(uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        writeByte(uint8_t(value >> shift));
}

void ScriptDataWriter::writeNumber(double value)
{
    writeByte(Amf0Marker::kNumber);
    // The IEEE 754 bits go out most significant byte first: 1.0 becomes 3F F0 and six 0 bytes.
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int shift = 56; shift >= 0; shift -= 8)
        writeByte(uint8_t(bits >> shift));
}

void ScriptDataWriter::writeNumberProperty(std::string_view name, double value)
{
    writeName(name);
    writeNumber(value);
}

void ScriptDataWriter::writeStringProperty(std::string_view name, std::string_view text)
{
    writeName(name);
    writeString(text);
}

void ScriptDataWriter::writeU29(uint32_t value)
{
    // Each byte but the last holds 7 bits with the top bit set to say that more follow. 201 is 1 *
    // 128 + 73, so it is written as 81 49.
    if (value < 0x80) {
        writeByte(uint8_t(value));
    } else if (value < 0x4000) {
        writeByte(uint8_t(value >> 7 | 0x80));
        writeByte(uint8_t(value & 0x7F));
    } else if (value < 0x200000) {
        writeByte(uint8_t(value >> 14 | 0x80));
        writeByte(uint8_t((value >> 7 & 0x7F) | 0x80));
        writeByte(uint8_t(value & 0x7F));
    } else if (value <= 0x3FFFFFFF) {
        // In the four-byte form the last byte carries a full 8 bits, which is why the shifts are
        // 22, 15 and 8 instead of multiples of 7.
        writeByte(uint8_t(value >> 22 | 0x80));
        writeByte(uint8_t((value >> 15 & 0x7F) | 0x80));
        writeByte(uint8_t((value >> 8 & 0x7F) | 0x80));
        writeByte(uint8_t(value));
    } else {
        writeByte(0);
    }
}

void ScriptDataWriter::beginObject(std::string_view name)
{
    // Elements of a strict array have no name, so callers pass an empty one to leave it out. A
    // zero-length name here would be read as the start of an element's value.
    if (!name.empty())
        writeName(name);
    writeByte(Amf0Marker::kObject);
}

void ScriptDataWriter::endObject()
{
    // The two zeros are an empty property name, which with the end marker closes a property list.
    // ECMA arrays end the same way, so this serves them too.
    writeByte(0);
    writeByte(0);
    writeByte(Amf0Marker::kObjectEnd);
}

// The caller must write exactly count values next; a wrong count would make a reader take the
// following bytes for elements, or elements for properties.
void ScriptDataWriter::beginStrictArray(std::string_view name, uint32_t count)
{
    if (!name.empty())
        writeName(name);
    writeByte(Amf0Marker::kStrictArray);
    writeUint32(count);
}

void ScriptDataWriter::writeByteArray(const uint8_t* bytes, size_t length)
{
    writeByte(Amf0Marker::kVmSwitch);
    writeByte(kAmf3ByteArrayMarker);
    // The low bit set means the bytes follow inline instead of a reference to an earlier object.
    // 100 bytes give 201, and an empty array gives 1 with nothing after it.
    writeU29(uint32_t(length) * 2 + 1);
    m_buffer.insert(m_buffer.end(), bytes, bytes + length);
}

std::string ScriptDataWriter::fourCCText(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint8_t byte = uint8_t(code >> shift);
        if (byte < 0x80) {
            text += char(byte);
        } else {
            text += char(0xC0 | byte >> 6);
            text += char(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

std::string ScriptDataWriter::languageText(uint16_t code)
{
    std::string text;
    // Three 5-bit letters, highest first, each counted from 0x60. 0x15C7 splits into 5, 14 and 7,
    // which gives "eng"; a 0 field would be a backquote and becomes a space.
    for (int shift = 10; shift >= 0; shift -= 5) {
        const char letter = char(((code >> shift) & 0x1F) + 0x60);
        text += letter == '`' ? ' ' : letter;
    }
    return text;
}

void ScriptDataWriter::startMessage(std::string_view handler, bool amf3)
{
    begin();
    if (amf3)
        writeByte(0);
    writeString(handler);
    writeByte(Amf0Marker::kEcmaArray);
    // The count is written before the number of properties is known; the list is ended by the
    // marker from finishMessage.
    writeUint32(0);
}

std::vector<uint8_t> ScriptDataWriter::finishMessage()
{
    endObject();
    return detach();
}

std::vector<uint8_t> ScriptDataWriter::buildMetaData()
{
    startMessage("onMetaData", m_amf3);
    // The longest usable track in seconds, each measured in its own time scale; 0 when none is
    // usable.
    double duration = 0;
    for (const Mp4Track& track : m_reader.tracks()) {
        if (track.usable())
            duration = std::max(duration, double(track.duration) / double(track.timeScale));
    }
    writeNumberProperty("duration", duration);
    writeNumberProperty("moovposition", double(m_reader.moovPosition()));
    writeCodecIds();
    // The track index is used only after this check, as it is for the AAC track below after the
    // codec test.
    if (m_reader.hasAvcConfiguration()) {
        const Mp4Track& video = m_reader.tracks()[size_t(m_reader.avcTrack())];
        writeNumberProperty("avcprofile", video.avcProfile);
        writeNumberProperty("avclevel", video.avcLevel);
    }
    if (m_reader.audioCodec() == Mp4MovieReader::kAacCodec)
        writeNumberProperty("aacaot", m_reader.tracks()[size_t(m_reader.audioTrack())].aacObjectType);
    writeTrackProperties();
    writeTags();
    writeChapters();
    writeDownloadRates();
    writeTrackInfo();
    // Left out entirely for AMF0, unlike tag pictures, which keep their name with a 0 value.
    if (m_amf3)
        writeSphericalVideo();
    return finishMessage();
}

void ScriptDataWriter::writeCodecIds()
{
    for (const Mp4Track& track : m_reader.tracks()) {
        if (!track.usable() || track.descriptions.empty())
            continue;
        // Only the first sample description speaks for the track, even when it has several;
        // writeTrackInfo lists them all.
        const Mp4SampleDescription& description = track.descriptions.front();
        if (isVideo(description)) {
            writeNumberProperty("width", description.width);
            writeNumberProperty("height", description.height);
            writeStringProperty("videocodecid", fourCCText(description.code));
        } else if (isAudio(description)) {
            writeStringProperty("audiocodecid", fourCCText(description.code));
        }
    }
}

void ScriptDataWriter::writeTrackProperties()
{
    for (const Mp4Track& track : m_reader.tracks()) {
        if (!track.usable() || track.descriptions.empty())
            continue;
        const Mp4SampleDescription& description = track.descriptions.front();
        if (isVideo(description)) {
            // The rate comes from the first run of sample times alone, not an average: scale 30000
            // and delta 1001 give about 29.97. The delta test keeps a zero out of the division.
            if (!track.timeRuns.empty() && track.timeRuns.front().delta > 0)
                writeNumberProperty("videoframerate", double(track.timeScale) / double(track.timeRuns.front().delta));
            if (!track.syncSamples.empty())
                writeSeekPoints(track);
        } else if (isAudio(description)) {
            writeNumberProperty("audiosamplerate", description.sampleRate);
            writeNumberProperty("audiochannels", description.channels);
        }
    }
}

void ScriptDataWriter::writeSeekPoints(const Mp4Track& track)
{
    beginStrictArray("seekpoints", uint32_t(track.syncSamples.size()));
    for (const Mp4SyncSample& sync : track.syncSamples) {
        beginObject({});
        // Rounded to whole milliseconds and then given in seconds: time 1001 at scale 30000 is
        // 33.37 ms and is written as 0.033.
        writeNumberProperty("time", double(std::lrint(double(sync.time) / double(track.timeScale) * 1000.0)) / 1000.0);
        writeNumberProperty("offset", double(sync.offset));
        endObject();
    }
}

void ScriptDataWriter::writeTags()
{
    const std::vector<Mp4Tag>& tags = m_reader.tags();
    if (tags.empty())
        return;
    writeName("tags");
    writeByte(Amf0Marker::kEcmaArray);
    writeUint32(uint32_t(tags.size()));
    for (size_t i = 0; i < tags.size(); ++i) {
        const Mp4Tag& tag = tags[i];
        // The key is the code, plus a hyphen and the language when one is set, so the same tag in
        // two languages gets two keys.
        std::string name = fourCCText(tag.code);
        if (tag.language != 0)
            name += "-" + languageText(tag.language);
        writeName(name);
        switch (tag.type) {
        case Mp4Tag::kInteger:
        case Mp4Tag::kSignedInteger:
            // One value is written as a plain number; any other count, zero included, becomes a
            // strict array.
            if (tag.values.size() == 1) {
                writeNumber(double(tag.values.front()));
            } else {
                beginStrictArray({}, uint32_t(tag.values.size()));
                for (int64_t value : tag.values)
                    writeNumber(double(value));
            }
            break;
        case Mp4Tag::kText:
            writeString(tag.text);
            break;
        case Mp4Tag::kJpeg:
        case Mp4Tag::kPng: {
            // Byte arrays are written only in AMF3 form here. The name is already out, so a 0
            // fills the value's place and keeps the list readable.
            if (!m_amf3) {
                writeNumber(0);
                break;
            }
            // This picture and those of the same kind and code right after it.
            size_t end = i + 1;
            while (end < tags.size() && tags[end].type == tag.type && tags[end].code == tag.code)
                ++end;
            beginStrictArray({}, uint32_t(end - i));
            for (size_t j = i; j < end; ++j)
                writeByteArray(tags[j].picture.data(), tags[j].picture.size());
            break;
        }
        default:
            writeNumber(0);
            break;
        }
    }
    endObject();
}

void ScriptDataWriter::writeChapters()
{
    const std::vector<Mp4Chapter>& chapters = m_reader.chapters();
    if (chapters.empty())
        return;
    beginStrictArray("chapters", uint32_t(chapters.size()));
    for (const Mp4Chapter& chapter : chapters) {
        beginObject({});
        // Chapter starts count in the reader's own time scale, not in that of a track.
        writeNumberProperty("time", double(chapter.start) / double(m_reader.timeScale()));
        writeStringProperty("title", chapter.title);
        endObject();
    }
}

void ScriptDataWriter::writeDownloadRates()
{
    if (!m_reader.hasDownloadRates())
        return;
    const std::vector<Mp4DownloadRate>& rates = m_reader.downloadRates();
    writeName("progressivedownloadinfo");
    writeByte(Amf0Marker::kEcmaArray);
    writeUint32(uint32_t(rates.size()));
    for (size_t i = 0; i < rates.size(); ++i) {
        // The keys are the decimal positions "0", "1" and so on. Each entry closes its own object,
        // and the last endObject closes the array around them.
        beginObject(std::to_string(i));
        writeNumberProperty("rate", rates[i].rate);
        writeNumberProperty("initialdelay", rates[i].initialDelay);
        endObject();
    }
    endObject();
}

void ScriptDataWriter::writeTrackInfo()
{
    const std::vector<Mp4Track>& tracks = m_reader.tracks();
    // Takes every track, usable or not, so positions here match the reader's track list, the same
    // indexing buildImageData uses for "trackid".
    beginStrictArray("trackinfo", uint32_t(tracks.size()));
    for (const Mp4Track& track : tracks) {
        beginObject({});
        // In units of the track's time scale, not seconds; "timescale" beside it allows the
        // conversion.
        writeNumberProperty("length", double(track.duration));
        writeNumberProperty("timescale", track.timeScale);
        if (track.language != 0)
            writeStringProperty("language", languageText(track.language));
        beginStrictArray("sampledescription", uint32_t(track.descriptions.size()));
        for (const Mp4SampleDescription& description : track.descriptions) {
            beginObject({});
            writeStringProperty("sampletype", fourCCText(description.code));
            if (track.timedText)
                writeTimedTextDescription(description);
            endObject();
        }
        endObject();
    }
}

// Adds properties to the description object that writeTrackInfo has open and will close, so the
// early return for an empty font list leaves nothing unbalanced.
void ScriptDataWriter::writeTimedTextDescription(const Mp4SampleDescription& description)
{
    writeNumberProperty("displayflags", description.displayFlags);
    writeNumberProperty("horizontaljustification", description.horizontalJustification);
    writeNumberProperty("verticaljustification", description.verticalJustification);
    writeNumberProperty("backgroundcolor", description.backgroundColor);
    beginObject("defaulttextbox");
    writeNumberProperty("top", description.textBox[0]);
    writeNumberProperty("left", description.textBox[1]);
    writeNumberProperty("bottom", description.textBox[2]);
    writeNumberProperty("right", description.textBox[3]);
    endObject();
    beginObject("defaultstyle");
    writeNumberProperty("startchar", description.styleStartChar);
    writeNumberProperty("endchar", description.styleEndChar);
    writeNumberProperty("fontid", description.styleFontId);
    writeNumberProperty("facestyleflags", description.styleFaceFlags);
    writeNumberProperty("fontsize", description.styleFontSize);
    writeNumberProperty("textcolor", description.styleTextColor);
    endObject();
    if (description.fonts.empty())
        return;
    beginStrictArray("fonttable", uint32_t(description.fonts.size()));
    for (const Mp4Font& font : description.fonts) {
        beginObject({});
        writeNumberProperty("fontid", font.id);
        writeStringProperty("fontname", font.name);
        endObject();
    }
}

void ScriptDataWriter::writeSphericalVideo()
{
    // Gathered first because the strict array needs its count before the first string.
    std::vector<const std::string*> texts;
    for (const Mp4Track& track : m_reader.tracks()) {
        if (track.video && !track.sphericalMetadata.empty())
            texts.push_back(&track.sphericalMetadata);
    }
    if (texts.empty())
        return;
    beginStrictArray("sphericalVideoInfo", uint32_t(texts.size()));
    for (const std::string* text : texts)
        writeString(*text);
}

std::vector<uint8_t> ScriptDataWriter::buildImageData(int32_t track, const uint8_t* image, int64_t length)
{
    if (track < 0 || size_t(track) >= m_reader.tracks().size())
        return {};
    startMessage("onImageData", m_amf3);
    writeNumberProperty("trackid", track);
    // Without AMF3 the message still goes out, with the track id alone. A negative length is
    // treated as an empty picture.
    if (m_amf3) {
        writeName("data");
        writeByteArray(image, size_t(std::max<int64_t>(length, 0)));
    }
    return finishMessage();
}

// Uses the caller's flag and not the member; it decides only the leading 0 byte, since the packet
// itself is an AMF0 string.
std::vector<uint8_t> ScriptDataWriter::buildXMPData(bool amf3)
{
    startMessage("onXMPData", amf3);
    writeStringProperty("data", m_reader.xmp());
    return finishMessage();
}

} // namespace coreplayer
