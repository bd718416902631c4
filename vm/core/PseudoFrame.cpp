/*
 * Builds its call stack entry from a null core and null name without a sampler.
 */
#include "vm/core/PseudoFrame.h"

#include "vm/core/Sampler.h"
#include "vm/core/VmCore.h"

namespace razuvez {

PseudoFrame::PseudoFrame(VmCore* core, const char* name)
    : m_entry(core->sampler() ? core : nullptr, core->sampler() ? core->sampler()->pseudoFrameName(name) : nullptr)
{
}

} // namespace razuvez
