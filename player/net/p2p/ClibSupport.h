#pragma once

// What the embedded C code reaches beside its allocation hooks
// (player/net/rtmfp/base/ClibHooks.h): the C math library through small
// wrappers, whose power is the script's own operation, and the one
// formatter of bytes as lower-case hexadecimal text.

#include <cstdint>

#include "player/core/util/ZephylString.h"

namespace coreplayer::p2p {

double clibSqrt(double x);
double clibAcos(double x);
double clibExp(double x);
double clibCos(double x);
double clibAtan(double x);
double clibLog(double x);
double clibFloor(double x);
double clibFabs(double x);
// The script's power: power(1, +inf) is NaN where C's pow answers 1.
double clibPow(double x, double y);

// Two lower-case digits a byte, the high nibble first; "" for no bytes.
ZephylString bytesToHex(const uint8_t* bytes, uint32_t length);

} // namespace coreplayer::p2p
