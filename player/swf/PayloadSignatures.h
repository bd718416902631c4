#pragma once

// The first-bytes tests that tell a load's payload kind. Each answers false
// when fewer bytes are given than its signature holds.

#include <cstdint>

namespace coreplayer {

// "FWS", "CWS" or "ZWS", letters compared without case.
bool isSwfSignature(const uint8_t* bytes, int32_t count);
bool isPngSignature(const uint8_t* bytes, int32_t count);
// "GIF87a" or "GIF89a".
bool isGifSignature(const uint8_t* bytes, int32_t count);
bool isJpegXrSignature(const uint8_t* bytes, int32_t count);
bool isAtfSignature(const uint8_t* bytes, int32_t count);
bool isJpegSignature(const uint8_t* bytes, int32_t count);

// Whether the bytes continue a well-formed UTF-8 text (lead and continuation
// bytes only; overlong forms and surrogates are not looked at). pending
// carries the continuation bytes still owed from one call to the next.
bool isValidUtf8Prefix(const uint8_t* bytes, int32_t count, int32_t& pending);

} // namespace coreplayer
