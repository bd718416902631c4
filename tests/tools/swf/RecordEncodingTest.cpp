// Small encodings worked out by hand from the record layouts (bit fields most
// significant bit first, integers little-endian, the fewest bits that hold the
// values), one row per case.

#include <functional>

#include "tools/swf/MovieBuilder.h"
#include "tools/swf/RecordWriter.h"
#include "tools/swf/SwfTestSupport.h"

namespace swfbuild::test {
namespace {

struct EncodingCase {
    const char* what;
    std::function<Bytes()> encode;
    const char* expected;
};

Bytes record(const std::function<void(RecordSink&)>& write)
{
    RecordSink out;
    write(out);
    return out.take();
}

// The whole first tag of a movie built by `build`, header included.
Bytes firstTag(const std::function<void(MovieBuilder&)>& build)
{
    MovieBuilder builder;
    build(builder);
    return builder.image().bytesOf("tag[0]");
}

ShapeRecord styleChange()
{
    ShapeRecord change = ShapeRecord::change();
    change.moveTo = {{20, 20}};
    change.fill0 = 1;
    change.line = 1;
    return change;
}

const EncodingCase kEncodingCases[] = {
    // nBits 15; 0, 11000, 0, 8000 as SB[15].
    {"frame RECT of a 550x400 movie", [] { return record([](RecordSink& out) { RecordWriter::rect(out, Rect{0, 11000, 0, 8000, {}}); }); },
     "78 00 05 5F 00 00 0F A0 00"},
    // No scale, no rotation, nTranslateBits 8: 100 and 50.
    {"MATRIX with only a translation", [] { return record([](RecordSink& out) { RecordWriter::matrix(out, Matrix::translation(100, 50)); }); },
     "10 C8 64"},
    {"EncodedU32 127", [] { return RecordSink::encodeEncodedU32(127); }, "7F"},
    {"EncodedU32 128", [] { return RecordSink::encodeEncodedU32(128); }, "80 01"},
    {"EncodedU32 0xffffffff", [] { return RecordSink::encodeEncodedU32(0xffffffff); }, "FF FF FF FF 0F"},
    // code 1 << 6 | length 0.
    {"ShowFrame", [] { return firstTag([](MovieBuilder& b) { b.showFrame(); }); }, "40 00"},
    // code 1 << 6 | 0x3f, then the u32 length 0.
    {"ShowFrame forced long", [] { return firstTag([](MovieBuilder& b) { b.showFrame().longForm = true; }); },
     "7F 00 00 00 00 00"},
    // add 0, mult 1, nBits 10; 256, 128, 0.
    {"CXFORM, multipliers only",
     [] {
         return record([](RecordSink& out) { RecordWriter::colorTransform(out, ColorTransform{{{256, 128, 0, 0}}, {}, {}}, false); });
     },
     "69 00 20 00 00"},
    // add 1, mult 0, nBits 9; 10, -10, 0, 255.
    {"CXFORMWITHALPHA, offsets only",
     [] {
         return record([](RecordSink& out) { RecordWriter::colorTransform(out, ColorTransform{{}, {{10, -10, 0, 255}}, {}}, true); });
     },
     "A4 15 F6 00 3F C0"},
    // change: 0, flags 01011, move bits 6, 20, 20, fill0 1, line 1;
    // vertical line: 1 1, NumBits-2 6, general 0, vertical 1, 100 in 8 bits;
    // curve: 1 0, NumBits-2 3, 10 10 10 -10 in 5 bits; end: 000000.
    {"shape records: a style change, a vertical line and a curve",
     [] {
         const ShapeRecord records[] = {styleChange(), ShapeRecord::straight(0, 100),
                                        ShapeRecord::curve(10, 10, 10, -10),
                                        ShapeRecord{}};
         return record([&](RecordSink& out) { RecordWriter::shapeRecords(out, records, 1, 1, ShapeForm{}); });
     },
     "2C CA 29 EC B2 46 A5 2A C0 00"},
    // code 26 << 6 | 9; flags 0x62 (character, name, clip depth), depth 2,
    // id 1, "a", clip depth 3.
    {"PlaceObject2 with a name and a clip depth",
     [] {
         return firstTag([](MovieBuilder& b) { b.placeObject(PlaceObject{.depth = 2, .id = 1, .name = "a", .clipDepth = 3}); });
     },
     "89 06 62 02 00 01 00 61 00 03 00"},
    // width 20; flags: miter join 0x20; miter factor 3.0; RGBA.
    {"LINESTYLE2 with a miter join",
     [] {
         const LineStyle line{.width = 20, .color = {255, 0, 0, 255}, .flags = line_flags::kJoinMiter, .miter = 0x300, .fill = {}};
         return record([&](RecordSink& out) { RecordWriter::lineStyle(out, line, ShapeForm{.alpha = true, .lineStyle2 = true}); });
     },
     "14 00 20 00 00 03 FF 00 00 FF"},
    // code 14 << 6 | 9; id 1, format 0x3E (uncompressed little-endian,
    // 44 kHz, 16-bit, mono), 44100 samples, then two data bytes.
    {"DefineSound head",
     [] {
         return firstTag([](MovieBuilder& b) {
             b.defineSound(DefineSound{.id = 1, .format = 0x3E, .sampleCount = 44100, .data = {0x12, 0x34}});
         });
     },
     "89 03 01 00 3E 44 AC 00 00 12 34"},
    // count 1; id 0, "Main".
    {"SymbolClass body", [] { return MovieBuilder().symbolClass({{0, "Main"}}).body; }, "01 00 00 00 4D 61 69 6E 00"},
};

TEST(RecordEncodingTest, SmallEncodingsMatchTheHandWorkedBytes)
{
    for (const EncodingCase& c : kEncodingCases)
        EXPECT_EQ(c.encode(), hexBytes(c.expected)) << c.what;
}

}
}
