#pragma once

// What the script-level microphone tests put under a player: a permission
// backend that answers one decision, and a component factory with the
// test's devices and the player's own permission manager.

#include <memory>

#include "host/permissions/PermissionBackend.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/media/microphone/MicrophoneManager.h"

namespace mictest {

class FixedPermissions : public host::PermissionBackend {
public:
    int32_t authorizationStatus(Medium) override { return decision; }
    bool requestAccess(Medium, Answer) override { return false; }

    // Undecided: the permission manager grants older content, but the
    // host's consent stands in the way of a capture thread.
    int32_t decision = kNotDetermined;
};

// The player's own permission manager, which grants content older than
// the question whatever the backend says.
class MicrophoneFactory final : public coreplayer::ComponentFactory {
public:
    MicrophoneFactory(coreplayer::CorePlayer& player, coreplayer::MicrophoneManager* devices)
        : m_player(player), m_devices(devices)
    {
    }
    coreplayer::DragManager* createDragManager(coreplayer::CorePlayer&) override { return nullptr; }
    coreplayer::MicrophoneManager* microphoneManager() override { return m_devices; }
    std::unique_ptr<coreplayer::PermissionService> createPermissionService() override
    {
        return std::make_unique<coreplayer::PermissionManager>(&m_player);
    }

private:
    coreplayer::CorePlayer& m_player;
    coreplayer::MicrophoneManager* m_devices;
};

} // namespace mictest
