/*
 * Draws the text device's output through the player's GPU interface and converts runs to text.
 * Device-font runs go to a GPU text object made on first use, which asks a short-lived GpuRun for
 * measurements, names and a white drawing of the text; embedded glyphs go out as meshes. A clip
 * pushed in embedded mode takes effect at once, while one in device-font mode is held until text
 * or a line uses it. popGpuClip must follow the drawing to undo either kind.
 */
#include <cstdint>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/TextEncodings.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/gpu/GpuDeviceText.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuPathSink.h"
#include "player/text/device/ArgbColorTransform.h"
#include "player/text/device/DeviceField.h"
#include "player/text/device/EChar.h"
#include "player/text/device/EDevice.h"
#include "player/text/device/GlyphMeshes.h"

namespace coreplayer {

namespace {

// Device-font outlines and rules lie on pixel edges; a one-pixel stroke
// covers whole pixels only from their centres.
constexpr float kPixelCentre = 0.5f;

GpuFill solidFill(uint32_t argb)
{
    GpuFill fill;
    fill.kind = GpuFill::kSolid;
    fill.argb = argb;
    return fill;
}

// Sets the matrix alone, leaving the rest of the transform as constructed.
RenderTransform transformOf(const MATRIX& matrix)
{
    RenderTransform transform;
    transform.matrix = matrix;
    return transform;
}

constexpr char16_t kReplacementCharacter = 0xfffd;

bool isLowSurrogate(char16_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

bool rotatesOrSkews(const MATRIX& m) { return MATRIX::getB(m) != 0 || MATRIX::getC(m) != 0; }

} // namespace

// What the GPU's device text asks of the run: measured, named and drawn by
// the platform's side of the device.
class EDevice::GpuRun final : public DeviceTextRun {
public:
    // Keeps a reference to the device and a pointer to the characters, so it must not outlive the
    // call it is made for. Ascent and descent are read once here, while the width is measured
    // again at each request.
    GpuRun(EDevice& device, const EChar* chars, int32_t count, int32_t swfVersion)
        : m_device(device), m_chars(chars), m_count(count), m_swfVersion(swfVersion)
    {
        int32_t halfExtent = 0;
        device.getFontMetrics(m_ascent, m_descent, halfExtent);
    }
    int32_t width() override { return int32_t(m_device.measureText(m_chars, m_count, m_swfVersion)); }
    int32_t ascent() override { return m_ascent; }
    int32_t descent() override { return m_descent; }
    std::string fontName() override { return m_device.m_format.font().nameForVersion(m_swfVersion); }
    int32_t fontSize() override { return m_device.fontSize(); }
    int32_t fontStyle() override
    {
        const uint32_t flags = m_device.m_format.styleFlags;
        // Bold is bit 2 and italic bit 1, so bold italic gives 3.
        return (flags & ECharFormat::kBold ? 2 : 0) | (flags & ECharFormat::kItalic ? 1 : 0);
    }
    std::u16string text() override { return runToUtf16(m_chars, m_count); }
    void drawWhite(CGBitmapSurface& surface, int32_t x, int32_t y) override
    {
        // Drawn in white because the run's real colour is handed to the GPU text separately, in
        // drawTextGpu.
        m_device.drawTextInto(surface, m_chars, m_count, kOpaqueWhite, m_swfVersion, x, y);
    }

private:
    static constexpr uint32_t kOpaqueWhite = 0xffffffff;

    EDevice& m_device;
    const EChar* m_chars;
    int32_t m_count;
    int32_t m_swfVersion;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
};

// The device owns the GPU text object; deleting null is fine if no run ever needed it.
EDevice::~EDevice() { delete m_gpuText; }

void EDevice::invalidateGpuText()
{
    if (m_gpuText)
        m_gpuText->invalidate();
}

// The renderer draws the colour as the field's colour transform leaves it.
void EDevice::drawTextGpu(GpuDrawing& gpu, const EChar* chars, int32_t count, uint32_t argb, int32_t x, int32_t y)
{
    CGBitmapSurface* scratch = drawSurface();
    if (!scratch || count <= 0)
        return;
    // Made once and kept for later runs. If it cannot be made, this run is not drawn and the next
    // one tries again.
    if (!m_gpuText)
        m_gpuText = gpu.createDeviceText(m_gpuText);
    if (!m_gpuText)
        return;
    GpuRun run(*this, chars, count, swfVersion());
    m_gpuText->drawRun(run, *scratch, x, y, applyToArgb(m_drawTransform, argb), m_pendingClip, m_deviceBounds);
}

// Null if there is no field, player or GPU drawing; callers take that as the sign to use the
// software paths.
GpuDrawing* EDevice::gpuDrawing() const
{
    CorePlayer* player = m_field ? m_field->corePlayer() : nullptr;
    return player ? player->gpu().drawing : nullptr;
}

MATRIX EDevice::gpuMatrix() const
{
    if (m_mode == kEmbeddedOutlines)
        return m_field->deviceMatrix();
    // Device-font coordinates are whole pixels, so they are only scaled up to antialiasing
    // samples: with factor 4, pixel 10 lands at 40.
    MATRIX scale;
    const int32_t factor = antialiasFactor();
    MATRIX::setScaleFixed(factor * MATRIX::kOne, factor * MATRIX::kOne, scale);
    return scale;
}

bool EDevice::fillRectangleGpu(GpuDrawing& gpu, float xmin, float ymin, float xmax, float ymax, uint32_t argb)
{
    // The fill must be accepted before its geometry is emitted; on false nothing has been emitted.
    if (!gpu.fillRectangle(solidFill(argb), transformOf(gpuMatrix()), nullptr))
        return false;
    gpu.emitRectangle(xmin, ymin, xmax, ymax);
    return true;
}

void EDevice::drawFrameGpu(GpuDrawing& gpu, const SRECT& rect, uint32_t borderArgb, uint32_t backgroundArgb,
                           bool hasBorder, bool hasBackground)
{
    // The background is shifted along with the border so that the two stay aligned.
    const float shift = m_mode == kDeviceFonts ? kPixelCentre : 0.0f;
    const float xmin = float(rect.xmin) + shift;
    const float ymin = float(rect.ymin) + shift;
    const float xmax = float(rect.xmax) + shift;
    const float ymax = float(rect.ymax) + shift;
    // The field's colour transform changes the colours; their alpha stays.
    const auto transformed = [this](uint32_t argb) {
        return (applyToArgb(m_drawTransform, argb) & 0x00ffffff) | (argb & 0xff000000);
    };
    if (hasBackground)
        fillRectangleGpu(gpu, xmin, ymin, xmax, ymax, transformed(backgroundArgb));
    if (hasBorder && gpu.beginStroke(solidFill(transformed(borderArgb)), 1.0f, transformOf(gpuMatrix())))
        gpu.emitFrame(xmin, ymin, xmax, ymax);
}

bool EDevice::drawGlyphGpu(GpuDrawing& gpu, const SCharacter& font, uint16_t glyph, const MATRIX& matrix, uint32_t argb)
{
    return drawGlyphMesh(gpu, m_field->displayList(), font, glyph, matrix, argb, m_drawTransform);
}

// Clips later drawing to the rectangle, given in the coordinates of the current mode. An empty
// rectangle sets no clip at all, rather than hiding everything.
void EDevice::pushGpuClip(const SRECT& rect)
{
    GpuDrawing* gpu = gpuDrawing();
    if (!gpu || rect.isEmpty())
        return;
    if (m_mode == kDeviceFonts) {
        m_pendingClip = rect;
        return;
    }
    if (m_mode != kEmbeddedOutlines)
        return;
    const MATRIX& matrix = m_field->deviceMatrix();
    // A scissor is an upright rectangle and cannot follow a turned field, so a mask is used if
    // masks are on. Otherwise the field is clipped to the transformed rectangle's upright bounds.
    if (rotatesOrSkews(matrix) && gpu->clipMasksOn()) {
        gpu->pushClipMask(rect, matrix);
        m_maskPushed = true;
        return;
    }
    SRECT device;
    MATRIX::transformRect(matrix, rect, device);
    const int32_t factor = antialiasFactor();
    // From antialiasing samples to the whole pixels a scissor takes: at factor 4, 40 to 403
    // becomes 10 to 100.
    const SRECT pixels{device.xmin / factor, device.xmax / factor, device.ymin / factor, device.ymax / factor};
    gpu->pushScissor(pixels);
    m_scissorSet = true;
}

// The two flags record what was really pushed, so only that is popped, and a call without a clip
// does no harm. This also undoes the scissor that drawLineGpu sets for a pending clip.
void EDevice::popGpuClip()
{
    GpuDrawing* gpu = gpuDrawing();
    if (gpu && m_maskPushed)
        gpu->popClipMask();
    if (gpu && m_scissorSet)
        gpu->popScissor();
    m_maskPushed = m_scissorSet = false;
    // A clip taken back clips no line drawn after it.
    m_pendingClip.setEmpty();
}

void EDevice::drawLineGpu(float width, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb)
{
    GpuDrawing* gpu = gpuDrawing();
    if (!gpu || m_mode == kIdle)
        return;
    float fx1 = float(x1), fy1 = float(y1), fx2 = float(x2), fy2 = float(y2);
    if (m_mode == kDeviceFonts) {
        // The first line under a pending clip turns it into a scissor; the flag keeps later lines
        // from pushing it again.
        if (!m_scissorSet && !m_pendingClip.isEmpty()) {
            gpu->pushScissor(m_pendingClip);
            m_scissorSet = true;
        }
        // An upright line moves sideways only, so its ends stay on pixel edges. At x = 10 a
        // one-pixel stroke would cover 9.5 to 10.5; at 10.5 it covers 10 to 11. Slanted lines are
        // left as they are.
        if (x1 == x2) {
            fx1 += kPixelCentre;
            fx2 += kPixelCentre;
        } else if (y1 == y2) {
            fy1 += kPixelCentre;
            fy2 += kPixelCentre;
        }
    }
    if (gpu->beginStroke(solidFill(argb), width, transformOf(gpuMatrix())))
        gpu->emitSegment(fx1, fy1, fx2, fy2);
}

// Before version 6 the codes are written as one or two bytes, and from version 6 on as UTF-8.
std::string EDevice::runToText(const EChar* chars, int32_t count)
{
    std::string text;
    if (swfVersion() < 6) {
        for (int32_t i = 0; i < count; ++i) {
            const uint16_t code = chars[i].code;
            // A two-byte code goes out high byte first: 0x82a0 becomes 0x82, 0xa0.
            if (code > 0xff)
                text.push_back(char(code >> 8));
            text.push_back(char(code & 0xff));
        }
        return text;
    }
    const std::u16string units = runToUtf16(chars, count);
    uint8_t sequence[4];
    for (size_t i = 0; i < units.size(); ++i) {
        // The encoder needs the following unit to join a surrogate pair; zero marks the end of the
        // run.
        const char16_t next = i + 1 < units.size() ? units[i + 1] : u'\0';
        // A low surrogate met here has no high one before it.
        const char16_t unit = isLowSurrogate(units[i]) ? kReplacementCharacter : units[i];
        const int32_t length = encodeUtf8Char(unit, next, sequence, sequence + sizeof sequence);
        text.append(reinterpret_cast<const char*>(sequence), size_t(length));
        // Four bytes took the low surrogate too.
        if (length == 4)
            ++i;
    }
    return text;
}

// One unit per character, so a surrogate pair takes two characters of the run. A negative count
// gives an empty string; the reserve guards against it because the cast would make it huge.
std::u16string EDevice::runToUtf16(const EChar* chars, int32_t count)
{
    std::u16string units;
    units.reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
        units.push_back(char16_t(chars[i].code));
    return units;
}

// An empty run counts as ASCII.
bool EDevice::runIsAscii(const EChar* chars, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (chars[i].code > 127)
            return false;
    }
    return true;
}

} // namespace coreplayer
