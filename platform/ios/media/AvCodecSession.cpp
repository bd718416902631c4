/*
 * Feeds compressed packets to one libavcodec decoder and hands back decoded frames. A successful
 * open() makes the context, packet and frame that send() and receive() share until close(); on a
 * closed session those two answer false and null.
 */
#include "platform/ios/media/AvCodecSession.h"

#include <cstring>

#include "platform/ios/media/AvCodecLibrary.h"

namespace coreplayer {

bool AvCodecSession::open(int32_t codecId,
                          const std::function<bool(AVCodecContext&, const AvCodecLibrary&)>& configure)
{
    close();
    const AvCodecLibrary* av = AvCodecLibrary::get();
    const AVCodec* codec = av ? av->findDecoder(static_cast<AVCodecID>(codecId)) : nullptr;
    if (!codec)
        return false;
    m_context = av->allocContext(codec);
    m_packet = av->packetAlloc();
    m_frame = av->frameAlloc();
    if (!m_context || !m_packet || !m_frame || !configure(*m_context, *av) || av->open(m_context, codec, nullptr) < 0) {
        close();
        return false;
    }
    return true;
}

void AvCodecSession::close()
{
    AvCodecLibrary::freeCodecState(m_context, m_frame, m_packet);
}

bool AvCodecSession::send(const uint8_t* data, int32_t length)
{
    if (!m_context || length <= 0)
        return false;
    const AvCodecLibrary& av = *AvCodecLibrary::get();
    if (av.newPacket(m_packet, length) < 0)
        return false;
    std::memcpy(m_packet->data, data, size_t(length));
    const int sent = av.sendPacket(m_context, m_packet);
    // The decoder takes its own reference to the data it needs, so ours is dropped whether or not
    // the packet was accepted.
    av.packetUnref(m_packet);
    // A decoder whose output is full also answers negative; draining it with receive() lets the
    // same data be sent again.
    return sent >= 0;
}

AVFrame* AvCodecSession::receive()
{
    if (!m_context)
        return nullptr;
    const AvCodecLibrary& av = *AvCodecLibrary::get();
    av.frameUnref(m_frame);
    return av.receiveFrame(m_context, m_frame) == 0 ? m_frame : nullptr;
}

} // namespace coreplayer
