#include "platform/ios/extensions/ExtensionEntryPoints.h"

#include <atomic>
#include <cstring>

namespace vyr {

namespace {

std::atomic<const ExtensionEntryPoint*> g_table{nullptr};

} // namespace

void ExtensionEntryPoints::install(const ExtensionEntryPoint* table) { g_table.store(table); }

const ExtensionEntryPoint* ExtensionEntryPoints::installed() { return g_table.load(); }

ExtensionEntry ExtensionEntryPoints::find(const ExtensionEntryPoint* table, const std::string& name)
{
    if (!table || name.empty())
        return nullptr;
    // Whole names: names that agree on a long start are still different.
    for (const ExtensionEntryPoint* pair = table; pair->name; ++pair) {
        if (std::strcmp(pair->name, name.c_str()) == 0)
            return pair->entry;
    }
    return nullptr;
}

} // namespace vyr
