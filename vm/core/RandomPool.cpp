#include "vm/core/RandomPool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "vm/gc/HardeningCookie.h"
#include "vm/platform/PlatformOutput.h"
#include "vm/platform/RandomSource.h"

namespace razuvez {

namespace {

alignas(uint32_t) uint8_t g_block[RandomPool::kSize];
std::once_flag g_filled;

void readBlock()
{
    if (!readRandomBytes(g_block, sizeof g_block)) {
        TVgc::logMessage("error: no random source for the random pool\n");
        std::abort();
    }
    // The page heap may have read the cookie before start-up; a second random
    // cookie would leave the guarded fields disagreeing about it.
    const uint32_t cookie = TVgc::hardeningCookie();
    std::memcpy(g_block, &cookie, sizeof cookie);
}

} // namespace

void RandomPool::fill() { std::call_once(g_filled, readBlock); }

const uint8_t* RandomPool::bytes()
{
    fill();
    return g_block;
}

uint32_t RandomPool::cookie()
{
    uint32_t value;
    std::memcpy(&value, bytes(), sizeof value);
    return value;
}

} // namespace razuvez
