#include "player/core/net/PlayerSandboxPolicyHost.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/PlayerVmCore.h"

namespace coreplayer {

RuntimeHost* PlayerSandboxPolicyHost::runtimeHost() const
{
    PlayerVmCore* core = m_player.vmCore();
    return core ? core->appHost() : nullptr;
}

std::string PlayerSandboxPolicyHost::applicationStorageFolder()
{
    RuntimeHost* host = runtimeHost();
    return host ? host->storageFolder() : std::string();
}

std::string PlayerSandboxPolicyHost::applicationId()
{
    RuntimeHost* host = runtimeHost();
    return host ? host->applicationId() : std::string();
}

std::string PlayerSandboxPolicyHost::publisherId()
{
    RuntimeHost* host = runtimeHost();
    return host ? host->publisherId() : std::string();
}

// Both of the player's teardown flags count: a player that stopped on an
// abort runs no more application code either.
bool PlayerSandboxPolicyHost::tearingDown()
{
    return m_player.stopping();
}

} // namespace coreplayer
