#include "host/security/SecureRandom.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>

namespace host {

namespace {

const SecureRandom g_processSource;
std::atomic<const SecureRandom*> g_installed{nullptr};

} // namespace

SecureRandom::Result SecureRandom::copyBytes(uint8_t* bytes, size_t count) const
{
    if (!bytes)
        return kNoBuffer;
    // Requests above 256 bytes may be answered in parts.
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return kGeneratorFailed;
        filled += size_t(got);
    }
    return kFilled;
}

const SecureRandom& SecureRandom::current()
{
    const SecureRandom* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : g_processSource;
}

void SecureRandom::install(const SecureRandom* source) { g_installed.store(source, std::memory_order_release); }

} // namespace host
