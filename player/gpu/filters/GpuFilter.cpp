/*
 * Runs a filter as a chain of textured quads: apply asks the kind for a pass count, then has it
 * fill in a GpuFilterPass for each pass, finds or builds the program, and draws. The texture and
 * pixel rectangle a pass leaves behind become the input of the next one, carried in a Drawn value.
 * Passes before the last go into the host's filter targets; the last may go straight into the
 * drawing target, under the context's colour transform and blend. The kind's hooks run in a fixed
 * order: passCount, setupPass, emitFragment when a program has to be built, setUniforms,
 * afterPass.
 */
#include "player/gpu/filters/GpuFilter.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "player/gpu/filters/GpuFilterHost.h"
#include "player/gpu/renderer/GpuDrawState.h"
#include "player/gpu/renderer/OffscreenTarget.h"
#include "player/gpu/renderer/ProgramGenerator.h"
#include "player/gpu/renderer/RenderLayer.h"
#include "player/gpu/renderer/ShaderSourceBase.h"
#include "player/render/bitmap/GpuTexture.h"

namespace coreplayer {

namespace {

// Attribute arrays past the quad's that an earlier draw may have left on.
constexpr GLuint kOtherAttributes = 8;

constexpr const char* kVertexHead =
    "precision mediump float;\nattribute vec2 a_position;\nuniform vec4 u_viewTransform;\nuniform mat4 u_modelMatrix;\n";
// Uses object_pos, which the stage body added before it must declare. The view transform takes
// target pixels to clip space: on a target 200 wide, x = 50 gives 50 * 2/200 - 1 = -0.5.
constexpr const char* kVertexTail = "vec4 world_pos = u_modelMatrix * object_pos;\n"
                                    "gl_Position = vec4(vec3(u_viewTransform.xy * world_pos.xy + "
                                    "u_viewTransform.zw,world_pos.z),1.0);\n";

// Column-major: the unit square onto (x0, y0, x1, y1) scaled by (sx, sy).
void unitSquareOnto(const FilterRectF& rect, float sx, float sy, float* matrix)
{
    // Corner 0 lands on x0 * sx and corner 1 on (width + x0) * sx, which is x1 * sx. With x from
    // 10 to 110 and sx = 1/200 the quad spans 0.05 to 0.55.
    std::fill(matrix, matrix + 16, 0.0f);
    matrix[0] = rect.width() * sx;
    matrix[5] = rect.height() * sy;
    matrix[10] = 1.0f;
    matrix[12] = rect.x0 * sx;
    matrix[13] = rect.y0 * sy;
    matrix[15] = 1.0f;
}

// Serves both ends of a pass: with scale 1 it places the quad in target pixels, with the texel
// size as scale it turns a source rectangle in pixels into texture coordinates.
void setUnitSquareOnto(GlProgramBase& program, const char* name, const FilterRectF& rect, float sx, float sy)
{
    float matrix[16];
    unitSquareOnto(rect, sx, sy, matrix);
    program.setMatrices4(name, matrix, 1);
}

// Picks the shader variant. The alpha-only test has to be the one setFilterTransformUniforms uses,
// or the uniforms set would not be those the program declares.
uint8_t transformKind(const GpuDrawState* context)
{
    if (!context || !context->hasColorTransform())
        return FilterProgramCache::kNoTransform;
    return isAlphaOnlyTransform(context->colorTransform) ? FilterProgramCache::kAlphaTransform
                                                         : FilterProgramCache::kFullTransform;
}

// Declares cur_color as the sampled input; the kind's fragment code then changes that variable,
// and buildProgram writes it out at the end.
void addOneTextureStages(ShaderSourceBase& builder)
{
    builder.addDeclarations(ShaderSourceBase::kVertex, "varying vec2 v_texCoord;\nuniform mat4 u_textureMatrix1;\n");
    builder.addBody(ShaderSourceBase::kVertex,
                    "vec4 object_pos = vec4(a_position,0.0,1.0);\n"
                    "v_texCoord = (u_textureMatrix1 * vec4(a_position,0.0,1.0) ).xy;\n");
    builder.addBody(ShaderSourceBase::kVertex, kVertexTail);
    builder.addDeclarations(ShaderSourceBase::kFragment,
                            "precision mediump float;\nvarying vec2 v_texCoord;\nuniform sampler2D u_texture;\n");
    builder.bindSampler(0, "u_texture");
    builder.addBody(ShaderSourceBase::kFragment, "vec4 cur_color = texture2D(u_texture, v_texCoord );\n");
}

// Unit 0 is the scratch copy and unit 1 the pass input, the order bindInputs follows. cur_color
// starts as the scratch texel; sampling u_texture1 is left to the kind. The pass input goes
// through u_textureMatrix1 here as in the one-texture form, so drawPass can set that matrix
// without asking which form it has.
void addTwoTextureStages(ShaderSourceBase& builder)
{
    builder.addDeclarations(ShaderSourceBase::kVertex, "varying vec2 v_texCoord0;\nvarying vec2 v_texCoord1;\n"
                                                       "uniform mat4 u_textureMatrix0;\nuniform mat4 u_textureMatrix1;\n");
    builder.addBody(ShaderSourceBase::kVertex,
                    "vec4 object_pos = vec4(a_position,0.0,1.0);\n"
                    "v_texCoord0 = (u_textureMatrix0 * vec4(a_position,0.0,1.0) ).xy;\n"
                    "v_texCoord1 = (u_textureMatrix1 * vec4(a_position,0.0,1.0) ).xy;\n");
    builder.addBody(ShaderSourceBase::kVertex, kVertexTail);
    builder.addDeclarations(ShaderSourceBase::kFragment,
                            "precision mediump float;\nvarying vec2 v_texCoord0;\nvarying vec2 v_texCoord1;\n"
                            "uniform sampler2D u_texture0;\nuniform sampler2D u_texture1;\n");
    builder.bindSampler(0, "u_texture0");
    builder.bindSampler(1, "u_texture1");
    builder.addBody(ShaderSourceBase::kFragment, "vec4 cur_color = texture2D(u_texture0, v_texCoord0 );\n");
}

void clearPixels(const host::GlApi& gl, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    // An empty or inverted strip is normal when the inner rectangle meets the outer one, and
    // glScissor rejects negative sizes. The caller has enabled the scissor test and set the clear
    // colour.
    if (x1 <= x0 || y1 <= y0)
        return;
    gl.glScissor(x0, y0, x1 - x0, y1 - y0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace

// Needs the program to be current already. Multipliers are in 256ths, so 256 leaves a channel
// alone and 128 halves it; an offset of 64 adds 0.25.
void setFilterTransformUniforms(GlProgramBase& program, const GpuDrawState& context)
{
    const ColorTransform& transform = context.colorTransform;
    if (isAlphaOnlyTransform(transform)) {
        program.setFloat1("u_alpha_scale", float(transform.alpha.multiplier) / 256.0f);
        return;
    }
    const ColorTransform::Pair* pairs[4] = {&transform.red, &transform.green, &transform.blue, &transform.alpha};
    float scale[4];
    float bias[4];
    for (int32_t i = 0; i < 4; ++i) {
        scale[i] = float(pairs[i]->multiplier) / 256.0f;
        bias[i] = float(pairs[i]->offset) / 256.0f;
    }
    program.setVec4Array("u_ct_scale", scale, 1);
    program.setVec4Array("u_ct_bias", bias, 1);
}

void GpuFilter::copyInput(const SRECT& inputRect, GpuFilterPass& pass)
{
    pass.source = {float(inputRect.xmin), float(inputRect.ymin), float(inputRect.xmax), float(inputRect.ymax)};
    pass.setDestination(0.0f, 0.0f, float(inputRect.xmax - inputRect.xmin), float(inputRect.ymax - inputRect.ymin));
}

// False means that a filter target could not be had or bound; a pass count of 0 is a success that
// leaves both rectangles as they were.
bool GpuFilter::apply(GPUTextureSource& input, bool drawFinalToCurrentTarget, SRECT& inputRect,
                      FilterRectF& outputRect, const GpuDrawState* context, float scaleX, float scaleY)
{
    // Stored before passCount, since kinds read the scale while planning their passes.
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    const SRECT original = inputRect;
    const int32_t count = passCount(original, outputRect);
    GpuFilterPass pass;
    Drawn drawn{&input, original};
    for (int32_t i = 0; i < count; ++i) {
        // The pass object lives across the loop, so what one pass sets is still there in the next;
        // these three are reset here, while the key, rectangles and output offset hold until
        // something overwrites them.
        pass.flags = 0;
        pass.linear = false;
        std::fill(pass.clearColor, pass.clearColor + 4, 0.0f);
        setupPass(i, drawn.pixels, original, pass);
        // The colour transform goes into the program of the final draw alone; applied in earlier
        // passes too, it would count more than once.
        const bool final = drawFinalToCurrentTarget && i == count - 1;
        GlProgramBase* program = programFor(i, pass, final ? context : nullptr);
        // A pass without its program is left out; what the previous one drew stays.
        if (!program)
            continue;
        if (final) {
            drawFinal(i, pass, *program, *drawn.texture, outputRect, context);
            // drawFinal has moved the destination by now, so this is the rectangle in the drawing
            // target's pixels.
            inputRect = pass.destinationPixels;
            return true;
        }
        if (!drawIntoNextTarget(i, pass, *program, *drawn.texture, drawn))
            return false;
    }
    inputRect = drawn.pixels;
    if (count == 0 || drawn.pixels.isEmpty())
        return true;
    // The origin moves by the offset of the last pass and the size comes from the pixels drawn: x0
    // = 100, an offset of -5 and 60 pixels of width give 95 to 155.
    outputRect.x0 += pass.outputOffsetX;
    outputRect.y0 += pass.outputOffsetY;
    outputRect.x1 = outputRect.x0 + float(drawn.pixels.xmax - drawn.pixels.xmin);
    outputRect.y1 = outputRect.y0 + float(drawn.pixels.ymax - drawn.pixels.ymin);
    return true;
}

// The pass index is not part of the key, so a kind must give passes with different GLSL different
// keys, and must put into the key whatever else changes its code. The flags belong there because
// kTwoTextures selects other shader stages.
GlProgramBase* GpuFilter::programFor(int32_t index, const GpuFilterPass& pass, const GpuDrawState* transform)
{
    const uint8_t kind = transformKind(transform);
    const FilterProgramCache::Key key{pass.key, pass.flags, kind};
    FilterProgramCache& cache = m_host.filterPrograms();
    if (GlProgramBase* program = cache.find(key))
        return program;
    return cache.insert(key, buildProgram(index, pass, kind));
}

// The body is put together in execution order: the stages declare cur_color, the kind changes it,
// the colour transform follows, and the last line writes it out.
std::unique_ptr<GlProgramBase> GpuFilter::buildProgram(int32_t index, const GpuFilterPass& pass, uint8_t transform)
{
    std::unique_ptr<ShaderSourceBase> builder = m_host.makeShaderSource();
    if (!builder)
        return nullptr;
    builder->addDeclarations(ShaderSourceBase::kVertex, kVertexHead);
    // drawUnitQuad feeds the corners through attribute 0, so the position must be bound to that
    // location before linking.
    builder->bindAttribute(0, "a_position");
    if (pass.has(GpuFilterPass::kTwoTextures))
        addTwoTextureStages(*builder);
    else
        addOneTextureStages(*builder);
    emitFragment(index, *builder);
    // Placed after the kind's code so that the transform acts on the finished filter colour, not
    // on the sampled input.
    if (transform != FilterProgramCache::kNoTransform)
        ProgramGenerator::appendColorTransform(*builder, true, transform == FilterProgramCache::kAlphaTransform, true);
    builder->addBody(ShaderSourceBase::kFragment, "gl_FragColor = cur_color;\n");
    // Linking makes the new program current behind the renderer.
    std::unique_ptr<GlProgramBase> program = builder->link();
    m_host.forgetDrawState();
    return program;
}

// On success drawn names the target just filled, which the next pass reads. The pointer is
// borrowed from the host.
bool GpuFilter::drawIntoNextTarget(int32_t index, GpuFilterPass& pass, GlProgramBase& program,
                                   GPUTextureSource& input, Drawn& drawn)
{
    const bool toScratch = pass.has(GpuFilterPass::kToScratch);
    OffscreenTarget* target = m_host.filterTarget(toScratch ? GpuFilterHost::kScratch : GpuFilterHost::kNext);
    if (!target)
        return false;
    // Sized by the far edges, not by width and height, as the rectangle is measured from the
    // target's origin: pixels 8 to 72 need a target 72 wide. The minimum of 1 keeps an empty
    // rectangle from asking for a target of size zero.
    target->framebufferTarget().setSize(std::max(1, pass.destinationPixels.xmax),
                                        std::max(1, pass.destinationPixels.ymax));
    if (!target->attach(target->poolKind()) || !m_host.beginFilterTarget(*target))
        return false;
    // Without blending the quad replaces what an earlier use left in the target.
    m_host.setBlendMode(kBlendNone);
    drawPass(index, pass, program, input, target->width(), target->height(), nullptr, false);
    m_host.endFilterTarget(*target);
    // Swapping makes the filled target the current one, so the next pass can read it while drawing
    // into the other. The scratch target stays out of the swap and keeps its image for a later
    // two-texture pass.
    if (!toScratch)
        m_host.swapFilterTargets();
    drawn = {target, pass.destinationPixels};
    m_host.forgetDrawState();
    return true;
}

void GpuFilter::drawFinal(int32_t index, GpuFilterPass& pass, GlProgramBase& program, GPUTextureSource& input,
                          const FilterRectF& outputRect, const GpuDrawState* context)
{
    RenderLayer* target = m_host.drawingTarget();
    if (!target)
        return;
    // The kind lays out its destination from its own origin; here it is moved to its place in the
    // drawing target. Going through setDestination also recomputes the rounded rectangles, which
    // the clear and apply's returned inputRect use.
    const float dx = outputRect.x0 + pass.outputOffsetX;
    const float dy = outputRect.y0 + pass.outputOffsetY;
    pass.setDestination(pass.destination.x0 + dx, pass.destination.y0 + dy, pass.destination.x1 + dx,
                        pass.destination.y1 + dy);
    m_host.setBlendMode(context ? effectiveBlend(&context->blendModes, kBlendNormal) : kBlendNormal);
    drawPass(index, pass, program, input, target->width(), target->height(), context, true);
    m_host.forgetDrawState();
}

void GpuFilter::drawPass(int32_t index, const GpuFilterPass& pass, GlProgramBase& program, GPUTextureSource& input,
                         int32_t targetWidth, int32_t targetHeight, const GpuDrawState* context, bool final)
{
    // glUniform calls act on the current program, so this comes before all the uniforms below.
    program.use();
    if (context && context->hasColorTransform())
        setFilterTransformUniforms(program, *context);
    setUnitSquareOnto(program, "u_modelMatrix", pass.destination, 1.0f, 1.0f);
    const float view[4] = {2.0f / float(targetWidth), 2.0f / float(targetHeight), -1.0f, -1.0f};
    program.setVec4Array("u_viewTransform", view, 1);
    // Source rectangles are in pixels, so they are scaled by the reciprocal of the texture size;
    // the lower bound of 1 avoids a division by zero.
    const float texelW = 1.0f / float(std::max(1, input.textureWidth()));
    const float texelH = 1.0f / float(std::max(1, input.textureHeight()));
    setUnitSquareOnto(program, "u_textureMatrix1", pass.source, texelW, texelH);
    float texelW0 = 0.0f;
    float texelH0 = 0.0f;
    if (pass.has(GpuFilterPass::kTwoTextures)) {
        if (OffscreenTarget* scratch = m_host.filterTarget(GpuFilterHost::kScratch)) {
            texelW0 = 1.0f / float(std::max(1, scratch->textureWidth()));
            texelH0 = 1.0f / float(std::max(1, scratch->textureHeight()));
        }
        setUnitSquareOnto(program, "u_textureMatrix0", pass.secondSource, texelW0, texelH0);
    }
    // A kind may bind textures of its own here, as the shadow filter does with its ramp. afterPass
    // below therefore runs even when bindInputs fails and nothing is drawn.
    setUniforms(index, pass, program, texelW0, texelH0, texelW, texelH);
    clearTarget(pass, final);
    if (bindInputs(pass, input)) {
        drawUnitQuad();
        unbindInputs(pass, input);
    }
    afterPass(index);
}

// kClearBorder has an effect only together with kClear.
void GpuFilter::clearTarget(const GpuFilterPass& pass, bool final)
{
    if (!pass.has(GpuFilterPass::kClear))
        return;
    const host::GlApi& gl = m_host.gl();
    gl.glClearColor(pass.clearColor[0], pass.clearColor[1], pass.clearColor[2], pass.clearColor[3]);
    if (!pass.has(GpuFilterPass::kClearBorder)) {
        // A scissor left on by an earlier draw would confine the clear to its rectangle.
        gl.glDisable(GL_SCISSOR_TEST);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    } else {
        const SRECT& o = pass.outer;
        const SRECT& i = pass.inner;
        gl.glEnable(GL_SCISSOR_TEST);
        // The final quad is blended, so old pixels would show through its translucent parts; the
        // whole outer rectangle is cleared there, not just the rim.
        if (final) {
            clearPixels(gl, o.xmin, o.xmax, o.ymin, o.ymax);
        } else {
            // Left and right strips take the full height, the other two fill in between, so no
            // pixel is cleared twice. With outer 0 to 102 and inner 1 to 101 on both axes, each
            // strip is one pixel thick.
            clearPixels(gl, o.xmin, i.xmin, o.ymin, o.ymax);
            clearPixels(gl, i.xmax, o.xmax, o.ymin, o.ymax);
            clearPixels(gl, i.xmin, i.xmax, o.ymin, i.ymin);
            clearPixels(gl, i.xmin, i.xmax, i.ymax, o.ymax);
        }
        gl.glDisable(GL_SCISSOR_TEST);
    }
    // The scissor state was changed above, and the quad still has to be drawn under the target's
    // own.
    m_host.restoreTargetState();
}

bool GpuFilter::bindInputs(const GpuFilterPass& pass, GPUTextureSource& input)
{
    const int32_t filter = pass.linear ? GpuTexture::kLinearFilter : 0;
    IGPURenderInterface* renderer = m_host.renderer();
    const host::GlApi& gl = m_host.gl();
    // The wrap modes go to the texture bound at that moment, so they follow the bind. OpenGL ES
    // 2.0 samples textures whose sizes are not powers of two only with edge clamping, and clamping
    // also makes reads past the image repeat its rim.
    auto bindClamped = [&](GPUTextureSource& texture, int32_t unit) {
        if (!texture.bindTexture(renderer, unit, 0, filter))
            return false;
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return true;
    };
    if (!pass.has(GpuFilterPass::kTwoTextures))
        return bindClamped(input, 0);
    OffscreenTarget* scratch = m_host.filterTarget(GpuFilterHost::kScratch);
    // Units match the samplers set in addTwoTextureStages; the first failure stops the chain and
    // the pass draws no quad.
    return scratch && bindClamped(*scratch, 0) && bindClamped(input, 1);
}

// Mirrors bindInputs: the same textures on the same units, released in reverse order.
void GpuFilter::unbindInputs(const GpuFilterPass& pass, GPUTextureSource& input)
{
    IGPURenderInterface* renderer = m_host.renderer();
    if (!pass.has(GpuFilterPass::kTwoTextures)) {
        input.unbindTexture(renderer, 0);
        return;
    }
    input.unbindTexture(renderer, 1);
    if (OffscreenTarget* scratch = m_host.filterTarget(GpuFilterHost::kScratch))
        scratch->unbindTexture(renderer, 0);
}

void GpuFilter::drawUnitQuad()
{
    // The corners are ordered for a triangle strip, two triangles sharing the diagonal from (1, 0)
    // to (0, 1).
    static constexpr float kUnitSquare[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const host::GlApi& gl = m_host.gl();
    // With a buffer bound, GL would take kUnitSquare for an offset into that buffer instead of an
    // address.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // An array left enabled would still be fetched for this draw, through whatever pointer it last
    // had.
    for (GLuint index = 1; index < kOtherAttributes; ++index)
        gl.glDisableVertexAttribArray(index);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kUnitSquare);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace coreplayer
