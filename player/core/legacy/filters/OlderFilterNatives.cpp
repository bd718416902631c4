/*
 * Gives scripts the constructors, accessors and clone of the bitmap filter classes, working on the
 * FilterRecord inside a BitmapFilter. A FilterClass table describes each class, and all entry
 * points but the clone pass their table to one shared dispatch. That function first turns object
 * arguments into snapshots, then checks this, and then goes to construct, read or write. construct
 * starts from defaults and sends its arguments through the same write as the setters, so both
 * share their conversions and limits. The snapshots live on the player's value stack, so the
 * Arguments object has to outlive the work done with them.
 */
#include "player/core/legacy/filters/OlderFilterNatives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/display/OlderFilterObjects.h"
#include "player/core/legacy/display/OlderObjectFactories.h"
#include "player/core/player/CorePlayer.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using Natives = OlderFilterNatives;

// What an object argument is turned into before the member runs.
enum class Snapshot : uint8_t { kNone, kNumber, kText, kArray, kShortArray, kPoint };

// The order of these values carries no meaning, since a method index is resolved through a
// FilterClass table. One value can serve several classes and reach different fields: kColor is
// defaultColor in a convolution record and color in the others.
enum class Member : uint8_t {
    kDistance,
    kAngle,
    kColor,
    kAlpha,
    kQuality,
    kInner,
    kKnockout,
    kBlurX,
    kBlurY,
    kStrength,
    kHideObject,
    kHighlightColor,
    kHighlightAlpha,
    kShadowColor,
    kShadowAlpha,
    kType,
    kColors,
    kAlphas,
    kRatios,
    kMatrixX,
    kMatrixY,
    kMatrix,
    kDivisor,
    kBias,
    kPreserveAlpha,
    kClamp,
    kColorMatrix,
    kMapBitmap,
    kMapPoint,
    kComponentX,
    kComponentY,
    kScaleX,
    kScaleY,
    kMode,
};

// Flags and the map bitmap keep the original object, because valueToBoolean and bitmapDataOf work
// on the object itself. A member without a case of its own is snapshot as a number, so a new
// member that takes text, an array or a point has to be listed here.
Snapshot snapshotOf(Member member)
{
    switch (member) {
    case Member::kInner:
    case Member::kKnockout:
    case Member::kHideObject:
    case Member::kPreserveAlpha:
    case Member::kClamp:
    case Member::kMapBitmap:
        return Snapshot::kNone;
    case Member::kType:
    case Member::kMode:
        return Snapshot::kText;
    case Member::kColors:
    case Member::kAlphas:
    case Member::kRatios:
    case Member::kMatrix:
        return Snapshot::kArray;
    case Member::kColorMatrix:
        return Snapshot::kShortArray;
    case Member::kMapPoint:
        return Snapshot::kPoint;
    default:
        return Snapshot::kNumber;
    }
}

// The members of a class in accessor order (read 2i + 1, write 2i + 2),
// and the constructor's arguments in order.
struct FilterClass {
    // The kind method 0 gives a new record. The gradient table holds kGradientGlow although it
    // also serves gradient bevels; dispatch handles that pair specially.
    int32_t recordKind;
    // The position fixes the method numbers, so inserting an entry renumbers those after it. In
    // kBlur, methods 3 and 4 both give (method - 1) / 2 = 1 and so reach kBlurY.
    std::vector<Member> members;
    // construct writes these from first to last, and some writes depend on earlier ones: the
    // colours set the entry count that the alphas and ratios then work with.
    std::vector<Member> arguments;
};

using M = Member;

// Both lists hold the same members in different orders. Quality is member 4, so methods 9 and 10
// reach it, but it is constructor argument 7 counted from 0.
const FilterClass kDropShadow{
    FilterRecord::kDropShadow,
    {M::kDistance, M::kAngle, M::kColor, M::kAlpha, M::kQuality, M::kInner, M::kKnockout, M::kBlurX, M::kBlurY,
     M::kStrength, M::kHideObject},
    {M::kDistance, M::kAngle, M::kColor, M::kAlpha, M::kBlurX, M::kBlurY, M::kStrength, M::kQuality, M::kInner,
     M::kKnockout, M::kHideObject}};
const FilterClass kBlur{FilterRecord::kBlur, {M::kBlurX, M::kBlurY, M::kQuality}, {M::kBlurX, M::kBlurY, M::kQuality}};
const FilterClass kGlow{
    FilterRecord::kGlow,
    {M::kColor, M::kAlpha, M::kQuality, M::kInner, M::kKnockout, M::kBlurX, M::kBlurY, M::kStrength},
    {M::kColor, M::kAlpha, M::kBlurX, M::kBlurY, M::kStrength, M::kQuality, M::kInner, M::kKnockout}};
// The shadow colour and alpha are kept in the record's color field, the highlight in
// highlightColor. Type is the last accessor pair (23 and 24) but comes before knockout among the
// arguments.
const FilterClass kBevel{
    FilterRecord::kBevel,
    {M::kDistance, M::kAngle, M::kHighlightColor, M::kHighlightAlpha, M::kShadowColor, M::kShadowAlpha, M::kQuality,
     M::kStrength, M::kKnockout, M::kBlurX, M::kBlurY, M::kType},
    {M::kDistance, M::kAngle, M::kHighlightColor, M::kHighlightAlpha, M::kShadowColor, M::kShadowAlpha, M::kBlurX,
     M::kBlurY, M::kStrength, M::kQuality, M::kType, M::kKnockout}};
// The colours must stay ahead of the alphas and ratios. construct also counts on the alphas being
// argument 3 when it decides whether they were given.
const FilterClass kGradient{
    FilterRecord::kGradientGlow,
    {M::kDistance, M::kAngle, M::kColors, M::kAlphas, M::kRatios, M::kBlurX, M::kBlurY, M::kQuality, M::kStrength,
     M::kKnockout, M::kType},
    {M::kDistance, M::kAngle, M::kColors, M::kAlphas, M::kRatios, M::kBlurX, M::kBlurY, M::kStrength, M::kQuality,
     M::kType, M::kKnockout}};
// construct refers to the matrix as argument 2 and the divisor as argument 3 by number, so moving
// either here means changing it there. Colour must come before alpha, because a colour written
// during construction sets the alpha byte to full.
const FilterClass kConvolution{
    FilterRecord::kConvolution,
    {M::kMatrixX, M::kMatrixY, M::kMatrix, M::kDivisor, M::kBias, M::kPreserveAlpha, M::kClamp, M::kColor, M::kAlpha},
    {M::kMatrixX, M::kMatrixY, M::kMatrix, M::kDivisor, M::kBias, M::kPreserveAlpha, M::kClamp, M::kColor,
     M::kAlpha}};
const FilterClass kColorMatrix{FilterRecord::kColorMatrix, {M::kColorMatrix}, {M::kColorMatrix}};
// As with the convolution, alpha has to follow colour, or the opaque default that comes with the
// colour would overwrite it.
const FilterClass kDisplacementMap{
    FilterRecord::kDisplacementMap,
    {M::kMapBitmap, M::kMapPoint, M::kComponentX, M::kComponentY, M::kScaleX, M::kScaleY, M::kMode, M::kColor,
     M::kAlpha},
    {M::kMapBitmap, M::kMapPoint, M::kComponentX, M::kComponentY, M::kScaleX, M::kScaleY, M::kMode, M::kColor,
     M::kAlpha}};

// The most elements a colour matrix snapshot reads. Elements after these are not converted, so
// their valueOf does not run.
constexpr size_t kShortArrayLength = 20;
// writeMatrix refuses lengths from here up before it allocates anything.
constexpr int32_t kMaxMatrixEntries = 1 << 30;
// 255 * 256, which is a strength of 255.0 in the record's fixed point with eight fraction bits.
constexpr int32_t kMaxStrength = 65280;
// Colour words hold alpha in the top byte and red, green and blue below it. The two masks split a
// word without overlap, so either part can be replaced while the other stays.
constexpr uint32_t kRgbMask = 0xffffff;
constexpr uint32_t kAlphaMask = 0xff000000;

// The arguments of one call after their snapshots. New values wait on the
// value stack, where the collector sees them, until the call ends.
class Arguments {
public:
    // Snapshots are written back into call.args, so anything that reads the call's arguments later
    // sees the converted values and not the objects.
    explicit Arguments(NativeCallInfo& call) : m_call(call), m_stack(call.player->actionLists().contexts.values()) {}
    // Releases as many entries as held has pushed. A push made here without going through held
    // would stay on the shared stack.
    ~Arguments() { m_stack.release(m_pushed); }
    // A copy would release the same stack entries a second time.
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    // limit: the most elements an array snapshot reads (-1: its length).
    void take(int32_t index, Snapshot kind, int32_t limit = -1)
    {
        // Arguments that were not given are skipped, which lets takeSnapshots walk the whole
        // constructor list without checking the count.
        if (index >= m_call.argc)
            return;
        ScriptAtom& slot = m_call.args[index];
        ScriptObject* object = slot.seen().asObject();
        // Only objects need a snapshot. Numbers, strings and other plain values stay as they are
        // and are converted when write uses them.
        if (!object || kind == Snapshot::kNone)
            return;
        CorePlayer& player = *m_call.player;
        switch (kind) {
        case Snapshot::kNumber:
            slot = held(ScriptAtom::fromDouble(player, LegacyConversions::valueToNumber(player, slot)));
            break;
        case Snapshot::kText: {
            // The converted C string belongs to this code and is freed with TVgc::systemFree once
            // the atom is made. A null result counts as empty text.
            char* text = LegacyConversions::valueToCString(player, slot);
            slot = held(ScriptAtom::fromUtf8(player, text ? text : "", player.currentSwfVersion()));
            TVgc::systemFree(text);
            break;
        }
        case Snapshot::kArray:
        case Snapshot::kShortArray:
            slot = numberArray(*object, kind == Snapshot::kShortArray ? int32_t(kShortArrayLength) : limit);
            break;
        case Snapshot::kPoint:
            slot = point(*object);
            break;
        case Snapshot::kNone:
            break;
        }
    }

    int32_t count() const { return m_call.argc; }
    ScriptAtom operator[](int32_t index) const { return m_call.args[index].seen(); }

private:
    ScriptAtom held(ScriptAtom value)
    {
        m_stack.push(value);
        ++m_pushed;
        return value;
    }
    // The source object stays on the stack while its elements' valueOf
    // runs; one that went meanwhile leaves undefined.
    ScriptAtom numberArray(ScriptObject& source, int32_t limit)
    {
        CorePlayer& player = *m_call.player;
        held(source.toAtom());
        const ScriptAtom array = held(ScriptAtom::newArray(player));
        // The length is read once, so elements that a valueOf appends during the loop are not
        // copied. A negative length runs no iteration and gives an empty array, not the source
        // object.
        int32_t length = source.getLength();
        if (limit >= 0)
            length = std::min(length, limit);
        // Converting an element can run script, so the source is checked again before each access.
        for (int32_t i = 0; i < length && !source.isFinalized(); ++i)
            array.asObject()->push(
                ScriptAtom::fromDouble(player, LegacyConversions::valueToNumber(player, source.getAt(i))), 0);
        return source.isFinalized() ? ScriptAtom::undefined() : array;
    }
    // Copies just those of x and y that the source has, as numbers. A missing one stays missing in
    // the copy, so that writePoint can tell it from a zero.
    ScriptAtom point(ScriptObject& source)
    {
        CorePlayer& player = *m_call.player;
        held(source.toAtom());
        const ScriptAtom made = held(ScriptAtom::newObject(player));
        for (const char* name : {"x", "y"}) {
            ScriptVariable* record = source.findVariableByMovie(player.internAtom(name));
            if (record)
                made.asObject()->setVariable(
                    player.internAtom(name),
                    ScriptAtom::fromDouble(player, LegacyConversions::valueToNumber(player, record->value.seen())), 0);
        }
        return made;
    }

    NativeCallInfo& m_call;
    ScriptValueStack& m_stack;
    int32_t m_pushed = 0;
};

// ---- Conversions -------------------------------------------------------------------

double toDegrees(double radians)
{
    // No rounding takes place: the default angle 0.785398163 reads back as slightly less than 45.
    return radians * 180.0 / std::numbers::pi;
}

// The angle is reduced to less than one turn and keeps its sign: 450 is stored as 90 degrees and
// -450 as -90, and the getter returns those. An infinite angle becomes NaN in fmod.
double toRadians(double degrees)
{
    return std::fmod(degrees, 360.0) * std::numbers::pi / 180.0;
}

// The test is negated so that NaN also ends at 0. The product is truncated: 0.5 gives 127.5,
// stored as 127, which alphaOf returns as about 0.498.
uint32_t alphaByte(double alpha)
{
    if (!(alpha > 0))
        return 0;
    return uint32_t(std::min(alpha, 1.0) * 255.0);
}

// NaN blurs nothing rather than reaching the kernels.
double clampedBlur(double blur)
{
    return blur > 0 ? std::min(blur, FilterRecord::kMaxBlur) : 0.0;
}

// Converts to fixed point with eight fraction bits: 2.5 becomes 640, and 300 is held at 65280,
// which reads back as 255. The limits are tested while the value is still a double, because
// casting NaN or an out-of-range double to an integer is undefined.
int32_t clampedStrength(double strength)
{
    const double fixed = strength * 256.0;
    if (!(fixed > 0))
        return 0;
    return fixed >= kMaxStrength ? kMaxStrength : int32_t(fixed);
}

// The top byte of rgb is dropped, so -1 gives white (0xffffff) and the word's alpha stays as it
// was.
uint32_t withRgb(uint32_t word, int32_t rgb)
{
    return (word & kAlphaMask) | (uint32_t(rgb) & kRgbMask);
}

uint32_t withAlpha(uint32_t word, double alpha)
{
    return (word & kRgbMask) | alphaByte(alpha) << 24;
}

double alphaOf(uint32_t word)
{
    return double(word >> 24) / 255.0;
}

// Copies the text so that the converter's buffer can be freed before the caller compares it.
std::string textOf(CorePlayer& player, ScriptAtom value)
{
    char* text = LegacyConversions::valueToCString(player, value);
    std::string copy = text ? text : "";
    TVgc::systemFree(text);
    return copy;
}

// ---- Gradient entries and convolution matrices -----------------------------------

ScriptObject* arrayArgument(ScriptAtom value)
{
    // Yields null both for a value that is no object and for an object with a negative length.
    ScriptObject* array = value.asObject();
    return array && array->getLength() >= 0 ? array : nullptr;
}

void writeColors(CorePlayer& player, FilterRecord& r, ScriptAtom value)
{
    ScriptObject* array = arrayArgument(value);
    if (!array)
        return;
    const int32_t length = array->getLength();
    // This sets how many gradient entries are in use, and colours beyond the maximum are ignored.
    // The loop replaces only the RGB part, so each entry keeps the alpha byte it had.
    r.gradientCount = std::min(length, FilterRecord::kMaxGradientEntries);
    for (int32_t i = 0; i < r.gradientCount; ++i)
        r.gradientColors[size_t(i)] =
            withRgb(r.gradientColors[size_t(i)], LegacyConversions::valueToInteger(player, array->getAt(i)));
}

// Null gives every entry full alpha; anything else that is no object
// changes nothing.
void writeAlphas(CorePlayer& player, FilterRecord& r, ScriptAtom value)
{
    ScriptObject* array = arrayArgument(value);
    if (!array && !value.isEmpty())
        return;
    // The entry count is not changed here, and entries past the end of the array become opaque.
    // With three colours and alphas of [0.5], the first entry gets 0.5 * 255 + 0.5 = 128 and the
    // other two get 255.
    const int32_t length = array ? array->getLength() : 0;
    for (int32_t i = 0; i < r.gradientCount; ++i) {
        double alpha = 255.0;
        if (i < length)
            alpha = std::clamp(LegacyConversions::valueToNumber(player, array->getAt(i)) * 255.0 + 0.5, 0.0, 255.0);
        // std::clamp lets NaN through, so it is caught here, before the cast to an integer.
        if (std::isnan(alpha))
            alpha = 0.0;
        r.gradientColors[size_t(i)] = (r.gradientColors[size_t(i)] & kRgbMask) | uint32_t(alpha) << 24;
    }
}

void writeRatios(CorePlayer& player, FilterRecord& r, ScriptAtom value)
{
    ScriptObject* array = arrayArgument(value);
    if (!array)
        return;
    // Ratios can lower the entry count but not raise it: three ratios for five colours leave three
    // entries, and a longer ratio list later does not bring the others back. Writing the colours
    // sets the count anew.
    r.gradientCount = std::min(array->getLength(), r.gradientCount);
    for (int32_t i = 0; i < r.gradientCount; ++i)
        r.gradientRatios[size_t(i)] =
            uint8_t(std::clamp(LegacyConversions::valueToInteger(player, array->getAt(i)), 0, 255));
}

// The matrix never shrinks: a smaller size keeps every entry.
void resizeMatrix(FilterRecord& r)
{
    // The sides are clamped to zero or more before they get here, so the casts cannot turn a
    // negative side into a huge size. New entries are zeros at the end of the flat list: going
    // from 2 by 2 to 3 by 2 appends two.
    const size_t wanted = size_t(r.matrixX) * size_t(r.matrixY);
    if (r.matrix.size() < wanted)
        r.matrix.resize(wanted, 0.0f);
}

void writeMatrix(CorePlayer& player, FilterRecord& r, ScriptAtom value)
{
    ScriptObject* array = value.asObject();
    // A value that is no object counts as an empty list, so the old entries are dropped and
    // resizeMatrix fills the current size with zeros.
    const int32_t length = array ? array->getLength() : 0;
    if (length < 0 || length >= kMaxMatrixEntries)
        return;
    std::vector<float> entries(size_t(length), 0.0f);
    if (length > 0)
        LegacyConversions::readNumberArray(player, value, entries.data(), length);
    r.matrix = std::move(entries);
    resizeMatrix(r);
}

ScriptAtom readEntries(CorePlayer& player, const FilterRecord& r, Member member)
{
    std::vector<float> values(size_t(r.gradientCount));
    for (int32_t i = 0; i < r.gradientCount; ++i) {
        const uint32_t word = r.gradientColors[size_t(i)];
        // Colours and alphas are unpacked from the same word, and a member that is neither yields
        // the ratios. A 24-bit colour fits a float exactly.
        values[size_t(i)] = member == Member::kColors  ? float(word & kRgbMask)
                            : member == Member::kAlphas ? float(alphaOf(word))
                                                        : float(r.gradientRatios[size_t(i)]);
    }
    return OlderObjectFactories::makeNumberArray(player, values.data(), r.gradientCount);
}

// ---- Members ---------------------------------------------------------------------

const char* typeName(const FilterRecord& r)
{
    // Inner is tested first, so it wins if both flags are set.
    return r.inner ? "inner" : r.onTop ? "full" : "outer";
}

// Text that is neither "inner" nor "outer" selects the full type, so an unknown word reads back as
// "full". The two flags are not both set after this.
void writeType(FilterRecord& r, const std::string& type)
{
    r.inner = type == "inner";
    r.onTop = !r.inner && type != "outer";
}

// read uses the record's mode as an index here, so the names have to follow the order of the
// FilterRecord mode values.
const char* const kModeNames[] = {"wrap", "clamp", "ignore", "color"};

// The comparison is exact, including case, and any text not matched means wrap.
int32_t modeOf(const std::string& text)
{
    if (text == "clamp")
        return FilterRecord::kClamp;
    if (text == "color")
        return FilterRecord::kColor;
    if (text == "ignore")
        return FilterRecord::kIgnore;
    return FilterRecord::kWrap;
}

// Clamping happens in double, before the narrowing, so a huge or infinite scale becomes the limit
// and not an infinite float.
float clampedScale(double scale)
{
    return float(std::clamp(scale, -double(FilterRecord::kMaxDisplacementScale),
                            double(FilterRecord::kMaxDisplacementScale)));
}

void read(NativeCallInfo& call, BitmapFilter& filter, Member member)
{
    CorePlayer& player = *call.player;
    FilterRecord& r = filter.parameters();
    const auto number = [&](double x) { call.result = ScriptAtom::fromDouble(player, x); };
    switch (member) {
    case Member::kDistance: number(r.distance); break;
    case Member::kAngle: number(toDegrees(r.angle)); break;
    case Member::kColor:
        // A convolution keeps its colour in defaultColor. write makes the same choice through
        // colorWord, and the two have to agree.
        number(double((r.kind == FilterRecord::kConvolution ? r.defaultColor : r.color) & kRgbMask));
        break;
    case Member::kAlpha: number(alphaOf(r.kind == FilterRecord::kConvolution ? r.defaultColor : r.color)); break;
    case Member::kQuality: number(r.quality); break;
    case Member::kInner: call.result = ScriptAtom::fromBool(r.inner); break;
    case Member::kKnockout: call.result = ScriptAtom::fromBool(r.knockout); break;
    case Member::kBlurX: number(r.blurX); break;
    case Member::kBlurY: number(r.blurY); break;
    case Member::kStrength: number(r.strength / 256.0); break;
    // The record stores the opposite flag, so this getter and its setter both negate it.
    case Member::kHideObject: call.result = ScriptAtom::fromBool(!r.compositeSource); break;
    case Member::kHighlightColor: number(double(r.highlightColor & kRgbMask)); break;
    case Member::kHighlightAlpha: number(alphaOf(r.highlightColor)); break;
    case Member::kShadowColor: number(double(r.color & kRgbMask)); break;
    case Member::kShadowAlpha: number(alphaOf(r.color)); break;
    case Member::kType: call.result = ScriptAtom::fromUtf8(player, typeName(r), player.currentSwfVersion()); break;
    case Member::kColors:
    case Member::kAlphas:
    case Member::kRatios: call.result = readEntries(player, r, member); break;
    case Member::kMatrixX: number(r.matrixX); break;
    case Member::kMatrixY: number(r.matrixY); break;
    case Member::kMatrix:
        // The matrix can hold more entries than its present size needs, so the count comes from
        // elementCount and not from the vector's length.
        call.result = OlderObjectFactories::makeNumberArray(player, r.matrix.data(), r.elementCount());
        break;
    case Member::kDivisor: number(r.divisor); break;
    case Member::kBias: number(r.bias); break;
    case Member::kPreserveAlpha: call.result = ScriptAtom::fromBool(r.preserveAlpha); break;
    case Member::kClamp: call.result = ScriptAtom::fromBool(r.clamp); break;
    case Member::kColorMatrix:
        call.result =
            OlderObjectFactories::makeNumberArray(player, r.colorMatrix.data(), int32_t(r.colorMatrix.size()));
        break;
    case Member::kMapBitmap:
        // Without a map, call.result stays as it was on entry.
        if (r.map) {
            r.map->addBinding(nullptr);
            OlderObjectFactories::makeBitmapDataObject(call, r.map);
        }
        break;
    case Member::kMapPoint:
        // Only the two coordinates are passed on, so changing the returned point does not move the
        // map until a script assigns it back.
        OlderObjectFactories::construct(call, OlderObjectFactories::kPointClass,
                                        {double(r.mapPointX), double(r.mapPointY)});
        break;
    case Member::kComponentX: number(r.componentX); break;
    case Member::kComponentY: number(r.componentY); break;
    case Member::kScaleX: number(r.scaleX); break;
    case Member::kScaleY: number(r.scaleY); break;
    case Member::kMode:
        call.result = ScriptAtom::fromUtf8(player, kModeNames[std::clamp(r.mode, 0, 3)], player.currentSwfVersion());
        break;
    }
}

// A point needs both members; without them the constructor alone keeps
// what it has.
void writePoint(CorePlayer& player, FilterRecord& r, ScriptAtom value, bool constructing)
{
    ScriptObject* object = value.asObject();
    ScriptVariable* x = object ? object->findVariableByMovie(player.internAtom("x")) : nullptr;
    ScriptVariable* y = object ? object->findVariableByMovie(player.internAtom("y")) : nullptr;
    if (constructing) {
        // During construction x is enough to set the x coordinate, while y counts only when x is
        // there too: {x: 5} sets 5 and leaves mapPointY alone, and {y: 5} changes nothing.
        if (x)
            r.mapPointX = LegacyConversions::valueToInteger(player, x->value.seen());
        if (x && y)
            r.mapPointY = LegacyConversions::valueToInteger(player, y->value.seen());
        return;
    }
    // Outside construction a missing member resets both coordinates: {x: 5} gives 0, 0.
    r.mapPointX = x && y ? LegacyConversions::valueToInteger(player, x->value.seen()) : 0;
    r.mapPointY = x && y ? LegacyConversions::valueToInteger(player, y->value.seen()) : 0;
}

// Serves both setters and constructor arguments. The constructing flag matters only for the colour
// of two kinds and for the map point.
void write(CorePlayer& player, BitmapFilter& filter, Member member, ScriptAtom value, bool constructing)
{
    FilterRecord& r = filter.parameters();
    // These conversions are lambdas so that just the one the chosen member needs is run.
    const auto number = [&] { return LegacyConversions::valueToNumber(player, value); };
    const auto integer = [&] { return LegacyConversions::valueToInteger(player, value); };
    const auto truth = [&] { return LegacyConversions::valueToBoolean(player, value); };
    uint32_t& colorWord = r.kind == FilterRecord::kConvolution ? r.defaultColor : r.color;
    switch (member) {
    case Member::kDistance: r.distance = number(); break;
    case Member::kAngle: r.angle = toRadians(number()); break;
    case Member::kColor:
        colorWord = withRgb(colorWord, integer());
        // A colour given to these constructors is opaque until an alpha says otherwise.
        if (constructing && (r.kind == FilterRecord::kConvolution || r.kind == FilterRecord::kDisplacementMap))
            colorWord |= kAlphaMask;
        break;
    case Member::kAlpha: colorWord = withAlpha(colorWord, number()); break;
    case Member::kQuality: r.quality = std::clamp(integer(), 0, 15); break;
    case Member::kInner: r.inner = truth(); break;
    case Member::kKnockout: r.knockout = truth(); break;
    case Member::kBlurX: r.blurX = clampedBlur(number()); break;
    case Member::kBlurY: r.blurY = clampedBlur(number()); break;
    case Member::kStrength: r.strength = clampedStrength(number()); break;
    case Member::kHideObject: r.compositeSource = !truth(); break;
    case Member::kHighlightColor: r.highlightColor = withRgb(r.highlightColor, integer()); break;
    case Member::kHighlightAlpha: r.highlightColor = withAlpha(r.highlightColor, number()); break;
    case Member::kShadowColor: r.color = withRgb(r.color, integer()); break;
    case Member::kShadowAlpha: r.color = withAlpha(r.color, number()); break;
    case Member::kType: writeType(r, textOf(player, value)); break;
    case Member::kColors: writeColors(player, r, value); break;
    case Member::kAlphas: writeAlphas(player, r, value); break;
    case Member::kRatios: writeRatios(player, r, value); break;
    case Member::kMatrixX:
        r.matrixX = std::clamp(integer(), 0, FilterRecord::kMaxMatrixSide);
        resizeMatrix(r);
        break;
    case Member::kMatrixY:
        r.matrixY = std::clamp(integer(), 0, FilterRecord::kMaxMatrixSide);
        resizeMatrix(r);
        break;
    case Member::kMatrix: writeMatrix(player, r, value); break;
    case Member::kDivisor: r.divisor = float(number()); break;
    case Member::kBias: r.bias = float(number()); break;
    case Member::kPreserveAlpha: r.preserveAlpha = truth(); break;
    case Member::kClamp: r.clamp = truth(); break;
    case Member::kColorMatrix:
        LegacyConversions::readNumberArray(player, value, r.colorMatrix.data(), int32_t(r.colorMatrix.size()));
        break;
    case Member::kMapBitmap:
        // A value in which no bitmap data is found leaves the present map in place. Otherwise the
        // core is synced to its platform bitmap before the filter receives it.
        if (BitmapDataCore* core = OlderObjectFactories::bitmapDataOf(value)) {
            core->syncToPlatformBitmap();
            filter.setDisplacementMap(core);
        }
        break;
    case Member::kMapPoint: writePoint(player, r, value, constructing); break;
    case Member::kComponentX:
        r.componentX = integer();
        // The scanned flag has to be cleared whenever either component changes; the scale and mode
        // setters leave it alone.
        r.scanned = false;
        break;
    case Member::kComponentY:
        r.componentY = integer();
        r.scanned = false;
        break;
    case Member::kScaleX: r.scaleX = clampedScale(number()); break;
    case Member::kScaleY: r.scaleY = clampedScale(number()); break;
    case Member::kMode: r.mode = modeOf(textOf(player, value)); break;
    }
}

// ---- Construction ----------------------------------------------------------------

FilterRecord defaults(int32_t kind)
{
    // Fields not set below keep the initial values of FilterRecord. Blur and displacement map take
    // the default case and change nothing but the kind.
    FilterRecord r;
    r.kind = kind;
    switch (kind) {
    case FilterRecord::kDropShadow:
        r.distance = 4.0;
        r.angle = Natives::kDefaultAngle;
        r.color = kAlphaMask;
        break;
    case FilterRecord::kGlow:
        r.color = kAlphaMask | 0xff0000;
        r.blurX = r.blurY = 6.0;
        // Strength 2.0 in the record's fixed point, stored as 512.
        r.strength = 2 * 256;
        break;
    case FilterRecord::kBevel:
        r.distance = 4.0;
        r.angle = Natives::kDefaultAngle;
        r.highlightColor = kAlphaMask | kRgbMask;
        r.color = kAlphaMask;
        r.inner = true;
        r.twoSided = true;
        break;
    case FilterRecord::kGradientGlow:
    case FilterRecord::kGradientBevel:
        r.distance = 4.0;
        r.angle = Natives::kDefaultAngle;
        r.inner = true;
        // This flag is the only difference between the defaults of a gradient glow and a gradient
        // bevel.
        r.twoSided = kind == FilterRecord::kGradientBevel;
        break;
    case FilterRecord::kConvolution:
        // A starting value only: construct replaces it with the sum of the matrix unless a divisor
        // argument is given.
        r.divisor = 0.0f;
        break;
    case FilterRecord::kColorMatrix:
        // The diagonal of a matrix with rows of five: row i, column i is at i * 5 + i, so each
        // step is 6.
        for (int32_t i : {0, 6, 12, 18})
            r.colorMatrix[size_t(i)] = 1.0f;
        break;
    default:
        break;
    }
    return r;
}

void construct(NativeCallInfo& call, ScriptObject& self, const FilterClass& kind, int32_t recordKind,
               const Arguments& arguments)
{
    CorePlayer& player = *call.player;
    std::unique_ptr<BitmapFilter> filter = BitmapFilter::create(defaults(recordKind));
    if (!filter)
        return;
    // Arguments beyond the class's list are ignored, and members without an argument keep their
    // defaults.
    const int32_t count = std::min(arguments.count(), int32_t(kind.arguments.size()));
    for (int32_t i = 0; i < count; ++i)
        write(player, *filter, kind.arguments[size_t(i)], arguments[i], true);
    FilterRecord& r = filter->parameters();
    // The shared write has already stored the matrix, but writeMatrix keeps all entries of a
    // longer array. Here it is rebuilt with exactly matrixX * matrixY entries, so the sum below
    // covers no extra ones. Argument 2 is already a snapshot if it was an object, so this second
    // reading does not run its elements' valueOf again.
    if (recordKind == FilterRecord::kConvolution) {
        // The matrix argument fills the size given, whatever its length.
        r.matrix.assign(size_t(r.matrixX) * size_t(r.matrixY), 0.0f);
        if (count > 2 && !r.matrix.empty())
            LegacyConversions::readNumberArray(player, arguments[2], r.matrix.data(), r.elementCount());
        // At most three arguments means no divisor was given. A 3 by 3 matrix of ones then gets
        // the divisor 9, and an empty matrix gets 0.
        if (count <= 3) {
            float sum = 0.0f;
            for (float entry : r.matrix)
                sum += entry;
            r.divisor = sum;
        }
    }
    // writeColors leaves the alpha bytes alone, so when no alphas argument is given the entries
    // are made opaque here.
    if ((recordKind == FilterRecord::kGradientGlow || recordKind == FilterRecord::kGradientBevel) && count <= 3)
        writeAlphas(player, r, ScriptAtom::null());
    // Read before release, which empties the pointer; inside the call below the order of
    // evaluating the arguments would not be fixed. attach then receives the raw pointer.
    const uint8_t scriptKind = uint8_t(filter->scriptKind());
    OlderFilterObjects::attach(self, filter.release(), scriptKind);
}

// ---- Dispatch ----------------------------------------------------------------------

// Which argument a method's snapshot reads: every constructor argument, or
// a write's one.
void takeSnapshots(NativeCallInfo& call, const FilterClass& kind, bool constructing, Arguments& arguments)
{
    const uint64_t method = call.methodIndex;
    if (constructing) {
        int32_t limit = -1;
        for (size_t i = 0; i < kind.arguments.size(); ++i) {
            const Member member = kind.arguments[i];
            const bool limited = member == Member::kAlphas || member == Member::kRatios;
            arguments.take(int32_t(i), snapshotOf(member), limited ? limit : -1);
            if (member == Member::kColors && int32_t(i) < arguments.count()) {
                ScriptObject* colors = arguments[int32_t(i)].asObject();
                // The colours are already a snapshot here, and their length limits the two lists
                // that follow: with two colours and five alphas, only two alphas are converted. If
                // the colours are no object, the limit stays at -1 and the lists are read in full.
                limit = colors ? colors->getLength() : -1;
            }
        }
        return;
    }
    // Odd methods read and take no argument, and an even one past the end of the list has no
    // member. Method 8 passes and picks members[3].
    if (method == 0 || method % 2 != 0 || method / 2 > kind.members.size())
        return;
    arguments.take(0, snapshotOf(kind.members[size_t(method / 2 - 1)]));
}

void dispatch(NativeCallInfo* call, const FilterClass& kind)
{
    const bool bevelConstructor =
        kind.recordKind == FilterRecord::kGradientGlow && call->methodIndex == Natives::kConstructGradientBevel;
    const bool constructing = call->methodIndex == Natives::kConstruct || bevelConstructor;
    // Declared in this scope so that the snapshots stay on the value stack until construct or
    // write has finished.
    Arguments arguments(*call);
    takeSnapshots(*call, kind, constructing, arguments);
    ScriptObject* self = call->thisValue.asObject();
    if (!self)
        return;
    if (constructing) {
        // Only a plain object made by a construct call and still without native data gets a
        // filter. Calling the constructor on an existing filter object therefore does not replace
        // its filter.
        if (call->isConstruct && self->kind() == 0 && !self->nativeData())
            construct(*call, *self, kind, bevelConstructor ? FilterRecord::kGradientBevel : kind.recordKind,
                      arguments);
        return;
    }
    BitmapFilter* filter = OlderFilterObjects::filterOf(call->thisValue);
    if (!filter)
        return;
    const int32_t recordKind = filter->parameters().kind;
    // An accessor can be called on a filter of another class, so the record's own kind decides.
    // The gradient accessors accept both gradient kinds.
    const bool ofClass = kind.recordKind == FilterRecord::kGradientGlow
                             ? recordKind == FilterRecord::kGradientGlow || recordKind == FilterRecord::kGradientBevel
                             : recordKind == kind.recordKind;
    const uint64_t method = call->methodIndex;
    // Rounding up puts a read and its write on the same member number: with the three members of
    // kBlur, method 6 gives 3 and passes, while method 7 gives 4 and is refused.
    if (!ofClass || method == 0 || (method + 1) / 2 > kind.members.size())
        return;
    const Member member = kind.members[size_t((method - 1) / 2)];
    if (method % 2 != 0)
        read(*call, *filter, member);
    else if (arguments.count() > 0)
        write(*call->player, *filter, member, arguments[0], false);
}

} // namespace

void OlderFilterNatives::dispatchDropShadow(NativeCallInfo* call)
{
    dispatch(call, kDropShadow);
}

void OlderFilterNatives::dispatchBlur(NativeCallInfo* call)
{
    dispatch(call, kBlur);
}

void OlderFilterNatives::dispatchGlow(NativeCallInfo* call)
{
    dispatch(call, kGlow);
}

void OlderFilterNatives::dispatchBevel(NativeCallInfo* call)
{
    dispatch(call, kBevel);
}

void OlderFilterNatives::dispatchGradient(NativeCallInfo* call)
{
    dispatch(call, kGradient);
}

void OlderFilterNatives::dispatchConvolution(NativeCallInfo* call)
{
    dispatch(call, kConvolution);
}

void OlderFilterNatives::dispatchColorMatrix(NativeCallInfo* call)
{
    dispatch(call, kColorMatrix);
}

void OlderFilterNatives::dispatchDisplacementMap(NativeCallInfo* call)
{
    dispatch(call, kDisplacementMap);
}

// A copy under this's prototype and kind; a plain object when this holds no
// filter.
void OlderFilterNatives::dispatchBitmapFilter(NativeCallInfo* call)
{
    ScriptObject* self = call->thisValue.asObject();
    if (call->methodIndex != kClone || !self || !OlderFilterObjects::isFilterKind(self->kind()))
        return;
    // The result is set before the filter is looked up, so the new object is returned even when
    // there is nothing to clone.
    call->result = ScriptAtom::newObject(*call->player);
    ScriptObject* copy = call->result.asObject();
    BitmapFilter* filter = OlderFilterObjects::filterOf(call->thisValue);
    std::unique_ptr<BitmapFilter> cloned = filter ? filter->clone() : nullptr;
    // If the new object could not be made, the cloned filter is freed by its unique_ptr; ownership
    // leaves it only at the attach below.
    if (!copy || !cloned)
        return;
    if (ScriptObject* prototype = self->proto())
        copy->setPrototype(prototype->toAtom(), 0);
    OlderFilterObjects::attach(*copy, cloned.release(), self->kind());
}

} // namespace coreplayer
