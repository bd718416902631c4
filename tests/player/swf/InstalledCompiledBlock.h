#pragma once

// A test's block installed as the process's one compiled-code record. The
// block, the record and its list belong to the test and outlive the install.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/abc/CompiledCodeStub.h"
#include "vm/abc/CompiledAbcRecord.h"

namespace coreplayer::test {

// Installs `block` through `record` and `list`; answers the DoABC stub that
// names it.
inline std::vector<uint8_t> installCompiledBlock(const std::vector<uint8_t>& block, razuvez::CompiledAbcRecord& record,
                                                 const razuvez::CompiledAbcRecord*& list)
{
    const auto identity = abcasm::CompiledCodeStub::identityOf(block);
    std::copy(identity.begin(), identity.end(), record.identity);
    record.abcBytes = block.data();
    record.abcLength = block.size();
    list = &record;
    razuvez::kCompiledAbcRecords = {&list, 1};
    const auto stub = abcasm::CompiledCodeStub::forBlock(block);
    return std::vector<uint8_t>(stub.begin(), stub.end());
}

} // namespace coreplayer::test
