#pragma once

// A video output added to a player item: it hands out the item's picture
// for an item time as a BGRA pixel buffer, tells whether the picture for a
// time is a new one, maps the device's clock to item times, and, once asked,
// tells its delegate when new pictures are about to come.

#include <cstdint>
#include <memory>

#include "host/avplayer/MediaTime.h"

namespace host {

class AvMovieSource;
class AvPlayerItem;
class PixelBuffer;

class AvPlayerItemVideoOutput {
public:
    // The four-character code of 32-bit BGRA, the one format handed out.
    static constexpr uint32_t kPixelFormatBgra = 0x42475241;

    class Delegate {
    public:
        virtual void outputMediaDataWillChange(AvPlayerItemVideoOutput& output) = 0;

    protected:
        ~Delegate() = default;
    };

    explicit AvPlayerItemVideoOutput(uint32_t pixelFormat);
    ~AvPlayerItemVideoOutput();
    AvPlayerItemVideoOutput(const AvPlayerItemVideoOutput&) = delete;
    AvPlayerItemVideoOutput& operator=(const AvPlayerItemVideoOutput&) = delete;

    uint32_t pixelFormat() const { return m_pixelFormat; }
    // Not owned; null tells no one.
    void setDelegate(Delegate* delegate) { m_delegate = delegate; }
    // The delegate hears once, at the first tick of the item's player at
    // which its time runs, that pictures up to the advance interval ahead
    // are coming.
    void requestNotificationOfMediaDataChange(double advanceSeconds);

    // Invalid while no player holds the item.
    MediaTime itemTimeForHostTime(double hostSeconds) const;
    bool hasNewPixelBufferForItemTime(const MediaTime& time);
    // Null when the item has no picture for the time (or the output's format
    // is not BGRA); displayTime gets the picture's own time.
    std::shared_ptr<PixelBuffer> copyPixelBufferForItemTime(const MediaTime& time, MediaTime* displayTime);

private:
    friend class AvPlayerItem;
    void attach(std::weak_ptr<AvPlayerItem> item);
    void itemTicked();
    // The picture for the time; null when there is none.
    std::shared_ptr<PixelBuffer> pictureAt(const MediaTime& time);

    uint32_t m_pixelFormat;
    Delegate* m_delegate = nullptr;
    std::weak_ptr<AvPlayerItem> m_item;
    std::unique_ptr<AvMovieSource> m_source;
    std::shared_ptr<PixelBuffer> m_copied;
    bool m_notificationRequested = false;
};

} // namespace host
