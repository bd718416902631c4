#include "player/core/player/PlayerCapabilities.h"

#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"

namespace coreplayer {

namespace {

constexpr const char* kVersion = "IOS 27,0,0,129";
constexpr double kDefaultScreenDpi = 72;

} // namespace

PlayerCapabilities PlayerCapabilities::playerValues(const PlatformGlobals& globals)
{
    PlayerCapabilities values;
    values.setText("version", kVersion);
    const std::pair<const char*, bool> flags[] = {
        {"hasAudio", true},
        {"hasStreamingAudio", true},
        {"hasStreamingVideo", true},
        {"hasEmbeddedVideo", true},
        {"hasMP3", true},
        {"hasAudioEncoder", true},
        {"hasVideoEncoder", true},
        {"hasAccessibility", false},
        {"hasPrinting", false},
        {"hasScreenPlayback", false},
        {"hasScreenBroadcast", false},
        {"isDebugger", globals.debuggerMode},
        {"avHardwareDisable", globals.settings.avHardwareDisable},
        {"localFileReadDisable", globals.localFileReadDisable},
        {"windowlessDisable", true},
        {"hasTLS", true},
        {"isEmbeddedInPlexora", false},
    };
    for (const auto& [name, on] : flags)
        values.setBoolean(name, on);
    values.setText("playerType", "Desktop");
    values.setText("maxLevelIDC", "5.1");
    values.setNumber("screenDPI", kDefaultScreenDpi);
    // What the device replaces; a platform that says nothing leaves these.
    values.setNumber("screenResolutionX", 800);
    values.setNumber("screenResolutionY", 600);
    values.setText("screenColor", "color");
    values.setNumber("pixelAspectRatio", 1);
    return values;
}

PlayerCapabilities PlayerCapabilities::of(CorePlayer& player)
{
    PlayerCapabilities values = playerValues(*player.globals());
    if (ComponentFactory* factory = player.componentFactory())
        factory->addPlatformCapabilities(player, values, player.swfVersion());
    return values;
}

PlayerCapabilities::Value& PlayerCapabilities::valueNamed(const char* name, Value::Kind kind)
{
    Value& value = m_values[name];
    value = Value{};
    value.kind = kind;
    return value;
}

void PlayerCapabilities::setText(const char* name, const std::string& text)
{
    valueNamed(name, Value::Kind::Text).text = text;
}

void PlayerCapabilities::setNumber(const char* name, double number)
{
    valueNamed(name, Value::Kind::Number).number = number;
}

void PlayerCapabilities::setBoolean(const char* name, bool on)
{
    valueNamed(name, Value::Kind::Boolean).flag = on;
}

void PlayerCapabilities::setTexts(const char* name, const std::vector<std::string>& texts)
{
    valueNamed(name, Value::Kind::Texts).texts = texts;
}

const PlayerCapabilities::Value* PlayerCapabilities::find(const char* name) const
{
    const auto found = m_values.find(std::string_view(name));
    return found == m_values.end() ? nullptr : &found->second;
}

} // namespace coreplayer
