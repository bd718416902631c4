#include <csetjmp>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/PlayerErrorTexts.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/UncaughtErrorDispatch.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/StackTrace.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

namespace {

constexpr int32_t kErrScriptTimeout = 1502;

} // namespace

razuvez::String* PlayerVmCore::getErrorMessage(int32_t id)
{
    if (!keepsMessageTexts())
        return VmCore::getErrorMessage(id);
    razuvez::String* text = lookupErrorText(id, playerErrorTable());
    if (!text)
        return VmCore::getErrorMessage(id);
    razuvez::String* prefix = concatStrings(newStringLatin1CString("Error #"), internInt(id));
    return concatStrings(concatStrings(prefix, newStringLatin1CString(": ")), text);
}

razuvez::String* PlayerVmCore::formatErrorMessage(int32_t id, std::initializer_list<razuvez::String*> arguments)
{
    razuvez::String* message = getErrorMessage(id);
    if (!message)
        return emptyString();
    if (!keepsMessageTexts())
        return message;
    const razuvez::StringUtf8View pattern(message);
    razuvez::StringOutputBuffer buffer(gc());
    razuvez::TextWriter writer(&buffer);
    writeFormattedMessage(writer, pattern.c_str(), arguments);
    return newStringFromUtf8(buffer.text(), buffer.length());
}

void PlayerVmCore::throwFormattedError(razuvez::VmObject* errorClass, int32_t id,
                                       std::initializer_list<razuvez::String*> arguments)
{
    razuvez::Atom argv[3] = {razuvez::nullObjectAtom, formatErrorMessage(id, arguments)->toAtom(), atomFromInt32(id)};
    throwValue(errorClass->construct(2, argv));
}

void PlayerVmCore::trace(razuvez::String* text)
{
    console().writeStringOrNull(text).writeChar('\n');
    if (tracesToPlatform())
        m_player->traceHook((std::string(razuvez::StringUtf8View(text).c_str()) + "\n").c_str());
}

// Debugger output: a worker's core, or the settings, keep it to the console.
bool PlayerVmCore::tracesToPlatform() const
{
    if (!keepsMessageTexts() || m_player->rootPlayer() != m_player)
        return false;
    const PlatformGlobals* globals = m_player->globals();
    return !(globals && globals->suppressDebuggerExceptionDialogs);
}

void PlayerVmCore::reportUncaughtError(razuvez::ExceptionRecord* record, razuvez::Toplevel* toplevel)
{
    if (m_errorReportDepth > 0 || record->hasFlag(razuvez::ExceptionRecord::kNotCatchable))
        return;
    ++m_errorReportDepth;
    // A terminated script's last timeout has nothing left to tell.
    const bool lastTimeout = m_scriptTerminated && isScriptTimeoutError(record->value(), toplevel);
    if (!lastTimeout && !heardByListeners(record, toplevel)) {
        noteVerifyError(record->value(), toplevel);
        writeUncaughtReport(record);
    }
    --m_errorReportDepth;
}

// True when an "uncaughtError" listener took the error over.
bool PlayerVmCore::heardByListeners(razuvez::ExceptionRecord* record, razuvez::Toplevel* toplevel)
{
    UncaughtErrorDispatch* dispatch = m_uncaughtErrorDispatch ? m_uncaughtErrorDispatch : registeredUncaughtErrorDispatch();
    if (!dispatch || !hasUncaughtErrorListeners() || !toplevel)
        return false;
    return dispatch->dispatchUncaughtError(record->value(), toplevel);
}

bool PlayerVmCore::isScriptTimeoutError(razuvez::Atom value, razuvez::Toplevel* toplevel)
{
    if (!toplevel || !PlayerToplevel::from(toplevel)->apiClasses())
        return false;
    razuvez::VmObject* timeoutError = playerErrorClass(toplevel, kErrScriptTimeout);
    return toplevel->instanceOf(value, timeoutError->toAtom()) == razuvez::trueAtom;
}

void PlayerVmCore::noteVerifyError(razuvez::Atom value, razuvez::Toplevel* toplevel)
{
    if (!toplevel)
        return;
    razuvez::VmObject* verifyError = toplevel->builtinClass(razuvez::Toplevel::kVerifyErrorClass);
    if (toplevel->instanceOf(value, verifyError->toAtom()) != razuvez::trueAtom)
        return;
    m_verifyErrorSeen = true;
    // Content that failed verification cannot go on running its scripts,
    // unless the application asked to keep running whatever happens.
    if (!m_applicationKeepsRunning)
        m_player->setAborting(true);
}

// Anything the value's conversion raises is dropped: a report never throws.
// What the debugger already heard stays off the console, not off the
// platform's trace hook.
void PlayerVmCore::writeUncaughtReport(razuvez::ExceptionRecord* record)
{
    razuvez::TryFrame frame;
    frame.enter(this);
    if (setjmp(frame.jmpbuf()) == 0) {
        razuvez::String* value = convertToString(record->value());
        razuvez::String* stack =
            keepsMessageTexts() && record->stackTrace() ? record->stackTrace()->format(this) : nullptr;
        if (!(keepsMessageTexts() && record->hasFlag(razuvez::ExceptionRecord::kSeenByDebugger))) {
            console().writeStringOrNull(value).writeChar('\n');
            if (stack)
                console().writeStringOrNull(stack).writeChar('\n');
        }
        if (tracesToPlatform()) {
            std::string text = std::string(value ? razuvez::StringUtf8View(value).c_str() : "null") + "\n";
            if (stack)
                text += std::string(razuvez::StringUtf8View(stack).c_str()) + "\n";
            m_player->traceHook(text.c_str());
        }
        frame.leave();
        return;
    }
    frame.resumeInCatch();
    frame.leave();
}

} // namespace coreplayer
