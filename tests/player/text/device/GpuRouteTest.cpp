// Rectangles, frames, clips and lines of a text device whose player draws
// with the GPU: what reaches the renderer, in which units, and what a clip
// takes back. The GL renderer's own pixels are judged in the GPU tests.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTransform.h"
#include "player/gpu/GpuDeviceText.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuPathSink.h"
#include "player/gpu/GpuResourceList.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/swf/TagTestSupport.h"
#include "player/text/device/DeviceField.h"
#include "player/text/device/EChar.h"
#include "player/text/device/ECharFormat.h"
#include "player/swf/ShapeParser.h"
#include "player/text/device/EDevice.h"
#include "tests/player/text/TextGpuJournal.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer::test {
namespace {

class GpuTextField final : public DeviceField {
public:
    // Outlines choose the route under test: true for embedded fonts in twips under the field's
    // matrix, false for device fonts in pixels.
    GpuTextField(CorePlayer* player, bool outlines) : m_player(player), m_outlines(outlines) {}
    bool usesOutlines() const override { return m_outlines; }
    int32_t contentSwfVersion() override { return version; }
    int32_t twipsToDevice(int32_t value, bool) override { return value; }
    ScriptPlayer* ownerMovie() const override { return movie; }
    CorePlayer* corePlayer() const override { return m_player; }
    const MATRIX& deviceMatrix() const override { return matrix; }
    SRECT recordBounds() const override { return SRECT{}; }
    DisplayList* displayList() const override { return nullptr; }
    bool ownerIsClipLayer() const override { return false; }

    // deviceMatrix() hands out a reference to this member, so a test may change it after the
    // device has been created.
    MATRIX matrix;
    int32_t version = 10;
    // Null unless a test sets it; the tests that draw glyphs of an embedded font set it before
    // they select the font.
    ScriptPlayer* movie = nullptr;

private:
    CorePlayer* m_player;
    bool m_outlines;
};

// Declared here because the tests use it ahead of its definition further down.
std::vector<EChar> runCells(const std::vector<uint16_t>& codes);

// A device of device fonts whose runs are 7 pixels a character, in the
// surface of its bracket when it has one.
class PixelDevice final : public EDevice {
public:
    // The calls are the renderer's own journal, so the device's entries and the renderer's fall
    // into one list in the order they happen. The list has to outlive the device.
    PixelDevice(DeviceField* field, std::vector<std::string>& calls) : EDevice(field), m_calls(calls) {}

    // While this is null the device has nowhere to draw its text, and a run on the GPU route must
    // leave no trace.
    CGBitmapSurface* surface = nullptr;

protected:
    void drawText(const EChar*, int32_t, uint32_t, int32_t, int32_t, int32_t) override
    {
        // An entry of this kind means that the run took the platform's route and not the GPU's.
        m_calls.push_back("software text");
    }
    void fillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void drawLine(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    double measureText(const EChar*, int32_t count, int32_t) override { return 7.0 * count; }
    void getFontMetrics(int32_t& ascent, int32_t& descent, int32_t& halfExtent) override
    {
        ascent = 11;
        descent = 3;
        halfExtent = 7;
    }
    CGBitmapSurface* drawSurface() const override { return surface; }
    // The address tells whether the drawer passed back the very surface that drawSurface() gave
    // it. The entry also keeps the count, the colour and the place.
    void drawTextInto(CGBitmapSurface& into, const EChar*, int32_t count, uint32_t argb, int32_t, int32_t x,
                      int32_t y) override
    {
        m_calls.push_back(std::string(&into == surface ? "into the surface " : "elsewhere ") + std::to_string(count) +
                          " in " + hexOf(argb) + " at " + std::to_string(x) + "," + std::to_string(y));
    }

private:
    std::vector<std::string>& m_calls;
};

class GpuRouteTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        // The journal takes the renderer's place in the player, so it can be installed only once
        // the base class has been set up.
        player->gpu().drawing = &gpu;
        factor = DisplayList::getAntialiasFactor(nullptr, player);
    }
    void TearDown() override
    {
        // The device goes first because it was created on the field. The journal is taken out of
        // the player before the base class tears down, since it is a member of this fixture and
        // not the player's to keep.
        device.reset();
        field.reset();
        player->gpu().drawing = nullptr;
        TagFixture::TearDown();
    }

    // A bracket open on a field of twips scaled by a half (outlines) or on
    // device pixels.
    EDevice& open(bool outlines)
    {
        field = std::make_unique<GpuTextField>(player, outlines);
        // A scale of a half keeps twips and device units apart: a result given in the wrong unit
        // is off by a factor of two.
        MATRIX::setScaleFixed(MATRIX::kOne / 2, MATRIX::kOne / 2, field->matrix);
        device.reset(EDevice::create(field.get()));
        device->begin();
        // Whatever begin() sent is dropped, so a test sees just the calls it makes itself.
        gpu.calls.clear();
        return *device;
    }
    std::string factorScale() const
    {
        // Written as the journal prints a matrix, so that it can be joined into an expected line.
        return std::to_string(factor) + " 0 0 " + std::to_string(factor);
    }

    // Declared before the device, and so destroyed after it.
    TextGpuJournal gpu;
    std::unique_ptr<GpuTextField> field;
    std::unique_ptr<EDevice> device;
    int32_t factor = 1;
};

// A DefineFont3 "B" whose 'A' is a bar advancing 41 twips at the default
// height and whose 'C' is a second glyph; no 'z'.
const char* const kTwoGlyphFont = "font 1 version 3 name \"B\" layout ascent 16384 descent 4096\n"
                                  "  glyph 65 advance 3499\n"
                                  "  move 0 -20480\n  fill1 1\n  to 2048 -20480\n  to 2048 0\n  to 0 0\n  to 0 -20480\n"
                                  "  glyph 67 advance 3499\n"
                                  "  move 0 -10240\n  fill1 1\n  to 2048 -10240\n  to 2048 0\n  to 0 0\n  to 0 -10240\n"
                                  "end\n";

// A DefineFont3 "F" whose one glyph, 'A', has its outline at offset 0xff00
// of a data block a few bytes long.
const char* const kGlyphOutsideTheData =
    "tag 75 hex:0100" "80" "01" "0146" "0100" "00ff" "0400" "41" "000000000000" "0010" "00" "0000";

TEST_F(GpuRouteTest, GlyphsAreTessellatedOnceAKeptOnTheFontAndDrawnAtThePen)
{
    // The movie is started before the bracket is opened, so that open() clears anything its start
    // may have recorded.
    ScriptPlayer* movie = startOn(hold(DisplayList::create(player)), std::string("movie version 10\n") + kTwoGlyphFont + "frame\n", false);
    EDevice& d = open(true);
    // The font is looked up by name through the field's movie, so this has to come before
    // selectFont().
    field->movie = movie;
    MATRIX::setIdentity(field->matrix, player);
    ECharFormat format;
    format.set("B", -240, 0, 0xff000000, 10);
    d.selectFont(format, 10);
    ColorTransform dim;
    dim.flags = 1;
    // The journal below shows the glyph's colour as it was passed, marked "transformed": the
    // transform travels beside the colour and is not worked into it.
    dim.alpha.multiplier = 128;
    d.setDrawColorTransform(dim);
    // 'A' comes twice to show the reuse of its mesh within a run, and 'z' has no glyph.
    const std::vector<EChar> cells = runCells({'A', 'z', 'C', 'A'});
    d.drawRun(cells.data(), nullptr, int32_t(cells.size()), 0xff112233, 100, 300);
    d.drawRun(cells.data(), nullptr, 1, 0xff445566, 500, 300);
    // Two tessellations and four glyphs. The check is an assertion because the lines below index
    // into the list.
    ASSERT_EQ(gpu.calls.size(), 6u) << ::testing::PrintToString(gpu.calls);
    // Only the beginning is compared, so the test does not depend on where the outline lies in the
    // font's data.
    EXPECT_EQ(gpu.calls[0].rfind("tessellate glyph at ", 0), 0u);
    EXPECT_EQ(gpu.calls[1], "glyph 1 ff112233 at 100,300 transformed");
    EXPECT_EQ(gpu.calls[2].rfind("tessellate glyph at ", 0), 0u);
    EXPECT_NE(gpu.calls[2], gpu.calls[0]) << "each glyph from its own outline";
    // The pen has moved by the advance of 'A' alone, 3499 * 240 / 20480 = 41, from 100 to 141; 'z'
    // moved nothing. The last 'A' follows at 141 + 41 = 182.
    EXPECT_EQ(gpu.calls[3], "glyph 2 ff112233 at 141,300 transformed");
    EXPECT_EQ(gpu.calls[4], "glyph 1 ff112233 at 182,300 transformed");
    EXPECT_EQ(gpu.calls[5], "glyph 1 ff445566 at 500,300 transformed") << "a later run reuses the font's mesh";
    // The flag would be up if reading either outline had run past the font's data.
    EXPECT_FALSE(player->life().aborting);
    d.endDraw();
}

TEST_F(GpuRouteTest, AGlyphOutlineOutsideTheDataAbortsWithoutAMesh)
{
    ScriptPlayer* movie = startOn(hold(DisplayList::create(player)),
                                  std::string("movie version 10\n") + kGlyphOutsideTheData + "\nframe\n", false);
    EDevice& d = open(true);
    field->movie = movie;
    ECharFormat format;
    format.set("F", -240, 0, 0xff000000, 10);
    d.selectFont(format, 10);
    // Cleared after the font is selected, so the flag seen below was raised by drawRun() when it
    // read the outline.
    player->setAborting(false);
    const std::vector<EChar> cells = runCells({'A'});
    d.drawRun(cells.data(), nullptr, 1, 0xff000000, 100, 300);
    EXPECT_TRUE(player->life().aborting);
    // The run stops before the renderer is asked for anything: there is neither a tessellation nor
    // a glyph.
    EXPECT_TRUE(gpu.calls.empty());
    d.endDraw();
}

TEST_F(GpuRouteTest, FramesAndRectanglesReachTheRendererInDeviceUnits)
{
    struct Case {
        const char* name;
        bool outlines;
        std::vector<std::string> frame;
    };
    // The background comes before the border, so that it does not paint over the line. For device
    // pixels both are moved by half a pixel, 100 to 100.5, and scaled by the antialiasing factor
    // in place of the field's matrix.
    const Case cases[] = {
        {"outlines under the field's matrix",
         true,
         {"fill ff00ff00 under 0.5 0 0 0.5", "rect 100,200 300,400", "stroke ff0000ff 1 under 0.5 0 0 0.5",
          "frame 100,200 300,400"}},
        {"device pixels at their centres under the factor",
         false,
         {"fill ff00ff00 under " + factorScale(), "rect 100.5,200.5 300.5,400.5",
          "stroke ff0000ff 1 under " + factorScale(), "frame 100.5,200.5 300.5,400.5"}},
    };
    for (const Case& c : cases) {
        EDevice& d = open(c.outlines);
        // The border's colour comes before the background's, and the two flags switch the border
        // and the background on.
        d.drawFrame(100, 200, 300, 400, 0xff0000ff, 0xff00ff00, true, true);
        EXPECT_EQ(gpu.calls, c.frame) << c.name;
        gpu.calls.clear();
        d.drawFrame(100, 200, 300, 400, 0xff0000ff, 0xff00ff00, false, false);
        EXPECT_TRUE(gpu.calls.empty()) << c.name << ": neither border nor background";
        // Unlike the frame above, a plain rectangle keeps its corners on whole numbers on both
        // routes.
        d.fillRectangle(1, 2, 3, 4, 0x80ff0000);
        ASSERT_EQ(gpu.calls.size(), 2u) << c.name;
        EXPECT_EQ(gpu.calls[1], "rect 1,2 3,4") << c.name << ": a rectangle is not moved";
        d.endDraw();
    }
}

TEST_F(GpuRouteTest, AFramesColoursTakeTheFieldsTransformButKeepTheirAlpha)
{
    EDevice& d = open(true);
    ColorTransform halfRed;
    halfRed.flags = 1;
    // 128 stands for a half: 0xff * 128 / 256 is 0x7f once the fraction is cut.
    halfRed.red.multiplier = 128;
    // With the alpha multiplier at 0, a frame that took the whole transform would vanish. The
    // alphas 0x40 and 0x80 must come through unchanged.
    halfRed.alpha.multiplier = 0;
    d.setDrawColorTransform(halfRed);
    d.drawFrame(0, 0, 10, 10, 0x80ff0000, 0x40ff00ff, true, true);
    ASSERT_EQ(gpu.calls.size(), 4u);
    // Entries 0 and 2 carry the colours; the ones after them carry the geometry.
    EXPECT_EQ(gpu.calls[0], "fill 407f00ff under 0.5 0 0 0.5");
    EXPECT_EQ(gpu.calls[2], "stroke 807f0000 1 under 0.5 0 0 0.5");
}

TEST_F(GpuRouteTest, AClipIsAScissorOrAMaskAndItsPopTakesItBack)
{
    MATRIX rotated;
    MATRIX::setRotation(rotated, 30.0f);
    struct Case {
        const char* name;
        bool rotate;
        bool masks;
        std::vector<std::string> calls;
    };
    // 100..300 twips at a half are 50..150 device units.
    const std::string scissor = "scissor " + std::to_string(50 / factor) + "," + std::to_string(100 / factor) + " " +
                                std::to_string(150 / factor) + "," + std::to_string(200 / factor);
    // The rectangle lists both x values before both y values, so 100, 300, 200, 400 is the corner
    // 100,200 and the corner 300,400. Halved, that is 50,100 and 150,200, and each is then divided
    // by the factor as an integer: a factor of 4 would give 12,25 and 37,50. The mask gets the
    // unscaled corners and the matrix beside them.
    const Case cases[] = {
        {"upright: the rectangle on the device over the factor", false, true, {scissor, "pop scissor"}},
        {"rotated with masks: a mask under the matrix", true, true,
         {"mask 100,200 300,400 under " + matrixOf(rotated), "pop mask"}},
    };
    for (const Case& c : cases) {
        EDevice& d = open(true);
        if (c.rotate)
            field->matrix = rotated;
        // Tells the journal whether to offer masks, which decides how a rotated clip is made.
        gpu.masks = c.masks;
        d.pushGpuClip(SRECT{100, 300, 200, 400});
        d.popGpuClip();
        // A pop without a clip must send nothing, or it would take away a scissor that somebody
        // else had pushed.
        d.popGpuClip();
        EXPECT_EQ(gpu.calls, c.calls) << c.name << " (a second pop takes nothing more)";
        d.endDraw();
    }
    EDevice& d = open(true);
    field->matrix = rotated;
    gpu.masks = false;
    d.pushGpuClip(SRECT{100, 300, 200, 400});
    ASSERT_EQ(gpu.calls.size(), 1u);
    // Only the kind of call is checked here: the bounds of the turned rectangle are left open.
    EXPECT_EQ(gpu.calls[0].rfind("scissor ", 0), 0u) << "rotated without masks clips to the bounds: " << gpu.calls[0];
    d.endDraw();
}

TEST_F(GpuRouteTest, DeviceFontLinesSetTheirClipOnceAndLieOnPixelCentres)
{
    EDevice& d = open(false);
    // On this route the clip is kept by the device and sent with the first line, so a clip under
    // which nothing is drawn costs the renderer nothing.
    d.pushGpuClip(SRECT{0, 50, 0, 20});
    EXPECT_TRUE(gpu.calls.empty()) << "the clip waits for a line";
    // An upright line is moved half a pixel in x, a level one half a pixel in y, and a slanted one
    // not at all.
    d.drawLineGpu(1.0f, 10, 0, 10, 20, 0xff000000);
    d.drawLineGpu(2.0f, 0, 15, 40, 15, 0xff000000);
    d.drawLineGpu(1.0f, 0, 0, 40, 20, 0xff000000);
    // The scissor stands once before the first line and is not repeated for the other two; its
    // corners are the clip's own pixels.
    const std::vector<std::string> lines{"scissor 0,0 50,20",
                                         "stroke ff000000 1 under " + factorScale(),
                                         "segment 10.5,0 10.5,20",
                                         "stroke ff000000 2 under " + factorScale(),
                                         "segment 0,15.5 40,15.5",
                                         "stroke ff000000 1 under " + factorScale(),
                                         "segment 0,0 40,20"};
    EXPECT_EQ(gpu.calls, lines);
    gpu.calls.clear();
    // The scissor was really sent, so the pop has to take it back, and the line after it must not
    // set it again.
    d.popGpuClip();
    d.drawLineGpu(1.0f, 10, 0, 10, 20, 0xff000000);
    const std::vector<std::string> afterPop{"pop scissor", "stroke ff000000 1 under " + factorScale(),
                                            "segment 10.5,0 10.5,20"};
    EXPECT_EQ(gpu.calls, afterPop) << "a popped clip clips no later line";
    d.endDraw();

    EDevice& outlines = open(true);
    // The same upright line keeps x = 10 here, and its width of 20 is in the field's units, to be
    // scaled by the matrix.
    outlines.drawLineGpu(20.0f, 10, 0, 10, 20, 0xffff0000);
    const std::vector<std::string> unmoved{"stroke ffff0000 20 under 0.5 0 0 0.5", "segment 10,0 10,20"};
    EXPECT_EQ(gpu.calls, unmoved) << "outline lines stay on the field's units";
    outlines.endDraw();
}

// Device-font runs go to one drawer the renderer made for the device, with
// the colour after the field's transform, the clip kept for the GPU and the
// field's bounds; the drawer asks the device to measure, name and draw the
// run in white. A drawer the renderer deleted is made again.
TEST_F(GpuRouteTest, DeviceFontRunsGoToTheDevicesDrawerOnItsSurface)
{
    // The bracket is opened by hand because open() would create the device through
    // EDevice::create(), and this test needs its own class.
    field = std::make_unique<GpuTextField>(player, false);
    auto pixels = std::make_unique<PixelDevice>(field.get(), gpu.calls);
    TVgc::SpinLock lock;
    HeapBitmapSurface scratch(lock, 8, 8, kPlatformPremultiplied32, kSurfaceCpuAddressable);
    pixels->begin();
    ECharFormat format;
    format.set("Sans", -240, ECharFormat::kBold, 0xff000000, 10);
    pixels->selectFont(format, 10);
    const std::vector<EChar> cells = runCells({'a', 'b', 'c'});
    // The device has no surface yet, so the run is dropped before a drawer is made.
    pixels->drawRun(cells.data(), nullptr, 3, 0xff102030, 5, 20);
    EXPECT_TRUE(gpu.calls.empty()) << "no surface, no drawing: " << ::testing::PrintToString(gpu.calls);

    pixels->surface = &scratch;
    ColorTransform moreRed;
    moreRed.flags = 1;
    // An offset adds to the channel: 0x10 + 16 is 0x20, which turns ff102030 into the ff202030
    // expected below.
    moreRed.red.offset = 16;
    pixels->setDrawColorTransform(moreRed);
    pixels->setDeviceBounds(SRECT{0, 300, 0, 100});
    // The clip gives no scissor of its own on this route; it shows up as part of each run.
    pixels->pushGpuClip(SRECT{2, 60, 4, 40});
    pixels->drawRun(cells.data(), nullptr, 3, 0xff102030, 5, 20);
    pixels->drawRun(cells.data(), nullptr, 2, 0xff102030, 9, 40);
    pixels->invalidateGpuText();
    // The middle of each expected run is the font's name, size and style and the ascent and
    // descent of PixelDevice, 11 and 3.
    const std::string drawn = "wide, Sans -240 style 2 11+3 at ";
    // One drawer serves both runs. The widths are 7 pixels a character, 21 for three and 14 for
    // two. The text goes into the surface in white at the drawer's own place, 1,2 both times,
    // while the colour and the pen's position travel with the run.
    const std::vector<std::string> runs{"drawer made",
                                        "run abc 21 " + drawn + "5,20 ff202030 clip 2,4 60,40 bounds 0,0 300,100",
                                        "into the surface 3 in ffffffff at 1,2",
                                        "run ab 14 " + drawn + "9,40 ff202030 clip 2,4 60,40 bounds 0,0 300,100",
                                        "into the surface 2 in ffffffff at 1,2",
                                        "invalidate"};
    EXPECT_EQ(gpu.calls, runs);

    // The renderer went first and deleted the drawer: the device makes another.
    gpu.calls.clear();
    // The device has to learn of this deletion; if it kept the old pointer, the next run would go
    // to a drawer that no longer exists.
    delete gpu.lastDrawer;
    pixels->drawRun(cells.data(), nullptr, 1, 0xff102030, 5, 20);
    const std::vector<std::string> again{"drawer gone", "drawer made",
                                         "run a 7 " + drawn + "5,20 ff202030 clip 2,4 60,40 bounds 0,0 300,100",
                                         "into the surface 1 in ffffffff at 1,2"};
    EXPECT_EQ(gpu.calls, again);
    gpu.calls.clear();
    // Without a renderer the run falls back to drawText(), even though a drawer and a surface are
    // still there.
    player->gpu().drawing = nullptr;
    pixels->drawRun(cells.data(), nullptr, 1, 0xff102030, 5, 20);
    EXPECT_EQ(gpu.calls, std::vector<std::string>{"software text"}) << "without the GPU the platform draws";
    player->gpu().drawing = &gpu;
    gpu.calls.clear();
    // Exactly one entry is expected, so the drawer is deleted once, and by the device.
    pixels.reset();
    EXPECT_EQ(gpu.calls, std::vector<std::string>{"drawer gone"}) << "the device deletes its drawer";
}

TEST_F(GpuRouteTest, OutsideABracketNothingReachesTheRenderer)
{
    field = std::make_unique<GpuTextField>(player, true);
    // begin() is left out on purpose: the three drawing calls below have to see for themselves
    // that no bracket is open.
    device.reset(EDevice::create(field.get()));
    device->drawFrame(0, 0, 10, 10, 0xff000000, 0xffffffff, true, true);
    device->fillRectangle(0, 0, 10, 10, 0xff000000);
    device->drawLineGpu(1.0f, 0, 0, 10, 0, 0xff000000);
    EXPECT_TRUE(gpu.calls.empty());
}

// The codes are plain numbers and not a string, so a test can pass halves of surrogate pairs that
// a literal could not hold.
std::vector<EChar> runCells(const std::vector<uint16_t>& codes)
{
    std::vector<EChar> cells;
    for (const uint16_t code : codes)
        cells.push_back({code, 0, 0});
    return cells;
}

std::string hexBytes(const std::string& bytes)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    for (const char byte : bytes) {
        // The cast comes before the shift because char may be signed: without it 0xe9 would be
        // negative and index outside the digits. As it is, it gives 'e' and '9'.
        out.push_back(kDigits[uint8_t(byte) >> 4]);
        out.push_back(kDigits[uint8_t(byte) & 0xf]);
    }
    return out;
}

TEST(RunTextTest, FromVersion6ARunIsUtf8AsNodeWritesIt)
{
    // A surrogate pair joins into one character of four bytes, d83d de00 to f09f9880. A half
    // without its partner, whether high, low or last in the run, becomes the replacement character
    // efbfbd, and the code after it is kept.
    struct Case {
        std::vector<uint16_t> codes;
        const char* utf8;
    };
    // From RunTextTable.js beside this file.
    const Case cases[] = {
        {{0x41, 0x62, 0x20, 0x7a}, "4162207a"},
        {{0xe9, 0x20ac, 0x3042}, "c3a9e282ace38182"},
        {{0xd83d, 0xde00, 0x21}, "f09f988021"},
        {{0xd83d, 0x41}, "efbfbd41"},
        {{0xde00, 0x41}, "efbfbd41"},
        {{0x41, 0xd83d}, "41efbfbd"},
        {{}, ""},
    };
    // The field has no player and no movie: turning a run into text needs nothing from it but the
    // content version, which is 10 by default.
    GpuTextField field(nullptr, false);
    std::unique_ptr<EDevice> device(EDevice::create(&field));
    for (const Case& c : cases) {
        const std::vector<EChar> cells = runCells(c.codes);
        EXPECT_EQ(hexBytes(device->runToText(cells.data(), int32_t(cells.size()))), c.utf8);
    }
}

TEST(RunTextTest, BeforeVersion6ACodePast255IsTwoBytesHighFirst)
{
    GpuTextField field(nullptr, false);
    field.version = 5;
    std::unique_ptr<EDevice> device(EDevice::create(&field));
    // The codes lie on both sides of the limit: 0xe9 stays one byte although it is not ASCII,
    // while 0x100 is the first to take two, 01 and 00. 0x82a0 becomes 82 a0.
    const std::vector<EChar> cells = runCells({0x41, 0x82a0, 0xe9, 0x100});
    EXPECT_EQ(hexBytes(device->runToText(cells.data(), int32_t(cells.size()))), "4182a0e90100");
}

TEST(RunTextTest, UnitsAndTheAsciiTest)
{
    struct Case {
        std::vector<uint16_t> codes;
        bool ascii;
    };
    // The limit lies between 0x7f and 0x80, and an empty run counts as ASCII.
    const Case cases[] = {{{}, true}, {{0x41, 0x7f}, true}, {{0x41, 0x80}, false}, {{0xd83d, 0xde00}, false}};
    for (const Case& c : cases) {
        const std::vector<EChar> cells = runCells(c.codes);
        const std::u16string units = EDevice::runToUtf16(cells.data(), int32_t(cells.size()));
        // The units come back one for one, surrogates included, with none joined or replaced as in
        // the UTF-8 text.
        EXPECT_EQ(std::vector<uint16_t>(units.begin(), units.end()), c.codes);
        EXPECT_EQ(units.c_str()[units.size()], u'\0');
        EXPECT_EQ(EDevice::runIsAscii(cells.data(), int32_t(cells.size())), c.ascii);
    }
}

} // namespace
} // namespace coreplayer::test
