// Device text: lines of English prose (the GPL's text of Debian's
// base-files) in 14 px "_sans", which the device's fonts give as Liberation
// Sans, drawn by the device into a 1024 × 768 ARGB surface, against cairo
// showing the same glyphs at the same pens with a FreeType face of the same
// file and size into a surface of the same size; both glyph caches warm.
// Goal: at most 1.5x cairo's time. Counter: glyphs per second. Beside them,
// a line of Latin and Japanese whose ideographs come from the language's
// fallback font, timed alone.

#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchPlayer.h"
#include "BenchSupport.h"
#include "platform/ios/text/CTDrawingContext.h"
#include "platform/ios/text/CTEDevice.h"
#include "platform/ios/text/DeviceFaceCache.h"
#include "platform/ios/text/DeviceFonts.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/text/device/DeviceField.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/device/EDevice.h"
#include "player/text/device/EChar.h"
#include "player/text/device/ECharFormat.h"

namespace {

using coreplayer::EChar;

// When this file can't be opened the stream reads as empty, proseLines returns no lines, and both
// prose cases end with SkipWithError instead of timing an empty frame.
constexpr const char* kProse = "/usr/share/common-licenses/GPL-3";
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int32_t kPixels = 14;
constexpr int32_t kLineHeight = 16;
// 768 / 16 gives 48 lines, so with kLineChars a full frame holds 48 * 150 = 7200 characters.
constexpr int32_t kLines = kHeight / kLineHeight;
constexpr size_t kLineChars = 150;
constexpr uint32_t kBlack = 0xff000000;

// Set in main before any case runs and deleted after the last one. DeviceFrame's constructor reads
// it, so no frame may be built at namespace scope.
coreplayer::CorePlayer* g_player = nullptr;
// Each HeapBitmapSurface here is built on this lock, so it has to outlive them; at namespace scope
// it does.
TVgc::SpinLock g_surfaceLock;

// A field in device fonts whose twips are pixels.
class ProseField final : public coreplayer::DeviceField {
public:
    bool usesOutlines() const override { return false; }
    int32_t contentSwfVersion() override { return 10; }
    int32_t twipsToDevice(int32_t value, bool) override { return value / 20; }
    coreplayer::ScriptPlayer* ownerMovie() const override { return nullptr; }
    coreplayer::CorePlayer* corePlayer() const override { return g_player; }
    const coreplayer::MATRIX& deviceMatrix() const override { return m_matrix; }
    coreplayer::SRECT recordBounds() const override { return {}; }
    coreplayer::DisplayList* displayList() const override { return nullptr; }
    bool ownerIsClipLayer() const override { return false; }
    int32_t fontBreakMode() override { return 1; }

private:
    coreplayer::MATRIX m_matrix;
};

// The prose's printable characters, its line ends as spaces, cut into the
// frame's lines.
std::vector<std::u16string> proseLines()
{
    std::ifstream file(kProse, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::u16string text;
    for (const char byte : bytes) {
        // The line end is tested first because 0x0a lies below the printable range and would
        // otherwise be dropped, joining two words. Tabs, carriage returns and bytes of 0x80 and up
        // are left out whether char is signed or not: they come out either negative or above 0x7e.
        if (byte == '\n')
            text += u' ';
        else if (byte >= 0x20 && byte < 0x7f)
            text += char16_t(byte);
    }
    std::vector<std::u16string> lines;
    // Takes whole lines only, so a tail shorter than 150 characters is dropped: 400 characters
    // give lines at 0 and 150, and none at 300 because 450 exceeds 400. Later text is ignored once
    // 48 lines are cut.
    for (size_t at = 0; lines.size() < size_t(kLines) && at + kLineChars <= text.size(); at += kLineChars)
        lines.push_back(text.substr(at, kLineChars));
    return lines;
}

std::vector<EChar> cellsOf(const std::u16string& text)
{
    std::vector<EChar> cells;
    // One cell per UTF-16 unit, with no joining of surrogate pairs. The counters use the length of
    // the text as the number of glyphs, which holds while the input stays within single units.
    for (const char16_t unit : text)
        cells.push_back({uint16_t(unit), 0, 0});
    return cells;
}

// Spaces count as glyphs here, as they do in the Cairo case, where each character also adds an
// entry to its glyph array; the two rates therefore count alike.
size_t glyphCount(const std::vector<std::u16string>& lines)
{
    size_t count = 0;
    for (const std::u16string& line : lines)
        count += line.size();
    return count;
}

// Takes the surface over and hands it back locked and filled; no unlock follows here. On a failed
// context or lock it returns null and the surface is destroyed, which DeviceFrame::ready reports.
std::unique_ptr<coreplayer::HeapBitmapSurface> cleared(std::unique_ptr<coreplayer::HeapBitmapSurface> surface)
{
    if (!surface->createContext() || !surface->lock(nullptr))
        return nullptr;
    int32_t rowBytes = 0;
    uint8_t* rows = coreplayer::PlatformBitmap::pixelAddress(*surface, coreplayer::SRECT{0, kWidth, 0, kHeight},
                                                             &rowBytes);
    // Every byte 0xff makes opaque white, alpha included. The fill uses the surface's own row
    // length, which may be more than kWidth * 4.
    std::memset(rows, 0xff, size_t(rowBytes) * size_t(kHeight));
    return surface;
}

// The device drawing every line of the frame in one drawing bracket.
class DeviceFrame {
public:
    // m_device is given the addresses of m_field and m_cache, so those two must stay declared
    // before it: they are then built first and destroyed last.
    DeviceFrame()
        : m_cache(g_player), m_device(&m_field, &m_cache),
          m_surface(cleared(std::make_unique<coreplayer::HeapBitmapSurface>(
              g_surfaceLock, kWidth, kHeight, coreplayer::kPlatformPremultiplied32,
              coreplayer::kSurfaceCpuAddressable)))
    {
        m_format.set("_sans", -kPixels, 0, coreplayer::ECharFormat::kOpaqueBlack, 10);
    }

    bool ready() const { return m_surface != nullptr; }

    // The context lives on the stack for one call and has to last until endDraw. Nothing is
    // cleared between calls, so repeated frames paint the same black glyphs over themselves.
    void draw(const std::vector<std::vector<EChar>>& lines)
    {
        vyr::CTDrawingContext context(m_surface.get(), nullptr);
        m_device.beginDraw(&context);
        m_device.selectFont(m_format, 10);
        // The first baseline is 16 - 3 = 13, and the 48th is 13 + 47 * 16 = 765, still inside the
        // 768 rows. The Cairo case starts from the same baseline and the same left pen of 2;
        // change them together.
        int32_t baseline = kLineHeight - 3;
        for (const std::vector<EChar>& line : lines) {
            m_device.drawRun(line.data(), nullptr, int32_t(line.size()), kBlack, 2, baseline);
            baseline += kLineHeight;
        }
        m_device.endDraw();
    }

    void setLanguage(const std::string& language) { m_device.setFallbackLanguage(language); }

private:
    ProseField m_field;
    vyr::DeviceFaceCache m_cache;
    vyr::CTEDevice m_device;
    coreplayer::ECharFormat m_format;
    std::unique_ptr<coreplayer::HeapBitmapSurface> m_surface;
};

void BM_DeviceText(benchmark::State& state)
{
    const std::vector<std::u16string> text = proseLines();
    std::vector<std::vector<EChar>> lines;
    for (const std::u16string& line : text)
        lines.push_back(cellsOf(line));
    DeviceFrame frame;
    if (!frame.ready() || lines.empty()) {
        state.SkipWithError("no surface or no prose");
        return;
    }
    // An untimed frame first, so that the loop measures drawing from filled glyph caches rather
    // than the first rasterising of each glyph.
    frame.draw(lines);
    for (auto _ : state)
        frame.draw(lines);
    // The library multiplies this per-frame count by the iterations and divides by the time: 7200
    // glyphs in a 2 ms frame would show as 3.6 million per second.
    state.counters["glyphs_per_s"] =
        benchmark::Counter(double(glyphCount(text)), benchmark::Counter::kIsIterationInvariantRate);
}

// Cairo's glyphs at the pens of the font's own advances, a line's pen after
// a space moved on to a whole pixel as the device moves it.
void BM_CairoText(benchmark::State& state)
{
    const std::vector<std::u16string> text = proseLines();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (text.empty() || FT_Init_FreeType(&library) != 0
        || FT_New_Face(library, VYR_BENCH_LIBERATION_SANS, 0, &face) != 0) {
        state.SkipWithError("no prose or no Liberation Sans");
        return;
    }
    // Has to precede the advances below, which FreeType scales to the face's current size. A width
    // of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, kPixels);
    std::vector<cairo_glyph_t> glyphs;
    double baseline = kLineHeight - 3;
    for (const std::u16string& line : text) {
        double width = 0;
        for (const char16_t unit : line) {
            const uint32_t glyph = FT_Get_Char_Index(face, unit);
            FT_Fixed advance = 0;
            FT_Get_Advance(face, glyph, FT_LOAD_NO_HINTING, &advance);
            // Scaled advances come in 16.16 fixed point, so 917504 is 14 pixels.
            const double pixels = double(advance) / 65536.0;
            glyphs.push_back({glyph, 2 + width, baseline});
            // For a space the advance is rounded, then the pen's end is rounded up: at width 20.3
            // with an advance of 3.9, ceil(4 + 20.3) = 25, so the step is 4.7 and the next word
            // starts on a whole pixel. Other characters keep their fractional advance.
            width += unit == u' ' ? std::ceil(std::round(pixels) + width) - width : pixels;
        }
        baseline += kLineHeight;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    cairo_set_font_face(cr, fontFace);
    cairo_set_font_size(cr, kPixels);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Fills cairo's glyph cache before the timing, as the first untimed frame does in the device
    // case.
    cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    for (auto _ : state) {
        cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        // Completes any drawing cairo has put off, so that its cost falls within the iteration
        // that asked for it.
        cairo_surface_flush(surface);
    }
    state.counters["glyphs_per_s"] =
        benchmark::Counter(double(glyphs.size()), benchmark::Counter::kIsIterationInvariantRate);
    // Cairo borrows the FreeType face without owning it, so the face is released after cairo's
    // objects, and the library after the face.
    cairo_destroy(cr);
    cairo_font_face_destroy(fontFace);
    cairo_surface_destroy(surface);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// One line of Latin around Japanese, the ideographs found in the Japanese
// fallback font at every drawing.
void BM_DeviceTextCjkFallbackLine(benchmark::State& state)
{
    // Five ideographs and one kana among Latin letters, all single UTF-16 units, so line.size() is
    // 40 cells.
    const std::u16string line = u"Latin text with \u65e5\u672c\u8a9e\u306e\u6587\u7ae0 between its words";
    const std::vector<std::vector<EChar>> lines = {cellsOf(line)};
    DeviceFrame frame;
    if (!frame.ready()) {
        state.SkipWithError("no surface");
        return;
    }
    // Set before the warming draw, so that this draw already goes through the Japanese fallback.
    // The frame is this case's own, and the language does not carry over to BM_DeviceText.
    frame.setLanguage("ja");
    frame.draw(lines);
    for (auto _ : state)
        frame.draw(lines);
    state.counters["glyphs_per_s"] =
        benchmark::Counter(double(line.size()), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        // The player comes first because every DeviceFrame hands it to its face cache.
        g_player = globals.createPlatformPlayer(collector.gc());
        vyr::installDeviceFonts();
        benchmark::RegisterBenchmark("BM_DeviceText", BM_DeviceText)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_CairoText", BM_CairoText)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_DeviceTextCjkFallbackLine", BM_DeviceTextCjkFallbackLine)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RunSpecifiedBenchmarks();
        // By now each case's DeviceFrame, a local, is gone. The factories are taken out before the
        // player is deleted, so none stays installed after it.
        coreplayer::EFont::installFactory(nullptr);
        coreplayer::EDevice::installFactory(nullptr);
        coreplayer::DrawingContext::installFactory(nullptr);
        delete g_player;
        return 0;
    });
}
