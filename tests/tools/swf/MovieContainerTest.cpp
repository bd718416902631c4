// The container around the tags: the FWS length field, and the CWS and ZWS
// bodies decoded by outside readers (Python's zlib, xz) back to the FWS body.

#include "tools/swf/MovieBuilder.h"
#include "tools/swf/MovieWriter.h"
#include "tools/swf/SwfTestSupport.h"

namespace swfbuild::test {
namespace {

// Builds the movie from scratch on each call, and the compression setting is the one thing that
// varies. The tests rely on this: they compare the unpacked body of one call with the plain body
// of another.
MovieBuilder sampleMovie(Compression compression)
{
    MovieBuilder builder;
    builder.header().compression = compression;
    builder.fileAttributes(0x08);
    builder.backgroundColor({0x33, 0x66, 0x99, 0xff});
    Shape shape;
    shape.styles.fills.push_back(FillStyle{});
    ShapeRecord start = ShapeRecord::change();
    start.moveTo = {{0, 0}};
    start.fill0 = 1;
    // The four edges run right, down, left and up by 2000, so the outline closes at its start and
    // fills the bounds given below.
    shape.records = {start, ShapeRecord::straight(2000, 0), ShapeRecord::straight(0, 2000), ShapeRecord::straight(-2000, 0),
                     ShapeRecord::straight(0, -2000)};
    DefineShape define;
    define.id = 1;
    define.bounds = Rect{0, 2000, 0, 2000, {}};
    define.shape = shape;
    builder.defineShape(define);
    // Enough repetition to make compression worth something.
    for (uint16_t depth = 1; depth <= 40; ++depth) {
        PlaceObject place;
        place.depth = depth;
        place.id = 1;
        place.matrix = Matrix::translation(depth * 100, depth * 50);
        builder.placeObject(place);
        builder.showFrame();
    }
    builder.end();
    return builder;
}

// Reads four bytes, lowest first, so the bytes 28 00 00 00 give 40. The top byte is widened before
// its shift because shifting it as an int could reach the sign bit. The caller must make sure that
// offset + 3 is inside the bytes.
uint32_t u32At(const Bytes& bytes, size_t offset)
{
    return bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

TEST(MovieContainerTest, UncompressedLengthFieldIsTheFileLengthAndFramesAreCounted)
{
    const MovieImage image = sampleMovie(Compression::None).image();
    const Bytes& bytes = image.bytes();
    EXPECT_EQ(slice(bytes, 0, 4), hexBytes("46 57 53 0A"));
    EXPECT_EQ(u32At(bytes, 4), bytes.size());
    // The 40 showFrame calls of sampleMovie, 0x28, stored low byte first.
    EXPECT_EQ(image.bytesOf("header.frame_count"), hexBytes("28 00"));
    // sampleMovie sets no rate, so this pins the builder's default: 0x1800 in 8.8 fixed point is
    // 24 frames per second.
    EXPECT_EQ(image.bytesOf("header.rate"), hexBytes("00 18"));
}

TEST(MovieContainerTest, ZlibBodyInflatesToTheUncompressedBody)
{
    // Held by value because the builder and image it comes from are temporaries that end with this
    // statement.
    const Bytes plain = sampleMovie(Compression::None).image().bytes();
    const Bytes file = sampleMovie(Compression::Zlib).bytes();
    ASSERT_EQ(slice(file, 0, 3), hexBytes("43 57 53"));
    EXPECT_EQ(slice(file, 3, 5), slice(plain, 3, 5)) << "version and uncompressed length";
    const std::string path = tempPath(".cws");
    writeFile(path, file);
    // The script skips the 8 header bytes, which stay uncompressed. The 15 makes zlib expect its
    // own stream header and a window of up to 32 KB.
    const Bytes inflated = runCommand("/usr/bin/python3 -c \"import sys, zlib; d = open(sys.argv[1], 'rb').read(); "
                                      "sys.stdout.buffer.write(zlib.decompress(d[8:], 15))\" " + path);
    std::remove(path.c_str());
    EXPECT_LT(file.size(), plain.size());
    EXPECT_EQ(inflated, slice(plain, 8));
}

TEST(MovieContainerTest, LzmaBodyDecodesWithXzAndItsCompressedLengthIsRight)
{
    const Bytes plain = sampleMovie(Compression::None).image().bytes();
    // Packing an image, rather than asking the builder for bytes, keeps the lzma.* element names
    // that the checks below look up.
    const MovieImage packed = MovieWriter::pack(sampleMovie(Compression::Lzma).image(), Compression::Lzma);
    const Bytes& file = packed.bytes();
    ASSERT_EQ(slice(file, 0, 3), hexBytes("5A 57 53"));
    EXPECT_EQ(slice(file, 3, 5), slice(plain, 3, 5)) << "version and uncompressed length";
    // 17 is 3 signature bytes, 1 version, 4 length, 4 compressed length and 5 properties.
    EXPECT_EQ(u32At(file, 8), file.size() - 17) << "the LZMA data behind the 5 property bytes";
    EXPECT_EQ(packed.span("lzma.data").offset, 17u);
    // The .lzma form: the properties, an unknown size, the data.
    Bytes alone = packed.bytesOf("lzma.properties");
    // With the size unknown, xz finds the end by the marker in the data, so a stream without one
    // would fail here.
    alone.insert(alone.end(), 8, 0xff);
    const Bytes data = packed.bytesOf("lzma.data");
    alone.insert(alone.end(), data.begin(), data.end());
    const std::string path = tempPath(".lzma");
    writeFile(path, alone);
    const Bytes decoded = runCommand("xz --format=lzma -d -c " + path);
    std::remove(path.c_str());
    EXPECT_EQ(decoded, slice(plain, 8));
}

TEST(MovieContainerTest, TheSameMovieAlwaysGivesTheSameBytes)
{
    for (Compression compression : {Compression::None, Compression::Zlib, Compression::Lzma})
        EXPECT_EQ(sampleMovie(compression).bytes(), sampleMovie(compression).bytes());
}

}
}
