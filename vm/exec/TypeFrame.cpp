/*
 * Copies one frame's state into another; the target's own size sets the byte count, so the source
 * must hold as many values.
 */
#include "vm/exec/TypeFrame.h"

#include <cstring>

namespace razuvez {

void TypeFrame::copyFrom(const TypeFrame& other)
{
    scopeDepth = other.scopeDepth;
    stackDepth = other.stackDepth;
    withBase = other.withBase;
    backwardTarget = other.backwardTarget;
    exceptionTarget = other.exceptionTarget;
    if (m_frameSize > 0)
        std::memcpy(m_values, other.m_values, sizeof(FrameValue) * size_t(m_frameSize));
}

} // namespace razuvez
