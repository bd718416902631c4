/*
 * Holds messages in one list per channel, hands them out when their time comes, and owns each from
 * push until it is taken, skipped or cleared. Push also notes the arrival time, which
 * sinceLastPush reads without the lock.
 */
#include "player/net/stream/DirectQueue.h"

namespace coreplayer {

namespace {

constexpr uint8_t kDisposableInterFrame = 3;

bool isDisposable(const MediaMessage& message)
{
    return message.dataSize() && (message.data()[0] >> 4) == kDisposableInterFrame;
}

} // namespace

void DirectQueue::push(MediaMessage* message)
{
    if (!message)
        return;
    // A refused message is released here, because the caller has already given it up.
    if (m_owner.refusesIncoming()) {
        message->release();
        return;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_lastPushTime = m_owner.queueClockMs();
    MediaMessageList& channel = m_channels[size_t(message->kind())];
    // Time that goes back is a new start of the channel.
    if (channel.tail() && int32_t(message->timestamp() - channel.tail()->timestamp()) < 0)
        channel.clear();
    channel.append(message);
}

MediaMessage* DirectQueue::popDue(int32_t channel, uint32_t time)
{
    std::lock_guard<std::mutex> hold(m_lock);
    MediaMessageList& list = m_channels[size_t(channel)];
    if (!list.head() || list.head()->timestamp() > time)
        return nullptr;
    MediaMessage* taken = list.takeHead();
    if (channel == kMessageKindVideo) {
        // A late disposable frame gives way to a later one that is due too.
        while (isDisposable(*taken) && list.head() && list.head()->timestamp() <= time) {
            taken->release();
            taken = list.takeHead();
        }
    }
    return taken;
}

// The lock ends with the return, so the pointer holds only until the message is taken or its
// channel cleared.
const MediaMessage* DirectQueue::head(int32_t channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_channels[size_t(channel)].head();
}

MediaMessage* DirectQueue::takeHead(int32_t channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_channels[size_t(channel)].takeHead();
}

void DirectQueue::flush()
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (MediaMessageList& channel : m_channels)
        channel.clear();
    m_lastPushTime = 0;
}

uint32_t DirectQueue::duration()
{
    std::lock_guard<std::mutex> hold(m_lock);
    const ChannelExtent extent = channelExtent(m_channels);
    return extent.any ? extentLength(extent.first, extent.last) : 0;
}

double DirectQueue::channelBytes(int32_t channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return channelPayloadBytes(m_channels[size_t(channel)]);
}

double DirectQueue::channelDuration(int32_t channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    return channelSpan(m_channels[size_t(channel)]);
}

uint32_t DirectQueue::sinceLastPush() const
{
    // Loaded once, so a flush between the test and the subtraction cannot change the value used.
    const int64_t pushed = m_lastPushTime.load();
    if (pushed <= 0)
        return 0;
    return m_owner.queueClockMs() - uint32_t(pushed);
}

} // namespace coreplayer
