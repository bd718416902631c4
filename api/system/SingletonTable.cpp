/*
 * Builds new traits and a dispatch table over them on each call and caches neither, so two calls
 * give two distinct classes that share only their name.
 */
#include "api/system/SingletonTable.h"

#include "vm/abc/Traits.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

razuvez::DispatchTable* singletonObjectTable(razuvez::Toplevel* toplevel)
{
    razuvez::VmCore* core = toplevel->core();
    razuvez::Traits* traits = razuvez::Traits::create(core->builtinPool(), nullptr, 0, 0, nullptr,
                                                      razuvez::TraitsPosType::Singleton);
    traits->setNamespace(core->publicNamespace());
    traits->setName(core->internLatin1("Object"));
    traits->setFlag(razuvez::Traits::kFinal);
    // Name, namespace and the final flag are set before this, and the table is created from the
    // resolved traits.
    traits->resolveTraitsSignatures(toplevel);
    return razuvez::DispatchTable::create(core, traits, nullptr, toplevel);
}

} // namespace coreplayer::api
