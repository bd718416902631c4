// Edits of written movies by element name: later elements move and keep their
// names, cut elements are forgotten, unknown names are refused by name.

#include "tools/swf/MovieBuilder.h"
#include "tools/swf/MovieWriter.h"
#include "tools/swf/SwfTestSupport.h"

namespace swfbuild::test {
namespace {

// Writes three tags: the shape is tag 0, the placement tag 1 and ShowFrame tag 2, with no End. The
// placement has depth 2 and character 3, so a label that used the id in place of the depth would
// not be found.
MovieImage shapeAndPlacement()
{
    MovieBuilder builder;
    DefineShape define;
    define.id = 3;
    define.version = 3;
    define.bounds = Rect{0, 200, 0, 200, {}};
    define.shape.styles.fills.push_back(FillStyle{});
    FillStyle linear;
    linear.type = 0x10;
    linear.stops = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
    define.shape.styles.fills.push_back(linear);
    builder.defineShape(define);
    PlaceObject place;
    place.depth = 2;
    place.id = 3;
    place.matrix = Matrix::translation(100, 50);
    builder.placeObject(place);
    builder.showFrame();
    return builder.image();
}

TEST(MovieImageTest, ElementsAreNamedByIndexAndByLabel)
{
    const MovieImage image = shapeAndPlacement();
    EXPECT_EQ(image.span("shape(3)").offset, image.span("tag[0]").offset);
    EXPECT_EQ(image.bytesOf("shape(3).fill[2].type"), hexBytes("10"));
    // Indexed from 1, this is the default FillStyle, which is opaque black. The linear gradient is
    // fill 2.
    EXPECT_EQ(image.bytesOf("tag[0].fill[1].color"), hexBytes("00 00 00 FF"));
    EXPECT_EQ(image.bytesOf("place(2).matrix"), hexBytes("10 C8 64"));
    EXPECT_EQ(image.bytesOf("tag[2]"), hexBytes("40 00"));
}

TEST(MovieImageTest, EditsMoveLaterElementsAndKeepTheirNames)
{
    MovieImage image = shapeAndPlacement();
    const Span before = image.span("place(2).matrix");
    // Three bytes go in ahead of the placement, and one type byte in the shape becomes two, so the
    // matrix moves by 3 + 1 = 4.
    image.insertBefore("tag[1]", {1, 2, 3}).replace("shape(3).fill[2].type", {0x12, 0x12});
    EXPECT_EQ(image.span("place(2).matrix").offset, before.offset + 4);
    EXPECT_EQ(image.bytesOf("place(2).matrix"), hexBytes("10 C8 64"));
    EXPECT_EQ(image.bytesOf("shape(3).fill[2].type"), hexBytes("12 12"));
    // Patching changes bytes and not names: the placement is still place(2) after its depth
    // becomes 7. All three values are stored low byte first.
    image.patchByte("place(2).depth", 7).patchU16("tag[1].id", 0x0102).patchU32("header.length", 0x01020304);
    EXPECT_EQ(image.bytesOf("place(2).depth"), hexBytes("07 00"));
    EXPECT_EQ(image.bytesOf("tag[1].id"), hexBytes("02 01"));
    EXPECT_EQ(image.bytesOf("header.length"), hexBytes("04 03 02 01"));
    image.fixFileLength();
    // Comparing the lowest length byte is enough while the movie stays under 256 bytes.
    EXPECT_EQ(image.bytesOf("header.length")[0], image.bytes().size());
}

TEST(MovieImageTest, TruncationForgetsTheElementsItCuts)
{
    MovieImage image = shapeAndPlacement();
    // One byte into the matrix. The depth field ends before the cut and keeps its name, while the
    // placement reaches past it and is forgotten as a whole.
    const size_t inside = image.span("place(2).matrix").offset + 1;
    image.truncate(inside);
    EXPECT_EQ(image.bytes().size(), inside);
    EXPECT_TRUE(image.layout().has("place(2).depth"));
    EXPECT_FALSE(image.layout().has("place(2)"));
    EXPECT_FALSE(image.layout().has("tag[2]"));
    image.truncateBefore("place(2).header");
    EXPECT_FALSE(image.layout().has("place(2).depth"));
    EXPECT_TRUE(image.layout().has("tag[0]"));
}

TEST(MovieImageTest, UnknownNamesAreRefusedByName)
{
    MovieImage image = shapeAndPlacement();
    try {
        image.patchByte("shape(4).fill[1].type", 0);
        FAIL() << "no refusal";
    } catch (const std::out_of_range& error) {
        EXPECT_NE(std::string(error.what()).find("shape(4).fill[1].type"), std::string::npos);
    }
    EXPECT_THROW(image.truncateAfter("tag[9]"), std::out_of_range);
    // The name tag[2].body exists, since ShowFrame has a body of length 0. The refusal comes from
    // the four bytes not fitting in it.
    EXPECT_THROW(image.patchU32("tag[2].body", 1), std::out_of_range) << "an empty body holds no u32";
}

TEST(MovieImageTest, TagLengthsChangeWithoutMovingTheBody)
{
    MovieImage image = shapeAndPlacement();
    const Span body = image.span("place(2).body");
    // The header now states 2, although the body keeps all its bytes. The length field and the
    // real body size can differ on purpose.
    image.setTagLength("place(2)", 2);
    EXPECT_EQ(image.span("place(2).body").offset, body.offset);
    EXPECT_EQ(image.bytesOf("place(2).header"), hexBytes("82 06")) << "code 26, length 2";
    // 63 fills all six length bits, which marks the long form, so the short form stops at 62.
    EXPECT_THROW(image.setTagLength("place(2)", 63), std::out_of_range);

    image.forceLongForm("place(2)");
    // The stated length of 2 carries over. The header grows from 2 to 6 bytes, which moves the
    // body by 4.
    EXPECT_EQ(image.bytesOf("place(2).header"), hexBytes("BF 06 02 00 00 00"));
    EXPECT_EQ(image.span("place(2).body").offset, body.offset + 4);
    EXPECT_EQ(image.bytesOf("tag[1].length"), hexBytes("02 00 00 00"));
    image.setTagLength("tag[1]", 0x80000000);
    EXPECT_EQ(image.bytesOf("place(2).length"), hexBytes("00 00 00 80"));
}

TEST(MovieImageTest, CompressedFilesNameTheirStreams)
{
    const MovieImage plain = shapeAndPlacement();
    MovieImage zlib = MovieWriter::pack(plain, Compression::Zlib);
    const Span stream = zlib.span("zlib");
    EXPECT_EQ(stream.offset, 8u);
    EXPECT_EQ(stream.end(), zlib.bytes().size());
    zlib.truncate(stream.offset + 4);
    EXPECT_FALSE(zlib.layout().has("zlib"));
    EXPECT_TRUE(zlib.layout().has("header.length"));

    MovieImage lzma = MovieWriter::pack(plain, Compression::Lzma);
    // The properties start at 12, after the header and the compressed length, so the cut is at 14.
    // The patch changes no size, so that offset holds before and after it.
    lzma.patchU32("lzma.compressed_length", 3).truncate(lzma.span("lzma.properties").offset + 2);
    EXPECT_EQ(lzma.bytes().size(), 14u);
    EXPECT_EQ(slice(lzma.bytes(), 8, 4), hexBytes("03 00 00 00"));
}

}
}
