#pragma once

// What a GL display context of the shell's stage asks of the player and the
// display list it draws: the player's quality, GPU failure, listeners and
// teardown, the list's background and its telemetry.

#include <cstdint>

#include "platform/ios/GLDisplayHost.h"

namespace coreplayer {
class DisplayList;
class View;
}

namespace vyr {

class PlayerDisplayHost : public GLDisplayHost {
public:
    // The player and the view whose display list the context draws outlive
    // the host.
    PlayerDisplayHost(coreplayer::CorePlayer& player, coreplayer::View& view) : m_player(player), m_view(view) {}

    int32_t stageQuality() override;
    bool depthAndStencil() override;
    bool depthAndStencilAgrees(bool requested) override;
    bool gpuFailed() override;
    void reportGpuFailure() override;
    void notifyGpuRestored() override;
    // Only once the list set a colour; the platform's own otherwise.
    bool stageBackground(uint32_t* colour) override;
    // The shell's stage never shows through its window.
    bool fullScreenInteractive() override { return false; }
    bool playerTearingDown() override;
    TVgc::TelemetryTarget* playerTelemetry() override;
    bool telemetryActive() override;
    void reportStringMetric(const char* name, const char* value) override;
    coreplayer::CorePlayer* player() override { return &m_player; }
    coreplayer::VideoPlaneOwner* videoPlaneOwner() override;

private:
    // Null while the view shows none.
    coreplayer::DisplayList* list() const;

    coreplayer::CorePlayer& m_player;
    coreplayer::View& m_view;
};

} // namespace vyr
