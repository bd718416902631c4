#pragma once

// A movie's text renderer options that script sets: the anti-aliasing
// override, the maximum level, and its own anti-aliasing table.

#include <cstdint>
#include <string_view>
#include <vector>

#include "player/swf/ScriptPlayer.h"
#include "player/text/glyph/CSMTable.h"

namespace coreplayer {

// One element of a script's table: its size and cutoffs as given.
struct CSMSettingsValues {
    float fontSize = 16.0f;
    float insideCutoff = 0.5f;
    float outsideCutoff = -0.56f;
};

class TextRendererOptions final : public ScriptPlayer::TextOptions {
public:
    static constexpr int32_t kNoOverride = 999;
    static constexpr int32_t kDefaultMaxLevel = 4;

    // The movie's options, made on first use.
    static TextRendererOptions& of(ScriptPlayer& movie);
    // What the movie's text is drawn under: no override and no table of its
    // own while script set none (or without a movie).
    static int32_t overrideOf(ScriptPlayer* movie);
    static const CSMTable* tableOf(ScriptPlayer* movie);

    // "on" 1, "default" 999, anything else 0.
    static int32_t overrideFromName(std::string_view name);
    static const char* overrideName(int32_t value);
    // The script engine's style names and the older engine's.
    static int32_t styleFromName(std::string_view name);
    static int32_t legacyStyleFromName(std::string_view name);
    static const char* displayModeName() { return "crt"; }

    int32_t antiAliasOverride() const { return m_override; }
    void setAntiAliasOverride(int32_t value) { m_override = value; }
    int32_t maxLevel() const { return m_maxLevel; }
    // Only 3, 4 and 7 are taken; true when the value changed, so that the
    // caller marks the movie's root changed.
    bool setMaxLevel(int32_t value);

    // The movie's rows for the name and style, replacing any it had.
    void setTable(std::string_view name, int32_t style, bool light, const std::vector<CSMSettingsValues>& rows);
    const CSMTable& table() const { return m_table; }

private:
    int32_t m_override = kNoOverride;
    int32_t m_maxLevel = kDefaultMaxLevel;
    CSMTable m_table;
};

} // namespace coreplayer
