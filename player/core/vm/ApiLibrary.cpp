#include "player/core/vm/ApiLibrary.h"

#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

constinit const ApiLibrary* registered = nullptr;

} // namespace

void registerApiLibrary(const ApiLibrary* library)
{
    if (registered)
        TVgc::GCHeap::failInconsistentState("the API library registered twice");
    registered = library;
}

const ApiLibrary& registeredApiLibrary()
{
    if (!registered)
        TVgc::GCHeap::failInconsistentState("no API library is linked with the player");
    return *registered;
}

} // namespace coreplayer
