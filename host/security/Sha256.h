#pragma once

// The SHA-256 digest of a run of bytes, through the system's crypto library.

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

using Sha256Digest = std::array<uint8_t, 32>;

// False when the library could not make the digest.
bool sha256(const void* bytes, size_t length, Sha256Digest& digest);

} // namespace host
