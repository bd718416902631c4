#pragma once

// The rule by which a compiled handler takes a raised record, shared by the
// matcher that runs after the jump and by the question, asked before it,
// whether the record will be caught.

#include <cstdint>

#include "vm/core/ExceptionRecord.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace razuvez {

// A record marked not catchable (script timeout, worker termination) passes
// every script handler, a catch-all or finally included: content must not
// keep running after it.
inline bool compiledHandlerTakes(VmCore* core, const AotHandlerRecord& handler, Traits* type, int32_t position,
                                 const ExceptionRecord* record)
{
    if (record->hasFlag(ExceptionRecord::kNotCatchable))
        return false;
    return handler.from <= position && position < handler.to && (!type || core->atomIsOfType(record->value(), type));
}

} // namespace razuvez
