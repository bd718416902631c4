/*
 * Overwrites a stored length behind its accessors and expects the next read to end the process.
 * The word is found by scanning the raw object for the value followed by its XOR with the cookie.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vm/builtins/bytes/ByteArrayBuffer.h"
#include "vm/gc/HardeningCookie.h"
#include "vm/gc/HeapFixture.h"

namespace razuvez {
namespace {

using ByteArrayBufferGuardTest = TVgc::HeapFixture;

// Finds the word that holds the value, beside its guard, as a stray write
// would hit it.
uint32_t* wordHolding(ByteArrayBuffer* buffer, uint32_t value)
{
    auto* words = reinterpret_cast<uint32_t*>(buffer);
    // Stops one word early, because each step also reads the following word.
    for (size_t i = 0; i + 1 < sizeof(ByteArrayBuffer) / sizeof(uint32_t); ++i) {
        if (words[i] == value && words[i + 1] == (value ^ TVgc::hardeningCookie()))
            return &words[i];
    }
    return nullptr;
}

TEST_F(ByteArrayBufferGuardTest, OverwrittenLengthStopsTheProcessOnItsNextRead)
{
    ByteArrayBuffer* buffer = ByteArrayBuffer::create();
    buffer->addRef();
    buffer->setLength(0x13579);
    uint32_t* length = wordHolding(buffer, 0x13579);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(buffer->length(), 0x13579u);

    *length = 0x7fffffff;
    // The read dies in a child process; this one goes on, so the length is put back before the
    // release.
    EXPECT_DEATH(buffer->length(), "");
    *length = 0x13579;
    buffer->release();
}

} // namespace
} // namespace razuvez
