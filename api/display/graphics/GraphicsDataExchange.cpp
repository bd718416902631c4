// Graphics' exchange with the graphics data objects. drawGraphicsData
// replays a vector of them through the drawing calls, found on the
// receiver as script finds them; readGraphicsData records what the owner
// (and with recurse, the children its code may reach) draws and turns each
// path group back into a fill or a stroke, a path and the end of either.
// Cubics come back as the quadratics they are drawn with. The styles are
// copied out before the recording ends, so that a script error while the
// objects are made leaves no display list recording.

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/display/GraphicsObject.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/events/EventShape.h"
#include "api/geom/MatrixObject.h"
#include "api/library/ApiBindings.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DrawingRecordFilter.h"
#include "player/display/PathCommandWalk.h"
#include "player/display/PathJoiner.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/geom/ArgbColor.h"
#include "player/net/security/SecurityContext.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/builtins/vector/VectorMutators.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/TryFrame.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// Twips, the unit of the recorded points, line widths and translations. It is an integer, so
// dividing an int by it drops the fraction, while a double keeps it: 30 becomes 1 or 1.5. Both
// forms are used below.
constexpr int32_t kTwipsPerPixel = 20;
// The group's winding code for the even-odd rule; any other is non-zero.
constexpr int32_t kEvenOddCode = 1;
// A gradient's spread in its mode bits.
constexpr uint8_t kReflectMode = 0x4;
// Looked at after kReflectMode, so reflect wins when both bits are set; with neither set the
// gradient pads.
constexpr uint8_t kRepeatMode = 0x8;

// The class object itself as a value. isA needs it as the right-hand side of its type test, and
// make as the class to construct.
Atom apiClassAtom(razuvez::CompiledFrame& frame, uint32_t classId)
{
    return PlayerToplevel::from(frame.toplevel())->apiClass(classId)->toAtom();
}

// True for subclasses and for implementers of an interface as well, which is what lets
// drawGraphicsData sort elements by interface before the steps look at the concrete class.
bool isA(razuvez::CompiledFrame& frame, Atom value, uint32_t classId)
{
    return razuvez::aotIsTypeLate(frame.link(), value, apiClassAtom(frame, classId)) != 0;
}

// The read goes by public name, so a property with a getter, such as a gradient's type, runs that
// getter. Nothing here depends on the slot numbers of the data classes.
Atom field(razuvez::CompiledFrame& frame, Atom object, const char* name)
{
    return frame.getProperty(frame.publicName(name), object);
}

// ---- drawGraphicsData --------------------------------------------------------------------

template <typename... Args>
void drawCall(razuvez::CompiledFrame& frame, GraphicsObject* self, const char* method, Args... args)
{
    // What the called method returns is dropped. An override that a subclass gives the method is
    // called too, since the lookup starts from the object and not from the native code.
    frame.callProperty(frame.publicName(method), self->toAtom(), args...);
}

// An object that is none of the five classes below makes no call, so the fill in force stays as it
// was.
void beginFillObject(razuvez::CompiledFrame& frame, GraphicsObject* self, Atom fill)
{
    // Null is tested first and means the same as an end fill.
    if (razuvez::isNull(fill) || isA(frame, fill, classes::zephyl_display_GraphicsEndFill)) {
        drawCall(frame, self, "endFill");
    } else if (isA(frame, fill, classes::zephyl_display_GraphicsSolidFill)) {
        drawCall(frame, self, "beginFill", field(frame, fill, "color"), field(frame, fill, "alpha"));
    } else if (isA(frame, fill, classes::zephyl_display_GraphicsGradientFill)) {
        // The eight values go in the order of beginGradientFill's parameters, which is also the
        // order in which gradientFillInstanceInit takes them.
        drawCall(frame, self, "beginGradientFill", field(frame, fill, "type"), field(frame, fill, "colors"),
                 field(frame, fill, "alphas"), field(frame, fill, "ratios"), field(frame, fill, "matrix"),
                 field(frame, fill, "spreadMethod"), field(frame, fill, "interpolationMethod"),
                 field(frame, fill, "focalPointRatio"));
    } else if (isA(frame, fill, classes::zephyl_display_GraphicsBitmapFill)) {
        drawCall(frame, self, "beginBitmapFill", field(frame, fill, "bitmapData"), field(frame, fill, "matrix"),
                 field(frame, fill, "repeat"), field(frame, fill, "smooth"));
    } else if (isA(frame, fill, classes::zephyl_display_GraphicsShaderFill)) {
        drawCall(frame, self, "beginShaderFill", field(frame, fill, "shader"), field(frame, fill, "matrix"));
    }
}

// The line style of the stroke's own values, in the colour and alpha given.
void strokeLineStyle(razuvez::CompiledFrame& frame, GraphicsObject* self, Atom stroke, Atom color, Atom alpha)
{
    // A stroke object has no colour or alpha of its own, so the caller passes them in: the solid
    // fill's values, or black at full alpha when another call is about to replace the paint.
    drawCall(frame, self, "lineStyle", field(frame, stroke, "thickness"), color, alpha,
             field(frame, stroke, "pixelHinting"), field(frame, stroke, "scaleMode"), field(frame, stroke, "caps"),
             field(frame, stroke, "joints"), field(frame, stroke, "miterLimit"));
}

// Ends the current line. The NaN thickness is what makes lineStyle draw none; a thickness of 0
// would ask for a hairline instead.
void endStroking(razuvez::CompiledFrame& frame, GraphicsObject* self)
{
    drawCall(frame, self, "lineStyle", frame.toAtom(std::numeric_limits<double>::quiet_NaN()), razuvez::intAtom(0),
             frame.toAtom(1.0), razuvez::falseAtom, frame.toAtom(frame.core()->internCString("normal")),
             razuvez::nullStringAtom, razuvez::nullStringAtom, razuvez::intAtom(3));
}

// Sets the line style from the stroke, then lets a gradient, bitmap or shader replace its paint. A
// fill that passes the interface test but is none of the four classes makes no call, so the line
// in force stays.
void beginStrokeObject(razuvez::CompiledFrame& frame, GraphicsObject* self, Atom stroke)
{
    // The fill is read only from a real stroke; null and objects of other classes get a null fill
    // and so take the same way out as a stroke without one.
    const bool isStroke = !razuvez::isNull(stroke) && isA(frame, stroke, classes::zephyl_display_GraphicsStroke);
    const Atom fill = isStroke ? field(frame, stroke, "fill") : razuvez::nullObjectAtom;
    // A stroke without a fill is how a vector of graphics data says that the line ends. closeGroup
    // appends a stroke made with no arguments for this purpose.
    if (razuvez::isNull(fill) || !isA(frame, fill, classes::zephyl_display_IGraphicsFill)) {
        endStroking(frame, self);
        return;
    }
    const Atom black = razuvez::intAtom(0);
    const Atom opaque = frame.toAtom(1.0);
    if (isA(frame, fill, classes::zephyl_display_GraphicsSolidFill)) {
        strokeLineStyle(frame, self, stroke, field(frame, fill, "color"), field(frame, fill, "alpha"));
    } else if (isA(frame, fill, classes::zephyl_display_GraphicsGradientFill)) {
        // lineStyle has to come first: lineGradientStyle changes the paint of the line in force
        // and carries no thickness, caps or joints. The bitmap and shader branches keep the same
        // order.
        strokeLineStyle(frame, self, stroke, black, opaque);
        drawCall(frame, self, "lineGradientStyle", field(frame, fill, "type"), field(frame, fill, "colors"),
                 field(frame, fill, "alphas"), field(frame, fill, "ratios"), field(frame, fill, "matrix"),
                 field(frame, fill, "spreadMethod"), field(frame, fill, "interpolationMethod"),
                 field(frame, fill, "focalPointRatio"));
    } else if (isA(frame, fill, classes::zephyl_display_GraphicsBitmapFill)) {
        strokeLineStyle(frame, self, stroke, black, opaque);
        drawCall(frame, self, "lineBitmapStyle", field(frame, fill, "bitmapData"), field(frame, fill, "matrix"),
                 field(frame, fill, "repeat"), field(frame, fill, "smooth"));
    } else if (isA(frame, fill, classes::zephyl_display_GraphicsShaderFill)) {
        strokeLineStyle(frame, self, stroke, black, opaque);
        drawCall(frame, self, "lineShaderStyle", field(frame, fill, "shader"), field(frame, fill, "matrix"));
    }
}

// Adds to the drawing with whatever fill and line are in force, so in a vector the style objects
// have to stand before the path they are meant for.
void drawPathObject(razuvez::CompiledFrame& frame, GraphicsObject* self, Atom path)
{
    if (razuvez::isNull(path))
        return;
    if (isA(frame, path, classes::zephyl_display_GraphicsPath)) {
        drawCall(frame, self, "drawPath", field(frame, path, "commands"), field(frame, path, "data"),
                 field(frame, path, "winding"));
    } else if (isA(frame, path, classes::zephyl_display_GraphicsTrianglePath)) {
        drawCall(frame, self, "drawTriangles", field(frame, path, "vertices"), field(frame, path, "indices"),
                 field(frame, path, "uvtData"), field(frame, path, "culling"));
    }
}

// Handles the elements strictly in vector order, since each style applies to the paths that follow
// it. Elements drawn before one that raises an error stay drawn.
Atom drawGraphicsData(GraphicsObject* self, VmObject* graphicsData, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // A null vector draws nothing and is no error.
    if (!graphicsData)
        return razuvez::undefinedAtom;
    auto* data = static_cast<razuvez::VectorBaseObject*>(graphicsData);
    // The length is read again each round: a step may change the vector.
    for (uint32_t i = 0; i < data->getLength(); ++i) {
        const Atom element = data->getByIndex(i);
        if (razuvez::isNull(element))
            continue;
        // The first interface that matches decides. An object implementing both the path and the
        // fill interface is drawn as a path and its fill is passed over; one with none of the
        // three is skipped.
        if (isA(frame, element, classes::zephyl_display_IGraphicsPath))
            drawPathObject(frame, self, element);
        else if (isA(frame, element, classes::zephyl_display_IGraphicsFill))
            beginFillObject(frame, self, element);
        else if (isA(frame, element, classes::zephyl_display_IGraphicsStroke))
            beginStrokeObject(frame, self, element);
    }
    return razuvez::undefinedAtom;
}

// Gives a step the signature of a bound method, so that the steps drawGraphicsData calls directly
// can also serve as the private script methods. A null object becomes the null atom, which each
// step tests for itself.
template <void (*Step)(razuvez::CompiledFrame&, GraphicsObject*, Atom)>
Atom objectStep(GraphicsObject* self, VmObject* object, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    Step(frame, self, object ? object->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// ---- readGraphicsData ---------------------------------------------------------------------

// What a recorded group's style becomes, copied out of the renderer's fill.
struct RecordedStyle {
    enum Kind : uint8_t { kNone, kSolid, kGradient, kBitmap };
    // Stays kNone for a fill of a form copyStyle does not know, for a bitmap fill without a core
    // and for a bitmap that could not be copied. fillObject turns it into null and startGroup then
    // opens no group.
    Kind kind = kNone;
    // Solid: straight 0xRRGGBB and the alpha byte.
    uint32_t color = 0;
    uint32_t alpha = 0;
    // Gradient and bitmap: the matrix from the gradient square or the
    // bitmap's pixels into the recorded space. Gradient: its stops, type,
    // mode bits and focal field. Bitmap: a copy of its pixels, which the
    // script object made for it takes over.
    BitmapDataCore* bitmap = nullptr;
    // Held by value, so the stops can still be read after record has ended the recording.
    GradientStops stops;
    bool linear = true;
    uint8_t mode = 0;
    // Signed, with 255 standing for 1: a focal of -51 comes out as a ratio of -0.2.
    int16_t focal = 0;
    MATRIX matrix;
};

// A core of its own holding the bitmap's pixels as they are stored; null
// when the pixels cannot be had or the player refuses the size.
BitmapDataCore* copyOfBitmap(CorePlayer& player, SBitmapCore& source)
{
    // The pixels are looked at and read between the lock and the unlock. The function has one exit
    // at the end, so that a failed copy unlocks the source as well.
    source.lockBits();
    BitmapDataCore* copy = nullptr;
    if (source.pixels()) {
        copy = new BitmapDataCore(player, source.width(), source.height(), source.hasAlpha(), 0, true);
        // A core can come back without pixels. It is let go through removeBinding, as in
        // ~Recording, and the null copy then skips the loop below.
        if (!copy->pixelWords()) {
            copy->removeBinding(nullptr);
            copy = nullptr;
        }
    }
    for (int32_t y = 0; copy && y < source.height(); ++y) {
        uint32_t* row = copy->rowAddress(y);
        for (int32_t x = 0; x < source.width(); ++x) {
            WidePixel p;
            source.readPixel(x, y, p);
            // The channels of a WidePixel are 16 bits wide. Each is capped at 255 before the
            // shift, because a larger one would spill into its neighbour: a green of 300 is 0x12c,
            // and its upper bit would land in red. The colours are not divided by alpha here.
            row[x] = uint32_t(std::min<uint16_t>(p.alpha, 255)) << 24 | uint32_t(std::min<uint16_t>(p.red, 255)) << 16
                     | uint32_t(std::min<uint16_t>(p.green, 255)) << 8 | std::min<uint16_t>(p.blue, 255);
        }
    }
    source.unlockBits();
    return copy;
}

// Runs while the recording is still open. The matrices are worked on as local copies, so the
// renderer's fill and the group's entry stay unchanged.
RecordedStyle copyStyle(CorePlayer& player, RColor* fill, MATRIX groupMatrix)
{
    RecordedStyle style;
    if (fill->kind() == RColor::kSolid) {
        const WidePixel& c = fill->color();
        const uint32_t word = uint32_t(c.alpha) << 24 | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        style.kind = RecordedStyle::kSolid;
        // The recorded colour is premultiplied, while a script expects the straight one. At alpha
        // 128 a stored red of 64 comes out near 128. The mask drops the alpha byte, which is kept
        // on its own.
        style.color = unpremultiplyArgb(word) & 0xffffff;
        style.alpha = c.alpha;
    } else if (const GradientFill* gradient = fill->gradient()) {
        style.kind = RecordedStyle::kGradient;
        style.stops = gradient->stops;
        style.linear = gradient->type == GradientFill::kLinear;
        style.mode = gradient->mode;
        style.focal = gradient->focalPoint;
        MATRIX styleMatrix = gradient->fillMatrix;
        // The fill's own matrix comes first and the group's second: from the gradient square to
        // the shape, then from the shape to the space being recorded. Swapped, the shape's scale
        // would no longer reach the gradient's translation.
        MATRIX::concat(styleMatrix, groupMatrix, style.matrix);
    } else if (const BitmapFill* bitmap = fill->bitmapFill(); bitmap && bitmap->core) {
        style.bitmap = copyOfBitmap(player, *bitmap->core);
        // A failed copy makes the whole group disappear from the result instead of giving a bitmap
        // fill without a bitmap.
        style.kind = style.bitmap ? RecordedStyle::kBitmap : RecordedStyle::kNone;
        MATRIX styleMatrix = bitmap->fillMatrix;
        MATRIX::concat(styleMatrix, groupMatrix, style.matrix);
    }
    return style;
}

// Null for a node that has no script object, so callers have to test the result.
const DisplayObjectObject* displayObjectOf(const SObject& node)
{
    return static_cast<const DisplayObjectObject*>(static_cast<razuvez::VmObject*>(node.getScriptObject()));
}

// Children whose script objects the owner's code may reach.
class ReachableChildren : public DrawingRecordFilter {
public:
    // The question is asked from the parent towards the child, at each parent and child pair the
    // recorder offers. A node without a script object on either side is refused, as there is no
    // context to compare.
    bool recordsChild(const SObject& parent, const SObject& child) const override
    {
        const DisplayObjectObject* parentObject = displayObjectOf(parent);
        const DisplayObjectObject* childObject = displayObjectOf(child);
        if (!parentObject || !childObject)
            return false;
        SecurityContext* owner = parentObject->creatorContext();
        SecurityContext* target = childObject->creatorContext();
        // Equal contexts pass without an access check, two null ones included. When the contexts
        // differ, a null owner is refused.
        return owner == target || (owner && owner->accessLevel(target) == SecurityContext::kAccessAllowed);
    }
};

// What one call has recorded. styles runs parallel to groups.fills and groups.matrices: entry i of
// each belongs to the i-th group marker in groups.points.
struct Recording {
    PathJoiner::Output groups;
    std::vector<RecordedStyle> styles;

    // The copies no script object took over.
    ~Recording()
    {
        // bitmapObject clears the pointer once a script object has the copy. What is left here
        // belongs to groups never reached, for instance because an error ended the writing early.
        for (RecordedStyle& style : styles) {
            if (style.bitmap)
                style.bitmap->removeBinding(nullptr);
        }
    }
};

void record(SObject* node, bool recurse, Recording& out)
{
    const ReachableChildren filter;
    // The identity transform leaves the coordinates in the owner's own space, so the owner's
    // position and scale on the stage do not show in the result.
    node->recordDrawing(out.groups, RenderTransform::identity(node->player()), recurse, &filter);
    // One style is pushed for each fill, even a kNone one. Leaving one out would pair every later
    // group with the wrong style.
    for (uint32_t i = 0; i < out.groups.fills.size(); ++i)
        out.styles.push_back(copyStyle(*node->player(), out.groups.fills[i], out.groups.matrices[i]));
    // Takes the same recurse flag as recordDrawing, so that it covers the nodes that call set
    // recording. The renderer's fills are not used after this point.
    node->endRecording(recurse);
}

// A move and a line take one point, a curve two; the recorder makes no other.
int32_t pointsOfCommand(int32_t command)
{
    switch (command) {
    case kPathMoveTo:
    case kPathLineTo:
        return 1;
    case kPathCurveTo:
        return 2;
    default:
        return 0;
    }
}

// Turns a recording into script objects, one group at a time. m_commands and m_data belong to the
// open group's GraphicsPath, which is already in the result: pathInstanceInit stores the vectors
// it is given, so what is pushed to them later shows up in that path.
class GraphicsDataWriter {
public:
    GraphicsDataWriter(razuvez::CompiledFrame& frame, razuvez::ObjectVectorObject* result)
        : m_frame(frame), m_result(result)
    {
    }

    void write(Recording& recording);

private:
    // kNothing holds before the first group, after the last one and during a group whose style
    // gave no fill.
    enum class Open { kNothing, kFill, kStroke };

    Atom make(uint32_t classId, std::initializer_list<Atom> arguments = {});
    void append(Atom object);
    void closeGroup();
    void startGroup(RecordedStyle& style, int32_t winding, int32_t lineWidth);
    Atom fillObject(RecordedStyle& style);
    Atom gradientObject(const RecordedStyle& style);
    Atom bitmapObject(RecordedStyle& style);
    void appendCommand(int32_t command, const int32_t* points, int32_t pointCount);

    razuvez::CompiledFrame& m_frame;
    razuvez::ObjectVectorObject* m_result;
    Open m_open = Open::kNothing;
    razuvez::IntVectorObject* m_commands = nullptr;
    razuvez::DoubleVectorObject* m_data = nullptr;
};

Atom GraphicsDataWriter::make(uint32_t classId, std::initializer_list<Atom> arguments)
{
    // The class sits at index 0 and the arguments follow from 1; argc leaves the class out. Nine
    // entries are just enough for the gradient fill with its eight arguments, so a longer list
    // needs a larger array.
    Atom argv[9] = {apiClassAtom(m_frame, classId)};
    int32_t argc = 0;
    for (Atom argument : arguments)
        argv[++argc] = argument;
    return razuvez::atomObject(argv[0])->construct(argc, argv);
}

void GraphicsDataWriter::append(Atom object)
{
    razuvez::VectorMutators<razuvez::ObjectVectorObject>::push(m_result, &object, 1, m_frame.env());
}

// With nothing open this appends nothing, so it can be called before the first group and again at
// the end. Clearing the vectors matters too: appendCommand takes a null m_commands as the sign to
// drop what comes.
void GraphicsDataWriter::closeGroup()
{
    if (m_open == Open::kStroke)
        append(make(classes::zephyl_display_GraphicsStroke));
    else if (m_open == Open::kFill)
        append(make(classes::zephyl_display_GraphicsEndFill));
    m_open = Open::kNothing;
    m_commands = nullptr;
    m_data = nullptr;
}

// Builds three arrays of equal length, in which the entries at one index describe one stop.
Atom GraphicsDataWriter::gradientObject(const RecordedStyle& style)
{
    razuvez::ArrayClass* arrays = razuvez::ArrayClass::of(m_frame.toplevel());
    razuvez::ArrayObject* colors = arrays->newArray(0);
    razuvez::ArrayObject* alphas = arrays->newArray(0);
    razuvez::ArrayObject* ratios = arrays->newArray(0);
    for (uint32_t i = 0; i < style.stops.count; ++i) {
        const uint32_t color = style.stops.colors[i];
        colors->setByIndex(i, valueAtom(m_frame, color));
        // The alpha is the top byte of the stop's colour word: 0x80 there gives 128 / 255, about
        // 0.502.
        alphas->setByIndex(i, m_frame.toAtom(double(color >> 24) / 255));
        ratios->setByIndex(i, razuvez::intAtom(style.stops.ratios[i]));
    }
    const MATRIX& m = style.matrix;
    // The translation is divided as an integer and converted afterwards, so it comes out in whole
    // pixels: 50 twips give 2, not 2.5. Unlike in bitmapObject, a to d pass through without being
    // scaled.
    const Atom matrix = MatrixObject::construct(
        m_frame, {MATRIX::getA(m), MATRIX::getB(m), MATRIX::getC(m), MATRIX::getD(m),
                  double(m.tx / kTwipsPerPixel), double(m.ty / kTwipsPerPixel)});
    const char* spread = style.mode & kReflectMode ? "reflect" : style.mode & kRepeatMode ? "repeat" : "pad";
    const char* interpolation = style.mode & GradientFill::kLinearRgb ? "linearRGB" : "rgb";
    razuvez::VmCore* core = m_frame.core();
    // The constructor checks the type, spread and interpolation against the tables in
    // DrawingEnumerations.h and raises an error for any other text, so the names used here have to
    // match those tables exactly.
    return make(classes::zephyl_display_GraphicsGradientFill,
                {m_frame.toAtom(core->internCString(style.linear ? "linear" : "radial")), colors->toAtom(),
                 alphas->toAtom(), ratios->toAtom(), matrix, m_frame.toAtom(core->internCString(spread)),
                 m_frame.toAtom(core->internCString(interpolation)), m_frame.toAtom(double(style.focal) / 255)});
}

// The matrix from the bitmap's pixels to the drawing's pixels: a to d
// scaled by exactly 1/20, the translation whole pixels truncated.
Atom GraphicsDataWriter::bitmapObject(RecordedStyle& style)
{
    // Bitmap pixels map to twips in the recording, so an unscaled bitmap has an a of 20, which
    // comes out as 1. A tx of 70 comes out as 3.
    const MATRIX& m = style.matrix;
    const Atom matrix = MatrixObject::construct(
        m_frame, {MATRIX::getA(m) / kTwipsPerPixel, MATRIX::getB(m) / kTwipsPerPixel, MATRIX::getC(m) / kTwipsPerPixel,
                  MATRIX::getD(m) / kTwipsPerPixel, double(m.tx / kTwipsPerPixel), double(m.ty / kTwipsPerPixel)});
    BitmapDataObject* bitmapData = BitmapDataObject::createForCore(m_frame.toplevel(), style.bitmap);
    // The script object now holds the core. The pointer is cleared before make runs, because make
    // can raise an error and ~Recording would then release the same core a second time.
    style.bitmap = nullptr;
    // Repeat and smooth are not passed, so they take the constructor's defaults whatever the
    // recorded fill used.
    return make(classes::zephyl_display_GraphicsBitmapFill, {bitmapData->toAtom(), matrix});
}

Atom GraphicsDataWriter::fillObject(RecordedStyle& style)
{
    switch (style.kind) {
    case RecordedStyle::kSolid:
        // The alpha goes from a byte to the range 0 to 1: 255 gives 1 and 51 gives 0.2.
        return make(classes::zephyl_display_GraphicsSolidFill,
                    {valueAtom(m_frame, style.color), m_frame.toAtom(double(style.alpha) / 255)});
    case RecordedStyle::kGradient:
        return gradientObject(style);
    case RecordedStyle::kBitmap:
        return bitmapObject(style);
    default:
        return razuvez::nullObjectAtom;
    }
}

// Appends the style and then a path that is still empty; write fills the path and the next
// closeGroup adds the end. A reader of the result thus sees style, path, end for each group.
void GraphicsDataWriter::startGroup(RecordedStyle& style, int32_t winding, int32_t lineWidth)
{
    closeGroup();
    const Atom fill = fillObject(style);
    // The previous group is closed by now and no new one is open, so the commands of this group
    // are dropped while write still steps over their points.
    if (razuvez::isNull(fill))
        return;
    // A group with a line width is a stroke and its style is the paint of the line; a width of 0
    // marks a fill.
    if (lineWidth != 0) {
        const Atom stroke = make(classes::zephyl_display_GraphicsStroke);
        // Thickness and fill are set as properties, because the fill is the constructor's last
        // argument and passing it would mean spelling out all those before it. The rest keep their
        // defaults. A width of 30 twips gives 1.5.
        m_frame.setProperty(m_frame.publicName("thickness"), stroke, m_frame.toAtom(double(lineWidth) / kTwipsPerPixel));
        m_frame.setProperty(m_frame.publicName("fill"), stroke, fill);
        append(stroke);
        m_open = Open::kStroke;
    } else {
        append(fill);
        m_open = Open::kFill;
    }
    razuvez::Toplevel* toplevel = m_frame.toplevel();
    razuvez::VectorClass* vectors = razuvez::VectorClass::of(toplevel);
    auto* intClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kIntClassId));
    auto* numberClass =
        static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kNumberClassId));
    // The casts rest on the element class: newVector gives an int vector for int and a double
    // vector for Number.
    m_commands = static_cast<razuvez::IntVectorObject*>(vectors->newVector(intClass, 0));
    m_data = static_cast<razuvez::DoubleVectorObject*>(vectors->newVector(numberClass, 0));
    razuvez::VmCore* core = m_frame.core();
    const char* windingName = winding == kEvenOddCode ? "evenOdd" : "nonZero";
    append(make(classes::zephyl_display_GraphicsPath,
                {m_commands->toAtom(), m_data->toAtom(), m_frame.toAtom(core->internCString(windingName))}));
}

// Adds one command and its coordinates together, so that the two vectors of the path stay in step.
void GraphicsDataWriter::appendCommand(int32_t command, const int32_t* points, int32_t pointCount)
{
    if (!m_commands)
        return;
    const Atom commandAtom = razuvez::intAtom(command);
    razuvez::VectorMutators<razuvez::IntVectorObject>::push(m_commands, &commandAtom, 1, m_frame.env());
    // Room for two points, the most that pointsOfCommand returns. A command with more points needs
    // a larger array.
    Atom values[4];
    for (int32_t i = 0; i < pointCount * 2; ++i)
        values[i] = m_frame.toAtom(double(points[i]) / kTwipsPerPixel);
    razuvez::VectorMutators<razuvez::DoubleVectorObject>::push(m_data, values, uint32_t(pointCount * 2),
                                                                m_frame.env());
}

// Walks two streams side by side: the commands, and the points with a four-word marker before each
// group. With a fill marker, the commands move and line and the points 0, 0, 100, 0, the result is
// a fill, a path with the data 0, 0, 5, 0 and an end fill.
void GraphicsDataWriter::write(Recording& recording)
{
    const auto& points = recording.groups.points;
    const auto& commands = recording.groups.commands;
    const uint32_t pointWords = points.size();
    uint32_t p = 0;
    uint32_t group = 0;
    for (uint32_t c = 0;; ++c) {
        // A loop and not a single test, since groups without commands leave several markers in a
        // row. Of the four words, the third is the winding and the fourth the line width.
        while (p + 3 < pointWords && points[p] == PathJoiner::kGroupMarker) {
            startGroup(recording.styles[group++], points[p + 2], points[p + 3]);
            p += 4;
        }
        // Tested after the markers, so that a group standing behind the last command is still
        // started and closed.
        if (c >= commands.size())
            break;
        const int32_t command = commands[c];
        const int32_t pointCount = pointsOfCommand(command);
        // Points that run out before the command has its share end the walk; the group is still
        // closed below.
        if (p + uint32_t(pointCount) * 2 > pointWords)
            break;
        appendCommand(command, &points[p], pointCount);
        p += uint32_t(pointCount) * 2;
    }
    closeGroup();
}

void nativeGetGraphicsData(GraphicsObject* self, razuvez::ObjectVectorObject* result, bool recurse,
                           razuvez::MethodEnv* env)
{
    // Without a node or a vector nothing is recorded and the result keeps what it had.
    SObject* node = self->ownerNode();
    if (!node || !result)
        return;
    razuvez::CompiledFrame frame(env);
    TVgc::TelemetrySpan span(".as.readGraphicsData", node->player()->telemetry());
    // Kept on the heap, because a raised error comes back through longjmp, which runs no
    // destructors on its way. The pointer is set before setjmp and not changed afterwards, so its
    // value still holds after the jump.
    auto* recording = new Recording;
    record(node, recurse, *recording);
    // What the recording holds goes whether making the objects returns or raises.
    razuvez::VmCore* core = env->core();
    razuvez::TryFrame guard;
    guard.enter(core);
    guard.setKind(razuvez::TryFrame::kTransparent);
    // Zero on the first pass. An error raised by the constructors or by a push inside write comes
    // back here with another value and goes on below the block.
    if (setjmp(guard.jmpbuf()) == 0) {
        GraphicsDataWriter(frame, result).write(*recording);
        guard.leave();
        delete recording;
        return;
    }
    // The error is fetched before the guard is wound up and the recording deleted, then raised
    // again, so the script sees the same error as if nothing had caught it.
    razuvez::ExceptionRecord* raised = core->currentException();
    guard.resumeInCatch();
    delete recording;
    core->raiseException(raised);
}

// Makes an empty vector of the graphics data interface and has the native half fill it. When the
// drawing has no node the caller gets that empty vector, not null.
VmObject* readGraphicsData(GraphicsObject* self, bool recurse, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::Toplevel* toplevel = frame.toplevel();
    auto* dataClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_display_IGraphicsData));
    razuvez::VectorBaseObject* result = razuvez::VectorClass::of(toplevel)->newVector(dataClass, 0);
    // The cast holds because the element class is an interface, so the vector is one of objects
    // and not of numbers.
    nativeGetGraphicsData(self, static_cast<razuvez::ObjectVectorObject*>(result), recurse, env);
    return result;
}

const ApiBindings kGraphicsDataExchangeBindings{
    {
        native<&nativeGetGraphicsData>(methods::zephyl_display_Graphics_private_nativeGetGraphicsData),
    },
    {
        compiled<&drawGraphicsData>(methods::zephyl_display_Graphics_drawGraphicsData),
        compiled<&readGraphicsData>(methods::zephyl_display_Graphics_readGraphicsData),
        compiled<&objectStep<&drawPathObject>>(methods::zephyl_display_Graphics_private_drawPathObject),
        compiled<&objectStep<&beginFillObject>>(methods::zephyl_display_Graphics_private_beginFillObject),
        compiled<&objectStep<&beginStrokeObject>>(methods::zephyl_display_Graphics_private_beginStrokeObject),
    }};

} // namespace

} // namespace coreplayer::api
