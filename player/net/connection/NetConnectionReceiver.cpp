/*
 * Takes the server's queued messages, decodes them from AMF into script values and routes each
 * command by its transaction id and then its name: to the connect result, a waiting stream, a
 * responder, the status event or a method of the client. A server call with a nonzero id gets a
 * reply written in the same layout. Remoting replies enter by remotingMessage instead, where the
 * target string and not a transaction value picks the responder or method. Both paths look
 * responders up in m_responders, and an error that no responder hears goes on as a status event
 * when it is an object.
 */
#include <climits>
#include <cmath>
#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/ScriptAmfReader.h"
#include "player/core/vm/ScriptAmfWriter.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/connection/NetConnectionClient.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/NetStreamCore.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

namespace {

constexpr uint8_t kAmf0Command = 20;
constexpr uint8_t kAmf3Command = 17;
constexpr uint8_t kAmf3CommandFormat = 0;
constexpr int32_t kConnectTransaction = 1;
// Positions in a decoded command. From kInfoIndex on, the values are the arguments when the server
// calls a client method.
constexpr int32_t kNameIndex = 0;
constexpr int32_t kTransactionIndex = 1;
constexpr int32_t kCommandObjectIndex = 2;
constexpr int32_t kInfoIndex = 3;
// Name, transaction id and command object must be there; the info may be missing.
constexpr int32_t kFewestValues = 3;

// Null is turned away too, so a true result means that members can be read from the value.
bool isObject(razuvez::Atom value) { return razuvez::isObjectAtom(value) && !razuvez::isNull(value); }

bool textIs(razuvez::Atom value, const char* text)
{
    return razuvez::isStringAtom(value) && std::strcmp(razuvez::StringUtf8View(razuvez::atomString(value)).c_str(), text) == 0;
}

bool containsSlash(const razuvez::String* name) { return name->indexOfCharCode(u'/', 0, name->length()) >= 0; }

razuvez::Atom memberOf(PlayerToplevel* toplevel, razuvez::Atom object, const char* name)
{
    return toplevel->getPublicProperty(object, toplevel->core()->internLatin1(name));
}

} // namespace

// Cuts the fraction off and clamps to the int32_t range: 1.9 gives 1, 3e9 gives INT32_MAX, and NaN
// or a value that is not a number gives 0. The limits are tested first because casting a double
// outside the range is undefined.
int32_t NetConnection::integerOf(razuvez::VmCore* core, razuvez::Atom value)
{
    if (!razuvez::isNumberAtom(value))
        return 0;
    const double number = core->convertToNumber(value);
    if (std::isnan(number))
        return 0;
    if (number >= double(INT32_MAX))
        return INT32_MAX;
    if (number <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(number);
}

// Takes at most kCommandsPerFrame messages, so a long queue is spread over several calls. The
// result says whether a message was taken, even if it was malformed. A malformed one ends the
// round, and those behind it stay queued.
bool NetConnection::receiveCommands()
{
    bool worked = false;
    for (int32_t handled = 0; handled < kCommandsPerFrame; ++handled) {
        MediaMessage* message = m_commands.takeReceived(kAmf0Command);
        if (!message)
            break;
        worked = true;
        PlayerToplevel* toplevel = liveToplevel();
        // Without a toplevel the message counts as well formed, so the loop goes on emptying the
        // queue without running anything.
        const bool wellFormed = !toplevel || processCommand(toplevel, *message);
        // The reader works straight on the message's bytes, so the release has to wait until
        // processCommand is done.
        message->release();
        if (!wellFormed)
            break;
    }
    return worked;
}

// An empty message, or one that arrives without a live toplevel, is dropped, yet it counts as work
// and towards the limit.
bool NetConnection::receiveSharedObjectMessages()
{
    bool worked = false;
    for (int32_t handled = 0; handled < kSharedObjectMessagesPerFrame; ++handled) {
        MediaMessage* message = m_commands.takeReceived(kRtmpSharedObjectAmf0);
        if (!message)
            break;
        worked = true;
        if (message->dataSize() != 0 && liveToplevel())
            m_client->receiveSharedObjectMessage(message->type(), message->data(), message->dataSize());
        message->release();
    }
    return worked;
}

// False means malformed and stops receiveCommands for this round. For example, the values
// "_result", 2, null, "x" give count 4 and id 2, and handleAnswer gets "x".
bool NetConnection::processCommand(PlayerToplevel* toplevel, const MediaMessage& message)
{
    const uint8_t* bytes = message.data();
    uint32_t length = message.dataSize();
    // This type carries one format byte ahead of its values. It must be kAmf3CommandFormat and is
    // stepped over before decoding.
    if (message.type() == kAmf3Command) {
        if (length == 0 || bytes[0] != kAmf3CommandFormat)
            return false;
        ++bytes;
        --length;
    }
    // On the stack, where the collector finds the values while handlers run.
    razuvez::Atom values[kValuesPerCommand];
    int32_t count = 0;
    {
        ScriptAmfReader reader(toplevel, bytes, length, m_client->clientObjectEncoding(),
                               m_client->clientContentVersion());
        // Reading ends at the first value that can't be read or when the array is full; what
        // follows is ignored.
        while (count < kValuesPerCommand && reader.readValue(values[count]))
            ++count;
    }
    if (count < kFewestValues || !razuvez::isStringAtom(values[kNameIndex]))
        return false;
    // With three values this fills slot 3, so the info read below is undefined instead of
    // uninitialized. With four or more it does nothing.
    for (int32_t i = count; i <= kInfoIndex; ++i)
        values[i] = razuvez::undefinedAtom;
    // A transaction id: anything but a number counts as 0.
    const int32_t id = integerOf(toplevel->core(), values[kTransactionIndex]);
    const razuvez::Atom name = values[kNameIndex];
    // The id is tested before the name: a command with id 1 is the connect result whatever it is
    // called, and only "_error" makes it a failure.
    if (id == kConnectTransaction)
        return handleConnectResult(values, count, textIs(name, "_error"));
    if (textIs(name, "_result") || textIs(name, "_error")) {
        handleAnswer(id, textIs(name, "_result"), values[kInfoIndex]);
        return true;
    }
    if (textIs(name, "onStatus")) {
        if (!isObject(values[kInfoIndex]))
            return false;
        NetConnectionStatus status;
        status.info = values[kInfoIndex];
        dispatchStatus(status);
        return true;
    }
    handleServerCall(toplevel, values, count, id);
    return true;
}

// Updates m_connected before anything can return, so the state follows the server's answer even
// when m_statusGuard holds the event back or the info is no object.
bool NetConnection::handleConnectResult(const razuvez::Atom* values, int32_t count, bool isError)
{
    PlayerToplevel* toplevel = liveToplevel();
    m_connected = !isError;
    if (m_connected)
        m_connectSlot.clear();
    if (m_statusGuard)
        return true;
    const razuvez::Atom info = values[kInfoIndex];
    if (!isObject(info))
        return false;
    if (m_connected) {
        // A missing objectEncoding reads as 0, so it matches only a client whose encoding is 0.
        const int32_t offered = integerOf(toplevel->core(), memberOf(toplevel, info, "objectEncoding"));
        if (offered != int32_t(m_client->clientObjectEncoding())) {
            m_uri.clear();
            reportStatus("NetConnection.Connect.Failed", "error", "objectEncoding error");
            m_connected = false;
            m_endReported = true;
            if (m_io)
                m_io->requestClose(1);
            return true;
        }
    }
    // Done for a refused connect as well. Without a numeric value m_capabilities keeps what it
    // had.
    if (count >= kFewestValues && isObject(values[kCommandObjectIndex])) {
        const razuvez::Atom capabilities = memberOf(toplevel, values[kCommandObjectIndex], "capabilities");
        if (razuvez::isNumberAtom(capabilities))
            m_capabilities = integerOf(toplevel->core(), capabilities);
    }
    // A peer-to-peer connection tells its server where peers reach it.
    if (m_connected && m_io)
        m_io->announceRtmfpPeerInfo();
    // The event goes last, so the capabilities are stored and the peer info is announced before it
    // is dispatched.
    NetConnectionStatus status;
    status.info = info;
    dispatchStatus(status);
    return true;
}

// Stream requests are searched before responders, and an id found there never reaches a responder.
void NetConnection::handleAnswer(int32_t id, bool isResult, razuvez::Atom info)
{
    for (auto request = m_streamRequests.begin(); request != m_streamRequests.end(); ++request) {
        if (request->first != id)
            continue;
        // The stream is copied out because erase invalidates the iterator; the return below keeps
        // the loop from using it again. The request is gone even when the answer is an error or
        // not a number, and then no stream id is set.
        NetStreamCore* stream = request->second;
        m_streamRequests.erase(request);
        if (isResult && razuvez::isNumberAtom(info))
            stream->setStreamId(uint32_t(integerOf(liveToplevel()->core(), info)));
        return;
    }
    razuvez::VmObject* responder = m_responders.find(id);
    if (!responder)
        return;
    // The record goes after the answer: the responder stays held meanwhile.
    const bool heard = m_client->callResponder(responder->toAtom(), isResult, info);
    // An error that the responder did not hear becomes the connection's status event, provided it
    // is an object.
    if (!isResult && !heard) {
        NetConnectionStatus status;
        status.info = info;
        if (isObject(info))
            dispatchStatus(status);
    }
    // Removal searches by id again instead of keeping a position, so it still works if the
    // handlers changed the list.
    m_responders.remove(id);
}

// The command object at index 2 is not passed on. For "update", 0, null, 5, 6 the count is 5, so
// the method gets two arguments, 5 and 6, and id 0 means no reply is sent.
void NetConnection::handleServerCall(PlayerToplevel* toplevel, const razuvez::Atom* values, int32_t count, int32_t id)
{
    razuvez::Atom result = razuvez::undefinedAtom;
    // A server names a method of the client, never a path to another object.
    razuvez::String* name = razuvez::atomString(values[kNameIndex]);
    // A name with a slash skips the call and leaves ok false, so a nonzero id is answered with
    // "_error".
    const bool ok = !containsSlash(name)
                    && m_client->callClientMethod(name, values + kInfoIndex, count - kInfoIndex, result);
    if (id != 0)
        replyToServer(toplevel, id, ok, result);
}

// Writes the name, the id, a null command object and then the result or a failure object, the
// order processCommand reads. The first three are AMF0 in either encoding.
void NetConnection::replyToServer(PlayerToplevel* toplevel, int32_t id, bool ok, razuvez::Atom result)
{
    const bool amf3 = m_client->clientObjectEncoding() >= ScriptAmfWriter::kFirstAmf3Encoding;
    ScriptAmfWriter writer(toplevel, m_client->clientObjectEncoding(), false, m_client->clientContentVersion());
    // The same leading byte that processCommand expects on an AMF3 command.
    if (amf3)
        writer.writeU8(kAmf3CommandFormat);
    razuvez::VmCore* core = toplevel->core();
    writer.writeAmf0Value(core->newStringFromUtf8CString(ok ? "_result" : "_error")->toAtom());
    writer.writeAmf0Value(core->atomFromDouble(id));
    writer.writeAmf0Value(razuvez::nullObjectAtom);
    if (ok) {
        writer.writeValue(result);
    } else {
        const ScriptAmfWriter::Member failure[] = {
            {"code", core->newStringFromUtf8CString("NetConnection.Call.Failed")->toAtom()},
            {"level", core->newStringFromUtf8CString("error")->toAtom()},
        };
        writer.writeAmf0Object(failure, 2);
    }
    // A spoiled writer or a missing m_io means that no reply goes out, not even an error.
    if (!writer.spoiled() && m_io)
        sendCommand(writer, amf3);
}


// ---- Remoting replies ---------------------------------------------------------------

bool NetConnection::remotingLive()
{
    PlayerToplevel* toplevel = liveToplevel();
    return toplevel && !toplevel->playerCore()->player()->stopping();
}

// Decodes one value and returns how many bytes it took: with length 20 and 8 left over, 12. It
// returns -1, with ran untouched, when there is no toplevel, the length does not fit the reader's
// 32 bits or the value can't be read.
int64_t NetConnection::remotingMessage(const uint8_t* bytes, size_t length, const std::string& target, bool forced,
                                       bool& ran, std::vector<int32_t>& answered)
{
    PlayerToplevel* toplevel = liveToplevel();
    if (!toplevel || length > UINT32_MAX)
        return -1;
    ScriptAmfReader reader(toplevel, bytes, uint32_t(length), m_client->clientObjectEncoding(),
                           m_client->clientContentVersion());
    razuvez::Atom value = razuvez::undefinedAtom;
    if (!reader.readValue(value))
        return -1;
    const int64_t took = int64_t(length - reader.bytesRemaining());
    // Set only while the value is dispatched, not while it is decoded.
    m_readingReply = true;
    ran = dispatchRemoting(target, value, forced, answered);
    m_readingReply = false;
    return took;
}

// A target with a '/' answers a call: the number before its last '/' (a
// run of digits, not 0) names the call, which counts as answered even when
// no responder waits, and the name after it is its responder's "onResult"
// or "onStatus"; nothing else of the movie is reached. A plain name is a
// method of the client, run only when forced (a body) or present (a header).
bool NetConnection::dispatchRemoting(const std::string& target, razuvez::Atom value, bool forced,
                                     std::vector<int32_t>& answered)
{
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
        if (target.empty() || !m_client)
            return false;
        razuvez::String* name = liveToplevel()->core()->internUtf8(target.data(), int32_t(target.size()));
        if (!forced && !m_client->clientHasProperty(name))
            return false;
        razuvez::Atom result = razuvez::undefinedAtom;
        return m_client->callClientMethod(name, &value, 1, result);
    }
    // For "/12/onResult" the last slash is at 3 and the one before at 0, so digits is "12" and the
    // method "onResult". "12/onResult" has no earlier slash and gives the same. The test for 0
    // keeps slash - 1 from wrapping around.
    const size_t start = slash == 0 ? 0 : target.rfind('/', slash - 1);
    const std::string digits = target.substr(start == std::string::npos ? 0 : start + 1,
                                             slash - (start == std::string::npos ? 0 : start + 1));
    // Nine digits reach at most 999999999, which fits int32_t, so stol can't throw for range.
    constexpr size_t kMostDigits = 9;
    if (digits.empty() || digits.size() > kMostDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int32_t id = int32_t(std::stol(digits));
    if (id == 0)
        return false;
    answered.push_back(id);
    // Unlike handleAnswer, this leaves the record in m_responders; the id in answered tells the
    // caller which call it was.
    razuvez::VmObject* responder = m_responders.find(id);
    const std::string method = target.substr(slash + 1);
    if (!responder || !m_client)
        return false;
    // An unheard result has no fallback, while an unheard error may still become a status event
    // below.
    if (method == "onResult")
        return m_client->callResponder(responder->toAtom(), true, value);
    if (method != "onStatus")
        return false;
    // An error its responder does not hear is the connection's.
    if (m_client->callResponder(responder->toAtom(), false, value))
        return true;
    if (!isObject(value))
        return false;
    NetConnectionStatus status;
    status.info = value;
    dispatchStatus(status);
    return true;
}

// Level and code arrive in the opposite order to the one reportStatus takes.
void NetConnection::remotingStatus(const char* level, const char* code, const std::string& description)
{
    reportStatus(code, level, description.c_str());
}

} // namespace coreplayer
