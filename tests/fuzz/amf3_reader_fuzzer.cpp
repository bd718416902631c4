// Feeds arbitrary bytes to ByteArray.readObject, the AMF3 reader's way in
// from outside: a refusal is a script error caught here.

#include <cstddef>
#include <cstdint>

#include "FuzzedBuiltinCore.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/NativeClassTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace razuvez;
    FuzzedBuiltinCore::run([&](Toplevel* toplevel) {
        auto* byteArrayClass = static_cast<ClassClosure*>(
            toplevel->builtinClasses()->getOrCreateClass(builtin::classes::zephyl_utils_ByteArray));
        Atom argv[1] = {byteArrayClass->toAtom()};
        auto* bytes = static_cast<ByteArrayObject*>(atomObject(byteArrayClass->construct(0, argv)));
        bytes->stream().write(data, uint32_t(size));
        bytes->byteArray().setPosition(0);
        bytes->stream().readObject();
    });
    return 0;
}
