/*
 * Holds the process's one API library pointer, set by registration and checked before it is handed
 * out.
 */
#include "player/core/vm/ApiLibrary.h"

#include "player/core/util/RegisteredOnce.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

// Constant initialisation makes this ready before any module initialiser registers.
constinit RegisteredOnce<const ApiLibrary*> registered{"the API library registered twice"};

} // namespace

void registerApiLibrary(const ApiLibrary* library)
{
    registered.set(library);
}

const ApiLibrary& registeredApiLibrary()
{
    if (!registered.get())
        TVgc::GCHeap::failInconsistentState("no API library is linked with the player");
    return *registered.get();
}

} // namespace coreplayer
