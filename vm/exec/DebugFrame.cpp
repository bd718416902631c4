/*
 * Answers questions about one call-stack entry, mostly from its value array, where index 0 is the
 * receiver, the parameters follow, and the remaining locals come last. hasValues guards that
 * array: when it fails, argumentCount and localCount give 0, so every index check built on them
 * fails before the entry is touched. A frame without an entry therefore answers null, zero or
 * undefined.
 */
#include "vm/exec/DebugFrame.h"

#include "vm/abc/PoolObject.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/exec/AbcDebugInfo.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/exec/VmDebugger.h"

namespace razuvez {

bool DebugFrame::sourceLocation(DebugSourceFile*& file, int32_t& line) const
{
    // Both outputs are written even when the answer is false, so a caller never keeps stale
    // values.
    file = m_entry ? m_entry->sourceFile() : nullptr;
    line = m_entry ? m_entry->line() : 0;
    return file && line > 0;
}

String* DebugFrame::methodName() const
{
    return m_entry && m_entry->method() ? m_entry->method()->qualifiedName() : nullptr;
}

String* DebugFrame::registerName(int32_t reg) const
{
    const MethodInfo* method = m_entry ? m_entry->method() : nullptr;
    const AbcDebugInfo* info = method ? m_debugger->debugInfoFor(method->pool()) : nullptr;
    return info ? info->registerName(method, reg) : nullptr;
}

bool DebugFrame::hasValues() const
{
    // An entry with frame kinds is refused because its values cannot be read as plain atoms. The
    // method must be resolved since the counts come from its signature.
    return m_entry && m_entry->method() && m_entry->frameValues() && !m_entry->frameKinds() &&
           m_entry->method()->isResolved();
}

void DebugFrame::visitScopeObjects(ScopeObjectVisitor& visitor) const
{
    if (m_entry)
        m_entry->visitScopeObjects(visitor);
}

Atom DebugFrame::thisValue() const { return hasValues() ? m_entry->frameValues()[0] : undefinedAtom; }

int32_t DebugFrame::argumentCount() const
{
    return hasValues() ? m_entry->method()->getMethodSignature()->paramCount() : 0;
}

Atom DebugFrame::argument(int32_t index) const
{
    return index >= 0 && index < argumentCount() ? m_entry->frameValues()[1 + index] : undefinedAtom;
}

bool DebugFrame::setArgument(int32_t index, Atom value)
{
    if (index < 0 || index >= argumentCount())
        return false;
    m_entry->frameValues()[1 + index] = value;
    return true;
}

int32_t DebugFrame::firstLocal() const { return 1 + argumentCount(); }

bool DebugFrame::hasArrayLocal() const
{
    return (m_entry->method()->flags() & (MethodInfo::kNeedArguments | MethodInfo::kNeedRest)) != 0;
}

int32_t DebugFrame::localCount() const
{
    // The signature's count includes the receiver and the parameters. With 5 registers and 2
    // parameters, firstLocal is 3 and 2 locals remain, at array indexes 3 and 4.
    return hasValues() ? m_entry->method()->getMethodSignature()->localCount() - firstLocal() : 0;
}

Atom DebugFrame::local(int32_t index) const
{
    return index >= 0 && index < localCount() ? m_entry->frameValues()[firstLocal() + index] : undefinedAtom;
}

bool DebugFrame::setLocal(int32_t index, Atom value)
{
    // The localCount test must come before hasArrayLocal, which reads the entry without a null
    // check.
    if (index < 0 || index >= localCount() || (index == 0 && hasArrayLocal()))
        return false;
    m_entry->frameValues()[firstLocal() + index] = value;
    return true;
}

} // namespace razuvez
