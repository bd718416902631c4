#pragma once

// The rest of a stream read into a string or a byte vector a block at a
// time: the fixture files tests read run to megabytes, and copying them a
// character at a time through stream iterators costs seconds in the test
// build, whose test code is not optimised.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace vyr::test {

template <typename Bytes = std::vector<uint8_t>>
Bytes streamBytes(std::istream& in)
{
    static_assert(sizeof(typename Bytes::value_type) == 1, "a container of bytes");
    constexpr size_t kBlock = size_t(1) << 20;
    Bytes bytes;
    while (in) {
        const size_t at = bytes.size();
        bytes.resize(at + kBlock);
        in.read(reinterpret_cast<char*>(bytes.data() + at), std::streamsize(kBlock));
        bytes.resize(at + size_t(in.gcount()));
    }
    return bytes;
}

} // namespace vyr::test
