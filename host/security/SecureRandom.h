#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// The device's source of cryptographically secure random bytes. This
// machine's is the kernel's generator (getrandom), which blocks only until
// it is first seeded.
class SecureRandom {
public:
    // The platform's own answers: filled, no buffer given, or the generator failed.
    enum Result : int32_t { kFilled = 0, kNoBuffer = 1, kGeneratorFailed = 2 };

    virtual ~SecureRandom() = default;

    virtual Result copyBytes(uint8_t* bytes, size_t count) const;

    static const SecureRandom& current();
    // A source that outlives its use; null brings the process's own back.
    static void install(const SecureRandom* source);
};

} // namespace host
