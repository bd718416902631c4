#pragma once

// The device's cursors for the Mouse class: a touch screen shows no
// pointer, so no cursor is supported, none is registered and a chosen one
// changes nothing; were the player to show a pointer, a chosen name would
// become the player's cursor kind.

#include "player/core/player/MouseCursorManager.h"

namespace coreplayer {
class CorePlayer;
}

namespace vyr {

class CTMouseCursorManager final : public coreplayer::MouseCursorManager {
public:
    explicit CTMouseCursorManager(coreplayer::CorePlayer& player) : m_player(player) {}

    bool supportsCursor() override;
    bool supportsNativeCursor() override { return false; }
    // Accepted at once while no cursor is supported, before the name is looked at.
    int32_t setCursor(const char* name) override;
    void registerCursor(const char*) override {}
    void unregisterCursor(const char*) override {}

private:
    coreplayer::CorePlayer& m_player;
};

} // namespace vyr
