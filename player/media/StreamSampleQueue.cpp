/*
 * Holds stream messages in arrival order in a doubly linked list, with spent nodes kept in a pool
 * for reuse. push takes over the caller's reference; popFront and seekTo hand one to the caller,
 * while dropped messages are released. Operations such as push and clear take the lock, and the
 * node helpers they use expect it to be held. m_totalBytes follows the payload sizes of the linked
 * messages.
 */
#include "player/media/StreamSampleQueue.h"

#include <cstring>

#include "player/core/util/ScopedLock.h"
#include "player/media/StreamSample.h"

namespace coreplayer {

namespace {

constexpr size_t kInitialPoolCapacity = 8;

bool isConfiguration(const StreamSample* message)
{
    return message->kind() == kMediaAudioConfiguration || message->kind() == kMediaVideoConfiguration;
}

bool isGeneratedKeyFrame(const StreamSample* message)
{
    return message->videoFrameType() == kVideoGeneratedKeyFrame;
}

} // namespace

size_t grownPoolCapacity(size_t capacity, size_t needed)
{
    if (capacity == 0)
        return needed;
    // The result is a multiple of twice the old capacity and lies above the need: a full pool of 8
    // needs 9 and gets 16.
    const size_t step = capacity * 2;
    return (needed / step + 1) * step;
}

StreamSampleQueue::StreamSampleQueue()
{
    m_nodePool.reserve(kInitialPoolCapacity);
}

StreamSampleQueue::~StreamSampleQueue()
{
    // Clearing moves the linked nodes into the pool, so the loop below deletes those as well.
    clear(false);
    for (Node* node : m_nodePool)
        delete node;
}

StreamSampleQueue::Node* StreamSampleQueue::takeNode(StreamSample* message)
{
    if (m_nodePool.empty())
        return new Node{message, nullptr, nullptr};
    Node* node = m_nodePool.back();
    m_nodePool.pop_back();
    *node = Node{message, nullptr, nullptr};
    return node;
}

void StreamSampleQueue::recycleNode(Node* node)
{
    if (m_nodePool.size() == m_nodePool.capacity())
        m_nodePool.reserve(grownPoolCapacity(m_nodePool.capacity(), m_nodePool.size() + 1));
    m_nodePool.push_back(node);
}

void StreamSampleQueue::unlink(Node* node)
{
    (node->previous ? node->previous->next : m_front) = node->next;
    (node->next ? node->next->previous : m_back) = node->previous;
    // Reads the message's size, so the message must still be alive: dropNode unlinks before it
    // releases.
    m_totalBytes.fetch_sub(node->message->payloadSize(), std::memory_order_relaxed);
}

void StreamSampleQueue::dropNode(Node* node)
{
    unlink(node);
    node->message->release();
    recycleNode(node);
}

void StreamSampleQueue::push(StreamSample* message)
{
    ScopedLock hold(m_lock);
    Node* node = takeNode(message);
    node->previous = m_back;
    (m_back ? m_back->next : m_front) = node;
    m_back = node;
    m_totalBytes.fetch_add(message->payloadSize(), std::memory_order_relaxed);
}

StreamSample* StreamSampleQueue::popFront()
{
    ScopedLock hold(m_lock);
    Node* node = m_front;
    if (!node)
        return nullptr;
    StreamSample* message = node->message;
    unlink(node);
    recycleNode(node);
    return message;
}

int32_t StreamSampleQueue::span()
{
    ScopedLock hold(m_lock);
    return m_front ? m_back->message->timestamp() - m_front->message->timestamp() : 0;
}

bool StreamSampleQueue::empty()
{
    ScopedLock hold(m_lock);
    return !m_front;
}

void StreamSampleQueue::clear(bool keepConfiguration)
{
    ScopedLock hold(m_lock);
    Node* kept = nullptr;
    for (Node* node = m_front; node;) {
        Node* next = node->next;
        // Only the first configuration message survives, of either kind; its bytes stay counted in
        // m_totalBytes.
        if (keepConfiguration && !kept && isConfiguration(node->message)) {
            kept = node;
        } else {
            m_totalBytes.fetch_sub(node->message->payloadSize(), std::memory_order_relaxed);
            node->message->release();
            recycleNode(node);
        }
        node = next;
    }
    // Its former neighbours are back in the pool, so the links to them must be cut.
    if (kept)
        kept->previous = kept->next = nullptr;
    m_front = m_back = kept;
}

// Forward while the time is not reached, stopping at a generated key frame;
// back one when the time was passed; then back to the key frame that the
// reached message depends on.
StreamSampleQueue::Node* StreamSampleQueue::resumeNodeFor(Node* front, int32_t time)
{
    Node* node = front;
    // With key frames at 0 and 80, inter frames at 40 and 120 and a time of 100, the walk stops at
    // 120 and steps back to 80, which is a key frame and stays the answer. When the way back meets
    // no key frame, it ends at the front and nothing is dropped.
    while (node->next && !isGeneratedKeyFrame(node->message) && node->message->timestamp() < time)
        node = node->next;
    if (node->message->timestamp() > time && node->previous)
        node = node->previous;
    if (isGeneratedKeyFrame(node->message))
        return node;
    while (node->previous && node->message->videoFrameType() != kVideoKeyFrame)
        node = node->previous;
    return node;
}

StreamSample* StreamSampleQueue::seekTo(int32_t time, int32_t& droppedCount)
{
    ScopedLock hold(m_lock);
    droppedCount = 0;
    if (!m_front)
        return nullptr;
    Node* resume = resumeNodeFor(m_front, time);
    while (m_front != resume) {
        dropNode(m_front);
        ++droppedCount;
    }
    // The message to resume from is handed over with the queue's reference and is not counted as
    // dropped; those after it stay queued.
    StreamSample* message = resume->message;
    unlink(resume);
    recycleNode(resume);
    return message;
}

bool StreamSampleQueue::containsBytes(const uint8_t* data, int32_t length, const char* text)
{
    if (!data || !text || length <= 0)
        return false;
    const size_t textLength = std::strlen(text);
    const size_t size = static_cast<size_t>(length);
    for (size_t at = 0; at < size; ++at) {
        if (data[at] != static_cast<uint8_t>(text[0]))
            continue;
        // The length test comes first so that memcmp does not read past the data.
        if (size - at >= textLength && std::memcmp(data + at, text, textLength) == 0)
            return true;
    }
    return false;
}

} // namespace coreplayer
