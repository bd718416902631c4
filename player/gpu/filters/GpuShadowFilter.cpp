/*
 * Draws shadows, glows and bevels by blurring the object's alpha and combining the result with the
 * object. The object is first copied to the scratch target, then reduced to its alpha, halved as
 * often as the blur plan asks, blurred horizontally and vertically, and composited with the copy.
 * passCount plans all this and stores offsets, margins and the pass total; the other hooks tell
 * their pass by its distance from that total, so they depend on it having run. setupCopy and
 * setupComposite also leave rectangles behind for the composite's coordinates and uniforms.
 */
#include "player/gpu/filters/GpuShadowFilter.h"

#include <algorithm>
#include <cmath>

#include "player/gpu/filters/GpuBlurFilter.h"
#include "player/gpu/filters/GpuFilterHost.h"
#include "player/gpu/renderer/GlProgramBase.h"
#include "player/gpu/renderer/GradientRampTexture.h"
#include "player/gpu/renderer/ShaderSourceBase.h"

namespace coreplayer {

namespace {

constexpr int32_t kMaxQuality = 15;
// Passes besides the halvings: copy, alpha, two separable, composite.
constexpr int32_t kFixedPasses = 5;
// The horizontal pass leaves this much of the border to its clear.
constexpr int32_t kHorizontalInset = 8;
// Units 0 and 1 hold the two textures of the composite pass.
constexpr int32_t kRampUnit = 2;
// Puts the tap count into the top four bits of the key, which leaves room for counts up to 15.
constexpr uint32_t kSeparableTapShift = 28;

// These start above the low eight bits, which hold the filter kind; keyBits then shifts kind and
// flags up together, clear of the pass's own key in the low half.
enum KeyFlag : uint32_t {
    kCompositeSourceBit = 256,
    kKnockoutBit = 512,
    kInnerBit = 1024,
    kTwoSidedBit = 2048,
    kOnTopBit = 4096,
};

// The composite formulas work on premultiplied colours. Half-transparent red, 0x80ff0000, becomes
// about (0.5, 0, 0, 0.5).
void premultipliedColour(uint32_t argb, float* out)
{
    const float a = float(argb >> 24) / 255.0f;
    out[0] = float((argb >> 16) & 0xff) / 255.0f * a;
    out[1] = float((argb >> 8) & 0xff) / 255.0f * a;
    out[2] = float(argb & 0xff) / 255.0f * a;
    out[3] = a;
}

SRECT inset(const SRECT& rect, int32_t by)
{
    return {rect.xmin + by, rect.xmax - by, rect.ymin + by, rect.ymax - by};
}

} // namespace

bool GpuShadowFilter::isGradient() const
{
    const int32_t kind = filterRecord().kind;
    return kind == FilterRecord::kGradientGlow || kind == FilterRecord::kGradientBevel;
}

// Kinds whose composite is governed by onTop instead of compositeSource, once the inner cases are
// dealt with. The gradient glow is among them, the plain glow is not.
bool GpuShadowFilter::bevelLike() const
{
    const int32_t kind = filterRecord().kind;
    return kind == FilterRecord::kBevel || kind == FilterRecord::kGradientGlow || kind == FilterRecord::kGradientBevel;
}

// An inner effect spreads inward from outside the object, so it blurs the inverted alpha. The
// inner gradient glow is the exception and keeps the plain one.
bool GpuShadowFilter::invertsAlpha() const
{
    return filterRecord().inner && filterRecord().kind != FilterRecord::kGradientGlow;
}

// Whatever record field changes the emitted GLSL must be in here, or the cache would hand out a
// program made for other settings. Strength and colours are uniforms and stay out.
uint32_t GpuShadowFilter::keyBits() const
{
    const FilterRecord& r = filterRecord();
    uint32_t bits = uint32_t(r.kind);
    if (r.compositeSource)
        bits |= kCompositeSourceBit;
    if (r.knockout)
        bits |= kKnockoutBit;
    if (r.inner)
        bits |= kInnerBit;
    if (r.twoSided)
        bits |= kTwoSidedBit;
    if (r.onTop)
        bits |= kOnTopBit;
    return bits << 16;
}

int32_t GpuShadowFilter::passCount(const SRECT& inputRect, const FilterRectF&)
{
    const FilterRecord& record = filterRecord();
    // Rounded to whole pixels: a distance of 4 at 45 degrees and scale 1 is 2.83 on each axis and
    // becomes 3.
    m_offsetX = std::floor(float(std::cos(record.angle) * double(scaleX()) * record.distance) + 0.5f);
    m_offsetY = std::floor(float(std::sin(record.angle) * double(scaleY()) * record.distance) + 0.5f);
    // Rows run the other way in this case, so the vertical offset changes sign to keep its
    // direction on screen.
    if (host().flipY())
        m_offsetY = -m_offsetY;
    m_inputWidth = inputRect.isEmpty() ? 0 : inputRect.xmax - inputRect.xmin;
    m_inputHeight = inputRect.isEmpty() ? 0 : inputRect.ymax - inputRect.ymin;
    // Nothing to filter; apply then draws no pass.
    if (m_inputWidth <= 0 || m_inputHeight <= 0) {
        m_passes = 0;
        return 0;
    }
    m_quality = std::clamp(record.quality, 0, kMaxQuality);
    m_x = GpuBlurPlan::planAxis(record.blurX, m_quality, scaleX(), m_inputWidth);
    m_y = GpuBlurPlan::planAxis(record.blurY, m_quality, scaleY(), m_inputHeight);
    m_stepsLeftX = m_x.steps;
    m_stepsLeftY = m_y.steps;
    computeMargins();
    // The axis with more halvings sets the count. Steps of 2 and 1 give 7 passes: copy, alpha, two
    // halvings, horizontal, vertical, composite.
    m_passes = std::max(m_x.steps, m_y.steps) + kFixedPasses;
    return m_passes;
}

void GpuShadowFilter::computeMargins()
{
    const float rx = std::ceil(m_x.radius);
    const float ry = std::ceil(m_y.radius);
    // The two-sided shader reads the blur at both plus and minus the offset, so the effect reaches
    // equally far on opposite sides.
    if (filterRecord().twoSided) {
        m_margins.left = m_margins.right = rx + std::fabs(m_offsetX);
        m_margins.top = m_margins.bottom = ry + std::fabs(m_offsetY);
        return;
    }
    // A side grows only when the moved blur sticks out there. With radius 4 and offset 3, left
    // gets 1 and right 7; with offset 10, left gets 0 and right 14.
    m_margins.left = m_offsetX - m_x.radius < 0.0f ? rx - m_offsetX : 0.0f;
    m_margins.top = m_offsetY - m_y.radius < 0.0f ? ry - m_offsetY : 0.0f;
    m_margins.right = m_offsetX + m_x.radius > 0.0f ? m_offsetX + rx : 0.0f;
    m_margins.bottom = m_offsetY + m_y.radius > 0.0f ? m_offsetY + ry : 0.0f;
}

void GpuShadowFilter::setBorderColour(GpuFilterPass& pass) const
{
    // Outside the object alpha is 0, which inverted is 1. A border cleared to 0 would then bleed a
    // false edge into the blur.
    const float fill = invertsAlpha() ? 1.0f : 0.0f;
    std::fill(pass.clearColor, pass.clearColor + 4, fill);
}

// The number of halvings varies, so the last three passes are counted back from the end and what
// lies between them and the alpha pass is downsampling.
void GpuShadowFilter::setupPass(int32_t index, const SRECT& currentRect, const SRECT& inputRect, GpuFilterPass& pass)
{
    if (index == 0) {
        setupCopy(inputRect, pass);
    } else if (index == 1) {
        setupAlpha(currentRect, pass);
    } else if (index < m_passes - 3) {
        pass.key = kDownsampleKey | keyBits();
        blurpasses::downsample(currentRect, m_stepsLeftX, m_stepsLeftY, pass);
        setBorderColour(pass);
    } else if (index == m_passes - 3) {
        // Leaves out keyBits: the blur code depends on the tap count alone, so filters of
        // different kinds, and both directions, can share a program.
        pass.key = kSeparableKey | uint32_t(m_x.taps) << kSeparableTapShift;
        blurpasses::sameRect(inset(currentRect, kHorizontalInset), pass);
        // sameRect was given the smaller rectangle. Putting the full one back keeps the target at
        // full size, lets the clear reach the outer strip, and hands the vertical pass the same
        // rectangle to start from.
        pass.destinationPixels = currentRect;
        pass.outer = currentRect;
        setBorderColour(pass);
    } else if (index == m_passes - 2) {
        pass.key = kSeparableKey | uint32_t(m_y.taps) << kSeparableTapShift;
        blurpasses::sameRect(currentRect, pass);
        setBorderColour(pass);
    } else {
        setupComposite(currentRect, pass);
    }
}

// The copy sits inside a transparent frame of one pixel, so that reading
// past it anywhere reads transparent black.
void GpuShadowFilter::setupCopy(const SRECT& inputRect, GpuFilterPass& pass)
{
    pass.key = kCopyKey | keyBits();
    // The scratch target is not touched by the swaps of the later passes, so the composite still
    // finds the copy there.
    pass.flags |= GpuFilterPass::kClear | GpuFilterPass::kClearBorder | GpuFilterPass::kToScratch;
    copyInput(inputRect, pass);
    pass.addBorder(1);
    // Where the object sits in the scratch target, frame excluded: (1, 1) to (width + 1, height +
    // 1).
    m_copied = pass.destination;
}

void GpuShadowFilter::setupAlpha(const SRECT& currentRect, GpuFilterPass& pass) const
{
    pass.key = kAlphaKey | keyBits();
    // Takes off the one-pixel frame that setupCopy added.
    const SRECT copy = inset(currentRect, 1);
    pass.source = {float(copy.xmin), float(copy.ymin), float(copy.xmax), float(copy.ymax)};
    pass.setDestination(0.0f, 0.0f, float(m_inputWidth), float(m_inputHeight));
    // No downsampling pass follows in this case, so the border that the blur needs, and that
    // setupComposite takes off again, is added here.
    if (m_x.steps == 0 && m_y.steps == 0) {
        pass.addBorder(GpuBlurPlan::kBorder);
        pass.flags |= GpuFilterPass::kClear | GpuFilterPass::kClearBorder;
    }
    setBorderColour(pass);
}

// The output spans the object and its margins; the copy is read one to one,
// the blur through its downsampling, each at the same object pixel.
void GpuShadowFilter::setupComposite(const SRECT& currentRect, GpuFilterPass& pass)
{
    pass.key = kCompositeKey | keyBits();
    pass.flags |= GpuFilterPass::kTwoTextures;
    pass.linear = true;
    // Kept for setCompositeUniforms, which limits the shadow's texture coordinates to this
    // rectangle.
    m_blurred = currentRect;
    const Margins& m = m_margins;
    pass.setDestination(0.0f, 0.0f, m.left + float(m_inputWidth) + m.right,
                        m.top + float(m_inputHeight) + m.bottom);
    // Where the margins reach beyond the copy, its transparent frame is what gets read.
    pass.secondSource = {m_copied.x0 - m.left, m_copied.y0 - m.top, m_copied.x1 + m.right, m_copied.y1 + m.bottom};
    const SRECT image = inset(currentRect, GpuBlurPlan::kBorder);
    // The blurred image is smaller by the scale, so margins shrink with it: 8 output pixels at
    // scale 4 are 2 pixels here.
    pass.source = {float(image.xmin) - m.left / m_x.scale, float(image.ymin) - m.top / m_y.scale,
                   float(image.xmax) + m.right / m_x.scale, float(image.ymax) + m.bottom / m_y.scale};
    // The output starts to the left of and above the object by its margins; the base class adds
    // this offset to the output rectangle.
    pass.outputOffsetX = -m.left;
    pass.outputOffsetY = -m.top;
}

// The copy and the downsampling passes add nothing and write the sampled colour as it is.
void GpuShadowFilter::emitFragment(int32_t index, ShaderSourceBase& builder)
{
    if (index == 1) {
        // The value goes into all four channels; the composite reads it back from red.
        builder.addBody(ShaderSourceBase::kFragment, invertsAlpha() ? "cur_color.rgba = vec4(1.0-cur_color.a);\n"
                                                                    : "cur_color = vec4(cur_color.a);\n");
    } else if (index == m_passes - 3) {
        GpuBlurPlan::emitSeparable(m_x.taps, builder);
    } else if (index == m_passes - 2) {
        GpuBlurPlan::emitSeparable(m_y.taps, builder);
    } else if (index == m_passes - 1) {
        emitComposite(builder);
    }
}

void GpuShadowFilter::emitComposite(ShaderSourceBase& builder) const
{
    const FilterRecord& r = filterRecord();
    builder.addDeclarations(ShaderSourceBase::kFragment,
                            "uniform float strength;\nuniform vec2 dropShadowOffset;\n"
                            "uniform vec2 minDropShadowBounds;\nuniform vec2 maxDropShadowBounds;\n");
    // The offset uniform is already negated: to move the shadow right, each pixel looks further
    // left in the blur. The clamp keeps the lookup inside the blurred rectangle.
    builder.addBody(ShaderSourceBase::kFragment,
                    "vec2 clampedPos =  v_texCoord1+dropShadowOffset;\n"
                    "clampedPos = clamp(clampedPos,minDropShadowBounds,maxDropShadowBounds);\n");
    if (isGradient()) {
        builder.addDeclarations(ShaderSourceBase::kFragment, "uniform sampler2D u_ramp;\n");
        builder.bindSampler(kRampUnit, "u_ramp");
    }
    // The difference of two opposite samples is signed: its sign tells the side of the edge, its
    // size how strong the effect is.
    if (r.twoSided) {
        builder.addBody(ShaderSourceBase::kFragment,
                        "vec4 dropShadow = texture2D(u_texture1, clampedPos );\n"
                        "clampedPos =  v_texCoord1-dropShadowOffset;\n"
                        "clampedPos = clamp(clampedPos,minDropShadowBounds,maxDropShadowBounds);\n"
                        "dropShadow -= texture2D(u_texture1, clampedPos );\n"
                        "dropShadow *= vec4(strength);\n");
        if (isGradient()) {
            // Maps -1 to 1 onto the ramp, with no difference at its centre. A difference of 0.5
            // reads the ramp at 0.75 for an inner effect and at 0.25 for an outer one.
            builder.addBody(ShaderSourceBase::kFragment, r.inner ? "vec2 UV = vec2(( dropShadow.x)*0.5 + 0.5,0.5);\n"
                                                                 : "vec2 UV = vec2((-dropShadow.x)*0.5 + 0.5,0.5);\n");
            builder.addBody(ShaderSourceBase::kFragment,
                            "UV.x = clamp(UV.x,0.0,1.0);\ndropShadow = texture2D(u_ramp,UV);\n");
        } else {
            // Outer effects turn the sign round, so one comparison below can choose the colour for
            // both.
            if (!r.inner)
                builder.addBody(ShaderSourceBase::kFragment, "dropShadow = -dropShadow;\n");
            builder.addDeclarations(ShaderSourceBase::kFragment, "uniform vec4 constColor0;\nuniform vec4 constColor1;\n");
            builder.addBody(ShaderSourceBase::kFragment,
                            "if( dropShadow.r > 0.0 )\n\tdropShadow = constColor0*min(1.0,dropShadow.r);\n"
                            "else\n\tdropShadow = constColor1*min(1.0,-dropShadow.r);\n");
        }
    } else {
        // One-sided effects need a single sample; strength may push it past 1, hence the cap
        // before it scales a colour or indexes the ramp.
        builder.addBody(ShaderSourceBase::kFragment,
                        "vec4 dropShadow = vec4(min(1.0,texture2D(u_texture1, clampedPos ).r * strength));\n");
        if (isGradient()) {
            builder.addBody(ShaderSourceBase::kFragment, "dropShadow = texture2D(u_ramp,vec2(dropShadow.x,0.5));\n");
        } else {
            builder.addDeclarations(ShaderSourceBase::kFragment, "uniform vec4 constColor0;\n");
            builder.addBody(ShaderSourceBase::kFragment, "dropShadow *= constColor0;\n");
        }
    }
    builder.addBody(ShaderSourceBase::kFragment, compositeLine());
}

// In these lines cur_color is the copied object and dropShadow the coloured effect, both
// premultiplied. The choice rests on the kind and on flags that keyBits includes. Inner cases come
// first, so an inner bevel never reaches the onTop tests.
const char* GpuShadowFilter::compositeLine() const
{
    const FilterRecord& r = filterRecord();
    if (r.knockout && r.inner)
        return "cur_color = dropShadow * vec4(cur_color.a);\n";
    if (r.inner) {
        // The object's colour is divided by its alpha, mixed with the effect and multiplied back,
        // so the object's alpha is unchanged. Red at alpha 0.5 is stored as 0.5, becomes 1.0,
        // drops to 0.75 under a black effect of alpha 0.25, and ends as 0.375. The zero test
        // replaces the result of dividing by alpha 0.
        return r.compositeSource ? "cur_color.rgb = cur_color.rgb * vec3(1.0/cur_color.a);\n"
                                   "if( cur_color.a == 0.0 ) cur_color.rgb = vec3(0.0);\n"
                                   "cur_color.rgb = cur_color.rgb*vec3(1.0-dropShadow.a) + dropShadow.rgb;\n"
                                   "cur_color.rgb *= vec3(cur_color.a);\n"
                                 : "cur_color = dropShadow * vec4(cur_color.a);\n";
    }
    if (r.knockout) {
        // On top, the effect is kept whole, even over the object; otherwise knockout keeps just
        // the part outside it.
        if (bevelLike() && r.onTop)
            return "cur_color = dropShadow;\n";
        return "cur_color = dropShadow * vec4(1.0-cur_color.a);\n";
    }
    if (bevelLike()) {
        // First form lays the effect over the object, the second puts it behind, visible where the
        // object is not opaque.
        return r.onTop ? "cur_color = cur_color*vec4(1.0-dropShadow.a) + dropShadow;\n"
                       : "cur_color = cur_color + dropShadow*vec4(1.0-cur_color.a);\n";
    }
    return r.compositeSource ? "cur_color = cur_color +dropShadow*vec4(1.0-cur_color.a);\n"
                             : "cur_color = dropShadow;\n";
}

void GpuShadowFilter::setUniforms(int32_t index, const GpuFilterPass&, GlProgramBase& program, float, float,
                                  float texelW, float texelH)
{
    if (index == m_passes - 3)
        GpuBlurPlan::setSeparableUniforms(m_x, m_quality, true, texelW, program);
    else if (index == m_passes - 2)
        GpuBlurPlan::setSeparableUniforms(m_y, m_quality, false, texelH, program);
    else if (index == m_passes - 1)
        setCompositeUniforms(program, texelW, texelH);
}

void GpuShadowFilter::setCompositeUniforms(GlProgramBase& program, float texelW, float texelH)
{
    const FilterRecord& r = filterRecord();
    // Converted to blurred pixels and then to texture units: an offset of 6 at scale 2 is 3 pixels
    // of the blurred texture.
    program.setFloat2("dropShadowOffset", -m_offsetX / m_x.scale * texelW, -m_offsetY / m_y.scale * texelH);
    program.setFloat2("minDropShadowBounds", float(m_blurred.xmin) * texelW, float(m_blurred.ymin) * texelH);
    program.setFloat2("maxDropShadowBounds", float(m_blurred.xmax) * texelW, float(m_blurred.ymax) * texelH);
    program.setFloat1("strength", float(r.strength) / 256.0f);
    if (isGradient()) {
        GradientRampRecord ramp;
        ramp.count = r.gradientCount;
        // Copies the record's whole arrays whatever the count, so the ramp's arrays must be at
        // least as long.
        std::copy(r.gradientRatios.begin(), r.gradientRatios.end(), ramp.ratios);
        std::copy(r.gradientColors.begin(), r.gradientColors.end(), ramp.colors);
        // No entries: one of transparent black at the end.
        if (ramp.count <= 0) {
            ramp.count = 1;
            ramp.ratios[0] = 255;
            ramp.colors[0] = 0;
        }
        // Remembered so that afterPass releases the unit only when a ramp was bound.
        m_rampBound = host().bindGradientRamp(ramp, kRampUnit);
        return;
    }
    // The lit side takes the first colour: a bevel's highlight, whose
    // shadow colour then colours the far side.
    float colour[4];
    premultipliedColour(r.twoSided ? r.highlightColor : r.color, colour);
    program.setVec4Array("constColor0", colour, 1);
    // constColor1 is declared by the two-sided shader alone.
    if (r.twoSided) {
        premultipliedColour(r.color, colour);
        program.setVec4Array("constColor1", colour, 1);
    }
}

void GpuShadowFilter::afterPass(int32_t index)
{
    if (index == m_passes - 1 && m_rampBound) {
        host().unbindTexture(kRampUnit);
        m_rampBound = false;
    }
}

} // namespace coreplayer
