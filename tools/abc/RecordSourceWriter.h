#pragma once

// Writes the C++ source of a block's compiled-code record: the block's bytes,
// its identity (the SHA-1 its DoABC stub repeats) and a compiled method table
// of one zero entry per method, which the runtime's registrations fill before
// the first core exists. The source defines, in the given namespace,
// `<name>` (the record) and `<name>Methods` (the table).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace abcasm {

class RecordSourceWriter {
public:
    // Throws std::invalid_argument for a namespace or name that is not a C++ name.
    static std::string write(const std::vector<uint8_t>& block, uint32_t methodCount, std::string_view cppNamespace,
                             std::string_view name);
};

}
