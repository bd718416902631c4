/*
 * Computes a picture's shown width and keeps a display object's record attached to at most one
 * feed.
 */
#include "player/media/video/VideoFeed.h"

namespace coreplayer {

int32_t VideoSurfaceGeometry::shownWidth() const
{
    if (aspectDenominator == 0)
        return 0;
    // Multiplied in 64 bits before the division: 720 unpadded columns at 16:15 give 768.
    return int32_t(int64_t(width - padLeft - padRight) * aspectNumerator / aspectDenominator);
}

void VideoConsumer::connect(VideoFeed* feed, bool stream)
{
    if (!feed || feed->isStream() != stream || feed == source)
        return;
    disconnect();
    sourceIsStream = stream;
    source = feed;
    feed->attachConsumer(*this);
}

void VideoConsumer::disconnect()
{
    if (source)
        source->detachConsumer(*this);
    source = nullptr;
}

} // namespace coreplayer
