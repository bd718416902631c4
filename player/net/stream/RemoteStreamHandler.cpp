/*
 * Applies a script's stream commands locally before the server hears of them. The handle method
 * picks a method by name, and the result decides what follows: false lets the stream send the
 * command, true means the method has answered, rewritten or replaced it. Seek and pause work on
 * buffered media only when the stream has both a buffer time and an engine; otherwise the server
 * does the work. The raw-pause flag links pause, the periodic turn and the resume, because a
 * resume must undo the same kind of pause that was sent.
 */
#include "player/net/stream/RemoteStreamHandler.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <strings.h>

#include "player/core/vm/PlayerToplevel.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/stream/NetStreamCore.h"
#include "player/net/stream/StreamPlaybackEngine.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

// These two stand in for a start or length the options lack when a later positional argument still
// has to be passed.
constexpr double kDefaultStart = -2;
constexpr double kDefaultLength = -1;
constexpr double kLongestSwitchLeadSeconds = 3;
// The floors keep the limits derived from the buffer time from becoming tiny when a stream has a
// short one.
constexpr uint32_t kSmartPauseFloorMs = 600000;
constexpr uint32_t kRawPauseFloorMs = 60000;
constexpr uint32_t kTransmitFloorMs = 90000;

// Null is kept out because members are read from the value next.
bool isObject(razuvez::Atom value) { return razuvez::isObjectAtom(value) && !razuvez::isNull(value); }

// Anything but a string gives an empty text. The result is a copy, since the view it is read from
// ends with the statement.
std::string textOf(razuvez::Atom value)
{
    return razuvez::isStringAtom(value) ? razuvez::StringUtf8View(razuvez::atomString(value)).c_str() : std::string();
}

// Only undefined counts as absent: an option given as 0, false or null is still passed on.
bool isDefined(razuvez::Atom value) { return value != razuvez::undefinedAtom; }

} // namespace

bool RemoteStreamHandler::handle(razuvez::String* name, razuvez::Atom, const razuvez::Atom* arguments, int32_t count)
{
    const std::string command = razuvez::StringUtf8View(name).c_str();
    if (strcasecmp(command.c_str(), "play2") == 0 || strcasecmp(command.c_str(), "loadMetadata") == 0)
        return play2(arguments, count);
    if (strcasecmp(command.c_str(), "play") == 0)
        return play(arguments, count);
    if (strcasecmp(command.c_str(), "seek") == 0)
        return seek(arguments, count);
    if (strcasecmp(command.c_str(), "pause") == 0)
        return pause(arguments, count);
    if (strcasecmp(command.c_str(), "publish") == 0)
        return publish(arguments, count);
    return false;
}

// ---- play2 --------------------------------------------------------------------------

bool RemoteStreamHandler::play2(const razuvez::Atom* arguments, int32_t count)
{
    // Without a live toplevel or an options object nothing is inspected, and the command goes to
    // the server as it came.
    PlayerToplevel* toplevel = m_stream.liveToplevel();
    const razuvez::Atom options = count > 0 ? arguments[0] : razuvez::undefinedAtom;
    if (toplevel && isObject(options)) {
        razuvez::VmCore* core = toplevel->core();
        auto member = [&](const char* name) { return toplevel->getPublicProperty(options, core->internLatin1(name)); };
        const razuvez::Atom transition = member("transition");
        // No transition is a plain play, as a reset.
        const std::string kind = razuvez::isStringAtom(transition) ? textOf(transition) : "reset";
        if (razuvez::isStringAtom(transition) || kind == "reset") {
            if (strcasecmp(kind.c_str(), "reset") == 0 || strcasecmp(kind.c_str(), "stop") == 0
                || strcasecmp(kind.c_str(), "append") == 0)
                return rewriteAsPlay(options, kind.c_str());
            if (strcasecmp(kind.c_str(), "resume") == 0) {
                // A stream with nothing to resume plays afresh.
                if (m_stream.bufferLengthMs() == 0 && m_stream.timeSeconds() == 0)
                    return rewriteAsPlay(options, "reset");
                // The server is told where to go on, in seconds: an engine position of 12500 ms
                // becomes an offset of 12.5. The value is written into the script's own options
                // object, which the stream then sends.
                const double position = m_stream.engine() ? m_stream.engine()->positionMs() : 0;
                toplevel->setPublicProperty(options, core->internLatin1("offset"), core->atomFromDouble(position * 0.001));
            } else if (strcasecmp(kind.c_str(), "switch") == 0) {
                const razuvez::Atom offset = member("offset");
                const double time = m_stream.timeSeconds();
                // A negative offset asks for a switch point to be chosen: the later of the stream
                // time and the last media time, plus what is buffered, at most 3 s. With 8000 ms
                // buffered, a time of 10 s and last media at 12500 ms, it is 3 + 12.5 = 15.5. An
                // offset past the current time, or none, is left alone.
                if (isDefined(offset) && core->convertToNumber(offset) < 0) {
                    const double buffered = double(m_stream.bufferLengthMs()) / 1000;
                    const double switched = std::min(buffered, kLongestSwitchLeadSeconds)
                                            + std::max(time, double(m_stream.lastMediaTimestamp()) / 1000);
                    toplevel->setPublicProperty(options, core->internLatin1("offset"), core->atomFromDouble(switched));
                } else if (isDefined(offset) && core->convertToNumber(offset) >= 0
                           && core->convertToNumber(offset) <= time) {
                    m_stream.sendStatus("NetStream.Play.Failed", "error",
                                        "Switch offset is earlier than current stream time");
                    // The failure has been reported, so true keeps the switch from the server.
                    return true;
                }
            }
        }
    }
    // Reached only by what the server still gets as play2; the rewritten forms leave earlier, and
    // play marks its own request.
    m_stream.setPlayRequested(true);
    return false;
}

bool RemoteStreamHandler::rewriteAsPlay(razuvez::Atom options, const char* transition)
{
    // Used without a null test: play2 calls this only after it has found the toplevel live.
    PlayerToplevel* toplevel = m_stream.liveToplevel();
    razuvez::VmCore* core = toplevel->core();
    auto member = [&](const char* name) { return toplevel->getPublicProperty(options, core->internLatin1(name)); };
    // On the stack, where the collector finds them while the play runs.
    razuvez::Atom rewritten[4] = {razuvez::falseAtom, razuvez::undefinedAtom, razuvez::undefinedAtom,
                                  razuvez::undefinedAtom};
    // A stop, or options without a string stream name, keep this single false argument and become
    // play(false).
    int32_t count = 1;
    const razuvez::Atom name = member("streamName");
    if (razuvez::isStringAtom(name) && strcasecmp(transition, "stop") != 0) {
        const razuvez::Atom start = member("start");
        const razuvez::Atom length = member("len");
        rewritten[0] = name;
        // An append always passes all four arguments, as the last one, false, is what keeps play
        // from restarting a stream that is playing.
        if (strcasecmp(transition, "append") == 0) {
            rewritten[1] = isDefined(start) ? start : core->atomFromDouble(kDefaultStart);
            rewritten[2] = isDefined(length) ? length : core->atomFromDouble(kDefaultLength);
            rewritten[3] = razuvez::falseAtom;
            count = 4;
        } else if (isDefined(length)) {
            // Arguments are positional, so a length alone needs a start before it: a name "a" with
            // len 10 becomes play("a", -2, 10).
            rewritten[1] = isDefined(start) ? start : core->atomFromDouble(kDefaultStart);
            rewritten[2] = length;
            count = 3;
        } else if (isDefined(start)) {
            rewritten[1] = start;
            count = 2;
        }
    }
    m_stream.call(core->internLatin1("play"), razuvez::nullObjectAtom, rewritten, count);
    return true;
}

// ---- play ---------------------------------------------------------------------------

bool RemoteStreamHandler::play(const razuvez::Atom* arguments, int32_t count)
{
    // Set first for every play; play(false) takes it back below.
    m_stream.setPlayRequested(true);
    m_stream.lockHardwareDecoder();
    if (m_stream.directPublisher()) {
        m_stream.sendStatus("NetStream.Play.Failed", "error");
        return true;
    }
    // A stream cannot publish and play at once, so publishing ends before the play state is read
    // for the restart.
    if (m_stream.playState() == NetStreamCore::kPublishing)
        m_stream.close(false);
    const razuvez::Atom first = count > 0 ? arguments[0] : razuvez::undefinedAtom;
    if (first == razuvez::falseAtom) {
        m_stream.setTimeSeconds(0);
        m_stream.setPlayRequested(false);
    }
    // Only a boolean first argument lifts a pause. A play by name on a paused stream stays paused,
    // and its state is then not set to playing below.
    if (razuvez::isBooleanAtom(first))
        m_stream.setPaused(false);
    // Only a real true in fourth place asks for the reset; 1 or "true" does not. A stream that is
    // not yet playing restarts in either case.
    const bool resetAsked = count > 3 && arguments[3] == razuvez::trueAtom;
    const bool restart = resetAsked || m_stream.playState() != NetStreamCore::kPlaying;
    if (restart) {
        m_stream.setTimeSeconds(0);
        m_stream.reset(false);
    }
    if (!m_stream.paused())
        m_stream.setPlayState(NetStreamCore::kPlaying);
    m_resumeSeen = false;
    // An empty name leaves the last playing name in place.
    if (razuvez::isStringAtom(first) && razuvez::atomString(first)->length() > 0)
        m_stream.setPlayingName(textOf(first));
    return false;
}

// ---- seek ---------------------------------------------------------------------------

void RemoteStreamHandler::reportSeekStart(uint32_t targetMs)
{
    // Content below this version gets no such event.
    if (m_stream.contentVersion() < NetStreamCore::kDataEventVersion)
        return;
    const std::string description = "Start Seeking " + std::to_string(targetMs);
    m_stream.sendStatus("NetStream.SeekStart.Notify", "status", description.c_str());
}

bool RemoteStreamHandler::seek(const razuvez::Atom* arguments, int32_t count)
{
    m_stream.lockHardwareDecoder();
    const int32_t state = m_stream.playState();
    if (state == NetStreamCore::kPublishing)
        return false;
    // With nothing played yet there is no buffer to search, so the stream only becomes playing and
    // the server seeks.
    if (state == NetStreamCore::kIdle) {
        m_stream.setPlayState(NetStreamCore::kPlaying);
        return false;
    }
    PlayerToplevel* toplevel = m_stream.liveToplevel();
    if (count < 1 || !razuvez::isNumberAtom(arguments[0]) || !toplevel)
        return false;
    const double requested = toplevel->core()->convertToNumber(arguments[0]);
    // NaN, negative values and values of 2^32 or more become 0, because converting them to 32 bits
    // would be undefined. 1500.9 gives 1500. The server still receives the script's own argument.
    const uint32_t target = requested > 0 && requested < 4294967296.0 ? uint32_t(requested) : 0;
    StreamPlaybackEngine* engine = m_stream.engine();
    reportSeekStart(target);
    if (m_stream.bufferTimeMs() == 0 || !engine) {
        m_engineRestarted = false;
        return false;
    }
    // When the target lies in the buffer, the server gets seekRaw instead of seek, and true keeps
    // the seek itself from being sent as well.
    if (engine->inBufferSeekActive() && engine->seekInBuffer(target)) {
        m_stream.playbackBuffer().raiseSeek(target);
        m_stream.sendCommand("seekRaw", razuvez::nullObjectAtom, arguments, count);
        const uint32_t buffered = engine->bufferLengthMs();
        // So much is held ahead that the server may stop sending for now: with a 10 s buffer time
        // the limit is 90 s, with 40 s it is 120 s.
        if (buffered > std::max(3 * m_stream.bufferTimeMs(), kTransmitFloorMs) && !m_stream.paused())
            setTransmit(false);
        return true;
    }
    // The buffer cannot serve the target, so the engine starts over before the server sends media
    // from the new place.
    engine->restart(true);
    m_engineRestarted = false;
    m_stream.setPlayState(NetStreamCore::kPlaying);
    return false;
}

// ---- pause --------------------------------------------------------------------------

bool RemoteStreamHandler::pause(const razuvez::Atom* arguments, int32_t count)
{
    const bool wasPaused = m_stream.paused();
    const razuvez::Atom flag = count > 0 ? arguments[0] : razuvez::undefinedAtom;
    // Without a boolean the call toggles the pause.
    const bool pausing = razuvez::isBooleanAtom(flag) ? flag == razuvez::trueAtom : !wasPaused;
    const bool changed = pausing != wasPaused;
    // Stored before the state tests, so that an idle or publishing stream remembers its pause too.
    m_stream.setPaused(pausing);
    const int32_t state = m_stream.playState();
    if (state == NetStreamCore::kIdle) {
        if (!pausing) {
            m_stream.lockHardwareDecoder();
            m_stream.setPlayState(NetStreamCore::kPlaying);
        }
        return false;
    }
    if (state == NetStreamCore::kPublishing)
        return false;
    StreamPlaybackEngine* engine = m_stream.engine();
    if (m_stream.bufferTimeMs() == 0 || !engine) {
        // Direct mode: the server pauses; what was queued goes.
        if (changed && engine)
            engine->restart(true);
        m_engineRestarted = true;
        return false;
    }
    // The engine holds the media: a pause keeps receiving while the buffer
    // has room, and a resume plays on from what it holds.
    if (pausing) {
        // Too much is buffered to go on receiving, so the engine is restarted and the server
        // pauses for real. With a 30 s buffer time the limit is 10 minutes, as twice 30 s is less.
        if (engine->bufferLengthMs() > std::max(2 * m_stream.bufferTimeMs(), kSmartPauseFloorMs)) {
            engine->restart(true);
            m_stream.sendCommand("pause", razuvez::nullObjectAtom, arguments, count);
            m_rawPaused = false;
        } else {
            sendPauseRaw(true);
            // A second pause must not set the flag: the first may have become a real pause
            // meanwhile, and the resume must then undo that one.
            if (!wasPaused)
                m_rawPaused = true;
        }
    } else if (m_rawPaused) {
        sendPauseRaw(false);
        m_rawPaused = false;
    } else {
        PlayerToplevel* toplevel = m_stream.liveToplevel();
        if (toplevel) {
            // After a real pause the server needs the position to send from, so the resume carries
            // it in milliseconds.
            razuvez::Atom values[2] = {razuvez::falseAtom, toplevel->core()->atomFromDouble(engine->positionMs())};
            m_stream.sendCommand("pause", razuvez::nullObjectAtom, values, 2);
        }
    }
    return true;
}

// Sends the stream's own time, not the engine position a real pause sends: 12.7 s goes out as
// 12000.
void RemoteStreamHandler::sendPauseRaw(bool flag)
{
    PlayerToplevel* toplevel = m_stream.liveToplevel();
    if (!toplevel)
        return;
    // The position in whole seconds.
    const double position = std::floor(m_stream.timeSeconds()) * 1000;
    razuvez::Atom values[2] = {razuvez::booleanAtom(flag), toplevel->core()->atomFromDouble(position)};
    m_stream.sendCommand("pauseRaw", razuvez::nullObjectAtom, values, 2);
}

// The stream stays paused; only the server's side changes. Clearing the flag stops tick from
// sending this again and makes the resume a plain pause command with a position.
void RemoteStreamHandler::sendRealPause()
{
    PlayerToplevel* toplevel = m_stream.liveToplevel();
    StreamPlaybackEngine* engine = m_stream.engine();
    if (!toplevel || !engine)
        return;
    razuvez::Atom values[2] = {razuvez::trueAtom, toplevel->core()->atomFromDouble(engine->positionMs())};
    m_stream.sendCommand("pause", razuvez::nullObjectAtom, values, 2);
    m_rawPaused = false;
}

void RemoteStreamHandler::tick()
{
    StreamPlaybackEngine* engine = m_stream.engine();
    const uint32_t buffer = m_stream.bufferTimeMs();
    if (!engine || buffer == 0 || !m_stream.paused() || !m_rawPaused)
        return;
    // With a 10 s buffer time a raw pause may fill 60 s, with 45 s it may fill 90 s, and the
    // stream's own maximum caps either.
    const uint32_t limit = std::min(std::max(2 * buffer, kRawPauseFloorMs), m_stream.maxPauseBufferTimeMs());
    if (engine->bufferLengthMs() >= limit)
        sendRealPause();
}

void RemoteStreamHandler::setTransmit(bool on)
{
    // A request for the state already in force sends nothing.
    if (m_stream.groupStream() || m_transmitOff == !on)
        return;
    PlayerToplevel* toplevel = m_stream.liveToplevel();
    if (!toplevel)
        return;
    // Changed only once the command can be sent, so that a call without a toplevel can be
    // repeated.
    m_transmitOff = !on;
    const double position = m_stream.engine() ? m_stream.engine()->positionMs() : 0;
    razuvez::Atom values[2] = {razuvez::booleanAtom(m_stream.paused() || m_stream.held()),
                               toplevel->core()->atomFromDouble(position)};
    m_stream.sendCommand(on ? "startTransmit" : "stopTransmit", razuvez::nullObjectAtom, values, 2);
}

// ---- publish, close, reset ----------------------------------------------------------

bool RemoteStreamHandler::publish(const razuvez::Atom* arguments, int32_t count)
{
    if (m_stream.peerSubscriber()) {
        m_stream.sendStatus("NetStream.Publish.Failed", "error");
        return true;
    }
    if (m_stream.playState() == NetStreamCore::kPlaying)
        m_stream.close(false);
    // Only a real false ends publishing; a call without arguments starts it. The server gets the
    // command in both cases.
    const bool unpublish = count > 0 && arguments[0] == razuvez::falseAtom;
    m_stream.startPublishing(!unpublish);
    return false;
}

void RemoteStreamHandler::close(bool final)
{
    NetConnection* connection = m_stream.connection();
    if (!connection || connection->isLocal())
        return;
    using Route = NetStreamCore::PlainRoute;
    // At the stream's end its channels go at once: what it sends last goes
    // on the connection's.
    const bool onConnection = final && !m_stream.peerSubscriber();
    // The close goes before the delete, and a stream that is not ending for good sends only the
    // close.
    if (!m_stream.directPublisher())
        m_stream.sendPlainCommand("closeStream", 0, false, onConnection ? Route::StreamOnConnection : Route::Stream);
    if (final && !m_stream.directPublisher() && !m_stream.groupStream())
        m_stream.sendPlainCommand("deleteStream", 0, true, onConnection ? Route::Connection : Route::Stream);
}

// A partial reset keeps the raw-pause flag, so that a later resume still undoes the pause the
// server holds.
void RemoteStreamHandler::reset(bool full)
{
    if (full)
        m_rawPaused = false;
    m_engineRestarted = false;
    m_resumeSeen = false;
    m_transmitOff = false;
}

} // namespace coreplayer
