#include "api/external/ExtensionScriptBlocks.h"

namespace coreplayer::api {

namespace {

// A function's static, so that registrations from other sources' static
// initialisers find it made.
std::vector<ExtensionScriptBlocks::Binder>& binders()
{
    static std::vector<ExtensionScriptBlocks::Binder> list;
    return list;
}

} // namespace

ExtensionScriptBlocks::Registration::Registration(Binder binder) { binders().push_back(binder); }

std::vector<const razuvez::CompiledAbcRecord*> ExtensionScriptBlocks::bindAll()
{
    std::vector<const razuvez::CompiledAbcRecord*> records;
    for (Binder binder : binders())
        records.push_back(binder());
    return records;
}

} // namespace coreplayer::api
