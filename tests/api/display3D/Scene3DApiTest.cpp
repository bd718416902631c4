// A scene drawn from script through the GL device on Mesa and read back
// with drawToBitmapData: clears held to the back buffer's rectangle on the
// view's framebuffer, a scissored draw, depth-tested overlaps, culling,
// a flat triangle, and a render-to-texture pass sampled back nearest onto a
// magnified quad. The pixels must equal a reference the test paints on the
// CPU: flat fills by pixel centres, texels by nearest sampling.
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
#include "tests/api/MessageTexts.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/player/gpu/device3dgl/MesaDudud3ASurface.h"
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

class Scene3DApiTest : public ScriptProbeFixture {
protected:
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
    static double clipX(double x, int32_t side) { return x / (side / 2.0) - 1; }
    static double clipY(double y, int32_t side) { return 1 - y / (side / 2.0); }
    static void colourOf(uint32_t colour, std::vector<double>& out)
    {
        out.push_back(double(colour >> 16 & 0xff) / 255);
        out.push_back(double(colour >> 8 & 0xff) / 255);
        out.push_back(double(colour & 0xff) / 255);
    }
    // Two triangles, each clockwise on the target (y down) unless reversed.
    void drawQuad(const Quad& q, int32_t side = kSide, bool reversed = false)
    {
        std::vector<double> vertices;
        const double xs[4] = {q.x0, q.x1, q.x1, q.x0};
        const double ys[4] = {q.y0, q.y0, q.y1, q.y1};
        for (int32_t i = 0; i < 4; ++i) {
            vertices.insert(vertices.end(), {clipX(xs[i], side), clipY(ys[i], side), q.z});
            colourOf(q.colour, vertices);
        }
        const std::vector<uint32_t> clockwise = {0, 1, 2, 0, 2, 3};
        const std::vector<uint32_t> counter = {0, 2, 1, 0, 3, 2};
        draw(vertices, 6, reversed ? counter : clockwise, "float3");
    }
    void drawTriangle(const Triangle& t)
    {
        std::vector<double> vertices;
        for (int32_t i = 0; i < 3; ++i) {
            vertices.insert(vertices.end(), {clipX(t.x[i], kSide), clipY(t.y[i], kSide), 0.0});
            colourOf(t.colour, vertices);
        }
        draw(vertices, 6, {0, 1, 2}, "float3");
    }

    std::optional<MessageTexts> texts;
    std::shared_ptr<host::EaglContext> eagl;
    std::unique_ptr<testing3d::MesaDudud3ASurface> surface;
    Atom context = razuvez::undefinedAtom;
};

TEST_F(Scene3DApiTest, TheSceneEqualsTheCpuReference)
{
    Reference reference;
    act("configureBackBuffer", {integer(kSide), integer(kSide), integer(0), razuvez::trueAtom});
    act("clear", {num(0), num(0), num(0), num(1)});

    const Atom flat = program("agal 1 vertex\nmov o0, a0\nmov v0, a1\n", "agal 1 fragment\nmov o0, v0\n");
    act("setProgram", {flat});

    // A quad drawn through a scissor.
    act("setScissorRectangle", {construct(classes::zephyl_geom_Rectangle, {num(0), num(0), num(16), num(16)})});
    drawQuad(Quad{0, 0, 32, 32, 0, kBlue});
    act("setScissorRectangle", {razuvez::nullObjectAtom});
    reference.fill([](double x, double y) { return x < 16 && y < 16; }, kBlue);

    // The nearer quad first: the farther one stays behind it.
    act("setDepthTest", {razuvez::trueAtom, str("less")});
    const Quad nearer{16, 16, 48, 48, 0.5, kRed};
    const Quad farther{32, 32, 64, 64, 0.75, kGreen};
    drawQuad(nearer);
    drawQuad(farther);
    reference.fill([&](double x, double y) { return x > 32 && y > 32; }, kGreen);
    reference.fill([&](double x, double y) { return x > 16 && x < 48 && y > 16 && y < 48; }, kRed);
    act("setDepthTest", {razuvez::falseAtom, str("always")});

    // Back faces culled: the reversed quad leaves nothing.
    act("setCulling", {str("back")});
    drawQuad(Quad{0, 48, 16, 64, 0, kYellow}, kSide, true);
    drawQuad(Quad{16, 48, 32, 64, 0, kCyan});
    act("setCulling", {str("none")});
    reference.fill([](double x, double y) { return x > 16 && x < 32 && y > 48; }, kCyan);

    // Vertices on an eighth of a pixel, so that no centre lies on an edge.
    const Triangle triangle{{20.25, 44.25, 20.25}, {2.125, 2.125, 14.625}, kMagenta};
    drawTriangle(triangle);
    reference.fill(
        [&](double x, double y) {
            const double a = edge(triangle.x[0], triangle.y[0], triangle.x[1], triangle.y[1], x, y);
            const double b = edge(triangle.x[1], triangle.y[1], triangle.x[2], triangle.y[2], x, y);
            const double c = edge(triangle.x[2], triangle.y[2], triangle.x[0], triangle.y[0], x, y);
            EXPECT_GT(std::min({std::abs(a), std::abs(b), std::abs(c)}), 1e-6) << "a centre on an edge";
            return a > 0 && b > 0 && c > 0;
        },
        kMagenta);

    // Four quadrants rendered into an 8 x 8 texture, sampled back nearest
    // onto 16 x 16 pixels: each texel two by two.
    const Atom texture = made("createTexture", {integer(8), integer(8), str("bgra"), razuvez::trueAtom});
    act("setRenderToTexture", {texture});
    act("clear", {num(1), num(1), num(0), num(1)});
    drawQuad(Quad{0, 0, 4, 4, 0, kMagenta}, 8);
    drawQuad(Quad{4, 4, 8, 8, 0, kBlue}, 8);
    act("setRenderToBackBuffer", {});
    const Atom sampled = program("agal 1 vertex\nmov o0, a0\nmov v0, a1\n",
                                 "agal 1 fragment\ntex t0, v0, s0<2d,nearest,mipnone,clamp>\nmov o0, t0\n");
    act("setProgram", {sampled});
    act("setTextureAt", {integer(0), texture});
    std::vector<double> vertices;
    const double xs[4] = {48, 64, 64, 48};
    const double ys[4] = {0, 0, 16, 16};
    const double us[4] = {0, 1, 1, 0};
    const double vs[4] = {0, 0, 1, 1};
    for (int32_t i = 0; i < 4; ++i)
        vertices.insert(vertices.end(), {clipX(xs[i], kSide), clipY(ys[i], kSide), 0.0, us[i], vs[i]});
    draw(vertices, 5, {0, 1, 2, 0, 2, 3}, "float2");
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 48; x < 64; ++x) {
            const int32_t tx = (x - 48) / 2;
            const int32_t ty = y / 2;
            reference.at(x, y) = tx < 4 && ty < 4 ? kMagenta : tx >= 4 && ty >= 4 ? kBlue : kYellow;
        }
    }

    const Atom bitmap = construct(classes::zephyl_display_BitmapData,
                                  {integer(kSide), integer(kSide), razuvez::falseAtom, integer(0)});
    act("drawToBitmapData", {bitmap});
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

} // namespace
} // namespace coreplayer::api
