#include "tools/swf/MovieBuilder.h"

#include <algorithm>
#include <stdexcept>

#include "tools/swf/RecordWriter.h"
#include "tools/swf/TagDraft.h"

namespace swfbuild {

using namespace tag_codes;

namespace {

constexpr uint8_t kFontHasLayout = 0x80, kFontWideOffsets = 0x08, kFontWideCodes = 0x04;
constexpr uint8_t kInfoWideCodes = 0x01;
constexpr uint8_t kFont4HasData = 0x04;

// A glyph: index sizes (one fill, no line unless given) then its records.
std::vector<uint8_t> glyphBytes(const Shape& glyph)
{
    Shape shape = glyph;
    shape.styles.fillBits = glyph.styles.fillBits.value_or(1);
    shape.styles.lineBits = glyph.styles.lineBits.value_or(0);
    shape.records.push_back(ShapeRecord{});
    RecordSink out;
    RecordWriter::shapeWithoutStyles(out, shape, ShapeForm{});
    return out.take();
}

void offsetTable(TagDraft& draft, const std::vector<std::vector<uint8_t>>& glyphs, bool wide, bool withCodeTable)
{
    const size_t entries = glyphs.size() + (withCodeTable ? 1 : 0);
    size_t offset = entries * (wide ? 4 : 2);
    draft.field("offsets", [&] {
        for (size_t i = 0; i < entries; ++i) {
            if (wide)
                draft.out.u32(static_cast<uint32_t>(offset));
            else
                draft.out.u16(static_cast<uint16_t>(offset));
            if (i < glyphs.size())
                offset += glyphs[i].size();
        }
    });
    for (size_t i = 0; i < glyphs.size(); ++i)
        draft.bytes(indexed("glyph", i), glyphs[i]);
}

void codeTable(TagDraft& draft, const std::vector<uint16_t>& codes, bool wide)
{
    draft.field("codes", [&] {
        for (uint16_t code : codes) {
            if (wide)
                draft.out.u16(code);
            else
                draft.out.u8(static_cast<uint8_t>(code));
        }
    });
}

bool needsWideCodes(const std::vector<uint16_t>& codes)
{
    return std::any_of(codes.begin(), codes.end(), [](uint16_t code) { return code > 0xff; });
}

void nameWithLength(TagDraft& draft, const std::string& name)
{
    if (name.size() > 0xff)
        throw std::invalid_argument("a font name of more than 255 bytes");
    draft.u8("name_length", static_cast<uint8_t>(name.size()));
    draft.bytes("name", std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
}

}

Tag& MovieBuilder::defineFont(uint16_t id, const std::vector<Shape>& glyphs)
{
    TagDraft draft;
    draft.u16("id", id);
    std::vector<std::vector<uint8_t>> encoded;
    for (const Shape& glyph : glyphs)
        encoded.push_back(glyphBytes(glyph));
    offsetTable(draft, encoded, false, false);
    return add(kDefineFont, labelOf("font", id), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::defineFont2(const DefineFont2& font)
{
    std::vector<std::vector<uint8_t>> glyphs;
    size_t glyphLength = 0;
    for (const Shape& glyph : font.glyphs) {
        glyphs.push_back(glyphBytes(glyph));
        glyphLength += glyphs.back().size();
    }
    const bool wideOffsets = font.wideOffsets || glyphLength + (glyphs.size() + 1) * 2 > 0xffff;
    const bool wideCodes = font.wideCodes || needsWideCodes(font.codes);
    const uint8_t flags = static_cast<uint8_t>(font.flags | (font.layout ? kFontHasLayout : 0)
                                               | (wideOffsets ? kFontWideOffsets : 0) | (wideCodes ? kFontWideCodes : 0));
    TagDraft draft;
    draft.u16("id", font.id);
    draft.u8("flags", flags);
    draft.u8("language", font.language);
    nameWithLength(draft, font.name);
    draft.u16("glyph_count", static_cast<uint16_t>(glyphs.size()));
    offsetTable(draft, glyphs, wideOffsets, true);
    codeTable(draft, font.codes, wideCodes);
    if (font.layout) {
        const FontLayout& layout = *font.layout;
        RecordSink::Element element(draft.out, "layout");
        draft.u16("ascent", static_cast<uint16_t>(layout.ascent));
        draft.u16("descent", static_cast<uint16_t>(layout.descent));
        draft.u16("leading", static_cast<uint16_t>(layout.leading));
        draft.field("advances", [&] {
            for (int16_t advance : layout.advances)
                draft.out.s16(advance);
        });
        draft.field("bounds", [&] {
            for (const Rect& bounds : layout.bounds)
                RecordWriter::rect(draft.out, bounds);
        });
        draft.u16("kerning_count", static_cast<uint16_t>(layout.kerning.size()));
        draft.field("kerning", [&] {
            for (const auto& [pair, adjustment] : layout.kerning) {
                for (uint16_t code : {pair.first, pair.second}) {
                    if (wideCodes)
                        draft.out.u16(code);
                    else
                        draft.out.u8(static_cast<uint8_t>(code));
                }
                draft.out.s16(adjustment);
            }
        });
    }
    return add(font.version == 3 ? kDefineFont3 : kDefineFont2, labelOf("font", font.id), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::defineFontInfo(const DefineFontInfo& info)
{
    const bool version2 = info.version == 2;
    const uint8_t flags = static_cast<uint8_t>(info.flags | (version2 || needsWideCodes(info.codes) ? kInfoWideCodes : 0));
    TagDraft draft;
    draft.u16("id", info.id);
    nameWithLength(draft, info.name);
    draft.u8("flags", flags);
    if (version2)
        draft.u8("language", info.language);
    codeTable(draft, info.codes, (flags & kInfoWideCodes) != 0);
    return add(version2 ? kDefineFontInfo2 : kDefineFontInfo, labelOf("font_info", info.id), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::defineFontAlignZones(uint16_t fontId, uint8_t csmHint, const std::vector<AlignZone>& zones)
{
    TagDraft draft;
    draft.u16("id", fontId);
    draft.u8("hint", static_cast<uint8_t>(csmHint << 6));
    for (size_t i = 0; i < zones.size(); ++i) {
        RecordSink::Element element(draft.out, indexed("zone", i));
        draft.u8("count", static_cast<uint8_t>(zones[i].zones.size()));
        for (const auto& [position, range] : zones[i].zones) {
            draft.out.u16(position);
            draft.out.u16(range);
        }
        draft.u8("mask", zones[i].mask);
    }
    return add(kDefineFontAlignZones, labelOf("align_zones", fontId), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::defineFont4(uint16_t id, uint8_t flags, std::string_view name, std::span<const uint8_t> data)
{
    TagDraft draft;
    draft.u16("id", id);
    draft.u8("flags", static_cast<uint8_t>(flags | (data.empty() ? 0 : kFont4HasData)));
    draft.string("name", name);
    draft.bytes("data", data);
    return add(kDefineFont4, labelOf("font", id), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::defineText(const DefineText& text)
{
    uint32_t maxGlyph = 0;
    int advanceBits = 0;
    for (const TextRecord& record : text.records) {
        for (const auto& [glyph, advance] : record.glyphs) {
            maxGlyph = std::max(maxGlyph, glyph);
            advanceBits = std::max(advanceBits, signedBits(advance));
        }
    }
    const int glyphs = text.glyphBits.value_or(unsignedBits(maxGlyph));
    const int advances = text.advanceBits.value_or(advanceBits);
    TagDraft draft;
    RecordSink& out = draft.out;
    draft.u16("id", text.id);
    draft.field("bounds", [&] { RecordWriter::rect(out, text.bounds); });
    draft.field("matrix", [&] { RecordWriter::matrix(out, text.matrix); });
    draft.u8("glyph_bits", static_cast<uint8_t>(glyphs));
    draft.u8("advance_bits", static_cast<uint8_t>(advances));
    for (size_t i = 0; i < text.records.size(); ++i)
        draft.field(indexed("record", i), [&] { RecordWriter::textRecord(out, text.records[i], text.version == 2, glyphs, advances); });
    draft.u8("end", 0);
    return add(text.version == 2 ? kDefineText2 : kDefineText, labelOf("text", text.id), out, std::move(draft.layout));
}

Tag& MovieBuilder::defineEditText(const DefineEditText& text)
{
    const uint16_t flags = static_cast<uint16_t>(text.flags | (text.fontId ? 0x0001 : 0) | (text.maxLength ? 0x0002 : 0)
                                                 | (text.color ? 0x0004 : 0) | (text.text ? 0x0080 : 0)
                                                 | (text.layout ? 0x2000 : 0) | (text.fontClass ? 0x8000 : 0));
    TagDraft draft;
    RecordSink& out = draft.out;
    draft.u16("id", text.id);
    draft.field("bounds", [&] { RecordWriter::rect(out, text.bounds); });
    draft.u16("flags", flags);
    if (text.fontId)
        draft.u16("font", *text.fontId);
    if (text.fontClass)
        draft.string("font_class", *text.fontClass);
    if (text.fontId || text.fontClass)
        draft.u16("height", text.height.value_or(240));
    if (text.color)
        draft.field("color", [&] { RecordWriter::color(out, *text.color, true); });
    if (text.maxLength)
        draft.u16("max_length", *text.maxLength);
    if (text.layout) {
        RecordSink::Element element(out, "layout");
        draft.u8("align", text.layout->align);
        draft.u16("left_margin", text.layout->leftMargin);
        draft.u16("right_margin", text.layout->rightMargin);
        draft.u16("indent", static_cast<uint16_t>(text.layout->indent));
        draft.u16("leading", static_cast<uint16_t>(text.layout->leading));
    }
    draft.string("variable", text.variable);
    if (text.text)
        draft.string("text", *text.text);
    return add(kDefineEditText, labelOf("edit_text", text.id), out, std::move(draft.layout));
}

Tag& MovieBuilder::csmTextSettings(uint16_t id, uint8_t flags, float thickness, float sharpness)
{
    TagDraft draft;
    draft.u16("id", id);
    draft.u8("flags", flags);
    draft.field("thickness", [&] { draft.out.f32(thickness); });
    draft.field("sharpness", [&] { draft.out.f32(sharpness); });
    draft.u8("reserved", 0);
    return add(kCsmTextSettings, labelOf("text_settings", id), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::defineButton(const DefineButton& button)
{
    const bool button2 = button.version == 2;
    TagDraft draft;
    RecordSink& out = draft.out;
    draft.u16("id", button.id);
    size_t offsetField = 0;
    if (button2) {
        draft.u8("flags", button.trackAsMenu ? 1 : 0);
        offsetField = out.size();
        draft.u16("action_offset", 0);
    }
    for (size_t i = 0; i < button.records.size(); ++i)
        draft.field(indexed("record", i), [&] { RecordWriter::buttonRecord(out, button.records[i], button2); });
    draft.u8("end", 0);
    if (!button2) {
        draft.bytes("actions", button.actions);
        return add(kDefineButton, labelOf("button", button.id), out, std::move(draft.layout));
    }
    const size_t firstCondition = out.size();
    for (size_t i = 0; i < button.conditions.size(); ++i) {
        const ButtonCondAction& condition = button.conditions[i];
        RecordSink::Element element(out, indexed("condition", i));
        const bool last = i + 1 == button.conditions.size();
        draft.u16("size", last ? 0 : static_cast<uint16_t>(4 + condition.actions.size()));
        draft.u16("conditions", condition.conditions);
        draft.bytes("actions", condition.actions);
    }
    std::vector<uint8_t> body = out.take();
    if (!button.conditions.empty()) {
        const size_t offset = firstCondition - offsetField;
        body[offsetField] = static_cast<uint8_t>(offset);
        body[offsetField + 1] = static_cast<uint8_t>(offset >> 8);
    }
    RecordSink finished;
    finished.bytes(body);
    return add(kDefineButton2, labelOf("button", button.id), finished, std::move(draft.layout));
}

Tag& MovieBuilder::defineButtonSound(uint16_t buttonId, const std::array<std::pair<uint16_t, SoundInfo>, 4>& sounds)
{
    TagDraft draft;
    draft.u16("id", buttonId);
    for (size_t i = 0; i < sounds.size(); ++i) {
        RecordSink::Element element(draft.out, indexed("sound", i));
        draft.u16("id", sounds[i].first);
        if (sounds[i].first != 0)
            draft.field("info", [&] { RecordWriter::soundInfo(draft.out, sounds[i].second); });
    }
    return add(kDefineButtonSound, labelOf("button_sound", buttonId), draft.out, std::move(draft.layout));
}

Tag& MovieBuilder::defineButtonCxform(uint16_t buttonId, const std::vector<ColorTransform>& cxforms)
{
    TagDraft draft;
    draft.u16("id", buttonId);
    for (size_t i = 0; i < cxforms.size(); ++i)
        draft.field(indexed("cxform", i), [&] { RecordWriter::colorTransform(draft.out, cxforms[i], false); });
    return add(kDefineButtonCxform, labelOf("button_cxform", buttonId), draft.out, std::move(draft.layout));
}

}
