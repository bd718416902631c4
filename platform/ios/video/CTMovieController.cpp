/*
 * Plays one movie at a time from a URL through an AvPlayer and turns the player item's changes
 * into buffer reports and calls to hooks such as metadataKnown and readyToStart. initAndPlayMovie
 * stops the current item, loads the asset's tracks asynchronously, and its callback makes an item
 * and hands it to initializePlayer, which registers the observers and creates the player. From
 * then on observeValueForKeyPath and onPlayedToEnd drive the work. m_haveItem tells whether an
 * item is in play; m_avplayer can't, since stop leaves it set. Observers added to an item must be
 * removed again, which stop or the destructor does.
 */
#include "platform/ios/video/CTMovieController.h"

#include <cctype>

#include "host/avplayer/AvAsset.h"
#include "host/avplayer/AvPlayer.h"
#include "host/avplayer/AvPlayerItem.h"
#include "host/foundation/NotificationCenter.h"

namespace vyr {

namespace {

using host::AvPlayerItem;

// Adding and removing observers both walk this one list, so they stay paired. The
// likely-to-keep-up path is left out because it is added later and has its own flag.
constexpr const char* kItemKeyPaths[] = {AvPlayerItem::kStatus, AvPlayerItem::kTimedMetadata,
                                          AvPlayerItem::kPlaybackBufferFull, AvPlayerItem::kPlaybackBufferEmpty};

} // namespace

// Pending load callbacks hold this shared pointer only weakly and reach the controller through it,
// so a load that finishes after the destructor finds nothing to call.
CTMovieController::CTMovieController() : m_self(std::make_shared<CTMovieController*>(this)) {}

CTMovieController::~CTMovieController()
{
    // What a subclass does at stop it did in its own destructor.
    *m_self = nullptr;
    if (m_avplayer && m_haveItem && currentItem())
        removeItemObservers(*currentItem());
    if (m_endObserver)
        host::NotificationCenter::current().removeObserver(m_endObserver);
}

bool CTMovieController::isPlaylistUrl(const std::string& url)
{
    // The query and fragment go first, so that a dot or slash in them can't count:
    // "live/index.M3U8?t=1.5" is still a playlist.
    const std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "/v1.2/list" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string extension = path.substr(dot + 1);
    if (extension.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        if (std::tolower(static_cast<unsigned char>(extension[i])) != "m3u8"[i])
            return false;
    }
    return true;
}

host::AvPlayerItem* CTMovieController::currentItem() const { return m_avplayer ? m_avplayer->currentItem() : nullptr; }

void CTMovieController::initAndPlayMovie(const std::string& url)
{
    stop();
    const bool playlist = isPlaylistUrl(url);
    std::shared_ptr<host::AvAsset> asset = host::AvAsset::withUrl(url);
    // Each start takes a new number, and a callback carrying an older one gives up. If a second
    // movie is asked for while the first still loads, only the second gets an item.
    const uint64_t start = ++m_start;
    std::weak_ptr<CTMovieController*> self = m_self;
    asset->loadTracksAsynchronously([self, start, asset, playlist, url] {
        const std::shared_ptr<CTMovieController*> alive = self.lock();
        CTMovieController* controller = alive ? *alive : nullptr;
        if (!controller || controller->m_start != start || !controller->startsItems())
            return;
        std::shared_ptr<AvPlayerItem> item;
        // A playlist, or an asset whose tracks did not load, gets its item straight from the URL;
        // assetItemMade is then not called.
        if (asset->tracksStatus() == host::AvAsset::Status::Loaded && !playlist) {
            item = AvPlayerItem::withAsset(asset);
            controller->assetItemMade(*asset);
        } else {
            item = AvPlayerItem::withUrl(url);
        }
        controller->prepareItem(*item);
        controller->initializePlayer(item);
    });
}

void CTMovieController::initializePlayer(const std::shared_ptr<AvPlayerItem>& item)
{
    if (m_haveItem)
        return;
    // Set before the player exists, because the status and buffer handlers act on m_playState:
    // playerStatusChange would pass over the metadata in any other state.
    m_playState = kPlaying;
    m_haveItem = true;
    for (const char* path : kItemKeyPaths)
        item->addObserver(this, path);
    m_endObserver = host::NotificationCenter::current().addObserver(AvPlayerItem::kDidPlayToEndTimeNotification,
                                                                    onPlayedToEnd, this);
    m_avplayer = host::AvPlayer::withPlayerItem(item);
    if (!m_avplayer) {
        // The run loop gave the player no timer: the item can never play.
        for (const char* path : kItemKeyPaths)
            item->removeObserver(this, path);
        // Undone by hand, since without a player currentItem() is null and stop would skip its
        // cleanup. The state is reset before itemFailed runs.
        host::NotificationCenter::current().removeObserver(m_endObserver);
        m_endObserver = 0;
        m_haveItem = false;
        m_playState = kStopped;
        itemFailed();
        return;
    }
    playerMade();
}

void CTMovieController::onPlayedToEnd(void* self, const void* item)
{
    auto* controller = static_cast<CTMovieController*>(self);
    // The notification may concern another item, or arrive after stop has cleared m_haveItem; both
    // are ignored.
    if (controller->m_haveItem && item == controller->currentItem())
        controller->playedToEnd();
}

void CTMovieController::observeValueForKeyPath(const std::string& keyPath, const void*)
{
    AvPlayerItem* item = currentItem();
    if (!item)
        return;
    if (keyPath == AvPlayerItem::kStatus) {
        playerStatusChange();
    } else if (keyPath == AvPlayerItem::kPlaybackBufferFull) {
        // The change may be in either direction, so the present value is read and only a true one
        // counts. bufferFullWhenLikelyToKeepUp picks which of two events reports "Full", so that
        // one filling isn't reported by both.
        if (item->playbackBufferFull()) {
            resumeIfStalled();
            if (!bufferFullWhenLikelyToKeepUp())
                report("NetStream.Buffer.Full", "status");
        }
    } else if (keyPath == AvPlayerItem::kPlaybackBufferEmpty) {
        if (item->playbackBufferEmpty())
            report("NetStream.Buffer.Empty", "status");
    } else if (keyPath == AvPlayerItem::kPlaybackLikelyToKeepUp) {
        if (item->playbackLikelyToKeepUp()) {
            resumeIfStalled();
            if (bufferFullWhenLikelyToKeepUp())
                report("NetStream.Buffer.Full", "status");
        }
    }
}

void CTMovieController::resumeIfStalled()
{
    // A rate of 0 while the state says playing means the player stalled by itself; a paused movie
    // must not start again because its buffer filled. Callers have already found a current item,
    // so m_avplayer is set.
    if (m_playState != kPlaying || m_avplayer->rate() != 0)
        return;
    m_avplayer->play();
    resumed();
}

void CTMovieController::playerStatusChange()
{
    AvPlayerItem* item = currentItem();
    if (!item)
        return;
    if (item->status() == AvPlayerItem::Status::Failed) {
        failItem();
        return;
    }
    if (item->status() != AvPlayerItem::Status::ReadyToPlay)
        return;
    // The metadata goes out once per item, until stop clears the flag. If the item becomes ready
    // while paused, the flag stays unset and a later status change can still send it.
    if (m_playState == kPlaying && !m_bSentMetaData) {
        m_bSentMetaData = true;
        m_duration = item->duration();
        double width = 0;
        double height = 0;
        for (const AvPlayerItem::Track& track : item->tracks()) {
            if (track.assetTrack.mediaType == host::AvAssetTrack::kText || !track.assetTrack.visual())
                continue;
            m_bVideoTrack = true;
            // The first nonzero value wins, separately for width and height: visual tracks of 640
            // by 360 and then 1280 by 720 give 640 by 360.
            if (width == 0)
                width = track.assetTrack.naturalWidth;
            if (height == 0)
                height = track.assetTrack.naturalHeight;
        }
        metadataKnown(width, height);
    }
    readyToStart();
}

void CTMovieController::failItem()
{
    // The hook runs before stop, while the failed item is still the current one and its observers
    // are in place.
    itemFailed();
    stop();
}

void CTMovieController::observeLikelyToKeepUpAndPlay()
{
    // Needs a current item. The flag keeps a repeated call from adding the observer twice and
    // tells removeItemObservers whether there is one to remove.
    if (!m_playbackObserver) {
        currentItem()->addObserver(this, AvPlayerItem::kPlaybackLikelyToKeepUp);
        m_playbackObserver = true;
    }
    m_avplayer->play();
}

void CTMovieController::pause(bool paused)
{
    if (!m_avplayer)
        return;
    m_playState = paused ? kPaused : kPlaying;
    if (paused)
        m_avplayer->pause();
    else
        m_avplayer->play();
}

bool CTMovieController::seek(const host::MediaTime& time)
{
    AvPlayerItem* item = currentItem();
    // The target must lie strictly before the end: with a duration of 10 seconds, 9.9 is accepted
    // and 10 refused.
    if (!item || host::MediaTime::compare(item->duration(), time) != 1) {
        seekRefused();
        return false;
    }
    m_avplayer->seekToTime(time);
    // A paused movie stays paused at its new position.
    if (m_playState != kPaused)
        m_avplayer->play();
    seekMade();
    return true;
}

float CTMovieController::getTime() const
{
    return currentItem() ? float(m_avplayer->currentSeconds()) : 0.0f;
}

int64_t CTMovieController::getBytesTotal() const
{
    AvPlayerItem* item = currentItem();
    if (!item || !item->asset())
        return 0;
    // Adds up the tracks' sample data, so a container's own overhead is not counted.
    int64_t bytes = 0;
    for (const host::AvAssetTrack& track : item->asset()->tracks())
        bytes += track.totalSampleDataLength;
    return bytes;
}

void CTMovieController::removeItemObservers(AvPlayerItem& item)
{
    for (const char* path : kItemKeyPaths)
        item.removeObserver(this, path);
    if (m_playbackObserver) {
        item.removeObserver(this, AvPlayerItem::kPlaybackLikelyToKeepUp);
        m_playbackObserver = false;
    }
}

void CTMovieController::stop()
{
    if (m_avplayer && m_haveItem) {
        // Cleared first, so that a stop called again from within pause or stoppingItem skips this
        // block and the observers are removed only once.
        m_haveItem = false;
        m_avplayer->pause();
        stoppingItem();
        if (AvPlayerItem* item = currentItem())
            removeItemObservers(*item);
        host::NotificationCenter::current().removeObserver(m_endObserver);
        m_endObserver = 0;
    }
    // Runs even when there was no item, and before the resets below, so the hook still finds the
    // old play state and track flags.
    stopped();
    m_playState = kStopped;
    m_bSentMetaData = false;
    m_bVideoTrack = false;
}

} // namespace vyr
