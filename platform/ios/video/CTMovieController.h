#pragma once

// What the stage video's and the video texture's controllers share: a URL
// started as an asset whose tracks load first (a playlist URL, or an asset
// that failed to load, as an item of the URL alone), the one item installed
// and observed, its status, buffer and end notices turned into the stream's
// status events, pausing, seeking within the duration, the time and the
// bytes, and stopping. The two fill in where they differ.

#include <cstdint>
#include <memory>
#include <string>

#include "host/avplayer/KeyValueObserver.h"
#include "host/avplayer/MediaTime.h"

namespace host {
class AvAsset;
class AvPlayer;
class AvPlayerItem;
} // namespace host

namespace vyr {

class CTMovieController : public host::KeyValueObserver {
public:
    // The play states.
    static constexpr int32_t kStopped = 0;
    static constexpr int32_t kPlaying = 1;
    static constexpr int32_t kPaused = 2;

    virtual ~CTMovieController();
    CTMovieController(const CTMovieController&) = delete;
    CTMovieController& operator=(const CTMovieController&) = delete;

    // Stops, then loads the URL's tracks; the item is made and installed
    // once they loaded (or failed to), on the main run loop.
    void initAndPlayMovie(const std::string& url);
    // Does nothing while an item is installed.
    void initializePlayer(const std::shared_ptr<host::AvPlayerItem>& item);
    void pause(bool paused);
    // Whether the seek was made: only to a time before the duration.
    bool seek(const host::MediaTime& time);
    float getTime() const;
    int64_t getBytesTotal() const;
    void stop();

    void observeValueForKeyPath(const std::string& keyPath, const void* object) override;

    const std::shared_ptr<host::AvPlayer>& player() const { return m_avplayer; }
    const host::MediaTime& duration() const { return m_duration; }
    int32_t playState() const { return m_playState; }
    bool haveItem() const { return m_haveItem; }
    bool videoTrack() const { return m_bVideoTrack; }
    // A URL whose path extension is "m3u8" in any case.
    static bool isPlaylistUrl(const std::string& url);

protected:
    CTMovieController();

    // Whether a loaded asset may still become an item.
    virtual bool startsItems() { return true; }
    // Before the item of a loaded asset is installed.
    virtual void assetItemMade(const host::AvAsset&) {}
    // Before the item is installed: an output added to it.
    virtual void prepareItem(host::AvPlayerItem&) {}
    // After the player of the item was made.
    virtual void playerMade() {}
    virtual void report(const char* code, const char* level) = 0;
    virtual bool bufferFullWhenLikelyToKeepUp() = 0;
    // Play went on after the buffer filled.
    virtual void resumed() {}
    virtual void itemFailed() = 0;
    // The duration and the natural size of the first video track with one.
    virtual void metadataKnown(double width, double height) = 0;
    // The item is ready to play.
    virtual void readyToStart() { startPlaying(); }
    virtual void startPlaying() = 0;
    virtual void playedToEnd() = 0;
    // Without a player, or outside the duration.
    virtual void seekRefused() {}
    virtual void seekMade() {}
    // At stop, with an item installed: before its observers go.
    virtual void stoppingItem() {}
    // At the end of every stop.
    virtual void stopped() {}

    // After a stop: the player goes, its timer and its item with it.
    void releasePlayer() { m_avplayer.reset(); }
    // The item cannot play: reported, then stopped.
    void failItem();
    // Play: observes "playbackLikelyToKeepUp" once per item, then plays.
    void observeLikelyToKeepUpAndPlay();
    host::AvPlayerItem* currentItem() const;

    int32_t m_playState = kStopped;

private:
    void playerStatusChange();
    void resumeIfStalled();
    void removeItemObservers(host::AvPlayerItem& item);
    static void onPlayedToEnd(void* self, const void* item);

    std::shared_ptr<host::AvPlayer> m_avplayer;
    host::MediaTime m_duration;
    // Each start's number: a load completing after a later start is dropped.
    uint64_t m_start = 0;
    // Gone with the controller, so that a load completing later finds none.
    std::shared_ptr<CTMovieController*> m_self;
    int32_t m_endObserver = 0;
    bool m_haveItem = false;
    bool m_bSentMetaData = false;
    bool m_playbackObserver = false;
    bool m_bVideoTrack = false;
};

} // namespace vyr
