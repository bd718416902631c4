/*
 * Sets vertex pointers and issues GL draw calls for whatever program is current. A draw starts
 * with begin, which stops it quietly while drawing is skipped and otherwise flushes pending
 * clears; it then points its arrays through m_attributes, draws, and has finish turn the extra
 * arrays off. drawPolygon, drawTexture and fillRect run prepareFill first, which picks the program
 * and refreshes the skip flag that begin reads, so that order matters. The other draws rely on
 * their caller having prepared. False means bad arguments or a refused prepare; a skipped draw
 * answers true.
 */
#include "player/gpu/renderer/DrawSubmitter.h"

#include <algorithm>

#include "player/gpu/renderer/FillPreparer.h"
#include "player/gpu/renderer/GLBufferObject.h"
#include "player/gpu/renderer/GpuBitmapFill.h"
#include "player/gpu/renderer/GpuDrawHost.h"
#include "player/gpu/renderer/GpuDrawState.h"
#include "player/gpu/renderer/GpuSolidFill.h"
#include "player/render/bitmap/GPUTextureSource.h"

namespace coreplayer {

namespace {

// Attribute indices are fixed here, so a program has to bind its inputs to these numbers; nothing
// looks them up by name.
enum Location : int32_t { kPosition = 0, kNormal = 1, kTexCoord = 2, kColour = 3 };

// In strip order: (0, 0), (1, 0), (0, 1) make the first triangle and (1, 0), (0, 1), (1, 1) the
// second.
constexpr float kUnitSquare[8] = {0, 0, 1, 0, 0, 1, 1, 1};

// Each corner twice, its two vertices pushed to either side of the edge.
constexpr float kFrameNormals[36] = {0, 1, 0, -1, 0,  1, 0,  -1, -1, 0, 1, 0, -1, 0, 1, 0,  0, -1,
                                     0, 1, 0, -1, 0,  1, 1,  0,  -1, 0, 1, 0, -1, 0, 0, 1, 0, -1};

// The stride is in bytes; 0 tells GL that vertices are tightly packed, so two floats step by 8.
constexpr AttributeShadow::Layout floats(int32_t components, int32_t stride = 0)
{
    return {components, GL_FLOAT, false, stride};
}

} // namespace

// Has to come before a draw's own GL calls, since clears put off until now would otherwise wipe
// the new pixels. Callers turn its false into true, as a skipped draw is no failure.
bool DrawSubmitter::begin()
{
    if (m_host.skipDraw())
        return false;
    m_host.performPendingClears();
    return true;
}

void DrawSubmitter::positions(const float* pointer, int32_t components, int32_t stride)
{
    m_attributes.point(m_host.gl(), kPosition, floats(components, stride), pointer);
}

// An extra array left enabled would be read by the next draw too, which may have more vertices
// than the array holds.
void DrawSubmitter::finish()
{
    m_attributes.disableExtras(m_host.gl());
}

bool DrawSubmitter::drawUnitQuad()
{
    if (!begin())
        return true;
    positions(kUnitSquare, 2);
    m_host.gl().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    finish();
    return true;
}

bool DrawSubmitter::drawRect(float xmin, float ymin, float xmax, float ymax)
{
    if (!begin())
        return true;
    const float corners[8] = {xmin, ymin, xmax, ymin, xmin, ymax, xmax, ymax};
    // GL reads client arrays when the draw call runs, so new corners under an unchanged pointer
    // still take effect.
    std::copy_n(corners, 8, m_rect);
    positions(m_rect, 2);
    m_host.gl().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    finish();
    return true;
}

bool DrawSubmitter::drawFrameRect(bool hairline, float x0, float y0, float x1, float y1)
{
    if (!begin())
        return true;
    const host::GlApi& gl = m_host.gl();
    if (hairline) {
        // Four points are enough, as the loop joins the last back to the first.
        const float loop[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
        std::copy_n(loop, 8, m_frame);
        positions(m_frame, 2);
        gl.glDrawArrays(GL_LINE_LOOP, 0, 4);
        finish();
        return true;
    }
    // Each side has its own two ends because the normals change from side to side; the ninth point
    // is the first again and closes the strip. Doubled, the nine make the 18 vertices drawn.
    const float corners[18] = {x0, y0, x1, y0, x1, y0, x1, y1, x1, y1, x0, y1, x0, y1, x0, y0, x0, y0};
    for (int32_t i = 0; i < 9; ++i) {
        for (int32_t twice = 0; twice < 2; ++twice) {
            // Point 1 fills floats 4 to 7 with x1, y0, x1, y0, whose normals are (0, 1) and (0,
            // -1).
            m_frame[4 * i + 2 * twice] = corners[2 * i];
            m_frame[4 * i + 2 * twice + 1] = corners[2 * i + 1];
        }
    }
    std::copy_n(kFrameNormals, 36, m_frameNormals);
    positions(m_frame, 2);
    m_attributes.point(gl, kNormal, floats(2), m_frameNormals);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 18);
    finish();
    return true;
}

bool DrawSubmitter::drawLine(float x0, float y0, float x1, float y1, bool hairline)
{
    if (!begin())
        return true;
    const host::GlApi& gl = m_host.gl();
    if (hairline) {
        const float ends[4] = {x0, y0, x1, y1};
        std::copy_n(ends, 4, m_line);
        positions(m_line, 2);
        gl.glDrawArrays(GL_LINES, 0, 2);
        finish();
        return true;
    }
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float ends[8] = {x0, y0, x0, y0, x1, y1, x1, y1};
    // Perpendiculars to either side, left at the line's own length: from (0, 0) to (10, 0) they
    // are (0, -10) and (0, 10).
    const float normals[8] = {dy, -dx, -dy, dx, dy, -dx, -dy, dx};
    std::copy_n(ends, 8, m_line);
    std::copy_n(normals, 8, m_lineNormals);
    positions(m_line, 2);
    m_attributes.point(gl, kNormal, floats(2), m_lineNormals);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    finish();
    return true;
}

// count is the number of indices, two for each segment.
bool DrawSubmitter::drawLines(const float* positionsPointer, const uint16_t* indices, int32_t count)
{
    if (!begin())
        return true;
    positions(positionsPointer, 2);
    m_host.gl().glDrawElements(GL_LINES, count, GL_UNSIGNED_SHORT, indices);
    finish();
    return true;
}

bool DrawSubmitter::drawTriangles(const float* positionsPointer, const float* normals, const uint16_t* indices,
                                  int32_t count)
{
    if (!begin())
        return true;
    const host::GlApi& gl = m_host.gl();
    positions(positionsPointer, 2);
    // Without normals the array stays off and the program sees the attribute's constant value
    // instead.
    if (normals)
        m_attributes.point(gl, kNormal, floats(2), normals);
    gl.glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices);
    finish();
    return true;
}

bool DrawSubmitter::drawMesh(GLBufferObject& positionBuffer, GLBufferObject& indexBuffer)
{
    if (!begin())
        return true;
    // A pointer the shadow knows would be an offset into the buffer now.
    m_attributes.forget();
    positionBuffer.bind();
    // With a buffer bound, null means offset 0 into it; the same holds for the index pointer
    // below.
    positions(nullptr, positionBuffer.components());
    indexBuffer.bind();
    m_host.gl().glDrawElements(GL_TRIANGLES, indexBuffer.count(), GL_UNSIGNED_SHORT, nullptr);
    indexBuffer.unbind();
    positionBuffer.unbind();
    finish();
    // The offset just handed over means nothing once the buffer is unbound, so no later pointer
    // may be compared with it.
    m_attributes.forget();
    return true;
}

bool DrawSubmitter::drawTriangles4(const float* vertices, int32_t count)
{
    if (!begin())
        return true;
    positions(vertices, 4);
    m_host.gl().glDrawArrays(GL_TRIANGLES, 0, count);
    finish();
    return true;
}

bool DrawSubmitter::drawTexturedTriangles(const float* positionsPointer, const float* textureCoordinates,
                                          const uint8_t* colours, const uint16_t* indices, int32_t count)
{
    if (!begin())
        return true;
    const host::GlApi& gl = m_host.gl();
    positions(positionsPointer, 2);
    m_attributes.point(gl, kTexCoord, floats(2), textureCoordinates);
    // The bytes are normalised: 255 reaches the program as 1.0.
    if (colours)
        m_attributes.point(gl, kColour, {4, GL_UNSIGNED_BYTE, true, 0}, colours);
    gl.glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices);
    finish();
    return true;
}

bool DrawSubmitter::drawUVTTriangles(const float* vertices, int32_t count, const uint16_t* indices,
                                     int32_t indexCount, int32_t cull)
{
    if (!begin())
        return true;
    // A vertex is 20 bytes, with x and y at byte 0 and u, v, t at byte 8.
    constexpr int32_t kStride = 5 * sizeof(float);
    const host::GlApi& gl = m_host.gl();
    positions(vertices, 2, kStride);
    m_attributes.point(gl, kTexCoord, floats(3, kStride), vertices + 2);
    if (cull != 0) {
        gl.glEnable(GL_CULL_FACE);
        gl.glCullFace(cull > 0 ? GL_BACK : GL_FRONT);
    }
    // indexCount is used only with indices, count only without them.
    if (indices)
        gl.glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indices);
    else
        gl.glDrawArrays(GL_TRIANGLES, 0, count);
    // The other draws here never set culling, so leaving it on would drop their triangles that
    // face the culled way.
    if (cull != 0)
        gl.glDisable(GL_CULL_FACE);
    finish();
    return true;
}

bool DrawSubmitter::drawPolygon(GPUTextureSource* texture, const GpuDrawState& state, int32_t count,
                                const float* points, const float* textureMatrix)
{
    // The upper limit is what m_polygon has room for, and the test comes before any state is
    // touched.
    if (count < kMinPolygonPoints || count > kMaxPolygonPoints || !texture)
        return false;
    GpuBitmapFill fill;
    fill.bitmap = texture;
    fill.smooth = 1;
    fill.setMatrix4(textureMatrix);
    fill.translucent = (m_host.textureFlags(*texture) & FillPreparer::kTransparent) != 0;
    GpuDrawState flat = state;
    // The points are drawn where they are given, so the state's matrix must not move them; its
    // blend modes and colour transform still apply.
    flat.matrix = MATRIX{};
    if (!m_preparer.prepareFill(flat, nullptr, 0, &fill, nullptr, kBlendNone, nullptr))
        return false;
    if (!begin())
        return true;
    // Only the first two of each point's four floats are used, packed together for a stride of 0.
    for (int32_t i = 0; i < count; ++i) {
        m_polygon[2 * i] = points[4 * i];
        m_polygon[2 * i + 1] = points[4 * i + 1];
    }
    positions(m_polygon, 2);
    m_host.gl().glDrawArrays(GL_TRIANGLE_FAN, 0, count);
    finish();
    return true;
}

bool DrawSubmitter::drawTexture(GPUTextureSource* texture, const GpuDrawState& state, float scale, bool flip)
{
    if (!texture)
        return false;
    const uint32_t flags = m_host.textureFlags(*texture);
    GpuBitmapFill fill;
    fill.bitmap = texture;
    fill.smooth = 1;
    fill.translucent = (flags & FillPreparer::kTransparent) != 0;
    // Flipping sends row y to scale * (height - y): at scale 2 with 50 rows, row 0 lands at 100
    // and row 50 at 0.
    float matrix[6] = {scale, 0, 0, flip ? -scale : scale, 0, flip ? scale * float(texture->textureHeight()) : 0};
    // Shrinks the whole texture onto the content's rectangle; setBitmapUniforms then cuts the
    // coordinates back to the content. With 100 of 128 texels used at scale 1, the width becomes
    // 128 * 100 / 128 = 100, the same as the rectangle drawn below.
    if (flags & FillPreparer::kContentInset) {
        const float kx = float(texture->contentWidth()) / float(texture->textureWidth());
        const float ky = float(texture->contentHeight()) / float(texture->textureHeight());
        // Rows of the matrix: a, c and tx make x; b, d and ty make y.
        matrix[0] *= kx;
        matrix[2] *= kx;
        matrix[4] *= kx;
        matrix[1] *= ky;
        matrix[3] *= ky;
        matrix[5] *= ky;
    }
    fill.setFloatMatrix(matrix);
    if (!m_preparer.prepareFill(state, nullptr, 0, &fill, nullptr, kBlendNone, nullptr))
        return false;
    return drawRect(0, 0, scale * float(texture->contentWidth()), scale * float(texture->contentHeight()));
}

bool DrawSubmitter::fillRect(const SRECT& rect, uint32_t argb)
{
    GpuSolidFill fill(argb);
    // Written as it is, alpha and all.
    fill.translucent = false;
    const GpuDrawState plain;
    if (!m_preparer.prepareFill(plain, nullptr, 0, &fill, nullptr, kBlendNone, nullptr))
        return false;
    // Positions are in super-sampled pixels; the fill's view transform divides by the same factor.
    const float s = float(m_host.superSampling());
    return drawRect(float(rect.xmin) * s, float(rect.ymin) * s, float(rect.xmax) * s, float(rect.ymax) * s);
}

} // namespace coreplayer
