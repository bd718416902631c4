#include "host/permissions/PermissionBackend.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/media/microphone/OlderMicrophone.h"
#include "player/storage/settings/SettingsManager.h"

namespace coreplayer {

namespace {

// The devices of a player whose factory has no microphones.
class NoMicrophones final : public MicrophonePlatform {
public:
    int32_t count() override { return 0; }
    // With a count of 0 no index is valid, so the default is -1 rather than 0.
    int32_t defaultIndex() override { return -1; }
    std::string nameOf(int32_t) override { return {}; }
    std::unique_ptr<PlatformMicrophone> createInput(int32_t) override { return nullptr; }
};

MicrophoneManager& noMicrophones()
{
    static NoMicrophones platform;
    // Created once and never deleted, so no player owns it and clearing one player's microphones
    // leaves it in place.
    static MicrophoneManager* devices = new MicrophoneManager(platform);
    return *devices;
}

} // namespace

MicrophoneInstanceManager& CorePlayer::microphones()
{
    if (!m_microphones) {
        // A missing factory and a factory that returns null both end in the empty devices below.
        MicrophoneManager* devices = m_componentFactory ? m_componentFactory->microphoneManager() : nullptr;
        MicrophoneInstanceManager::Hooks hooks;
        // Capture needs both the permission the script sees and the
        // host's own consent, which nothing gives by default.
        hooks.consentGranted = [this] {
            // The host is asked only after the script-visible permission reads as granted; both
            // are read afresh on each call.
            return permissions().authorizationStatus(PermissionManager::kMicrophone) == PermissionManager::kGrantedString
                   && host::PermissionBackend::current().authorizationStatus(host::PermissionBackend::Medium::kAudio)
                          == host::PermissionBackend::kAuthorized;
        };
        hooks.gainSetting = [this] { return SettingsManager::of(*this).getInt("gain"); };
        hooks.echoSetting = [this] { return SettingsManager::of(*this).getBool("echosuppression"); };
        hooks.defaultName = [this] { return SettingsManager::of(*this).getString("defaultmicrophone"); };
        hooks.swfVersion = [this] { return currentSwfVersion(); };
        hooks.makeScriptSide = [this](MicrophoneInstance& instance) {
            return std::make_unique<OlderMicrophone>(*this, instance);
        };
        m_microphones = std::make_unique<MicrophoneInstanceManager>(devices ? *devices : noMicrophones(),
                                                                    std::move(hooks));
    }
    return *m_microphones;
}

void CorePlayer::tickMicrophones()
{
    // Ticking never creates the manager, so a player that has not used microphones does no work
    // here.
    if (m_microphones)
        m_microphones->tick();
}

void CorePlayer::clearMicrophones()
{
    // A later call to microphones() would build a new manager, so teardown must not ask for one
    // after this.
    m_microphones.reset();
}

} // namespace coreplayer
