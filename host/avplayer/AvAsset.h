#pragma once

// A movie named by its URL, whose tracks load on request: the loading
// reads the movie and its completion runs on the main run loop's next turn.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/avplayer/AvAssetTrack.h"

namespace host {

class AvAsset : public std::enable_shared_from_this<AvAsset> {
public:
    // The status of a loaded key.
    enum class Status { Unknown = 0, Loading = 1, Loaded = 2, Failed = 3 };

    static std::shared_ptr<AvAsset> withUrl(std::string url);
    const std::string& url() const { return m_url; }

    // The completion runs once the tracks are loaded or failed to load.
    void loadTracksAsynchronously(std::function<void()> completion);
    Status tracksStatus() const { return m_status; }
    // Why the tracks failed to load; empty otherwise.
    const std::string& failure() const { return m_failure; }
    // Empty until loaded.
    const std::vector<AvAssetTrack>& tracks() const { return m_tracks; }
    int64_t durationMicros() const { return m_durationMicros; }

    // Loads at once, for an item made from the URL alone; true when loaded.
    bool loadTracksNow();

private:
    explicit AvAsset(std::string url) : m_url(std::move(url)) {}

    std::string m_url;
    Status m_status = Status::Unknown;
    std::string m_failure;
    std::vector<AvAssetTrack> m_tracks;
    int64_t m_durationMicros = 0;
};

} // namespace host
