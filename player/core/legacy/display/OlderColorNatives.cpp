/*
 * Lets script read and change colour transforms and clip matrices through three dispatch entries,
 * one for each class. A ColorTransform object works on its own doubles and touches no clip.
 * Transform and clip colour calls look up a display node each time, work on its values and write
 * the result back with a dirty mark. toColorTransform joins the two sides, turning the doubles
 * into the 16-bit form a node takes. Script conversions use pixels and plain factors or percents,
 * while nodes hold twips and 8.8 fixed point.
 */
#include "player/core/legacy/display/OlderColorNatives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptObjectHandle.h"
#include "player/core/legacy/display/OlderObjectFactories.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/display/ColorTransformOps.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using Natives = OlderColorNatives;

// In record order: red, green, blue, alpha, each multiplier then offset.
struct ColorValues {
    // The default is the identity: multipliers of 1 and offsets of 0. Multipliers stay plain
    // factors here and are scaled only in toColorTransform.
    std::array<double, 8> values{1, 0, 1, 0, 1, 0, 1, 0};
};

// Multipliers sit on even slots, each with its offset directly after; the concat loop depends on
// that pairing.
enum Slot : size_t {
    kRedMultiplier = 0,
    kRedOffset = 1,
    kGreenMultiplier = 2,
    kGreenOffset = 3,
    kBlueMultiplier = 4,
    kBlueOffset = 5,
    kAlphaMultiplier = 6,
    kAlphaOffset = 7,
};

// The accessors from 101 on, reads odd and writes even.
constexpr Slot kAccessorSlots[] = {kAlphaMultiplier, kRedMultiplier, kGreenMultiplier, kBlueMultiplier,
                                   kAlphaOffset,     kRedOffset,     kGreenOffset,     kBlueOffset};
// The constructor's eight arguments.
constexpr Slot kConstructorSlots[] = {kRedMultiplier, kGreenMultiplier, kBlueMultiplier, kAlphaMultiplier,
                                      kRedOffset,     kGreenOffset,     kBlueOffset,     kAlphaOffset};
constexpr int32_t kConstructorArguments = 8;
// The value of 1.0 in 8.8 fixed point.
constexpr double kFixedOne = 256.0;

ColorValues* valuesOf(ScriptObject* object)
{
    // The kind is the only evidence of what the native data points to, so it is checked before the
    // cast.
    if (!object || object->kind() != Natives::kColorTransformKind)
        return nullptr;
    return static_cast<ColorValues*>(object->nativeData());
}

// Truncated toward zero and cut to the field's 16 bits.
int16_t cut16(double x)
{
    // Casting NaN or an infinity to an integer is undefined, so both give 0.
    if (!std::isfinite(x))
        return 0;
    // The remainder keeps the 64-bit cast in range, and the narrowing then keeps the low 16 bits.
    // Large values wrap instead of saturating: 40000 becomes -25536 and 65536 becomes 0.
    return int16_t(uint16_t(uint32_t(int64_t(std::trunc(std::fmod(x, 4294967296.0))))));
}

// Truncated toward zero, within 32 bits; NaN gives 0.
int32_t wholePart(double x)
{
    if (std::isnan(x))
        return 0;
    // Infinities end at the 32-bit limits here, unlike in cut16, where they give 0.
    return int32_t(std::clamp(std::trunc(x), -2147483648.0, 2147483647.0));
}

void colorTransformMethod(NativeCallInfo& call)
{
    CorePlayer& player = *call.player;
    const uint64_t method = call.methodIndex;
    // Every number is read before anything else, so that its valueOf runs
    // whatever the call does.
    std::array<double, kConstructorArguments> given{};
    // Fewer than eight arguments are not read as numbers; the object then starts as the identity
    // or as a copy of a single ColorTransform argument.
    const bool eight = method == Natives::kConstruct && call.argc >= kConstructorArguments;
    if (eight) {
        for (int32_t i = 0; i < kConstructorArguments; ++i)
            given[size_t(i)] = LegacyConversions::valueToNumber(player, call.args[i]);
    } else if (method == Natives::kRgbWrite && call.argc > 0) {
        given[0] = LegacyConversions::valueToInteger(player, call.args[0]);
    } else if (method > Natives::kFirstAccessor && method < Natives::kRgbWrite && method % 2 == 0 && call.argc > 0) {
        given[0] = LegacyConversions::valueToNumber(player, call.args[0]);
    }
    ScriptObject* self = call.thisValue.asObject();
    if (!self)
        return;
    if (method == Natives::kConstruct) {
        // Only a fresh object is accepted, so a second constructor call cannot replace values
        // already attached.
        if (!call.isConstruct || self->kind() != 0 || self->nativeData())
            return;
        auto* values = new ColorValues;
        if (eight) {
            // Arguments come with the four multipliers first, while the record keeps pairs:
            // argument 3, the alpha multiplier, goes to slot 6 and argument 4, the red offset, to
            // slot 1.
            for (int32_t i = 0; i < kConstructorArguments; ++i)
                values->values[kConstructorSlots[i]] = given[size_t(i)];
        } else if (call.argc == 1) {
            if (const ColorValues* source = valuesOf(call.args[0].asObject()))
                *values = *source;
        }
        // Kind, data and destructor belong together: valuesOf trusts the kind for its cast, and
        // destroyValues frees the record allocated above.
        self->setKind(Natives::kColorTransformKind);
        self->setNativeData(values);
        self->setNativeDataDestructor(OlderColorNatives::destroyValues);
        return;
    }
    ColorValues* values = valuesOf(self);
    if (!values)
        return;
    std::array<double, 8>& v = values->values;
    if (method == Natives::kConcat) {
        const ColorValues* second = call.argc > 0 ? valuesOf(call.args[0].asObject()) : nullptr;
        if (!second)
            return;
        for (size_t channel = 0; channel < 8; channel += 2) {
            // The offset must be updated before the multiplier, because it needs the old one. With
            // 0.5 and 10 here and 0.4 and 20 in the argument, the offset becomes 10 + 0.5 * 20 =
            // 20 and the multiplier 0.2, so the argument's transform acts first and this one after
            // it. Passing the object itself works too.
            v[channel + 1] += v[channel] * second->values[channel + 1];
            v[channel] *= second->values[channel];
        }
        return;
    }
    if (method == Natives::kRgbRead) {
        // Whole parts are combined without masking to 8 bits: offsets 255, 128 and 0 read as
        // 0xFF8000, while a blue offset of -1 sets every bit and reads as -1.
        const int32_t rgb = int32_t(uint32_t(wholePart(v[kRedOffset])) << 16
                                    | uint32_t(wholePart(v[kGreenOffset])) << 8 | uint32_t(wholePart(v[kBlueOffset])));
        call.result = ScriptAtom::fromInt(rgb, player);
        return;
    }
    if (method == Natives::kRgbWrite) {
        if (call.argc == 0)
            return;
        const int32_t rgb = int32_t(given[0]);
        // With zero multipliers the offsets alone decide the colour; 0x3366CC stores 51, 102 and
        // 204. Alpha keeps its multiplier and offset.
        v[kRedMultiplier] = v[kGreenMultiplier] = v[kBlueMultiplier] = 0;
        v[kRedOffset] = (rgb >> 16) & 0xff;
        v[kGreenOffset] = (rgb >> 8) & 0xff;
        v[kBlueOffset] = rgb & 0xff;
        return;
    }
    if (method < Natives::kFirstAccessor || method >= Natives::kRgbRead)
        return;
    // A read and its write share one slot: 103 and 104 both give index 1, the red multiplier, and
    // 109 and 110 both give index 4, the alpha offset.
    const Slot slot = kAccessorSlots[(method - Natives::kFirstAccessor) / 2];
    if (method % 2 != 0)
        call.result = ScriptAtom::fromDouble(player, v[slot]);
    else if (call.argc > 0)
        v[slot] = given[0];
}

// ---- Transform ----------------------------------------------------------------

SObject* transformedNode(ScriptObject* self)
{
    if (!self || self->kind() != Natives::kTransformKind)
        return nullptr;
    // The clip is resolved afresh on each call, and a break anywhere in the chain from handle to
    // node gives null.
    auto* handle = static_cast<ScriptObjectHandle*>(self->nativeData());
    ScriptObject* clip = handle ? handle->resolve(false) : nullptr;
    ScriptThread* thread = clip ? clip->scriptThread() : nullptr;
    return thread ? thread->displayNode() : nullptr;
}

// A write by script: from SWF 9 the timeline no longer places the clip.
void markWritten(SObject& node, bool offTimeline)
{
    node.setDirty(SObject::kChanged);
    if (offTimeline)
        node.setFlags(SObject::kScriptControlled);
}

void writeMatrix(CorePlayer& player, SObject& node, ScriptAtom value)
{
    ScriptObject* object = value.asObject();
    if (!object)
        return;
    // Members that are present are converted even when another is missing, so their valueOf still
    // runs, but the clip changes only if all six exist.
    double numbers[6] = {};
    bool complete = true;
    const char* const names[] = {"a", "b", "c", "d", "tx", "ty"};
    for (size_t i = 0; i < 6; ++i) {
        ScriptVariable* record = object->findVariableByMovie(player.internAtom(names[i]));
        if (record)
            numbers[i] = LegacyConversions::valueToNumber(player, record->value.seen());
        complete = complete && record;
    }
    if (!complete)
        return;
    MATRIX matrix;
    MATRIX::setIdentity(matrix, &player);
    const auto twips = [](double pixels) {
        // Script gives pixels and the matrix holds twips, so 12.5 becomes 250. Values beyond 32
        // bits stop at the limits, and a non-finite product gives 0.
        const double x = pixels * 20.0;
        return std::isfinite(x) ? int32_t(std::clamp(x, -2147483648.0, 2147483647.0)) : 0;
    };
    // The translation goes in before the four factors, unlike the order of the names above.
    MATRIX::setFromDoubles(matrix, twips(numbers[4]), twips(numbers[5]), numbers[0], numbers[1], numbers[2],
                           numbers[3]);
    node.setMatrix(matrix);
    markWritten(node, node.getSwfVersion() >= 9);
}

void constructTransform(NativeCallInfo& call, ScriptObject& self)
{
    ScriptThread* thread = call.argc == 1 ? call.args[0].scriptThread() : nullptr;
    if (!call.isConstruct || !thread) {
        // Without exactly one clip as argument, or when called as a plain function, this becomes
        // undefined.
        call.thisValue = ScriptAtom::undefined();
        return;
    }
    if (self.kind() != 0 || self.nativeData())
        return;
    ScriptObject* clip = ScriptClipObject::forThread(*call.player, *thread);
    if (!clip)
        return;
    self.setKind(Natives::kTransformKind);
    // The object holds the clip's handle, not its node, which is why transformedNode has to
    // resolve it.
    self.setNativeData(clip->getHandle());
}

void transformMethod(NativeCallInfo& call)
{
    CorePlayer& player = *call.player;
    ScriptObject* self = call.thisValue.asObject();
    if (call.methodIndex == Natives::kConstruct) {
        if (self)
            constructTransform(call, *self);
        else
            call.thisValue = ScriptAtom::undefined();
        return;
    }
    // Everything but the constructor needs a live clip; without one the result stays untouched.
    SObject* node = transformedNode(self);
    if (!node)
        return;
    switch (call.methodIndex) {
    case Natives::kMatrixRead:
        OlderObjectFactories::makeMatrix(call, node->matrix());
        break;
    case Natives::kMatrixWrite:
        if (call.argc > 0)
            writeMatrix(player, *node, call.args[0]);
        break;
    case Natives::kConcatenatedMatrixRead: {
        ScriptMatrix matrix;
        // When the node cannot supply the matrix, no object is made. The translation is divided by
        // 20 to return to pixels.
        if (node->concatenatedMatrix(matrix))
            OlderObjectFactories::construct(call, OlderObjectFactories::kMatrixClass,
                                            {matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx / 20.0,
                                             matrix.ty / 20.0});
        break;
    }
    case Natives::kColorTransformRead:
        OlderObjectFactories::makeColorTransform(call, node->aux().colorTransform);
        break;
    case Natives::kColorTransformWrite: {
        ColorTransform transform;
        // Only an object that holds ColorTransform values changes the clip; anything else is
        // ignored without a dirty mark.
        if (call.argc > 0 && Natives::toColorTransform(call.args[0].asObject(), transform)) {
            node->setColorTransform(transform);
            markWritten(*node, node->getSwfVersion() >= 9);
        }
        break;
    }
    case Natives::kConcatenatedColorTransformRead:
        OlderObjectFactories::makeColorTransform(call, node->concatenatedColorTransform());
        break;
    case Natives::kPixelBoundsRead: {
        const PixelRect bounds = node->pixelBounds();
        OlderObjectFactories::makeRectangle(call, bounds.x, bounds.y, bounds.width, bounds.height);
        break;
    }
    default:
        break;
    }
}

// ---- Clip colour ---------------------------------------------------------------

// The clip this's "target" names from the calling movie; null when none
// answers, or when it belongs to a trusted domain and other code runs.
SObject* tintedNode(NativeCallInfo& call, ScriptObject& self)
{
    CorePlayer& player = *call.player;
    ScriptVariable* target = self.findVariableByMovie(player.internAtom("target"));
    if (!target || target->value.seen().isUndefined())
        return nullptr;
    char* text = LegacyConversions::valueToCString(player, target->value.seen());
    // The text is copied so that the C string can be freed before the lookup; a null string
    // becomes an empty name.
    const std::string named = text ? text : "";
    TVgc::systemFree(text);
    // The name is looked up from the calling movie's node, or from null when the call has no
    // movie.
    ScriptThread* thread = player.findTarget(call.movie ? call.movie->displayNode() : nullptr, named.c_str());
    SObject* node = thread ? thread->displayNode() : nullptr;
    ScriptObject* clip = thread ? ScriptClipObject::forThread(player, *thread) : nullptr;
    const SecurityContext* owner = clip ? clip->securityContext() : nullptr;
    const SecurityContext* running = player.security().currentContext;
    if (owner && owner->isTrustedDomain() && running && running != owner)
        return nullptr;
    return node;
}

// Ties the two script names of a channel to its member in ColorTransform, so that reading and
// writing share one table.
struct ChannelNames {
    const char* multiplier;
    const char* offset;
    ColorTransform::Pair ColorTransform::*pair;
};
constexpr ChannelNames kChannels[] = {{"ra", "rb", &ColorTransform::red},
                                      {"ga", "gb", &ColorTransform::green},
                                      {"ba", "bb", &ColorTransform::blue},
                                      {"aa", "ab", &ColorTransform::alpha}};

// Each percent and offset present is read once, before the clip changes.
void setTintFromObject(CorePlayer& player, ColorTransform& transform, ScriptAtom value)
{
    ScriptObject* object = value.asObject();
    // The transform then stays as it was, though the caller still sets it on the clip and marks
    // the clip written.
    if (!object)
        return;
    for (const ChannelNames& channel : kChannels) {
        ColorTransform::Pair& pair = transform.*channel.pair;
        // Percents become 8.8 fixed point: 50 gives 128 and 100 gives 256. A missing name leaves
        // the clip's present value in place.
        if (ScriptVariable* percent = object->findVariableByMovie(player.internAtom(channel.multiplier)))
            pair.multiplier = cut16(LegacyConversions::valueToNumber(player, percent->value.seen()) * 256.0 / 100.0);
        if (ScriptVariable* offset = object->findVariableByMovie(player.internAtom(channel.offset)))
            pair.offset = int16_t(LegacyConversions::valueToInteger(player, offset->value.seen()));
    }
}

ScriptAtom tintObject(CorePlayer& player, const ColorTransform& transform)
{
    const ScriptAtom made = ScriptAtom::newObject(player);
    ScriptObject* object = made.asObject();
    if (!object)
        return made;
    LegacyGlobalObject::makeInstanceOf(player, object, "Object", true);
    for (const ChannelNames& channel : kChannels) {
        const ColorTransform::Pair& pair = transform.*channel.pair;
        // Reverses the scaling of setTintFromObject, so 128 reads as 50. Percents that are no
        // multiple of 100/256 come back slightly changed.
        object->setNumberVariable(channel.multiplier, pair.multiplier * 100.0 / kFixedOne);
        object->setNumberVariable(channel.offset, pair.offset);
    }
    return made;
}

void clipColorMethod(NativeCallInfo& call)
{
    CorePlayer& player = *call.player;
    // Conversion can run a script's valueOf, so it is done before the clip is looked up, and it
    // runs even if no clip is found.
    std::optional<int32_t> rgb;
    if (call.methodIndex == Natives::kSetRgb && call.argc > 0)
        rgb = LegacyConversions::valueToInteger(player, call.args[0]);
    ScriptObject* self = call.thisValue.asObject();
    SObject* node = self ? tintedNode(call, *self) : nullptr;
    if (!node)
        return;
    // Work happens on a copy, so whatever a method does not set, such as alpha in kSetRgb, returns
    // to the clip unchanged.
    ColorTransform transform = node->aux().colorTransform;
    switch (call.methodIndex) {
    case Natives::kSetRgb:
        if (!rgb)
            return;
        transform.red = {0, int16_t((*rgb >> 16) & 0xff)};
        transform.green = {0, int16_t((*rgb >> 8) & 0xff)};
        transform.blue = {0, int16_t(*rgb & 0xff)};
        break;
    case Natives::kSetTransform:
        if (call.argc > 0)
            setTintFromObject(player, transform, call.args[0]);
        break;
    case Natives::kGetRgb:
        // Offsets are signed and widened before the shift, so a negative one also fills the bits
        // above its own channel.
        call.result = ScriptAtom::fromInt(int32_t(uint32_t(int32_t(transform.red.offset)) << 16
                                                  | uint32_t(int32_t(transform.green.offset)) << 8
                                                  | uint32_t(int32_t(transform.blue.offset))),
                                          player);
        // Both reads return here or just below, before the write-back, and so leave the clip
        // unmarked.
        return;
    case Natives::kGetTransform:
        call.result = tintObject(player, transform);
        return;
    default:
        return;
    }
    // The flags are computed from the values, so this comes after the last change and before the
    // node takes the transform.
    ColorTransformOps::computeFlags(transform);
    node->setColorTransform(transform);
    markWritten(*node, true);
}

} // namespace

void OlderColorNatives::destroyValues(ScriptObject*, void* nativeData)
{
    // The cast restores the type that was allocated, which delete needs to destroy the record
    // properly.
    delete static_cast<ColorValues*>(nativeData);
}

bool OlderColorNatives::toColorTransform(ScriptObject* object, ColorTransform& out)
{
    const ColorValues* values = valuesOf(object);
    // For another object, or null, out is left untouched, so callers must test the answer before
    // using it.
    if (!values)
        return false;
    const std::array<double, 8>& v = values->values;
    // A multiplier of 0.5 becomes 128. Scaling comes before the cut to 16 bits, so a multiplier of
    // 200 gives 51200 and wraps to -14336.
    out.red = {cut16(v[kRedMultiplier] * kFixedOne), cut16(v[kRedOffset])};
    out.green = {cut16(v[kGreenMultiplier] * kFixedOne), cut16(v[kGreenOffset])};
    out.blue = {cut16(v[kBlueMultiplier] * kFixedOne), cut16(v[kBlueOffset])};
    out.alpha = {cut16(v[kAlphaMultiplier] * kFixedOne), cut16(v[kAlphaOffset])};
    ColorTransformOps::computeFlags(out);
    return true;
}

// The classes need separate entries because their method indexes overlap: 101 reads the alpha
// multiplier here but the matrix in a Transform.
void OlderColorNatives::dispatchColorTransform(NativeCallInfo* call)
{
    colorTransformMethod(*call);
}

void OlderColorNatives::dispatchTransform(NativeCallInfo* call)
{
    transformMethod(*call);
}

void OlderColorNatives::dispatchClipColor(NativeCallInfo* call)
{
    clipColorMethod(*call);
}

} // namespace coreplayer
