/*
 * One thread runs serve(): it does the handshake, then loops over sending what the test queued,
 * pumping the reader and waiting for more bytes. Client bytes go through record() into m_pending,
 * from where the reader pulls them by readPending(); each finished message is stored, passed to
 * the script, and the replies go out through chunked(). The test's thread meets this one in the
 * record of messages and bytes and the outgoing queue, all under m_lock, and in two atomic flags.
 */
#pragma once

// An RTMP server of the tests' own on 127.0.0.1 and a port the kernel
// picks, for what nginx does not do: it completes the handshake, reads the
// client's chunks with the wire engine's reader, records every byte and
// message of the client, and answers each message with what the test's
// script returns. The test may also push messages and close the connection.
// Everything stops when the server goes.

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackSocketServer.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/rtmp/RtmpChunkReader.h"

namespace rtmptest {

class ScriptedRtmpServer {
public:
    struct Message {
        uint8_t type = 0;
        std::vector<uint8_t> payload;
        uint32_t streamId = 0;
        uint32_t timestamp = 0;
    };
    // The replies to one message of the client.
    using Script = std::function<std::vector<Message>(const Message& received)>;

    static constexpr size_t kHandshakePart = 1536;
    // Payload bytes per chunk sent, the protocol's default. It stays fixed even if a script sends
    // a message that announces another size.
    static constexpr size_t kChunkSize = 128;

    explicit ScriptedRtmpServer(Script script)
        : m_script(std::move(script)), m_server([this](vyr::LoopbackSocketServer::Connection& c) { serve(c); })
    {
    }
    // The body runs before any member is destroyed, so serve() can see the flag and leave its loop
    // while m_server is shutting down.
    ~ScriptedRtmpServer() { m_stopping = true; }

    int32_t port() const { return m_server.port(); }
    // Returns a copy, because the serving thread may append while the test looks at the result.
    std::vector<Message> received()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_received;
    }
    size_t receivedCount()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_received.size();
    }
    std::string clientBytes()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_clientBytes;
    }
    // A message queued before the client connects waits here and goes out after the handshake.
    void push(Message message)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_outgoing.push_back(std::move(message));
    }
    // The flag is never cleared. serve() tests it before taking the queue, so messages still
    // queued at that moment are not sent.
    void closeClient() { m_closeRequested = true; }

private:
    class Clock : public coreplayer::RtmpClock {
    public:
        uint32_t nowMs() override { return 0; }
    };
    // The reader's acknowledgement requests hand a message over; the
    // client's user control messages are recorded with the rest.
    class Sink : public coreplayer::RtmpReaderSink {
    public:
        explicit Sink(ScriptedRtmpServer& server) : m_server(server) {}
        void onReaderEvent(const coreplayer::RtmpReaderEvent& event) override
        {
            // The message of this event belongs to the sink, so it is released here. The user
            // control message below is copied and not released.
            if (event.kind == coreplayer::kReaderSendAcknowledgement && event.message)
                event.message->release();
            if (event.kind == coreplayer::kReaderUserControl && event.message) {
                const coreplayer::MediaMessage& message = *event.message;
                // This runs inside readPump(), so serve() must not hold m_lock while pumping.
                // These messages do not reach the script, and their stream id and timestamp stay
                // 0.
                std::lock_guard<std::mutex> hold(m_server.m_lock);
                m_server.m_received.push_back(
                    {message.type(), std::vector<uint8_t>(message.data(), message.data() + message.dataSize())});
            }
        }

    private:
        ScriptedRtmpServer& m_server;
    };

    static int32_t readPending(void* context, uint8_t* destination, int32_t count, bool& more)
    {
        auto* self = static_cast<ScriptedRtmpServer*>(context);
        // Hands over what is left if the reader asks for more, and 0 bytes once the buffer is used
        // up.
        const size_t n = std::min(size_t(count), self->m_pending.size() - self->m_pendingAt);
        std::memcpy(destination, self->m_pending.data() + self->m_pendingAt, n);
        self->m_pendingAt += n;
        more = self->m_pendingAt < self->m_pending.size();
        return int32_t(n);
    }

    static std::string chunked(const Message& message)
    {
        std::string bytes;
        const uint32_t length = uint32_t(message.payload.size());
        const uint32_t time = message.timestamp;
        const uint32_t id = message.streamId;
        // A full header on chunk stream 3: timestamp and length are 24-bit big-endian, the stream
        // id is little-endian. The timestamp must stay below 0xFFFFFF, as no extended timestamp is
        // written.
        const uint8_t header[12] = {0x03, uint8_t(time >> 16), uint8_t(time >> 8), uint8_t(time),
                                    uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length), message.type,
                                    uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
        bytes.append(reinterpret_cast<const char*>(header), sizeof header);
        // Each further chunk starts with the one byte 0xC3, which continues chunk stream 3. A
        // payload of 300 bytes gives 12 + 128 + 1 + 128 + 1 + 44 = 314 bytes; an empty one gives
        // the header alone.
        for (size_t at = 0; at < length; at += kChunkSize) {
            if (at > 0)
                bytes += char(0xC3);
            bytes.append(reinterpret_cast<const char*>(message.payload.data()) + at, std::min(kChunkSize, length - at));
        }
        return bytes;
    }

    bool sendAll(vyr::LoopbackSocketServer::Connection& connection, const std::vector<Message>& messages)
    {
        for (const Message& message : messages) {
            if (!connection.send(chunked(message)))
                return false;
        }
        return true;
    }

    // C0 and C1 answered by S0, S1 and S2; the client's C0, C1 and C2 have
    // the shape of a server's handshake, so the reader takes them as one.
    bool handshake(vyr::LoopbackSocketServer::Connection& connection)
    {
        const std::string hello = connection.receive(1 + kHandshakePart);
        if (hello.size() != 1 + kHandshakePart)
            return false;
        std::string answer(1, char(3));
        answer += std::string(kHandshakePart, '\0');
        answer += hello.substr(1);
        if (!connection.send(answer))
            return false;
        const std::string echo = connection.receive(kHandshakePart);
        // Puts 1 + 1536 + 1536 = 3073 bytes before the reader when complete. A short C2 is still
        // recorded, while a short C0 and C1 returned earlier without a trace.
        record(hello + echo);
        return echo.size() == kHandshakePart;
    }

    void record(const std::string& bytes)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_clientBytes += bytes;
        }
        // Replaces the buffer instead of appending, so the reader must have taken the earlier
        // bytes by now; serve() pumps before each receive. The log m_clientBytes keeps growing.
        m_pending.assign(bytes.begin(), bytes.end());
        m_pendingAt = 0;
    }

    void serve(vyr::LoopbackSocketServer::Connection& connection)
    {
        // The reader keeps using the clock and the sink, so they are declared before it and
        // outlive it.
        Clock clock;
        Sink sink(*this);
        coreplayer::RtmpChunkReader reader(clock);
        reader.setReadFunction(readPending, this);
        reader.setSink(&sink);
        if (!handshake(connection))
            return;
        while (!m_stopping && !m_closeRequested) {
            std::vector<Message> pushed;
            {
                // The queue is emptied under the lock but sent outside it, so a slow send does not
                // block push().
                std::lock_guard<std::mutex> hold(m_lock);
                pushed.assign(m_outgoing.begin(), m_outgoing.end());
                m_outgoing.clear();
            }
            if (!sendAll(connection, pushed))
                return;
            // Pumping comes before the first poll because the handshake bytes already lie in
            // m_pending.
            bool more = true;
            while (more) {
                coreplayer::MediaMessage* message = reader.readPump(more);
                if (!message)
                    break;
                // Copies the payload before release() gives the message back.
                Message seen{message->type(), std::vector<uint8_t>(message->data(), message->data() + message->dataSize()),
                             message->streamId(), message->timestamp()};
                message->release();
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    // Stored before the script runs, so a test that sees a reply also finds its
                    // message in received(). The lock is free again by then, so the script may
                    // call push() or received().
                    m_received.push_back(seen);
                }
                if (!sendAll(connection, m_script(seen)))
                    return;
            }
            if (reader.hasError())
                return;
            pollfd readable{connection.fd(), POLLIN, 0};
            // The 20 ms limit bounds how long a pushed message or a stop flag waits while the
            // client is silent.
            if (poll(&readable, 1, 20) <= 0)
                continue;
            const std::string bytes = connection.receiveSome();
            if (bytes.empty())
                return;
            record(bytes);
        }
    }

    Script m_script;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_closeRequested{false};
    std::mutex m_lock;
    std::vector<Message> m_received;
    std::deque<Message> m_outgoing;
    std::string m_clientBytes;
    std::vector<uint8_t> m_pending;
    size_t m_pendingAt = 0;
    // Last: its thread stops first when the server goes.
    vyr::LoopbackSocketServer m_server;
};

} // namespace rtmptest
