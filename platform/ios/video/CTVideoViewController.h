#pragma once

// The controller of a stage video plane's media player: it plays into the
// plane's video view and reports through the plane. Playback starts once the
// video layer is ready to show the first picture (at once for sound alone),
// polled on a 1 ms timer of the main run loop; play fails when the layer
// can never show one.

#include <cstdint>
#include <memory>

#include "platform/ios/video/CTMovieController.h"

namespace vyr {

class CTStageVideoView;
class CTVideoView;

class CTVideoViewController final : public CTMovieController {
public:
    static constexpr uint32_t kReadyPollMs = 1;

    CTVideoViewController();
    ~CTVideoViewController() override;

    // Not owned; null detaches the controller from its plane.
    void setStageView(CTStageVideoView* plane) { m_stageView = plane; }
    CTVideoView* getVideoView() { return m_view.get(); }
    // Stops and lets the player go.
    void cleanup();
    // Waiting for the layer to show the first picture.
    bool waitingForLayer() const { return m_timer != 0; }

private:
    void assetItemMade(const host::AvAsset& asset) override;
    void playerMade() override;
    void report(const char* code, const char* level) override;
    bool bufferFullWhenLikelyToKeepUp() override;
    void itemFailed() override;
    void metadataKnown(double width, double height) override;
    void readyToStart() override;
    void startPlaying() override;
    void playedToEnd() override;
    void stoppingItem() override;
    void stopped() override;
    static void pollLayer(void* self);
    void cancelTimer();

    std::unique_ptr<CTVideoView> m_view;
    CTStageVideoView* m_stageView = nullptr;
    int32_t m_timer = 0;
};

} // namespace vyr
