#pragma once

// The layer that shows a player's picture: once the player's item has a
// picture to show the layer is ready for display, and what it shows is the
// item's frame at the player's current time, as BGRA of the movie's own
// size (the view that holds the layer gives where and how large).

#include <memory>
#include <string>

namespace host {

class AvMovieSource;
class AvPlayer;
class AvPlayerItem;
class PixelBuffer;

class AvPlayerLayer {
public:
    // How the picture fills the layer's bounds.
    static constexpr const char* kGravityResizeAspect = "resizeAspect";
    static constexpr const char* kGravityResize = "resize";

    AvPlayerLayer();
    ~AvPlayerLayer();
    AvPlayerLayer(const AvPlayerLayer&) = delete;
    AvPlayerLayer& operator=(const AvPlayerLayer&) = delete;

    const std::shared_ptr<AvPlayer>& player() const { return m_player; }
    void setPlayer(std::shared_ptr<AvPlayer> player);
    const std::string& videoGravity() const { return m_gravity; }
    void setVideoGravity(std::string gravity) { m_gravity = std::move(gravity); }

    bool isReadyForDisplay();
    // The current item's picture can never show: its reading did not open,
    // has no video, or ended without a picture.
    bool cannotDisplay();
    // Null while nothing is shown.
    std::shared_ptr<PixelBuffer> displayedPicture();

private:
    // The reading of the player's current item, made when first needed.
    AvMovieSource* source();

    std::shared_ptr<AvPlayer> m_player;
    std::string m_gravity = kGravityResizeAspect;
    std::weak_ptr<AvPlayerItem> m_sourceItem;
    std::unique_ptr<AvMovieSource> m_source;
};

} // namespace host
