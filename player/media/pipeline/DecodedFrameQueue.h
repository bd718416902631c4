#pragma once

// Pictures decoded ahead by a stream's video decode thread, waiting for the
// player thread. By timestamp it decides when the oldest picture is due and
// which ones are stale; every picture that leaves without being taken goes
// back to the owner. The records are made at construction and recycled.

#include <cstdint>
#include <vector>

#include "player/media/video/VideoFrameRecord.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

// Takes back the pictures the queue lets go.
class VideoFrameOwner {
public:
    virtual void releaseVideoFrame(VideoFrameRecord& frame) = 0;

protected:
    ~VideoFrameOwner() = default;
};

class DecodedFrameQueue {
public:
    static constexpr int32_t kUnlimitedTime = 0x7FFFFFFF;

    DecodedFrameQueue(VideoFrameOwner* owner, int32_t count);
    // Every record, ready or free, goes back to the owner.
    ~DecodedFrameQueue();
    DecodedFrameQueue(const DecodedFrameQueue&) = delete;
    DecodedFrameQueue& operator=(const DecodedFrameQueue&) = delete;

    // Keeps a copy of the frame; ready frames not earlier than it are let
    // go first. False (nothing kept) without a free record.
    bool store(const VideoFrameRecord& frame, int32_t now);
    // Takes the oldest frame once due for the time: from the midpoint
    // between the last frame taken and it; earlier only with force.
    // kUnlimitedTime takes the oldest at once.
    bool take(int32_t time, VideoFrameRecord* out, bool force);
    void flush();

    int32_t freeCount();
    int32_t readyCount();
    uint32_t droppedCount();

private:
    // Lets go every ready frame but the newest that is due for the time.
    void dropStale(int32_t time);
    void recycle(VideoFrameRecord* record);

    std::vector<VideoFrameRecord*> m_ready;
    std::vector<VideoFrameRecord*> m_free;
    TVgc::TMutex m_lock;
    int32_t m_capacity;
    VideoFrameOwner* m_owner;
    int32_t m_lastTaken = 0;
    uint32_t m_dropped = 0;
    std::vector<VideoFrameRecord> m_records;
};

} // namespace coreplayer
