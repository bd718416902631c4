/*
 * Shows the picture at the player's current time from a movie source of the layer's own, which
 * follows the player's current item. The three public queries all go through source(), which opens
 * or replaces the reading when needed, so even asking about readiness can open a movie.
 */
#include "host/avplayer/AvPlayerLayer.h"

#include "host/avplayer/AvAsset.h"
#include "host/avplayer/AvMovieSource.h"
#include "host/avplayer/AvPlayer.h"
#include "host/avplayer/AvPlayerItem.h"
#include "host/videotexture/PixelBuffer.h"

namespace host {

AvPlayerLayer::AvPlayerLayer() = default;

AvPlayerLayer::~AvPlayerLayer() = default;

void AvPlayerLayer::setPlayer(std::shared_ptr<AvPlayer> player)
{
    m_player = std::move(player);
    m_source.reset();
    m_sourceItem.reset();
}

AvMovieSource* AvPlayerLayer::source()
{
    AvPlayerItem* item = m_player ? m_player->currentItem() : nullptr;
    if (!item || !item->firstPictureReady())
        return nullptr;
    // An expired item locks to null and so never matches, even if a new item lies at the old
    // address.
    if (m_sourceItem.lock().get() != item) {
        std::string why;
        m_source = AvMovieSource::open(item->asset()->url(), why);
        // Remembered even when the open failed, so that it is not tried at every call and
        // cannotDisplay can tell failure from not being ready yet.
        m_sourceItem = item->weak_from_this();
    }
    return m_source.get();
}

bool AvPlayerLayer::isReadyForDisplay()
{
    AvMovieSource* movie = source();
    return movie && movie->hasVideo() && movie->pictureAt(m_player->currentSeconds()) != nullptr;
}

bool AvPlayerLayer::cannotDisplay()
{
    AvMovieSource* movie = source();
    if (!movie) {
        // Null for the item it was opened for: the open failed.
        const AvPlayerItem* item = m_player ? m_player->currentItem() : nullptr;
        return item && m_sourceItem.lock().get() == item;
    }
    // A missing picture alone may still come; it is final once the movie has ended too.
    return !movie->hasVideo() || (!movie->pictureAt(m_player->currentSeconds()) && movie->ended());
}

std::shared_ptr<PixelBuffer> AvPlayerLayer::displayedPicture()
{
    AvMovieSource* movie = source();
    return movie ? movie->pictureAt(m_player->currentSeconds()) : nullptr;
}

} // namespace host
