/*
 * Encodes the bitmap, sound and video tags of the builder. Lossless bitmaps are converted from
 * ARGB pixels into the row format of the tag and compressed here, while JPEG, sound and video data
 * arrive encoded and are only framed with their fields. A streaming sound is the one case that
 * keeps state: its blocks are stored and later handed out by showFrame.
 */
#include "tools/swf/MovieBuilder.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "tools/swf/MovieCompressor.h"
#include "tools/swf/RecordWriter.h"
#include "tools/swf/TagDraft.h"

namespace swfbuild {

using namespace tag_codes;

namespace {

// Formats up to kFormatPalette take the palette path, kFormat16 packs two bytes per pixel, and any
// other value gives four.
constexpr uint8_t kFormatPalette = 3, kFormat16 = 4;
// Compared with the upper four bits of a sound format byte, so 0x2f counts as MP3 as well: 0x2f &
// 0xf0 = 0x20.
constexpr uint8_t kMp3 = 0x20;

// Rounds up to a multiple of 4: 5 becomes 8, while 8 and 0 stay.
size_t paddedRow(size_t bytes)
{
    return (bytes + 3) & ~size_t{3};
}

uint8_t channel(uint32_t argb, int shift)
{
    return static_cast<uint8_t>(argb >> shift);
}

// Lays out the palette, then one index byte per pixel, and sets colors to the number of entries.
// Colours are numbered as they first appear and compared with their alpha, so two pixels differing
// in alpha alone take two entries.
std::vector<uint8_t> paletteData(const DefineBitsLossless& bitmap, size_t& colors)
{
    std::map<uint32_t, uint8_t> index;
    std::vector<uint32_t> palette;
    for (uint32_t argb : bitmap.pixels.argb) {
        if (index.contains(argb))
            continue;
        // Checked before adding, so 256 colours pass and the next new one throws; the largest
        // index, 255, still fits a byte.
        if (palette.size() == 256)
            throw std::invalid_argument("a palette bitmap holds at most 256 colours");
        index[argb] = static_cast<uint8_t>(palette.size());
        palette.push_back(argb);
    }
    colors = palette.size();
    std::vector<uint8_t> data;
    for (uint32_t argb : palette) {
        data.insert(data.end(), {channel(argb, 16), channel(argb, 8), channel(argb, 0)});
        // Alpha comes last in a palette entry, but first in the four-byte pixels of directData.
        if (bitmap.version == 2)
            data.push_back(channel(argb, 24));
    }
    const size_t width = bitmap.pixels.width;
    for (size_t y = 0; y < bitmap.pixels.height; ++y) {
        for (size_t x = 0; x < width; ++x)
            data.push_back(index[bitmap.pixels.argb[y * width + x]]);
        // Rows are filled up with zeros to a multiple of 4 bytes; a width of 5 adds 3.
        data.resize(data.size() + paddedRow(width) - width);
    }
    return data;
}

std::vector<uint8_t> directData(const DefineBitsLossless& bitmap)
{
    std::vector<uint8_t> data;
    const size_t width = bitmap.pixels.width;
    for (size_t y = 0; y < bitmap.pixels.height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const uint32_t argb = bitmap.pixels.argb[y * width + x];
            if (bitmap.format == kFormat16) {
                // Keeps the top five bits of each channel and leaves the highest bit 0, high byte
                // first. Red 0xff, green 0x80 and blue 0 give 31 << 10 | 16 << 5 = 0x7e00, written
                // as 7e 00.
                const uint16_t word = static_cast<uint16_t>(((channel(argb, 16) >> 3) << 10) | ((channel(argb, 8) >> 3) << 5)
                                                            | (channel(argb, 0) >> 3));
                data.insert(data.end(), {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
            } else {
                data.insert(data.end(), {bitmap.version == 2 ? channel(argb, 24) : uint8_t{0}, channel(argb, 16),
                                         channel(argb, 8), channel(argb, 0)});
            }
        }
        // Only two-byte pixels can leave a row uneven: a width of 3 takes 6 bytes and gets 2 more.
        if (bitmap.format == kFormat16)
            data.resize(data.size() + paddedRow(width * 2) - width * 2);
    }
    return data;
}

}

Tag& MovieBuilder::defineBitsLossless(const DefineBitsLossless& bitmap)
{
    // The row loops index argb by width and height, so a shorter list would be read past its end.
    if (bitmap.pixels.argb.size() != size_t{bitmap.pixels.width} * bitmap.pixels.height)
        throw std::invalid_argument("the pixels do not fill the bitmap's size");
    TagDraft draft;
    draft.u16("id", bitmap.id);
    draft.u8("format", bitmap.format);
    draft.u16("width", bitmap.pixels.width);
    draft.u16("height", bitmap.pixels.height);
    std::vector<uint8_t> data;
    if (bitmap.format <= kFormatPalette) {
        size_t colors = 0;
        data = paletteData(bitmap, colors);
        // Stored as the number of colours less one, so that 256 fits a byte as 255; an empty
        // bitmap gives 0. A given size changes this byte only, not the palette written.
        draft.u8("color_table_size", bitmap.colorTableSize.value_or(static_cast<uint8_t>(colors > 0 ? colors - 1 : 0)));
    } else {
        data = directData(bitmap);
    }
    // Palette and pixels are compressed together as one stream.
    draft.bytes("data", MovieCompressor::deflate(data));
    return add(bitmap.version == 2 ? kDefineBitsLossless2 : kDefineBitsLossless, labelOf("bitmap", bitmap.id), draft.out,
               std::move(draft.layout));
}

Tag& MovieBuilder::defineBitsJpeg(const DefineBitsJpeg& bitmap)
{
    TagDraft draft;
    draft.u16("id", bitmap.id);
    if (bitmap.version >= 3) {
        // The offset spans the deblocking word too: the bitmap decoder reads
        // it inside the image part.
        const size_t covered = bitmap.image.size() + (bitmap.version == 4 ? 2 : 0);
        draft.u32("alpha_offset", bitmap.alphaOffset.value_or(static_cast<uint32_t>(covered)));
    }
    if (bitmap.version == 4)
        draft.u16("deblocking", bitmap.deblocking);
    draft.bytes("image", bitmap.image);
    if (bitmap.version >= 3)
        draft.bytes("alpha", bitmap.alpha);
    // Slot 0 only makes the index equal the version; the clamp sends anything below 1 to
    // DefineBits.
    const uint16_t codes[] = {kDefineBits, kDefineBits, kDefineBitsJpeg2, kDefineBitsJpeg3, kDefineBitsJpeg4};
    return add(codes[std::clamp(bitmap.version, 1, 4)], labelOf("bitmap", bitmap.id), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::jpegTables(std::vector<uint8_t> tables)
{
    TagDraft draft;
    draft.bytes("tables", tables);
    return add(kJpegTables, {}, draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::defineSound(const DefineSound& sound)
{
    TagDraft draft;
    draft.u16("id", sound.id);
    draft.u8("format", sound.format);
    draft.u32("sample_count", sound.sampleCount);
    // MP3 data needs the seek field, so it is written as 0 when none is given. For other formats
    // it appears only if set.
    if (sound.seekSamples || (sound.format & 0xf0) == kMp3)
        draft.u16("seek", sound.seekSamples.value_or(0));
    draft.bytes("data", sound.data);
    return add(sound.loadedSound ? kLoadedSound : kDefineSound, labelOf("sound", sound.id), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::soundStreamHead(const SoundStreamHead& head)
{
    TagDraft draft;
    draft.u8("playback", head.playback);
    draft.u8("format", head.format);
    draft.u16("samples", head.samplesPerBlock);
    // As in defineSound, MP3 brings the field in. The value is signed and written as its 16-bit
    // pattern, so -1 becomes ffff.
    if (head.latencySeek || (head.format & 0xf0) == kMp3)
        draft.u16("latency_seek", static_cast<uint16_t>(head.latencySeek.value_or(0)));
    return add(head.version == 2 ? kSoundStreamHead2 : kSoundStreamHead, {}, draft.out, std::move(draft.layout));
}

// The caller decides on the MP3 fields; they are not checked against the format in the stream
// head.
Tag& MovieBuilder::soundStreamBlock(std::span<const uint8_t> data, std::optional<std::pair<uint16_t, int16_t>> mp3)
{
    TagDraft draft;
    if (mp3) {
        draft.u16("samples", mp3->first);
        draft.u16("seek", static_cast<uint16_t>(mp3->second));
    }
    draft.bytes("data", data);
    return add(kSoundStreamBlock, {}, draft.out, std::move(draft.layout));
}

// Only one stream is pending at a time: a second call drops the blocks the first has left. The
// depth is recorded so that showFrame hands out blocks only at the same sprite depth, starting
// with the first ShowFrame after this call.
Tag& MovieBuilder::streamSound(const SoundStreamHead& head, std::vector<StreamBlock> blocks)
{
    m_pendingBlocks = std::move(blocks);
    m_nextBlock = 0;
    m_streamDepth = m_openSprites.size();
    return soundStreamHead(head);
}

Tag& MovieBuilder::startSound(uint16_t id, const SoundInfo& info)
{
    TagDraft draft;
    draft.u16("id", id);
    draft.field("info", [&] { RecordWriter::soundInfo(draft.out, info); });
    return add(tag_codes::kStartSound, {}, draft.out, std::move(draft.layout));
}

// Names the sound by class instead of by character id.
Tag& MovieBuilder::startSound2(std::string_view className, const SoundInfo& info)
{
    TagDraft draft;
    draft.string("class", className);
    draft.field("info", [&] { RecordWriter::soundInfo(draft.out, info); });
    return add(kStartSound2, {}, draft.out, std::move(draft.layout));
}

// The frame count is written as given, not counted from the videoFrame calls, which refer to this
// stream by its id.
Tag& MovieBuilder::defineVideoStream(uint16_t id, uint16_t frames, uint16_t width, uint16_t height, uint8_t flags, uint8_t codec)
{
    TagDraft draft;
    draft.u16("id", id);
    draft.u16("frame_count", frames);
    draft.u16("width", width);
    draft.u16("height", height);
    draft.u8("flags", flags);
    draft.u8("codec", codec);
    return add(kDefineVideoStream, labelOf("video", id), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::videoFrame(uint16_t streamId, uint16_t frame, std::span<const uint8_t> data)
{
    TagDraft draft;
    draft.u16("id", streamId);
    draft.u16("frame", frame);
    draft.bytes("data", data);
    return add(kVideoFrame, {}, draft.out, std::move(draft.layout));
}

}
