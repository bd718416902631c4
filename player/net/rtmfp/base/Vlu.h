#pragma once

// The protocol's variable-length unsigned integers: 7 bits a byte, the most
// significant group first, bit 7 set on every byte but the last; and its
// options: the length (of the type and the value) as such an integer, the
// type as another, then the value bytes. The only writers and readers of
// both encodings in the library.

#include <cstdint>

namespace coreplayer::rtmfp {

class ByteBuffer;

constexpr uint32_t kMaxVluBytes = 10;

// The length of the encoding, 1 to 10; written to destination when given.
uint32_t encodeVlu(uint64_t value, uint8_t* destination);
// The bytes consumed, 0 on failure (a null start, or end reached inside the
// number; a null end is no limit). A value too large for 64 bits reads as
// all ones, every byte of it still consumed. Stored only on success.
uint32_t decodeVlu(const uint8_t* start, uint64_t* value, const uint8_t* end);
// A count that must fit in what follows it before end.
uint32_t decodeVluLength(const uint8_t* start, uint32_t* count, const uint8_t* end);
bool appendVlu(uint64_t value, ByteBuffer* buffer);
// The buffer keeps its old length when a step fails.
bool appendOption(uint64_t type, const uint8_t* value, uint32_t valueLength, ByteBuffer* buffer);

} // namespace coreplayer::rtmfp
