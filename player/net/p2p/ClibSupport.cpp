/*
 * Forwards a set of C math calls to the standard library, except the power, which goes to the
 * script engine's own routine, and turns byte runs into hexadecimal text through the shared
 * lowerHex helper.
 */
#include "player/net/p2p/ClibSupport.h"

#include <cmath>

#include "player/core/util/HexText.h"
#include "vm/core/MathUtils.h"

namespace coreplayer::p2p {

double clibSqrt(double x) { return std::sqrt(x); }
double clibAcos(double x) { return std::acos(x); }
double clibExp(double x) { return std::exp(x); }
double clibCos(double x) { return std::cos(x); }
double clibAtan(double x) { return std::atan(x); }
double clibLog(double x) { return std::log(x); }
double clibFloor(double x) { return std::floor(x); }
double clibFabs(double x) { return std::fabs(x); }
double clibPow(double x, double y) { return razuvez::MathUtils::power(x, y); }

ZephylString bytesToHex(const uint8_t* bytes, uint32_t length)
{
    return ZephylString(lowerHex(bytes, length).c_str());
}

} // namespace coreplayer::p2p
