/*
 * Shifts each pixel's lookup into the input by an amount read from two channels of a second
 * bitmap, the map. passCount prepares the record; setupPass then decides whether there is anything
 * to displace, picks the key and works out the margins and the map's placement. emitFragment and
 * setUniforms rely on that state, so setupPass has to run before them, and afterPass releases the
 * map's texture unit. When m_skip is set, no shader code or uniforms are added and the pass is a
 * plain copy of the input.
 */
#include "player/gpu/filters/GpuDisplacementMapFilter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "player/gpu/filters/GpuFilterHost.h"
#include "player/gpu/renderer/GlProgramBase.h"
#include "player/gpu/renderer/ShaderSourceBase.h"
#include "player/render/bitmap/BitmapDataCore.h"

namespace coreplayer {

namespace {

constexpr int32_t kMapUnit = 2;
// Each field from here is three bits wide, enough for the codes 0 to 4, so neighbouring fields
// cannot overlap.
constexpr uint32_t kChannelXShift = 19;
constexpr uint32_t kChannelYShift = 22;
constexpr uint32_t kModeShift = 25;
constexpr uint32_t kSwappedBit = 1u << 28;
// Modes past colour add no code of their own.
constexpr uint32_t kOtherMode = 4;

// The near edges count as inside and the far edges as outside. The text ends without a statement,
// so whatever is appended next becomes the body of the condition.
constexpr const char* kOutsideBounds =
    "if( disp.x>=u_imageBounds.z ||  disp.x<u_imageBounds.x ||    disp.y>=u_imageBounds.w ||  disp.y<u_imageBounds.y) \n";

uint32_t channelCode(char letter)
{
    switch (letter) {
    case 'r':
        return 1;
    case 'g':
        return 2;
    case 'b':
        return 3;
    case 'a':
        return 4;
    default:
        return 0;
    }
}

// The colour's channels times its alpha, the alpha kept.
uint32_t premultipliedColour(uint32_t argb)
{
    // Adding 127 before dividing by 255 rounds to the nearest level: 0x80FF0000 becomes
    // 0x80800000.
    const uint32_t a = argb >> 24;
    auto scaled = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | scaled((argb >> 16) & 0xff) << 16 | scaled((argb >> 8) & 0xff) << 8 | scaled(argb & 0xff);
}

// A map value of 0.5 means no shift, and the extremes shift by half the scale: with a scale worth
// 20 pixels, 1.0 moves the lookup by +10 and 0.0 by -10. A letter of 0 leaves the axis where it
// is.
std::string displacementLine(char axis, char letter)
{
    const std::string a(1, axis);
    if (letter == 0)
        return "disp." + a + " = v_texCoord." + a + ";\n";
    return "disp." + a + " = v_texCoord." + a + " + ((rawdisp." + std::string(1, letter) + "-0.5) * scale." + a +
           ");\n";
}

} // namespace

// With m_swapped set, red and blue trade places in the map's texture, so the letters trade too. An
// unknown component gives 0, which turns displacement off for that axis.
char GpuDisplacementMapFilter::channelLetter(int32_t component) const
{
    switch (component) {
    case FilterRecord::kRed:
        return m_swapped ? 'b' : 'r';
    case FilterRecord::kGreen:
        return 'g';
    case FilterRecord::kBlue:
        return m_swapped ? 'r' : 'b';
    case FilterRecord::kAlpha:
        return 'a';
    default:
        return 0;
    }
}

int32_t GpuDisplacementMapFilter::passCount(const SRECT&, const FilterRectF&)
{
    FilterRecord& record = filterRecord();
    record.premultipliedColor = premultipliedColour(record.color);
    scanDisplacementMap(record);
    return 1;
}

uint32_t GpuDisplacementMapFilter::passKey() const
{
    // Every skipped pass emits the same empty code, so the component and mode bits are left out of
    // the key.
    if (m_skip)
        return kPassKey;
    const FilterRecord& record = filterRecord();
    const uint32_t mode = record.mode >= FilterRecord::kWrap && record.mode <= FilterRecord::kColor
                              ? uint32_t(record.mode)
                              : kOtherMode;
    uint32_t key = kPassKey | channelCode(channelLetter(record.componentX)) << kChannelXShift |
                   channelCode(channelLetter(record.componentY)) << kChannelYShift | mode << kModeShift;
    if (m_swapped)
        key |= kSwappedBit;
    return key;
}

void GpuDisplacementMapFilter::setupPass(int32_t, const SRECT&, const SRECT& inputRect, GpuFilterPass& pass)
{
    const FilterRecord& record = filterRecord();
    BitmapDataCore* map = record.map;
    // m_swapped comes first because channelLetter reads it, and both flags must be set before
    // passKey is called.
    m_swapped = map && host().displacementMapSwapped(*map);
    m_skip = !map || (channelLetter(record.componentX) == 0 && channelLetter(record.componentY) == 0);
    pass.key = passKey();
    pass.linear = true;
    copyInput(inputRect, pass);
    // Cleared on every setup, so margins from an earlier colour-mode run cannot leak into a mode
    // that does not grow the image.
    m_marginX = 0.0f;
    m_marginY = 0.0f;
    if (m_skip)
        return;
    if (record.mode == FilterRecord::kColor) {
        // A scale of 40 with a largest displacement of 128 gives 40 * 128 / 256 = 20 pixels. The
        // absolute value is for negative scales, which would otherwise shrink the rectangle.
        m_marginX = std::fabs(std::trunc(record.scaleX * scaleX() * float(record.maxDisplacementX) / 256.0f));
        m_marginY = std::fabs(std::trunc(record.scaleY * scaleY() * float(record.maxDisplacementY) / 256.0f));
        pass.source = {pass.source.x0 - m_marginX, pass.source.y0 - m_marginY, pass.source.x1 + m_marginX,
                       pass.source.y1 + m_marginY};
        // The destination gains the margin on both sides and the output moves back by one margin,
        // so the object stays in place.
        pass.setDestination(0.0f, 0.0f, pass.destination.x1 + 2.0f * m_marginX,
                            pass.destination.y1 + 2.0f * m_marginY);
        pass.outputOffsetX = -m_marginX;
        pass.outputOffsetY = -m_marginY;
    }
    map->syncToPlatformBitmap();
    setMapMatrix(inputRect, pass);
}

// The map's pixel (0, 0) sits at the map point of the object, in filter
// units; a target storing its rows bottom-up meets the map's rows from its
// far end.
void GpuDisplacementMapFilter::setMapMatrix(const SRECT& inputRect, const GpuFilterPass& pass)
{
    const FilterRecord& record = filterRecord();
    const float mapW = float(record.map->width()) * scaleX();
    const float mapH = float(record.map->height()) * scaleY();
    m_sourceWidth = pass.source.width();
    m_sourceHeight = pass.source.height();
    // The matrix sends a position p to p * scale + translate. With a source 140 wide including
    // margins of 20, a map 50 wide and a map point of 10, that is 2.8p - 0.6, which reaches 0 at
    // pixel 30, the margin plus the map point.
    m_mapScaleX = m_sourceWidth / mapW;
    m_mapScaleY = m_sourceHeight / mapH;
    m_mapTranslateX = -(m_marginX + float(record.mapPointX) * scaleX()) / mapW;
    m_mapTranslateY = -(m_marginY + float(record.mapPointY) * scaleY()) / mapH;
    if (host().flipY()) {
        const float inputHeight = float(inputRect.ymax - inputRect.ymin);
        m_mapScaleY = -m_mapScaleY;
        // Measured from the object's far end: height 100, no margin, map height 50 and map point
        // 10 give 1.8 - 2p, which is 0 at p = 0.9.
        m_mapTranslateY = (m_marginY + inputHeight - float(record.mapPointY) * scaleY()) / mapH;
    }
}

void GpuDisplacementMapFilter::emitFragment(int32_t, ShaderSourceBase& builder)
{
    if (m_skip)
        return;
    const FilterRecord& record = filterRecord();
    builder.addDeclarations(ShaderSourceBase::kVertex, "varying vec2 v_texCoord2;\nuniform mat4 u_textureMatrix2;\n");
    builder.addBody(ShaderSourceBase::kVertex, "v_texCoord2 = (u_textureMatrix2 * vec4(a_position,0.0,1.0) ).xy;\n");
    builder.addDeclarations(ShaderSourceBase::kFragment,
                            "varying vec2 v_texCoord2;\nuniform sampler2D u_displacement;\nuniform vec4 u_imageBounds;\n"
                            "uniform vec4 u_boundsScale;\nuniform vec2 u_scale;\n");
    builder.bindSampler(kMapUnit, "u_displacement");
    // Outside the map the scale drops to zero, so those pixels keep their own position. This has
    // to come before the displacement lines that use scale.
    std::string body = "vec4 rawdisp = texture2D(u_displacement,v_texCoord2);\nvec2 disp;\nvec2 scale = u_scale;\n"
                       "if( v_texCoord2.x>=1.0 ||  v_texCoord2.x<=0.0 || v_texCoord2.y>=1.0 ||  v_texCoord2.y<=0.0) \n"
                       "  scale=vec2(0.0,0.0);\n";
    body += displacementLine('x', channelLetter(record.componentX));
    body += displacementLine('y', channelLetter(record.componentY));
    switch (record.mode) {
    case FilterRecord::kWrap:
        // Wrapped back inside the bounds, wherever they start.
        body += "disp.xy = disp.xy-u_imageBounds.xy;\ndisp.xy *= u_boundsScale.xy;\ndisp.xy = disp.xy-floor(disp.xy);\n"
                "disp.xy = disp.xy*u_boundsScale.zw ;\ndisp.xy = disp.xy+u_imageBounds.xy;\n"
                "cur_color = texture2D(u_texture,disp.xy);\n";
        break;
    case FilterRecord::kClamp:
        body += "disp.xy = clamp(disp.xy,u_imageBounds.xy,u_imageBounds.zw);\ncur_color = texture2D(u_texture,disp.xy);\n";
        break;
    case FilterRecord::kIgnore:
        // Only the position is conditional; the lookup after it runs for every pixel.
        body += std::string(kOutsideBounds) + "  disp.xy=v_texCoord.xy;\ncur_color = texture2D(u_texture,disp.xy);\n";
        break;
    case FilterRecord::kColor:
        builder.addDeclarations(ShaderSourceBase::kFragment, "uniform vec4 u_constColor;\n");
        body += "cur_color = texture2D(u_texture,disp.xy);\n" + std::string(kOutsideBounds) + "  cur_color=u_constColor;\n";
        break;
    // Other modes compute disp but leave cur_color as it was.
    default:
        break;
    }
    builder.addBody(ShaderSourceBase::kFragment, body.c_str());
}

void GpuDisplacementMapFilter::setUniforms(int32_t, const GpuFilterPass& pass, GlProgramBase& program, float, float,
                                           float texelW, float texelH)
{
    if (m_skip)
        return;
    const FilterRecord& record = filterRecord();
    // Remembered so that afterPass unbinds only what was bound.
    m_mapBound = host().bindDisplacementMap(*record.map, kMapUnit);
    float matrix[16] = {};
    matrix[0] = m_mapScaleX;
    matrix[5] = m_mapScaleY;
    matrix[10] = 1.0f;
    // The translation sits in elements 12 and 13, as the matrix is stored by columns.
    matrix[12] = m_mapTranslateX;
    matrix[13] = m_mapTranslateY;
    matrix[15] = 1.0f;
    program.setMatrices4("u_textureMatrix2", matrix, 1);
    const float flip = host().flipY() ? -1.0f : 1.0f;
    const float scaleX = std::clamp(record.scaleX, -FilterRecord::kMaxDisplacementScale,
                                    FilterRecord::kMaxDisplacementScale);
    const float scaleY = std::clamp(record.scaleY, -FilterRecord::kMaxDisplacementScale,
                                    FilterRecord::kMaxDisplacementScale);
    // The scale goes from filter units to device pixels and then to texture coordinates. The
    // locals hide the methods of the same name, hence this->.
    program.setFloat2("u_scale", scaleX * this->scaleX() * texelW, flip * scaleY * this->scaleY() * texelH);
    if (record.mode == FilterRecord::kColor) {
        const uint32_t c = record.premultipliedColor;
        const float colour[4] = {float((c >> 16) & 0xff) / 255.0f, float((c >> 8) & 0xff) / 255.0f,
                                 float(c & 0xff) / 255.0f, float(c >> 24) / 255.0f};
        program.setVec4Array("u_constColor", colour, 1);
    }
    // Taking the margins off again leaves the bounds of the object itself, so the colour mode
    // paints the added ring as outside.
    const float x0 = (pass.source.x0 + m_marginX) * texelW;
    const float y0 = (pass.source.y0 + m_marginY) * texelH;
    const float x1 = (pass.source.x1 - m_marginX) * texelW;
    const float y1 = (pass.source.y1 - m_marginY) * texelH;
    const float bounds[4] = {x0, y0, x1, y1};
    program.setVec4Array("u_imageBounds", bounds, 1);
    if (record.mode == FilterRecord::kWrap) {
        const float w = x1 - x0;
        const float h = y1 - y0;
        // The shader multiplies by the reciprocals, takes the fraction and multiplies by the
        // sizes. With bounds 0.25 to 0.75, a lookup at 0.8 becomes 1.1, then 0.1, and lands at
        // 0.3. An empty extent gets 0 instead of a division by zero.
        const float boundsScale[4] = {w > 0.0f ? 1.0f / w : 0.0f, h > 0.0f ? 1.0f / h : 0.0f, w, h};
        program.setVec4Array("u_boundsScale", boundsScale, 1);
    }
}

void GpuDisplacementMapFilter::afterPass(int32_t)
{
    if (m_mapBound) {
        host().unbindTexture(kMapUnit);
        m_mapBound = false;
    }
}

} // namespace coreplayer
