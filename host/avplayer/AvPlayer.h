#pragma once

// A player of one item. Its time runs on the device's clock (MachClock, so
// a test's virtual clock drives it) at its rate while the item is ready and
// its buffer holds data; it stands at the end, rate 0, once it got there.
// While it lives it ticks every kTickMs on the main run loop, moving its
// item on.

#include <cstdint>
#include <memory>

#include "host/avplayer/MediaTime.h"

namespace host {

class AvPlayerItem;

class AvPlayer : public std::enable_shared_from_this<AvPlayer> {
public:
    static constexpr uint32_t kTickMs = 10;

    // Null when the main run loop gives no timer.
    static std::shared_ptr<AvPlayer> withPlayerItem(std::shared_ptr<AvPlayerItem> item);
    ~AvPlayer();
    AvPlayer(const AvPlayer&) = delete;
    AvPlayer& operator=(const AvPlayer&) = delete;

    AvPlayerItem* currentItem() const { return m_item.get(); }
    float rate() const { return m_rate; }
    void play() { setRate(1); }
    void pause() { setRate(0); }
    MediaTime currentTime() const { return MediaTime::fromSeconds(currentSeconds()); }
    double currentSeconds() const;
    // The time is clamped into the item's duration; the buffer empties.
    void seekToTime(const MediaTime& time);
    // The item's time at a time of the device's clock.
    double itemSecondsAtHostTime(double hostSeconds) const;
    // The device's clock in seconds.
    static double hostSecondsNow();

private:
    friend class AvPlayerItem;
    explicit AvPlayer(std::shared_ptr<AvPlayerItem> item) : m_item(std::move(item)) {}
    static void onTick(void* self);
    // Whether the time moves now.
    bool running() const;
    // The time as it stands becomes the point it moves on from.
    void anchor();
    void setRate(float rate);
    // The item's state changed in a way that starts or stops the time.
    void itemChanged() { anchor(); }
    // At the end: rate 0; true the first time since the start or a seek.
    bool reachEnd();

    std::shared_ptr<AvPlayerItem> m_item;
    int32_t m_timer = 0;
    float m_rate = 0;
    double m_anchorSeconds = 0;
    double m_anchorHostSeconds = 0;
    bool m_running = false;
    bool m_endTold = false;
};

} // namespace host
