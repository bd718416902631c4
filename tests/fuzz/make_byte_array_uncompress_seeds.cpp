// Writes the seed corpus of the uncompress fuzzer: a text compressed by
// zlib (zlib format and raw deflate) and by liblzma (the 13-byte-header
// format with the length filled in), each after the byte that chooses its
// algorithm.

#include <lzma.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The sign of windowBits selects the wrapper: 15 writes a zlib header and checksum, -15 a bare
// deflate stream. Failure yields an empty vector.
std::vector<uint8_t> deflated(const std::string& text, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // The bound depends on the initialised stream, so it has to be asked for after deflateInit2.
    // With that much room a single Z_FINISH call can complete the stream.
    std::vector<uint8_t> out(deflateBound(&stream, uLong(text.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = uInt(text.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? stream.total_out : 0);
    deflateEnd(&stream);
    return out;
}

std::vector<uint8_t> lzmaAlone(const std::string& text)
{
    lzma_options_lzma options;
    // This function returns true on failure, unlike the lzma_ret calls below.
    if (lzma_lzma_preset(&options, 6))
        return {};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return {};
    // The extra 1024 bytes leave room for the header and for input that does not shrink, as the
    // encoder is called only once.
    std::vector<uint8_t> out(text.size() + 1024);
    stream.next_in = reinterpret_cast<const uint8_t*>(text.data());
    stream.avail_in = text.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    const bool done = lzma_code(&stream, LZMA_FINISH) == LZMA_STREAM_END;
    out.resize(done ? stream.total_out : 0);
    lzma_end(&stream);
    // The encoder marks the length as unknown in bytes 5 to 12, after one properties byte and four
    // of dictionary size. The real length replaces it, lowest byte first: 990 is 0x3DE, so byte 5
    // becomes 0xDE and byte 6 becomes 0x03.
    for (int i = 0; i < 8 && out.size() >= 13; ++i)
        out[5 + i] = uint8_t(uint64_t(text.size()) >> (8 * i));
    return out;
}

bool writeSeed(const std::string& path, uint8_t algorithm, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(&algorithm, 1, 1, file) == 1
        && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a failed write.
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    std::string text;
    // Ten lines of 24 bytes and thirty of 25 make 990 bytes, repetitive enough to compress well.
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + " of the seed text\n";
    const std::string folder = argv[1];
    const bool ok = writeSeed(folder + "/zlib", 0, deflated(text, 15))
        && writeSeed(folder + "/deflate", 1, deflated(text, -15)) && writeSeed(folder + "/lzma", 2, lzmaAlone(text));
    if (!ok) {
        std::perror(folder.c_str());
        return 1;
    }
    return 0;
}
