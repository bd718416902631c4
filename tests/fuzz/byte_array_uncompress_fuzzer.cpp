// Feeds arbitrary bytes to ByteArray's uncompress: the first byte chooses
// zlib, raw deflate or LZMA, the rest is the array. A refusal is a script
// error caught here. What decodes is compressed and decoded again, and must
// come back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzedBuiltinCore.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayCompressor.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/NativeClassTable.h"

namespace {

// Larger outputs are left uncompressed again: LZMA at level 9 is slow.
constexpr uint32_t kLargestRoundTrip = 64 * 1024;

std::vector<uint8_t> contents(razuvez::ByteArray& array)
{
    const uint8_t* data = array.buffer()->data();
    return std::vector<uint8_t>(data, data + array.length());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace razuvez;
    if (size == 0)
        return 0;
    const auto algorithm = ByteArrayCompressor::Algorithm(data[0] % 3);
    FuzzedBuiltinCore::run([&](Toplevel* toplevel) {
        auto* byteArrayClass = static_cast<ClassClosure*>(
            toplevel->builtinClasses()->getOrCreateClass(builtin::classes::zephyl_utils_ByteArray));
        Atom argv[1] = {byteArrayClass->toAtom()};
        auto* bytes = static_cast<ByteArrayObject*>(atomObject(byteArrayClass->construct(0, argv)));
        ByteArray& array = bytes->byteArray();
        bytes->stream().write(data + 1, uint32_t(size - 1));
        ByteArrayCompressor(array).uncompress(algorithm);
        if (array.length() > kLargestRoundTrip)
            return;
        const std::vector<uint8_t> decoded = contents(array);
        ByteArrayCompressor(array).compress(algorithm);
        ByteArrayCompressor(array).uncompress(algorithm);
        if (contents(array) != decoded)
            std::abort();
    });
    return 0;
}
