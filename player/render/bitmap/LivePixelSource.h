#pragma once

// A live source of pixels a platform-backed core shows instead of memory of
// its own: a video plane, a camera, an animated image. The media code
// implements it; a core tells it when it starts and stops showing it.
// Bitmap fills read its rows into a cache kept per paint band, so that the
// rows of one band never share memory with another's.

#include <cstdint>

namespace coreplayer {

class MediaComponent;

class LivePixelSource {
public:
    // The player thread's slot and one per band thread (band index + 1).
    static constexpr int32_t kRowSlots = 16;

    virtual void attach() = 0;
    virtual void detach() = 0;
    // The 0xAARRGGBB colour of the current frame at a point inside it;
    // false when no frame is available.
    virtual bool readPixel32(int32_t x, int32_t y, uint32_t& out) = 0;
    // count pixels of the current frame's row y from column x, all inside
    // the frame; false when no frame is available.
    virtual bool readRow32(int32_t x, int32_t y, int32_t count, uint32_t* out) = 0;
    // False while the frames are decoded where software cannot read them.
    virtual bool readableInSoftware() const = 0;
    // The video component behind the source, when it is one.
    virtual MediaComponent* component() { return nullptr; }

    // The slot's row memory of at least count pixels; a larger one forgets
    // the row it held. Null when the memory cannot be had.
    uint32_t* rowBuffer(int32_t count, int32_t slot);
    // True when the slot does not hold the row of this key with at least
    // count pixels: the caller reads it now, and the key is recorded.
    bool needsRow(uint64_t key, int32_t count, int32_t slot);
    // The slot's memory no longer holds a row a key names.
    void forgetRow(int32_t slot) { m_rows[slot].held = false; }
    // Called on the player thread, outside paints, when the frame changes.
    void forgetRows();

protected:
    LivePixelSource() = default;
    ~LivePixelSource();
    LivePixelSource(const LivePixelSource&) = delete;
    LivePixelSource& operator=(const LivePixelSource&) = delete;

private:
    struct RowCache {
        uint32_t* pixels = nullptr;
        int32_t capacity = 0;
        uint64_t key = 0;
        int32_t count = 0;
        bool held = false;
    };
    RowCache m_rows[kRowSlots];
};

} // namespace coreplayer
