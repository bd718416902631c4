/*
 * Records lines of known glyphs, has the dump writer turn them into XML, and checks the text
 * either literally or after libxml2 has read it back. The fixture records a line, source() wraps
 * the recording with an ascent, a descent and a rotation, and the writer produces a line or block
 * document from that. DumpDocument then looks elements up by name, giving their attributes or the
 * path down to them. The fixture holds one recording at a time and frees it when the next is made,
 * so a line has to be dumped before another is recorded.
 */
#include "player/text/engine/TextEngineDump.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "tests/StreamBytes.h"
#include "tests/player/text/engine/EngineLineFixture.h"

namespace coreplayer {
namespace {

// libxml2 reads the dump: it must be well-formed, and its attributes come
// back as the writer meant them.
class DumpDocument {
public:
    // Without a recovery option xmlReadMemory returns null for text that is not well-formed, and
    // wellFormed() reports just that. The tree keeps its own strings, so a temporary may be passed
    // in.
    explicit DumpDocument(const std::string& text)
        : m_doc(xmlReadMemory(text.data(), int(text.size()), "dump.xml", nullptr, XML_PARSE_NONET))
    {
    }
    // xmlFreeDoc accepts null, so a document that failed to parse needs no special case.
    ~DumpDocument() { xmlFreeDoc(m_doc); }
    bool wellFormed() const { return m_doc != nullptr; }

    // Every element of the name in document order, as its attributes.
    std::vector<std::map<std::string, std::string>> elements(const std::string& name) const
    {
        std::vector<std::map<std::string, std::string>> out;
        // A failed parse gives an empty list, which the tests' size checks or at(0) then turn into
        // a failure.
        if (m_doc)
            collect(xmlDocGetRootElement(m_doc), name, out);
        return out;
    }
    // The names of the ancestors of the first element of the name, outermost first.
    std::string pathOf(const std::string& name) const { return m_doc ? find(xmlDocGetRootElement(m_doc), name) : ""; }

private:
    // Walks siblings in a loop and children by recursion, adding a match before going below it. An
    // outer line therefore comes at index 0 and the line nested in its embedded run at index 1.
    static void collect(xmlNode* node, const std::string& name, std::vector<std::map<std::string, std::string>>& out)
    {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            if (name == reinterpret_cast<const char*>(node->name)) {
                std::map<std::string, std::string> attributes;
                for (xmlAttr* a = node->properties; a; a = a->next) {
                    // The last argument makes libxml2 replace entities, so an escaped font name
                    // comes back as plain characters. An empty attribute can yield null, which is
                    // stored as an empty string. The returned string belongs to the caller and has
                    // to go through xmlFree.
                    xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
                    attributes[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<char*>(value) : "";
                    xmlFree(value);
                }
                out.push_back(std::move(attributes));
            }
            collect(node->children, name, out);
        }
    }
    // Depth-first search that builds the path on the way back up: "glyph", then "elements/glyph",
    // then "line/elements/glyph". An empty result means nothing was found under these siblings, so
    // the search goes on with the next one.
    static std::string find(xmlNode* node, const std::string& name)
    {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            const std::string here = reinterpret_cast<const char*>(node->name);
            if (here == name)
                return here;
            const std::string below = find(node->children, name);
            if (!below.empty())
                return here + "/" + below;
        }
        return "";
    }

    xmlDoc* m_doc;
};

TEST(TextEngineDumpNumbers, LengthsAndRotationsAreWrittenExactly)
{
    // Lengths are in 1/2048 pixel, and 1/2048 is 0.00048828125, so eleven decimals hold any of
    // them exactly. The -1 case checks that the sign survives a whole part of zero. INT32_MIN is
    // there because its magnitude does not fit an int32_t.
    const std::pair<int32_t, const char*> lengths[] = {
        {0, "0.00000000000"},     {3072, "1.50000000000"},          {-3072, "-1.50000000000"},
        {-2048, "-1.00000000000"}, {1, "0.00048828125"},            {-1, "-0.00048828125"},
        {2047, "0.99951171875"},  {INT32_MIN, "-1048576.00000000000"}, {INT32_MAX, "1048575.99951171875"},
    };
    for (const auto& [units, text] : lengths)
        EXPECT_EQ(TextEngineDumpWriter::fixed(units), text) << units;
    // The codes count quarter turns counter-clockwise while the dump gives clockwise degrees, so
    // code 1 becomes 360 - 90 = 270 and code 3 becomes 90.
    const std::pair<int32_t, int32_t> turns[] = {{0, 0}, {1, 270}, {2, 180}, {3, 90}};
    for (const auto& [code, degrees] : turns)
        EXPECT_EQ(TextEngineDumpWriter::degrees(code), degrees) << code;
}

class TextEngineDumpTest : public ::testing::Test {
protected:
    TextLineDumpSource source(const fontengine::LineRecording* line, int32_t rotation = 0)
    {
        TextLineDumpSource s;
        s.engineLine = line;
        s.ascent = 20 * 2048;
        // Below the baseline is negative here, but the dump writes the descent as a positive
        // length: -5 * 2048 comes out as 5.00000000000.
        s.descent = -5 * 2048;
        s.rotation = rotation;
        return s;
    }

    test::EngineLineFixture fixture;
};

TEST_F(TextEngineDumpTest, ABlockWithoutLinesIsThreeLines)
{
    // Even an empty block has its opening and closing tags on lines of their own, not one
    // self-closing tag.
    EXPECT_EQ(TextEngineDumpWriter::blockDocument({}), "<?xml version='1.0' encoding='UTF-8'?>\n<block>\n</block>\n");
}

TEST_F(TextEngineDumpTest, ALineListsItsGlyphsAndClusters)
{
    // The empty name is expected as Builtin-Notdef in the dump.
    fontengine::FontObject* fallback = fixture.embeddedFont("");
    fontengine::FontObject* named = fixture.embeddedFont("Free Sans", 3);
    // The first advance, 3072 / 2048 = 1.5 pixels, is where the second glyph and its cluster
    // begin. The second advance of one pixel puts that cluster's right edge at 2.5.
    const auto* line = fixture.record({{fallback, 1, 12 * 2048, 3072, 0xFF00FF00}, {named, 36, 24 * 2048, 2048, 0x80123ABC}});
    ASSERT_NE(line, nullptr);
    const std::string text = TextEngineDumpWriter::lineDocument(source(line));
    const std::string expected = "<?xml version='1.0' encoding='UTF-8'?>\n"
                                 "<line ascent='20.00000000000' descent='5.00000000000' rotation='0'>\n"
                                 "  <elements>\n"
                                 "    <glyph isEmbedded='y' fontName='Builtin-Notdef' isBold='n' isItalic='n' gid='1' "
                                 "pointSize='12.00000000000' x='0.00000000000' y='0.00000000000' rotation='0' "
                                 "color='#FF00FF00'/>\n"
                                 "    <glyph isEmbedded='y' fontName='Free Sans' isBold='y' isItalic='y' gid='36' "
                                 "pointSize='24.00000000000' x='1.50000000000' y='0.00000000000' rotation='0' "
                                 "color='#80123ABC'/>\n"
                                 "  </elements>\n"
                                 "  <clusters>\n";
    // The literal comparison stops at the opening clusters tag; the clusters themselves are
    // checked through the parsed attributes below.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    DumpDocument document(text);
    ASSERT_TRUE(document.wellFormed()) << text;
    const auto clusters = document.elements("cluster");
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[1].at("xLeft"), "1.50000000000");
    EXPECT_EQ(clusters[1].at("xRight"), "2.50000000000");
}

// The device's font: its family and style as the font's own name table
// tells them.
TEST_F(TextEngineDumpTest, ADeviceFontGlyphNamesItsFamily)
{
    std::ifstream file(TEXT_DEJAVU_SANS_BOLD, std::ios::binary);
    const std::vector<uint8_t> bytes = vyr::test::streamBytes<std::vector<uint8_t>>(file);
    ASSERT_FALSE(bytes.empty()) << "needs fonts-dejavu-core";
    int32_t error = 0;
    // kDevice is what the dump has to report as isEmbedded 'n'.
    fontengine::FontSource* fontSource = fontengine::createMemoryFontSource(&fixture.client, &error, bytes.data(),
                                                                       int64_t(bytes.size()), fontengine::FontSource::kDevice);
    ASSERT_NE(fontSource, nullptr);
    fontengine::FontObject* font = fontengine::openFontObject(&fixture.client, &error, fontSource, 0);
    ASSERT_NE(font, nullptr);
    const auto* line = fixture.record({{font, 7}});
    DumpDocument document(TextEngineDumpWriter::lineDocument(source(line)));
    const auto glyphs = document.elements("glyph");
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].at("isEmbedded"), "n");
    // The file is the bold face, yet the family name carries no "Bold": the weight shows in isBold
    // alone.
    EXPECT_EQ(glyphs[0].at("fontName"), "DejaVu Sans");
    EXPECT_EQ(glyphs[0].at("isBold"), "y");
    EXPECT_EQ(glyphs[0].at("isItalic"), "n");
    // The font goes before the source it was opened on.
    fontengine::destroyFontObject(font);
    fontSource->destroy();
}

TEST_F(TextEngineDumpTest, FontNamesFromMoviesAreEscaped)
{
    // The dump puts attribute values in single quotes, so the apostrophe would end a value early
    // if written as it is. The last name already looks escaped: its ampersand must be escaped once
    // more, or it would read back as a bare "&".
    const std::string names[] = {"A&B", "Say \"hi\"", "O'Brien", "<font>", "&amp;"};
    for (const std::string& name : names) {
        const auto* line = fixture.record({{fixture.embeddedFont(name), 3}});
        ASSERT_NE(line, nullptr);
        const std::string text = TextEngineDumpWriter::lineDocument(source(line));
        DumpDocument document(text);
        ASSERT_TRUE(document.wellFormed()) << text;
        const auto glyphs = document.elements("glyph");
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs[0].at("fontName"), name);
    }
}

TEST_F(TextEngineDumpTest, ARotatedLineTurnsItsPositionsAndItsUnrotatedGlyphs)
{
    fontengine::FontObject* font = fixture.embeddedFont("F");
    const auto* line = fixture.record({{font, 1, 12 * 2048, 3072}, {font, 2}});
    ASSERT_NE(line, nullptr);
    // Rotation code 3 is 90 degrees in the dump. The glyphs have no turn of their own, so they
    // take over the line's.
    DumpDocument document(TextEngineDumpWriter::lineDocument(source(line, 3)));
    ASSERT_TRUE(document.wellFormed());
    EXPECT_EQ(document.elements("line").at(0).at("rotation"), "90");
    const auto glyphs = document.elements("glyph");
    ASSERT_EQ(glyphs.size(), 2u);
    for (const auto& glyph : glyphs)
        EXPECT_EQ(glyph.at("rotation"), "90");
    // Down the page: x along the line becomes y.
    EXPECT_EQ(glyphs[1].at("x"), "0.00000000000");
    EXPECT_EQ(glyphs[1].at("y"), "1.50000000000");
}

TEST_F(TextEngineDumpTest, GraphicsNameTheirHoldersChildIndex)
{
    fontengine::FontObject* font = fixture.embeddedFont("F");
    int first = 0, second = 0;
    // The graphics have no font or size, and each advances 4096 / 2048 = 2 pixels. The addresses
    // of two local ints serve purely as identities for the callback to compare.
    const auto* line = fixture.record({{font, 1}, {nullptr, 0, 0, 4096, 0, 0, &first}, {nullptr, 0, 0, 4096, 0, 0, &second}});
    ASSERT_NE(line, nullptr);
    TextLineDumpSource s = source(line);
    // Dumped before the callback is set: without one, a graphic's child index has to be -1, the
    // same as for an element the callback does not know.
    std::string unset = TextEngineDumpWriter::lineDocument(s);
    s.childIndexOfGraphic = [&](void* element) { return element == &first ? 4 : -1; };
    DumpDocument document(TextEngineDumpWriter::lineDocument(s));
    ASSERT_TRUE(document.wellFormed());
    const auto graphics = document.elements("graphic");
    ASSERT_EQ(graphics.size(), 2u);
    EXPECT_EQ(graphics[0].at("child"), "4");
    EXPECT_EQ(graphics[0].at("x"), "1.00000000000");
    EXPECT_EQ(graphics[1].at("child"), "-1");
    EXPECT_EQ(DumpDocument(unset).elements("graphic").at(0).at("child"), "-1");
}

TEST_F(TextEngineDumpTest, AnEmbeddedRunHasALineBoxOfItsOwn)
{
    fontengine::FontObject* font = fixture.embeddedFont("F");
    // Units 1 and 2 form the run, turned by code 1 with an ascent of 10 and a descent of 2 pixels.
    const auto* line = fixture.record({{font, 1}, {font, 2}, {font, 3}, {font, 4}}, 1, 3, 1, 10 * 2048, -2 * 2048);
    ASSERT_NE(line, nullptr);
    const std::string text = TextEngineDumpWriter::lineDocument(source(line));
    DumpDocument document(text);
    ASSERT_TRUE(document.wellFormed()) << text;
    EXPECT_EQ(document.pathOf("embeddedRun"), "line/elements/embeddedRun");
    const auto lines = document.elements("line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].at("ascent"), "10.00000000000");
    EXPECT_EQ(lines[1].at("descent"), "2.00000000000");
    EXPECT_EQ(lines[1].at("rotation"), "270");
    const auto glyphs = document.elements("glyph");
    ASSERT_EQ(glyphs.size(), 4u);
    // Glyphs 1 and 2 lie in the run and take its 270 degrees; those on either side keep the line's
    // 0.
    const char* rotations[] = {"0", "270", "270", "0"};
    for (size_t i = 0; i < glyphs.size(); ++i)
        EXPECT_EQ(glyphs[i].at("rotation"), rotations[i]) << i;
    // After the run the line's own frame is back.
    EXPECT_EQ(glyphs[3].at("x"), "3.00000000000");
    // One pixel for the first glyph and two for the run, whose advance is the sum of its glyphs'
    // advances, put the last glyph at 3.
    EXPECT_EQ(glyphs[3].at("y"), "0.00000000000");
}

TEST_F(TextEngineDumpTest, ABlockListsItsLinesInside)
{
    fontengine::FontObject* font = fixture.embeddedFont("F");
    const auto* line = fixture.record({{font, 1}});
    // The same recording is listed twice, the second time with the line turned by code 2.
    const std::string text = TextEngineDumpWriter::blockDocument({source(line), source(line, 2)});
    DumpDocument document(text);
    ASSERT_TRUE(document.wellFormed()) << text;
    EXPECT_EQ(document.pathOf("glyph"), "block/line/elements/glyph");
    EXPECT_EQ(document.elements("line").size(), 2u);
    // Inside a block the line tag is indented by two spaces; in a line document it starts its row.
    EXPECT_NE(text.find("\n  <line ascent="), std::string::npos);
    const std::string end = "  </line>\n</block>\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

} // namespace
} // namespace coreplayer
