#pragma once

// The queue of media samples between a stream's demultiplexer and one of
// its decoder threads. It keeps the payload bytes it holds and the time its
// messages span, by which the pipeline limits its buffering.

#include <atomic>
#include <cstdint>
#include <vector>

#include "vm/gc/TMutex.h"

namespace coreplayer {

class StreamSample;

class StreamSampleQueue {
public:
    StreamSampleQueue();
    ~StreamSampleQueue();
    StreamSampleQueue(const StreamSampleQueue&) = delete;
    StreamSampleQueue& operator=(const StreamSampleQueue&) = delete;

    // Takes over the caller's reference.
    void push(StreamSample* message);
    // Hands the queue's reference to the caller; null when empty.
    StreamSample* popFront();
    // Milliseconds from the oldest to the newest message.
    int32_t span();
    // An approximate fill level: read without the lock.
    int32_t totalBytes() const { return m_totalBytes.load(std::memory_order_relaxed); }
    bool empty();

    // Releases every message; with keepConfiguration the first audio or
    // video configuration message stays, still counted in totalBytes.
    void clear(bool keepConfiguration);

    // Drops the messages before the key frame from which decoding resumes
    // for the given time and hands that message to the caller (null when
    // the queue is empty); droppedCount tells how many were released.
    StreamSample* seekTo(int32_t time, int32_t& droppedCount);

    // Whether the NUL-terminated text occurs within the first length bytes.
    static bool containsBytes(const uint8_t* data, int32_t length, const char* text);

    size_t pooledNodeCapacity() const { return m_nodePool.capacity(); }

private:
    struct Node {
        StreamSample* message;
        Node* previous;
        Node* next;
    };

    Node* takeNode(StreamSample* message);
    void recycleNode(Node* node);
    void unlink(Node* node);
    // Releases the node's message, uncounts it and pools the node.
    void dropNode(Node* node);
    static Node* resumeNodeFor(Node* front, int32_t time);

    Node* m_front = nullptr;
    Node* m_back = nullptr;
    std::atomic<int32_t> m_totalBytes{0};
    std::vector<Node*> m_nodePool;
    TVgc::TMutex m_lock;
};

// The pool's capacity for a needed size: the smallest multiple of twice the
// current capacity above it, or the needed size itself from nothing.
size_t grownPoolCapacity(size_t capacity, size_t needed);

} // namespace coreplayer
