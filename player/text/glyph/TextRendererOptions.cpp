#include "player/text/glyph/TextRendererOptions.h"

#include <memory>

namespace coreplayer {

TextRendererOptions& TextRendererOptions::of(ScriptPlayer& movie)
{
    std::unique_ptr<ScriptPlayer::TextOptions>& slot = movie.textOptions();
    if (!slot)
        slot = std::make_unique<TextRendererOptions>();
    return static_cast<TextRendererOptions&>(*slot);
}

// Only this class is ever kept in the movie's slot.
int32_t TextRendererOptions::overrideOf(ScriptPlayer* movie)
{
    const ScriptPlayer::TextOptions* options = movie ? movie->textOptions().get() : nullptr;
    return options ? static_cast<const TextRendererOptions*>(options)->antiAliasOverride() : kNoOverride;
}

const CSMTable* TextRendererOptions::tableOf(ScriptPlayer* movie)
{
    const ScriptPlayer::TextOptions* options = movie ? movie->textOptions().get() : nullptr;
    return options ? &static_cast<const TextRendererOptions*>(options)->table() : nullptr;
}

int32_t TextRendererOptions::overrideFromName(std::string_view name)
{
    if (name == "on")
        return 1;
    return name == "default" ? kNoOverride : 0;
}

const char* TextRendererOptions::overrideName(int32_t value)
{
    if (value == kNoOverride)
        return "default";
    return value == 1 ? "on" : "off";
}

int32_t TextRendererOptions::styleFromName(std::string_view name)
{
    if (name == "bold")
        return CSMFontRecord::kBold;
    if (name == "italic")
        return CSMFontRecord::kItalic;
    return name == "boldItalic" ? CSMFontRecord::kBoldItalic : CSMFontRecord::kRegular;
}

int32_t TextRendererOptions::legacyStyleFromName(std::string_view name)
{
    const std::string_view names[] = {"normal", "bold", "italic", "bolditalic"};
    for (int32_t style = 0; style < 4; ++style) {
        if (name == names[style])
            return style;
    }
    return CSMFontRecord::kRegular;
}

bool TextRendererOptions::setMaxLevel(int32_t value)
{
    if (value != 3 && value != 4 && value != 7)
        return false;
    if (value == m_maxLevel)
        return false;
    m_maxLevel = value;
    return true;
}

void TextRendererOptions::setTable(std::string_view name, int32_t style, bool light,
                                   const std::vector<CSMSettingsValues>& rows)
{
    CSMFontRecord* record = m_table.findOrCreate(name, style);
    const int32_t colorType = light ? CSMEntry::kLight : CSMEntry::kDark;
    for (const CSMSettingsValues& row : rows)
        record->appendRow({row.fontSize, colorType, row.insideCutoff, row.outsideCutoff, 1.0f, 0, 0});
}

} // namespace coreplayer
