/*
 * Carries out the older engine's BitmapData calls by turning script arguments into rectangles,
 * points, matrices and colours and handing them to the bitmap core. The dispatcher answers
 * construction, size queries, disposal and filter rectangles itself; for the rest it syncs the
 * target to its platform bitmap, wraps the call in a Call and lets a switch pick the operation.
 * The pixel operations here convert their arguments first, then change the target, then report the
 * changed area so that it is redrawn. Results are mostly integer status codes, with kFailed set
 * beforehand for branches that return without an answer.
 */
#include "player/core/legacy/display/OlderBitmapDataNatives.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/display/OlderBlendModes.h"
#include "player/core/legacy/display/OlderColorNatives.h"
#include "player/core/legacy/display/OlderFilterObjects.h"
#include "player/core/legacy/display/OlderObjectFactories.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/display/SObject.h"
#include "player/geom/ArgbColor.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/BitmapNoise.h"
#include "player/render/bitmap/PerlinNoise.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using Natives = OlderBitmapDataNatives;

// An operator's position in this list is the code handed to the bitmap's threshold, so the order
// must not change on its own.
constexpr const char* kOperations[] = {"<", ">", "==", "!=", "<=", ">="};
constexpr uint32_t kOpaque = 0xff000000;
constexpr int32_t kFirstVersionWithPremultipliedThreshold = 9;
// The display list's own anti-aliasing, and bitmaps drawn unsmoothed.
constexpr int32_t kListQuality = -1;

// What one call works on: its player, arguments and the target bitmap.
struct Call {
    NativeCallInfo& info;
    CorePlayer& player;
    BitmapDataCore& target;

    int32_t count() const { return info.argc; }
    // An index past the end reads as undefined, so a helper can convert an optional argument
    // without a bounds check. Use has() where an absent argument needs a default of its own.
    ScriptAtom arg(int32_t i) const { return i < info.argc ? info.args[i].seen() : ScriptAtom::undefined(); }
    bool has(int32_t i) const { return i < info.argc; }
    double number(int32_t i) const { return LegacyConversions::valueToNumber(player, arg(i)); }
    int32_t integer(int32_t i) const { return LegacyConversions::valueToInteger(player, arg(i)); }
    bool truth(int32_t i) const { return LegacyConversions::valueToBoolean(player, arg(i)); }
    void status(int32_t code) { info.result = ScriptAtom::fromInt(code); }
    // SRECT lists xmin, xmax, ymin, ymax, so the width stands second and the height fourth.
    SRECT whole() const { return SRECT{0, target.getWidth(), 0, target.getHeight()}; }
};

// Transparent bitmaps hold premultiplied words.
uint32_t storedWord(bool transparent, uint32_t argb)
{
    // The alpha byte is passed apart from the colour, which is made opaque first: 0x80ff0000 goes
    // in as 0xffff0000 with alpha 0x80. An opaque bitmap ignores the given alpha, so 0x00123456 is
    // stored as 0xff123456.
    return transparent ? premultiplyArgb(argb | kOpaque, argb >> 24) : argb | kOpaque;
}

void report(BitmapDataCore& core, const SRECT& changed)
{
    // An empty rectangle means no pixel changed, so nothing is invalidated.
    if (changed.xmin < changed.xmax && changed.ymin < changed.ymax)
        core.invalidateRect(changed, true);
}

bool readRect(CorePlayer& player, ScriptAtom value, SRECT& out)
{
    return LegacyConversions::safeToRect(player, value, out);
}

// "x" and "y" truncated; false without both or for no object.
bool readPoint(CorePlayer& player, ScriptAtom value, SPOINT& out)
{
    ScriptObject* object = value.asObject();
    ScriptVariable* x = object ? object->findVariableByMovie(player.internAtom("x")) : nullptr;
    ScriptVariable* y = object ? object->findVariableByMovie(player.internAtom("y")) : nullptr;
    if (!x || !y)
        return false;
    out = SPOINT{LegacyConversions::valueToInteger(player, x->value.seen()),
                 LegacyConversions::valueToInteger(player, y->value.seen())};
    return true;
}

// a, b, c and d as they are, the translation from pixels to twips.
bool readMatrix(CorePlayer& player, ScriptAtom value, MATRIX& out)
{
    ScriptObject* object = value.asObject();
    if (!object)
        return false;
    double numbers[6];
    const char* const names[] = {"a", "b", "c", "d", "tx", "ty"};
    for (size_t i = 0; i < 6; ++i) {
        ScriptVariable* record = object->findVariableByMovie(player.internAtom(names[i]));
        if (!record)
            return false;
        // The numbers are gathered apart from the result, so out stays untouched when one of the
        // six names is missing.
        numbers[i] = LegacyConversions::valueToNumber(player, record->value.seen());
    }
    MATRIX::setIdentity(out, &player);
    const auto twips = [](double pixels) {
        const double x = pixels * 20.0;
        // One pixel is 20 twips, and the fraction is cut: 2.53 pixels give 50.6, stored as 50. NaN
        // and infinities become 0, and the clamp comes before the cast because converting a double
        // beyond int32_t is undefined.
        return std::isfinite(x) ? int32_t(std::clamp(x, -2147483648.0, 2147483647.0)) : 0;
    };
    MATRIX::setFromDoubles(out, twips(numbers[4]), twips(numbers[5]), numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

// Null means the value holds no bitmap. A returned core has been synced but may still have no
// surface, so each caller tests surface() before using its pixels.
BitmapDataCore* usableSource(ScriptAtom value)
{
    BitmapDataCore* core = OlderObjectFactories::bitmapDataOf(value);
    if (!core)
        return nullptr;
    core->syncToPlatformBitmap();
    return core;
}

// Source, rectangle and point of the transfers: 0, or the code of the
// first that cannot be read.
struct Transfer {
    BitmapDataCore* source = nullptr;
    SRECT rect;
    SPOINT point;
};

// Checks run in a fixed order, and the first failure decides the code: no bitmap gives kBadSource,
// a bitmap without a surface kBadSecond, an unreadable rectangle kBadThird. Callers may use out
// only when the answer is 0.
int32_t readSourceRectPoint(Call& c, Transfer& out)
{
    BitmapDataCore* core = OlderObjectFactories::bitmapDataOf(c.arg(0));
    if (!core)
        return Natives::kBadSource;
    core->syncToPlatformBitmap();
    if (!core->surface())
        return Natives::kBadSecond;
    if (!readRect(c.player, c.arg(1), out.rect))
        return Natives::kBadThird;
    out.source = core;
    // An unreadable point is no error; the transfer goes on with the default point.
    if (!readPoint(c.player, c.arg(2), out.point))
        out.point = SPOINT{};
    return 0;
}

void copyPixels(Call& c)
{
    Transfer t;
    if (const int32_t code = readSourceRectPoint(c, t)) {
        c.status(code);
        return;
    }
    // The mask counts only when its point argument is given too: with four arguments the fourth is
    // ignored and the copy runs unmasked.
    BitmapDataCore* mask = c.count() >= 5 ? OlderObjectFactories::bitmapDataOf(c.arg(3)) : nullptr;
    if (mask)
        mask->syncToPlatformBitmap();
    // A mask without size, surface or transparency is dropped rather than refused, so the copy
    // still takes place without it.
    if (mask && !(mask->getWidth() > 0 && mask->getHeight() > 0 && mask->surface() && mask->transparent()))
        mask = nullptr;
    SPOINT maskPoint;
    if (!mask || !readPoint(c.player, c.arg(4), maskPoint))
        maskPoint = SPOINT{};
    const bool merge = c.count() >= 6 && c.truth(5);
    SRECT changed;
    // The core works out the changed area itself and refuses by returning false, in which case
    // nothing is reported.
    if (!c.target.copyPixelsFrom(*t.source, t.rect, t.point, mask, maskPoint, merge, changed)) {
        c.status(Natives::kBadThird);
        return;
    }
    report(c.target, changed);
    c.status(0);
}

// Both edges are clamped into the bounds, so a rectangle wholly outside collapses. With bounds 0
// to 100, x from 50 to 300 becomes 50 to 100, while 150 to 300 becomes 100 to 100 and the whole
// result turns into zeros.
SRECT clippedTo(const SRECT& rect, const SRECT& bounds)
{
    SRECT out{std::clamp(rect.xmin, bounds.xmin, bounds.xmax), std::clamp(rect.xmax, bounds.xmin, bounds.xmax),
              std::clamp(rect.ymin, bounds.ymin, bounds.ymax), std::clamp(rect.ymax, bounds.ymin, bounds.ymax)};
    if (out.xmin >= out.xmax || out.ymin >= out.ymax)
        out = SRECT{0, 0, 0, 0};
    return out;
}

// Runs the filter on the part of the source rectangle that lies inside the source, placing it at
// the given point of the target. The filter may write beyond that area, so the output size and the
// reported area come from its grown bounds, not from the rectangle.
void applyFilter(Call& c)
{
    Transfer t;
    if (const int32_t code = readSourceRectPoint(c, t)) {
        c.status(code);
        return;
    }
    BitmapFilter* filter = OlderFilterObjects::filterOf(c.arg(3));
    if (!filter) {
        c.status(Natives::kNotAFilter);
        return;
    }
    const SRECT bounds{0, t.source->getWidth(), 0, t.source->getHeight()};
    const SRECT area = clippedTo(t.rect, bounds);
    const SRECT output = filter->growBounds(bounds, area, 1, 1.0, 1.0);
    // The span between two int32_t edges can exceed int32_t, so it is taken in 64 bits and tested
    // below before it is narrowed.
    const int64_t width = int64_t(output.xmax) - output.xmin;
    const int64_t height = int64_t(output.ymax) - output.ymin;
    // The far edges are summed in 64 bits and capped: a point at 2147483600 with an area 100 wide
    // ends at 2147483647 instead of overflowing.
    const SRECT place{t.point.x, int32_t(std::min<int64_t>(int64_t(t.point.x) + (area.xmax - area.xmin), INT32_MAX)),
                      t.point.y, int32_t(std::min<int64_t>(int64_t(t.point.y) + (area.ymax - area.ymin), INT32_MAX))};
    // The order of these tests matters: the span must fit before the casts, and the player must
    // allow the size before the filter runs.
    if (width > INT32_MAX || height > INT32_MAX || !c.player.bitmapSizeAllowed(int32_t(width), int32_t(height))
        || !filter->apply(c.player, *t.source->surface(), area, *c.target.surface(), place, area, 1.0, 1.0)) {
        c.status(Natives::kOutputRefused);
        return;
    }
    // The output keeps its offset from the area when moved to the target. If the area starts at
    // 10, the grown output at 6 and the point is 50, writing starts at 46.
    const int64_t left = int64_t(t.point.x) + output.xmin - area.xmin;
    const int64_t top = int64_t(t.point.y) + output.ymin - area.ymin;
    // Clamping to the target drops what fell outside it; an output wholly outside leaves an empty
    // rectangle, which report skips.
    const SRECT written{int32_t(std::clamp<int64_t>(left, 0, c.target.getWidth())),
                        int32_t(std::clamp<int64_t>(left + width, 0, c.target.getWidth())),
                        int32_t(std::clamp<int64_t>(top, 0, c.target.getHeight())),
                        int32_t(std::clamp<int64_t>(top + height, 0, c.target.getHeight()))};
    report(c.target, written);
    c.status(0);
}

void threshold(Call& c)
{
    Transfer t;
    if (const int32_t code = readSourceRectPoint(c, t)) {
        c.status(code);
        return;
    }
    char* text = LegacyConversions::valueToCString(c.player, c.arg(3));
    // The text is copied before its buffer is freed, and a null buffer becomes an empty operation.
    const std::string operation = text ? text : "";
    TVgc::systemFree(text);
    // An operation that matches no entry keeps code 0, the same as "<".
    int32_t code = 0;
    for (int32_t i = 0; i < 6; ++i) {
        if (operation == kOperations[i]) {
            code = i;
            break;
        }
    }
    const uint32_t limit = uint32_t(c.integer(4));
    uint32_t colour = c.has(5) ? uint32_t(c.integer(5)) : 0;
    // From SWF 9 on, the replacement colour is premultiplied before use, whether or not the target
    // is transparent; older movies have it written as given.
    if (c.player.currentSwfVersion() >= kFirstVersionWithPremultipliedThreshold)
        colour = storedWord(true, colour);
    const uint32_t mask = c.has(6) ? uint32_t(c.integer(6)) : 0xffffffff;
    const bool copySource = c.has(7) && c.truth(7);
    SRECT changed;
    const int32_t passed =
        c.target.threshold(*t.source->surface(), t.rect, t.point, limit, colour, mask, code, copySource, changed);
    report(c.target, changed);
    // On success the result is the count that the bitmap's threshold returned, not a status code.
    c.info.result = ScriptAtom::fromInt(passed, c.player);
}

// Draws either another bitmap or a display object, trying the bitmap first. A matrix that is given
// but unreadable ends the call, whereas an unreadable colour transform or clip falls back to its
// default.
void draw(Call& c)
{
    if (c.count() < 1)
        return;
    // Success is set in advance, and each failure below overwrites it.
    c.status(0);
    MATRIX matrix;
    MATRIX::setIdentity(matrix, &c.player);
    if (c.count() >= 2 && !readMatrix(c.player, c.arg(1), matrix)) {
        c.status(Natives::kBadThird);
        return;
    }
    ColorTransform colour;
    // The transform is reset because a failed read may have left it partly filled; the clip below
    // is reset likewise.
    if (c.count() >= 3 && !OlderColorNatives::toColorTransform(c.arg(2).asObject(), colour))
        colour = ColorTransform{};
    int32_t blend = OlderBlendModes::kNormal;
    // A code below kNormal, whatever the reason for it, counts as kNormal.
    if (c.count() >= 4)
        blend = std::max(OlderBlendModes::codeOf(c.player, c.arg(3)), int32_t(OlderBlendModes::kNormal));
    SRECT clip = c.whole();
    if (c.count() >= 5 && !readRect(c.player, c.arg(4), clip))
        clip = c.whole();
    const bool smoothing = c.count() >= 6 && c.truth(5);
    if (BitmapDataCore* source = OlderObjectFactories::bitmapDataOf(c.arg(0))) {
        source->syncToPlatformBitmap();
        if (!source->surface()) {
            c.status(Natives::kBadSecond);
            return;
        }
        c.target.drawBitmapData(*source, matrix, colour, blend, clip, smoothing, 1);
        return;
    }
    ScriptThread* thread = c.arg(0).scriptThread();
    SObject* node = thread ? thread->displayNode() : nullptr;
    if (!node) {
        c.status(Natives::kBadSource);
        return;
    }
    BitmapDataCore::DrawRefusal refusal;
    // The context may be null; the trace below then names no requester.
    const SecurityContext* requester = c.player.security().currentContext;
    // The drawing can be refused on behalf of the requester. The refusal then carries the URL that
    // goes into the debugger trace, and the script sees kDrawRefused.
    if (c.target.drawDisplayObject(requester, *node, matrix, colour, blend, clip, refusal, kListQuality,
                                   smoothing ? 1u : 0u, false)
        == BitmapDataCore::kDrawRefused) {
        c.player.reportDebuggerTrace(requester ? requester->url().url().text() : nullptr, refusal.url, 0);
        c.status(Natives::kDrawRefused);
    }
}

void perlinNoise(Call& c)
{
    if (c.count() < 6)
        return;
    PerlinSettings settings;
    settings.baseX = c.number(0);
    settings.baseY = c.number(1);
    // The clamp also guards the vectors below, whose sizes come from this number: a negative count
    // cast to size_t would ask for a huge allocation.
    settings.octaves = std::clamp(c.integer(2), 0, Natives::kMaxOctaves);
    settings.seed = c.integer(3);
    settings.stitch = c.truth(4);
    settings.fractal = c.truth(5);
    settings.channels = c.has(6) ? uint32_t(c.integer(6)) : 7;
    settings.grayScale = c.has(7) && c.truth(7);
    std::vector<double> offsetsX(size_t(settings.octaves), 0.0);
    std::vector<double> offsetsY(size_t(settings.octaves), 0.0);
    // Offsets come in two forms: one object with x and y, shared by all octaves, or a list with
    // one point per octave. Without the argument every offset stays 0.
    ScriptObject* offsets = c.arg(8).asObject();
    if (offsets) {
        SPOINT shared;
        ScriptVariable* x = offsets->findVariableByMovie(c.player.internAtom("x"));
        ScriptVariable* y = offsets->findVariableByMovie(c.player.internAtom("y"));
        if (x && y) {
            std::fill(offsetsX.begin(), offsetsX.end(), LegacyConversions::valueToNumber(c.player, x->value.seen()));
            std::fill(offsetsY.begin(), offsetsY.end(), LegacyConversions::valueToNumber(c.player, y->value.seen()));
        } else {
            // A short list leaves the later octaves at 0, and extra entries are ignored: with
            // three octaves and two points, the third octave has no offset.
            const int32_t length = std::min(offsets->getLength(), settings.octaves);
            for (int32_t i = 0; i < length; ++i) {
                const ScriptAtom element = offsets->getAt(i);
                // An unreadable element is skipped without shifting the others, so entry i still
                // belongs to octave i. Points read this way are whole numbers, while the shared
                // form keeps fractions.
                if (!element.asObject() || !readPoint(c.player, element, shared))
                    continue;
                offsetsX[size_t(i)] = shared.x;
                offsetsY[size_t(i)] = shared.y;
            }
        }
    }
    // When rendering is refused, nothing is reported and the result stays kFailed.
    if (!PerlinNoise::render(*c.target.surface(), c.whole(), settings, offsetsX.data(), offsetsY.data()))
        return;
    report(c.target, c.whole());
    c.status(0);
}

void noise(Call& c)
{
    NoiseSettings settings;
    settings.seed = c.integer(0);
    settings.low = c.has(1) ? uint32_t(std::clamp(c.integer(1), 0, 255)) : 0;
    // The low end is settled first, since it is the lower bound here: low 200 with high 50 gives
    // 200 to 200.
    settings.high = c.has(2) ? uint32_t(std::clamp(c.integer(2), int32_t(settings.low), 255)) : 255;
    settings.high = std::max(settings.high, settings.low);
    settings.channels = c.has(3) ? uint32_t(c.integer(3)) : 7;
    settings.grayScale = c.has(4) && c.truth(4);
    BitmapNoise::fill(*c.target.surface(), c.whole(), settings);
    report(c.target, c.whole());
    c.status(0);
}

// The second argument decides the test: a bitmap is tried first, then a rectangle, then a point. A
// value that is none of these gives false. Unusable arguments answer with an integer code instead
// of a boolean.
void hitTest(Call& c)
{
    SPOINT first;
    if (c.count() < 3)
        return;
    if (!readPoint(c.player, c.arg(0), first)) {
        c.status(Natives::kBadSource);
        return;
    }
    const uint32_t threshold = uint32_t(std::clamp(c.integer(1), 0, 255));
    const ScriptAtom second = c.arg(2);
    SRECT rect;
    SPOINT point;
    bool hit = false;
    // A rectangle also has x and y and would pass as a point, so the one with a "width" is tried
    // before the point.
    if (BitmapDataCore* other = usableSource(second)) {
        if (!other->surface()) {
            c.status(Natives::kBadSecond);
            return;
        }
        SPOINT otherPoint;
        if (c.has(3) && !readPoint(c.player, c.arg(3), otherPoint)) {
            c.status(Natives::kBadThird);
            return;
        }
        const uint32_t otherThreshold = c.has(4) ? uint32_t(std::clamp(c.integer(4), 0, 255)) : 1;
        hit = c.target.hitTestBitmap(first, threshold, *other, otherPoint, otherThreshold);
    } else if (second.asObject() && second.asObject()->findVariableByMovie(c.player.internAtom("width"))
               && readRect(c.player, second, rect)) {
        hit = c.target.hitTestRect(threshold, first, rect);
    } else if (readPoint(c.player, second, point)) {
        hit = c.target.hitTestPoint(threshold, first, point);
    }
    c.info.result = ScriptAtom::fromBool(hit);
}

// Builds a table of 256 words for each channel that has an array, in the order red, green, blue,
// alpha. A channel without an array passes null instead of a table.
void paletteMap(Call& c, const Transfer& t)
{
    std::vector<uint32_t> tables[4];
    const uint32_t* used[4] = {};
    for (int32_t channel = 0; channel < 4; ++channel) {
        ScriptObject* array = c.arg(3 + channel).asObject();
        if (!array)
            continue;
        tables[channel].resize(256);
        // Missing entries keep the channel as it is.
        for (uint32_t i = 0; i < 256; ++i)
            tables[channel][i] = i << (channel == 3 ? 24 : 16 - 8 * channel);
        // The table starts as the identity, such as 0x050000 for entry 5 of red, and the array
        // then replaces as many entries as it has, up to 256. An array of 10 leaves entries 10 to
        // 255 unchanged.
        const int32_t length = std::min(array->getLength(), 256);
        for (int32_t i = 0; i < length; ++i)
            tables[channel][size_t(i)] = uint32_t(LegacyConversions::valueToInteger(c.player, array->getAt(i)));
        // The pointer leads into a vector that must stay unresized until the mapping below has
        // run.
        used[channel] = tables[channel].data();
    }
    SRECT changed;
    t.source->paletteMap(*c.target.surface(), t.rect, t.point, used[0], used[1], used[2], used[3], changed);
    report(c.target, changed);
}

// The methods of a source, a rectangle and a point.
void transfer(Call& c, uint32_t method)
{
    Transfer t;
    if (const int32_t code = readSourceRectPoint(c, t)) {
        c.status(code);
        return;
    }
    SRECT changed;
    switch (method) {
    case Natives::kPixelDissolve: {
        const uint32_t colour = c.has(5) ? storedWord(c.target.transparent(), uint32_t(c.integer(5))) : 0;
        // The value returned by the dissolve goes back to the script as the call's result, in
        // place of a status code.
        const uint32_t next = PlatformBitmap::pixelDissolve(*t.source->surface(), t.rect, *c.target.surface(), t.point,
                                                            uint32_t(c.integer(3)), std::max(c.integer(4), 0), colour,
                                                            changed);
        c.info.result = ScriptAtom::fromInt(int32_t(next), c.player);
        break;
    }
    case Natives::kPaletteMap:
        paletteMap(c, t);
        // This returns rather than breaks because paletteMap reports its own area; the local
        // changed is not filled here.
        return;
    case Natives::kMerge: {
        // Multipliers are held to 0 to 256. An absent one counts as 0 for the first three and 256
        // for the last, so 300 becomes 256 and -5 becomes 0.
        const auto multiplier = [&](int32_t i, int32_t absent) {
            return uint32_t(std::clamp(c.has(i) ? c.integer(i) : absent, 0, 256));
        };
        c.target.merge(*t.source->surface(), t.rect, t.point, multiplier(3, 0), multiplier(4, 0), multiplier(5, 0),
                       multiplier(6, 256), changed);
        break;
    }
    case Natives::kCopyChannel:
        c.target.copyChannel(*t.source->surface(), t.rect, t.point, uint32_t(c.integer(3)), uint32_t(c.integer(4)),
                             changed);
        break;
    default:
        return;
    }
    report(c.target, changed);
}

// Copies the target into a new core and binds it to a new script object. Until attachBitmapData
// runs no object holds the copy, so each early return must let it go through removeBinding.
void clone(Call& c, ScriptObject& self)
{
    auto* copy = new BitmapDataCore(c.player, c.target, false);
    if (!copy->hasValidSurface()) {
        copy->removeBinding(nullptr);
        return;
    }
    const ScriptAtom made = ScriptAtom::newObject(c.player);
    ScriptObject* object = made.asObject();
    if (!object) {
        copy->removeBinding(nullptr);
        return;
    }
    OlderObjectFactories::attachBitmapData(c.player, *object, copy);
    // The clone takes the receiver's prototype, so a script sees the same inherited methods on
    // both.
    if (ScriptObject* prototype = self.proto())
        object->setPrototype(prototype->toAtom(), 3);
    c.info.result = made;
}

// The codes tell the reasons apart: no usable bitmap, another width, another height. With equal
// sizes, 0 means the core gave no difference bitmap; otherwise the result is a new BitmapData
// object holding it.
void compare(Call& c)
{
    BitmapDataCore* other = usableSource(c.arg(0));
    if (!other || !other->surface()) {
        c.status(Natives::kBadSource);
        return;
    }
    if (other->getWidth() != c.target.getWidth()) {
        c.status(Natives::kBadSecond);
        return;
    }
    if (other->getHeight() != c.target.getHeight()) {
        c.status(Natives::kBadThird);
        return;
    }
    BitmapDataCore* difference = c.target.compare(*other);
    if (!difference) {
        c.status(0);
        return;
    }
    OlderObjectFactories::makeBitmapDataObject(c.info, difference);
}

// Accepts a plain object without native data, or one that is already a BitmapData. The new core is
// made before the old one is dropped, so a failed second construction leaves the old pixels
// attached.
void construct(NativeCallInfo& call, ScriptObject& self)
{
    CorePlayer& player = *call.player;
    const bool plain = self.kind() == 0 && !self.nativeData();
    if (!plain && self.kind() != OlderObjectFactories::kBitmapDataKind)
        return;
    BitmapDataCore* core = nullptr;
    if (call.argc >= 2) {
        const int32_t width = LegacyConversions::valueToInteger(player, call.args[0]);
        const int32_t height = LegacyConversions::valueToInteger(player, call.args[1]);
        // Without a third argument the bitmap is transparent, and without a fourth it is filled
        // with 0xffffffff.
        const bool transparent = call.argc < 3 || LegacyConversions::valueToBoolean(player, call.args[2]);
        const uint32_t fill =
            call.argc >= 4 ? uint32_t(LegacyConversions::valueToInteger(player, call.args[3])) : 0xffffffff;
        core = new BitmapDataCore(player, width, height, transparent, fill, false);
        if (!core->surface()) {
            core->removeBinding(nullptr);
            core = nullptr;
        }
    }
    if (!core) {
        // Fewer than two arguments, or a core without a surface, makes the new expression's
        // receiver undefined.
        call.thisValue = ScriptAtom::undefined();
        return;
    }
    // A second construction lets the old pixels go.
    if (void* old = self.nativeData()) {
        // The pointer is cleared before the release, so the object never refers to a core that has
        // been let go.
        self.setNativeData(nullptr);
        auto* previous = static_cast<BitmapDataCore*>(old);
        previous->setReportsMemory(false);
        previous->removeBinding(nullptr);
    }
    OlderObjectFactories::attachBitmapData(player, self, core);
}

// Runs one pixel operation; the caller has already synced the target and found its surface.
// Branches that return without setting a result leave the kFailed set by the dispatcher.
void method(Call& c, ScriptObject& self, uint32_t index)
{
    BitmapDataCore& core = c.target;
    switch (index) {
    case Natives::kGetPixel:
    case Natives::kGetPixel32: {
        if (c.count() < 2) {
            c.status(Natives::kFailed);
            return;
        }
        const uint32_t argb = core.getPixel32(c.integer(0), c.integer(1));
        // Only the 32-bit form keeps the alpha byte: 0x80112233 answers as 0x112233 for kGetPixel.
        const uint32_t value = index == Natives::kGetPixel ? argb & 0xffffff : argb;
        c.info.result = ScriptAtom::fromInt(int32_t(value), c.player);
        return;
    }
    case Natives::kSetPixel:
    case Natives::kSetPixel32: {
        if (c.count() < 3)
            return;
        const int32_t x = c.integer(0);
        const int32_t y = c.integer(1);
        const uint32_t colour = uint32_t(c.integer(2));
        if (index == Natives::kSetPixel)
            core.setPixel(x, y, colour);
        else
            core.setPixel32(x, y, colour);
        c.status(0);
        return;
    }
    case Natives::kFillRect: {
        SRECT rect;
        if (c.count() < 2 || !readRect(c.player, c.arg(0), rect))
            return;
        PlatformBitmap::fillRect(core.surface(), rect, storedWord(core.transparent(), uint32_t(c.integer(1))));
        // The rectangle may reach past the bitmap, so only its part inside is reported as changed.
        report(core, clippedTo(rect, c.whole()));
        c.status(0);
        return;
    }
    case Natives::kCopyPixels: copyPixels(c); return;
    case Natives::kApplyFilter: applyFilter(c); return;
    case Natives::kScroll:
        core.scroll(c.integer(0), c.integer(1));
        report(core, c.whole());
        c.status(0);
        return;
    case Natives::kThreshold: threshold(c); return;
    case Natives::kDraw: draw(c); return;
    case Natives::kPixelDissolve:
    case Natives::kPaletteMap:
    case Natives::kMerge:
    case Natives::kCopyChannel: transfer(c, index); return;
    case Natives::kFloodFill: {
        if (c.count() < 3)
            return;
        SRECT changed;
        const bool filled = PlatformBitmap::floodFill(core.surface(), c.whole(), c.integer(0), c.integer(1),
                                                      storedWord(core.transparent(), uint32_t(c.integer(2))), changed);
        if (filled)
            report(core, changed);
        c.status(filled ? 1 : 0);
        return;
    }
    case Natives::kGetColorBoundsRect: {
        if (c.count() < 2)
            return;
        const uint32_t mask = uint32_t(c.integer(0));
        const uint32_t colour = uint32_t(c.integer(1));
        const bool find = !c.has(2) || c.truth(2);
        SRECT found;
        // For a transparent bitmap the sought colour is premultiplied to match the stored words.
        // When nothing is found, no rectangle is made and the result stays kFailed.
        if (PlatformBitmap::getColorBoundsRect(*core.surface(), c.whole(), mask,
                                               core.transparent() ? storedWord(true, colour) : colour, find, found))
            OlderObjectFactories::makeRectangle(c.info, found.xmin, found.ymin, found.xmax - found.xmin,
                                                found.ymax - found.ymin);
        return;
    }
    case Natives::kPerlinNoise: perlinNoise(c); return;
    case Natives::kColorTransform: {
        SRECT rect;
        ColorTransform transform;
        if (!readRect(c.player, c.arg(0), rect)) {
            c.status(Natives::kBadSource);
            return;
        }
        if (!OlderColorNatives::toColorTransform(c.arg(1).asObject(), transform)) {
            c.status(Natives::kBadSecond);
            return;
        }
        PlatformBitmap::colorTransform(core.surface(), rect, transform);
        report(core, clippedTo(rect, c.whole()));
        c.status(0);
        return;
    }
    case Natives::kHitTest: hitTest(c); return;
    case Natives::kNoise: noise(c); return;
    case Natives::kClone: clone(c, self); return;
    case Natives::kCompare: compare(c); return;
    default: return;
    }
}

} // namespace

// Works in stages, each needing more of the bitmap: construction needs only the receiver, the size
// queries, disposal and filter rectangle need a core, and the remaining methods need a surface.
void OlderBitmapDataNatives::dispatch(NativeCallInfo* call)
{
    ScriptObject* self = call->thisValue.asObject();
    if (!self)
        return;
    const uint32_t index = uint32_t(call->methodIndex);
    if (index == kConstruct) {
        if (call->isConstruct)
            construct(*call, *self);
        return;
    }
    BitmapDataCore* core = OlderObjectFactories::bitmapDataOf(call->thisValue);
    if (!core)
        return;
    CorePlayer& player = *call->player;
    switch (index) {
    case kWidth: call->result = ScriptAtom::fromInt(core->getWidth(), player); return;
    case kHeight: call->result = ScriptAtom::fromInt(core->getHeight(), player); return;
    case kRectangle: OlderObjectFactories::makeRectangle(*call, 0, 0, core->getWidth(), core->getHeight()); return;
    case kTransparent: call->result = ScriptAtom::fromBool(core->transparent()); return;
    default: break;
    }
    // Set before the remaining methods, so that an early return, such as setPixel with two
    // arguments, answers kFailed.
    call->result = ScriptAtom::fromInt(kFailed);
    if (index == kDispose) {
        const SRECT whole{0, core->getWidth(), 0, core->getHeight()};
        // The area is reported before the disposal, while the core still has its size.
        report(*core, whole);
        core->dispose();
        return;
    }
    if (index == kGenerateFilterRect) {
        SRECT rect;
        if (!readRect(player, call->argc > 0 ? call->args[0] : ScriptAtom::undefined(), rect))
            return;
        BitmapFilter* filter = call->argc > 1 ? OlderFilterObjects::filterOf(call->args[1]) : nullptr;
        if (!filter) {
            call->result = ScriptAtom::fromInt(kBadSource);
            return;
        }
        const SRECT bounds{0, core->getWidth(), 0, core->getHeight()};
        // Only the bitmap's size enters this calculation, not its pixels, so it can run before the
        // sync and surface test below.
        const SRECT output = filter->growBounds(bounds, clippedTo(rect, bounds), 1, 1.0, 1.0);
        OlderObjectFactories::makeRectangle(*call, output.xmin, output.ymin, output.xmax - output.xmin,
                                            output.ymax - output.ymin);
        return;
    }
    core->syncToPlatformBitmap();
    // The methods dereference the target's surface without testing it again, so this test has to
    // come before them.
    if (!core->surface())
        return;
    Call c{*call, player, *core};
    method(c, *self, index);
}

} // namespace coreplayer
