#pragma once

// The one-byte markers before each AMF3 value.

#include <cstdint>

namespace razuvez::Amf3Marker {

inline constexpr uint8_t kUndefined = 0;
inline constexpr uint8_t kNull = 1;
inline constexpr uint8_t kFalse = 2;
inline constexpr uint8_t kTrue = 3;
inline constexpr uint8_t kInteger = 4;
inline constexpr uint8_t kDouble = 5;
inline constexpr uint8_t kString = 6;
inline constexpr uint8_t kXmlDocument = 7;
inline constexpr uint8_t kDate = 8;
inline constexpr uint8_t kArray = 9;
inline constexpr uint8_t kObject = 10;
inline constexpr uint8_t kXml = 11;
inline constexpr uint8_t kByteArray = 12;
inline constexpr uint8_t kVectorInt = 13;
inline constexpr uint8_t kVectorUint = 14;
inline constexpr uint8_t kVectorDouble = 15;
inline constexpr uint8_t kVectorObject = 16;
inline constexpr uint8_t kDictionary = 17;
// 18 and 19 are reserved; anything above is unknown.
inline constexpr uint8_t kLastReserved = 19;

} // namespace razuvez::Amf3Marker
