#pragma once

// One class, method or script of an assembled block with the index the
// declaration order gave it, for generators of C++ tables and headers.

#include <cstdint>
#include <string>
#include <vector>

namespace abcasm {

struct BlockSymbol {
    enum class Kind : uint8_t { Class, Method, Script };
    Kind kind = Kind::Method;
    uint32_t index = 0;
    // The name as parts, e.g. {"zephyl", "display", "Sprite", "x", "get"};
    // none for a method that only fills an index below a pinned one (counted,
    // not named).
    std::vector<std::string> nameParts;
    bool native = false;
    // Where it was declared.
    std::string file;
    int line = 0;
};

}
