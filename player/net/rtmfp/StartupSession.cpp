#include "player/net/rtmfp/StartupSession.h"

#include "player/net/rtmfp/ChunkCodec.h"
#include "player/net/rtmfp/RtmfpInstance.h"
#include "player/net/rtmfp/Session.h"

namespace coreplayer::rtmfp {

QueuedChunk::QueuedChunk(Session* session, uint32_t farSessionId, int32_t interfaceHandle, uint8_t type, bool startup,
                         const SocketAddress& to)
    : session(session), farSessionId(farSessionId), interfaceHandle(interfaceHandle), type(type), startup(startup)
{
    retainIfSet(session);
    address.copyFrom(&to);
}

QueuedChunk::~QueuedChunk() { releaseIfSet(session); }

StartupSession::StartupSession(RtmfpInstance* instance) : m_instance(instance) {}

bool StartupSession::enqueue(uint8_t type, const uint8_t* payload, uint32_t length, Session* session,
                             uint32_t farSessionId, int32_t interfaceHandle, const SocketAddress& address,
                             bool startup)
{
    if (interfaceHandle >= 0)
        return enqueueOne(type, payload, length, session, farSessionId, interfaceHandle, address, startup);
    bool queued = false;
    m_instance->forEachInterface([&](int32_t handle) {
        queued = enqueueOne(type, payload, length, session, farSessionId, handle, address, startup) || queued;
    });
    return queued;
}

bool StartupSession::enqueueOne(uint8_t type, const uint8_t* payload, uint32_t length, Session* session,
                                uint32_t farSessionId, int32_t interfaceHandle, const SocketAddress& address,
                                bool startup)
{
    if (!m_instance->hasInterface(interfaceHandle))
        return false;
    auto* chunk = new QueuedChunk(session, farSessionId, interfaceHandle, type, startup, address);
    if (!chunk->payload.appendBytes(payload, length) || !m_queue.adopt(chunk)) {
        if (m_queue.find(chunk) < 0)
            chunk->release();
        return false;
    }
    m_instance->queueSession(this, kPriority, interfaceHandle);
    return true;
}

void StartupSession::forget(const Session* session)
{
    for (int32_t handle = m_queue.next(0); handle > 0;) {
        const int32_t next = m_queue.next(handle);
        if (static_cast<QueuedChunk*>(m_queue.valueAt(handle))->session == session)
            m_queue.remove(handle);
        handle = next;
    }
}

int32_t StartupSession::firstFor(int32_t interfaceHandle)
{
    for (int32_t handle = m_queue.next(0); handle > 0;) {
        const auto* chunk = static_cast<QueuedChunk*>(m_queue.valueAt(handle));
        const int32_t next = m_queue.next(handle);
        if (chunk->interfaceHandle == interfaceHandle)
            return handle;
        if (!m_instance->hasInterface(chunk->interfaceHandle))
            m_queue.remove(handle);
        handle = next;
    }
    return 0;
}

int32_t StartupSession::emit(int32_t interfaceHandle, int32_t)
{
    const int32_t handle = firstFor(interfaceHandle);
    if (handle == 0) {
        m_instance->checkClosed();
        return kNothingSent;
    }
    auto* chunk = static_cast<QueuedChunk*>(m_queue.valueAt(handle));
    chunk->retain();
    m_queue.remove(handle);
    PacketEndpoint* owner = chunk->session ? static_cast<PacketEndpoint*>(chunk->session) : this;
    m_instance->beginPacket(PacketBuffer::kStartupChunkArea, chunk->startup);
    PacketBuffer& packet = m_instance->packet();
    if (packet.beginChunk(chunk->type) && packet.appendToChunk(chunk->payload.data(), chunk->payload.length())) {
        owner->stampHeader();
        if (m_instance->finishPacket(chunk->startup ? nullptr : owner->keyContext(), chunk->farSessionId))
            m_instance->sendPacket(chunk->address, interfaceHandle);
    }
    chunk->release();
    if (m_queue.count() > 0)
        return kSentAndMore;
    m_instance->checkClosed();
    return kSentAndDone;
}

void StartupSession::onPacket(const SocketAddress& from, int32_t interfaceHandle)
{
    PacketBuffer& packet = m_instance->packet();
    if ((packet.flags() & PacketBuffer::kModeMask) != PacketBuffer::kStartupMode)
        return;
    PacketBuffer::Chunk chunk;
    while (packet.nextChunk(&chunk) == PacketBuffer::Read::kChunk) {
        if (!handleChunk(chunk.type, chunk.payload, chunk.length, from, interfaceHandle))
            return;
    }
}

bool StartupSession::handleChunk(uint8_t type, const uint8_t* payload, uint32_t length, const SocketAddress& from,
                                 int32_t interfaceHandle)
{
    switch (type) {
    case kChunkInitiatorHello: {
        InitiatorHello hello;
        return readInitiatorHello(payload, length, &hello) &&
               m_instance->onInitiatorHello(hello.discriminator.data, hello.discriminator.length, hello.tag.data,
                                            hello.tag.length, from, interfaceHandle, false);
    }
    case kChunkInitiatorKeying:
        return m_instance->onInitiatorKeying(payload, length, from, interfaceHandle);
    case kChunkResponderHello:
        return m_instance->onResponderHello(payload, length, from, interfaceHandle);
    case kChunkRedirect:
        return m_instance->onRedirect(payload, length, from);
    default:
        return true;
    }
}

} // namespace coreplayer::rtmfp
