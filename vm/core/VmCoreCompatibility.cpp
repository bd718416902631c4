#include "vm/core/VmCore.h"

#include "vm/core/CompatibilityFlags.h"

namespace razuvez {

CompatibilityFlags* VmCore::createCompatibilityFlags(int32_t version)
{
    return CompatibilityFlags::create(m_gc, version);
}

CompatibilityFlags* VmCore::currentContextFlags()
{
    // Code contexts come from the frame links of running script code; none
    // carries one yet, so every question gets the default record.
    return defaultCompatibilityFlags();
}

CompatibilityFlags* VmCore::defaultCompatibilityFlags()
{
    if (!m_defaultCompatibilityFlags)
        m_defaultCompatibilityFlags = createCompatibilityFlags(CompatibilityFlags::kDefaultVersion);
    return m_defaultCompatibilityFlags;
}

} // namespace razuvez
