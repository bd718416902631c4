/*
 * Collects objects in a list created at the first registration and deletes them together in
 * runAll. Registered objects must therefore come from new and be left for runAll to delete.
 */
#include "player/core/runtime/ProcessCleanup.h"

#include "player/core/util/ArrayList.h"

namespace coreplayer {

namespace {

ArrayList* g_registry = nullptr;

} // namespace

ProcessCleanup::ProcessCleanup()
{
    if (!g_registry)
        g_registry = new ArrayList();
    g_registry->add(this);
}

void ProcessCleanup::runAll()
{
    ArrayList* registry = g_registry;
    // Detached first, so an object constructed by a destructor below starts a new registry instead
    // of growing the list being walked.
    g_registry = nullptr;
    if (!registry)
        return;
    for (int32_t i = 0; i < registry->count(); ++i)
        delete static_cast<ProcessCleanup*>(registry->set(i, nullptr));
    delete registry;
}

int32_t ProcessCleanup::registeredCount()
{
    return g_registry ? g_registry->count() : 0;
}

} // namespace coreplayer
