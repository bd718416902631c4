/*
 * Turns the player's capability record into one text of key=value pairs joined by "&". CorePlayer
 * takes a fresh record, asks the component factory, if there is one, for the platform's fields,
 * and keeps the formatted result in a member. Values are looked up by name, and an entry that is
 * missing or of another kind counts as false, empty or zero rather than failing.
 */
#include "player/core/net/ServerString.h"

#include "player/core/player/CorePlayer.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/PlayerCapabilities.h"

namespace coreplayer {

namespace {

bool flagOf(const PlayerCapabilities& record, const char* name)
{
    const PlayerCapabilities::Value* value = record.find(name);
    return value && value->kind == PlayerCapabilities::Value::Kind::Boolean && value->flag;
}

std::string textOf(const PlayerCapabilities& record, const char* name)
{
    const PlayerCapabilities::Value* value = record.find(name);
    return value && value->kind == PlayerCapabilities::Value::Kind::Text ? value->text : std::string();
}

int32_t numberOf(const PlayerCapabilities& record, const char* name)
{
    const PlayerCapabilities::Value* value = record.find(name);
    return value && value->kind == PlayerCapabilities::Value::Kind::Number ? int32_t(value->number) : 0;
}

// The keys of the flags before the version, in the string's order.
constexpr const char* kLeadingFlags[][2] = {
    {"A", "hasAudio"},          {"SA", "hasStreamingAudio"}, {"SV", "hasStreamingVideo"},
    {"EV", "hasEmbeddedVideo"}, {"MP3", "hasMP3"},           {"AE", "hasAudioEncoder"},
    {"VE", "hasVideoEncoder"},  {"ACC", "hasAccessibility"}, {"PR", "hasPrinting"},
    {"SP", "hasScreenPlayback"}, {"SB", "hasScreenBroadcast"}, {"DEB", "isDebugger"},
};

// Kept apart from the leading flags because the version, the platform's fields and the player type
// come between the two groups in the text.
constexpr const char* kTrailingFlags[][2] = {
    {"AVD", "avHardwareDisable"}, {"LFD", "localFileReadDisable"}, {"WD", "windowlessDisable"}, {"TLS", "hasTLS"},
};

} // namespace

// With commas set, "A 1,2" becomes "A%201%2C2"; without it, "A%201,2". Other characters pass
// through unchanged.
std::string ServerString::escaped(const std::string& text, bool commas)
{
    std::string out;
    for (const char c : text) {
        if (c == ' ')
            out += "%20";
        else if (c == ',' && commas)
            out += "%2C";
        else
            out += c;
    }
    return out;
}

std::string ServerString::format(const PlayerCapabilities& record, const std::string& platformPart)
{
    std::string out;
    for (const auto& [key, name] : kLeadingFlags)
        out += std::string(out.empty() ? "" : "&") + key + "=" + flagText(flagOf(record, name));
    // Nothing is put between the version and the platform part, so that part has to bring its own
    // leading "&"; its commas stay as they are.
    out += "&V=" + escaped(textOf(record, "version"), true) + escaped(platformPart, false);
    out += "&PT=" + textOf(record, "playerType");
    for (const auto& [key, name] : kTrailingFlags)
        out += std::string("&") + key + "=" + flagText(flagOf(record, name));
    out += "&ML=" + textOf(record, "maxLevelIDC");
    out += "&DP=" + std::to_string(numberOf(record, "screenDPI"));
    return out;
}

const std::string& CorePlayer::buildServerString()
{
    // The record comes with the platform's values, its resolution among
    // them; the platform's fields follow the version.
    const PlayerCapabilities record = PlayerCapabilities::of(*this);
    const std::string platformPart =
        m_componentFactory ? m_componentFactory->serverStringFields(*this, swfVersion()) : std::string();
    // The caller gets a reference to this member, so a later call changes the text that an earlier
    // caller still refers to.
    m_serverString = ServerString::format(record, platformPart);
    return m_serverString;
}

} // namespace coreplayer
