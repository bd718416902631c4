// Checksums over the outlines and bitmaps of a few thousand glyphs of the
// Debian fonts, both engines: every render mode, unhinted, hinted and hinted
// with darkening, from 9 to 48 pixels per em, and a turned, sheared and
// shifted transform. They pin the exact output while the per-glyph work is
// made cheaper; a change that is meant to alter glyphs takes the new values
// after a look at the contact sheet (fontengine_contact_sheet).

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"

namespace fontengine {
namespace wide_glyph_checksum_test {

using test::OpenedFont;
using test::readFile;
using test::TestClient;

// Sets the step between sampled glyphs and is not an exact limit; passChecksum may visit more.
constexpr uint32_t kGlyphsPerFont = 110;
constexpr int32_t kSizes[] = {9, 12, 16, 24, 48};
constexpr int32_t kHinted = GlyphScaler::kHinting;
// Darkening is tested on top of hinting, not by itself.
constexpr int32_t kDarkened = GlyphScaler::kHinting | GlyphScaler::kStemDarkening;

struct Face {
    // Forms the first part of the labels in kExpected and also the test's name, so it must consist
    // of letters, digits or underscores.
    const char* name;
    const char* path;
    // Selects a face inside the font file.
    int32_t faceIndex;
};

const Face kFaces[] = {
    {"FreeSans", FONTENGINE_FREESANS, 0},
    {"NotoSansCJKsc", FONTENGINE_NOTO_CJK, 2},
    {"DejaVuSans", FONTENGINE_DEJAVU_SANS, 0},
    {"LiberationSans", FONTENGINE_LIBERATION_SANS, 0},
};

// What one checksum covers: bitmaps in one mode at every size, outlines in
// one curve mode at 12 and 48 ppem, or bitmaps in every mode under the
// turned transform.
struct Pass {
    // Joined to the face name by a space to look up the expected value, so renaming a pass means
    // renaming its rows in kExpected.
    const char* name;
    enum Kind { kBitmaps, kOutlines, kTurned } kind;
    // A render mode for kBitmaps and a curve mode for kOutlines. kTurned doesn't read it, because
    // it goes through the render modes itself.
    int32_t mode;
    int32_t flags;
};

// Each pass gets its own scaler, so the order of the rows doesn't affect the checksums. A new row
// needs one entry in kExpected for each face.
const Pass kPasses[] = {
    {"mono unhinted", Pass::kBitmaps, GlyphScaler::kMono, 0},
    {"mono hinted", Pass::kBitmaps, GlyphScaler::kMono, kHinted},
    {"mono darkened", Pass::kBitmaps, GlyphScaler::kMono, kDarkened},
    {"grey unhinted", Pass::kBitmaps, GlyphScaler::kGrey, 0},
    {"grey hinted", Pass::kBitmaps, GlyphScaler::kGrey, kHinted},
    {"grey darkened", Pass::kBitmaps, GlyphScaler::kGrey, kDarkened},
    {"lcd unhinted", Pass::kBitmaps, GlyphScaler::kLcd, 0},
    {"lcd hinted", Pass::kBitmaps, GlyphScaler::kLcd, kHinted},
    {"lcd darkened light filter", Pass::kBitmaps, GlyphScaler::kLcd, kDarkened | GlyphScaler::kLightLcdFilter},
    {"outlines quadratic unhinted", Pass::kOutlines, OutlineCollector::kQuadratic, 0},
    {"outlines cubic hinted", Pass::kOutlines, OutlineCollector::kCubic, kHinted},
    {"outlines lines darkened", Pass::kOutlines, OutlineCollector::kLines, kDarkened},
    {"turned unhinted", Pass::kTurned, 0, 0},
    {"turned darkened", Pass::kTurned, 0, kDarkened},
};

// FNV-1a over 32-bit words.
class Checksum {
public:
    // Feeds the low byte first whatever the machine's byte order: 0x01020304 goes in as 04, 03,
    // 02, 01.
    void add(uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            m_hash ^= (v >> (8 * i)) & 0xFF;
            m_hash *= 0x100000001B3ull;
        }
    }
    // Mixes no length in. addBitmap adds the height and the row size beforehand, so bitmaps of
    // different shape but equal bytes still differ.
    void addBytes(const uint8_t* p, int64_t n)
    {
        for (int64_t i = 0; i < n; ++i) {
            m_hash ^= p[i];
            m_hash *= 0x100000001B3ull;
        }
    }
    uint64_t value() const { return m_hash; }

private:
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

// The error and the measurements go in even when rendering failed, so what a failed call leaves in
// those fields is pinned as well. Pixels count only on success, with whole rows including any
// padding. The product is taken in 64 bits so that it can't overflow.
void addBitmap(Checksum& sum, int32_t error, const GlyphBitmap& b)
{
    for (int32_t v : {error, b.width, b.height, b.left, b.top, b.penX, b.penY, b.rowBytes})
        sum.add(uint32_t(v));
    if (!error)
        sum.addBytes(b.pixels, int64_t(b.rowBytes) * b.height);
}

// Follows the same rule as addBitmap: the fields go in regardless, the words only without an
// error. The words are mixed as raw bits, tags and coordinates alike.
void addOutline(Checksum& sum, int32_t error, const GlyphOutline& o)
{
    for (int32_t v : {error, o.xMin, o.yMin, o.xMax, o.yMax, o.penX, o.penY, o.wordCount})
        sum.add(uint32_t(v));
    for (int32_t i = 0; !error && i < o.wordCount; ++i)
        sum.add(uint32_t(o.words[i]));
}

// Scales by ppem in 16.16, so 12 becomes 0xC0000. The negative fourth entry flips the y axis,
// because font outlines point up while bitmap rows run down.
GlyphTransform upright(int32_t ppem) { return {ppem << 16, 0, 0, -(ppem << 16), 0, 0}; }

// About 17 ppem turned by some 20 degrees and sheared, the pen between pixels.
constexpr GlyphTransform kTurned = {0x0F8000, 0x05C000, 0x034000, -0x0F0000, 0x0345678, -0x0ABCDE};

// Runs one pass over a sample of the font's glyphs and returns the hash of the results in the
// order of the visits. One scaler and one pair of result objects serve the whole pass, so output
// that depended on an earlier glyph would be part of the value too. The font must stay open until
// this returns.
uint64_t passChecksum(FontObject* font, const Pass& pass)
{
    TestClient memory, output;
    int32_t error = 0;
    // Outline and turned passes start in grey and choose their real mode later, through
    // setCurveMode or setRenderMode.
    const int32_t mode = pass.kind == Pass::kBitmaps ? pass.mode : GlyphScaler::kGrey;
    GlyphScaler* scaler = createGlyphScaler(&memory, &error, font, &output, mode, pass.flags);
    EXPECT_EQ(error, 0);
    // The error check above has no effect on control flow, so this return is what keeps a null
    // scaler from being used.
    if (!scaler)
        return 0;
    const uint32_t count = getGlyphCount(scaler);
    // Spreads the sample over the whole font. With 65535 glyphs the step is 595 and 111 glyphs are
    // visited; with 219 the division gives 1 and all of them are.
    const uint32_t stride = count > kGlyphsPerFont ? count / kGlyphsPerFont : 1;
    Checksum sum;
    GlyphBitmap bitmap;
    GlyphOutline outline;
    if (pass.kind == Pass::kOutlines)
        setCurveMode(scaler, &error, pass.mode);
    for (uint32_t glyph = 0; glyph < count; glyph += stride) {
        if (pass.kind == Pass::kBitmaps) {
            for (int32_t ppem : kSizes) {
                // Cleared for each rendering, so that one glyph's failure isn't counted again for
                // the next. A failure doesn't stop the pass: its code becomes part of the
                // checksum.
                error = 0;
                renderGlyphBitmap(scaler, &error, glyph, upright(ppem), &bitmap);
                addBitmap(sum, error, bitmap);
            }
        } else if (pass.kind == Pass::kOutlines) {
            for (int32_t ppem : {12, 48}) {
                error = 0;
                renderGlyphOutline(scaler, &error, glyph, upright(ppem), &outline);
                addOutline(sum, error, outline);
            }
        } else {
            for (int32_t m : {GlyphScaler::kMono, GlyphScaler::kGrey, GlyphScaler::kLcd}) {
                error = 0;
                // The mode changes on a live scaler between renderings of the same glyph, so state
                // left over from the previous mode would alter the checksum.
                setRenderMode(scaler, &error, m);
                renderGlyphBitmap(scaler, &error, glyph, kTurned, &bitmap);
                addBitmap(sum, error, bitmap);
            }
        }
    }
    // The result buffers come from the output client given to the scaler at creation, and
    // destroying the scaler doesn't release them.
    output.free(&output, bitmap.pixels);
    output.free(&output, outline.words);
    destroyGlyphScaler(scaler);
    return sum.value();
}

struct ExpectedChecksum {
    // Must equal the face name, a space and the pass name exactly; the lookup compares the whole
    // text.
    const char* label;
    uint64_t checksum;
};

constexpr ExpectedChecksum kExpected[] = {
    {"FreeSans mono unhinted", 0xC46D289C35F87313ull},
    {"FreeSans mono hinted", 0x217EF295A485B2EDull},
    {"FreeSans mono darkened", 0xE13B7B7F1459FAFEull},
    {"FreeSans grey unhinted", 0x550896EADA627BE0ull},
    {"FreeSans grey hinted", 0xE998CF5823893683ull},
    {"FreeSans grey darkened", 0x4F48A5359CEBD9A1ull},
    {"FreeSans lcd unhinted", 0x186F1F5E4F6E2E0Aull},
    {"FreeSans lcd hinted", 0xE1B46B1BD1CC71BBull},
    {"FreeSans lcd darkened light filter", 0x7BD3F58FB8A9D73Dull},
    {"FreeSans outlines quadratic unhinted", 0x23444FE9CDDE7E7Full},
    {"FreeSans outlines cubic hinted", 0x300377BCC6E88EB9ull},
    {"FreeSans outlines lines darkened", 0xE2CFD10DA22FF47Dull},
    {"FreeSans turned unhinted", 0xAB191F464ABBEABDull},
    {"FreeSans turned darkened", 0x2ADA45C177DA94ABull},
    {"NotoSansCJKsc mono unhinted", 0xBD0F9C2A043C97B4ull},
    {"NotoSansCJKsc mono hinted", 0x4E47629F391F6D7Eull},
    {"NotoSansCJKsc mono darkened", 0xDDC40438CA0A237Bull},
    {"NotoSansCJKsc grey unhinted", 0x9FD2761D736B0246ull},
    {"NotoSansCJKsc grey hinted", 0x6399C6978682A3C3ull},
    {"NotoSansCJKsc grey darkened", 0xEA7DC1592A823F86ull},
    {"NotoSansCJKsc lcd unhinted", 0x67E06E8FA58A42E2ull},
    {"NotoSansCJKsc lcd hinted", 0xD9C3622701A25F04ull},
    {"NotoSansCJKsc lcd darkened light filter", 0xB1BB13F02D23FD1Bull},
    {"NotoSansCJKsc outlines quadratic unhinted", 0xEC321BF345099886ull},
    {"NotoSansCJKsc outlines cubic hinted", 0xC235D73C57C288FCull},
    {"NotoSansCJKsc outlines lines darkened", 0x04BBF3D2C8EE8661ull},
    {"NotoSansCJKsc turned unhinted", 0x47D1A1BB56219892ull},
    {"NotoSansCJKsc turned darkened", 0x633C5608CA55DC69ull},
    {"DejaVuSans mono unhinted", 0xFC546AAE53B1C762ull},
    {"DejaVuSans mono hinted", 0xE944BC6C74E2CB5Bull},
    {"DejaVuSans mono darkened", 0xE96CB575F8A4CD2Full},
    {"DejaVuSans grey unhinted", 0x2C366697A57563E6ull},
    {"DejaVuSans grey hinted", 0xE62A6D6BCA99D4B5ull},
    {"DejaVuSans grey darkened", 0x807E338D449641A4ull},
    {"DejaVuSans lcd unhinted", 0xA6EAF535DF8E5D39ull},
    {"DejaVuSans lcd hinted", 0xB4F9FD2E4BF3C5C0ull},
    {"DejaVuSans lcd darkened light filter", 0xE67C48240CC626D5ull},
    {"DejaVuSans outlines quadratic unhinted", 0x19A28677C2A5E28Aull},
    {"DejaVuSans outlines cubic hinted", 0xDC7745676526E550ull},
    {"DejaVuSans outlines lines darkened", 0xB8ACE33890D19EA6ull},
    {"DejaVuSans turned unhinted", 0xADFDC90E2CA1009Eull},
    {"DejaVuSans turned darkened", 0x631DBFF521914913ull},
    {"LiberationSans mono unhinted", 0xB6424004171B41FDull},
    {"LiberationSans mono hinted", 0xE6A9C7ED3FC9B1A7ull},
    {"LiberationSans mono darkened", 0x55DB1978B1774526ull},
    {"LiberationSans grey unhinted", 0xADDEC6D9E682D622ull},
    {"LiberationSans grey hinted", 0x5C3781026FBCC63Eull},
    {"LiberationSans grey darkened", 0x178A499CA78A0868ull},
    {"LiberationSans lcd unhinted", 0x04A878539B61F02Eull},
    {"LiberationSans lcd hinted", 0x331EB1085E44B578ull},
    {"LiberationSans lcd darkened light filter", 0xB364773744D4F941ull},
    {"LiberationSans outlines quadratic unhinted", 0x007CC27762073E81ull},
    {"LiberationSans outlines cubic hinted", 0x98647B092AA77A28ull},
    {"LiberationSans outlines lines darkened", 0x4DF325CFD8C814CFull},
    {"LiberationSans turned unhinted", 0xA4645C744A228576ull},
    {"LiberationSans turned darkened", 0x09068FB742395072ull},
};

// Returns 0 for an unknown label, so a new face or pass fails until its row is added.
uint64_t expectedFor(const std::string& label)
{
    for (const auto& row : kExpected)
        if (label == row.label)
            return row.checksum;
    return 0;
}

class WideGlyphChecksums : public ::testing::TestWithParam<Face> {};

TEST_P(WideGlyphChecksums, EveryPass)
{
    const Face& face = GetParam();
    // Opened once and shared by the passes; it outlives the scalers, which passChecksum destroys
    // before it returns.
    OpenedFont font(readFile(face.path), face.faceIndex);
    ASSERT_EQ(font.error, 0);
    for (const Pass& pass : kPasses) {
        const std::string label = std::string(face.name) + " " + pass.name;
        const uint64_t sum = passChecksum(font.font, pass);
        // The text takes 21 characters and the closing null: the prefix, 16 digits and the suffix.
        char text[32];
        std::snprintf(text, sizeof text, "0x%016" PRIX64 "ull", sum);
        // The message is a finished row for kExpected. As an expectation it lets the loop go on,
        // so one run lists each changed value of the face.
        EXPECT_EQ(sum, expectedFor(label)) << "{\"" << label << "\", " << text << "},";
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, WideGlyphChecksums, ::testing::ValuesIn(kFaces),
                         [](const ::testing::TestParamInfo<Face>& info) { return std::string(info.param.name); });

} // namespace wide_glyph_checksum_test
} // namespace fontengine
