#pragma once

// The compiled script libraries of the extensions the program links: each
// extension registers its block's binder from the source that holds its
// entry points, so that linking an extension brings its library's code.

#include <vector>

namespace razuvez {
struct CompiledAbcRecord;
}

namespace coreplayer::api {

class ExtensionScriptBlocks {
public:
    using Binder = const razuvez::CompiledAbcRecord* (*)();

    // A static object of the extension's source.
    struct Registration {
        explicit Registration(Binder binder);
    };

    // Each registered block bound to its code, in registration order.
    static std::vector<const razuvez::CompiledAbcRecord*> bindAll();
};

} // namespace coreplayer::api
