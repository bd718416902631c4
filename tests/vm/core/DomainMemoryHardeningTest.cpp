#include <gtest/gtest.h>

#include <cstring>

#include "DomainMemoryFixture.h"

namespace razuvez {
namespace {

// Overwrites, inside the environment, the word that holds the value, as a
// stray or hostile write would; false when no such word is there.
template <typename Word>
bool forge(DomainEnv* env, Word value, Word forged)
{
    auto* bytes = reinterpret_cast<uint8_t*>(env);
    for (size_t offset = 0; offset + sizeof(Word) <= sizeof(DomainEnv); offset += alignof(Word)) {
        Word word;
        std::memcpy(&word, bytes + offset, sizeof word);
        if (word == value) {
            std::memcpy(bytes + offset, &forged, sizeof forged);
            return true;
        }
    }
    return false;
}

using DomainMemoryHardeningTest = DomainMemoryFixture;

TEST_F(DomainMemoryHardeningTest, ForgedSizeStopsTheProcess)
{
    FakeByteArray* array = byteArray(0x3000);
    env->setProvider(array);
    EXPECT_DEATH(
        {
            if (forge<uint32_t>(env, 0x3000, 0x7fff0000))
                env->memorySize();
        },
        "");
}

TEST_F(DomainMemoryHardeningTest, ForgedBaseStopsTheProcess)
{
    FakeByteArray* array = byteArray(0x3000);
    env->setProvider(array);
    uint8_t* base = array->bytes.data();
    EXPECT_DEATH(
        {
            if (forge<uint8_t*>(env, base, base - 0x10000))
                env->memoryBase();
        },
        "");
}

} // namespace
} // namespace razuvez
