/*
 * Compares the block identity with known SHA-1 digests, then checks the stub built around it. The
 * stub test takes its expected identity from identityOf, so the fixed digests in the first test
 * are what tie both to the real hash.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "AbcTestSupport.h"
#include "tools/abc/CompiledCodeStub.h"

namespace abcasm::test {
namespace {

Bytes asBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

TEST(CompiledCodeStubTest, IdentityIsTheSha1OfTheBlock)
{
    const auto abc = CompiledCodeStub::identityOf(asBytes("abc"));
    EXPECT_EQ(Bytes(abc.begin(), abc.end()), (Bytes{0xA9, 0x99, 0x3E, 0x36, 0x47, 0x06, 0x81, 0x6A, 0xBA, 0x3E,
                                                  0x25, 0x71, 0x78, 0x50, 0xC2, 0x6C, 0x9C, 0xD0, 0xD8, 0x9D}));
    // An empty block is valid input and has the standard digest of zero bytes.
    const auto empty = CompiledCodeStub::identityOf({});
    EXPECT_EQ(Bytes(empty.begin(), empty.end()), (Bytes{0xDA, 0x39, 0xA3, 0xEE, 0x5E, 0x6B, 0x4B, 0x0D, 0x32, 0x55,
                                                    0xBF, 0xEF, 0x95, 0x60, 0x18, 0x90, 0xAF, 0xD8, 0x07, 0x09}));
}

TEST(CompiledCodeStubTest, StubIsAZeroVersionWordThenTheIdentity)
{
    const Bytes block = asBytes("abc");
    const auto stub = CompiledCodeStub::forBlock(block);
    const auto identity = CompiledCodeStub::identityOf(block);
    // Four version bytes plus the 20-byte digest make 24. The assertion stops the test before the
    // iterator arithmetic below could run past a shorter stub.
    ASSERT_EQ(stub.size(), 24u);
    EXPECT_EQ(Bytes(stub.begin(), stub.begin() + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(stub.begin() + 4, stub.end()), Bytes(identity.begin(), identity.end()));
}

}
}
