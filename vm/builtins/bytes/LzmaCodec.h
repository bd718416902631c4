#pragma once

// The LZMA coder of compressed byte arrays, over the LZMA SDK: one-shot
// compression at level 9 with a 1 MiB dictionary and no end marker, and a
// decoder that decodes piecewise, so that its caller grows the output as the
// stream proves it, instead of trusting the length a header announces.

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

    // The dictionary is bounded by the length of the output to come.
    Result beginDecoding(const uint8_t properties[kPropertiesSize], uint64_t outputLength);
    // Decodes at most destLength bytes from the input; both lengths hold on
    // return what was produced and consumed. A stream that has ended, or
    // whose input has, produces nothing more.
    Result decode(uint8_t* dest, size_t& destLength, const uint8_t* source, size_t& sourceLength);
    // Frees the decoder's state; the runtime unwinds by long jump, so the
    // caller ends every decoding it began before it raises an error.
    void endDecoding();

private:
    // The SDK's decoder state, kept out of this header with the SDK's names.
    struct DecoderState;
    DecoderState* m_decoder = nullptr;
};

} // namespace razuvez
