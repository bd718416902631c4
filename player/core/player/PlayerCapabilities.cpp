/*
 * Fills and searches a flat list of name and value pairs. The setters share valueNamed, which
 * finds or appends the entry, empties it and stamps its kind, so the one field matching the kind
 * carries the answer. A full set starts with the player's own values, and the same object then
 * goes to the component factory, whose setters overwrite entries or append new ones. Lookups are
 * linear and match names exactly, including case.
 */
#include "player/core/player/PlayerCapabilities.h"

#include <algorithm>

#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"

namespace coreplayer {

namespace {

constexpr double kDefaultScreenDpi = 72;

} // namespace

PlayerCapabilities PlayerCapabilities::playerValues(const PlatformGlobals& globals)
{
    PlayerCapabilities values;
    values.setText("version", kVersionText);
    // The array's order becomes the order of entries(), so moving a row changes what a reader of
    // the list sees.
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
    };
    for (const auto& [name, on] : flags)
        values.setBoolean(name, on);
    values.setText("playerType", "Desktop");
    values.setBoolean("avHardwareDisable", globals.settings.avHardwareDisable);
    values.setBoolean("localFileReadDisable", globals.localFileReadDisable);
    values.setBoolean("windowlessDisable", true);
    values.setBoolean("hasTLS", true);
    values.setText("maxLevelIDC", "5.1");
    values.setBoolean("isEmbeddedInPlexora", false);
    // The device's resolution replaces it; a platform that says nothing
    // leaves it.
    values.setNumber("screenDPI", kDefaultScreenDpi);
    return values;
}

PlayerCapabilities PlayerCapabilities::of(CorePlayer& player)
{
    PlayerCapabilities values = playerValues(*player.globals());
    // Without a component factory the player's own values stand alone, screenDPI staying at 72.
    if (ComponentFactory* factory = player.componentFactory())
        factory->addPlatformCapabilities(player, values, player.swfVersion());
    return values;
}

PlayerCapabilities::Value& PlayerCapabilities::valueNamed(const char* name, Value::Kind kind)
{
    const auto found = std::find_if(m_values.begin(), m_values.end(),
                                    [name](const auto& entry) { return entry.first == name; });
    // Appending may reallocate the vector, so the returned reference holds only until the next new
    // name; the setters use it at once.
    Value& value = found != m_values.end() ? found->second : m_values.emplace_back(name, Value{}).second;
    // Clears what an earlier kind left: a number 72 later set as text reads back with number 0.
    // The entry keeps its place in the order.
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
    // The pointer handed out leads into m_values, so a later setter may change the value behind it
    // or, by adding a name, leave it dangling.
    const auto found = std::find_if(m_values.begin(), m_values.end(),
                                    [name](const auto& entry) { return entry.first == name; });
    return found == m_values.end() ? nullptr : &found->second;
}

} // namespace coreplayer
