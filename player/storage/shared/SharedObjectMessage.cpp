/*
 * Writes and reads the body of a shared-object message. The writer appends to one buffer: begin
 * clears it and puts in the header, beginEvent leaves room for a length and endEvent fills that in
 * once the event's body has been added. The reader keeps one offset into bytes it does not own:
 * readHeader sets it and has to run before nextEvent, which then steps from event to event.
 * readText takes its own offset, so it can also read texts inside an event's span.
 */
#include "player/storage/shared/SharedObjectMessage.h"

#include "player/storage/shared/SharedObjectConnection.h"

namespace coreplayer {

namespace {

void appendU32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t u32At(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

} // namespace

bool SharedObjectMessageWriter::begin(bool amf3, const SharedObjectMessageHeader& header)
{
    m_bytes.clear();
    m_events = 0;
    if (amf3)
        m_bytes += '\0';
    if (!writeText(header.name))
        return false;
    appendU32(m_bytes, header.version);
    appendU32(m_bytes, header.flags);
    appendU32(m_bytes, header.serverWord);
    return true;
}

void SharedObjectMessageWriter::beginEvent(uint8_t type)
{
    m_bytes += static_cast<char>(type);
    // One position is remembered, so events cannot nest: each beginEvent needs its endEvent before
    // the next one.
    m_eventLengthAt = m_bytes.size();
    appendU32(m_bytes, 0);
    ++m_events;
}

void SharedObjectMessageWriter::endEvent()
{
    // The 4 bytes of the length field do not count: with 3 bytes of body the buffer ends 7 past
    // m_eventLengthAt, giving 3.
    const uint32_t length = static_cast<uint32_t>(m_bytes.size() - m_eventLengthAt - 4);
    for (size_t i = 0; i < 4; ++i)
        m_bytes[m_eventLengthAt + i] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
}

void SharedObjectMessageWriter::addEvent(uint8_t type)
{
    beginEvent(type);
    endEvent();
}

bool SharedObjectMessageWriter::writeText(const std::string& text)
{
    if (text.size() > 0xFFFF)
        return false;
    m_bytes += static_cast<char>(text.size() >> 8);
    m_bytes += static_cast<char>(text.size() & 0xFF);
    m_bytes += text;
    return true;
}

bool SharedObjectMessageReader::isAmf3Type(uint8_t messageType)
{
    return messageType == SharedObjectConnection::kAmf3Message || messageType == SharedObjectConnection::kAmf3DataMessage;
}

bool SharedObjectMessageReader::readU32(uint32_t& value)
{
    // m_offset never passes the end of m_bytes, so the subtraction cannot wrap.
    if (m_bytes.size() - m_offset < 4)
        return false;
    value = u32At(m_bytes, m_offset);
    m_offset += 4;
    return true;
}

bool SharedObjectMessageReader::readText(const std::string& bytes, size_t& offset, size_t end, std::string& text)
{
    // offset > end is tested before end - offset is formed, which would wrap otherwise.
    if (end > bytes.size() || offset > end || end - offset < 2)
        return false;
    const size_t length = (size_t(static_cast<uint8_t>(bytes[offset])) << 8) | static_cast<uint8_t>(bytes[offset + 1]);
    if (end - offset - 2 < length)
        return false;
    text.assign(bytes, offset + 2, length);
    offset += 2 + length;
    return true;
}

bool SharedObjectMessageReader::readHeader(SharedObjectMessageHeader& header)
{
    m_offset = 0;
    if (isAmf3Type(m_type)) {
        if (m_bytes.empty() || m_bytes[0] != '\0')
            return false;
        m_offset = 1;
    }
    // The && chain reads the fields in the order in which begin writes them and stops at the first
    // one cut short, leaving the earlier ones filled in.
    return readText(m_bytes, m_offset, m_bytes.size(), header.name) && readU32(header.version) &&
           readU32(header.flags) && readU32(header.serverWord);
}

bool SharedObjectMessageReader::nextEvent(SharedObjectEventSpan& event)
{
    // An event takes at least 5 bytes, its type and its length. On failure m_offset stays put, so
    // a further call fails again.
    if (m_bytes.size() - m_offset < 5)
        return false;
    event.type = static_cast<uint8_t>(m_bytes[m_offset]);
    const uint32_t length = u32At(m_bytes, m_offset + 1);
    event.start = m_offset + 5;
    // Comparing with what is left avoids a sum that a huge length could overflow where size_t has
    // 32 bits.
    if (m_bytes.size() - event.start < length)
        return false;
    event.end = event.start + length;
    m_offset = event.end;
    return true;
}

} // namespace coreplayer
