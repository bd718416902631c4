/*
 * Turns a script's connect, calls and headers into messages for the server. Over RTMP each call
 * becomes an AMF command put on a message queue at once; over HTTP it is added to the remoting
 * gateway, and flushRemoting() posts what has gathered as one packet. Connects, calls with a
 * responder and stream requests draw their ids from the same counter, m_transactions, which is how
 * an answer finds whoever waits for it. connect() decides which route exists, by creating either
 * m_io or m_gateway, and the other methods go by which of the two is present.
 */
#include <strings.h>

#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/ScriptAmfWriter.h"
#include "player/net/connection/ConnectUrl.h"
#include "player/net/connection/NetConnection.h"
#include "player/net/connection/NetConnectionClient.h"
#include "player/net/remoting/RemotingPoster.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/stream/NetStreamCore.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer {

namespace {

// RTMP message types, chosen by the encoding of the command.
constexpr uint8_t kAmf0Command = 20;
constexpr uint8_t kAmf3Command = 17;
// An AMF3 command's first byte: the format of what follows.
constexpr uint8_t kAmf3CommandFormat = 0;
constexpr const char* kFileScheme = "file:";

razuvez::Atom textAtom(PlayerToplevel* toplevel, const std::string& text)
{
    return toplevel->core()->newStringFromUtf8(text.data(), int32_t(text.size()))->toAtom();
}

// A URL the server may be told: none for a local file.
razuvez::Atom publicUrl(PlayerToplevel* toplevel, const std::string& url)
{
    if (url.empty() || strncasecmp(url.c_str(), kFileScheme, 5) == 0)
        return razuvez::undefinedAtom;
    return textAtom(toplevel, url);
}

// Null is an object atom too, so it is excluded by itself: a null responder counts as none.
bool isObject(razuvez::Atom value) { return razuvez::isObjectAtom(value) && !razuvez::isNull(value); }

} // namespace

NetConnection::ConnectResult NetConnection::refuse()
{
    // The failure event runs its handlers before connect() returns Refused.
    reportConnectResult(false);
    return ConnectResult::Refused;
}

NetConnection::ConnectResult NetConnection::connect(const std::string* url, const razuvez::Atom* arguments,
                                                    int32_t count)
{
    // Wider than the status event alone: it also refuses while streams are serviced or a remoting
    // reply is read, when script could otherwise replace the transport in use.
    if (statusGuard())
        return ConnectResult::Busy;
    PlayerToplevel* toplevel = liveToplevel();
    if (!toplevel)
        return ConnectResult::Refused;
    if (!url) {
        // Neither an I/O nor a gateway is made, so later calls on such a connection find no route
        // and do nothing.
        m_local = true;
        reportConnectResult(true);
        return ConnectResult::Started;
    }
    // Stored before the checks, so it is already in place when a refusal is announced, and the
    // connect command sends it as "tcUrl".
    m_uri = *url;
    if (url->empty() || ConnectUrl::isEncryptedRtmp(*url) || ConnectUrl::isAsFunction(*url))
        return refuse();
    const int32_t kind = ConnectUrl::protocolKind(*url);
    const bool serverless = ConnectUrl::isServerless(*url);
    std::string completed = *url;
    // Completes the copy in place and leaves m_uri as the script gave it. A bare "rtmfp:" has
    // nothing after its scheme to complete, so it is let through despite a false answer.
    if (!ConnectUrl::complete(completed, m_client->clientMovieUrl()) && !serverless)
        return refuse();
    if (kind == kTransportHttp) {
        // A connection has one gateway; another connect of it changes nothing.
        if (m_gateway)
            return ConnectResult::Refused;
        m_remoting = true;
        // The AMF version of the gateway's packets: 3 from the first AMF3 encoding up, otherwise
        // 0.
        const uint16_t version = m_client->clientObjectEncoding() >= ScriptAmfWriter::kFirstAmf3Encoding ? 3 : 0;
        m_gateway = std::make_shared<RemotingConnection>(static_cast<RemotingConnection::Owner&>(*this), completed, version);
        return ConnectResult::Started;
    }
    m_io = NetConnectionIO::create(*this, m_environment.clock);
    if (m_environment.connector)
        m_io->setConnector(m_environment.connector);
    m_io->setDefaultPorts(m_environment.ports);
    // The command queue needs its chunk stream in the new writer before the connection starts;
    // retireIo() takes it away again.
    m_commands.registerWith(m_io->writer(), kCommandWeight, kCommandSourceIndex);
    // A serverless connection has no server to greet, so no connect command is built and no
    // transaction id is spent.
    if (!serverless && !buildConnectCommands(toplevel, completed, arguments, count))
        return refuse();
    const ConnectUrl::Parts parts = ConnectUrl::split(completed);
    // When the split yields no host, the whole completed URL stands in for it. A port of -1 means
    // the URL named none, and a result of 0 means the start failed.
    if (m_io->startConnection(parts.host.empty() ? completed : parts.host, parts.port, kind) == 0)
        return refuse();
    return ConnectResult::Started;
}

// Both forms go to the I/O, which sends the one for a discovered proxy when
// its transport came up through one.
bool NetConnection::buildConnectCommands(PlayerToplevel* toplevel, const std::string& completed,
                                         const razuvez::Atom* arguments, int32_t count)
{
    // Both forms carry the same transaction id, since only one of them is sent; the counter moves
    // on once both exist.
    MediaMessage* discovered = connectCommandMessage(toplevel, completed, true, arguments, count);
    MediaMessage* plain = connectCommandMessage(toplevel, completed, false, arguments, count);
    // If just one form could be made it has to be released here. On success both messages are
    // handed to the I/O and are no longer released by this method.
    if (!discovered || !plain) {
        if (discovered)
            discovered->release();
        if (plain)
            plain->release();
        return false;
    }
    m_io->setConnectCommands(plain, discovered);
    // A first connect uses id 1, so the first call with a responder gets 2.
    ++m_transactions;
    return true;
}

MediaMessage* NetConnection::connectCommandMessage(PlayerToplevel* toplevel, const std::string& completed,
                                                   bool discovery, const razuvez::Atom* arguments, int32_t count)
{
    // Even for an AMF3 client the name, id, command object and arguments are all written as AMF0,
    // and the message goes out with the AMF0 type; "objectEncoding" is what tells the server the
    // client's choice.
    ScriptAmfWriter writer(toplevel, m_client->clientObjectEncoding(), false, m_client->clientContentVersion());
    writer.writeAmf0Value(textAtom(toplevel, "connect"));
    writer.writeAmf0Value(toplevel->core()->atomFromDouble(m_transactions));
    const std::string path = ConnectUrl::split(completed).path;
    // "app" is the path without its one leading slash: "/live/room" becomes "live/room". "swfUrl"
    // and "pageUrl" are undefined for local files, and "zqad" is the single member that differs
    // between the two forms.
    const ScriptAmfWriter::Member members[] = {
        {"app", textAtom(toplevel, path.empty() || path[0] != '/' ? path : path.substr(1))},
        {"zephylVer", textAtom(toplevel, m_client->clientPlayerVersion())},
        {"swfUrl", publicUrl(toplevel, m_client->clientMovieUrl())},
        {"tcUrl", textAtom(toplevel, m_uri)},
        {"zqad", razuvez::booleanAtom(discovery)},
        {"capabilities", toplevel->core()->atomFromDouble(kCapabilities)},
        {"audioCodecs", toplevel->core()->atomFromDouble(kAudioCodecs)},
        {"videoCodecs", toplevel->core()->atomFromDouble(kVideoCodecs)},
        {"videoFunction", toplevel->core()->atomFromDouble(kVideoFunction)},
        {"pageUrl", publicUrl(toplevel, m_client->clientPageUrl())},
        {"objectEncoding", toplevel->core()->atomFromDouble(m_client->clientObjectEncoding())},
    };
    writer.writeAmf0Object(members, int32_t(std::size(members)));
    // The further arguments are AMF0 whatever the encoding.
    for (int32_t i = 0; i < count; ++i)
        writer.writeAmf0Value(arguments[i]);
    // A null message makes buildConnectCommands() fail, and connect() then refuses.
    if (writer.spoiled())
        return nullptr;
    const std::vector<uint8_t>& bytes = writer.bytes();
    return m_commands.makeMessage(kAmf0Command, bytes.data(), uint32_t(bytes.size()),
                                  m_environment.clock->nowMs());
}

void NetConnection::call(razuvez::String* command, razuvez::Atom responder, const razuvez::Atom* arguments,
                         int32_t count)
{
    // The RTMP route accepts a null command and writes it as null, while the remoting route below
    // needs a name and drops the call without one.
    if (m_io) {
        sendCall(command ? command->toAtom() : razuvez::nullObjectAtom, responder, arguments, count, m_commands);
        return;
    }
    PlayerToplevel* toplevel = liveToplevel();
    if (m_gateway && !m_gateway->closing() && toplevel && command)
        remotingCall(toplevel, command, responder, arguments, count);
}

void NetConnection::sendCall(razuvez::Atom command, razuvez::Atom responder, const razuvez::Atom* arguments,
                             int32_t count, RtmpMessageQueue& queue)
{
    PlayerToplevel* toplevel = liveToplevel();
    if (!toplevel)
        return;
    const bool amf3 = m_client->clientObjectEncoding() >= ScriptAmfWriter::kFirstAmf3Encoding;
    ScriptAmfWriter writer(toplevel, m_client->clientObjectEncoding(), false, m_client->clientContentVersion());
    if (amf3)
        writer.writeU8(kAmf3CommandFormat);
    writer.writeAmf0Value(command);
    int32_t id = 0;
    // Ids start at 1, which leaves 0 to mean that no answer is wanted. With the counter at 5, a
    // call with a responder writes 5 and moves it to 6; a call without one writes 0 and leaves it
    // there.
    if (isObject(responder)) {
        id = m_transactions++;
        m_responders.add(id, razuvez::atomObject(responder));
    }
    writer.writeAmf0Value(toplevel->core()->atomFromDouble(id));
    writer.writeAmf0Value(razuvez::nullObjectAtom);
    // The arguments use writeValue(), not the AMF0 form that the name, id and null before them are
    // held to.
    for (int32_t i = 0; i < count; ++i)
        writer.writeValue(arguments[i]);
    if (writer.spoiled()) {
        // Nothing went out: no answer will come.
        if (id)
            m_responders.remove(id);
        return;
    }
    const std::vector<uint8_t>& bytes = writer.bytes();
    queue.sendMessage(amf3 ? kAmf3Command : kAmf0Command, bytes.data(), uint32_t(bytes.size()),
                      m_environment.clock->nowMs());
}

// The arguments go as one array, and the answer comes to "/" and the
// responder's id.
void NetConnection::remotingCall(PlayerToplevel* toplevel, razuvez::String* command, razuvez::Atom responder,
                                 const razuvez::Atom* arguments, int32_t count)
{
    ScriptAmfWriter writer(toplevel, m_client->clientObjectEncoding(), true, m_client->clientContentVersion());
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(toplevel)->newArrayFromValues(arguments, uint32_t(count));
    // Returning here costs nothing: no id has been taken and no responder listed.
    if (!writer.writeValue(array->toAtom()))
        return;
    std::string responseUri = "/";
    int32_t id = 0;
    if (isObject(responder)) {
        // Id 7 gives the response URI "/7"; a call without a responder keeps the plain "/".
        id = m_transactions++;
        responseUri += std::to_string(id);
    }
    const std::vector<uint8_t>& bytes = writer.bytes();
    if (!m_gateway->addCall(razuvez::StringUtf8View(command).c_str(), responseUri, bytes.data(),
                            uint32_t(bytes.size())))
        return;
    // Unlike sendCall(), the responder is listed only after the gateway has accepted the call, so
    // a refused call leaves nothing to undo.
    if (id)
        m_responders.add(id, razuvez::atomObject(responder));
}

void NetConnection::addHeader(razuvez::String* name, bool mustUnderstand, razuvez::Atom value)
{
    PlayerToplevel* toplevel = liveToplevel();
    if (!m_gateway || m_gateway->closing() || !toplevel || !name)
        return;
    const std::string text = razuvez::StringUtf8View(name).c_str();
    if (value == razuvez::undefinedAtom) {
        // A null body of length 0 is the gateway's sign to remove the header.
        m_gateway->setHeader(text, mustUnderstand, nullptr, 0);
        return;
    }
    ScriptAmfWriter writer(toplevel, m_client->clientObjectEncoding(), true, m_client->clientContentVersion());
    // A value that cannot be written leaves an earlier header of the same name in force.
    if (!writer.writeAmf0Value(value))
        return;
    m_gateway->setHeader(text, mustUnderstand, writer.bytes().data(), uint32_t(writer.bytes().size()));
}

// The frame's calls go out as one packet; the headers stay for the next.
void NetConnection::flushRemoting()
{
    if (!m_gateway)
        return;
    std::vector<uint8_t> packet = m_gateway->takePacket();
    // A frame without calls posts nothing.
    if (packet.empty())
        return;
    // The gateway is told of the post before it is tried, so that a failure reported below refers
    // to a post it already knows of. Having no poster counts as such a failure.
    m_gateway->posted();
    SecurityContext* context = m_client ? m_client->clientSecurityContext() : nullptr;
    if (!m_environment.remotingPoster || !m_environment.remotingPoster->post(m_gateway, context, std::move(packet)))
        m_gateway->postFailed(false);
}

void NetConnection::requestStreamId(NetStreamCore& stream)
{
    if (!m_io)
        return;
    const int32_t id = m_transactions++;
    // Recorded under its id before the command goes out, so that the answer can be matched to the
    // stream; removeStream() drops the entry if the stream goes first.
    m_streamRequests.push_back({id, &stream});
    stream.sendPlainCommand("createStream", id, false, NetStreamCore::PlainRoute::Connection);
}

void NetConnection::sendSharedObjectMessage(uint8_t type, const uint8_t* body, uint32_t length, uint32_t timestamp)
{
    if (m_io)
        m_commands.sendMessage(type, body, length, timestamp);
}

// The flag only selects the message type. For AMF3 the caller must already have written the
// leading format byte, and it must have checked that the writer is not spoiled.
void NetConnection::sendCommand(ScriptAmfWriter& writer, bool amf3)
{
    const std::vector<uint8_t>& bytes = writer.bytes();
    m_commands.sendMessage(amf3 ? kAmf3Command : kAmf0Command, bytes.data(), uint32_t(bytes.size()),
                           m_environment.clock->nowMs());
}

} // namespace coreplayer
