// A scene drawn from script through the GL device on Mesa and read back
// with drawToBitmapData: clears held to the back buffer's rectangle on the
// view's framebuffer, a scissored draw, depth-tested overlaps, culling,
// a flat triangle, and a render-to-texture pass sampled back nearest onto a
// magnified quad. The pixels must equal a reference the test paints on the
// CPU: flat fills by pixel centres, texels by nearest sampling; and the
// same scene drawn straight through GL with hand-written GLSL on Mesa
// equals that reference too.
//
// Its own translation unit: the GL device's state cache shares its name
// with the display renderer's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display3D/Context3DObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/gpu/device3d/DeviceRenderState.h"
#include "player/gpu/device3dgl/Context3DDeviceGL.h"
#include "player/gpu/texture/AtfReader.h"
#include "player/media/video/yuv/YuvColorTable.h"
#include "player/media/video/yuv/YuvKernels.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/display3D/SharedContextPlayer.h"
#include "tests/api/display3D/SyntheticVideoFeed.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/player/gpu/device3dgl/MesaDudud3ASurface.h"
#include "tests/player/gpu/texture/AtfFileWriter.h"
#include "tools/agal/AgalText.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/bytes/DataIOBase.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/UIntVectorObject.h"
#include "vm/core/NativeClassTable.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

constexpr int32_t kSide = 64;
constexpr int32_t kInset = 16;
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kBlue = 0xff0000ff;
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kCyan = 0xff00ffff;
constexpr uint32_t kMagenta = 0xffff00ff;
constexpr uint32_t kYellow = 0xffffff00;

// Corners in back-buffer pixels (y down) and the colour of a flat quad.
struct Quad {
    double x0, y0, x1, y1, z;
    uint32_t colour;
};

struct Triangle {
    double x[3], y[3];
    uint32_t colour;
};

// What the CPU paints, pixel by pixel.
class Reference {
public:
    Reference() : m_pixels(size_t(kSide) * kSide, kBlack) {}

    uint32_t& at(int32_t x, int32_t y) { return m_pixels[size_t(y) * kSide + size_t(x)]; }
    uint32_t at(int32_t x, int32_t y) const { return m_pixels[size_t(y) * kSide + size_t(x)]; }
    // Every pixel whose centre lies inside, where the test passes.
    template <typename Inside>
    void fill(Inside inside, uint32_t colour)
    {
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                if (inside(x + 0.5, y + 0.5))
                    at(x, y) = colour;
            }
        }
    }

private:
    std::vector<uint32_t> m_pixels;
};

double edge(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// The scene, in the order it is drawn.
constexpr Quad kScissored{0, 0, 32, 32, 0, kBlue};
constexpr int32_t kScissorSide = 16;
constexpr Quad kNearer{16, 16, 48, 48, 0.5, kRed};
constexpr Quad kFarther{32, 32, 64, 64, 0.75, kGreen};
constexpr Quad kCulled{0, 48, 16, 64, 0, kYellow};
constexpr Quad kFacing{16, 48, 32, 64, 0, kCyan};
// Vertices on an eighth of a pixel, so that no centre lies on an edge.
constexpr Triangle kFlat{{20.25, 44.25, 20.25}, {2.125, 2.125, 14.625}, kMagenta};
// Four quadrants rendered into an 8 x 8 texture, sampled back nearest onto
// 16 x 16 pixels at the top right: each texel two by two.
constexpr int32_t kTextureSide = 8;
constexpr uint32_t kTextureClear = kYellow;
constexpr Quad kTextureTopLeft{0, 0, 4, 4, 0, kMagenta};
constexpr Quad kTextureBottomRight{4, 4, 8, 8, 0, kBlue};
constexpr double kSampledX0 = 48;

bool insideTriangle(const Triangle& t, double x, double y)
{
    const double a = edge(t.x[0], t.y[0], t.x[1], t.y[1], x, y);
    const double b = edge(t.x[1], t.y[1], t.x[2], t.y[2], x, y);
    const double c = edge(t.x[2], t.y[2], t.x[0], t.y[0], x, y);
    EXPECT_GT(std::min({std::abs(a), std::abs(b), std::abs(c)}), 1e-6) << "a centre on an edge";
    return a > 0 && b > 0 && c > 0;
}

// What the scene leaves on the back buffer, painted on the CPU.
Reference sceneReference()
{
    Reference reference;
    reference.fill([](double x, double y) { return x < kScissorSide && y < kScissorSide; }, kBlue);
    // The nearer quad was drawn first: the farther one stays behind it.
    reference.fill([](double x, double y) { return x > kFarther.x0 && y > kFarther.y0; }, kFarther.colour);
    reference.fill([](double x, double y) { return x > kNearer.x0 && x < kNearer.x1 && y > kNearer.y0 && y < kNearer.y1; },
                   kNearer.colour);
    // Back faces culled: the reversed quad leaves nothing.
    reference.fill([](double x, double y) { return x > kFacing.x0 && x < kFacing.x1 && y > kFacing.y0; },
                   kFacing.colour);
    reference.fill([](double x, double y) { return insideTriangle(kFlat, x, y); }, kFlat.colour);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = int32_t(kSampledX0); x < kSide; ++x) {
            const int32_t tx = (x - int32_t(kSampledX0)) / 2;
            const int32_t ty = y / 2;
            reference.at(x, y) = tx < 4 && ty < 4 ? kMagenta : tx >= 4 && ty >= 4 ? kBlue : kTextureClear;
        }
    }
    return reference;
}

double clipX(double x, int32_t side) { return x / (side / 2.0) - 1; }
double clipY(double y, int32_t side) { return 1 - y / (side / 2.0); }

void colourOf(uint32_t colour, std::vector<double>& out)
{
    out.push_back(double(colour >> 16 & 0xff) / 255);
    out.push_back(double(colour >> 8 & 0xff) / 255);
    out.push_back(double(colour & 0xff) / 255);
}

// A quad's four vertices (x, y, z, red, green, blue) in clip space, and its
// two triangles, each clockwise on the target (y down) unless reversed.
std::vector<double> quadVertices(const Quad& q, int32_t side)
{
    std::vector<double> vertices;
    const double xs[4] = {q.x0, q.x1, q.x1, q.x0};
    const double ys[4] = {q.y0, q.y0, q.y1, q.y1};
    for (int32_t i = 0; i < 4; ++i) {
        vertices.insert(vertices.end(), {clipX(xs[i], side), clipY(ys[i], side), q.z});
        colourOf(q.colour, vertices);
    }
    return vertices;
}
std::vector<uint32_t> quadIndices(bool reversed)
{
    return reversed ? std::vector<uint32_t>{0, 2, 1, 0, 3, 2} : std::vector<uint32_t>{0, 1, 2, 0, 2, 3};
}
std::vector<double> triangleVertices(const Triangle& t)
{
    std::vector<double> vertices;
    for (int32_t i = 0; i < 3; ++i) {
        vertices.insert(vertices.end(), {clipX(t.x[i], kSide), clipY(t.y[i], kSide), 0.0});
        colourOf(t.colour, vertices);
    }
    return vertices;
}
// A quad of the back buffer's pixels (x0, y0) to (x1, y1) that shows a
// whole texture: x, y, z, u, v.
std::vector<double> texturedQuadVertices(double x0, double y0, double x1, double y1)
{
    std::vector<double> vertices;
    const double xs[4] = {x0, x1, x1, x0};
    const double ys[4] = {y0, y0, y1, y1};
    const double us[4] = {0, 1, 1, 0};
    const double vs[4] = {0, 0, 1, 1};
    for (int32_t i = 0; i < 4; ++i)
        vertices.insert(vertices.end(), {clipX(xs[i], kSide), clipY(ys[i], kSide), 0.0, us[i], vs[i]});
    return vertices;
}
// The sampled quad.
std::vector<double> sampledQuadVertices()
{
    return texturedQuadVertices(kSampledX0, 0, kSide, 16);
}


// The scene drawn straight through GL with hand-written GLSL: client-side
// arrays, a framebuffer of the back buffer's size with depth, and the
// render-to-texture pass drawn upside down so that the texture's first row
// holds the top of the picture, as sampling expects.
class GlslScene {
public:
    explicit GlslScene(const host::GlApi& gl) : m_gl(gl)
    {
        m_flat = link("attribute vec3 position; attribute vec3 colour; varying vec3 shade; uniform float flipY;\n"
                      "void main() { gl_Position = vec4(position.x, position.y * flipY, position.z, 1.0);"
                      " shade = colour; }\n",
                      "precision mediump float; varying vec3 shade;\n"
                      "void main() { gl_FragColor = vec4(shade, 1.0); }\n");
        m_sampled = link("attribute vec3 position; attribute vec2 colour; varying vec2 uv; uniform float flipY;\n"
                         "void main() { gl_Position = vec4(position.x, position.y * flipY, position.z, 1.0);"
                         " uv = colour; }\n",
                         "precision mediump float; varying vec2 uv; uniform sampler2D picture;\n"
                         "void main() { gl_FragColor = texture2D(picture, uv); }\n");
        m_gl.glGenFramebuffers(2, m_framebuffers);
        m_gl.glGenRenderbuffers(2, m_renderbuffers);
        m_gl.glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[0]);
        m_gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSide, kSide);
        m_gl.glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffers[1]);
        m_gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSide, kSide);
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[0]);
        m_gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_renderbuffers[0]);
        m_gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       m_renderbuffers[1]);
        m_complete = m_gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        m_gl.glGenTextures(1, &m_texture);
        m_gl.glBindTexture(GL_TEXTURE_2D, m_texture);
        m_gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSide, kTextureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[1]);
        m_gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        m_complete = m_complete && m_gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~GlslScene()
    {
        m_gl.glDeleteTextures(1, &m_texture);
        m_gl.glDeleteFramebuffers(2, m_framebuffers);
        m_gl.glDeleteRenderbuffers(2, m_renderbuffers);
        m_gl.glDeleteProgram(m_flat);
        m_gl.glDeleteProgram(m_sampled);
    }
    bool ready() const { return m_flat && m_sampled && m_complete; }

    // The whole scene, read back upright as 0xAARRGGBB.
    std::vector<uint32_t> draw()
    {
        // Whatever the device left bound goes: client arrays need no buffer.
        m_gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        m_gl.glDisable(GL_BLEND);
        m_gl.glDisable(GL_STENCIL_TEST);
        m_gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_gl.glDepthMask(GL_TRUE);

        onTarget(0, kSide, 1);
        clear(0, 0, 0);
        m_gl.glEnable(GL_SCISSOR_TEST);
        m_gl.glScissor(0, kSide - kScissorSide, kScissorSide, kScissorSide);
        drawFlat(quadVertices(kScissored, kSide), quadIndices(false));
        m_gl.glDisable(GL_SCISSOR_TEST);
        m_gl.glEnable(GL_DEPTH_TEST);
        m_gl.glDepthFunc(GL_LESS);
        drawFlat(quadVertices(kNearer, kSide), quadIndices(false));
        drawFlat(quadVertices(kFarther, kSide), quadIndices(false));
        m_gl.glDisable(GL_DEPTH_TEST);
        // The scene's front faces are the clockwise ones on the screen.
        m_gl.glFrontFace(GL_CW);
        m_gl.glEnable(GL_CULL_FACE);
        m_gl.glCullFace(GL_BACK);
        drawFlat(quadVertices(kCulled, kSide), quadIndices(true));
        drawFlat(quadVertices(kFacing, kSide), quadIndices(false));
        m_gl.glDisable(GL_CULL_FACE);
        m_gl.glFrontFace(GL_CCW);
        drawFlat(triangleVertices(kFlat), {0, 1, 2});

        onTarget(1, kTextureSide, -1);
        clear(1, 1, 0);
        drawFlat(quadVertices(kTextureTopLeft, kTextureSide), quadIndices(false));
        drawFlat(quadVertices(kTextureBottomRight, kTextureSide), quadIndices(false));

        onTarget(0, kSide, 1);
        m_gl.glUseProgram(m_sampled);
        m_gl.glActiveTexture(GL_TEXTURE0);
        m_gl.glBindTexture(GL_TEXTURE_2D, m_texture);
        m_gl.glUniform1i(m_gl.glGetUniformLocation(m_sampled, "picture"), 0);
        drawArrays(m_sampled, sampledQuadVertices(), 5, 2, {0, 1, 2, 0, 2, 3});

        std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
        m_gl.glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> pixels(size_t(kSide) * kSide);
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                const uint8_t* p = &rgba[(size_t(kSide - 1 - y) * kSide + size_t(x)) * 4];
                pixels[size_t(y) * kSide + size_t(x)] =
                    uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
        }
        return pixels;
    }

private:
    GLuint compile(GLenum kind, const char* source)
    {
        const GLuint shader = m_gl.glCreateShader(kind);
        m_gl.glShaderSource(shader, 1, &source, nullptr);
        m_gl.glCompileShader(shader);
        GLint compiled = 0;
        m_gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            char log[512] = {};
            m_gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            ADD_FAILURE() << "GLSL: " << log;
        }
        return shader;
    }
    GLuint link(const char* vertex, const char* fragment)
    {
        const GLuint program = m_gl.glCreateProgram();
        const GLuint shaders[2] = {compile(GL_VERTEX_SHADER, vertex), compile(GL_FRAGMENT_SHADER, fragment)};
        for (GLuint shader : shaders)
            m_gl.glAttachShader(program, shader);
        m_gl.glBindAttribLocation(program, 0, "position");
        m_gl.glBindAttribLocation(program, 1, "colour");
        m_gl.glLinkProgram(program);
        for (GLuint shader : shaders)
            m_gl.glDeleteShader(shader);
        GLint linked = 0;
        m_gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked) << "the hand-written program links";
        return linked ? program : 0;
    }
    // The framebuffer, its viewport, and whether drawing turns upside down.
    void onTarget(int32_t framebuffer, int32_t side, float flipY)
    {
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffers[framebuffer]);
        m_gl.glViewport(0, 0, side, side);
        m_flipY = flipY;
    }
    void clear(float red, float green, float blue)
    {
        m_gl.glClearColor(red, green, blue, 1);
        m_gl.glClearDepthf(1);
        m_gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void drawFlat(const std::vector<double>& vertices, const std::vector<uint32_t>& indices)
    {
        m_gl.glUseProgram(m_flat);
        drawArrays(m_flat, vertices, 6, 3, indices);
    }
    // Position (x, y, z) and a second attribute of secondWords words.
    void drawArrays(GLuint program, const std::vector<double>& vertices, int32_t words, int32_t secondWords,
                    const std::vector<uint32_t>& indices)
    {
        const std::vector<float> floats(vertices.begin(), vertices.end());
        const std::vector<GLushort> shorts(indices.begin(), indices.end());
        m_gl.glUniform1f(m_gl.glGetUniformLocation(program, "flipY"), m_flipY);
        const GLsizei stride = GLsizei(words * sizeof(float));
        m_gl.glEnableVertexAttribArray(0);
        m_gl.glEnableVertexAttribArray(1);
        m_gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, floats.data());
        m_gl.glVertexAttribPointer(1, secondWords, GL_FLOAT, GL_FALSE, stride, floats.data() + 3);
        m_gl.glDrawElements(GL_TRIANGLES, GLsizei(shorts.size()), GL_UNSIGNED_SHORT, shorts.data());
        m_gl.glDisableVertexAttribArray(0);
        m_gl.glDisableVertexAttribArray(1);
    }

    const host::GlApi& m_gl;
    GLuint m_flat = 0;
    GLuint m_sampled = 0;
    GLuint m_framebuffers[2] = {};
    GLuint m_renderbuffers[2] = {};
    GLuint m_texture = 0;
    bool m_complete = false;
    float m_flipY = 1;
};

class Scene3DApiTest : public ScriptProbeFixture {
protected:
    CorePlayer* makePlayer() override { return new SharedContextPlayer(globals.get(), gc, eagl); }

    void SetUp() override
    {
        movieVersion = 30;
        ScriptProbeFixture::SetUp();
        texts.emplace(core);
        host::GraphicsError error;
        eagl = host::EaglContext::create(host::EaglContext::Api::kGles3, &error);
        if (!eagl)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES context";
        ASSERT_TRUE(host::EaglContext::setCurrent(eagl.get(), &error));
        // The back buffer lies inside the view's framebuffer, away from
        // its edges.
        surface = std::make_unique<testing3d::MesaDudud3ASurface>(*eagl, kSide + 2 * kInset, kSide + 2 * kInset);
        surface->viewport[0] = kInset;
        surface->viewport[1] = kInset;
        auto device = std::make_unique<Context3DDeviceGL>(surface.get(), device3d::kStandard);
        ASSERT_TRUE(device->initialize());
        razuvez::VmObject* classObject = toplevel->apiClass(classes::zephyl_display3D_Context3D);
        Atom argv[1] = {classObject->toAtom()};
        asMovie([&] { return context = classObject->construct(0, argv); });
        hold(razuvez::atomObject(context));
        static_cast<Context3DObject*>(razuvez::atomObject(context))->bindDevice(nullptr, std::move(device),
                                                                                 ~uint64_t(0));
    }

    void TearDown() override
    {
        if (surface)
            static_cast<Context3DObject*>(razuvez::atomObject(context))->dispose(false, nullptr);
        surface.reset();
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        texts.reset();
        ScriptProbeFixture::TearDown();
    }

    Atom num(double value) { return core->atomFromDouble(value); }
    Atom integer(int32_t value) { return razuvez::intAtom(value); }
    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }

    // The call as script makes it; its answer as text, or its error's.
    std::string on(Atom target, const char* method, std::initializer_list<Atom> arguments)
    {
        return asMovie([&] { return call(target, method, arguments); });
    }
    void act(const char* method, std::initializer_list<Atom> arguments)
    {
        ASSERT_EQ(on(context, method, arguments), "undefined") << method;
    }
    Atom made(const char* method, std::initializer_list<Atom> arguments)
    {
        Atom result = razuvez::undefinedAtom;
        const std::string answer = asMovie([&] { return result = call(context, method, arguments); });
        EXPECT_EQ(answer.rfind("[object ", 0), 0u) << method << ": " << answer;
        if (razuvez::isObjectAtom(result))
            hold(razuvez::atomObject(result));
        return result;
    }
    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        Atom argv[8] = {classObject->toAtom()};
        int32_t argc = 0;
        for (Atom argument : arguments)
            argv[++argc] = argument;
        Atom result = razuvez::undefinedAtom;
        asMovie([&] { return result = classObject->construct(argc, argv); });
        hold(razuvez::atomObject(result));
        return result;
    }
    Atom numbers(const std::vector<double>& values)
    {
        auto* vectors = static_cast<razuvez::DoubleVectorClass*>(
            toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::__AS3___vec_Vector_double));
        razuvez::DoubleVectorObject* vector = vectors->createVector(uint32_t(values.size()), false);
        hold(vector);
        for (size_t i = 0; i < values.size(); ++i)
            razuvez::DoubleVectorObject::setAt(vector, uint32_t(i), values[i]);
        return vector->toAtom();
    }
    Atom uints(const std::vector<uint32_t>& values)
    {
        auto* vectors = static_cast<razuvez::UIntVectorClass*>(
            toplevel->builtinClasses()->getOrCreateClass(razuvez::builtin::classes::__AS3___vec_Vector_uint));
        razuvez::UIntVectorObject* vector = vectors->createVector(uint32_t(values.size()), false);
        hold(vector);
        for (size_t i = 0; i < values.size(); ++i)
            razuvez::UIntVectorObject::setAt(vector, uint32_t(i), values[i]);
        return vector->toAtom();
    }
    Atom program(const std::string& vertex, const std::string& fragment)
    {
        const Atom made3D = made("createProgram", {});
        Atom arrays[2];
        const std::string* sources[2] = {&vertex, &fragment};
        for (int32_t i = 0; i < 2; ++i) {
            const agaltext::AssemblyResult result = agaltext::assemble(*sources[i]);
            EXPECT_TRUE(result.ok()) << result.error;
            razuvez::ByteArrayObject* bytes = newByteArray(toplevel);
            hold(bytes);
            bytes->byteArray().setLength(uint32_t(result.bytes.size()));
            std::memcpy(bytes->byteArray().dataPointer(), result.bytes.data(), result.bytes.size());
            bytes->stream().setEndian(razuvez::DataIOBase::Endian::Little);
            arrays[i] = bytes->toAtom();
        }
        EXPECT_EQ(on(made3D, "upload", {arrays[0], arrays[1]}), "undefined");
        return made3D;
    }

    razuvez::ByteArrayObject* bytes(const void* data, size_t size)
    {
        razuvez::ByteArrayObject* made = newByteArray(toplevel);
        hold(made);
        made->byteArray().setLength(uint32_t(size));
        std::memcpy(made->byteArray().dataPointer(), data, size);
        made->stream().setEndian(razuvez::DataIOBase::Endian::Little);
        return made;
    }
    // A second array over the first one's storage, as another worker holds it.
    void shareWithAnotherWorker(razuvez::ByteArrayObject* array)
    {
        array->byteArray().setShareable(true);
        razuvez::ByteArrayObject* other = newByteArray(toplevel);
        hold(other);
        other->byteArray().adoptSharedBuffer(array->byteArray().buffer());
        ASSERT_TRUE(array->byteArray().isShared());
    }
    // The back buffer read back by drawToBitmapData.
    Atom readBack()
    {
        const Atom bitmap = construct(classes::zephyl_display_BitmapData,
                                      {integer(kSide), integer(kSide), razuvez::falseAtom, integer(0)});
        act("drawToBitmapData", {bitmap});
        return bitmap;
    }
    // The bitmap's pixels that differ from the reference, the first few told.
    int32_t differences(Atom bitmap, const Reference& reference)
    {
        int32_t wrong = 0;
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) {
                Atom value = razuvez::undefinedAtom;
                asMovie([&] { return value = call(bitmap, "getPixel32", {integer(x), integer(y)}); });
                const uint32_t pixel = core->convertToUint32(value);
                if (pixel != reference.at(x, y) && ++wrong <= 8)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixel << " for "
                                  << reference.at(x, y);
            }
        }
        return wrong;
    }

    // The vertices (x, y, z then three more words) in one buffer, drawn as
    // the index list says.
    void draw(const std::vector<double>& vertices, int32_t words, const std::vector<uint32_t>& indices,
              const char* secondFormat)
    {
        const int32_t count = int32_t(vertices.size()) / words;
        const Atom buffer = made("createVertexBuffer", {integer(count), integer(words)});
        ASSERT_EQ(on(buffer, "uploadFromVector", {numbers(vertices), integer(0), integer(count)}), "undefined");
        const Atom list = made("createIndexBuffer", {integer(int32_t(indices.size()))});
        ASSERT_EQ(on(list, "uploadFromVector", {uints(indices), integer(0), integer(int32_t(indices.size()))}),
                  "undefined");
        act("setVertexBufferAt", {integer(0), buffer, integer(0), str("float3")});
        act("setVertexBufferAt", {integer(1), buffer, integer(3), str(secondFormat)});
        act("drawTriangles", {list, integer(0), integer(-1)});
    }
    void drawQuad(const Quad& q, int32_t side = kSide, bool reversed = false)
    {
        draw(quadVertices(q, side), 6, quadIndices(reversed), "float3");
    }
    void drawTriangle(const Triangle& t) { draw(triangleVertices(t), 6, {0, 1, 2}, "float3"); }

    // Textures from bytes, 4444 bytes, a bitmap and a rectangle texture's
    // bytes, sampled nearest onto 16 x 16 quads.
    void drawUploadedTextures(bool async)
    {
        act("configureBackBuffer", {integer(kSide), integer(kSide), integer(0), razuvez::falseAtom});
        act("clear", {num(0), num(0), num(0), num(1)});
        const Atom sampled = program("agal 1 vertex\nmov o0, a0\nmov v0, a1\n",
                                     "agal 1 fragment\ntex t0, v0, s0<2d,nearest,mipnone,clamp>\nmov o0, t0\n");
        act("setProgram", {sampled});
        const auto bgraTexel = [](int32_t tx, int32_t ty) {
            return 0xff000000u | uint32_t(0x10 + tx * 0x30) << 16 | uint32_t(0x20 + ty * 0x30) << 8 | 0x80u;
        };
        const auto packedTexel = [](int32_t tx, int32_t ty) {
            return 0xff000000u | uint32_t(tx * 4 + 1) * 17 << 16 | uint32_t(ty * 4 + 2) * 17 << 8 | 0xaau;
        };
        const auto bitmapTexel = [](int32_t tx, int32_t ty) {
            return 0xff000000u | uint32_t(0xe0 - tx * 0x20) << 16 | uint32_t(0x40 + tx * ty * 0x10) << 8 |
                   uint32_t(ty * 0x40);
        };
        std::vector<uint8_t> bgra;
        std::vector<uint8_t> packed;
        const Atom picture = construct(classes::zephyl_display_BitmapData,
                                       {integer(4), integer(4), razuvez::falseAtom, integer(0)});
        for (int32_t ty = 0; ty < 4; ++ty) {
            for (int32_t tx = 0; tx < 4; ++tx) {
                const uint32_t colour = bgraTexel(tx, ty);
                bgra.insert(bgra.end(), {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 0xff});
                // A R G B nibbles from the top of a little-endian 16-bit texel.
                const uint16_t texel = uint16_t(0xf000 | (tx * 4 + 1) << 8 | (ty * 4 + 2) << 4 | 0xa);
                packed.insert(packed.end(), {uint8_t(texel), uint8_t(texel >> 8)});
                asMovie([&] {
                    return call(picture, "setPixel32",
                                {integer(tx), integer(ty), razuvez::VmCore::atomFromUint32(bitmapTexel(tx, ty))});
                });
            }
        }
        const Atom fromBytes = made("createTexture", {integer(4), integer(4), str("bgra"), razuvez::falseAtom});
        const auto upload = [&](Atom texture, const char* method, std::initializer_list<Atom> arguments) {
            ASSERT_EQ(on(texture, (std::string(method) + (async ? "Async" : "")).c_str(), arguments), "undefined")
                << method;
            if (async)
                add(texture, "textureReady", listener("ready"));
        };
        upload(fromBytes, "uploadFromByteArray", {bytes(bgra.data(), bgra.size())->toAtom(), integer(0), integer(0)});
        const Atom fromPacked =
            made("createTexture", {integer(4), integer(4), str("bgraPacked4444"), razuvez::falseAtom});
        upload(fromPacked, "uploadFromByteArray", {bytes(packed.data(), packed.size())->toAtom(), integer(0), integer(0)});
        const Atom fromBitmap = made("createTexture", {integer(4), integer(4), str("bgra"), razuvez::falseAtom});
        upload(fromBitmap, "uploadFromBitmapData", {picture, integer(0)});
        const Atom rectangle = made("createRectangleTexture", {integer(4), integer(4), str("bgra"), razuvez::falseAtom});
        upload(rectangle, "uploadFromByteArray", {bytes(bgra.data(), bgra.size())->toAtom(), integer(0)});
        if (async) {
            Context3DObject* native = static_cast<Context3DObject*>(razuvez::atomObject(context));
            native->stopAsyncWork();
            native->completeAsyncUploads();
            EXPECT_EQ(journal.size(), 4u) << "every texture ready";
            journal.clear();
        }
    
        const struct {
            Atom texture;
            uint32_t (*texel)(int32_t, int32_t);
        } cases[] = {
            {fromBytes, +bgraTexel}, {fromPacked, +packedTexel}, {fromBitmap, +bitmapTexel}, {rectangle, +bgraTexel}};
        Reference reference;
        for (int32_t i = 0; i < 4; ++i) {
            act("setTextureAt", {integer(0), cases[i].texture});
            const double x0 = 16.0 * i;
            draw(texturedQuadVertices(x0, 0, x0 + 16, 16), 5, {0, 1, 2, 0, 2, 3}, "float2");
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 16; ++x)
                    reference.at(int32_t(x0) + x, y) = cases[i].texel(x / 4, y / 4);
        }
        EXPECT_EQ(differences(readBack(), reference), 0);
    }

    // Uploads the ATF container into the texture, synchronously or on the
    // texture's worker, whose levels the next tick uploads; answers whether
    // the upload went through (and, asynchronously, reported ready once).
    bool uploadContainer(Atom texture, const std::vector<uint8_t>& file, bool async)
    {
        const Atom data = bytes(file.data(), file.size())->toAtom();
        const std::string outcome = async ? on(texture, "uploadCompressedTextureFromByteArray",
                                               {data, integer(0), razuvez::trueAtom})
                                          : on(texture, "uploadCompressedTextureFromByteArray", {data, integer(0)});
        if (outcome != "undefined") {
            ADD_FAILURE() << outcome;
            return false;
        }
        if (!async)
            return true;
        add(texture, "textureReady", listener("ready"));
        Context3DObject* native = static_cast<Context3DObject*>(razuvez::atomObject(context));
        native->stopAsyncWork();
        native->completeAsyncUploads();
        const bool ready = journal.size() == 1;
        journal.clear();
        return ready;
    }
    void drawAtfBlockTextures(bool async);
    void drawAtfCube(bool async);

    std::optional<MessageTexts> texts;
    std::shared_ptr<host::EaglContext> eagl;
    std::unique_ptr<testing3d::MesaDudud3ASurface> surface;
    Atom context = razuvez::undefinedAtom;
};

TEST_F(Scene3DApiTest, TheSceneEqualsTheCpuReference)
{
    const Reference reference = sceneReference();
    act("configureBackBuffer", {integer(kSide), integer(kSide), integer(0), razuvez::trueAtom});
    act("clear", {num(0), num(0), num(0), num(1)});

    const Atom flat = program("agal 1 vertex\nmov o0, a0\nmov v0, a1\n", "agal 1 fragment\nmov o0, v0\n");
    act("setProgram", {flat});

    act("setScissorRectangle", {construct(classes::zephyl_geom_Rectangle,
                                           {num(0), num(0), num(kScissorSide), num(kScissorSide)})});
    drawQuad(kScissored);
    act("setScissorRectangle", {razuvez::nullObjectAtom});

    act("setDepthTest", {razuvez::trueAtom, str("less")});
    drawQuad(kNearer);
    drawQuad(kFarther);
    act("setDepthTest", {razuvez::falseAtom, str("always")});

    act("setCulling", {str("back")});
    drawQuad(kCulled, kSide, true);
    drawQuad(kFacing);
    act("setCulling", {str("none")});

    drawTriangle(kFlat);

    const Atom texture =
        made("createTexture", {integer(kTextureSide), integer(kTextureSide), str("bgra"), razuvez::trueAtom});
    act("setRenderToTexture", {texture});
    act("clear", {num(1), num(1), num(0), num(1)});
    drawQuad(kTextureTopLeft, kTextureSide);
    drawQuad(kTextureBottomRight, kTextureSide);
    act("setRenderToBackBuffer", {});
    const Atom sampled = program("agal 1 vertex\nmov o0, a0\nmov v0, a1\n",
                                 "agal 1 fragment\ntex t0, v0, s0<2d,nearest,mipnone,clamp>\nmov o0, t0\n");
    act("setProgram", {sampled});
    act("setTextureAt", {integer(0), texture});
    draw(sampledQuadVertices(), 5, {0, 1, 2, 0, 2, 3}, "float2");

    const Atom bitmap = readBack();
    const int32_t wrong = differences(bitmap, reference);
    EXPECT_EQ(wrong, 0);
    // The clears were held to the back buffer's rectangle on the view's
    // framebuffer: its edges keep what the view had.
    const int32_t far = kSide + 2 * kInset - 1;
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {far, far}, {0, far}, {far, 0},
                                                                        {kInset - 1, kInset}, {kInset, kInset - 1}})
        EXPECT_EQ(surface->pixel(x, y), 0u) << x << "," << y;
    EXPECT_EQ(surface->pixel(kInset, kInset), kBlack) << "the culled quad's corner, cleared";
    EXPECT_EQ(surface->pixel(kInset + 20, kInset), kCyan) << "the bottom row, upright on the view";
    if (wrong) {
        const auto letter = [](uint32_t c) {
            switch (c) {
            case kBlack: return '.';
            case kBlue: return 'b';
            case kRed: return 'r';
            case kGreen: return 'g';
            case kCyan: return 'c';
            case kMagenta: return 'm';
            case kYellow: return 'y';
            default: return '?';
            }
        };
        std::string map;
        for (int32_t y = 0; y < kSide; y += 2) {
            for (int32_t x = 0; x < kSide; x += 2) {
                Atom value = razuvez::undefinedAtom;
                asMovie([&] { return value = call(bitmap, "getPixel32", {integer(x), integer(y)}); });
                map += letter(core->convertToUint32(value));
            }
            map += "   ";
            for (int32_t x = 0; x < kSide; x += 2)
                map += letter(reference.at(x, y));
            map += "\n";
        }
        ADD_FAILURE() << "read back (left) and reference (right), every second pixel:\n" << map;
    }
}

// Buffers and programs through the GL device keep the script's rules and
// reach GL as uploaded: vertices from a byte array after an offset, indices
// from an array another worker shares (copied under its lock), a range past
// the buffer refused before the device, and an AGAL error raised to script.
TEST_F(Scene3DApiTest, ByteArrayUploadsReachTheGlDeviceAsTheirBytes)
{
    act("configureBackBuffer", {integer(kSide), integer(kSide), integer(0), razuvez::falseAtom});
    act("clear", {num(0), num(0), num(0), num(1)});
    Reference reference;
    const Quad quad{8, 8, 24, 40, 0, kRed};
    reference.fill([&](double x, double y) { return x > quad.x0 && x < quad.x1 && y > quad.y0 && y < quad.y1; },
                   quad.colour);

    const Atom flat = program("agal 1 vertex\nmov o0, a0\nmov v0, a1\n", "agal 1 fragment\nmov o0, v0\n");
    act("setProgram", {flat});
    const std::vector<double> words = quadVertices(quad, kSide);
    std::vector<float> floats = {-7, -7};
    floats.insert(floats.end(), words.begin(), words.end());
    const Atom vertices = made("createVertexBuffer", {integer(4), integer(6)});
    ASSERT_EQ(on(vertices, "uploadFromByteArray",
                 {bytes(floats.data(), floats.size() * 4)->toAtom(), integer(8), integer(0), integer(4)}),
              "undefined");

    const std::vector<uint16_t> shorts = {0, 1, 2, 0, 2, 3};
    razuvez::ByteArrayObject* shared = bytes(shorts.data(), shorts.size() * 2);
    shareWithAnotherWorker(shared);
    const Atom indices = made("createIndexBuffer", {integer(6)});
    EXPECT_EQ(on(indices, "uploadFromByteArray", {shared->toAtom(), integer(0), integer(5), integer(2)}),
              "RangeError: Error #3669: Bad input size.");
    ASSERT_EQ(on(indices, "uploadFromByteArray", {shared->toAtom(), integer(0), integer(0), integer(6)}),
              "undefined");
    act("setVertexBufferAt", {integer(0), vertices, integer(0), str("float3")});
    act("setVertexBufferAt", {integer(1), vertices, integer(3), str("float3")});
    act("drawTriangles", {indices, integer(0), integer(-1)});
    EXPECT_EQ(differences(readBack(), reference), 0);

    const Atom broken = made("createProgram", {});
    const agaltext::AssemblyResult vertex = agaltext::assemble("agal 1 vertex\nmov o0, a0\n");
    const agaltext::AssemblyResult fragment = agaltext::assemble("agal 1 fragment\nmov o0, c0\n");
    std::vector<uint8_t> notAgal = fragment.bytes;
    notAgal[0] = 0xa1;
    EXPECT_EQ(on(broken, "upload",
                 {bytes(vertex.bytes.data(), vertex.bytes.size())->toAtom(),
                  bytes(notAgal.data(), notAgal.size())->toAtom()}),
              "Error: Error #3616: AGAL validation failed: Not an AGAL program. Wrong magic byte for fragment program.");
}

// The judge: the same scene drawn with hand-written GLSL on Mesa leaves the
// same pixels as the CPU reference, which the script's scene equals.
TEST_F(Scene3DApiTest, TheSceneDrawnWithHandWrittenGlslEqualsTheCpuReference)
{
    const Reference reference = sceneReference();
    GlslScene judge(eagl->gl());
    ASSERT_TRUE(judge.ready());
    const std::vector<uint32_t> pixels = judge.draw();
    ASSERT_EQ(eagl->gl().glGetError(), GLenum(GL_NO_ERROR));
    int32_t wrong = 0;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            const uint32_t pixel = pixels[size_t(y) * kSide + size_t(x)];
            if (pixel != reference.at(x, y) && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixel << " for "
                              << reference.at(x, y);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Textures filled from script, sampled nearest onto 16 x 16 quads (each
// texel four by four) and read back: the bytes of a bgra and a 4444
// texture, a bitmap's pixels and a rectangle texture's bytes arrive as the
// colours they stand for.
TEST_F(Scene3DApiTest, UploadedTexturesAreSampledAsTheirTexels)
{
    // The asynchronous variants upload on workers of their own contexts and
    // must show the same texels once "textureReady" came.
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        drawUploadedTextures(async);
    }
}

// ATF containers of raw DXT1 and DXT5 blocks uploaded from script into new
// "compressed" and "compressedAlpha" textures go to Mesa as S3TC blocks;
// sampled nearest onto 16 x 16 quads, they read back as the software
// decoder's texels of the same file, within Mesa's rounding of the
// interpolated colours, uploaded at once or on the textures' workers.
TEST_F(Scene3DApiTest, AtfBlockTexturesReadBackAsTheSoftwareDecodersTexels)
{
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        drawAtfBlockTextures(async);
    }
}

void Scene3DApiTest::drawAtfBlockTextures(bool async)
{
    act("configureBackBuffer", {integer(kSide), integer(kSide), integer(0), razuvez::falseAtom});
    act("clear", {num(0), num(0), num(0), num(1)});
    // Four 4 x 4 blocks of an 8 x 8 level: colour endpoints with the first
    // above the second (four opaque colours), varied indices; DXT5's alpha
    // endpoints both 255.
    const auto colourBlock = [](int32_t b, std::vector<uint8_t>& out) {
        const uint16_t c0 = uint16_t(0xf800 - b * 0x1841);
        const uint16_t c1 = uint16_t(0x07e0 + b * 0x0803);
        out.insert(out.end(), {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8), uint8_t(0x1b + b * 0x31),
                               0xe4, uint8_t(0x4e ^ b), uint8_t(0xb1 + b)});
    };
    std::vector<uint8_t> dxt1;
    std::vector<uint8_t> dxt5;
    for (int32_t b = 0; b < 4; ++b) {
        colourBlock(b, dxt1);
        dxt5.insert(dxt5.end(), {0xff, 0xff, 0, 0, 0, 0, 0, 0});
        colourBlock(b, dxt5);
    }
    const auto container = [](uint8_t code, const std::vector<uint8_t>& blocks) {
        testimages::AtfFile file;
        file.format = code;
        file.log2Width = file.log2Height = 3;
        file.subBlocks = {blocks, std::vector<uint8_t>(4 * 8, 0x55),
                          std::vector<uint8_t>(code == 5 ? 8 * 8 : 4 * 8, 0x33)};
        return file.bytes();
    };
    // The sampler's format field names the texture's: 1 DXT1, 2 DXT5.
    const struct {
        const char* format;
        std::vector<uint8_t> file;
        const char* sampler;
    } cases[] = {{"compressed", container(3, dxt1), "mode1"}, {"compressedAlpha", container(5, dxt5), "mode2"}};
    Reference reference;
    for (int32_t i = 0; i < 2; ++i) {
        const std::vector<uint8_t>& file = cases[i].file;
        AtfReader software(66, file.data(), file.size(), true);
        ASSERT_TRUE(software.decode(kAtfTargetSoftwareDxt)) << cases[i].format;
        const Atom made3D = made("createTexture", {integer(8), integer(8), str(cases[i].format), razuvez::falseAtom});
        ASSERT_TRUE(uploadContainer(made3D, file, async)) << cases[i].format;
        act("setProgram", {program("agal 1 vertex\nmov o0, a0\nmov v0, a1\n",
                                   std::string("agal 1 fragment\ntex t0, v0, s0<2d,nearest,mipnone,clamp,") +
                                       cases[i].sampler + ">\nmov o0, t0\n")});
        act("setTextureAt", {integer(0), made3D});
        const double x0 = 16.0 * i;
        draw(texturedQuadVertices(x0, 0, x0 + 16, 16), 5, {0, 1, 2, 0, 2, 3}, "float2");
        const uint8_t* texels = software.levelData(0, 0);
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                uint32_t texel = 0;
                std::memcpy(&texel, texels + (size_t(y / 2) * 8 + size_t(x / 2)) * 4, 4);
                reference.at(int32_t(x0) + x, y) = texel;
            }
        }
    }
    const Atom bitmap = readBack();
    int32_t wrong = 0;
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            Atom value = razuvez::undefinedAtom;
            asMovie([&] { return value = call(bitmap, "getPixel32", {integer(x), integer(y)}); });
            const uint32_t pixel = core->convertToUint32(value);
            const uint32_t expected = reference.at(x, y);
            int32_t worst = 0;
            for (int32_t shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int32_t(pixel >> shift & 0xff) - int32_t(expected >> shift & 0xff)));
            if (worst > 1 && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixel << " for " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// An ATF cube of one DXT1 block a face, each face its own colour, uploaded
// from script into a "compressed" cube, at once or on its worker: sampled
// towards the centre of each GL face, Mesa shows the colour of the ATF face
// the upload swapped into it (faces 0 and 1, 2 and 3, 4 and 5 trade
// places).
TEST_F(Scene3DApiTest, AtfCubeFacesLandSwappedInPairs)
{
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        drawAtfCube(async);
    }
}

void Scene3DApiTest::drawAtfCube(bool async)
{
    act("configureBackBuffer", {integer(kSide), integer(kSide), integer(0), razuvez::falseAtom});
    act("clear", {num(0), num(0), num(0), num(1)});
    testimages::AtfFile file;
    file.format = 3;
    file.cube = true;
    file.log2Width = file.log2Height = 2;
    // A cube is sampled complete: levels of 4, 2 and 1 texels, one block each.
    file.levels = 3;
    const uint16_t colours[6] = {0xf800, 0x07e0, 0x001f, 0xffe0, 0xf81f, 0x07ff};
    for (uint16_t c0 : colours) {
        for (int32_t level = 0; level < 3; ++level) {
            // Every index 0: the whole block is the first endpoint.
            file.subBlocks.push_back({uint8_t(c0), uint8_t(c0 >> 8), 0, 0, 0, 0, 0, 0});
            file.subBlocks.push_back(std::vector<uint8_t>(4 * 8, 0x55));
            file.subBlocks.push_back(std::vector<uint8_t>(8, 0x33));
        }
    }
    const std::vector<uint8_t> bytesOfFile = file.bytes();
    AtfReader software(66, bytesOfFile.data(), bytesOfFile.size(), true);
    ASSERT_TRUE(software.decode(kAtfTargetSoftwareDxt));
    const Atom faces = made("createCubeTexture", {integer(4), str("compressed"), razuvez::falseAtom});
    ASSERT_TRUE(uploadContainer(faces, bytesOfFile, async));
    act("setProgram", {program("agal 1 vertex\nmov o0, a0\nmov v0, a1\n",
                               "agal 1 fragment\ntex t0, v0, s0<cube,nearest,mipnone,clamp,mode1>\nmov o0, t0\n")});
    act("setTextureAt", {integer(0), faces});
    // A draw the device refuses says why.
    toplevel->setPublicProperty(context, core->internLatin1("enableErrorChecking"), razuvez::trueAtom);
    // +X, -X, +Y, -Y, +Z, -Z: the GL faces in their order.
    const double directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    Reference reference;
    for (int32_t face = 0; face < 6; ++face) {
        const double x0 = 8.0 * face;
        std::vector<double> vertices;
        const double xs[4] = {x0, x0 + 8, x0 + 8, x0};
        const double ys[4] = {0, 0, 8, 8};
        for (int32_t k = 0; k < 4; ++k)
            vertices.insert(vertices.end(), {clipX(xs[k], kSide), clipY(ys[k], kSide), 0.0, directions[face][0],
                                             directions[face][1], directions[face][2]});
        draw(vertices, 6, {0, 1, 2, 0, 2, 3}, "float3");
        uint32_t texel = 0;
        std::memcpy(&texel, software.levelData(0, face ^ 1), 4);
        reference.fill([&](double x, double y) { return x > x0 && x < x0 + 8 && y < 8; }, texel);
    }
    EXPECT_EQ(differences(readBack(), reference), 0);
}

// A video texture fed by a stream of generated YUV pictures, sampled
// nearest onto a quad over the whole back buffer, reads back as the
// player's software conversion of each quadrant's colour in the colour
// space the stream names, within Mesa's rounding; before its first picture
// nothing is drawn with it.
TEST_F(Scene3DApiTest, AVideoTextureShowsTheStreamsPictureAsTheSoftwareConversionGivesIt)
{
    act("configureBackBuffer", {integer(kSide), integer(kSide), integer(0), razuvez::falseAtom});
    act("clear", {num(0), num(0), num(0), num(1)});
    const Atom sampled = program("agal 1 vertex\nmov o0, a0\nmov v0, a1\n",
                                 "agal 1 fragment\ntex t0, v0, s0<2d,nearest,mipnone,clamp>\nmov o0, t0\n");
    act("setProgram", {sampled});
    const Atom texture = made("createVideoTexture", {});
    testing_video::SyntheticVideoFeed feed;
    // BT.709 in full range, as the decoder names it.
    feed.colorSpaceIndex = 17;
    const Atom stream = hold(testing_video::FeedSource::make(toplevel, &feed))->toAtom();
    ASSERT_EQ(on(texture, "attachNetStream", {stream}), "undefined");
    act("setTextureAt", {integer(0), texture});
    const std::vector<double> vertices = texturedQuadVertices(0, 0, kSide, kSide);
    const Atom buffer = made("createVertexBuffer", {integer(4), integer(5)});
    ASSERT_EQ(on(buffer, "uploadFromVector", {numbers(vertices), integer(0), integer(4)}), "undefined");
    const Atom list = made("createIndexBuffer", {integer(6)});
    ASSERT_EQ(on(list, "uploadFromVector", {uints({0, 1, 2, 0, 2, 3}), integer(0), integer(6)}), "undefined");
    act("setVertexBufferAt", {integer(0), buffer, integer(0), str("float3")});
    act("setVertexBufferAt", {integer(1), buffer, integer(3), str("float2")});
    toplevel->setPublicProperty(context, core->internLatin1("enableErrorChecking"), razuvez::trueAtom);
    EXPECT_EQ(on(context, "drawTriangles", {list}), "Error: Error #3605: Sampler 0 binds an invalid texture.")
        << "a texture without a picture samples nothing";

    feed.decodePicture();
    act("drawTriangles", {list});
    YuvColorTable* table = YuvColorTable::create(kColorMatrixBt709, true);
    ASSERT_NE(table, nullptr);
    const Atom bitmap = readBack();
    int32_t wrong = 0;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            // Texel (x, y / 2) of the 64 x 32 picture.
            const testing_video::YuvSample sample = feed.quadrant(x, y / 2);
            YuvPlanes planes;
            planes.y = &sample.y;
            planes.u = &sample.u;
            planes.v = &sample.v;
            planes.yStride = 1;
            planes.uvStride = 1;
            const uint32_t expected = convertPixel(*table, planes, 0, 0) | 0xff000000u;
            Atom value = razuvez::undefinedAtom;
            asMovie([&] { return value = call(bitmap, "getPixel32", {integer(x), integer(y)}); });
            const uint32_t pixel = core->convertToUint32(value);
            int32_t worst = 0;
            for (int32_t shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int32_t(pixel >> shift & 0xff) - int32_t(expected >> shift & 0xff)));
            if (worst > 2 && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixel << " for " << expected;
        }
    }
    YuvColorTable::destroy(table);
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace coreplayer::api
