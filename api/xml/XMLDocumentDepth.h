#pragma once

// How deep the elements of a document that XMLDocument parses may nest:
// 4096 by default, a process-wide setting. Deeper text fails to parse as a
// malformed element.

#include <cstdint>

namespace coreplayer::api {

class XMLDocumentDepth {
public:
    static constexpr int32_t kDefaultLimit = 4096;

    static int32_t limit();
    // Values below 1 restore the default.
    static void setLimit(int32_t limit);
};

} // namespace coreplayer::api
