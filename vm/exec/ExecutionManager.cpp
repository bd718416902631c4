#include "vm/exec/ExecutionManager.h"

#include "vm/abc/NativeMethodBinding.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/VmCore.h"

namespace razuvez {

void ExecutionManager::setupMethod(MethodInfo* method, const NativeMethodBinding* record)
{
    if (record) {
        method->setFlags2(MethodInfo::kBindingApplied);
        method->setAbcBody(reinterpret_cast<const void*>(record->thunk));
        if (!(method->flags2() & MethodInfo::kHandlerSupplied))
            method->setNativeHandler(record->handler, record->handlerAdjustment);
    } else if (m_core->config().verifyOnly && method->isNative()) {
        method->clearFlags(MethodInfo::kAbcBody);
    }
    if (!method->isNative()) {
        const uint32_t threshold = osrThreshold();
        method->setOsrThreshold(threshold);
        if (threshold)
            method->setFlags2(MethodInfo::kOsrEnabled);
    }
    // The verify-first entries arrive with the verifier; until a method's
    // entries are established it has none.
    method->setEntries(nullptr, nullptr);
}

uint32_t ExecutionManager::osrThreshold() const
{
    const VmConfig& config = m_core->config();
    if (config.runMode != VmConfig::kRunModeInterpretFirst || !config.osrEnabled)
        return 0;
    return uint32_t(config.osrThreshold);
}

} // namespace razuvez
