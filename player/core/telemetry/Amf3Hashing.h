#pragma once

// The two hashes of the telemetry stream's tables: texts by a rotate and
// exclusive-or over their signed bytes, identities by FNV-1a over the
// address's bytes, least significant first.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

uint32_t amf3StringHash(const char* text);
uint32_t amf3StringHash(const char* bytes, size_t length);
uint32_t amf3IdentityHash(const void* address);

} // namespace coreplayer
