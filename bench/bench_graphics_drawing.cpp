// Script drawing from compiled code, against cairo building the same paths
// in the same program. Goal: at most 2x for each case:
//
// - lineTo and curveTo, 1,000 commands a batch (cairo_line_to,
//   cairo_curve_to);
// - drawRoundRect and drawCircle, 100 calls a batch (four cairo_arc corners
//   of a rounded rectangle; one full cairo_arc);
// - one drawPath of 100,000 vertices (cairo_move_to and 100,000
//   cairo_line_to).
//
// Each batch ends with graphics.clear() on our side and cairo_new_path on
// cairo's. Coordinates are whole pixels, which compiled code passes as
// integer atoms. The bytes the drawing list keeps per command are reported
// as the counter "bytesPerCommand".
//
// The compiled method is `on` of the event tests' class Listeners, bound
// here to the drawing loop of the case that runs.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/display/GraphicsObject.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/PathStorage.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/IntVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

// Both sides of a pair read these counts, so a change here alters the script batch and the cairo
// batch together.
constexpr int32_t kSegmentsPerBatch = 1000;
constexpr int32_t kShapesPerBatch = 100;
constexpr int32_t kPathVertices = 100000;

using Case = std::function<void(benchmark::State&)>;

// Picks the script loop in drawingLoop and the matching branch in CairoPath::build; a new value
// needs a branch in both and a row in registerCases.
enum class Drawing { LineTo, CurveTo, RoundRect, Circle, Path };

// The compiled method has a fixed signature with no room for a case argument, so the running case
// leaves its choice here.
Drawing g_drawing = Drawing::LineTo;
// These three are filled while DrawingScene::start() runs and set back to undefined in stop();
// drawingLoop relies on them in between.
razuvez::Atom g_graphics = razuvez::undefinedAtom;
razuvez::Atom g_pathCommands = razuvez::undefinedAtom;
razuvez::Atom g_pathData = razuvez::undefinedAtom;
// Bytes the list kept and the commands they hold, before the batch's clear.
double g_keptBytes = 0;
// Divisor of the reported counter, zero until drawingLoop has run once.
double g_keptCommands = 0;

// Must run before the list is cleared, since it measures what the list holds at that moment. Each
// call overwrites the last figures, so the counter describes the latest batch and not a sum.
void noteKeptSize(const GraphicsObject* graphics, double commands)
{
    const GraphicsCommandList* list = graphics->ownerNode()->graphics();
    const PathStorage* store = list->geometryStore();
    g_keptBytes = double(list->usedWords()) * 4;
    // Path geometry may lie in a separate store; when the list has none, its own words are the
    // whole size.
    if (store)
        g_keptBytes += double(store->commandCount() + store->dataCount()) * 4;
    g_keptCommands = commands;
}

void drawSegments(razuvez::CompiledFrame& frame, bool curves)
{
    const razuvez::Multiname lineTo = frame.publicName("lineTo");
    const razuvez::Multiname curveTo = frame.publicName("curveTo");
    for (int32_t i = 0; i < kSegmentsPerBatch; ++i) {
        // The masks keep both coordinates within 0 to 255 whatever the index: i = 40 gives x = 40
        // and y = 280 & 255 = 24. In the curve case the control point is the same pair swapped,
        // (y, x), and the curve ends at (x, y).
        const razuvez::Atom x = frame.toAtom(i & 255), y = frame.toAtom((i * 7) & 255);
        if (curves)
            frame.callProperty(curveTo, g_graphics, y, x, x, y);
        else
            frame.callProperty(lineTo, g_graphics, x, y);
    }
}

void drawShapes(razuvez::CompiledFrame& frame, bool circles)
{
    const razuvez::Multiname drawRoundRect = frame.publicName("drawRoundRect");
    const razuvez::Multiname drawCircle = frame.publicName("drawCircle");
    for (int32_t i = 0; i < kShapesPerBatch; ++i) {
        // The corner value of 10 serves two roles: the radius of the circle, and the full width
        // and height of the corner ellipse of the rectangle, whose radius is therefore 5. The
        // cairo side passes 10 and 5 to match.
        const razuvez::Atom at = frame.toAtom(i), size = frame.toAtom(40), corner = frame.toAtom(10);
        if (circles)
            frame.callProperty(drawCircle, g_graphics, at, at, corner);
        else
            frame.callProperty(drawRoundRect, g_graphics, at, at, size, size, corner, corner);
    }
}

// Runs one whole batch per call: it draws, notes the size, then clears.
razuvez::Atom drawingLoop(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    double commands = 0;
    switch (g_drawing) {
    case Drawing::LineTo:
    case Drawing::CurveTo:
        drawSegments(frame, g_drawing == Drawing::CurveTo);
        commands = kSegmentsPerBatch;
        break;
    case Drawing::RoundRect:
    case Drawing::Circle:
        drawShapes(frame, g_drawing == Drawing::Circle);
        // Each shape call counts as 13 commands, so the kept bytes of a batch of either shape are
        // divided by 1,300.
        commands = kShapesPerBatch * 13;
        break;
    case Drawing::Path:
        frame.callProperty(frame.publicName("drawPath"), g_graphics, g_pathCommands, g_pathData);
        // Counts the opening move along with the lines, one command per vertex.
        commands = kPathVertices;
        break;
    }
    // The size has to be taken before the clear that follows, which in turn keeps one batch's
    // commands from piling onto the next. The cast relies on makeGraphics having stored the
    // sprite's graphics object.
    noteKeptSize(static_cast<GraphicsObject*>(razuvez::atomObject(g_graphics)), commands);
    frame.callProperty(frame.publicName("clear"), g_graphics);
    return razuvez::undefinedAtom;
}

class DrawingScene : public bench::ListenersMovieScene {
public:
    using ApiCallFixture::core;
    using ApiCallFixture::raised;

    DrawingScene() : ListenersMovieScene(&drawingLoop) {}

    bool start()
    {
        startScript();
        loadMovie("drawing.swfd", "sprite 3\n  frame\nend\nabc data " + swfbuild::hexOperand(block.stub())
                                      + "\nframe\nplace 3 depth 1\nframe\n");
        // The order matters: makeGraphics looks for the sprite under the movie's root, so the
        // frame must be shown first. The first step that fails ends the chain and start() returns
        // false.
        return showFirstFrame() && makeGraphics() && makePath() && makeMethod("draw");
    }

    void stop()
    {
        // Cleared before the script stops, so that the globals do not go on naming objects of a
        // finished scene.
        g_graphics = g_pathCommands = g_pathData = razuvez::undefinedAtom;
        stopScript();
    }

private:
    bool makeGraphics()
    {
        SObject* root = movie->displayNode();
        SObject* sprite = root ? root->firstChild() : nullptr;
        auto* object = sprite ? static_cast<razuvez::VmObject*>(sprite->getScriptObject()) : nullptr;
        if (!object)
            return false;
        // Reading the property runs inside raised(), so an error from it comes back as false
        // instead of a scene without graphics.
        return !raised([&] { g_graphics = hold(razuvez::atomObject(get(object->toAtom(), "graphics")))->toAtom(); })
                    .raised;
    }

    // A zigzag: one move, then lines.
    bool makePath()
    {
        return !raised([&] {
                    auto* intClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kIntClassId));
                    auto* numberClass =
                        static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kNumberClassId));
                    razuvez::VectorClass* vectors = razuvez::VectorClass::of(toplevel);
                    // Both vectors are created at full length, 100,000 commands and 200,000
                    // coordinates, two for each command, so the loop only fills slots that exist.
                    auto* commands = static_cast<razuvez::IntVectorObject*>(vectors->newVector(intClass, kPathVertices));
                    auto* data = static_cast<razuvez::DoubleVectorObject*>(vectors->newVector(numberClass, 2 * kPathVertices));
                    for (uint32_t i = 0; i < uint32_t(kPathVertices); ++i) {
                        razuvez::IntVectorObject::setAt(commands, i, i == 0 ? 1 : 2);
                        // Vertex i takes slots 2i and 2i + 1. For i = 501 these are 1002 and 1003,
                        // holding 501 % 500 = 1 and 3507 % 300 = 207, the same point that
                        // CairoPath::build computes.
                        razuvez::DoubleVectorObject::setAt(data, 2 * i, double(i % 500));
                        razuvez::DoubleVectorObject::setAt(data, 2 * i + 1, double((i * 7) % 300));
                    }
                    g_pathCommands = hold(commands)->toAtom();
                    g_pathData = hold(data)->toAtom();
                }).raised;
    }
};

DrawingScene* g_scene = nullptr;

Case drawingCase(Drawing drawing)
{
    return [drawing](benchmark::State& state) {
        // Set when the case runs, not when it is registered: all cases share this global, and
        // setting it at registration would leave every one of them drawing the last shape.
        g_drawing = drawing;
        g_scene->runBatches(state);
        state.counters["bytesPerCommand"] = g_keptBytes / g_keptCommands;
    };
}

// cairo's path of each case, built on a context of a 1-pixel surface.
class CairoPath {
public:
    CairoPath() : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), m_cr(cairo_create(m_surface)) {}
    ~CairoPath()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    // The destructor releases both cairo handles, so a copy would release them a second time.
    CairoPath(const CairoPath&) = delete;
    CairoPath& operator=(const CairoPath&) = delete;

    void build(Drawing drawing)
    {
        switch (drawing) {
        case Drawing::LineTo:
        case Drawing::CurveTo:
            segments(drawing == Drawing::CurveTo);
            break;
        case Drawing::RoundRect:
            for (int32_t i = 0; i < kShapesPerBatch; ++i)
                roundRect(i, i, 40, 40, 5);
            break;
        case Drawing::Circle:
            for (int32_t i = 0; i < kShapesPerBatch; ++i) {
                // Without a new sub-path cairo_arc would first draw a line from the end of the
                // previous circle, at (i + 9, i - 1), to the start of this one, at (i + 10, i).
                cairo_new_sub_path(m_cr);
                cairo_arc(m_cr, i, i, 10, 0, 2 * std::numbers::pi);
            }
            break;
        case Drawing::Path:
            // Vertex 0 is the move, so the loop starts at 1 and adds 99,999 lines, as the script's
            // command vector does.
            cairo_move_to(m_cr, 0, 0);
            for (int32_t i = 1; i < kPathVertices; ++i)
                cairo_line_to(m_cr, i % 500, (i * 7) % 300);
            break;
        }
        // Empties the context's path; otherwise it would grow with every iteration and later ones
        // would measure a longer path.
        cairo_new_path(m_cr);
    }

private:
    void segments(bool curves)
    {
        // Gives cairo a current point; without one the first cairo_line_to would act as a move and
        // not add a segment.
        cairo_move_to(m_cr, 0, 0);
        for (int32_t i = 0; i < kSegmentsPerBatch; ++i) {
            const double x = i & 255, y = (i * 7) & 255;
            // cairo_curve_to is cubic and takes two control points, so the script's single one,
            // (y, x), is passed twice.
            if (curves)
                cairo_curve_to(m_cr, y, x, y, x, x, y);
            else
                cairo_line_to(m_cr, x, y);
        }
    }

    void roundRect(double x, double y, double w, double h, double r)
    {
        constexpr double kQuarter = std::numbers::pi / 2;
        cairo_new_sub_path(m_cr);
        // Corners go bottom right, bottom left, top left, top right, and cairo joins each arc to
        // the one before with a straight side. With x = y = 0, w = h = 40 and r = 5, this arc runs
        // from (40, 35) to (35, 40), and the next starts at (5, 40), which draws the bottom edge.
        cairo_arc(m_cr, x + w - r, y + h - r, r, 0, kQuarter);
        cairo_arc(m_cr, x + r, y + h - r, r, kQuarter, 2 * kQuarter);
        cairo_arc(m_cr, x + r, y + r, r, 2 * kQuarter, 3 * kQuarter);
        cairo_arc(m_cr, x + w - r, y + r, r, 3 * kQuarter, 4 * kQuarter);
        // Closing adds the last side, the right one, from the end of the fourth arc back to the
        // start of the first.
        cairo_close_path(m_cr);
    }

    // Declared before m_cr because members are initialised in this order and cairo_create needs
    // the surface.
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

Case cairoCase(Drawing drawing)
{
    return [drawing](benchmark::State& state) {
        // Made once outside the loop, so creating the surface and context is not part of an
        // iteration.
        CairoPath path;
        for (auto _ : state)
            path.build(drawing);
    };
}

void registerCases()
{
    const std::pair<const char*, Drawing> drawings[] = {{"lineTo1000", Drawing::LineTo},
                                                        {"curveTo1000", Drawing::CurveTo},
                                                        {"drawRoundRect100", Drawing::RoundRect},
                                                        {"drawCircle100", Drawing::Circle},
                                                        {"drawPath100000", Drawing::Path}};
    // The suffixes added to each name must stay the same as the two that main passes to
    // runWithRatios.
    for (const auto& [name, drawing] : drawings)
        bench::registerPair(std::string(name) + "/graphics", drawingCase(drawing), std::string(name) + "/cairo",
                            cairoCase(drawing), 0);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "drawing", [] {
        registerCases();
        bench::runWithRatios({"/graphics", "/cairo", "Script drawing over cairo building the same paths (goal: at most 2.0)",
                              false, 24, nullptr});
    });
}
