#pragma once

// Writes the C++ source of a block's compiled-code record: the block's bytes,
// its identity (the SHA-1 its DoABC stub repeats) and a compiled method table
// of one zero entry per method, which the runtime's registrations fill before
// the first core exists. The source defines, in the given namespace,
// `<name>` (the record) and `<name>Methods` (the table). Given one debug
// entry per method, the record carries them as its debug table, which an
// attached debugger reads in place of debug instructions.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace abcasm {

// String indexes are the block's; 0 stands for none.
struct DebugEntry {
    int32_t scopeDepth = 0;
    int32_t fileName = 0;
    // One per local register.
    std::vector<int32_t> localNames;
    std::vector<int32_t> lines;
};

class RecordSourceWriter {
public:
    // Throws std::invalid_argument for a namespace or name that is not a C++
    // name, and for a debug table that is neither empty nor one entry per method.
    static std::string write(const std::vector<uint8_t>& block, uint32_t methodCount, std::string_view cppNamespace,
                             std::string_view name, const std::vector<DebugEntry>& debugTable = {});
};

}
