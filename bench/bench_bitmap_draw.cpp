// BitmapData.draw into a 1024 x 1024 bitmap, called the way compiled code
// calls a native, each against cairo doing the same painting in one binary:
//
// - a 1024 x 1024 opaque bitmap drawn turned by 10 degrees and scaled by
//   0.75, without smoothing, against cairo painting the same pixels through
//   the same matrix with the nearest filter;
// - a sprite of 200 shapes (anti-aliased circles and rectangles of one
//   colour each) drawn at the stage's quality, against cairo filling the
//   same 200 paths anti-aliased.
//
// Both are reported as the anchor's time over draw's. The scene is the
// event tests' movie set-up, its movie's code as the caller.

#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "vm/abc/Binding.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/exec/DispatchTable.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;
using razuvez::Atom;

// Builds a scene holding one destination, a noise source, a turning matrix and a sprite, then
// times painting onto that destination in two ways. DrawScene makes the objects in start(), and
// the global scene pointer lets the timed cases reach them. scriptDraw enters the native draw
// method through its environment, while cairoPaint wraps the same pixel memory in a cairo surface.
// Both sides take their numbers from the same constants and from shapePlace, so their pictures
// correspond. The cases need a started scene, so main registers and runs them inside the scene's
// callback.
constexpr int32_t kSide = 1024;
constexpr int32_t kShapes = 200;
constexpr double kTurn = 10 * M_PI / 180;
constexpr double kScale = 0.75;
// Moves the turned picture right so that all of it lands inside the destination. The source corner
// (0, 1024) maps to x = -0.1302 * 1024 + 200, about 67, and the corner (1024, 0) to x of about
// 956, so nothing is clipped away on either side.
constexpr double kShift = 200;

// Shape i of the sprite: a circle for even i, a rectangle for odd, spread
// over the bitmap.
struct ShapePlace {
    double x, y, size;
    uint32_t rgb;
    bool circle;
};

// Depends on i alone, so the sprite and cairo get identical shapes. For i = 1 it gives x 93, y
// 151, size 27, colour 0x204060 and a rectangle. The product is masked after the multiplication,
// which keeps the colour in 24 bits: i = 15 gives 0x1020300, cut to 0x020300.
ShapePlace shapePlace(int32_t i)
{
    const double x = 20 + (i * 73) % 960;
    const double y = 20 + (i * 131) % 960;
    return {x, y, 10 + (i * 17) % 50, 0x102030u * uint32_t(i + 1) & 0xffffff, i % 2 == 0};
}

class DrawScene : public bench::ApplicationHeapScene<EventApiFixture> {
public:
    using EventApiFixture::core;
    using EventApiFixture::raised;

    // Returns true when building the objects raised nothing. The movie has to be loaded first,
    // because movieCode() reads its script side, and the scope must be open while the objects are
    // constructed so that the movie's code counts as the caller.
    bool start()
    {
        SetUp();
        loadMovie("frame\n");
        movie->setSecurityContext(hold(player->securityContexts().createContext(
            UrlResolution::fromString("http://127.0.0.1/m.swf", nullptr), 0, 10, true, false)));
        return !raised([&] {
                    CodeContextScope scope(core, movieCode());
                    destination = bitmap(true, 0);
                    source = bitmap(false, 0xff336699);
                    fillNoise(source);
                    turned = construct(classes::zephyl_geom_Matrix,
                                       {number(kScale * std::cos(kTurn)), number(kScale * std::sin(kTurn)),
                                        number(-kScale * std::sin(kTurn)), number(kScale * std::cos(kTurn)),
                                        number(kShift), number(0)});
                    sprite = spriteOfShapes();
                }).raised;
    }

    void stop() { TearDown(); }

    PlayerCodeContext* movieCode() { return core->movieScriptEnv(&movie->scriptSide())->codeContext(); }

    // Finds a method by its public name in the receiver's traits and takes its environment from
    // the dispatch table. The name must be bound to a method, since the binding is turned into a
    // method id unchecked.
    razuvez::MethodEnv* envOf(Atom object, const char* name)
    {
        razuvez::VmObject* receiver = razuvez::atomObject(object);
        const razuvez::Multiname multiname(core->publicNamespaceForCurrentApi(), core->internCString(name));
        const razuvez::Binding binding = toplevel->getBinding(receiver->traits(), multiname);
        return receiver->dispatchTable()->methodEnv(razuvez::methodIdOf(binding));
    }

    // The cast is unchecked, so the atom must hold a BitmapData object.
    static BitmapDataCore& coreOf(Atom bitmap) { return *static_cast<BitmapDataObject*>(razuvez::atomObject(bitmap))->core(); }

    Atom destination = razuvez::undefinedAtom;
    Atom source = razuvez::undefinedAtom;
    Atom turned = razuvez::undefinedAtom;
    Atom sprite = razuvez::undefinedAtom;

private:
    Atom number(double value) { return core->atomFromDouble(value); }
    Atom bitmap(bool transparent, uint32_t fill)
    {
        return construct(classes::zephyl_display_BitmapData,
                         {razuvez::intAtom(kSide), razuvez::intAtom(kSide), razuvez::booleanAtom(transparent),
                          razuvez::VmCore::atomFromUint32(fill)});
    }
    static void fillNoise(Atom bitmap)
    {
        BitmapDataCore& core = coreOf(bitmap);
        uint32_t state = 1;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                // The generator starts from a fixed state and wraps at 32 bits, so each run gets
                // the same pixels. The first state is 0x3c88596c, which stores 0xff3c8859; the
                // alpha byte stays full, as the bitmap was made opaque.
                state = state * 1664525 + 1013904223;
                core.rowAddress(y)[x] = 0xff000000 | (state >> 8);
            }
    }
    Atom construct(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classId);
        // Slot 0 is the class object as receiver, which leaves room for six arguments, exactly
        // what the matrix needs. The count passed to construct leaves the receiver out.
        Atom argv[7] = {classObject->toAtom()};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        return hold(razuvez::atomObject(classObject->construct(int32_t(arguments.size()), argv)))->toAtom();
    }
    void call(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        // The receiver and at most four arguments fit, as drawRect uses.
        Atom argv[5] = {object};
        std::copy(arguments.begin(), arguments.end(), argv + 1);
        razuvez::atomObject(get(object, name))->call(int32_t(arguments.size()), argv);
    }
    Atom spriteOfShapes()
    {
        const Atom made = construct(classes::zephyl_display_Sprite, {});
        for (int32_t i = 0; i < kShapes; ++i) {
            const ShapePlace place = shapePlace(i);
            const Atom shape = construct(classes::zephyl_display_Shape, {});
            const Atom graphics = get(shape, "graphics");
            call(graphics, "beginFill", {razuvez::VmCore::atomFromUint32(place.rgb), number(1)});
            if (place.circle)
                call(graphics, "drawCircle", {number(place.x), number(place.y), number(place.size / 2)});
            else
                call(graphics, "drawRect", {number(place.x), number(place.y), number(place.size), number(place.size)});
            call(made, "addChild", {shape});
        }
        return made;
    }
};

DrawScene* g_scene = nullptr;

using Case = std::function<void(benchmark::State&)>;

// destination.draw(arguments) as the movie's code calls it.
Case scriptDraw(std::function<std::vector<Atom>()> arguments)
{
    // The environment and arguments are gathered before the loop, so only the call is timed. The
    // arguments come from a function because the scene's atoms are read when the case runs.
    return [arguments](benchmark::State& state) {
        CodeContextScope scope(g_scene->core, g_scene->movieCode());
        razuvez::MethodEnv* env = g_scene->envOf(g_scene->destination, "draw");
        std::vector<Atom> argv = {g_scene->destination};
        const std::vector<Atom> rest = arguments();
        argv.insert(argv.end(), rest.begin(), rest.end());
        for (auto _ : state)
            benchmark::DoNotOptimize(env->method()->invoker()(env, int32_t(rest.size()), argv.data()));
    };
}

cairo_surface_t* surfaceOf(Atom bitmap, cairo_format_t format)
{
    BitmapDataCore& core = DrawScene::coreOf(bitmap);
    // The surface uses the bitmap's own memory without copying it, so the bitmap must outlive the
    // surface. The stride is counted in words and cairo wants bytes, hence the factor of 4.
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(core.pixelWords()), format, kSide,
                                               kSide, int(core.stride() * 4));
}

// cairo painting onto the destination's pixels.
Case cairoPaint(std::function<void(cairo_t*)> paint)
{
    return [paint](benchmark::State& state) {
        cairo_surface_t* to = surfaceOf(g_scene->destination, CAIRO_FORMAT_ARGB32);
        cairo_t* cr = cairo_create(to);
        for (auto _ : state) {
            // Saving and restoring undoes the transform of each pass. Without it the second pass
            // would turn by 20 degrees and scale by 0.5625.
            cairo_save(cr);
            paint(cr);
            cairo_restore(cr);
            cairo_surface_flush(to);
            benchmark::ClobberMemory();
        }
        cairo_destroy(cr);
        cairo_surface_destroy(to);
    };
}

void paintTurnedBitmap(cairo_t* cr)
{
    static cairo_surface_t* from = surfaceOf(g_scene->source, CAIRO_FORMAT_RGB24);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, kScale * std::cos(kTurn), kScale * std::sin(kTurn), -kScale * std::sin(kTurn),
                      kScale * std::cos(kTurn), kShift, 0);
    // The transform comes before the source is set, because cairo ties a source pattern to the
    // matrix in force at that moment.
    cairo_transform(cr, &matrix);
    cairo_set_source_surface(cr, from, 0, 0);
    // Setting the source makes a new pattern with the default filter, so the filter has to be
    // chosen afterwards on each pass.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, kSide, kSide);
    cairo_fill(cr);
}

void fillShapes(cairo_t* cr)
{
    for (int32_t i = 0; i < kShapes; ++i) {
        const ShapePlace place = shapePlace(i);
        cairo_set_source_rgb(cr, (place.rgb >> 16) / 255.0, (place.rgb >> 8 & 0xff) / 255.0,
                             (place.rgb & 0xff) / 255.0);
        // The size is a circle's diameter but a rectangle's side. Filling clears the path, so no
        // line joins one shape to the next.
        if (place.circle)
            cairo_arc(cr, place.x, place.y, place.size / 2, 0, 2 * M_PI);
        else
            cairo_rectangle(cr, place.x, place.y, place.size, place.size);
        cairo_fill(cr);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "bitmap draw", [] {
        bench::registerPair("draw1024/bitmap",
                            scriptDraw([] { return std::vector<Atom>{g_scene->source, g_scene->turned}; }),
                            "draw1024/cairo-bitmap", cairoPaint(paintTurnedBitmap), 0);
        bench::registerPair("draw1024/shapes200",
                            scriptDraw([] { return std::vector<Atom>{g_scene->sprite}; }),
                            "draw1024/cairo-shapes200", cairoPaint(fillShapes), 0);
        // The names here repeat the registered ones without their "draw1024/" prefix, so a renamed
        // pair must be changed in both places.
        bench::runWithRatios(std::vector<bench::RatioFormat>{
            {"bitmap", "cairo-bitmap", "draw of a turned bitmap, speed over cairo's painting of it", true, 32,
             nullptr},
            {"shapes200", "cairo-shapes200", "draw of a 200-shape sprite, speed over cairo's fills of it", true, 32,
             nullptr}});
    });
}
