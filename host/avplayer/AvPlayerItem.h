#pragma once

// What a player plays: a movie made from a loaded asset or from its URL
// alone. Once a player holds it, the player's ticks move it on: at the
// first the movie is read (status ready to play, or failed), a tick later
// its first picture can be shown, one more and its buffer is full and
// likely to keep up. A seek empties the buffer, which fills again at the
// next tick. Reaching the end is told through the notification centre
// (kDidPlayToEndTimeNotification, the item as its object); changes of the
// status and buffer values are told to their observers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/avplayer/AvAssetTrack.h"
#include "host/avplayer/MediaTime.h"

namespace host {

class AvAsset;
class AvPlayer;
class AvPlayerItemVideoOutput;
class KeyValueObserver;

class AvPlayerItem : public std::enable_shared_from_this<AvPlayerItem> {
public:
    enum class Status { Unknown = 0, ReadyToPlay = 1, Failed = 2 };
    static constexpr const char* kDidPlayToEndTimeNotification = "AvPlayerItemDidPlayToEndTimeNotification";
    // The observable key paths.
    static constexpr const char* kStatus = "status";
    static constexpr const char* kTimedMetadata = "timedMetadata";
    static constexpr const char* kPlaybackBufferFull = "playbackBufferFull";
    static constexpr const char* kPlaybackBufferEmpty = "playbackBufferEmpty";
    static constexpr const char* kPlaybackLikelyToKeepUp = "playbackLikelyToKeepUp";

    struct Track {
        AvAssetTrack assetTrack;
        bool enabled = true;
    };

    static std::shared_ptr<AvPlayerItem> withAsset(std::shared_ptr<AvAsset> asset);
    static std::shared_ptr<AvPlayerItem> withUrl(const std::string& url);
    ~AvPlayerItem();

    const std::shared_ptr<AvAsset>& asset() const { return m_asset; }
    // Made from the URL, with an asset of its own, rather than from an asset.
    bool madeFromUrl() const { return m_madeFromUrl; }
    Status status() const { return m_status; }
    // Invalid until ready to play.
    MediaTime duration() const;
    // Empty until ready to play.
    std::vector<Track>& tracks() { return m_tracks; }
    bool playbackBufferFull() const { return m_bufferFull; }
    bool playbackBufferEmpty() const { return m_bufferEmpty; }
    bool playbackLikelyToKeepUp() const { return m_likelyToKeepUp; }
    // Whether a picture of the item can be shown yet.
    bool firstPictureReady() const;

    // An observer added twice for a path hears it once; removing one not
    // added does nothing.
    void addObserver(KeyValueObserver* observer, const std::string& keyPath);
    void removeObserver(KeyValueObserver* observer, const std::string& keyPath);
    bool observedBy(const KeyValueObserver* observer, const std::string& keyPath) const;

    void addOutput(const std::shared_ptr<AvPlayerItemVideoOutput>& output);
    // The player that holds the item; null before one does.
    AvPlayer* player() const { return m_player; }

private:
    friend class AvPlayer;
    struct Observer {
        KeyValueObserver* observer;
        std::string keyPath;
    };

    explicit AvPlayerItem(std::shared_ptr<AvAsset> asset, bool madeFromUrl);
    // The player's tick; the player is kept alive through it.
    void advance();
    void emptyBuffer();
    void setBufferValue(bool& value, bool to, const char* keyPath);
    void tell(const char* keyPath);

    std::shared_ptr<AvAsset> m_asset;
    bool m_madeFromUrl;
    Status m_status = Status::Unknown;
    std::vector<Track> m_tracks;
    std::vector<Observer> m_observers;
    std::vector<std::shared_ptr<AvPlayerItemVideoOutput>> m_outputs;
    AvPlayer* m_player = nullptr;
    uint64_t m_ticks = 0;
    // The ticks at which the first picture shows and the buffer fills.
    uint64_t m_pictureTick = 0;
    uint64_t m_fillTick = 0;
    bool m_bufferFull = false;
    bool m_bufferEmpty = true;
    bool m_likelyToKeepUp = false;
};

} // namespace host
