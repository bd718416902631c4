#pragma once

// What the sandbox policies read of the running application, answered by
// a player: the application's ids and storage folder as its VM core's
// runtime host knows them, and whether the player is going away.

#include "player/net/security/SandboxPolicyHost.h"

namespace coreplayer {

class CorePlayer;
class RuntimeHost;

class PlayerSandboxPolicyHost : public SandboxPolicyHost {
public:
    explicit PlayerSandboxPolicyHost(CorePlayer& player) : m_player(player) {}

    // The native application object keeps no domain text of its own: none.
    std::optional<std::string> applicationDomainText() override { return std::nullopt; }
    std::string applicationStorageFolder() override;
    std::string applicationId() override;
    std::string publisherId() override;
    bool tearingDown() override;

private:
    // None without a VM core or before the application started.
    RuntimeHost* runtimeHost() const;

    CorePlayer& m_player;
};

} // namespace coreplayer
