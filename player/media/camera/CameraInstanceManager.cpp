/*
 * Keeps the camera instances of one player and finds or makes the one a script asks for. getCamera
 * turns a name, or the default choice, into a device through the platform manager and reuses an
 * instance only when device, default flag and domain all agree. pumpAll drives the instances, and
 * instanceForObject leads from an older script object back to its instance.
 */
#include "player/media/camera/CameraInstanceManager.h"

#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/media/camera/CameraInstance.h"
#include "player/media/camera/CoreCamera.h"
#include "player/media/camera/PlatformCamera.h"
#include "player/media/camera/PlatformCameraManager.h"
#include "player/storage/settings/SettingsManager.h"

#include <algorithm>

namespace coreplayer {

namespace {

std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

} // namespace

CameraInstanceManager::CameraInstanceManager(CorePlayer& player, PlatformCameraManager* platform)
    : m_player(player)
    , m_platform(platform)
{
}

CameraInstanceManager::~CameraInstanceManager()
{
    clear();
}

ScriptObject* CameraInstanceManager::getCamera(const char* name, const void* domain)
{
    if (!m_platform)
        return nullptr;
    const bool isDefault = name == nullptr;
    std::string text;
    if (name) {
        text = name;
    } else {
        auto chosen = std::find_if(m_instances.begin(), m_instances.end(),
                                   [](const auto& each) { return each->isDefault(); });
        // An existing default instance decides the device, so later default requests stay with it
        // even if the setting changes.
        text = chosen != m_instances.end() ? (*chosen)->core().name() : defaultCameraIndex();
    }
    CoreCamera* core = m_platform->findCamera(text);
    if (!core)
        return nullptr;
    for (const auto& instance : m_instances) {
        // Asking without a name and asking for "0" may reach the same device yet give two
        // instances, as isDefault differs.
        if (&instance->core() == core && instance->isDefault() == isDefault && instance->domain() == domain)
            return instance->object();
    }
    m_instances.push_back(std::make_unique<CameraInstance>(m_player, *core, isDefault, domain, m_platform->encoderKit()));
    return m_instances.back()->object();
}

std::vector<std::string> CameraInstanceManager::names()
{
    std::vector<std::string> result;
    if (!m_platform)
        return result;
    for (int32_t i = 0; i < kMaxCameras; ++i) {
        CoreCamera* core = m_platform->findCamera(std::to_string(i));
        // The scan ends at the first gap, so a name's position in the list is also its device
        // index, which defaultCameraIndex relies on.
        if (!core || !core->platform())
            break;
        result.push_back(core->platform()->deviceName());
    }
    return result;
}

std::string CameraInstanceManager::defaultCameraIndex()
{
    SettingsManager& settings = SettingsManager::of(m_player);
    const std::string wanted = settings.getString("defaultcamera");
    const std::vector<std::string> devices = names();
    for (size_t i = 0; i < devices.size(); ++i) {
        // With no stored choice and devices "Old VFW" and "USB Cam", the first is passed over,
        // "USB Cam" is stored and "1" is returned. A stored name that matches no device gives "0"
        // and stays stored.
        if (!wanted.empty()) {
            if (devices[i] == wanted)
                return std::to_string(i);
            continue;
        }
        const std::string lower = lowerAscii(devices[i]);
        if (lower.find("vfw") == std::string::npos && lower.find("ati") == std::string::npos) {
            settings.setValue("defaultcamera", SettingValue::of(devices[i]));
            return std::to_string(i);
        }
    }
    return "0";
}

void CameraInstanceManager::rescan()
{
    if (!m_platform)
        return;
    // Instances refer to their CoreCamera by plain reference, so the callback reports the cameras
    // still referred to.
    m_platform->rescanCameras([this](const CoreCamera& core) {
        return std::any_of(m_instances.begin(), m_instances.end(),
                           [&](const auto& each) { return &each->core() == &core; });
    });
}

CameraInstance* CameraInstanceManager::instanceForObject(ScriptAtom value) const
{
    return instanceForObject(value.asObject());
}

CameraInstance* CameraInstanceManager::instanceForObject(const ScriptObject* object) const
{
    if (!object || object->kind() != ScriptObject::kCameraKind)
        return nullptr;
    for (const auto& instance : m_instances) {
        if (instance->object() == object)
            return instance.get();
    }
    return nullptr;
}

bool CameraInstanceManager::pumpAll()
{
    bool delivered = false;
    // A pump may call script, which may ask for another camera.
    for (size_t i = 0; i < m_instances.size(); ++i)
        delivered = m_instances[i]->pump() || delivered;
    return delivered;
}

void CameraInstanceManager::clear()
{
    m_instances.clear();
}

} // namespace coreplayer
