// The embedded C code's math wrappers and the hexadecimal formatter.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/net/p2p/ClibSupport.h"

namespace coreplayer::p2p {
namespace {

// Pins the math wrappers to script results, such as NaN for 1 or -1 raised to an infinite power,
// and checks that the byte formatter writes two lower-case digits per byte.
TEST(ClibSupportTest, PowerIsTheScriptOperationAndBytesReadAsLowerCaseHex)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(clibPow(1, inf))) << "where C's pow gives 1";
    EXPECT_TRUE(std::isnan(clibPow(-1, -inf)));
    EXPECT_EQ(clibPow(2, 10), 1024);
    EXPECT_EQ(clibPow(0, 0), 1);
    EXPECT_EQ(clibSqrt(81), 9);
    EXPECT_EQ(clibFloor(-1.5), -2);
    EXPECT_EQ(clibFabs(-3), 3);

    // The 0x00 must keep both its zeros, and a count of 0 gives an empty text.
    const uint8_t bytes[] = {0x00, 0xAB, 0xFF};
    EXPECT_STREQ(bytesToHex(bytes, 3).text(), "00abff");
    EXPECT_EQ(bytesToHex(bytes, 0).length(), 0);
}

} // namespace
} // namespace coreplayer::p2p
