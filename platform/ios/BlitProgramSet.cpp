/*
 * Draws textured quads with small GLSL programs, one slot per blit type, each built when first
 * asked for. drawQuad fetches the program, looks up its locations, points the attributes at the
 * caller's vertices, and brings uniforms and blending up to date before drawing. GL keeps uniform
 * values with the program, so a slot remembers what it last sent and skips repeats. Those caches
 * hold only for the program in the slot, which is why both are reset together. The context that
 * owns the programs must be current for every GL call here.
 */
#include "platform/ios/BlitProgramSet.h"

#include "host/eagl/GlProgramLink.h"

#include <cstring>
#include <iterator>

namespace vyr {

namespace {

// proj holds the scale in x and y and the offset in z and w. With proj (2/640, -2/480, -1, 1), the
// pixel (320, 240) lands at (0, 0), the centre, and (0, 0) at the top left (-1, 1).
const char* const kVertexShader = "attribute highp vec2 pos;\n"
                                  "attribute highp vec2 tex0;\n"
                                  "varying highp vec2 _TexCoord0;\n"
                                  "uniform highp vec4 proj;\n"
                                  "void main() {\n"
                                  "     gl_Position=vec4(pos.x*proj.x+proj.z,pos.y*proj.y+proj.w,0.0,1.0);\n"
                                  "     _TexCoord0=tex0;\n"
                                  "}\n";

const char* const kCopyShader = "precision mediump float;\n"
                                "varying highp vec2 _TexCoord0;\n"
                                "uniform sampler2D s0;\n"
                                "lowp vec4 r0;\n"
                                "void main(void) {\n"
                                "     gl_FragColor = texture2D(s0, _TexCoord0);\n"
                                "}\n";

// Exchanges the first and third channels; green and alpha keep their places.
const char* const kSwapRedBlueShader = "precision mediump float;\n"
                                       "varying highp vec2 _TexCoord0;\n"
                                       "uniform sampler2D s0;\n"
                                       "lowp vec4 r0;\n"
                                       "void main(void) {\n"
                                       "     r0 = texture2D(s0, _TexCoord0);\n"
                                       "     r0 = r0.bgra;\n"
                                       "     gl_FragColor = r0;\n"
                                       "}\n";

// Rectangle textures are addressed in texels, not from 0 to 1, so the vertices must carry texel
// coordinates for this type.
const char* const kRectangleShader = "precision mediump float;\n"
                                     "varying highp vec2 _TexCoord0;\n"
                                     "uniform sampler2DRect s0;\n"
                                     "void main() {\n"
                                     "  gl_FragColor = texture2DRect(s0, _TexCoord0).rgba;\n"
                                     "}\n";

// The second plane carries its two chroma values in r and a. They are moved to g and b before r is
// overwritten with luma; the other order would lose the first chroma value. From there on the
// layout matches the three-plane shader: luma in r, chroma in g and b.
const char* const kYuvTwoPlanesShader = "precision mediump float;\n"
                                        "varying highp vec2 _TexCoord0;\n"
                                        "uniform lowp mat4 mat;\n"
                                        "uniform sampler2D s0;\n"
                                        "uniform sampler2D s1;\n"
                                        "lowp vec4 r0;\n"
                                        "void main(void) {\n"
                                        "     r0    = texture2D(s1, _TexCoord0);\n"
                                        "\t  r0.gb = r0.ra;\n"
                                        "     r0.r  = texture2D(s0, _TexCoord0).r;\n"
                                        "     r0   += mat[3];\n"
                                        "     r0    = (r0.rrrr*mat[0])+\n"
                                        "             (r0.bbbb*mat[1])+\n"
                                        "             (r0.gggg*mat[2]);\n"
                                        "     gl_FragColor = r0;\n"
                                        "}\n";

// Each plane is a texture of its own, read through its r channel. mat[3] shifts the samples first,
// then mat[0] weighs luma, mat[1] the b value and mat[2] the g value. setMatrix fills the columns
// in this order, so the two must change together.
const char* const kYuvThreePlanesShader = "precision mediump float;\n"
                                          "varying highp vec2 _TexCoord0;\n"
                                          "uniform lowp mat4 mat;\n"
                                          "uniform sampler2D s0;\n"
                                          "uniform sampler2D s1;\n"
                                          "uniform sampler2D s2;\n"
                                          "lowp vec4 r0;\n"
                                          "void main(void) {\n"
                                          "     r0.r  = texture2D(s0, _TexCoord0).r;\n"
                                          "     r0.g  = texture2D(s1, _TexCoord0).r;\n"
                                          "     r0.b  = texture2D(s2, _TexCoord0).r;\n"
                                          "     r0   += mat[3];\n"
                                          "     r0    = (r0.rrrr*mat[0])+\n"
                                          "             (r0.bbbb*mat[1])+\n"
                                          "             (r0.gggg*mat[2]);\n"
                                          "     gl_FragColor = r0;\n"
                                          "}\n";

// The same arithmetic for a single texture that already has luma in r and chroma in g and b.
const char* const kColourMatrixShader = "precision mediump float;\n"
                                        "varying highp vec2 _TexCoord0;\n"
                                        "uniform lowp mat4 mat;\n"
                                        "uniform sampler2D s0;\n"
                                        "lowp vec4 r0;\n"
                                        "void main(void) {\n"
                                        "     r0  = texture2D(s0, _TexCoord0);\n"
                                        "     r0 += mat[3];\n"
                                        "     r0  = (r0.rrrr*mat[0])+\n"
                                        "           (r0.bbbb*mat[1])+\n"
                                        "           (r0.gggg*mat[2]);\n"
                                        "     gl_FragColor = r0;\n"
                                        "}\n";

// The extension lines must stay first: GLSL ES wants them before any other code, the precision
// statement included.
const char* const kExternalImageShader = "#extension GL_OES_EGL_image_external : require\n"
                                         "#extension GL_OES_EGL_image_external : enable\n"
                                         "precision mediump float;\n"
                                         "varying highp vec2 _TexCoord0;\n"
                                         "uniform samplerExternalOES s0;\n"
                                         "lowp vec4 r0;\n"
                                         "void main(void) {\n"
                                         "     gl_FragColor = texture2D(s0, _TexCoord0);\n"
                                         "}\n";

struct FragmentSource {
    const char* text;
    // How many of s0, s1 and s2 the text declares. setSamplers goes by this count, so a sampler
    // left out of it would never get its own unit.
    int32_t samplers;
};

// Null text for the types that have no program.
FragmentSource fragmentFor(int32_t type)
{
    switch (type) {
    // These types share a text but not a slot: each builds its own program and keeps its own
    // cached uniforms.
    case BlitProgramSet::kCopy:
    case BlitProgramSet::kCopyVideo:
    case BlitProgramSet::kCopyPlane:
        return {kCopyShader, 1};
    case BlitProgramSet::kCopySwapRedBlue:
        return {kSwapRedBlueShader, 1};
    case BlitProgramSet::kRectangleTexture:
        return {kRectangleShader, 1};
    case BlitProgramSet::kYuvTwoPlanes:
        return {kYuvTwoPlanesShader, 2};
    case BlitProgramSet::kYuvThreePlanes:
        return {kYuvThreePlanesShader, 3};
    case BlitProgramSet::kColourMatrix:
        return {kColourMatrixShader, 1};
    case BlitProgramSet::kExternalImage:
        return {kExternalImageShader, 1};
    default:
        return {nullptr, 0};
    }
}

// Two triangles sharing the diagonal from corner 0 to corner 3. The corners must therefore come
// row by row, as in top left, top right, bottom left, bottom right; going round the edge would
// draw a wrong shape.
const GLushort kQuadIndices[] = {0, 1, 3, 0, 3, 2};

} // namespace

BlitProgramSet::BlitProgramSet() = default;

GLuint BlitProgramSet::program(const host::GlApi& gl, int32_t type)
{
    // Checked before the type is used as an index. GL never names a program 0, so 0 can stand for
    // "nothing to draw with".
    if (type < 0 || type >= kTypeCount)
        return 0;
    Slot& slot = m_slots[type];
    if (slot.program != 0)
        return slot.program;
    const FragmentSource source = fragmentFor(type);
    if (!source.text)
        return 0;
    slot.samplerCount = source.samplers;
    slot.program = build(gl, source.text);
    return slot.program;
}

// A shader that does not compile makes no program; a program that does not
// link is not kept, nor are its shaders: a type that never builds is asked
// again every frame.
GLuint BlitProgramSet::build(const host::GlApi& gl, const char* fragment)
{
    const GLuint vertexShader = host::compileGlShader(gl, GL_VERTEX_SHADER, kVertexShader);
    // A failed step yields 0 and skips the ones after it. linked then stays false, and the
    // clean-up below deletes just what was made.
    const GLuint fragmentShader = vertexShader ? host::compileGlShader(gl, GL_FRAGMENT_SHADER, fragment) : 0;
    const GLuint program = fragmentShader ? gl.glCreateProgram() : 0;
    GLint linked = GL_FALSE;
    if (program != 0) {
        gl.glAttachShader(program, vertexShader);
        gl.glAttachShader(program, fragmentShader);
        gl.glLinkProgram(program);
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // A linked program no longer needs its shader objects. GL keeps a deleted shader until the
    // program it is attached to goes, so this holds on success as well.
    if (vertexShader)
        gl.glDeleteShader(vertexShader);
    if (fragmentShader)
        gl.glDeleteShader(fragmentShader);
    if (linked == GL_TRUE)
        return program;
    if (program != 0)
        gl.glDeleteProgram(program);
    return 0;
}

// vertices holds four corners of x, y, u, v: 4 floats make the stride of 16 bytes, and u, v start
// 2 floats in. Vertices and indices are passed as client memory, so no array or element buffer may
// be bound, and the vertices are read during the draw call. The caller binds the textures
// beforehand, s0's to unit 0, s1's to unit 1 and so on.
void BlitProgramSet::drawQuad(const host::GlApi& gl, const float proj[4], const float vertices[16],
                              const ColourMatrixRecord* matrix, uint32_t blend, int32_t type, float lumaOffset)
{
    const GLuint program = this->program(gl, type);
    if (program == 0)
        return;
    Slot& slot = m_slots[type];
    lookUpLocations(gl, slot);
    // Must come before the uniform setters, since glUniform calls act on the program in use.
    gl.glUseProgram(program);
    // A negative location means the program has no such attribute; cast to unsigned it would be an
    // invalid index.
    if (slot.posLoc >= 0) {
        gl.glVertexAttribPointer(GLuint(slot.posLoc), 2, GL_FLOAT, GL_FALSE, 16, vertices);
        gl.glEnableVertexAttribArray(GLuint(slot.posLoc));
    }
    if (slot.tex0Loc >= 0) {
        gl.glVertexAttribPointer(GLuint(slot.tex0Loc), 2, GL_FLOAT, GL_FALSE, 16, vertices + 2);
        gl.glEnableVertexAttribArray(GLuint(slot.tex0Loc));
    }
    setProjection(gl, slot, proj);
    // With a null matrix the program keeps the one it was last given.
    if (matrix && slot.matLoc >= 0)
        setMatrix(gl, slot, *matrix, lumaOffset);
    setSamplers(gl, slot);
    // The colour is taken as premultiplied: a source at alpha 0.5 is added whole to half of the
    // destination. Both branches set the state, so what an earlier draw left does not matter.
    if (blend & kBlend) {
        gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.glEnable(GL_BLEND);
    } else {
        gl.glDisable(GL_BLEND);
    }
    gl.glDrawElements(GL_TRIANGLES, GLsizei(std::size(kQuadIndices)), GL_UNSIGNED_SHORT, kQuadIndices);
}

void BlitProgramSet::lookUpLocations(const host::GlApi& gl, Slot& slot)
{
    // -2 means not asked yet, while GL answers -1 for a name the program lacks. Keeping them apart
    // means an absent name is looked up only once.
    if (slot.posLoc == -2)
        slot.posLoc = gl.glGetAttribLocation(slot.program, "pos");
    if (slot.tex0Loc == -2)
        slot.tex0Loc = gl.glGetAttribLocation(slot.program, "tex0");
    if (slot.projLoc == -2)
        slot.projLoc = gl.glGetUniformLocation(slot.program, "proj");
    if (slot.matLoc == -2)
        slot.matLoc = gl.glGetUniformLocation(slot.program, "mat");
}

void BlitProgramSet::setProjection(const host::GlApi& gl, Slot& slot, const float proj[4])
{
    // Compares bits, not numbers: 0.0 and -0.0 count as different, which costs just one more
    // upload.
    if (std::memcmp(slot.projCache, proj, sizeof slot.projCache) == 0)
        return;
    std::memcpy(slot.projCache, proj, sizeof slot.projCache);
    gl.glUniform4f(slot.projLoc, proj[0], proj[1], proj[2], proj[3]);
}

// The luma level is part of the uniform, so it is kept with the record: a
// new level under the same matrix is given again.
void BlitProgramSet::setMatrix(const host::GlApi& gl, Slot& slot, const ColourMatrixRecord& matrix, float lumaOffset)
{
    if (std::memcmp(&slot.matCache, &matrix, sizeof matrix) == 0 &&
        std::memcmp(&slot.lumaCache, &lumaOffset, sizeof lumaOffset) == 0)
        return;
    slot.matCache = matrix;
    slot.lumaCache = lumaOffset;
    // values is stored row by row, so every third entry makes a column. The array is laid out by
    // hand because OpenGL ES 2 does not let glUniformMatrix4fv transpose. With a luma offset of 16
    // the shift is -16 / 256 = -0.0625: luma 0.5 with both chroma values at 0.5 gives red 0.4375 *
    // m[0], as the chroma shifts to 0.
    const float* m = matrix.values;
    // Column by column: the matrix's columns, then the offsets added to the
    // sampled luma and chroma before it applies.
    const GLfloat columns[16] = {m[0], m[3], m[6], 0, m[1], m[4], m[7], 0,
                                 m[2], m[5], m[8], 0, -lumaOffset / 256.0f, -0.5f, -0.5f, 0};
    gl.glUniformMatrix4fv(slot.matLoc, 1, GL_FALSE, columns);
}

// Only the last index is kept: programs of several samplers set theirs on
// every draw.
void BlitProgramSet::setSamplers(const host::GlApi& gl, Slot& slot)
{
    for (int32_t i = 0; i < slot.samplerCount; ++i) {
        if (slot.samplerLoc[i] == -2) {
            // Builds "s0", "s1" and so on; one digit is enough for indices up to 9.
            const char name[3] = {'s', char('0' + i), 0};
            slot.samplerLoc[i] = gl.glGetUniformLocation(slot.program, name);
        }
        // A single sampler leaves 0 here, so later draws send nothing. With two, a draw ends on 1,
        // and the next one finds 0 and then 1 changed and sends both.
        if (i != slot.lastSampler) {
            slot.lastSampler = i;
            gl.glUniform1i(slot.samplerLoc[i], i);
        }
    }
}

void BlitProgramSet::deleteAll(const host::GlApi& gl)
{
    for (Slot& slot : m_slots) {
        if (slot.program != 0)
            gl.glDeleteProgram(slot.program);
    }
    // Clears the deleted names, so that the next request builds afresh and does not use a dead
    // program.
    forgetPrograms();
}

// Lets the caller skip the GL work when nothing was built.
bool BlitProgramSet::holdsPrograms() const
{
    for (const Slot& slot : m_slots) {
        if (slot.program != 0)
            return true;
    }
    return false;
}

// Makes no GL call, which suits a lost context whose names mean nothing any more. In a live
// context deleteAll is the one to use, as the programs would otherwise stay allocated with no name
// kept for them.
void BlitProgramSet::forgetPrograms()
{
    for (Slot& slot : m_slots)
        slot = Slot();
}

} // namespace vyr
