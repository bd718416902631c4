#pragma once

// The type markers of the AMF0 format.

#include <cstdint>

namespace coreplayer::Amf0Marker {

constexpr uint8_t kNumber = 0;
constexpr uint8_t kBoolean = 1;
constexpr uint8_t kString = 2;
constexpr uint8_t kObject = 3;
constexpr uint8_t kMovieClip = 4;
constexpr uint8_t kNull = 5;
constexpr uint8_t kUndefined = 6;
constexpr uint8_t kReference = 7;
constexpr uint8_t kEcmaArray = 8;
constexpr uint8_t kObjectEnd = 9;
constexpr uint8_t kStrictArray = 10;
constexpr uint8_t kDate = 11;
constexpr uint8_t kLongString = 12;
constexpr uint8_t kUnsupported = 13;
constexpr uint8_t kRecordSet = 14;
constexpr uint8_t kXmlDocument = 15;
constexpr uint8_t kTypedObject = 16;
// The switch to the AMF3 form of script-VM objects.
constexpr uint8_t kVmSwitch = 17;

} // namespace coreplayer::Amf0Marker
