// The sandbox policies' questions answered over a running player.

#include <memory>
#include <optional>
#include <string>

#include "player/core/net/PlayerSandboxPolicyHost.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SandboxPolicy.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/player/core/PlayerVmCoreFixture.h"

namespace coreplayer {
namespace {

class PlayerPolicyHost : public PlayerVmCoreFixture {
protected:
    void TearDown() override
    {
        core->setAppHost(nullptr);
        PlayerVmCoreFixture::TearDown();
    }

    SecurityContext* contextIn(int32_t sandbox, const char* url)
    {
        return player->securityContexts().createContext(UrlResolution::fromString(url, nullptr), sandbox, 10, true, false);
    }
    static std::string text(const std::optional<std::string>& value) { return value ? *value : "(none)"; }
};

TEST_F(PlayerPolicyHost, TheApplicationsIdsAndStorageComeFromTheRuntimeHost)
{
    const struct {
        bool started;
        const char* applicationId;
        const char* publisherId;
        const char* runtimeName;
        const char* root;
        const char* prefix;
    } cases[] = {
        {false, "", "", "runtime##runtime", "", "#appid/"},
        {true, "game.app", "", "runtime#game.app", "/data/game.app/Local Store", "#appid/game.app"},
        {true, "game.app", "pub", "runtime#game.app.pub", "/data/game.app.pub/Local Store", "#appid/game.app"},
    };
    SecurityContext* application = contextIn(kSandboxApplication, "app:/main.swf");
    SecurityContext* runtime = contextIn(kSandboxRuntime, "app:/runtime.swf");
    const SandboxPolicy* applicationPolicy = application->effectiveRecord()->policy();
    const SandboxPolicy* runtimePolicy = runtime->effectiveRecord()->policy();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runtimeName);
        std::unique_ptr<RuntimeHost> appHost;
        if (c.started) {
            appHost = std::make_unique<RuntimeHost>("/app", c.root);
            appHost->setApplicationIds(c.applicationId, c.publisherId);
        }
        core->setAppHost(appHost.get());
        PlayerSandboxPolicyHost host(*player);
        EXPECT_EQ(text(runtimePolicy->securityDomainName(*runtime, host)), c.runtimeName);
        EXPECT_EQ(text(applicationPolicy->sharedObjectRoot(*application, "so", host)), c.root);
        EXPECT_EQ(text(applicationPolicy->sharedObjectPrefix(*application, "so", host)), c.prefix);
        EXPECT_EQ(text(applicationPolicy->securityDomainName(*application, host)), "(none)");
        core->setAppHost(nullptr);
    }
}

TEST_F(PlayerPolicyHost, ApplicationSettingsAreFixedUntilThePlayerStops)
{
    SecurityContext* application = contextIn(kSandboxApplication, "app:/main.swf");
    const SandboxPolicy* policy = application->effectiveRecord()->policy();
    PlayerSandboxPolicyHost host(*player);
    PolicySetting value;
    EXPECT_EQ(policy->readSetting(*application, "klimit", value, host), 1);
    EXPECT_EQ(value, PolicySetting::of(-2.0));
    player->setAborting(true);
    EXPECT_EQ(policy->readSetting(*application, "klimit", value, host), 0) << "a stopping player reads the store";
    player->setAborting(false);
}

} // namespace
} // namespace coreplayer
