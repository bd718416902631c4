#include "vm/core/VmCore.h"

#include <cstdint>
#include <cstdlib>

#include "vm/abc/Traits.h"
#include "vm/core/CallStackEntry.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/ExceptionHandlerTable.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Telemetry.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmObject.h"
#include "vm/exec/VmDebugger.h"
#include "vm/platform/PlatformOutput.h"

namespace razuvez {

namespace {

constexpr uint32_t kindBit(BuiltinType type) { return 1u << uint32_t(type); }

constexpr uint32_t kObjectKinds = kindBit(BuiltinType::Object);
constexpr uint32_t kNumberKinds = kindBit(BuiltinType::Number) | kObjectKinds;

// The builtin kinds that every value of an atom kind belongs to.
constexpr uint32_t kKindsOfAtomKind[8] = {
    0,
    kObjectKinds,
    kindBit(BuiltinType::String) | kObjectKinds,
    kindBit(BuiltinType::Namespace) | kObjectKinds,
    kindBit(BuiltinType::Void),
    kindBit(BuiltinType::Boolean) | kObjectKinds,
    kNumberKinds,
    kNumberKinds,
};

uint32_t builtinKindsOf(Atom value)
{
    return isNull(value) ? kindBit(BuiltinType::Null) : kKindsOfAtomKind[atomKind(value)];
}

bool numberFitsType(double value, BuiltinType type)
{
    if (type == BuiltinType::Int)
        return value >= INT32_MIN && value <= INT32_MAX && value == double(int32_t(value));
    if (type == BuiltinType::Uint)
        return value >= 0 && value <= UINT32_MAX && value == double(uint32_t(value));
    return false;
}

bool integerFitsType(int64_t value, BuiltinType type)
{
    if (type == BuiltinType::Int)
        return isInt32Value(value);
    if (type == BuiltinType::Uint)
        return isUint32Value(value);
    return false;
}

// Whether a catch clause of the type accepts the value; a clause without a
// type accepts everything.
bool catchTypeAccepts(Traits* type, Atom value)
{
    if (!type || (builtinKindsOf(value) & kindBit(type->builtinType())))
        return true;
    if (isDoubleAtom(value))
        return numberFitsType(atomDouble(value), type->builtinType());
    if (isIntAtom(value))
        return integerFitsType(atomInt(value), type->builtinType());
    return isObjectAtom(value) && atomObject(value)->traits()->isSubtypeOf(type);
}

} // namespace

// ---- Raising -------------------------------------------------------------------

void VmCore::throwValue(Atom value)
{
    ExceptionRecord* record = ExceptionRecord::create(this, value);
    const ErrorObject* error = ErrorObject::fromAtom(value);
    record->setStackTrace(error ? error->stackTrace() : captureStackTrace());
    raiseException(record);
}

void VmCore::throwErrorWithClass(VmObject* errorClass, int32_t id, String* arg1, String* arg2, String* arg3)
{
    String* message = formatErrorMessage(id, arg1, arg2, arg3);
    Atom argv[3] = {nullObjectAtom, message->toAtom(), atomFromInt32(id)};
    throwValue(errorClass->construct(2, argv));
}

void VmCore::raiseException(ExceptionRecord* record)
{
    if (m_debugger && !record->hasFlag(ExceptionRecord::kSeenByDebugger))
        notifyDebugger(record);
    if (!record->hasFlag(ExceptionRecord::kNotReportedToTelemetry) && m_telemetry && m_telemetry->isActive())
        reportToTelemetry(record);
    if (!m_tryFrame) {
        // A jump through a null frame would land anywhere.
        vmConsoleWrite("error: script exception raised with no try frame open\n");
        std::abort();
    }
    m_tryFrame->throwTo(record);
}

void VmCore::notifyDebugger(ExceptionRecord* record)
{
    record->setFlag(ExceptionRecord::kSeenByDebugger);
    const bool caught = willExceptionBeCaught(record);
    const bool keepSeen =
        (m_debuggerHearsEveryException || !caught) && m_debugger->filterException(record, caught);
    if (!keepSeen)
        record->clearFlag(ExceptionRecord::kSeenByDebugger);
}

void VmCore::reportToTelemetry(ExceptionRecord* record)
{
    StringOutputBuffer buffer(m_gc);
    TextWriter writer(&buffer);
    const Atom value = record->value();
    if (isObjectAtom(value)) {
        const Traits* traits = atomObject(value)->traits();
        if (traits->ns())
            writeTraitsQualifiedName(writer, traits->ns(), traits->name());
        else
            writer.writeStringOrNull(traits->name());
    } else {
        const StringUtf8View text(convertToString(value));
        writer.writeChars(text.c_str(), size_t(text.length()));
    }
    writer.writeChar('\n');
    writeMethodFrames(writer);
    m_telemetry->recordText(".as.exception", buffer.text());
}

// ---- Catching ------------------------------------------------------------------

bool VmCore::willExceptionBeCaught(ExceptionRecord* record)
{
    for (const TryFrame* frame = m_tryFrame; frame; frame = frame->next()) {
        switch (frame->kind()) {
        case TryFrame::kCatchesAll:
        case TryFrame::kCatchesAllToo:
            return true;
        case TryFrame::kNotCaught:
            return false;
        case TryFrame::kScriptCode:
            if (callStackCatches(record))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool VmCore::callStackCatches(ExceptionRecord* record)
{
    for (const CallStackEntry* entry = m_callStackTop; entry; entry = entry->caller()) {
        MethodInfo* method = entry->method();
        // The code-position slot: only frames that keep one can name a handler.
        if (!method || !entry->extra())
            continue;
        if (method->flags2() & MethodInfo::kHandlerSupplied) {
            if (static_cast<const CompiledHandlerRegion*>(entry->extra())->catches(record))
                return true;
            continue;
        }
        const auto* position = static_cast<const int32_t*>(entry->extra());
        int32_t handlerNumber = -1;
        if (!method->isNative() && method->exceptionTable()
            && findExceptionHandler(method, *position, record, handlerNumber))
            return true;
    }
    return false;
}

const ExceptionHandler* VmCore::findExceptionHandler(MethodInfo* method, int32_t position, ExceptionRecord* record,
                                                     int32_t& handlerNumber)
{
    handlerNumber = -1;
    if (record->hasFlag(ExceptionRecord::kNotCatchable))
        return nullptr;
    const auto* table = static_cast<const ExceptionHandlerTable*>(method->exceptionTable());
    if (!table)
        return nullptr;
    for (int32_t i = 0; i < table->count(); ++i) {
        const ExceptionHandler& handler = table->at(i);
        if (handler.covers(position) && catchTypeAccepts(handler.type, record->value())) {
            handlerNumber = i;
            return &handler;
        }
    }
    return nullptr;
}

const ExceptionHandler* VmCore::findExceptionHandlerOrRethrow(MethodInfo* method, int32_t position,
                                                              ExceptionRecord* record)
{
    int32_t handlerNumber;
    const ExceptionHandler* handler = findExceptionHandler(method, position, record, handlerNumber);
    if (!handler)
        raiseException(record);
    return handler;
}

} // namespace razuvez
