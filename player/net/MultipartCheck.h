#pragma once

// Whether a POST body from content that is not trusted must be refused:
// one that claims to be multipart must be well formed, and every part a
// plain form field (no file name, no nested multipart), so that content
// cannot forge a file upload. Any doubt, an engine error included, refuses.

#include <cstdint>

namespace coreplayer {

bool isSuspiciousMultipart(const char* contentType, const char* body, int32_t length);

} // namespace coreplayer
