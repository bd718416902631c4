#include "player/core/telemetry/Amf3RingReader.h"

#include <algorithm>
#include <cstring>

#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3Object.h"
#include "player/core/telemetry/Amf3ReadTables.h"
#include "player/core/telemetry/Amf3Value.h"

namespace coreplayer {

Amf3RingReader::Amf3RingReader(Amf3CodecContext& context, CommandInputListener& listener, uint32_t capacity)
    : TelemetryAmf3Reader(context), m_ring(capacity), m_listener(listener)
{
}

size_t Amf3RingReader::readBytes(uint8_t* destination, size_t count)
{
    if (count == 0 || m_available < count)
        return 0;
    const size_t first = std::min(count, m_ring.size() - m_readPosition);
    std::memcpy(destination, m_ring.data() + m_readPosition, first);
    std::memcpy(destination + first, m_ring.data(), count - first);
    m_readPosition = uint32_t((m_readPosition + count) % m_ring.size());
    m_available -= uint32_t(count);
    return count;
}

void Amf3RingReader::feed(const uint8_t* bytes, size_t length)
{
    while (length > 0 && !m_broken) {
        const size_t room = m_ring.size() - m_available;
        const size_t taken = std::min(length, room);
        const size_t first = std::min(taken, m_ring.size() - m_writePosition);
        std::memcpy(m_ring.data() + m_writePosition, bytes, first);
        std::memcpy(m_ring.data(), bytes + first, taken - first);
        m_writePosition = uint32_t((m_writePosition + taken) % m_ring.size());
        m_available += uint32_t(taken);
        bytes += taken;
        length -= taken;
        if (length == 0)
            return;
        m_listener.inputReady();
        if (m_available == m_ring.size())
            m_broken = true;
    }
}

void Amf3RingReader::commit()
{
    context().readTables()->mark();
    m_markedReadPosition = m_readPosition;
    m_markedAvailable = m_available;
}

void Amf3RingReader::restoreMarks()
{
    context().readTables()->rollback();
    m_readPosition = m_markedReadPosition;
    m_available = m_markedAvailable;
}

void Amf3RingReader::grow()
{
    // Past the cap one value could hold the whole of memory: the stream is
    // broken instead.
    if (m_ring.size() >= kMaxCapacity) {
        m_broken = true;
        return;
    }
    std::vector<uint8_t> grown(m_ring.size() * 2);
    const uint32_t unread = m_available;
    readBytes(grown.data(), unread);
    m_ring = std::move(grown);
    m_readPosition = 0;
    m_writePosition = unread;
    m_available = unread;
    m_markedReadPosition = 0;
    m_markedAvailable = unread;
}

bool Amf3RingReader::parseNext(Amf3Object*& object)
{
    object = nullptr;
    commit();
    bool committed = false;
    bool readOne = false;
    while (!m_broken) {
        Amf3Object* read = nullptr;
        bool ok;
        if (peekMarker() == kAmf3Object) {
            ok = readObject(read);
        } else {
            ok = state() == kGood && skipValue();
        }
        if (state() == kBadData || state() == kNoObject)
            m_broken = true;
        if (ok && !m_broken) {
            commit();
            committed = true;
        } else {
            if (read)
                read->release();
            read = nullptr;
            restoreMarks();
            ok = false;
        }
        context().readTables()->clearObjects();
        readOne = ok && read;
        if (readOne) {
            object = read;
            break;
        }
        if (!ok)
            break;
    }
    if (!committed && !m_broken && m_available == m_ring.size())
        grow();
    if (!m_broken)
        clearState();
    return readOne;
}

} // namespace coreplayer
