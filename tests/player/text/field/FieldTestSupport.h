#pragma once

// Text fields made from the DefineEditText records of described movies: the
// record placed at depth 1 of a movie of the version asked for, and the
// field built on that node; text put in as cells of the field's formats.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/TagTestSupport.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer::test {

// DejaVu Sans of Debian's fonts-dejavu-core as an embedded DefineFont3 with
// its layout, named "Sans", id 1. The characters are listed in code order,
// since the player finds a code's glyph by a binary search of its table.
inline std::string dejaVuFont(int32_t version = 3, std::string chars = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ-.,!?0123456789")
{
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    return "font 1 version " + std::to_string(version) + " name \"Sans\" truetype \"" TEXT_DEJAVU_SANS "\" chars \"" + chars
        + "\" layout\n";
}

class FieldFixture : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        RichEdit::installFactory(RichEditField::createFor);
        list = hold(DisplayList::create(player));
    }

    // The field of character 2 of the definitions, placed in a movie of the
    // version: the one its display object made when it was placed.
    RichEditField& placedField(const std::string& definitions, int32_t version = 10, bool script3 = false,
                               const std::string& placement = "place 2 depth 1")
    {
        ScriptPlayer* movie = startOn(list,
                                      "movie version " + std::to_string(version) + "\n" + definitions + "\n" + placement
                                          + "\nframe\n",
                                      script3);
        SObject* node = movie->displayNode() ? movie->displayNode()->firstChild() : nullptr;
        lastNode = node;
        auto* field = node ? static_cast<RichEditField*>(node->aux().textField) : nullptr;
        if (!field) {
            ADD_FAILURE() << "no edit-text node with a field at depth 1";
            spares.push_back(std::make_unique<RichEditField>(nullptr, ECharFormat()));
            return *spares.back();
        }
        return *field;
    }

    void TearDown() override
    {
        spares.clear();
        TagFixture::TearDown();
        RichEdit::installFactory(nullptr);
    }

    DisplayList* list = nullptr;
    SObject* lastNode = nullptr;

private:
    std::vector<std::unique_ptr<RichEditField>> spares;
};

// A DefineFont3 "M", id 1, whose every glyph (space, hyphen, a to z, digits,
// '*') advances half its em: 120 twips at the default height of 240, with
// ascent 192 and descent 48 there.
inline std::string monoFont(const std::string& options = "")
{
    std::string font = "font 1 version 3 name \"M\"" + options + " layout ascent 16384 descent 4096\n";
    for (int code : {32, 42, 45})
        font += "  glyph " + std::to_string(code) + " advance 10240\n";
    for (int code = '0'; code <= '9'; ++code)
        font += "  glyph " + std::to_string(code) + " advance 10240\n";
    for (int code = 'a'; code <= 'z'; ++code)
        font += "  glyph " + std::to_string(code) + " advance 10240\n";
    return font + "end\n";
}

// The text as cells of the field's current formats, all in line `line`.
inline void putText(RichEditField& field, const std::u16string& text, int32_t line = 0, int32_t offset = 0)
{
    const uint16_t charFormat = uint16_t(field.internCharFormat(field.charFormat));
    const uint16_t paraFormat = uint16_t(field.internParaFormat(field.paraFormat));
    std::vector<EChar> cells;
    for (const char16_t unit : text)
        cells.push_back({uint16_t(unit), charFormat, paraFormat});
    ASSERT_TRUE(field.line(line).insertChars(offset, cells.data(), int32_t(cells.size()), false));
}

// The text in line 0, laid out again from the first line.
inline void setText(RichEditField& field, const std::u16string& text)
{
    putText(field, text);
    field.reflow(0, 0);
}

// The lines' texts joined by "|".
inline std::string linesOf(const RichEditField& field)
{
    std::string out;
    for (int32_t i = 0; i < field.lineCount(); ++i) {
        if (i)
            out += '|';
        const ELine& line = field.line(i);
        for (int32_t j = 0; j < line.charCount(); ++j) {
            const uint16_t code = line.chars()[j].code;
            out += code == 13 ? std::string("\\r") : code == 10 ? std::string("\\n") : code < 0x80 ? std::string(1, char(code)) : std::string("?");
        }
    }
    return out;
}

} // namespace coreplayer::test
