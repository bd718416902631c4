#pragma once

// The remoting gateway of a connection to an HTTP URL: the headers and
// calls of a frame become one AMF packet for a POST, and the packet that
// comes back is read header by header and body by body, each value handed
// to the owner to read and dispatch. All integers are big-endian, texts a
// 16-bit length and their UTF-8 bytes. Everything runs on the player
// thread; the POST itself belongs to the poster.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {

class RemotingConnection {
public:
    // A reply this short holds no header or body count.
    static constexpr size_t kShortestReply = 6;
    static constexpr size_t kLongestText = 0xFFFF;
    static constexpr size_t kMostBodies = 0xFFFF;

    class Owner {
    public:
        virtual ~Owner() = default;
        // False while replies mean nothing (no script, a stopping player).
        virtual bool remotingLive() = 0;
        // Reads the one value at bytes and dispatches it to target: a
        // header's name (not forced: only a method the client has runs) or
        // a body's target URI (forced). The numbers of the calls it answered
        // go to answered. The bytes the value took, or -1 when they ended
        // inside it; ran tells whether a method ran.
        virtual int64_t remotingMessage(const uint8_t* bytes, size_t length, const std::string& target, bool forced,
                                        bool& ran, std::vector<int32_t>& answered) = 0;
        virtual void remotingStatus(const char* level, const char* code, const std::string& description) = 0;
        // The call of the number has its answer: its responder goes.
        virtual void remotingAnswered(int32_t id) = 0;

    protected:
        Owner() = default;
    };

    RemotingConnection(Owner& owner, std::string url, uint16_t amfVersion);
    RemotingConnection(const RemotingConnection&) = delete;
    RemotingConnection& operator=(const RemotingConnection&) = delete;

    const std::string& url() const { return m_url; }
    uint16_t amfVersion() const { return m_amfVersion; }
    bool closing() const { return m_closing; }
    int32_t outstanding() const { return m_outstanding; }
    uint16_t bodyCount() const { return uint16_t(m_bodies.size()); }
    size_t headerCount() const { return m_headers.size(); }

    // A header with its value's bytes replaces one of the same name in any
    // letter case, or joins the list; without bytes it removes that one.
    // Ignored while closing, and for a name too long for the packet.
    void setHeader(const std::string& name, bool mustUnderstand, const uint8_t* value, uint32_t length);
    // Ignored while closing, for a target or URI too long for the packet,
    // or once the packet holds as many bodies as it can count.
    bool addCall(const std::string& target, const std::string& responseUri, const uint8_t* value, uint32_t length);
    // The packet of the headers and the calls so far, which are then gone;
    // empty when no call waits.
    std::vector<uint8_t> takePacket();
    // A packet went out: its reply is outstanding.
    void posted() { ++m_outstanding; }
    // No more headers or calls; replies still come.
    void close() { m_closing = true; }
    // A whole reply, the answer of one packet; one too short to hold its
    // counts is reported as "NetConnection.Call.BadVersion".
    void receiveReply(const uint8_t* bytes, size_t length);
    // A packet's POST ended without a reply: "NetConnection.Call.Failed";
    // or the sandbox refused it: "NetConnection.Call.Prohibited".
    void postFailed(bool prohibited);
    // Closing, with nothing outstanding: nothing more will come.
    bool finished() const { return m_closing && m_outstanding == 0; }

private:
    struct Item {
        std::string name;
        std::vector<uint8_t> bytes;
    };

    bool readHeader(const uint8_t* bytes, size_t length, size_t& at, std::vector<int32_t>& answered);
    bool readBody(const uint8_t* bytes, size_t length, size_t& at, std::vector<int32_t>& answered);

    Owner& m_owner;
    const std::string m_url;
    const uint16_t m_amfVersion;
    std::vector<Item> m_headers;
    std::vector<Item> m_bodies;
    int32_t m_outstanding = 0;
    bool m_closing = false;
};

} // namespace coreplayer
