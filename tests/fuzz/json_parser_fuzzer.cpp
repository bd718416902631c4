// Feeds arbitrary bytes to JSON.parse's native as text: a refusal is a
// script error caught here. What parses is written again, and that text
// must parse.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzedBuiltinCore.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace razuvez;
    FuzzedBuiltinCore::run([&](Toplevel* toplevel) {
        VmCore* core = toplevel->core();
        VmObject* json = toplevel->builtinClasses()->getOrCreateClass(builtin::classes::JSON);
        auto call = [&](const char* method, Atom argument) {
            Atom argv[2] = {json->toAtom(), argument};
            const Atom function = toplevel->getPublicProperty(json->toAtom(), core->internLatin1(method));
            return atomObject(function)->call(1, argv);
        };
        const Atom text = core->newStringFromUtf8(reinterpret_cast<const char*>(data), int32_t(size))->toAtom();
        const Atom value = call("parse", text);
        const Atom written = call("stringify", value);
        if (!isStringAtom(written))
            std::abort();
        call("parse", written);
    });
    return 0;
}
