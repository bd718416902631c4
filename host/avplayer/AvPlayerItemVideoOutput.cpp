/*
 * Turns an item time into a picture by reading the item's asset through a movie source of the
 * output's own, opened at the first picture asked for. The item is held weakly, so once it is gone
 * times come back invalid and pictures null. The last picture copied is remembered, and a picture
 * counts as new while it differs from that one.
 */
#include "host/avplayer/AvPlayerItemVideoOutput.h"

#include "host/avplayer/AvAsset.h"
#include "host/avplayer/AvMovieSource.h"
#include "host/avplayer/AvPlayer.h"
#include "host/avplayer/AvPlayerItem.h"
#include "host/videotexture/PixelBuffer.h"

namespace host {

AvPlayerItemVideoOutput::AvPlayerItemVideoOutput(uint32_t pixelFormat) : m_pixelFormat(pixelFormat) {}

AvPlayerItemVideoOutput::~AvPlayerItemVideoOutput() = default;

// The reading and the last copied picture belong to the previous item and are dropped, so the new
// item's first picture counts as new. A notification already asked for stays pending.
void AvPlayerItemVideoOutput::attach(std::weak_ptr<AvPlayerItem> item)
{
    m_item = std::move(item);
    m_source.reset();
    m_copied.reset();
}

void AvPlayerItemVideoOutput::requestNotificationOfMediaDataChange(double) { m_notificationRequested = true; }

void AvPlayerItemVideoOutput::itemTicked()
{
    const std::shared_ptr<AvPlayerItem> item = m_item.lock();
    AvPlayer* player = item ? item->player() : nullptr;
    // A request that cannot be answered at this tick stays pending and is tried again at the next.
    if (!m_notificationRequested || !player || player->rate() == 0 || !item->firstPictureReady()
        || item->playbackBufferEmpty())
        return;
    // Cleared before the call, so that a delegate asking again from inside it is not forgotten.
    m_notificationRequested = false;
    if (m_delegate)
        m_delegate->outputMediaDataWillChange(*this);
}

MediaTime AvPlayerItemVideoOutput::itemTimeForHostTime(double hostSeconds) const
{
    const std::shared_ptr<AvPlayerItem> item = m_item.lock();
    AvPlayer* player = item ? item->player() : nullptr;
    return player ? MediaTime::fromSeconds(player->itemSecondsAtHostTime(hostSeconds)) : MediaTime{};
}

std::shared_ptr<PixelBuffer> AvPlayerItemVideoOutput::pictureAt(const MediaTime& time)
{
    const std::shared_ptr<AvPlayerItem> item = m_item.lock();
    if (m_pixelFormat != kPixelFormatBgra || !item || !item->firstPictureReady() || !time.valid())
        return nullptr;
    if (!m_source) {
        std::string why;
        // A failed open leaves the source null, so the next call tries again.
        m_source = AvMovieSource::open(item->asset()->url(), why);
        if (!m_source)
            return nullptr;
    }
    return m_source->pictureAt(time.seconds());
}

bool AvPlayerItemVideoOutput::hasNewPixelBufferForItemTime(const MediaTime& time)
{
    const std::shared_ptr<PixelBuffer> picture = pictureAt(time);
    // Compares the buffers' identity, not their pixels; asking does not mark the picture as seen,
    // copying does.
    return picture && picture != m_copied;
}

std::shared_ptr<PixelBuffer> AvPlayerItemVideoOutput::copyPixelBufferForItemTime(const MediaTime& time,
                                                                                  MediaTime* displayTime)
{
    std::shared_ptr<PixelBuffer> picture = pictureAt(time);
    if (picture) {
        m_copied = picture;
        if (displayTime)
            *displayTime = MediaTime::fromSeconds(m_source->pictureSeconds());
    }
    return picture;
}

} // namespace host
