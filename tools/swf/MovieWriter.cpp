#include "tools/swf/MovieWriter.h"

#include <algorithm>

#include "tools/swf/MovieCompressor.h"
#include "tools/swf/RecordWriter.h"

namespace swfbuild {

namespace {

constexpr size_t kFileHeaderLength = 8;
constexpr uint32_t kShortLengthLimit = 0x3f;

const char* signatureOf(Compression compression)
{
    switch (compression) {
    case Compression::Zlib:
        return "CWS";
    case Compression::Lzma:
        return "ZWS";
    case Compression::None:
        break;
    }
    return "FWS";
}

uint16_t framesOf(const std::vector<Tag>& tags)
{
    return static_cast<uint16_t>(std::count_if(tags.begin(), tags.end(), [](const Tag& tag) { return tag.code == tag_codes::kShowFrame; }));
}

void noteField(RecordSink& out, const char* name, size_t start)
{
    out.note(name, start);
}

}

MovieImage MovieWriter::writeImage(const Movie& movie)
{
    MovieLayout layout;
    RecordSink out(&layout);
    writeHeader(out, movie);
    for (size_t i = 0; i < movie.tags.size(); ++i)
        writeTag(out, movie.tags[i], indexed("tag", i));
    std::vector<uint8_t> bytes = out.take();
    if (!movie.header.fileLength) {
        const auto length = static_cast<uint32_t>(bytes.size());
        for (size_t i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    }
    return MovieImage(std::move(bytes), std::move(layout));
}

void MovieWriter::writeHeader(RecordSink& out, const Movie& movie)
{
    const MovieHeader& header = movie.header;
    RecordSink::Element element(out, "header");
    size_t start = out.position();
    const std::string signature = header.signature.value_or(signatureOf(header.compression));
    for (size_t i = 0; i < 3; ++i)
        out.u8(i < signature.size() ? static_cast<uint8_t>(signature[i]) : 0);
    noteField(out, "signature", start);
    start = out.position();
    out.u8(header.version);
    noteField(out, "version", start);
    start = out.position();
    out.u32(header.fileLength.value_or(0));
    noteField(out, "length", start);
    {
        RecordSink::Element rect(out, "rect");
        RecordWriter::rect(out, header.frame);
    }
    start = out.position();
    out.u16(header.rate);
    noteField(out, "rate", start);
    start = out.position();
    out.u16(header.frameCount.value_or(framesOf(movie.tags)));
    noteField(out, "frame_count", start);
}

void MovieWriter::writeTag(RecordSink& out, const Tag& tag, const std::string& name)
{
    MovieLayout children;
    RecordSink childSink(&children);
    for (size_t i = 0; i < tag.children.size(); ++i)
        writeTag(childSink, tag.children[i], indexed("tag", i));
    const std::vector<uint8_t>& childBytes = childSink.data();

    const size_t tagStart = out.position();
    const uint32_t bodyLength = static_cast<uint32_t>(tag.body.size() + childBytes.size());
    const uint32_t length = tag.length.value_or(bodyLength);
    const bool longForm = tag.longForm || length >= kShortLengthLimit;
    size_t lengthStart = out.position();
    if (longForm) {
        out.u16(static_cast<uint16_t>((tag.code << 6) | kShortLengthLimit));
        lengthStart = out.position();
        out.u32(length);
    } else {
        out.u16(static_cast<uint16_t>((tag.code << 6) | length));
    }
    const size_t bodyStart = out.position();
    out.bytes(tag.body);
    out.bytes(childBytes);

    MovieLayout* layout = out.layout();
    if (!layout)
        return;
    MovieLayout own;
    own.record("header", Span{tagStart, bodyStart - tagStart});
    own.record("length", Span{lengthStart, bodyStart - lengthStart});
    own.record("body", Span{bodyStart, out.size() - bodyStart});
    own.merge(tag.bodyLayout, "", bodyStart);
    own.merge(children, "", bodyStart + tag.body.size());
    const Span whole{tagStart, out.size() - tagStart};
    const std::string qualified = out.qualified(name);
    layout->record(qualified, whole);
    for (const auto& [field, span] : own.spans())
        layout->record(qualified + (field.starts_with(".") ? field : "." + field), span);
    if (!tag.label.empty() && !layout->has(tag.label)) {
        layout->record(tag.label, whole);
        for (const auto& [field, span] : own.spans())
            layout->record(tag.label + (field.starts_with(".") ? field : "." + field), span);
    }
}

MovieImage MovieWriter::pack(const MovieImage& image, Compression compression)
{
    if (compression == Compression::None)
        return image;
    const std::vector<uint8_t>& bytes = image.bytes();
    const size_t headerLength = std::min(bytes.size(), kFileHeaderLength);
    const std::span<const uint8_t> body(bytes.data() + headerLength, bytes.size() - headerLength);
    MovieLayout layout;
    RecordSink out(&layout);
    out.bytes(std::span<const uint8_t>(bytes.data(), headerLength));
    layout.record("header", Span{0, headerLength});
    layout.record("header.signature", Span{0, std::min<size_t>(headerLength, 3)});
    if (headerLength > 3)
        layout.record("header.version", Span{3, 1});
    if (headerLength == kFileHeaderLength)
        layout.record("header.length", Span{4, 4});
    if (compression == Compression::Zlib) {
        const size_t start = out.position();
        out.bytes(MovieCompressor::deflate(body));
        out.note("zlib", start);
    } else {
        const LzmaData lzma = MovieCompressor::lzma(body);
        size_t start = out.position();
        out.u32(static_cast<uint32_t>(lzma.data.size()));
        out.note("lzma.compressed_length", start);
        start = out.position();
        out.bytes(lzma.properties);
        out.note("lzma.properties", start);
        start = out.position();
        out.bytes(lzma.data);
        out.note("lzma.data", start);
    }
    return MovieImage(out.take(), std::move(layout));
}

std::vector<uint8_t> MovieWriter::write(const Movie& movie)
{
    return pack(writeImage(movie), movie.header.compression).bytes();
}

}
