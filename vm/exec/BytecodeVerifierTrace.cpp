/*
 * Writes the verifier's abstract state to the core's console and turns a verification failure into
 * a printed message and a thrown error. Frames pass from printFrame through printValue to
 * printTypeName. A failing verifier that isn't verbose first runs a verbose one over the same
 * method, then reports its own error.
 */
#include <csetjmp>
#include <cstring>

#include "vm/abc/Traits.h"
#include "vm/core/InstructionDecoder.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/BytecodeVerifier.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/exec/TypeFrame.h"
#include "vm/exec/VerifierListener.h"

namespace razuvez {

namespace {

constexpr size_t kLabelWidth = 23;
// Deeper operand stacks print their top entries only.
constexpr int32_t kShownStackEntries = 20;

void writeLabel(TextWriter& out, const char* label)
{
    const size_t length = std::strlen(label);
    out.writeString(label);
    // An empty label becomes 23 spaces and a six-letter one gets 17; a longer label is written
    // whole, without padding.
    for (size_t i = length; i < kLabelWidth; ++i)
        out.writeChar(' ');
}

} // namespace

void BytecodeVerifier::traceInstruction(int32_t pc)
{
    TextWriter& out = m_core->console();
    printFrame("", *m_frame);
    out.writeString("  ").writeInt(pc).writeChar(':');
    InstructionDecoder::formatOpcode(out, m_code + pc, m_codeEnd, m_code[pc], pc, m_pool);
    out.writeChar('\n');
}

// One line holds the locals in [], the scopes in {} and the operand stack in (), lowest index
// first. The number of locals comes from m_signature, not from the frame, so the frame must belong
// to this verifier's method.
void BytecodeVerifier::printFrame(const char* label, const TypeFrame& frame)
{
    TextWriter& out = m_core->console();
    writeLabel(out, label);
    out.writeChar('[');
    for (int32_t i = 0; i < m_signature->localCount(); ++i) {
        if (i > 0)
            out.writeChar(' ');
        printValue(out, frame.value(i));
    }
    out.writeString("] {");
    for (int32_t i = 0; i < frame.scopeDepth; ++i) {
        if (i > 0)
            out.writeChar(' ');
        printValue(out, frame.scopeEntry(i));
    }
    out.writeString("} (");
    int32_t first = 0;
    // At depth 25 first becomes 5, so the line shows "...5: " and then entries 5 to 24. At exactly
    // 20 nothing is left out.
    if (frame.stackDepth > kShownStackEntries) {
        first = frame.stackDepth - kShownStackEntries;
        out.writeString("...").writeInt(first).writeString(": ");
    }
    for (int32_t i = first; i < frame.stackDepth; ++i) {
        if (i > first)
            out.writeChar(' ');
        printValue(out, frame.stackEntry(i));
    }
    out.writeChar(')');
    if (frame.backwardTarget)
        out.writeString(" B");
    if (frame.exceptionTarget)
        out.writeString(" E");
    out.writeChar('\n');
}

// A reference known not to be null carries a "!".
void BytecodeVerifier::printValue(TextWriter& out, const FrameValue& value)
{
    printTypeName(out, value.traits);
    // An untyped value stays a plain "*" even when notNull is set, and types that can't be null
    // get no mark.
    if (value.notNull && value.traits && !isNeverNull(value.traits))
        out.writeChar('!');
}

void BytecodeVerifier::printTypeName(TextWriter& out, Traits* type)
{
    if (!type)
        out.writeChar('*');
    else
        out.writeStringOrNull(type->name());
}

void BytecodeVerifier::printScopeTypes(const char* label, const ScopeTypes* types)
{
    TextWriter& out = m_core->console();
    out.writeString("  ").writeString(label).writeString(" = ");
    if (!types) {
        out.writeString("null\n");
        return;
    }
    out.writeChar('[');
    for (int32_t i = 0; i < types->totalCount(); ++i) {
        if (i > 0)
            out.writeChar(' ');
        Traits* entry = types->entryTraits(i);
        if (entry)
            printTypeName(out, entry);
        else
            out.writeString("*!");
    }
    out.writeString("]\n");
}

// The failing method's whole trace reaches the console before its error.
void BytecodeVerifier::rerunVerbosely()
{
    // An exception thrown in the second run jumps back to setjmp with a nonzero value and is
    // absorbed here, so failVerification can go on to its own error. Both paths reach leave, which
    // pairs with enter.
    TryFrame frame;
    frame.enter(m_core);
    if (setjmp(frame.jmpbuf()) == 0) {
        NullListenerStage ignoring;
        BytecodeVerifier verbose(m_method, m_toplevel, m_abcEnv, true);
        verbose.verifyMethodBody(&ignoring);
    } else {
        frame.resumeInCatch();
    }
    frame.leave();
}

void BytecodeVerifier::failVerification(int32_t id, String* first, String* second, String* third)
{
    // Tested first, so that a verifier with this flag throws at once, without a message or a
    // further rerun.
    if (m_failureRerun)
        m_toplevel->throwVerifyErrorArgs(id, first, second, third);
    if (!m_verbose)
        rerunVerbosely();
    m_core->console()
        .writeString("VerifyError: ")
        .writeStringOrNull(m_core->formatErrorMessage(id, first, second, third))
        .writeChar('\n');
    m_toplevel->throwVerifyErrorArgs(id, first, second, third);
}

// The value passes through a double, so magnitudes above 2^53 may be rounded in the text.
String* BytecodeVerifier::number(int64_t value) { return m_core->doubleToString(double(value)); }

String* BytecodeVerifier::typeName(Traits* type)
{
    if (!type)
        return m_core->newStringFromUtf8CString("*");
    return type->name() ? type->name() : m_core->newStringFromUtf8CString("?");
}

} // namespace razuvez
