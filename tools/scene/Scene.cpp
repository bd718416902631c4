/*
 * Reads a scene from text, one command a line, and paints it with the player's own rasterizer.
 * parseScene hands each line to parseLine, which keeps what must last between lines in the Scene
 * and a PathCursor: path commands add to the newest shape, and a shape copies the groups that are
 * open when it starts. A path is stored twice, as segments with both ends for fills and as
 * commands for strokes. paintOurs turns paints into RColor fills and paths into edges, queues them
 * in scene order on one RasterContext and paints them in a single call. The fills, edges and
 * bitmaps stay in its containers until that call is done.
 */
#include "tools/scene/Scene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include "player/display/StrokeBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/BlendModes.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/PixelRows.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "tools/scene/ScenePlayer.h"

namespace scene {

using coreplayer::REdge;
using coreplayer::TestPiece;
using coreplayer::TestSegment;

namespace {

// Ties a group's name in the scene text to the player's mode byte and to the operator that
// judgedOperator gives for it.
struct GroupMode {
    const char* name;
    uint8_t mode;
    cairo_operator_t judged;
};

// Subtract and invert have no cairo operator to judge them.
constexpr GroupMode kGroupModes[] = {
    {"normal", coreplayer::kBlendNormal, CAIRO_OPERATOR_OVER},
    {"layer", coreplayer::kBlendLayer, CAIRO_OPERATOR_OVER},
    {"multiply", coreplayer::kBlendMultiply, CAIRO_OPERATOR_MULTIPLY},
    {"screen", coreplayer::kBlendScreen, CAIRO_OPERATOR_SCREEN},
    {"lighten", coreplayer::kBlendLighten, CAIRO_OPERATOR_LIGHTEN},
    {"darken", coreplayer::kBlendDarken, CAIRO_OPERATOR_DARKEN},
    {"difference", coreplayer::kBlendDifference, CAIRO_OPERATOR_DIFFERENCE},
    {"add", coreplayer::kBlendAdd, CAIRO_OPERATOR_ADD},
    {"alpha", coreplayer::kBlendAlpha, CAIRO_OPERATOR_DEST_IN},
    {"erase", coreplayer::kBlendErase, CAIRO_OPERATOR_DEST_OUT},
    {"overlay", coreplayer::kBlendOverlay, CAIRO_OPERATOR_OVERLAY},
    {"hardlight", coreplayer::kBlendHardlight, CAIRO_OPERATOR_HARD_LIGHT},
};

// Mode 1, normal: the level inside its groups that is the shape's own.
constexpr uint8_t kShapeLevelMode = 1;
// Group ids apart from the ones shapes get from their queueing order.
constexpr uint16_t kFirstGroupId = 0x4000;
// The last level of a fill's stack is its own.
constexpr size_t kMaxGroupDepth = coreplayer::LayerStack::kMaxLevels - 1;


// The movie version the scan converter paints scenes as.
constexpr int32_t kMovieVersion = 10;

// To 16.16, rounded: 1.5 gives 98304. The clamp comes before the conversion, since a double
// outside the integer's range has no defined result; 40000 therefore becomes INT32_MAX.
int32_t fixed16(double value)
{
    return int32_t(std::lrint(std::clamp(value * 65536.0, double(INT32_MIN), double(INT32_MAX))));
}

// A mapping sends x to a*x + c*y + tx and y to b*x + d*y + ty. The determinant must not be zero.
// The inverse's translation is the old one sent through the inverted linear part and negated:
// scale 2 with tx 10 gives scale 0.5 with tx -5.
Mapping inverted(const Mapping& m)
{
    const double det = m.a * m.d - m.b * m.c;
    Mapping out{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
    out.tx = -(out.a * m.tx + out.c * m.ty);
    out.ty = -(out.b * m.tx + out.d * m.ty);
    return out;
}

coreplayer::ColorTransform rasterTransform(const ColourTransform& t)
{
    coreplayer::ColorTransform out;
    coreplayer::ColorTransform::Pair* pairs[4] = {&out.red, &out.green, &out.blue, &out.alpha};
    for (int i = 0; i < 4; ++i) {
        pairs[i]->multiplier = int16_t(t.multipliers[i]);
        pairs[i]->offset = int16_t(t.offsets[i]);
        // A multiplier of 256 is one. Bit 1 is set if some channel's multiplier differs from it
        // and bit 2 if some channel has an offset, so an identity transform sets neither.
        out.flags |= (t.multipliers[i] != 256 ? 1 : 0) | (t.offsets[i] != 0 ? 2 : 0);
    }
    return out;
}

std::unique_ptr<coreplayer::SBitmapCore> makeCore(const Bitmap& bitmap)
{
    auto core = std::make_unique<coreplayer::SBitmapCore>();
    // A failure to make the pixels still returns the core, without them, so the list built from
    // these keeps one entry for each bitmap of the scene.
    if (!core->createBits(coreplayer::bmArgb32, bitmap.width, bitmap.height, nullptr, false, true))
        return core;
    bool translucent = false;
    core->lockBits();
    uint8_t* pixels = core->pixels();
    for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const uint32_t word = premultiplied(bitmap.argb[size_t(y) * size_t(bitmap.width) + size_t(x)]);
            // One pixel with alpha below 255 is enough to mark the whole bitmap as having alpha.
            translucent |= word >> 24 != 0xff;
            // Rows are stepped by the core's own row length and not by width times 4, since the
            // two need not be equal.
            std::memcpy(pixels + int64_t(y) * core->rowBytes() + 4 * x, &word, 4);
        }
    }
    core->unlockBits();
    core->setHasAlpha(translucent);
    return core;
}

void setGradientPaint(coreplayer::RColor& fill, const Paint& paint, const coreplayer::ColorTransform* transform)
{
    coreplayer::GradientStops stops;
    // parseGradient lets through 1 to 15 stops in rising order of ratio, so the count fits its
    // byte.
    stops.count = uint8_t(paint.stops.size());
    for (size_t i = 0; i < paint.stops.size(); ++i) {
        stops.ratios[i] = paint.stops[i].ratio;
        stops.colors[i] = paint.stops[i].argb;
    }
    const uint8_t mode = uint8_t((paint.linearRgb ? coreplayer::GradientFill::kLinearRgb : 0) | paint.spread << 2);
    // The focus in 256ths: 0.5 gives 128 and -1 gives -256, while 1 would give 256 and is held at
    // 255. Other gradients have a focal point of 0, whatever the paint's focus says.
    const int32_t focal = paint.gradient == Paint::kFocal ? std::clamp(int32_t(std::lrint(paint.focus * 256)), -256, 255) : 0;
    // The matrix passed here is not the paint's. The inverse is written straight into the gradient
    // record below, which exists only after this call.
    fill.setGradient(transform, paint.gradient == Paint::kLinear, mode, focal, coreplayer::MATRIX{}, stops);
    coreplayer::GradientFill* record = fill.gradient();
    if (!record)
        return;
    // Pixels times 256 into the square scaled to +-2^22.
    const Mapping inverse = inverted(paint.matrix);
    constexpr double kSquare = 1 << 22;
    coreplayer::MATRIX& m = record->deviceToGradient;
    // The inverse takes pixels to the gradient's unit square. Input comes in 256ths of a pixel and
    // the square is 2^22 to the unit, hence the factor 2^22 / 256. A gradient with 256 pixels to
    // the unit has a = 1/256, which gives 64 before the step to 16.16.
    m.a = fixed16(inverse.a * kSquare / 256);
    m.b = fixed16(inverse.b * kSquare / 256);
    m.c = fixed16(inverse.c * kSquare / 256);
    m.d = fixed16(inverse.d * kSquare / 256);
    // The translation is not multiplied by a pixel position, so it takes the square's scale alone,
    // without the 256 and without the 16.16 step.
    m.tx = int32_t(std::lrint(std::clamp(inverse.tx * kSquare, double(INT32_MIN), double(INT32_MAX))));
    m.ty = int32_t(std::lrint(std::clamp(inverse.ty * kSquare, double(INT32_MIN), double(INT32_MAX))));
    m.form = coreplayer::MATRIX::kFixedInverting;
}

void setBitmapPaint(coreplayer::RColor& fill, const Paint& paint, coreplayer::SBitmapCore* core,
                    const coreplayer::ColorTransform* transform)
{
    // As with gradients, the call gets a default matrix and the record it creates is then given
    // the real one.
    fill.setBitmap(transform, core, coreplayer::MATRIX{}, paint.clipped, paint.smooth);
    coreplayer::BitmapFill* record = fill.bitmapFill();
    if (!record)
        return;
    const Mapping inverse = inverted(paint.matrix);
    // Device pixels to bitmap pixels in plain 16.16, the translation included; the gradient's
    // scale factors have no part here.
    record->a = fixed16(inverse.a);
    record->b = fixed16(inverse.b);
    record->c = fixed16(inverse.c);
    record->d = fixed16(inverse.d);
    record->tx = fixed16(inverse.tx);
    record->ty = fixed16(inverse.ty);
}

void setPaint(coreplayer::RColor& fill, const Paint& paint,
              const std::vector<std::unique_ptr<coreplayer::SBitmapCore>>& cores)
{
    // Held in a local so that the setters can be given a pointer to it; a null pointer tells them
    // that the paint has no transform.
    const std::optional<coreplayer::ColorTransform> transform =
        paint.transform ? std::optional(rasterTransform(*paint.transform)) : std::nullopt;
    const coreplayer::ColorTransform* given = transform ? &*transform : nullptr;
    if (paint.kind == Paint::kGradient) {
        setGradientPaint(fill, paint, given);
    } else if (paint.kind == Paint::kBitmap) {
        // The index was found in scene.bitmaps, and the cores are made from that list in the same
        // order, so it serves for both.
        setBitmapPaint(fill, paint, cores[paint.bitmap].get(), given);
    } else {
        // The colour is passed with its channels not multiplied by alpha, unlike the bitmap pixels
        // in makeCore.
        fill.setSolid(given, int32_t(paint.argb >> 16 & 0xff), int32_t(paint.argb >> 8 & 0xff),
                      int32_t(paint.argb & 0xff), int32_t(paint.argb >> 24));
    }
}


// Scene units to whole subpixels, rounded to the nearest: with factor 4, x = 1.3 becomes 5. The
// factor has to be the one given to beginPaint, or strokes would come out at the wrong size.
coreplayer::SPOINT devicePoint(double x, double y, int32_t factor)
{
    return coreplayer::SPOINT{int32_t(std::lrint(x * factor)), int32_t(std::lrint(y * factor))};
}

uint32_t lineFlags(const StrokeStyle& style)
{
    using coreplayer::StrokeBuilder;
    const uint32_t join = style.join == StrokeStyle::kRoundJoin   ? StrokeBuilder::kRoundJoin
                          : style.join == StrokeStyle::kBevelJoin ? StrokeBuilder::kBevelJoin
                                                                  : StrokeBuilder::kMiterJoin;
    const uint32_t cap = style.cap == StrokeStyle::kRoundCap ? StrokeBuilder::kRoundCap
                         : style.cap == StrokeStyle::kNoCap  ? StrokeBuilder::kNoCap
                                                             : StrokeBuilder::kSquareCap;
    // A scene has one cap for both ends, so the same value goes into the start field and the end
    // field.
    return (style.hinting ? StrokeBuilder::kPixelHinting : 0) | join | cap << StrokeBuilder::kStartCapShift |
           cap << StrokeBuilder::kEndCapShift;
}

// The stroke's outline edges, each subpath begun and finished as the
// drawing builders do.
void strokeEdges(coreplayer::CorePlayer& player, const Shape& shape, coreplayer::RColor& fill, int32_t factor,
                 REdge** chain)
{
    coreplayer::StrokeBuilder builder(&player, nullptr, chain, factor);
    const StrokeStyle& style = *shape.stroke;
    // The miter limit is passed in 256ths: 3 becomes 768.
    builder.setLineFlags(lineFlags(style), int32_t(std::lrint(style.miterLimit * 256)));
    const int32_t width = int32_t(std::lrint(style.width * factor));
    coreplayer::SPOINT start{}, at{};
    bool open = false;
    // Does nothing without an open stroke, so it can be called at every move, after every close
    // and once more at the end.
    auto finish = [&]() {
        if (open)
            builder.finishStroke();
        open = false;
    };
    // Opens the stroke at the first segment and not at the move, so a subpath that is only a move
    // makes no stroke.
    auto begin = [&]() {
        if (!open)
            builder.setLineStyle(width, &fill);
        open = true;
    };
    for (const PathCommand& command : shape.commands) {
        coreplayer::CURVE segment;
        if (command.op == PathCommand::kMove) {
            finish();
            // The rounded points are kept and used again, so each segment starts exactly where the
            // last one ended.
            start = at = devicePoint(command.v[0], command.v[1], factor);
            continue;
        }
        if (command.op == PathCommand::kClose) {
            // Compared in subpixels, after rounding: a path that already came back to its start
            // gets no closing line of zero length.
            if (at.x != start.x || at.y != start.y) {
                begin();
                coreplayer::CURVE::setLine(segment, at, start);
                builder.addSegment(segment);
            }
            finish();
            // Segments may follow a close without a new move; they start here, and begin() opens a
            // new stroke for them.
            at = start;
            continue;
        }
        begin();
        if (command.op == PathCommand::kLine) {
            const coreplayer::SPOINT end = devicePoint(command.v[0], command.v[1], factor);
            coreplayer::CURVE::setLine(segment, at, end);
            at = end;
        } else {
            // The first pair of numbers is the control point, the second the end.
            const coreplayer::SPOINT end = devicePoint(command.v[2], command.v[3], factor);
            coreplayer::CURVE::set(segment, at, devicePoint(command.v[0], command.v[1], factor), end);
            at = end;
        }
        builder.addSegment(segment);
    }
    finish();
}

// Where the next segment starts and where a close returns to, in scene units. While open is false,
// only a move is accepted as a path command.
struct PathCursor {
    double startX = 0, startY = 0, x = 0, y = 0;
    bool open = false;
};

// Takes 1 to 8 hex digits with no prefix, and the whole word must be used up. Missing digits are
// high zeros: "ff0000" reads as 0x00ff0000, with alpha 0, so an opaque red is written "ffff0000".
bool parseHex(const std::string& word, uint32_t& value)
{
    if (word.empty() || word.size() > 8)
        return false;
    const char* end = word.data() + word.size();
    const std::from_chars_result result = std::from_chars(word.data(), end, value, 16);
    return result.ec == std::errc() && result.ptr == end;
}

// The rest of a command's words, read in order.
class Words {
public:
    // Takes what is left of the line after the command word has been read from it. The list does
    // not change afterwards, so a reference from peek() stays good while words are consumed.
    explicit Words(std::istringstream& stream)
    {
        for (std::string word; stream >> word;)
            m_words.push_back(word);
    }
    bool done() const { return m_next == m_words.size(); }
    // Must not be called when done() is true.
    const std::string& peek() const { return m_words[m_next]; }
    bool next(std::string& word)
    {
        if (done())
            return false;
        word = m_words[m_next++];
        return true;
    }
    // Moves on only if the whole word is a number, so "12px" fails and stays the next word.
    bool number(double& value)
    {
        if (done())
            return false;
        const std::string& word = m_words[m_next];
        const char* end = word.data() + word.size();
        const std::from_chars_result result = std::from_chars(word.data(), end, value);
        if (result.ec != std::errc() || result.ptr != end)
            return false;
        ++m_next;
        return true;
    }
    // Unlike number(), moves past the word even if it is no colour; the callers give up the line
    // on a failure.
    bool colour(uint32_t& value) { return !done() && parseHex(m_words[m_next++], value); }
    bool accept(const char* word)
    {
        if (done() || m_words[m_next] != word)
            return false;
        ++m_next;
        return true;
    }

private:
    std::vector<std::string> m_words;
    size_t m_next = 0;
};

// On failure, out may be partly filled and the reason names the command and how many numbers it
// takes.
bool numbers(Words& words, double* out, int count, const std::string& what, std::string& reason)
{
    for (int i = 0; i < count; ++i) {
        if (!words.number(out[i])) {
            reason = what + " needs " + std::to_string(count) + " numbers";
            return false;
        }
    }
    return true;
}

bool parseMatrix(Words& words, Mapping& matrix, std::string& reason)
{
    double v[6];
    if (!words.accept("matrix")) {
        reason = "the paint needs its matrix";
        return false;
    }
    if (!numbers(words, v, 6, "matrix", reason))
        return false;
    // The numbers come in the order a b c d tx ty.
    matrix = Mapping{v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}

bool parseGradient(Words& words, Paint& paint, std::string& reason)
{
    // Options may come in any order, and the last of several spreads or focuses holds. The first
    // word that is no option ends the loop and must then be "matrix".
    for (bool more = true; more && !words.done();) {
        const std::string& option = words.peek();
        if (option == "focus") {
            words.accept("focus");
            if (!words.number(paint.focus) || paint.focus < -1 || paint.focus > 1) {
                reason = "the focus lies from -1 to 1";
                return false;
            }
        } else if (option == "pad" || option == "reflect" || option == "repeat") {
            paint.spread = option == "pad" ? Paint::kPad : option == "reflect" ? Paint::kReflect : Paint::kRepeat;
            words.accept(option.c_str());
        } else if (option == "linearrgb") {
            paint.linearRgb = true;
            words.accept("linearrgb");
        } else {
            more = false;
        }
    }
    if (!parseMatrix(words, paint.matrix, reason))
        return false;
    while (words.accept("stop")) {
        double ratio = 0;
        GradientStop stop{};
        // The comparison with the whole part refuses fractions such as 127.5. The range is tested
        // first, which keeps large numbers away from the conversion to int.
        if (!words.number(ratio) || ratio < 0 || ratio > 255 || ratio != double(int(ratio)) || !words.colour(stop.argb)) {
            reason = "a stop needs a ratio from 0 to 255 and a colour";
            return false;
        }
        stop.ratio = uint8_t(ratio);
        // Equal ratios pass, so two stops at one place can make a hard edge.
        if (!paint.stops.empty() && stop.ratio < paint.stops.back().ratio) {
            reason = "stops come in the order of their ratios";
            return false;
        }
        paint.stops.push_back(stop);
    }
    if (paint.stops.empty() || paint.stops.size() > 15) {
        reason = "a gradient has 1 to 15 stops";
        return false;
    }
    return true;
}

bool parseBitmapPaint(Words& words, const Scene& scene, Paint& paint, std::string& reason)
{
    double id = 0;
    if (!words.number(id)) {
        reason = "a bitmap paint needs the bitmap's id";
        return false;
    }
    // The list's size stands for "not found". The loop does not stop at a match, so if an id was
    // used twice the later bitmap is taken. Only bitmaps on earlier lines can be found.
    paint.bitmap = scene.bitmaps.size();
    for (size_t i = 0; i < scene.bitmaps.size(); ++i)
        paint.bitmap = scene.bitmaps[i].id == id ? i : paint.bitmap;
    if (paint.bitmap == scene.bitmaps.size()) {
        reason = "no bitmap " + std::to_string(int64_t(id));
        return false;
    }
    // Both words are optional but their order is fixed: after "smooth", the word "clipped" would
    // be met where the matrix is expected.
    paint.clipped = words.accept("clipped");
    paint.smooth = words.accept("smooth");
    return parseMatrix(words, paint.matrix, reason);
}

bool parsePaint(Words& words, const Scene& scene, Paint& paint, std::string& reason)
{
    std::string kind;
    if (!words.next(kind)) {
        reason = "a paint is a colour, a gradient or a bitmap";
        return false;
    }
    bool read = true;
    if (kind == "linear" || kind == "radial" || kind == "focal") {
        paint.kind = Paint::kGradient;
        paint.gradient = kind == "linear" ? Paint::kLinear : kind == "radial" ? Paint::kRadial : Paint::kFocal;
        read = parseGradient(words, paint, reason);
    } else if (kind == "bitmap") {
        paint.kind = Paint::kBitmap;
        read = parseBitmapPaint(words, scene, paint, reason);
    } else if (!parseHex(kind, paint.argb)) {
        reason = "a paint is a colour, a gradient or a bitmap";
        return false;
    }
    // Without "cxform" the paint's transform stays unset, and any words left over are for the
    // caller to judge.
    if (!read || !words.accept("cxform"))
        return read;
    double v[8];
    if (!numbers(words, v, 8, "cxform", reason))
        return false;
    ColourTransform transform;
    // Four multipliers come first, then four offsets, each in the order red, green, blue, alpha,
    // with fractions cut off. "cxform 128 256 256 256 0 0 0 0" halves red and keeps the rest.
    for (int i = 0; i < 4; ++i) {
        transform.multipliers[i] = int32_t(v[i]);
        transform.offsets[i] = int32_t(v[4 + i]);
    }
    paint.transform = transform;
    return true;
}

bool parseStrokeStyle(Words& words, StrokeStyle& style, std::string& reason)
{
    if (!words.number(style.width) || style.width < 0) {
        reason = "stroke needs a width";
        return false;
    }
    std::string word;
    // Reads options in any order up to the first word that is none of them; that word begins the
    // paint.
    for (bool more = true; more && !words.done();) {
        if (words.accept("cap")) {
            words.next(word);
            if (word != "round" && word != "none" && word != "square") {
                reason = "the cap is round, none or square";
                return false;
            }
            style.cap = word == "round" ? StrokeStyle::kRoundCap
                        : word == "none" ? StrokeStyle::kNoCap
                                         : StrokeStyle::kSquareCap;
        } else if (words.accept("join")) {
            words.next(word);
            if (word != "round" && word != "bevel" && word != "miter") {
                reason = "the join is round, bevel or miter";
                return false;
            }
            style.join = word == "round" ? StrokeStyle::kRoundJoin
                         : word == "bevel" ? StrokeStyle::kBevelJoin
                                           : StrokeStyle::kMiterJoin;
        } else if (words.accept("miter")) {
            if (!words.number(style.miterLimit) || style.miterLimit < 1) {
                reason = "the miter limit is 1 or more";
                return false;
            }
        } else if (words.accept("hinting")) {
            style.hinting = true;
        } else {
            more = false;
        }
    }
    return true;
}

bool parseBitmap(Words& words, Scene& scene, std::string& reason)
{
    double v[4];
    uint32_t colours[2];
    if (!words.number(v[0]) || !words.accept("checker") || !numbers(words, v + 1, 3, "checker", reason) ||
        !words.colour(colours[0]) || !words.colour(colours[1])) {
        // numbers() has already given its own reason if it was the part that failed; the other
        // tests leave the reason empty.
        if (reason.empty())
            reason = "bitmap needs an id, checker, its size, its cell and two colours";
        return false;
    }
    Bitmap bitmap{int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), {}};
    const int32_t cell = int32_t(v[3]);
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > 4096 || bitmap.height > 4096 || cell <= 0) {
        reason = "a bitmap's sides and cell are 1 to 4096";
        return false;
    }
    for (int32_t y = 0; y < bitmap.height; ++y) {
        // Cells are counted across and down, and an odd sum takes the second colour: with cells of
        // 8, pixel (9, 3) is in cell (1, 0) and gets colours[1]. Pixels are stored row by row, the
        // order in which makeCore reads them.
        for (int32_t x = 0; x < bitmap.width; ++x)
            bitmap.argb.push_back(colours[(x / cell + y / cell) % 2]);
    }
    scene.bitmaps.push_back(std::move(bitmap));
    return true;
}

bool parseShapeStart(Words& words, const std::string& command, Scene& scene, std::string& reason)
{
    Shape shape;
    // A copy, so that groups ended or opened later do not change the levels of this shape.
    shape.groups = scene.openGroups;
    if (command == "stroke") {
        shape.stroke.emplace();
        if (!parseStrokeStyle(words, *shape.stroke, reason))
            return false;
    }
    if (!parsePaint(words, scene, shape.paint, reason))
        return false;
    std::string word;
    // Only a fill can name a rule, and without one the shape keeps its default. After a stroke's
    // paint, a further word is reported below as unknown.
    if (command == "fill" && words.next(word)) {
        if (word != "nonzero" && word != "evenodd") {
            reason = "the rule is nonzero or evenodd";
            return false;
        }
        shape.rule = word == "evenodd" ? REdge::kEvenOdd : REdge::kNonZero;
    }
    if (!words.done()) {
        reason = "unknown element " + words.peek();
        return false;
    }
    // Added only when the whole line has been read, so a failed line leaves no half-made shape
    // behind.
    scene.shapes.push_back(std::move(shape));
    return true;
}

bool parsePathCommand(Words& words, const std::string& command, Shape& shape, PathCursor& cursor,
                      std::string& reason)
{
    std::vector<TestSegment>& path = shape.path;
    if (command == "close") {
        // A fill needs the closing segment only if the path is not back at its start. The command
        // is recorded in either case, because a stroke has to end its subpath there.
        if (cursor.x != cursor.startX || cursor.y != cursor.startY)
            path.push_back(coreplayer::testLine(cursor.x, cursor.y, cursor.startX, cursor.startY));
        shape.commands.push_back(PathCommand{PathCommand::kClose, {}});
        // The cursor stays open after a close, so a line may follow at once from the subpath's
        // start.
        cursor.x = cursor.startX;
        cursor.y = cursor.startY;
        return true;
    }
    double v[4];
    if (!numbers(words, v, command == "curve" ? 4 : 2, command, reason))
        return false;
    if (command == "move") {
        // Adds no segment to the path, since each segment carries both of its ends.
        cursor = PathCursor{v[0], v[1], v[0], v[1], true};
        shape.commands.push_back(PathCommand{PathCommand::kMove, {v[0], v[1]}});
    } else if (command == "line") {
        path.push_back(coreplayer::testLine(cursor.x, cursor.y, v[0], v[1]));
        shape.commands.push_back(PathCommand{PathCommand::kLine, {v[0], v[1]}});
        cursor.x = v[0];
        cursor.y = v[1];
    } else {
        path.push_back(coreplayer::testCurve(cursor.x, cursor.y, v[0], v[1], v[2], v[3]));
        shape.commands.push_back(PathCommand{PathCommand::kCurve, {v[0], v[1], v[2], v[3]}});
        cursor.x = v[2];
        cursor.y = v[3];
    }
    return true;
}

// One command; false with the reason.
bool parseLine(Words& words, const std::string& command, Scene& scene, PathCursor& cursor, std::string& reason)
{
    double v[2];
    if (command == "size" || command == "factor") {
        if (!numbers(words, v, command == "size" ? 2 : 1, command, reason))
            return false;
        if (command == "factor") {
            scene.factor = int32_t(v[0]);
            // Tested after the cut to a whole number, so 2.5 counts as 2. The value is already
            // stored when it is refused, so a scene that failed to parse is not to be used.
            if (scene.factor != 1 && scene.factor != 2 && scene.factor != 4 && scene.factor != 8 && scene.factor != 16)
                reason = "the factor is 1, 2, 4, 8 or 16";
        } else {
            scene.width = int32_t(v[0]);
            scene.height = int32_t(v[1]);
            if (scene.width <= 0 || scene.height <= 0 || scene.width > 4096 || scene.height > 4096)
                reason = "sides from 1 to 4096";
        }
        return reason.empty();
    }
    std::string word;
    if (command == "group") {
        words.next(word);
        const GroupMode* found = nullptr;
        for (const GroupMode& entry : kGroupModes)
            found = word == entry.name ? &entry : found;
        // The depth limit leaves one level of the stack free, which paintOurs needs for the shape
        // itself. The counter goes up with each group and not with the depth, so two groups one
        // after the other get the ids 0x4000 and 0x4001 and stay apart.
        if (!found)
            reason = "unknown blend mode " + word;
        else if (scene.openGroups.size() == kMaxGroupDepth)
            reason = "groups nest " + std::to_string(kMaxGroupDepth) + " deep at most";
        else
            scene.openGroups.push_back(GroupLevel{uint16_t(kFirstGroupId + scene.groupsMade++), found->mode});
        return reason.empty();
    }
    if (command == "end") {
        if (scene.openGroups.empty())
            reason = "end without a group";
        else
            scene.openGroups.pop_back();
        // A path cannot run on past the end of a group; the next path command has to be a move.
        cursor.open = false;
        return reason.empty();
    }
    if (command == "format") {
        words.next(word);
        if (word != "premultiplied" && word != "opaque")
            reason = "the format is premultiplied or opaque";
        scene.opaque = word == "opaque";
        return reason.empty();
    }
    if (command == "background") {
        uint32_t colour = 0;
        if (!words.colour(colour)) {
            reason = "background needs a colour in hexadecimal";
            return false;
        }
        scene.hasBackground = true;
        // Only red, green and blue are kept. Whether there is a background at all is told by the
        // flag, so black is a background like others.
        scene.background = colour & 0xffffff;
        return true;
    }
    if (command == "bitmap")
        return parseBitmap(words, scene, reason);
    if (command == "fill" || command == "stroke") {
        // A new shape has no current point, so its path must start with a move.
        cursor.open = false;
        return parseShapeStart(words, command, scene, reason);
    }
    if (command == "move" || command == "line" || command == "curve" || command == "close") {
        if (scene.shapes.empty())
            reason = command + " before any fill";
        else if (command != "move" && !cursor.open)
            reason = command + " before a move";
        return reason.empty() && parsePathCommand(words, command, scene.shapes.back(), cursor, reason);
    }
    reason = "unknown command " + command;
    return false;
}

} // namespace

// Modes that are not in the table get OVER, so that result alone does not show that a mode is
// known.
cairo_operator_t judgedOperator(uint8_t mode)
{
    for (const GroupMode& entry : kGroupModes) {
        if (entry.mode == mode)
            return entry.judged;
    }
    return CAIRO_OPERATOR_OVER;
}

// Multiplies each colour channel by alpha and rounds to the nearest: 0x80ff4000 gives 0x80802000,
// as 255 * 128 / 255 is 128 and 64 * 128 / 255 is about 32. No channel can come out above alpha.
uint32_t premultiplied(uint32_t argb)
{
    const uint32_t alpha = argb >> 24;
    uint32_t out = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((argb >> shift & 0xff) * alpha + 127) / 255 << shift;
    return out;
}

bool parseScene(const std::string& text, Scene& scene, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    // Lives across the lines, because a path is spread over several commands.
    PathCursor cursor;
    for (int number = 1; std::getline(lines, line); ++number) {
        // A "#" starts a comment wherever it stands, so colours are written without one. Blank and
        // comment lines are skipped but still counted, which keeps the numbers in error messages
        // true to the text.
        line = line.substr(0, line.find('#'));
        std::istringstream stream(line);
        std::string command;
        if (!(stream >> command))
            continue;
        Words words(stream);
        std::string reason;
        if (!parseLine(words, command, scene, cursor, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    // A size line refuses sides of zero, so a width of zero here means that no such line was read.
    if (scene.width == 0) {
        error = "the scene has no size";
        return false;
    }
    if (!scene.openGroups.empty()) {
        error = "a group is not ended";
        return false;
    }
    return true;
}

Picture paintOurs(const Scene& scene)
{
    // The pixels start as zero, which is fully transparent.
    Picture picture{scene.width, scene.height,
                    std::vector<uint32_t>(size_t(scene.width) * size_t(scene.height), 0)};
    coreplayer::RasterContext context;
    context.beginPaint(nullptr, nullptr, scene.factor);
    context.attachDestination(reinterpret_cast<uint8_t*>(picture.pixels.data()), scene.width * 4, scene.height,
                              scene.opaque ? coreplayer::kDestinationOpaque32 : coreplayer::kDestinationAlpha32);
    // The rectangle lists both x bounds before both y bounds.
    context.setPaintBounds(coreplayer::SRECT{0, scene.width, 0, scene.height});
    // As a version 10 movie paints at the medium and high qualities.
    context.setSwfVersion(kMovieVersion);
    context.setRenderFlags(coreplayer::RasterContext::kSmoothBitmaps);
    context.resetEdges();
    // As the display list paints, over a background: fills never see the
    // destination's old pixels.
    context.addBackground(scene.background, !scene.hasBackground, nullptr, 0);
    std::vector<std::unique_ptr<coreplayer::SBitmapCore>> cores;
    for (const Bitmap& bitmap : scene.bitmaps)
        cores.push_back(makeCore(bitmap));
    ScenePlayer strokes;
    std::vector<std::unique_ptr<coreplayer::RColor>> fills;
    std::vector<std::vector<REdge>> edgeLists;
    // One chain for each stroke, kept so that it can be freed after painting. The edges of fills
    // are owned by the vectors in edgeLists instead.
    std::vector<REdge*> strokeChains;
    for (const Shape& shape : scene.shapes) {
        auto fill = std::make_unique<coreplayer::RColor>();
        setPaint(*fill, shape.paint, cores);
        // Paired with releasePrepared(), which is called for each fill once everything is painted.
        fill->prepare(&context);
        REdge* edges = nullptr;
        if (shape.stroke) {
            strokeChains.push_back(nullptr);
            // The address of the slot is used only during this call, so it does not matter that
            // the list may move when it grows.
            strokeEdges(*strokes.player(), shape, *fill, scene.factor, &strokeChains.back());
            edges = strokeChains.back();
        } else {
            edgeLists.push_back(coreplayer::testEdgesFromPieces(
                coreplayer::testMonotonePieces(shape.path, scene.factor), fill.get(), shape.rule));
            // Points into the inner vector's own storage, which stays in place when edgeLists
            // grows and moves its vectors. A path without edges gives null and is not queued.
            edges = edgeLists.back().empty() ? nullptr : edgeLists.back().data();
        }
        // The groups' levels, and one inside them that queueing makes the
        // shape's own.
        coreplayer::LayerStack stack;
        // Pushed from the outermost group inwards, the order in which they were opened.
        for (const GroupLevel& group : shape.groups)
            stack.pushLevel(group.id, group.mode, nullptr);
        stack.pushLevel(0, kShapeLevelMode, nullptr);
        // A shape outside all groups is queued without a stack, so the level pushed above takes
        // effect only inside groups.
        if (edges)
            context.addEdges(edges, fill.get(), nullptr, shape.groups.empty() ? nullptr : &stack);
        fills.push_back(std::move(fill));
    }
    context.paintDirtyBits();
    context.releaseBackground();
    // Released only after painting, because the queued edges refer to these fills.
    for (auto& fill : fills)
        fill->releasePrepared();
    // Stroke edges are given back through the same player that strokeEdges built them with, so the
    // ScenePlayer has to live until here.
    for (REdge*& chain : strokeChains)
        coreplayer::EdgeBuilder::freeEdges(*strokes.player(), chain);
    if (scene.opaque) {
        // Sets the alpha byte of every pixel, so that opaque pictures hold full ARGB words as
        // premultiplied ones do.
        for (uint32_t& pixel : picture.pixels)
            pixel |= 0xff000000u;
    }
    return picture;
}

} // namespace scene
