/*
 * Runs one script session's side of a debugging connection: it connects, has the debugger answer a
 * password challenge, serves its messages and holds the player while the debugger wants it
 * stopped. Socket events wait on m_events and take effect only when processEvents pops them;
 * messages then pass through admitted to dispatch. Outgoing messages are written into m_recorder
 * and handed to flushMessage, which empties it whether or not it sent anything. m_attached is this
 * session's own state, while the agent keeps what its sessions share. setPlayer must come before
 * connect.
 */
#include "player/core/debugger/PlayerDebugger.h"

#include "host/alert/DebuggerUi.h"
#include "host/runloop/Sleeper.h"
#include "player/core/debugger/DebuggerMessageWriter.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"
#include "player/core/debugger/DebuggerPlayerLink.h"
#include "player/core/debugger/DebuggerRequestHandler.h"
#include "player/core/debugger/PlayerDebuggerAgent.h"
#include "player/core/debugger/RemoteDebugger.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

namespace {

// The longest a connect by host waits for the I/O thread's result; the
// thread itself gives up on the host sooner.
constexpr uint32_t kConnectResultWaitMs = RemoteDebugger::kConnectTimeoutMs + 2000;

// Whether a fault report of the kind stops the player under break_on_fault.
bool faultStops(int32_t kind)
{
    // The two kinds left out still mark a stop as pending in reportError; they only skip the call
    // that stops the player there and then.
    return kind != PlayerDebugger::kUrlOpenFailure && kind != PlayerDebugger::kStackUnderflow;
}

std::string_view withoutLineEnds(std::string_view text)
{
    // Takes off any run of line ends at the back, so "a\r\n\n" becomes "a"; those inside the text
    // stay.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

} // namespace

PlayerDebugger::PlayerDebugger(DebuggerPlayerLink& link) : m_link(link) {}

PlayerDebugger::~PlayerDebugger()
{
    // The agent was given a bare pointer to this session, which must be withdrawn before the
    // object goes.
    if (m_agent)
        m_agent->unregisterSession(m_isolate);
}

void PlayerDebugger::setPlayer(std::shared_ptr<PlayerDebuggerAgent> agent)
{
    // Without an agent the session makes one of its own, so the code after this can count on
    // having one.
    m_agent = agent ? std::move(agent) : std::make_shared<PlayerDebuggerAgent>();
    m_remote = m_agent->remote();
    m_isolate = m_agent->registerSession(this);
}

bool PlayerDebugger::isMain() const { return m_agent && m_agent->mainIsolate() == m_isolate; }

// Asks the socket itself. m_attached can still be true for a while after the socket has closed,
// until the event that says so is handled.
bool PlayerDebugger::isAttached() const { return m_remote && m_remote->state() == RemoteDebugger::kConnected; }

void PlayerDebugger::grantDebugging(const char* password)
{
    const std::string granted = password ? password : "";
    // Granting the same password again keeps the present challenge and does not start another
    // connect.
    if (hasDebugPermission() && granted == m_password)
        return;
    m_password = granted;
    // The challenge is built from the password and has to be replaced with it, or answers would be
    // checked against the former one.
    m_challenge = DebuggerChallenge(m_password);
    if (!m_attached)
        connect(!m_link.readSettings().doNotShow);
}

bool PlayerDebugger::connect(bool promptAllowed)
{
    // After the first try only a caller that allows the prompt gets another, so quiet attempts do
    // not repeat.
    if (!m_agent || m_attached || (m_connectTried && !promptAllowed))
        return false;
    m_connectTried = true;
    // A connection the agent already has is joined without opening a socket. For a worker this is
    // the only way to attach.
    m_attached = m_agent->connected();
    if (m_attached) {
        attachSucceeded();
        return true;
    }
    if (m_link.isWorker()) {
        attachFailed();
        return false;
    }
    if (!hasDebugPermission())
        return false;
    const DebuggerSettings settings = m_link.readSettings();
    const uint16_t port = m_agent->connectPort();
    // Listening comes before calling out. Both clear m_tryLocalConnection, so the configured host
    // is called by one connect at most and later ones go straight to the prompt.
    if (settings.listenForConnection) {
        m_tryLocalConnection = false;
        listen(settings.port);
    } else if (m_tryLocalConnection) {
        m_tryLocalConnection = false;
        if (settings.localHostOnly) {
            connectByHost("localhost", port);
        } else if (!settings.machine.empty()) {
            connectByHost(settings.machine, port);
            // Only a named machine is tried again: one call above and up to kMachineRetries here,
            // each after a pause that blocks this thread. The local host gets a single try.
            for (int32_t retry = 0; !m_attached && retry < kMachineRetries; ++retry) {
                host::Sleeper::current().sleepMs(kRetryDelayMs);
                connectByHost(settings.machine, port);
            }
        }
    }
    // Either is enough for the prompt: a caller that allows it, or settings that do not turn it
    // off.
    if (!m_attached && (promptAllowed || !settings.doNotShow))
        promptForHost();
    if (m_attached) {
        attachSucceeded();
        return true;
    }
    attachFailed();
    return false;
}

bool PlayerDebugger::promptForHost()
{
    if (!host::DebuggerUi::beginPrompt())
        return false;
    // Asks again after each failed host, until one connects or the answer is missing or empty. The
    // loop is left by break, not return, so that endPrompt still pairs with beginPrompt.
    while (!m_attached) {
        const std::optional<std::string> answer = host::DebuggerUi::current().promptForHost();
        if (!answer || answer->empty())
            break;
        // Stored before the attempt, so a host that does not answer is remembered too.
        m_link.rememberDebuggerMachine(*answer);
        connectByHost(*answer, m_agent->connectPort());
        if (!m_attached)
            m_promptAgain = true;
    }
    host::DebuggerUi::endPrompt();
    return m_attached;
}

void PlayerDebugger::connectByHost(const std::string& host, uint16_t port)
{
    if (!m_remote->start(&m_events))
        return;
    // Set before the result is known: the opening sequence is sent while the result is being
    // handled, and flushMessage would drop it from a session that is not attached. A failed result
    // clears the flag again through endSession.
    m_attached = true;
    processEvents();
    // Cleared after the old events are drained, so that only a result arriving from here on ends
    // the wait.
    m_connectResultSeen = false;
    m_remote->connect(host, port);
    // The event that ends a wait may not be the result, hence the loop. The time limit applies to
    // each wait, not to all of them together; one that runs out closes the socket and gives up.
    while (!m_connectResultSeen) {
        if (!m_events.waitForEvent(kConnectResultWaitMs)) {
            TVgc::logMessage("debugger session: no connect result from %s\n", host.c_str());
            m_remote->close();
            m_attached = false;
            return;
        }
        processEvents();
    }
}

bool PlayerDebugger::listen(int32_t port)
{
    // Cleared first, so that both failures below leave the session unattached.
    m_attached = false;
    const int socket = m_link.listenForDebugger(port);
    if (socket < 0)
        return false;
    if (!m_remote->start(&m_events, socket))
        return false;
    // The session counts as attached once the socket is handed over; unlike connectByHost, this
    // does not wait for a connect result.
    m_attached = true;
    processEvents();
    return m_attached;
}

void PlayerDebugger::attachSucceeded()
{
    // A session that connected by itself sent its opening sequence when the result came in. A
    // worker joining a connection had no such event, so it sends its own here and has the agent
    // apply the options to it.
    if (m_link.isWorker() && m_agent->concurrent()) {
        sendOpeningSequence();
        m_agent->applyOptions(*this);
    }
    // A player already stopped in the debugger is not asked to stop again.
    if (!m_link.stoppedInDebugger())
        m_link.requestDebuggerStop();
}

void PlayerDebugger::attachFailed()
{
    // Any stop is undone, or the player would wait for a debugger that is not there.
    m_stopped = false;
    m_link.clearDebuggerStop();
    // The agent's socket is left open when another session fails, since the main one may be using
    // it.
    if (isMain())
        m_remote->close();
}

bool PlayerDebugger::processEvents()
{
    bool handled = false;
    // Each event is off the queue before it is handled, so a handler that comes back here does not
    // meet the same event again.
    while (std::optional<DebuggerSocketEvent> event = m_events.pop()) {
        handleEvent(*event);
        handled = true;
    }
    return handled;
}

// The millisecond is waited for on the event queue: an event that arrives
// meanwhile is handled at once, and a virtual clock does not make the wait
// spin.
void PlayerDebugger::processEventsAfterSleep()
{
    m_events.waitForEvent(1);
    processEvents();
}

void PlayerDebugger::sendResumed() { sendEmpty(debugger::kResumed); }

void PlayerDebugger::handleEvent(const DebuggerSocketEvent& event)
{
    switch (event.kind) {
    case DebuggerSocketEvent::kMessage:
        dispatch(event.type, event.payload);
        break;
    case DebuggerSocketEvent::kClosed:
        // Losing the connection ends the debugging only; the player runs on.
        m_agent->setConnected(false);
        endSession(false);
        break;
    case DebuggerSocketEvent::kConnectResult:
        // Set for success and failure alike, because connectByHost waits for either. Status 0 is
        // success.
        m_connectResultSeen = true;
        if (event.status == 0) {
            m_agent->setConnected(true);
            sendOpeningSequence();
        } else {
            endSession(false);
        }
        break;
    }
}

void PlayerDebugger::sendOpeningSequence()
{
    // This message is written by hand: first the payload's length, then its type. The length
    // counts the 4 bytes of the version and the 1 byte of the id width, not the two header words,
    // so it must change if a field is added.
    m_recorder.appendU32(5);
    m_recorder.appendU32(debugger::kVersion);
    m_recorder.appendU32(uint32_t(m_link.scriptSwfVersion()));
    m_recorder.appendByte(debugger::kIdWidth);
    flushMessage();
    if (m_agent->concurrent())
        sendU32(debugger::kIsolateAnnouncement, m_isolate);
    debugger::appendOptionMessage(m_recorder, debugger::kPlayerOption, "movie", m_link.movieUrl());
    flushMessage();
    // Left out when the connection has already been authenticated, as it can be when a further
    // session joins it.
    if (!m_agent->authenticated() && hasDebugPermission()) {
        // In place of the password itself: what a debugger that knows it
        // needs to prove so.
        debugger::appendOptionMessage(m_recorder, debugger::kPlayerOption, DebuggerChallenge::kNonceOption,
                                      m_challenge.renewNonce());
        debugger::appendOptionMessage(m_recorder, debugger::kPlayerOption, DebuggerChallenge::kSaltOption,
                                      m_challenge.salt());
        flushMessage();
    }
    // Goes last, since it tells the debugger that everything above has been sent.
    sendEmpty(debugger::kInitialInformationComplete);
}

// Until the connection has answered the challenge only option requests
// are served; the answer is the option "auth", and a wrong one, or any
// other request first, closes the connection.
bool PlayerDebugger::admitted(uint32_t type, const std::vector<uint8_t>& payload)
{
    // The result says whether dispatch should go on with the message; false also means that it was
    // dealt with here.
    if (m_agent->authenticated() || type == debugger::kGetOption)
        return true;
    if (type == debugger::kSetOption) {
        DebuggerPayloadReader reader(payload.data(), payload.size());
        const std::string name = reader.readText();
        // Any other option may be set before the challenge is answered.
        if (!DebuggerSessionOptions::namesEqual(name, DebuggerChallenge::kAnswerOption))
            return true;
        // The main session's challenge judges the answer, whichever session received it.
        PlayerDebugger* main = m_agent->mainSession();
        if (main && main->m_challenge.accepts(reader.readText())) {
            m_agent->setAuthenticated(true);
            debugger::appendOptionMessage(m_recorder, debugger::kOptionValue, DebuggerChallenge::kAnswerOption, "true");
            flushMessage();
            // A right answer gives false as well: it has been replied to and must not be
            // remembered or applied as an ordinary option.
            return false;
        }
        TVgc::logMessage("debugger session: the debugger's answer to the challenge is wrong; closing\n");
    } else {
        TVgc::logMessage("debugger session: request %u before the challenge was answered; closing\n", type);
    }
    // The socket is closed here explicitly because endSession closes it only for the main session.
    // The agent and this session are then brought to the same state.
    m_remote->close();
    m_agent->setConnected(false);
    endSession(false);
    return false;
}

void PlayerDebugger::dispatch(uint32_t type, const std::vector<uint8_t>& payload)
{
    if (!admitted(type, payload))
        return;
    DebuggerPayloadReader reader(payload.data(), payload.size());
    switch (type) {
    case debugger::kProcessed:
        // Answers the message afterFrame sends; poll then stops holding the player.
        m_stopped = false;
        break;
    case debugger::kExitDebugging:
        // A byte other than zero asks for the application to be ended as well.
        endSession(reader.readByte() != 0);
        break;
    case debugger::kSetSquelch:
        m_squelch = reader.readU32() != 0;
        // Replies with the state taken on; any value but zero counts as on and is reported as 1.
        sendU32(debugger::kSquelchState, m_squelch ? 1 : 0);
        break;
    case debugger::kGetOption:
        replyOption(reader.readText());
        break;
    case debugger::kSetOption: {
        const std::string name = reader.readText();
        const std::string value = reader.readText();
        // The agent keeps the setting for its sessions. The reply reads the option back, so the
        // debugger sees the value in force, not the text it sent.
        m_agent->rememberOption(name, value);
        applyOption(name, value);
        replyOption(name);
        break;
    }
    case debugger::kListIsolates: {
        const std::vector<uint32_t> isolates = m_agent->isolates();
        // The header needs the size before the entries: 4 bytes each, so three isolates make 12.
        // The list was copied once, so the count and the entries agree.
        debugger::appendHeader(m_recorder, debugger::kIsolateList, uint32_t(4 * isolates.size()));
        for (uint32_t isolate : isolates)
            m_recorder.appendU32(isolate);
        flushMessage();
        break;
    }
    case debugger::kSelectIsolate:
        replyIsolateSelected(reader.readU32());
        break;
    case debugger::kSuspend:
        // The script VM stops at its next method entry.
        m_stopReason = kStopForPause;
        // Only a mark is left here; the reason stays for a later kGetBreakReason.
        m_stopPending = true;
        break;
    case debugger::kGetBreakReason:
        replyBreakReason();
        break;
    default:
        // Menu commands are tried first, then the older engine's handler for requests it claims,
        // then the general one. A request that none of them takes gets no reply.
        if (runMenuCommand(type, reader))
            break;
        if (m_olderEngineHandler && m_olderEngineHandler->takesRequest(type, payload))
            m_olderEngineHandler->handleRequest(*this, type, payload);
        else if (m_handler)
            m_handler->handleRequest(*this, type, payload);
    }
}

void PlayerDebugger::replyIsolateSelected(uint32_t isolate)
{
    // Four bytes of isolate and one byte telling whether this session is the agent's current one.
    debugger::appendHeader(m_recorder, debugger::kIsolateSelected, 5);
    m_recorder.appendU32(isolate);
    m_recorder.appendByte(m_agent->currentSession() == this ? 1 : 0);
    flushMessage();
}

// The stopped movie by its place in the movie list; a stop of script-VM
// code names no action offset or lines around one: those belong to the
// older engine's stops.
void PlayerDebugger::replyBreakReason()
{
    constexpr uint16_t kNoMovie = 0xffff;
    constexpr uint32_t kNoPlace = 0xffffffffu;
    const int32_t movie = m_movies.indexOf(m_stoppedMovie);
    // Two 16-bit fields and three 32-bit ones: 2 + 2 + 12 = 16 bytes.
    debugger::appendHeader(m_recorder, debugger::kBreakReason, 16);
    m_recorder.appendU16(uint16_t(m_stopReason));
    // A movie not in the list, or one whose index does not fit below the marker, goes as kNoMovie;
    // 65534 is the highest index that can be sent.
    m_recorder.appendU16(movie >= 0 && movie < kNoMovie ? uint16_t(movie) : kNoMovie);
    m_recorder.appendU32(kNoPlace);
    m_recorder.appendU32(kNoPlace);
    m_recorder.appendU32(kNoPlace);
    flushMessage();
}

void PlayerDebugger::applyOption(const std::string& name, const std::string& value)
{
    const auto named = [&](const char* option) { return DebuggerSessionOptions::namesEqual(name, option); };
    // The session's own flags come first, then settings of the agent and the player link. The
    // handler sees only names not matched before it.
    if (bool* flag = m_options.flag(name))
        *flag = DebuggerSessionOptions::isOn(value);
    else if (named("concurrent_debugger"))
        m_agent->setConcurrent(DebuggerSessionOptions::isOn(value));
    else if (named("script_timeout"))
        m_link.setScriptTimeLimitMs(m_link.textToInteger(value));
    else if (named("disable_script_stuck_dialog"))
        m_link.setScriptStuckDialogDisabled(DebuggerSessionOptions::isOn(value));
    else if (m_handler)
        m_handler->applyOption(*this, name, value);
}

std::string PlayerDebugger::optionValue(const std::string& name) const
{
    const auto text = [](bool on) { return std::string(on ? "true" : "false"); };
    const auto named = [&](const char* option) { return DebuggerSessionOptions::namesEqual(name, option); };
    if (const bool* flag = m_options.flag(name))
        return text(*flag);
    // These names, "can_terminate" and "disable_script_stuck" have a branch here but none in
    // applyOption, where setting them goes on to the handler.
    if (DebuggerSessionOptions::isConstantTrue(name))
        return text(true);
    if (named("concurrent_debugger"))
        return text(m_agent->concurrent());
    if (named("can_terminate"))
        return text(m_link.canTerminate());
    if (named("script_timeout"))
        return std::to_string(m_link.scriptTimeLimitMs());
    if (named("disable_script_stuck"))
        return text(m_link.scriptStuckCheckDisabled());
    if (named("disable_script_stuck_dialog"))
        return text(m_link.scriptStuckDialogDisabled());
    if (m_handler) {
        // No value means that the handler does not know the name either, and the debugger gets the
        // text "undefined".
        if (std::optional<std::string> value = m_handler->optionValue(name))
            return *value;
    }
    return "undefined";
}

void PlayerDebugger::replyOption(const std::string& name)
{
    debugger::appendOptionMessage(m_recorder, debugger::kOptionValue, name, optionValue(name));
    flushMessage();
}

void PlayerDebugger::endSession(bool terminate)
{
    // The connection belongs to all the agent's sessions, so only the end of the main one closes
    // it.
    if (isMain()) {
        m_remote->close();
        m_agent->setConnected(false);
    }
    m_attached = false;
    m_stopped = false;
    m_link.clearDebuggerStop();
    // Comes after the state is cleared, so a player that has no application to end runs on without
    // a pending debugger stop.
    if (terminate && !m_link.exitApplication())
        TVgc::logMessage("debugger session: no application to end\n");
}

void PlayerDebugger::flushMessage()
{
    // The main session may send whenever it is attached, any other only while the debugger is
    // concurrent.
    if (m_attached && (isMain() || m_agent->concurrent())) {
        m_remote->send(m_isolate, m_recorder.data(), m_recorder.length());
        m_remote->flush();
        // Tells afterFrame that the debugger was sent something during this frame.
        m_messageSent = true;
    }
    // Done for unsent messages too, or their bytes would end up in front of the next one.
    m_recorder.reset();
}

void PlayerDebugger::sendEmpty(uint32_t type)
{
    debugger::appendEmptyMessage(m_recorder, type);
    flushMessage();
}

void PlayerDebugger::sendU32(uint32_t type, uint32_t value)
{
    debugger::appendHeader(m_recorder, type, 4);
    m_recorder.appendU32(value);
    flushMessage();
}

void PlayerDebugger::sendTrace(std::string_view text)
{
    debugger::appendTextMessage(m_recorder, debugger::kTrace, text);
    flushMessage();
}

void PlayerDebugger::reportError(int32_t kind, std::string_view text, const DataRecorder* payload,
                                 std::string_view basePath)
{
    if (!m_attached)
        return;
    // Each case writes one message, which the flush below sends. The case labels are the session's
    // error kinds; the message types of the same names are separate constants.
    switch (kind) {
    case kTargetNotFound: {
        const std::string message = "Target not found: Target=\"" + std::string(text) + "\" Base=\""
                                    + std::string(basePath) + "\"";
        debugger::appendTextMessage(m_recorder, debugger::kTargetNotFound, message);
        break;
    }
    case kRecursionLimit:
        debugger::appendEmptyMessage(m_recorder, debugger::kRecursionLimit);
        break;
    case kErrorKind2:
        debugger::appendEmptyMessage(m_recorder, debugger::kErrorKind2);
        break;
    case kPrototypeChainTooLong:
        debugger::appendEmptyMessage(m_recorder, debugger::kPrototypeChainTooLong);
        break;
    case kUrlOpenFailure:
        debugger::appendTextMessage(m_recorder, debugger::kUrlOpenFailure, text);
        break;
    case kScriptException:
        debugger::appendExceptionMessage(m_recorder, text, payload);
        break;
    case kStackUnderflow:
        debugger::appendHeader(m_recorder, debugger::kStackUnderflow, 4);
        m_recorder.appendU32(0);
        break;
    case kZeroLimit:
        debugger::appendHeader(m_recorder, debugger::kZeroLimit, 4);
        m_recorder.appendU32(0);
        break;
    case kScriptStuck:
        debugger::appendEmptyMessage(m_recorder, debugger::kScriptStuck);
        break;
    case kConsoleError:
        // With the option off only the text is withheld; the break_on_fault test below still
        // applies.
        if (m_options.consoleErrors)
            debugger::appendTextMessage(m_recorder, debugger::kConsoleError, withoutLineEnds(text));
        break;
    default:
        // An unknown kind leaves here, so it neither sends anything nor stops the player.
        return;
    }
    flushMessage();
    // During an evaluation the error came from serving the debugger's own request, and a stop
    // would interrupt that request.
    if (!m_options.breakOnFault || m_insideEvaluation)
        return;
    m_stopReason = kStopForFault;
    m_stopPending = true;
    // The pending mark is set for any kind that gets this far; only some also stop the player at
    // once.
    if (faultStops(kind))
        m_link.stopForFault();
}

bool PlayerDebugger::poll()
{
    // Events go first because they can end the session; the handler is polled only if it is still
    // attached afterwards.
    processEvents();
    if (m_attached && m_olderEngineHandler)
        m_olderEngineHandler->poll(*this);
    // The host prompt failed: a platform would refresh its stage view here;
    // this one has nothing to refresh.
    m_promptAgain = false;
    // True tells the caller to keep holding the player; it lasts until kProcessed arrives or the
    // session ends.
    return m_attached && m_stopped;
}

void PlayerDebugger::afterFrame()
{
    // A frame in which nothing was sent needs no acknowledgement, so the player goes straight on.
    if (!m_attached || m_stopped || !m_messageSent)
        return;
    m_stopped = true;
    sendEmpty(debugger::kFrameProcessed);
    // Must come after the send, whose flush sets the flag again. Cleared earlier, it would make
    // each later frame wait for the debugger even with nothing new to report.
    m_messageSent = false;
}

void PlayerDebugger::teardown()
{
    if (!m_agent)
        return;
    // The farewell messages are only collected here and leave together in the flush below.
    if (m_attached) {
        if (isMain())
            debugger::appendEmptyMessage(m_recorder, debugger::kPlayerExit);
        else {
            debugger::appendHeader(m_recorder, debugger::kIsolateExit, 4);
            m_recorder.appendU32(m_isolate);
        }
    }
    if (!isMain()) {
        // When the session that leaves is the selected one, the main isolate takes its place, and
        // the debugger is told in the same batch.
        const bool wasCurrent = m_agent->currentSession() == this;
        if (wasCurrent)
            m_agent->selectIsolate(m_agent->mainIsolate());
        if (wasCurrent && m_attached) {
            debugger::appendHeader(m_recorder, debugger::kIsolateSelected, 5);
            m_recorder.appendU32(m_agent->mainIsolate());
            m_recorder.appendByte(1);
        }
    }
    // Has to run while the session is still registered and attached, since flushMessage tests both
    // before it sends.
    flushMessage();
    // Asked before unregistering, because isMain depends on what the agent has registered.
    const bool main = isMain();
    m_agent->unregisterSession(m_isolate);
    if (main) {
        // Closed only after the flush, so that the exit message can go out first.
        m_remote->close();
        m_agent->setConnected(false);
    }
    m_stopped = false;
    m_link.clearDebuggerStop();
    m_attached = false;
}

} // namespace coreplayer
