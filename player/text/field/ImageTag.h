#pragma once

// An image an "img" element of a field's HTML placed in the text: the one
// space it occupies is anchored at a text index, and the element's
// attributes say what to load and how to flow text around it.

#include <cstdint>
#include <string>

namespace coreplayer {

struct ImageTag {
    int64_t anchor = 0;
    std::string source;
    std::string url;
    std::string target;
    std::string alt;
    std::string id;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hspace = 8;
    int32_t vspace = 8;
    // 0 left, 1 right.
    int32_t align = 0;
    bool firstInText = false;
    // The source names a file to load rather than a symbol.
    bool isFile = false;
    bool checkPolicyFile = false;
};

} // namespace coreplayer
