// getTextExtent of the older engine's TextFormat: a text measured in the
// format's font, embedded DejaVu Sans here, whose advances FreeType reads
// as the judge; the members by version, the box rules of SWF 7 on, zeros
// for empty text, and wrapping at the given width.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "FieldTestSupport.h"
#include "../../core/KeptValues.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/ZephylString16.h"
#include "player/text/field/TextFormatNatives.h"

namespace coreplayer::test {
namespace {

// Compares getTextExtent's answers with figures worked out apart from the player, allowing one
// pixel of difference for advance, ascent and descent. A test first calls start, which builds a
// movie of the wanted version and turns m_format into a text format by running the constructor on
// it. Then extent calls the native through run and flattens the answer object into a map. The
// format, its prototype and the result of each call go through kept, so they stay held until
// TearDown.
struct Judged {
    // Stays -1 when FreeType or the face cannot be opened, because the error path returns a
    // default Judged. The test asserts an advance above 0 first, so a missing font stops it there.
    double advance = -1;
    double ascent = 0;
    double descent = 0;
};

// The advance of the text in DejaVu Sans at the size, and the font's ascent
// and descent there, in pixels.
Judged dejaVuMeasures(const std::string& text, int32_t size)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, TEXT_DEJAVU_SANS, 0, &face))
        return {};
    double units = 0;
    // Each char is taken as a whole character code, so the text has to be ASCII. Advances are
    // simply added, with no kerning between pairs.
    for (const char c : text) {
        FT_Fixed advance = 0;
        FT_Get_Advance(face, FT_Get_Char_Index(face, FT_ULong(c)), FT_LOAD_NO_SCALE, &advance);
        units += double(advance);
    }
    // Font units turn into pixels by size over units per em: at size 12 in a face of 2048 units,
    // 1024 units make 6 pixels. The face's descender lies below the baseline as a negative number
    // and is negated to match the positive descent of the answer. All of this has to be read
    // before the face is freed.
    const double scale = double(size) / face->units_per_EM;
    const Judged judged{units * scale, face->ascender * scale, -face->descender * scale};
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return judged;
}

class TextFormatExtentTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        m_kept.emplace(gc);
        ASSERT_TRUE(TextFormatNatives::install());
    }

    void TearDown() override
    {
        // The kept values were built on the fixture's gc, so they go before the base tear-down.
        // The class table is reached without a player and outlasts the test, so its row is emptied
        // as well.
        m_kept.reset();
        FieldFixture::TearDown();
        NativeClassIdTable::installDispatcher(TextFormatNatives::kClassId, nullptr);
    }

    ScriptAtom kept(ScriptAtom value)
    {
        return m_kept->keep(value);
    }

    ScriptAtom text(const std::string& units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)); }

    // A movie of the version with the font, and a format of "Sans" at size 12.
    void start(int32_t version)
    {
        // The version is given twice: to the inherited movie here, and in the text from which
        // startOn builds the movie that run passes along.
        movie.version = version;
        movie.undefinedAsText = version >= 7;
        m_movie = startOn(list, "movie version " + std::to_string(version) + "\n" + dejaVuFont() + "frame\n", false);
        host->setRootMovie(m_movie);
        m_format = kept(ScriptAtom::newObject(*player));
        m_format.asObject()->setPrototype(kept(ScriptAtom::newObject(*player)), 0);
        run(TextFormatNatives::kConstructor, {text("Sans"), ScriptAtom::fromInt(12)}, true);
    }

    // Fills in the call record by hand and enters the dispatcher directly, without a function
    // object. The arguments are lent from the by-value vector for this one call. The result starts
    // as undefined, so a method that sets none is seen to answer nothing.
    ScriptAtom run(uint64_t method, std::vector<ScriptAtom> arguments, bool construct = false)
    {
        NativeCallInfo call{};
        call.player = player;
        call.movie = m_movie;
        call.argc = int32_t(arguments.size());
        call.args = arguments.data();
        call.isConstruct = construct;
        call.result = ScriptAtom::undefined();
        call.thisValue = m_format;
        call.methodIndex = method;
        TextFormatNatives::dispatch(&call);
        return kept(call.result);
    }

    // The members of the answer by name; empty for no object.
    std::map<std::string, double> extent(std::vector<ScriptAtom> arguments)
    {
        std::map<std::string, double> out;
        // An answer that is no object leaves the map empty, which tells it apart from an object
        // full of zeros. Names the object lacks are skipped, so the map's size shows which
        // version's members were given.
        ScriptObject* answer = run(TextFormatNatives::kGetTextExtent, std::move(arguments)).asObject();
        if (!answer)
            return out;
        for (const char* name : {"width", "height", "textFieldWidth", "textFieldHeight", "ascent", "descent"})
            if (ScriptVariable* record = answer->getVariableByName(name))
                out[name] = record->value.toNumber(*player);
        return out;
    }

    ScriptPlayer* m_movie = nullptr;
    ScriptAtom m_format = ScriptAtom::undefined();

private:
    std::optional<KeptValues> m_kept;
};

TEST_F(TextFormatExtentTest, NoTextGivesNoAnswerAndEmptyTextZeros)
{
    start(8);
    EXPECT_TRUE(extent({}).empty());
    EXPECT_TRUE(extent({ScriptAtom::null()}).empty());
    const std::map<std::string, double> zeros = {{"width", 0},          {"height", 0}, {"textFieldWidth", 0},
                                                 {"textFieldHeight", 0}, {"ascent", 0}, {"descent", 0}};
    EXPECT_EQ(extent({text("")}), zeros);
    // A given width does not show through for empty text: textFieldWidth is 0 here, while "Hello"
    // with a width of 100 answers 100.
    EXPECT_EQ(extent({text(""), ScriptAtom::fromInt(100)}), zeros);
}

TEST_F(TextFormatExtentTest, TheTextIsMeasuredInTheFormatsFont)
{
    const Judged judge = dejaVuMeasures("Hello", 12);
    ASSERT_GT(judge.advance, 0);
    for (const int32_t version : {6, 7, 8}) {
        // Replaces both the movie and the format, so each version is measured with a format
        // constructed under it.
        start(version);
        const std::map<std::string, double> got = extent({text("Hello")});
        ASSERT_FALSE(got.empty()) << version;
        EXPECT_NEAR(got.at("width"), judge.advance, 1.0) << version;
        EXPECT_GT(got.at("height"), 10) << version;
        if (version < 7) {
            EXPECT_EQ(got.size(), 2u) << "width and height only before SWF 7";
            continue;
        }
        EXPECT_EQ(got.size(), 6u);
        EXPECT_EQ(got.at("textFieldWidth"), got.at("width") + 4) << version;
        EXPECT_EQ(got.at("textFieldHeight"), got.at("height") + 4) << version;
        EXPECT_NEAR(got.at("ascent"), judge.ascent, 1.0) << version;
        EXPECT_NEAR(got.at("descent"), judge.descent, 1.0) << version;
        if (version == 7)
            for (const auto& [name, value] : got)
                EXPECT_EQ(value, std::trunc(value)) << name << " is whole in SWF 7";
    }
}

TEST_F(TextFormatExtentTest, AGivenWidthBoundsTheFieldAndWraps)
{
    start(7);
    // A width of 0 serves as the one-line measure that the wrapped text is compared with.
    const std::map<std::string, double> one = extent({text("one two three four"), ScriptAtom::fromInt(0)});
    const std::map<std::string, double> wrapped = extent({text("one two three four"), ScriptAtom::fromInt(40)});
    EXPECT_EQ(wrapped.at("textFieldWidth"), 40);
    EXPECT_LT(wrapped.at("width"), one.at("width"));
    // Wrapping has to give at least two lines' height, less a pixel of tolerance: if one line were
    // 14 high, the wrapped text would have to exceed 27.
    EXPECT_GT(wrapped.at("height"), 2 * one.at("height") - 1) << "several lines";
    EXPECT_EQ(extent({text("Hello"), ScriptAtom::fromInt(100)}).at("textFieldWidth"), 100);
    EXPECT_EQ(extent({text("Hello"), ScriptAtom::fromInt(-5)}).at("textFieldWidth"), -5)
        << "a negative width measures unbounded and is answered as given";
}

} // namespace
} // namespace coreplayer::test
