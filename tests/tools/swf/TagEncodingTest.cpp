// Tag bodies beyond the basic records, worked out by hand from the tag
// layouts: the offsets the writer computes (morph end edges, font offset and
// code tables, button action offsets, JPEG alpha offsets), filter records,
// SOUNDINFO, text records and EncodedU32 lists. One row per case.

#include <functional>

#include "tools/abc/AbcWriter.h"
#include "tools/abc/DeclAssembler.h"
#include "tools/abc/DeclParser.h"
#include "tools/swf/MovieBuilder.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "tools/swf/PngFile.h"
#include "tools/swf/SwfTestSupport.h"

namespace swfbuild::test {
namespace {

struct TagCase {
    const char* what;
    std::function<Tag(MovieBuilder&)> build;
    const char* body;
};

ShapeRecord changeWith(std::optional<uint32_t> fill0, std::optional<uint32_t> fill1, bool moveToOrigin)
{
    ShapeRecord change = ShapeRecord::change();
    change.fill0 = fill0;
    change.fill1 = fill1;
    if (moveToOrigin)
        change.moveTo = {{0, 0}};
    return change;
}

Filter dropShadow()
{
    Filter filter;
    filter.id = 0;
    filter.color = {0, 0, 0, 255};
    filter.angle = 51472;  // 0.785398 rad
    filter.distance = 0x40000;
    filter.passes = 1;
    return filter;
}

const TagCase kTagCases[] = {
    // id; two empty RECTs; offset 16 = fill count, one solid morph fill (type,
    // two RGBA), line count, start edges (index bits, 4 bytes of records);
    // start edges: fill bits 1, change with fill0 1, horizontal edge of 10 in
    // 5 bits, end; end edges: a horizontal edge of 20 in 6 bits, end.
    {"DefineMorphShape end-edge offset",
     [](MovieBuilder& b) {
         DefineMorphShape morph;
         morph.id = 1;
         morph.fills.push_back(MorphFillStyle{FillStyle{.color = {255, 0, 0, 255}}, FillStyle{.color = {0, 0, 255, 255}}});
         morph.start.records = {changeWith(1, std::nullopt, false), ShapeRecord::straight(10, 0)};
         morph.end.records = {ShapeRecord::straight(20, 0)};
         return b.defineMorphShape(morph);
     },
     "01 00 00 00 10 00 00 00 01 00 FF 00 00 FF 00 00 FF FF 00 10 0B 98 A0 00 10 D0 50 00"},
    // id, flags 0, language 1, name "F", one glyph, offsets 4 (glyph) and 10
    // (code table); glyph: fill bits 1, change with move to (0, 0) in 0 bits
    // and fill1 1, horizontal edge of 100 in 8 bits, end; code 'A'.
    {"DefineFont2 offset and code tables",
     [](MovieBuilder& b) {
         DefineFont2 font;
         font.id = 1;
         font.name = "F";
         Shape glyph;
         glyph.records = {changeWith(std::nullopt, 1, true), ShapeRecord::straight(100, 0)};
         font.glyphs = {glyph};
         font.codes = {'A'};
         return b.defineFont2(font);
     },
     "01 00 00 01 01 46 01 00 04 00 0A 00 10 14 1D 86 40 00 41"},
    // The same font with wide offsets and codes: flags 0x0C, 32-bit offsets
    // 8 and 14, a 16-bit code.
    {"DefineFont2 with wide offsets and codes",
     [](MovieBuilder& b) {
         DefineFont2 font;
         font.id = 1;
         font.name = "F";
         Shape glyph;
         glyph.records = {changeWith(std::nullopt, 1, true), ShapeRecord::straight(100, 0)};
         font.glyphs = {glyph};
         font.codes = {0x263A};
         font.wideOffsets = true;
         return b.defineFont2(font);
     },
     "01 00 0C 01 01 46 01 00 08 00 00 00 0E 00 00 00 10 14 1D 86 40 00 3A 26"},
    // id, no menu flag, action offset 10 (itself, the 7-byte record, the end
    // byte); record: states 0x0F, id 2, depth 1, empty MATRIX, empty
    // CXFORMWITHALPHA; end; the last condition: size 0, key 8, actions.
    {"DefineButton2 action offset",
     [](MovieBuilder& b) {
         DefineButton button;
         button.id = 1;
         ButtonRecord record;
         record.id = 2;
         button.records = {record};
         button.conditions = {ButtonCondAction{8, {0x00}}};
         return b.defineButton(button);
     },
     "01 00 00 0A 00 0F 02 00 01 00 00 00 00 00 00 08 00 00"},
    // The alpha offset is the image's length.
    {"DefineBitsJPEG3 alpha offset",
     [](MovieBuilder& b) {
         return b.defineBitsJpeg(DefineBitsJpeg{.id = 1, .version = 3, .image = {0xFF, 0xD8, 0xFF, 0xD9}, .alpha = {0xAA, 0xBB}});
     },
     "01 00 04 00 00 00 FF D8 FF D9 AA BB"},
    // The offset covers the deblocking word too, as the bitmap decoder reads it.
    {"DefineBitsJPEG4 alpha offset and deblocking",
     [](MovieBuilder& b) {
         return b.defineBitsJpeg(
             DefineBitsJpeg{.id = 1, .version = 4, .image = {0xFF, 0xD8, 0xFF, 0xD9}, .alpha = {0xAA, 0xBB}, .deblocking = 256});
     },
     "01 00 06 00 00 00 00 01 FF D8 FF D9 AA BB"},
    // flags 0x2A00 (class, blend, visible), depth 1, "C", blend 3, visible 1.
    {"PlaceObject3 with a class name, blend and visibility",
     [](MovieBuilder& b) {
         PlaceObject place;
         place.version = 3;
         place.className = "C";
         place.blend = 3;
         place.visible = 1;
         return b.placeObject(place);
     },
     "00 2A 01 00 43 00 03 01"},
    // flags 0x0100 (filters), depth 1, count 1: drop shadow: RGBA, blur 4.0 and
    // 4.0, angle 0.785398, distance 4.0 (16.16), strength 1.0 (8.8), then
    // inner 0, knockout 0, composite 1, passes 1.
    {"PlaceObject3 with a drop shadow filter",
     [](MovieBuilder& b) {
         PlaceObject place;
         place.version = 3;
         place.filters = std::vector<Filter>{dropShadow()};
         return b.placeObject(place);
     },
     "00 01 01 00 01 00 00 00 00 FF 00 00 04 00 00 00 04 00 10 C9 00 00 00 00 04 00 00 01 21"},
    // blur 2.0 and 2.0, then passes 3 in the top 5 bits.
    {"blur filter",
     [](MovieBuilder& b) {
         Filter blur;
         blur.id = 1;
         blur.blurX = blur.blurY = 0x20000;
         blur.passes = 3;
         PlaceObject place;
         place.version = 3;
         place.depth = 2;
         place.filters = std::vector<Filter>{blur};
         return b.placeObject(place);
     },
     "00 01 02 00 01 01 00 00 02 00 00 00 02 00 18"},
    // id; flags 0x0C (envelope, loops), loops 2, one point: 0, 0x8000, 0x8000.
    {"StartSound with loops and an envelope",
     [](MovieBuilder& b) {
         SoundInfo info;
         info.loops = 2;
         info.envelope = std::vector<SoundEnvelopePoint>{{0, 0x8000, 0x8000}};
         return b.startSound(3, info);
     },
     "03 00 0C 02 00 01 00 00 00 00 00 80 00 80"},
    // id, empty bounds, flags 0x0089 (has text, read-only, has font), font 2,
    // height 240, variable "v", text "Hi".
    {"DefineEditText",
     [](MovieBuilder& b) {
         DefineEditText text;
         text.id = 1;
         text.flags = 0x0008;
         text.fontId = 2;
         text.height = 240;
         text.variable = "v";
         text.text = "Hi";
         return b.defineEditText(text);
     },
     "01 00 00 89 00 02 00 F0 00 76 00 48 69 00"},
    // id, empty bounds, empty matrix, glyph bits 2, advance bits 8; record:
    // flags 0x88 (type, font), font 2, height 240, 2 glyphs: (1, 100),
    // (3, -100); end.
    {"DefineText glyph and advance bits",
     [](MovieBuilder& b) {
         DefineText text;
         text.id = 1;
         TextRecord record;
         record.fontId = 2;
         record.height = 240;
         record.glyphs = {{1, 100}, {3, -100}};
         text.records = {record};
         return b.defineText(text);
     },
     "01 00 00 00 02 08 88 02 00 F0 00 02 59 39 C0 00"},
    // one scene (0, "A"), one label (200 as EncodedU32 C8 01, "b").
    {"DefineSceneAndFrameLabelData",
     [](MovieBuilder& b) { return b.sceneAndFrameLabels(SceneLabels{{{0, "A"}}, {{200, "b"}}}); }, "01 00 41 00 01 C8 01 62 00"},
    // id, four entries: 0; 3 with flags 0x10; 0; 0.
    {"DefineButtonSound",
     [](MovieBuilder& b) {
         SoundInfo once;
         once.noMultiple = true;
         return b.defineButtonSound(1, {{{0, {}}, {3, once}, {0, {}}, {0, {}}}});
     },
     "01 00 00 00 03 00 10 00 00 00 00"},
    // id, csm hint 1 in the top bits; one glyph: 2 zones, mask 3.
    {"DefineFontAlignZones",
     [](MovieBuilder& b) { return b.defineFontAlignZones(1, 1, {AlignZone{{{0x0000, 0x3C00}, {0x1000, 0x2000}}, 3}}); },
     "01 00 40 02 00 00 00 3C 00 10 00 20 03"},
    // url, reserved 1 0, count 1, id 7, "n".
    {"ImportAssets2",
     [](MovieBuilder& b) { return b.importAssets(2, "a.swf", {{7, "n"}}); }, "61 2E 73 77 66 00 01 00 01 00 07 00 6E 00"},
};

TEST(TagEncodingTest, TagBodiesMatchTheHandWorkedBytes)
{
    for (const TagCase& c : kTagCases) {
        MovieBuilder builder;
        EXPECT_EQ(c.build(builder).body, hexBytes(c.body)) << c.what;
    }
}

// Python's zlib inflates the pixel data of lossless bitmaps.
Bytes inflated(const Bytes& data)
{
    const std::string path = tempPath(".zlib");
    writeFile(path, data);
    Bytes out = runCommand("/usr/bin/python3 -c \"import sys, zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1], 'rb').read()))\" " + path);
    std::remove(path.c_str());
    return out;
}

struct LosslessCase {
    const char* what;
    DefineBitsLossless bitmap;
    const char* head;  // after the id: format, width, height, colour table size
    const char* data;
};

Pixels row(std::vector<uint32_t> argb)
{
    Pixels pixels;
    pixels.width = static_cast<uint16_t>(argb.size());
    pixels.height = 1;
    pixels.argb = std::move(argb);
    return pixels;
}

TEST(TagEncodingTest, LosslessPixelsInflateToTheHandWorkedRows)
{
    const LosslessCase cases[] = {
        // alpha, red, green, blue per pixel, unpadded.
        {"format 5 with alpha", {.id = 1, .version = 2, .format = 5, .pixels = row({0x80FF0000, 0xFF00FF00})}, "05 02 00 01 00",
         "80 FF 00 00 FF 00 FF 00"},
        // a reserved 0 byte in place of alpha.
        {"format 5 without alpha", {.id = 1, .version = 1, .format = 5, .pixels = row({0x80FF0000})}, "05 01 00 01 00", "00 FF 00 00"},
        // two RGB palette entries, then the row of indices padded to 4 bytes.
        {"format 3", {.id = 1, .version = 1, .format = 3, .pixels = row({0xFFFF0000, 0xFF0000FF, 0xFFFF0000})}, "03 03 00 01 00 01",
         "FF 00 00 00 00 FF 00 01 00 00"},
        // RGBA palette entries.
        {"format 3 with alpha", {.id = 1, .version = 2, .format = 3, .pixels = row({0x80102030})}, "03 01 00 01 00 00",
         "10 20 30 80 00 00 00 00"},
        // 0 11111 00000 00000 big-endian, padded to 4 bytes.
        {"format 4", {.id = 1, .version = 1, .format = 4, .pixels = row({0xFFFF0000})}, "04 01 00 01 00", "7C 00 00 00"},
    };
    for (const LosslessCase& c : cases) {
        MovieBuilder builder;
        builder.defineBitsLossless(c.bitmap);
        const MovieImage image = builder.image();
        const Span id = image.span("bitmap(1).id");
        const Span data = image.span("bitmap(1).data");
        EXPECT_EQ(slice(image.bytes(), id.end(), data.offset - id.end()), hexBytes(c.head)) << c.what;
        EXPECT_EQ(inflated(image.bytesOf("bitmap(1).data")), hexBytes(c.data)) << c.what;
    }
}

TEST(TagEncodingTest, PngPixelsAreReadWithLibpng)
{
    // Python writes a 2x2 RGBA PNG of known pixels.
    const std::string path = tempPath(".png");
    runCommand("/usr/bin/python3 -c \"import sys, zlib, struct\n"
               "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
               "rows = b'\\x00\\xff\\x00\\x00\\xff\\x00\\xff\\x00\\x80' + b'\\x00\\x00\\x00\\xff\\x40\\x10\\x20\\x30\\x00'\n"
               "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 2, 2, 8, 6, 0, 0, 0)) + "
               "chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')\n"
               "open(sys.argv[1], 'wb').write(png)\" " + path);
    const Pixels pixels = PngFile::read(path);
    std::remove(path.c_str());
    EXPECT_EQ(pixels.width, 2);
    EXPECT_EQ(pixels.height, 2);
    EXPECT_EQ(pixels.argb, (std::vector<uint32_t>{0xFFFF0000, 0x8000FF00, 0x400000FF, 0x00102030}));
}

TEST(TagEncodingTest, DoAbcCarriesTheStubOfTheAssembledBlock)
{
    const std::string folder = SWF_TEST_DESCRIPTIONS;
    const MovieImage image = MovieWriter::writeImage(
        MovieDescription::build("t.swfd", "abc lazy name \"m\" decl \"Main.decl\"\n", folder).movie);
    const Bytes body = image.bytesOf("tag[0].body");
    ASSERT_EQ(body.size(), 4u + 2u + 24u);
    EXPECT_EQ(image.bytesOf("tag[0].header"), hexBytes("9E 14")) << "DoABC2, 30 bytes";
    EXPECT_EQ(slice(body, 0, 10), hexBytes("01 00 00 00 6D 00 00 00 00 00")) << "lazy, \"m\", stub version 0";
    // The identity is the SHA-1 of the block the assembler makes of the file,
    // as Python's hashlib computes it.
    const std::string declPath = folder + "/Main.decl";
    const Bytes declBytes = readFile(declPath);
    const std::string text(declBytes.begin(), declBytes.end());
    const Bytes block = abcasm::AbcWriter::write(abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse(declPath, text)}).block);
    const std::string blockPath = tempPath(".abc");
    writeFile(blockPath, block);
    const Bytes digest = runCommand("/usr/bin/python3 -c \"import sys, hashlib; sys.stdout.buffer.write(hashlib.sha1(open(sys.argv[1], 'rb').read()).digest())\" " + blockPath);
    std::remove(blockPath.c_str());
    EXPECT_EQ(slice(body, 10), digest);
}

}
}
