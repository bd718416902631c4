/*
 * Watches the verifier's walk for the opcodes that create activations, functions and classes, and
 * builds a ScopeTypes record for each new object's scopes. A function or class record joins the
 * running method's declaring scope with the scope stack proven at that point; an activation record
 * uses the declaring scope alone. The first function or class record is kept, and a later one is
 * compared with it and can fail verification. Every event is then passed on to the next stage.
 */
#include "vm/exec/ScopeCaptureStage.h"

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Opcodes.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/BytecodeVerifier.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/exec/TypeFrame.h"
#include "vm/gc/GC.h"

namespace razuvez {

namespace {

constexpr int32_t kErrCorruptAbc = 1107;

} // namespace

void ScopeCaptureStage::onInstruction(const TypeFrame& frame, int32_t pc, uint8_t opcode, Traits* type)
{
    // The capture comes before the forwarding, so later stages already find the activation's scope
    // recorded when they see this instruction.
    if (opcode == OP_newactivation && type)
        captureActivation(type);
    ForwardingStage::onInstruction(frame, pc, opcode, type);
}

void ScopeCaptureStage::onInstructionWithOperand(const TypeFrame& frame, int32_t pc, uint8_t opcode, int32_t operand,
                                                 Traits* type)
{
    if (opcode == OP_newfunction)
        captureFunction(frame, operand);
    else if (opcode == OP_newclass && type)
        captureClass(frame, type);
    ForwardingStage::onInstructionWithOperand(frame, pc, opcode, operand, type);
}

void ScopeCaptureStage::captureActivation(Traits* activation)
{
    // Reaching the same activation again changes nothing. No comparison is made, unlike for
    // functions and classes, because the live scope stack plays no part in this record.
    if (activation->declaringScope())
        return;
    ScopeTypes* outer = declaringScope();
    if (!outer)
        return;
    // The activation gets the same entries as the declaring scope, only under its own Traits.
    ScopeTypes* types = outer->copyFor(m_toplevel->core()->gc(), activation);
    activation->setDeclaringScope(types);
    m_method->setActivationScope(types);
}

void ScopeCaptureStage::captureFunction(const TypeFrame& frame, int32_t methodIndex)
{
    VmCore* core = m_toplevel->core();
    MethodInfo* function = m_method->pool()->methodAt(methodIndex);
    Traits* functionTraits = core->builtinTraits().instanceTraits(BuiltinType::Function);
    // With 2 visible entries in the declaring scope and 1 on the scope stack, the function sees 3.
    // The stack entry comes last, as the innermost.
    ScopeTypes* scope = ScopeTypes::create(core->gc(), functionTraits, declaringScope(), scopeEntries(frame),
                                           frame.scopeDepth, nullptr, nullptr);
    ScopeTypes* recorded = function->declaringScope();
    if (!recorded) {
        function->makeFunction(m_toplevel, scope);
    } else if (!ScopeTypes::equals(recorded, scope)) {
        // A method that creates itself captures its own declaring scope plus its live scope stack,
        // so with anything on that stack the new record is longer than the recorded one. That
        // difference is accepted and the first record stays; for any other function it is an
        // error.
        if (function != m_method)
            m_verifier->failVerification(kErrCorruptAbc);
        if (recorded && functionTraits != recorded->traits()) {
            core->console()
                .writeString("ERROR in ScopeChain::create, mismatched traits ")
                .writeTraitsName(functionTraits)
                .writeChar(' ')
                .writeTraitsName(recorded->traits())
                .writeChar('\n');
            m_verifier->failVerification(kErrCorruptAbc);
        }
    }
    if (m_verifier->isVerbose())
        m_verifier->printScopeTypes("function-scope", scope);
}

void ScopeCaptureStage::captureClass(const TypeFrame& frame, Traits* classTraits)
{
    VmCore* core = m_toplevel->core();
    TVgc::GC* gc = core->gc();
    Traits* instanceTraits = classTraits->instanceTraits();
    // The class's own Traits go in as the extra entry, which counts in totalCount but not in
    // visibleCount: 2 outer entries and 1 stack entry give 3 visible and 4 in total.
    ScopeTypes* classScope =
        ScopeTypes::create(gc, classTraits, declaringScope(), scopeEntries(frame), frame.scopeDepth, nullptr, classTraits);
    // The base class object is the innermost scope when the class is made.
    Traits* base = instanceTraits->base();
    // Depth 0 is rejected first, since the lookup below would otherwise use index -1. This applies
    // to a class without a base too.
    if (frame.scopeDepth == 0)
        m_verifier->failVerification(kErrCorruptAbc);
    Traits* innermost = frame.scopeEntry(frame.scopeDepth - 1).traits;
    if (base && (!innermost || innermost->instanceTraits() != base))
        m_verifier->failVerification(kErrCorruptAbc);
    // Instance methods see what the class sees plus the class object itself. Only the visible part
    // of classScope is copied, so 3 visible entries there become 4 here, with the class type last.
    ScopeTypes* instanceScope = ScopeTypes::create(gc, instanceTraits, classScope, nullptr, 0, classTraits, nullptr);
    classTraits->resolveTraitsSignatures(m_toplevel);
    instanceTraits->resolveTraitsSignatures(m_toplevel);
    // Both records are set together below, so finding the class's record means the instance's has
    // to match as well.
    if (ScopeTypes* recorded = classTraits->declaringScope()) {
        if (!ScopeTypes::equals(recorded, classScope) ||
            !ScopeTypes::equals(instanceTraits->declaringScope(), instanceScope))
            m_verifier->failVerification(kErrCorruptAbc);
    } else {
        classTraits->setDeclaringScope(classScope);
        instanceTraits->setDeclaringScope(instanceScope);
    }
    if (m_verifier->isVerbose())
        m_verifier->printScopeTypes("class-scope", classScope);
}

// The method's own record takes precedence over that of the Traits declaring it. The result may be
// null, which ScopeTypes::create treats as an outer scope with no entries.
ScopeTypes* ScopeCaptureStage::declaringScope() const
{
    if (ScopeTypes* scope = m_method->declaringScope())
        return scope;
    Traits* declarer = m_method->declaringTraits();
    return declarer ? declarer->declaringScope() : nullptr;
}

// The array only has to live until ScopeTypes::create has copied it. Null for an empty scope stack
// is fine there, as no entry is then read.
const uintptr_t* ScopeCaptureStage::scopeEntries(const TypeFrame& frame)
{
    if (frame.scopeDepth == 0)
        return nullptr;
    TVgc::ScratchMark unused;
    auto* entries = static_cast<uintptr_t*>(
        m_toplevel->core()->gc()->stackAllocPush(sizeof(uintptr_t) * size_t(frame.scopeDepth), unused));
    for (int32_t i = 0; i < frame.scopeDepth; ++i) {
        const FrameValue& entry = frame.scopeEntry(i);
        // The `with` mark shares the word with the pointer, which relies on the lowest bit of a
        // Traits address being clear.
        entries[i] = reinterpret_cast<uintptr_t>(entry.traits) | (entry.isWith ? ScopeTypes::kWithScope : 0);
    }
    return entries;
}

} // namespace razuvez
