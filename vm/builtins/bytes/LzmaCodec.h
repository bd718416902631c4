#pragma once

// The LZMA coder of compressed byte arrays, over the LZMA SDK: one-shot
// compression at level 9 with a 1 MiB dictionary and no end marker, and a
// decoder that decodes piecewise into its caller's output, which grows as
// the stream proves it instead of trusting the length a header announces.

#include <cstddef>
#include <cstdint>

namespace razuvez {

class LzmaCodec {
public:
    static constexpr size_t kPropertiesSize = 5;

    enum class Result : uint8_t {
        Ok,
        // The output room ran out.
        NeedRoom,
        NeedInput,
        OutOfMemory,
        Corrupt,
    };

    // Writes the properties and the stream; destLength holds the room on
    // entry and the stream's size on success.
    static Result compress(uint8_t* dest, size_t& destLength, const uint8_t* source, size_t sourceLength,
                           uint8_t properties[kPropertiesSize]);

    LzmaCodec() = default;
    LzmaCodec(const LzmaCodec&) = delete;
    LzmaCodec& operator=(const LzmaCodec&) = delete;

    // The decoder decodes into the caller's output, which serves as its
    // dictionary: its memory is the output that the stream has proved, not
    // what the properties or a header announce.
    Result beginDecoding(const uint8_t properties[kPropertiesSize]);
    // Decodes into output from outputLength on, up to limit (at most the
    // capacity); outputLength and sourceLength hold on return what the
    // output holds and what was consumed. The output may have moved between
    // calls, its first outputLength bytes kept. A stream that has ended, or
    // whose input has, adds nothing more.
    Result decode(uint8_t* output, size_t capacity, size_t& outputLength, size_t limit, const uint8_t* source,
                  size_t& sourceLength);
    // Frees the decoder's state; the runtime unwinds by long jump, so the
    // caller ends every decoding it began before it raises an error.
    void endDecoding();

private:
    // The SDK's decoder state, kept out of this header with the SDK's names.
    struct DecoderState;
    DecoderState* m_decoder = nullptr;
};

} // namespace razuvez
