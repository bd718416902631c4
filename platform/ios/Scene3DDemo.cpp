/*
 * Draws a small depth-tested scene through the movie's 3D context, using script calls made from
 * C++. The constructor adds a label and a frame listener; the first scene3DTick() requests a
 * context, and the answer comes later as an event. scene3DCreated() then builds the program and
 * buffers and stores them as properties of the movie, from which drawScene() takes them on each
 * later tick. If the request fails, scene3DFailed() may paint a marker, while the ticks go on
 * without drawing.
 */
#include "platform/ios/Scene3DDemo.h"

#include <cstddef>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "platform/ios/DemoScript.h"
#include "platform/ios/Scene3DIndices.h"
#include "platform/ios/Scene3DVertexProgram.h"
#include "platform/ios/Scene3DFragmentProgram.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::scene3d {
extern const ::razuvez::CompiledAbcRecord kScene3DAbcRecord;
extern const void* kScene3DAbcRecordMethods[];
} // namespace vyr::scene3d

namespace vyr {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;

using demoscript::field;
using demoscript::listen;
using demoscript::text;

void setField(CompiledFrame& frame, Atom object, const char* name, Atom value)
{
    frame.setProperty(frame.publicName(name), object, value);
}

// shape.graphics: beginFill(colour); drawRect(x, y, width, height); endFill()
void paintRect(CompiledFrame& frame, Atom shape, const Scene3DRect& r)
{
    // Nothing is cleared first, so this suits a newly made shape; a second call on the same one
    // would add to its drawing.
    const Atom graphics = field(frame, shape, "graphics");
    frame.callProperty(frame.publicName("beginFill"), graphics, frame.toAtom(r.color));
    frame.callProperty(frame.publicName("drawRect"), graphics, frame.toAtom(r.x), frame.toAtom(r.y),
                       frame.toAtom(r.width), frame.toAtom(r.height));
    frame.callProperty(frame.publicName("endFill"), graphics);
}

// addChild(new Shape()) with the rectangle painted in it.
void addRect(CompiledFrame& frame, Atom self, const Scene3DRect& r)
{
    // The shape itself stays at the origin, so the rectangle's x and y serve directly as
    // coordinates in self.
    const Atom shape = frame.construct(frame.getLex(frame.packageName("zephyl.display", "Shape")));
    paintRect(frame, shape, r);
    frame.callProperty(frame.publicName("addChild"), self, shape);
}

// new Vector.<type>() holding the values.
template <typename Value>
Atom vectorOf(CompiledFrame& frame, const char* type, const std::vector<Value>& values)
{
    // The generic class comes first and its type argument second, which is the 2 passed below.
    Atom typeArguments[] = {frame.getLex(frame.packageName("__AS3__.vec", "Vector")),
                            frame.getLex(frame.publicName(type))};
    const Atom vector = frame.construct(razuvez::aotApplyType(frame.link(), 2, typeArguments));
    for (Value value : values)
        frame.callProperty(frame.publicName("push"), vector, frame.toAtom(value));
    return vector;
}

// A little-endian ByteArray of the assembled program.
template <size_t N>
Atom programBytes(CompiledFrame& frame, const uint8_t (&bytes)[N])
{
    const Atom array = frame.construct(frame.getLex(frame.packageName("zephyl.utils", "ByteArray")));
    // The byte order doesn't affect writeByte; it matters to code that reads wider words from the
    // array.
    setField(frame, array, "endian", text(frame, "littleEndian"));
    for (uint8_t byte : bytes)
        frame.callProperty(frame.publicName("writeByte"), array, frame.toAtom(int32_t(byte)));
    return array;
}

// Stage pixels to clip space.
double clipX(double x) { return x / (kScene3DWidth / 2.0) - 1; }
// Script y grows downwards and clip y upwards, hence the flip: y = 0 gives 1, 48 gives 0 and 96
// gives -1.
double clipY(double y) { return 1 - y / (kScene3DHeight / 2.0); }

// A vertex: x, y, z, then red, green and blue.
void addVertex(std::vector<double>& words, double x, double y, double z, int32_t color)
{
    // Six numbers per vertex, a layout that drawScene() and scene3DCreated() both rely on. Corner
    // (16, 16) at depth 0.25 in 0x20c040 becomes about -0.75, 0.667, 0.25, 0.125, 0.753, 0.251.
    words.insert(words.end(), {clipX(x), clipY(y), z, double(color >> 16 & 0xff) / 255,
                               double(color >> 8 & 0xff) / 255, double(color & 0xff) / 255});
}

// The scene's vertices and the triangles through them, in drawing order.
void sceneGeometry(std::vector<double>& words, std::vector<int32_t>& triangles)
{
    for (const Scene3DQuad& q : kScene3DQuads) {
        const auto first = int32_t(words.size() / 6);
        addVertex(words, q.x0, q.y0, q.z, q.color);
        addVertex(words, q.x1, q.y0, q.z, q.color);
        addVertex(words, q.x1, q.y1, q.z, q.color);
        addVertex(words, q.x0, q.y1, q.z, q.color);
        // Both orders split the quad along the same diagonal and differ only in winding, which
        // decides what culling removes. The second quad starts at vertex 4 and gives 4, 5, 6, 4,
        // 6, 7; the reversed third starts at 8 and gives 8, 10, 9, 8, 11, 10.
        const int32_t clockwise[6] = {0, 1, 2, 0, 2, 3};
        const int32_t counter[6] = {0, 2, 1, 0, 3, 2};
        for (int32_t corner : q.reversed ? counter : clockwise)
            triangles.push_back(first + corner);
    }
    const auto first = int32_t(words.size() / 6);
    for (int32_t i = 0; i < 3; ++i) {
        addVertex(words, kScene3DTriangle.x[i], kScene3DTriangle.y[i], 0, kScene3DTriangle.color);
        triangles.push_back(first + i);
    }
}

// public function Scene3D(): the label over the scene, and the frame listener.
Atom scene3DConstruct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    addRect(frame, self->toAtom(), kScene3DLabel);
    listen(frame, self->toAtom(), "enterFrame", self->toAtom(), "tick");
    return razuvez::undefinedAtom;
}

// context.clear(...); the scene's one draw; context.present()
void drawScene(CompiledFrame& frame, Atom demo, Atom context)
{
    // Shifts bind tighter than the mask, so each channel is moved down first and then cut to 8
    // bits: 0x203040 gives 32, 48 and 64, each divided by 255.
    const auto channel = [&](int32_t shift) { return frame.toAtom(double(kScene3DClearColor >> shift & 0xff) / 255); };
    frame.callProperty(frame.publicName("clear"), context, channel(16), channel(8), channel(0), frame.toAtom(1.0));
    frame.callProperty(frame.publicName("setProgram"), context, field(frame, demo, "program"));
    const Atom vertices = field(frame, demo, "vertices");
    frame.callProperty(frame.publicName("setVertexBufferAt"), context, frame.toAtom(0), vertices, frame.toAtom(0),
                       text(frame, "float3"));
    // The same buffer feeds both inputs: position from number 0 of each vertex, colour from number
    // 3.
    frame.callProperty(frame.publicName("setVertexBufferAt"), context, frame.toAtom(1), vertices, frame.toAtom(3),
                       text(frame, "float3"));
    frame.callProperty(frame.publicName("setDepthTest"), context, frame.toAtom(true), text(frame, "less"));
    frame.callProperty(frame.publicName("setCulling"), context, text(frame, "back"));
    // A count of -1 draws all the triangles in the index buffer, so the count needn't be kept.
    frame.callProperty(frame.publicName("drawTriangles"), context, field(frame, demo, "indices"), frame.toAtom(0),
                       frame.toAtom(-1));
    frame.callProperty(frame.publicName("present"), context);
}

// public function tick(e:Event):void. The first frame asks for a context;
// every frame with one draws the scene.
Atom scene3DTick(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    const int32_t frames = frame.toInt32(field(frame, demo, "frames")) + 1;
    setField(frame, demo, "frames", frame.toAtom(frames));
    if (frames == 1) {
        // layer = stage.dudud3As[0]
        const Atom layer = frame.getProperty(frame.runtimeName("0"), field(frame, field(frame, demo, "stage"), "dudud3As"));
        setField(frame, demo, "layer", layer);
        // Listeners are added before the request, so its outcome can't arrive unheard.
        listen(frame, layer, "context3DCreate", demo, "created");
        listen(frame, layer, "error", demo, "failed");
        frame.callProperty(frame.publicName("requestContext3D"), layer);
    }
    const Atom context = field(frame, demo, "context");
    // The field stays unset until scene3DCreated() runs, so frames before that draw nothing.
    if (!razuvez::isNullOrUndefined(context))
        drawScene(frame, demo, context);
    return razuvez::undefinedAtom;
}

// public function created(e:Event):void, at each new context (the first,
// and one made again after a loss): its back buffer, program and buffers.
Atom scene3DCreated(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom demo = self->toAtom();
    // Read from the layer at each event, because a program or buffer made by a lost context can't
    // be used with its successor. Everything below is therefore rebuilt and its field replaced.
    const Atom context = field(frame, field(frame, demo, "layer"), "context3D");
    setField(frame, demo, "context", context);
    // The last argument asks for a depth buffer, which the depth test in drawScene() needs.
    frame.callProperty(frame.publicName("configureBackBuffer"), context, frame.toAtom(kScene3DWidth),
                       frame.toAtom(kScene3DHeight), frame.toAtom(0), frame.toAtom(true));

    const Atom program = frame.callProperty(frame.publicName("createProgram"), context);
    frame.callProperty(frame.publicName("upload"), program, programBytes(frame, scene3d::kVertexProgram),
                       programBytes(frame, scene3d::kFragmentProgram));
    setField(frame, demo, "program", program);

    std::vector<double> words;
    std::vector<int32_t> triangles;
    sceneGeometry(words, triangles);
    // Three quads of four corners and one triangle make 15 vertices, or 90 numbers; the index
    // count below is 3 * 6 + 3 = 21.
    const auto count = int32_t(words.size() / 6);
    const Atom vertices = frame.callProperty(frame.publicName("createVertexBuffer"), context, frame.toAtom(count),
                                             frame.toAtom(6));
    frame.callProperty(frame.publicName("uploadFromVector"), vertices, vectorOf(frame, "Number", words),
                       frame.toAtom(0), frame.toAtom(count));
    setField(frame, demo, "vertices", vertices);
    const auto indexCount = int32_t(triangles.size());
    const Atom indices = frame.callProperty(frame.publicName("createIndexBuffer"), context, frame.toAtom(indexCount));
    frame.callProperty(frame.publicName("uploadFromVector"), indices, vectorOf(frame, "uint", triangles),
                       frame.toAtom(0), frame.toAtom(indexCount));
    setField(frame, demo, "indices", indices);
    return razuvez::undefinedAtom;
}

// public function failed(e:ErrorEvent):void: no context here, shown by
// the marker.
Atom scene3DFailed(VmObject* self, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Other error numbers are ignored and leave the stage without a marker.
    if (frame.toInt32(field(frame, event->toAtom(), "errorID")) == kScene3DUnavailableError)
        addRect(frame, self->toAtom(), kScene3DUnavailableMarker);
    return razuvez::undefinedAtom;
}

} // namespace

const razuvez::CompiledAbcRecord* bindScene3DDemo()
{
    using namespace scene3d;
    // Each slot must get the function whose parameters fit its use, since the casts hide a
    // mismatch from the compiler.
    const void** code = kScene3DAbcRecordMethods;
    code[methods::Scene3D_iinit] = reinterpret_cast<const void*>(&scene3DConstruct);
    code[methods::Scene3D_cinit] = reinterpret_cast<const void*>(&coreplayer::api::emptyClassInit);
    code[methods::Scene3D_tick] = reinterpret_cast<const void*>(&scene3DTick);
    code[methods::Scene3D_created] = reinterpret_cast<const void*>(&scene3DCreated);
    code[methods::Scene3D_failed] = reinterpret_cast<const void*>(&scene3DFailed);
    code[methods::scene3d_init] =
        reinterpret_cast<const void*>(&coreplayer::api::classesScriptInit<classes::Scene3D>);
    return &kScene3DAbcRecord;
}

} // namespace vyr
