#include <algorithm>

#include "tools/swf/DescriptionPath.h"
#include "tools/swf/GlyphOutliner.h"
#include "tools/swf/MovieDescription.h"

namespace swfbuild {

namespace {

constexpr uint8_t kFontBold = 0x01, kFontItalic = 0x02, kFontSmallText = 0x20, kFontShiftJis = 0x40;
constexpr uint8_t kInfoWideCodes = 0x01, kInfoBold = 0x02, kInfoItalic = 0x04, kInfoAnsi = 0x08, kInfoShiftJis = 0x10,
                  kInfoSmallText = 0x20;

const std::pair<std::string_view, uint16_t> kEditFlags[] = {
    {"read_only", 0x0008}, {"password", 0x0010}, {"multiline", 0x0020}, {"word_wrap", 0x0040}, {"outlines", 0x0100},
    {"html", 0x0200},      {"was_static", 0x0400}, {"border", 0x0800},  {"no_select", 0x1000}, {"auto_size", 0x4000}};

const std::pair<std::string_view, uint8_t> kButtonStates[] = {{"up", 0x01}, {"over", 0x02}, {"down", 0x04}, {"hit", 0x08}};

}

void MovieDescription::font(StatementReader& r, const Statements& statements, size_t& at)
{
    DefineFont2 font;
    font.id = r.u16();
    std::optional<std::string> truetype, name;
    std::vector<uint16_t> chars;
    bool withLayout = false;
    while (!r.done() && !r.nextIsOneOf({"long_header", "tag_length"})) {
        const std::string option = r.word();
        if (option == "version") {
            font.version = static_cast<int>(r.integer(1, 3));
        } else if (option == "name") {
            name = r.string();
        } else if (option == "bold") {
            font.flags |= kFontBold;
        } else if (option == "italic") {
            font.flags |= kFontItalic;
        } else if (option == "small_text") {
            font.flags |= kFontSmallText;
        } else if (option == "shift_jis") {
            font.flags |= kFontShiftJis;
        } else if (option == "language") {
            font.language = r.u8();
        } else if (option == "wide_offsets") {
            font.wideOffsets = true;
        } else if (option == "wide_codes") {
            font.wideCodes = true;
        } else if (option == "layout") {
            withLayout = true;
            font.layout.emplace();
            while (r.nextIsOneOf({"ascent", "descent", "leading"})) {
                const std::string metric = r.word();
                (metric == "ascent" ? font.layout->ascent : metric == "descent" ? font.layout->descent : font.layout->leading) = r.s16();
            }
        } else if (option == "truetype") {
            truetype = r.string();
        } else if (option == "chars") {
            chars = r.codes();
        } else {
            r.fail("unknown element " + option);
        }
    }
    if (truetype) {
        if (font.version == 1)
            r.fail("a TrueType font is a DefineFont2 or 3");
        const std::filesystem::path path = input(*truetype);
        m_inputs.push_back(path);
        OutlinedFont outlined;
        try {
            outlined = GlyphOutliner::outline(path.string(), chars, font.version == 3 ? 20480 : 1024);
        } catch (const std::runtime_error& error) {
            r.fail(error.what());
        }
        font.name = name.value_or(outlined.family);
        font.flags |= static_cast<uint8_t>((outlined.bold ? kFontBold : 0) | (outlined.italic ? kFontItalic : 0));
        font.codes = outlined.codes;
        font.glyphs = outlined.glyphs;
        if (withLayout)
            font.layout = outlined.layout;
    } else {
        font.name = name.value_or("");
        DescriptionPath* glyph = nullptr;
        std::vector<DescriptionPath> glyphs;
        for (const DescriptionStatement& statement : blockBody(statements, at, "a font")) {
            StatementReader inner(m_file, statement);
            const std::string keyword = inner.word();
            if (keyword == "glyph") {
                font.codes.push_back(inner.u16());
                glyphs.emplace_back();
                glyph = &glyphs.back();
                if (font.layout) {
                    font.layout->advances.push_back(inner.accept("advance") ? inner.s16() : 0);
                    font.layout->bounds.push_back(inner.accept("bounds") ? inner.rect() : Rect{});
                }
                inner.expectEnd();
            } else if (keyword == "kerning" && font.layout) {
                const uint16_t left = inner.u16(), right = inner.u16();
                font.layout->kerning.push_back({{left, right}, inner.s16()});
                inner.expectEnd();
            } else if (!glyph || !pathStatement(inner, keyword, *glyph)) {
                inner.fail(glyph ? "unknown element " + keyword : "a path before its glyph");
            }
        }
        for (DescriptionPath& state : glyphs) {
            Shape shape;
            shape.records = state.records;
            font.glyphs.push_back(std::move(shape));
        }
    }
    define(font.id);
    Tag& tag = font.version == 1 ? m_builder.defineFont(font.id, font.glyphs) : m_builder.defineFont2(font);
    applyTagOptions(r, tag);
}

void MovieDescription::fontInfo(StatementReader& r)
{
    DefineFontInfo info;
    info.id = r.u16();
    while (!r.done() && !r.nextIsOneOf({"long_header", "tag_length"})) {
        const std::string option = r.word();
        if (option == "version")
            info.version = static_cast<int>(r.integer(1, 2));
        else if (option == "name")
            info.name = r.string();
        else if (option == "bold")
            info.flags |= kInfoBold;
        else if (option == "italic")
            info.flags |= kInfoItalic;
        else if (option == "small_text")
            info.flags |= kInfoSmallText;
        else if (option == "shift_jis")
            info.flags |= kInfoShiftJis;
        else if (option == "ansi")
            info.flags |= kInfoAnsi;
        else if (option == "wide_codes")
            info.flags |= kInfoWideCodes;
        else if (option == "language")
            info.language = r.u8();
        else if (option == "codes")
            info.codes = r.codes();
        else
            r.fail("unknown element " + option);
    }
    applyTagOptions(r, m_builder.defineFontInfo(info));
}

void MovieDescription::alignZones(StatementReader& r)
{
    const uint16_t id = r.u16();
    const uint8_t hint = r.accept("hint") ? static_cast<uint8_t>(r.integer(0, 3)) : 0;
    std::vector<AlignZone> zones;
    while (r.accept("zone")) {
        AlignZone zone;
        while (r.nextIsNumber()) {
            const uint16_t position = r.u16();
            zone.zones.push_back({position, r.u16()});
        }
        if (r.accept("mask"))
            zone.mask = r.u8();
        zones.push_back(zone);
    }
    applyTagOptions(r, m_builder.defineFontAlignZones(id, hint, zones));
}

void MovieDescription::text(StatementReader& r, const Statements& body)
{
    DefineText text;
    text.id = r.u16();
    std::optional<Rect> bounds;
    while (!r.done()) {
        const std::string option = r.word();
        if (option == "version")
            text.version = static_cast<int>(r.integer(1, 2));
        else if (option == "bounds")
            bounds = r.rect();
        else if (option == "matrix")
            text.matrix = r.matrix();
        else if (option == "glyph_bits")
            text.glyphBits = static_cast<int>(r.integer(0, 32));
        else if (option == "advance_bits")
            text.advanceBits = static_cast<int>(r.integer(0, 32));
        else
            r.fail("unknown element " + option);
    }
    for (const DescriptionStatement& statement : body) {
        StatementReader inner(m_file, statement);
        inner.expect("record");
        TextRecord record;
        while (!inner.done()) {
            const std::string option = inner.word();
            if (option == "font") {
                record.fontId = inner.u16();
                inner.expect("height");
                record.height = inner.u16();
            } else if (option == "color") {
                record.color = inner.color();
            } else if (option == "x") {
                record.x = static_cast<int16_t>(inner.twips());
            } else if (option == "y") {
                record.y = static_cast<int16_t>(inner.twips());
            } else if (option == "glyphs") {
                while (inner.nextIsNumber()) {
                    const uint32_t glyph = inner.u32();
                    record.glyphs.push_back({glyph, inner.twips()});
                }
            } else {
                inner.fail("unknown element " + option);
            }
        }
        text.records.push_back(record);
    }
    uint32_t maxGlyph = 0;
    int32_t maxAdvance = 0;
    for (const TextRecord& record : text.records) {
        for (const auto& [glyph, advance] : record.glyphs) {
            maxGlyph = std::max(maxGlyph, glyph);
            maxAdvance = std::max(maxAdvance, advance < 0 ? -advance : advance);
        }
    }
    if (text.glyphBits && *text.glyphBits < unsignedBits(maxGlyph))
        r.fail("the glyph indices need " + std::to_string(unsignedBits(maxGlyph)) + " bits, " + std::to_string(*text.glyphBits) + " given");
    if (text.advanceBits && *text.advanceBits < signedBits(maxAdvance))
        r.fail("the advances need " + std::to_string(signedBits(maxAdvance)) + " bits, " + std::to_string(*text.advanceBits) + " given");
    text.bounds = bounds.value_or(Rect{});
    define(text.id);
    m_builder.defineText(text);
}

void MovieDescription::editText(StatementReader& r)
{
    DefineEditText text;
    text.id = r.u16();
    while (!r.done() && !r.nextIsOneOf({"long_header", "tag_length"})) {
        const std::string option = r.word();
        const auto* flag = std::find_if(std::begin(kEditFlags), std::end(kEditFlags), [&](const auto& f) { return f.first == option; });
        if (flag != std::end(kEditFlags)) {
            text.flags |= flag->second;
        } else if (option == "bounds") {
            text.bounds = r.rect();
        } else if (option == "font") {
            text.fontId = r.u16();
        } else if (option == "font_class") {
            text.fontClass = r.string();
        } else if (option == "height") {
            text.height = r.u16();
        } else if (option == "color") {
            text.color = r.color();
        } else if (option == "max_length") {
            text.maxLength = r.u16();
        } else if (option == "layout") {
            EditTextLayout layout;
            layout.align = r.u8();
            layout.leftMargin = r.u16();
            layout.rightMargin = r.u16();
            layout.indent = r.s16();
            layout.leading = r.s16();
            text.layout = layout;
        } else if (option == "variable") {
            text.variable = r.string();
        } else if (option == "text") {
            text.text = r.string();
        } else {
            r.fail("unknown element " + option);
        }
    }
    define(text.id);
    applyTagOptions(r, m_builder.defineEditText(text));
}

void MovieDescription::button(StatementReader& r, const Statements& body)
{
    DefineButton button;
    button.id = r.u16();
    while (!r.done()) {
        const std::string option = r.word();
        if (option == "version")
            button.version = static_cast<int>(r.integer(1, 2));
        else if (option == "menu")
            button.trackAsMenu = true;
        else
            r.fail("unknown element " + option);
    }
    for (const DescriptionStatement& statement : body) {
        StatementReader inner(m_file, statement);
        const std::string keyword = inner.word();
        if (keyword == "record") {
            ButtonRecord record;
            record.id = inner.u16();
            bool raw = false;
            std::optional<uint8_t> states;
            while (!inner.done()) {
                const std::string option = inner.word();
                const auto* state = std::find_if(std::begin(kButtonStates), std::end(kButtonStates), [&](const auto& s) { return s.first == option; });
                if (state != std::end(kButtonStates)) {
                    states = static_cast<uint8_t>(states.value_or(0) | state->second);
                } else if (option == "depth") {
                    record.depth = inner.u16();
                } else if (option == "matrix") {
                    record.matrix = inner.matrix();
                } else if (option == "cxform") {
                    record.cxform = inner.colorTransform(true);
                } else if (option == "filter") {
                    if (!record.filters)
                        record.filters.emplace();
                    record.filters->push_back(inner.filter());
                } else if (option == "blend") {
                    record.blend = inner.u8();
                } else if (option == "raw") {
                    raw = true;
                } else {
                    inner.fail("unknown element " + option);
                }
            }
            if (!raw && !m_defined.contains(record.id))
                inner.fail("button record of undefined character " + std::to_string(record.id));
            record.states = states.value_or(0x0f);
            button.records.push_back(record);
        } else if (keyword == "action" && button.version == 1) {
            button.actions = inner.bytes();
        } else if (keyword == "on" && button.version == 2) {
            ButtonCondAction condition;
            condition.conditions = inner.u16();
            condition.actions = inner.bytes();
            button.conditions.push_back(condition);
        } else {
            inner.fail("unknown element " + keyword);
        }
        inner.expectEnd();
    }
    define(button.id);
    m_builder.defineButton(button);
}

}
