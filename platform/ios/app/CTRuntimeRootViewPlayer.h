#pragma once

// The root views' way to the runtime's player: its main display list, its
// view and its stage's script object, each call inside the player's entry
// guard. Without a runtime, a player or its display list nothing happens.

#include "platform/ios/app/RootViewPlayer.h"

namespace coreplayer {
class CorePlayer;
class DisplayList;
}

namespace vyr {

class CTRuntimeRootViewPlayer final : public RootViewPlayer {
public:
    bool hasView() override;
    int32_t apiVersion() override;
    void resizeView(int32_t width, int32_t height, bool render) override;
    void invalidateStage() override;
    std::optional<uint32_t> backgroundColor() override;
    std::optional<coreplayer::SRECT> fullScreenSourceRect() override;
    bool dispatchOrientationChanging(const char* before, const char* after) override;
    void dispatchOrientationChange(const char* before, const char* after) override;
    void reportFullScreen(bool on) override;

private:
    static coreplayer::CorePlayer* player();
    static coreplayer::DisplayList* mainDisplayList();
    // True when script prevented the event.
    static bool dispatchOrientationEvent(const char* type, bool cancelable, const char* before, const char* after);
};

} // namespace vyr
