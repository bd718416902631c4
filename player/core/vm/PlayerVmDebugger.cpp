#include "player/core/vm/PlayerVmDebugger.h"

#include <algorithm>
#include <string>

#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerLocation.h"
#include "player/core/debugger/DebuggerMessageWriter.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"
#include "player/core/debugger/DebuggerPlayerLink.h"
#include "player/core/debugger/DebuggerRequests.h"
#include "player/core/debugger/DebuggerThreadGate.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "vm/abc/Traits.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/Namespace.h"
#include "vm/core/StackTrace.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/CodeContext.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AbcDebugInfo.h"
#include "vm/exec/DebugFrame.h"
#include "vm/exec/DebugSourceFile.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

namespace {

std::string utf8(razuvez::String* text) { return razuvez::StringUtf8View(text).c_str(); }

} // namespace

PlayerVmDebugger::PlayerVmDebugger(razuvez::VmCore* core) : razuvez::VmDebugger(core)
{
    m_held.emplace(core->gc());
    m_watches.emplace(core->gc());
}

PlayerVmDebugger::~PlayerVmDebugger() = default;

void PlayerVmDebugger::attachSession(PlayerDebugger* session, DebuggerThreadGate* gate)
{
    if (m_session)
        m_session->setRequestHandler(nullptr);
    m_session = session;
    m_gate = gate;
    m_enabled = session && session->hasDebugPermission();
    if (session)
        session->setRequestHandler(this);
}

bool PlayerVmDebugger::setEnabled(bool enabled) { return std::exchange(m_enabled, enabled); }

uint32_t PlayerVmDebugger::fileIdOf(const razuvez::DebugSourceFile* file) const
{
    for (const auto& [known, id] : m_files) {
        if (known == file)
            return id;
    }
    return kNoFile;
}

razuvez::DebugSourceFile* PlayerVmDebugger::fileWithId(uint32_t fileId) const
{
    for (const auto& [file, id] : m_files) {
        if (id == fileId)
            return file;
    }
    return nullptr;
}

bool PlayerVmDebugger::setBreakpoint(uint32_t fileId, int32_t line)
{
    razuvez::DebugSourceFile* file = fileWithId(fileId);
    return file && file->setBreakpoint(line);
}

bool PlayerVmDebugger::clearBreakpoint(uint32_t fileId, int32_t line)
{
    razuvez::DebugSourceFile* file = fileWithId(fileId);
    if (!file || !file->hasBreakpoint(line))
        return false;
    file->clearBreakpoint(line);
    return true;
}

// A stop serves the debugger on the player thread until it lets the player
// go; a stop reached while one is served (inside code the debugger had
// run) does not stop again.
void PlayerVmDebugger::enterDebugger()
{
    if (!m_enabled || !m_session)
        return;
    DebuggerPlayerLink& link = m_session->link();
    if (!m_session->isAttached()) {
        m_enabled = false;
        link.clearDebuggerStop();
        return;
    }
    if (m_stopped) {
        restoreStepState();
        return;
    }
    m_stopped = true;
    const bool armed = m_gate && m_gate->isArmed();
    if (m_gate)
        m_gate->setArmed(false);
    if (!m_files.empty() && m_gate) {
        sendStop();
        m_gate->waitAtGate(DebuggerThreadGate::kDebuggerStop);
    }
    if (m_gate)
        m_gate->setArmed(armed);
    link.clearDebuggerStop();
    m_stopped = false;
    m_held->clear();
    // What the watched slots hold now stops no more.
    m_watches->rebase();
    if (!m_session->isAttached())
        m_enabled = false;
}

bool PlayerVmDebugger::watchpointHit() { return m_enabled && !m_stopped && m_watches->anyChanged(); }

// The movie whose code runs now, by the code context the player gives
// each movie's code: that of the innermost frame that has one. 0 for code
// of no movie.
uint64_t PlayerVmDebugger::movieOfRunningCode() const
{
    razuvez::CodeContext* context = core()->findCodeContext();
    return context ? uint64_t(reinterpret_cast<uintptr_t>(PlayerCodeContext::from(context)->movie())) : 0;
}

void PlayerVmDebugger::sendStop()
{
    m_session->setStoppedMovie(movieOfRunningCode());
    if (m_session->stopReason() == 0)
        m_session->setStopReason(kStopBreak);
    const bool wide = m_session->options().wideLineDebugger;
    const int32_t count = std::min(frameCount(core()), kMaxFrames);
    DataRecorder frames;
    DebuggerLocation stop{kNoFile, kNoFile};
    std::string stopName;
    for (int32_t n = 0; n < count; ++n) {
        razuvez::DebugFrame frame;
        if (!frameAt(core(), n, frame))
            break;
        razuvez::DebugSourceFile* file = nullptr;
        int32_t line = 0;
        DebuggerLocation location{kNoFile, kNoFile};
        if (frame.sourceLocation(file, line) && fileIdOf(file) != kNoFile)
            location = {fileIdOf(file), uint32_t(line)};
        const std::string name = utf8(frame.methodName());
        if (n == 0) {
            stop = location;
            stopName = name;
        }
        location.appendTo(frames, wide);
        frames.appendU64(1);
        frames.appendText(name);
    }
    DataRecorder& out = m_session->recorder();
    debugger::appendHeader(out, debugger::kStopped, uint32_t((wide ? 8 : 4) + 8 + stopName.size() + 1));
    stop.appendTo(out, wide);
    out.appendU64(1);
    out.appendText(stopName);
    m_session->flushMessage();
    debugger::appendHeader(out, debugger::kStack, uint32_t((wide ? 8 : 4) + 4 + frames.length()));
    stop.appendTo(out, wide);
    out.appendU32(uint32_t(count));
    out.appendBytes(frames.data(), frames.length());
    m_session->flushMessage();
}

void PlayerVmDebugger::methodEntered(razuvez::MethodEnv*)
{
    if (!m_enabled || m_stopped || !m_session)
        return;
    DebuggerPlayerLink& link = m_session->link();
    if (!link.debuggerStopRequested()) {
        if (!m_session->isAttached())
            return;
        m_session->processEvents();
        if (!m_session->stopPending() || m_session->stopReason() != PlayerDebugger::kStopForPause)
            return;
    }
    if (!m_session->isConnected()) {
        m_session->connect(false);
        if (!link.debuggerStopRequested())
            return;
    }
    enterDebugger();
}

void PlayerVmDebugger::onPoolParsed(razuvez::PoolObject* pool)
{
    razuvez::AbcDebugInfo* info = processAbc(pool);
    if (!info || info->sourceCount() == 0 || !m_session)
        return;
    const bool firstBlock = m_files.empty();
    // The block is the code of the movie it is parsed for, which the
    // debugger then names by its place in the movie list.
    const uint64_t movie = movieOfRunningCode();
    const int32_t movieIndex = movie ? m_session->movies().list(movie) : 0;
    std::vector<std::pair<razuvez::DebugSourceFile*, uint32_t>> added;
    for (int32_t i = 0; i < info->sourceCount(); ++i) {
        razuvez::DebugSourceFile* file = info->sourceAt(i);
        if (fileIdOf(file) != kNoFile)
            continue;
        added.emplace_back(file, m_session->takeFileId());
        m_files.push_back(added.back());
    }
    if (added.empty() || !m_session->isAttached())
        return;
    if (!firstBlock) {
        // The debugger places its breakpoints in the new code before it runs.
        m_session->setStopReason(kStopNewScripts);
        m_session->link().requestDebuggerStop();
    }
    announceFiles(added, uint32_t(movieIndex));
}

void PlayerVmDebugger::announceFiles(const std::vector<std::pair<razuvez::DebugSourceFile*, uint32_t>>& files,
                                     uint32_t movieIndex)
{
    DataRecorder& out = m_session->recorder();
    debugger::appendHeader(out, debugger::kScriptCount, 8);
    out.appendU32(uint32_t(m_files.size()));
    out.appendU32(movieIndex);
    m_session->flushMessage();
    for (const auto& [file, id] : files) {
        const std::string name = utf8(file->name());
        debugger::appendHeader(out, debugger::kScriptFile, uint32_t(name.size() + 1 + 1 + 12));
        out.appendU32(id);
        out.appendU32(0);
        out.appendText(name);
        out.appendText("");
        out.appendU32(movieIndex);
        m_session->flushMessage();
    }
}

void PlayerVmDebugger::handleRequest(PlayerDebugger& session, uint32_t type, const std::vector<uint8_t>& payload)
{
    DebuggerPayloadReader reader(payload.data(), payload.size());
    const bool wide = session.options().wideLineDebugger;
    switch (type) {
    case debugger::kStepOver:
        stepOver(core());
        break;
    case debugger::kStepInto:
        stepInto(core());
        break;
    case debugger::kStepOut:
        stepOut(core());
        break;
    case debugger::kSetBreakpoint: {
        const DebuggerLocation location = readBreakpointRequest(reader, wide);
        replyBreakpoint(setBreakpoint(location.file, int32_t(location.line)), location.file, location.line);
        return;
    }
    case debugger::kClearBreakpoint: {
        const DebuggerLocation location = readBreakpointRequest(reader, wide);
        clearBreakpoint(location.file, int32_t(location.line));
        return;
    }
    case debugger::kGetVariable:
    case debugger::kGetVariableInvokingGetters:
        serveGetVariable(session, type, payload);
        return;
    case debugger::kGetFrame:
        serveGetFrame(session, payload);
        return;
    case debugger::kSetVariable:
        serveSetVariable(session, payload);
        return;
    case debugger::kAddWatch:
    case debugger::kRemoveWatch:
    case debugger::kAddWatchWide:
    case debugger::kRemoveWatchWide:
        serveWatch(session, type, payload);
        return;
    case debugger::kCallFunction:
        serveCallFunction(session, payload);
        return;
    case debugger::kEvaluateOperator:
        serveEvaluateOperator(session, payload);
        return;
    case debugger::kContinue:
        session.setStoppedMovie(0);
        break;
    default:
        return;
    }
    // Continue and the steps let the stopped player go; a step leaves a
    // stop pending, continue none.
    session.setStopReason(0);
    session.setStopPending(type != debugger::kContinue);
    if (m_stopped && m_gate)
        m_gate->resume();
}

std::optional<std::string> PlayerVmDebugger::optionValue(const std::string& name) const
{
    if (DebuggerSessionOptions::namesEqual(name, "verbose"))
        return std::string(core()->config().verboseFlags != 0 ? "true" : "false");
    if (DebuggerSessionOptions::namesEqual(name, "trace"))
        return std::to_string(consoleTraceLevel());
    if (DebuggerSessionOptions::namesEqual(name, "getter_timeout"))
        return std::to_string(m_getterTimeLimitMs);
    if (DebuggerSessionOptions::namesEqual(name, "setter_timeout"))
        return std::to_string(m_setterTimeLimitMs);
    return std::nullopt;
}

bool PlayerVmDebugger::applyOption(PlayerDebugger& session, const std::string& name, const std::string& value)
{
    if (DebuggerSessionOptions::namesEqual(name, "verbose")) {
        core()->config().verboseFlags = DebuggerSessionOptions::isOn(value) ? razuvez::VmCore::kVerboseAll : 0;
        return true;
    }
    if (DebuggerSessionOptions::namesEqual(name, "astrace")) {
        setConsoleTraceLevel(session.link().textToInteger(value));
        return true;
    }
    if (DebuggerSessionOptions::namesEqual(name, "getter_timeout")) {
        m_getterTimeLimitMs = session.link().textToInteger(value);
        return true;
    }
    if (DebuggerSessionOptions::namesEqual(name, "setter_timeout")) {
        m_setterTimeLimitMs = session.link().textToInteger(value);
        return true;
    }
    return false;
}

void PlayerVmDebugger::replyBreakpoint(bool set, uint32_t fileId, uint32_t line)
{
    if (!set && !m_session->options().notifyOnFailure)
        return;
    const bool wide = m_session->options().wideLineDebugger;
    DataRecorder& out = m_session->recorder();
    debugger::appendHeader(out, debugger::kBreakpointsSet, set ? (wide ? 12 : 8) : 4);
    out.appendU32(set ? 1 : 0);
    if (set)
        DebuggerLocation{fileId, line}.appendTo(out, wide);
    m_session->flushMessage();
}

// An instance of the runtime's stack overflow error, or of a class derived
// from it, known by its qualified name.
bool PlayerVmDebugger::isStackOverflowError(razuvez::Atom value) const
{
    if (!razuvez::isObjectAtom(value) || !razuvez::atomObject(value))
        return false;
    for (razuvez::Traits* traits = razuvez::atomObject(value)->traits(); traits; traits = traits->base()) {
        const razuvez::Namespace* ns = traits->ns();
        if (traits->name() && utf8(traits->name()) == kStackOverflowClass && ns && ns->uri()
            && utf8(ns->uri()) == kStackOverflowPackage)
            return true;
    }
    return false;
}

// The exception goes to the debugger with its text and, unless it is a
// stack overflow (whose value cannot be inspected safely: only its message
// is read), whether it will be caught and the thrown value's record.
bool PlayerVmDebugger::filterException(razuvez::ExceptionRecord* record, bool willBeCaught)
{
    if (!m_enabled || !m_session || !m_session->isAttached()
        || record->hasFlag(razuvez::ExceptionRecord::kNotCatchable)
        || record->hasFlag(razuvez::ExceptionRecord::kNotReportedToTelemetry) || !core()->callStackTop())
        return false;
    const razuvez::Atom value = record->value();
    const bool overflow = isStackOverflowError(value);
    std::string text;
    DataRecorder payload;
    if (overflow) {
        uint32_t flags = 0;
        const razuvez::Atom message = runCatching(flags, [&] {
            return razuvez::atomObject(value)->toplevel()->getPublicProperty(value, core()->internCString("message"));
        });
        text = utf8(core()->convertToString(message));
    } else {
        text = utf8(core()->convertToString(value));
        payload.appendByte(willBeCaught ? 1 : 0);
        appendVariable(payload, 0, "", value, 0);
    }
    if (razuvez::StackTrace* trace = record->stackTrace())
        text += "\n" + utf8(trace->format(core()));
    m_session->reportError(PlayerDebugger::kScriptException, text, overflow ? nullptr : &payload);
    return true;
}

} // namespace coreplayer
