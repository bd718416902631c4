/*
 * Drives the compress, uncompress, deflate and inflate script methods and compares them with zlib
 * and liblzma used directly as outside encoders and decoders. The helpers at the top turn whole
 * byte vectors into their encoded or decoded form; the fixture's run calls a script method and
 * reduces what it raised to an error id, with an empty string for success. The tests then look at
 * the array's bytes and position, since a successful call replaces both and a refused one must
 * leave both alone.
 */
#include <gtest/gtest.h>

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vm/builtins/bytes/ByteArrayScriptFixture.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"

namespace razuvez {
namespace {

using Bytes = std::vector<uint8_t>;

// zlib's own decoder, of the zlib format or of raw deflate.
Bytes zlibInflate(const Bytes& input, bool raw)
{
    // The zeroed struct selects zlib's default allocators. Negative window bits mean raw deflate,
    // without the zlib header and checksum; 15 is the 32 KiB window in both cases.
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, raw ? -15 : 15), Z_OK);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    Bytes output;
    int result;
    // Z_OK means there is more to do. Input that ends early makes a later call return Z_BUF_ERROR,
    // which leaves the loop and fails the Z_STREAM_END check instead of looping forever.
    do {
        uint8_t chunk[4096];
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out counts the unused tail of the chunk, so only the part in front of it is
        // output.
        output.insert(output.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    } while (result == Z_OK);
    inflateEnd(&stream);
    EXPECT_EQ(result, Z_STREAM_END);
    return output;
}

Bytes zlibDeflate(const Bytes& input, bool raw)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, raw ? -15 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream, and gives room enough for the single Z_FINISH
    // call below to complete.
    Bytes output(deflateBound(&stream, uLong(input.size())));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = uInt(input.size());
    stream.next_out = output.data();
    stream.avail_out = uInt(output.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return output;
}

// liblzma's decoder of the 13-byte-header format.
Bytes liblzmaDecode(const Bytes& input)
{
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_decoder(&stream, UINT64_MAX), LZMA_OK);
    // A fixed 1 MiB of room, decoded in one call: a larger sample would not reach LZMA_STREAM_END
    // here.
    Bytes output(1 << 20);
    stream.next_in = input.data();
    stream.avail_in = input.size();
    stream.next_out = output.data();
    stream.avail_out = output.size();
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    output.resize(stream.total_out);
    lzma_end(&stream);
    return output;
}

// liblzma's encoder; its header announces an unknown length, which is
// patched to the real one (the stream's end marker then goes unread).
Bytes liblzmaEncode(const Bytes& input)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&stream, &options), LZMA_OK);
    // The extra 4096 bytes leave room for the header and for small inputs that hardly shrink.
    Bytes output(input.size() + 4096);
    stream.next_in = input.data();
    stream.avail_in = input.size();
    stream.next_out = output.data();
    stream.avail_out = output.size();
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    output.resize(stream.total_out);
    lzma_end(&stream);
    // The length sits in bytes 5 to 12, lowest byte first: 100000 is 0x186A0, so they become A0 86
    // 01 and five zeros.
    const uint64_t length = input.size();
    for (int i = 0; i < 8; ++i)
        output[5 + i] = uint8_t(length >> (8 * i));
    return output;
}

// Text with some noise: compressible, and larger than the first storage.
Bytes sample(size_t size = 100000)
{
    Bytes bytes;
    uint32_t noise = 12345;
    while (bytes.size() < size) {
        const std::string line = "line " + std::to_string(bytes.size()) + " of the sample text\n";
        bytes.insert(bytes.end(), line.begin(), line.end());
        // Unsigned wraparound makes this a fixed sequence, so the sample is the same on each run.
        // One byte of it per line leaves the text compressible.
        noise = noise * 1103515245 + 12345;
        bytes.push_back(uint8_t(noise >> 24));
    }
    // The last line usually overshoots, so it is cut to give exactly the size asked for.
    bytes.resize(size);
    return bytes;
}

// Adding 6 skips "Error " and lands on the '#', and five characters take in a four-digit id:
// "Error #2058: ..." gives "#2058". Text without an id comes back whole, so an empty string still
// means that nothing was raised.
std::string errorId(const std::string& raised)
{
    const size_t start = raised.find("Error #");
    return start == std::string::npos ? raised : raised.substr(start + 6, 5);
}

class ByteArrayCompressionTest : public ByteArrayScriptFixture {
protected:
    // A null algorithm is passed as script null. The method's own result is dropped; only the
    // error id is returned.
    std::string run(ByteArrayObject* bytes, const char* method, const char* algorithm)
    {
        std::string raised;
        call(bytes, method, {algorithm ? str(algorithm) : nullObjectAtom}, raised);
        return errorId(raised);
    }

    // The array as it was: bytes and position.
    void expectUnchanged(ByteArrayObject* bytes, const Bytes& before, uint32_t position)
    {
        EXPECT_EQ(bytesOf(bytes), before);
        EXPECT_EQ(bytes->byteArray().position(), position);
    }
};

TEST_F(ByteArrayCompressionTest, EachAlgorithmsOutputIsReadByTheOutsideDecoderAndRoundTrips)
{
    const Bytes original = sample();
    for (const char* algorithm : {"zlib", "deflate", "lzma"}) {
        SCOPED_TRACE(algorithm);
        ByteArrayObject* bytes = newByteArray(original);
        ASSERT_EQ(run(bytes, "compress", algorithm), "");
        const Bytes compressed = bytesOf(bytes);
        EXPECT_LT(compressed.size(), original.size());
        // Compressing leaves the position at the end of the new bytes, while uncompressing,
        // checked at the end of the loop, rewinds it to 0.
        EXPECT_EQ(bytes->byteArray().position(), compressed.size());
        if (std::strcmp(algorithm, "lzma") == 0) {
            // Properties, the length in bytes 5-8, zeros in bytes 9-12.
            EXPECT_EQ(compressed[1] | compressed[2] << 8 | compressed[3] << 16 | compressed[4] << 24, 1 << 20);
            EXPECT_EQ(compressed[5] | compressed[6] << 8 | compressed[7] << 16 | compressed[8] << 24,
                      int(original.size()));
            EXPECT_EQ(Bytes(compressed.begin() + 9, compressed.begin() + 13), Bytes(4, 0));
            EXPECT_EQ(liblzmaDecode(compressed), original);
        } else {
            const bool raw = std::strcmp(algorithm, "deflate") == 0;
            // 0x78 is the zlib header byte for deflate with a 32 KiB window. It must be there for
            // "zlib" and absent for "deflate", which shows that the two names select different
            // formats.
            EXPECT_EQ(compressed[0] == 0x78, !raw);
            EXPECT_EQ(zlibInflate(compressed, raw), original);
        }
        ASSERT_EQ(run(bytes, "uncompress", algorithm), "");
        EXPECT_EQ(bytesOf(bytes), original);
        EXPECT_EQ(bytes->byteArray().position(), 0u);
    }
}

// These two methods take no algorithm name, so the outside decoder is asked for raw deflate to
// prove that no zlib header is written.
TEST_F(ByteArrayCompressionTest, DeflateAndInflateAreTheRawFormat)
{
    const Bytes original = sample(5000);
    ByteArrayObject* bytes = newByteArray(original);
    std::string raised;
    call(bytes, "deflate", {}, raised);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(zlibInflate(bytesOf(bytes), true), original);
    call(bytes, "inflate", {}, raised);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(bytesOf(bytes), original);
}

TEST_F(ByteArrayCompressionTest, OutsideEncodersOutputIsUncompressed)
{
    const Bytes original = sample();
    struct Case {
        const char* algorithm;
        Bytes input;
    };
    // A dictionary of 4 GiB announced for a small output: the output is the
    // decoder's dictionary, and no more is allocated.
    Bytes hugeDictionary = liblzmaEncode(original);
    // Bytes 1 to 4 hold the dictionary size, now 0xFFFFFFFF. The properties byte before them and
    // the length after them stay valid, so the stream must still decode.
    std::fill(hugeDictionary.begin() + 1, hugeDictionary.begin() + 5, 0xFF);
    const Case cases[] = {
        {"zlib", zlibDeflate(original, false)},
        {"deflate", zlibDeflate(original, true)},
        {"lzma", liblzmaEncode(original)},
        {"lzma", hugeDictionary},
    };
    for (const Case& c : cases) {
        ByteArrayObject* bytes = newByteArray(c.input);
        EXPECT_EQ(run(bytes, "uncompress", c.algorithm), "") << c.algorithm;
        EXPECT_EQ(bytesOf(bytes), original) << c.algorithm;
    }
    // Bytes after a complete stream are ignored.
    Bytes trailing = zlibDeflate(original, false);
    trailing.insert(trailing.end(), {1, 2, 3});
    ByteArrayObject* bytes = newByteArray(trailing);
    EXPECT_EQ(run(bytes, "uncompress", "zlib"), "");
    EXPECT_EQ(bytesOf(bytes), original);
}

// An empty array is no error in either direction, even though no bytes at all is not a valid
// stream.
TEST_F(ByteArrayCompressionTest, EmptyAndShortArraysStayAsTheyAre)
{
    for (const char* algorithm : {"zlib", "deflate", "lzma"}) {
        for (const char* method : {"compress", "uncompress"}) {
            ByteArrayObject* bytes = newByteArray();
            EXPECT_EQ(run(bytes, method, algorithm), "") << method << " " << algorithm;
            EXPECT_EQ(bytes->byteArray().length(), 0u) << method << " " << algorithm;
        }
    }
    // Twelve bytes are one short of the 13-byte lzma header, and such an array is left alone
    // without an error. A complete header with nothing after it does raise #2058, as the "lzma
    // header alone" case below shows.
    const Bytes twelve(12, 7);
    ByteArrayObject* bytes = newByteArray(twelve);
    EXPECT_EQ(run(bytes, "uncompress", "lzma"), "");
    expectUnchanged(bytes, twelve, 0);
}

TEST_F(ByteArrayCompressionTest, AlgorithmNamesAreExact)
{
    const Bytes original = sample(100);
    for (const char* method : {"compress", "uncompress"}) {
        EXPECT_EQ(run(newByteArray(original), method, "ZLIB"), "#2058") << method;
        EXPECT_EQ(run(newByteArray(original), method, "lzma2"), "#2058") << method;
        // Uses call instead of run, because the whole message is needed to see that it names the
        // parameter.
        std::string raised;
        call(newByteArray(original), method, {nullObjectAtom}, raised);
        EXPECT_EQ(errorId(raised), "#2007") << method;
        EXPECT_NE(raised.find("algorithm"), std::string::npos) << raised;
    }
    ClassClosure* algorithms = builtinClass(builtin::classes::zephyl_utils_CompressionAlgorithm);
    EXPECT_EQ(get(algorithms, "ZLIB"), "zlib");
    EXPECT_EQ(get(algorithms, "DEFLATE"), "deflate");
    EXPECT_EQ(get(algorithms, "LZMA"), "lzma");
}

TEST_F(ByteArrayCompressionTest, DataThatDoesNotDecodeLeavesTheArrayAsItWas)
{
    const Bytes original = sample(20000);
    const Bytes zlib = zlibDeflate(original, false);
    const Bytes raw = zlibDeflate(original, true);
    const Bytes lzma = liblzmaEncode(original);
    Bytes lzmaOverAnnounced = lzma;
    // A header that promises far more than the stream holds: decoded
    // storage grows only with the stream, so this is no allocation of 3.75 GiB.
    lzmaOverAnnounced[8] = 0xF0;
    Bytes lzmaBadProperties = lzma;
    // 255 is past 224, the largest properties byte the format allows, so the header itself is
    // refused.
    lzmaBadProperties[0] = 0xFF;
    struct Case {
        const char* name;
        const char* algorithm;
        Bytes input;
    };
    const Case cases[] = {
        {"truncated zlib", "zlib", Bytes(zlib.begin(), zlib.begin() + zlib.size() / 2)},
        {"truncated deflate", "deflate", Bytes(raw.begin(), raw.begin() + raw.size() / 2)},
        {"truncated lzma", "lzma", Bytes(lzma.begin(), lzma.begin() + lzma.size() / 2)},
        {"lzma header alone", "lzma", Bytes(lzma.begin(), lzma.begin() + 13)},
        {"zlib of raw deflate", "zlib", raw},
        {"not compressed", "zlib", original},
        {"lzma announcing more", "lzma", lzmaOverAnnounced},
        {"lzma bad properties", "lzma", lzmaBadProperties},
        // Found by the fuzzer: a 2 GiB dictionary and 4 GiB announced for
        // a few bytes of stream took the dictionary's memory before decoding.
        {"lzma dictionary of 2 GiB", "lzma",
         {0x02, 0x9d, 0xff, 0xff, 0x7f, 0xff, 0x21, 0xfc, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36,
          0x1a, 0x4a, 0x1f, 0x5d, 0xa0, 0x26, 0x03, 0x4d, 0x06, 0x9d, 0xf8, 0xb2, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa5, 0x5d, 0x00, 0x00, 0x80, 0x00, 0xde, 0x32, 0x03, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x7a, 0x4c, 0xe4, 0x8a, 0xac, 0xb2, 0x4f, 0x70, 0x9c}},
    };
    for (const Case& c : cases) {
        ByteArrayObject* bytes = newByteArray(c.input);
        // A position other than 0 lets the check below notice a failed call that rewinds the
        // array.
        bytes->byteArray().setPosition(3);
        EXPECT_EQ(run(bytes, "uncompress", c.algorithm), "#2058") << c.name;
        expectUnchanged(bytes, c.input, 3);
    }
}

// Byte 9 is the lowest byte of the length's upper half, so setting it to 1 turns 1000 into 4 GiB +
// 1000. That raises the out-of-memory error and not the #2058 of the over-announced length above,
// which still fits in 32 bits.
TEST_F(ByteArrayCompressionTest, LzmaLengthsOf4GiBAndMoreAreOutOfMemory)
{
    Bytes lzma = liblzmaEncode(sample(1000));
    lzma[9] = 1;
    ByteArrayObject* bytes = newByteArray(lzma);
    EXPECT_EQ(run(bytes, "uncompress", "lzma"), "#1000");
    expectUnchanged(bytes, lzma, 0);
}

TEST_F(ByteArrayCompressionTest, SharedArraysAndDomainMemoryAreRefused)
{
    const Bytes original = sample(2048);
    ByteArrayObject* shared = newByteArray(original);
    ASSERT_EQ(assign(shared, "shareable", trueAtom), "");
    // Shareable alone is not shared: a second worker must hold the buffer.
    EXPECT_EQ(run(shared, "compress", "zlib"), "");
    EXPECT_EQ(run(shared, "uncompress", "zlib"), "");
    // The extra reference stands in for the second worker. It must be released again below, or the
    // buffer would outlive the array.
    shared->byteArray().buffer()->addRef();
    EXPECT_EQ(run(shared, "compress", "zlib"), "#3735");
    EXPECT_EQ(run(shared, "uncompress", "zlib"), "#3735");
    shared->byteArray().buffer()->release();

    ByteArrayObject* memory = newByteArray(original);
    DomainEnv* env = hold(DomainEnv::create(core, Domain::create(core, nullptr), nullptr));
    // 2048 bytes is above the minimum for domain memory, so the subscription is accepted and the
    // refusal that follows comes from the array being in use.
    ASSERT_TRUE(memory->byteArray().addDomainMemorySubscriber(env));
    EXPECT_EQ(run(memory, "compress", "lzma"), "#3735");
    expectUnchanged(memory, original, 0);
    // Unsubscribes while both the array and the environment are still held.
    memory->byteArray().removeDomainMemorySubscriber(env);
}

} // namespace
} // namespace razuvez
