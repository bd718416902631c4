/*
 * Implements the script-visible filter properties as static accessors that read and write one
 * FilterRecord, reached through record() inside the native filter the object owns. Setters bring a
 * script value into the stored form (packed ARGB words, fixed-point strength, radians, clamped
 * numbers) and getters convert it back, so a value may read back rounded or limited. Instances
 * start either from makeInstance with a fresh record or from mirror, which builds a script object
 * and then swaps in a clone of an existing filter. Order matters for some properties: colors sets
 * the stop count that alphas and ratios work within, and the convolution sides size the store that
 * matrix fills. Converting array elements can run script, so a matrix fill holds m_filling to keep
 * the store from being changed under it.
 */
#include "api/filters/BitmapFilterObject.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <numbers>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/geom/PointObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

using razuvez::ArrayObject;
using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;

// Raised by setMode for a name that is not in its table.
constexpr int32_t kErrNotAcceptedValue = 2008;
constexpr int32_t kMaxQuality = 15;
// 255.0 in 1/256 steps.
constexpr double kMaxStrength = 65280.0;
// Caps the count setColors takes from script, so loops up to gradientCount stay inside the
// record's fixed stop arrays.
constexpr int32_t kMaxGradientStops = FilterRecord::kMaxGradientEntries;

// The class of each kind, for the copies a display object gives back.
struct KindClass {
    // Matched against filterId() when mirror picks a class.
    int32_t kind;
    uint32_t classId;
};
// A kind without a row here makes mirror give null, so a new filter kind needs its own row.
constexpr KindClass kKindClasses[] = {
    {FilterRecord::kDropShadow, classes::zephyl_filters_DropShadowFilter},
    {FilterRecord::kBlur, classes::zephyl_filters_BlurFilter},
    {FilterRecord::kGlow, classes::zephyl_filters_GlowFilter},
    {FilterRecord::kBevel, classes::zephyl_filters_BevelFilter},
    {FilterRecord::kGradientGlow, classes::zephyl_filters_GradientGlowFilter},
    {FilterRecord::kConvolution, classes::zephyl_filters_ConvolutionFilter},
    {FilterRecord::kColorMatrix, classes::zephyl_filters_ColorMatrixFilter},
    {FilterRecord::kGradientBevel, classes::zephyl_filters_GradientBevelFilter},
    {FilterRecord::kDisplacementMap, classes::zephyl_filters_DisplacementMapFilter},
    {FilterRecord::kShader, classes::zephyl_filters_ShaderFilter},
};

// A new script filter's parameters: the kind's own flags, and the identity
// for a colour matrix.
FilterRecord freshRecord(int32_t kind)
{
    // Whatever is not set below keeps the record's own defaults.
    FilterRecord record;
    record.kind = kind;
    record.twoSided = kind == FilterRecord::kBevel || kind == FilterRecord::kGradientBevel;
    // The matrix is four rows of five coefficients, so the diagonal cell of row r is at 5r + r: 0,
    // 6, 12 and 18. The fifth cell of a row is not part of the diagonal.
    if (kind == FilterRecord::kColorMatrix)
        for (size_t diagonal : {0u, 6u, 12u, 18u})
            record.colorMatrix[diagonal] = 1.0f;
    return record;
}

// 0..255 in alpha-byte units: below 0 (or NaN) 0, above 1 all of it.
uint32_t alphaByte(double value)
{
    // Written as a negated comparison because every comparison with NaN is false, so NaN takes
    // this branch too.
    if (!(value >= 0))
        return 0;
    // The product is truncated, not rounded: 0.5 gives 127.5 and stores 127, which alphaOf reads
    // back as about 0.498.
    return uint32_t(std::min(value, 1.0) * 255);
}

double alphaOf(uint32_t word)
{
    return double(word >> 24) / 255;
}

// Replaces the low 24 bits and keeps the alpha byte; bits above 24 in colour are dropped. With
// word 0x80000000, colour 0xff112233 gives 0x80112233.
void setColourBits(uint32_t& word, uint32_t colour)
{
    word = (word & 0xff000000) | (colour & 0xffffff);
}

// The counterpart of setColourBits: the colour stays and only the top byte changes, so colour and
// alpha can be set in either order.
void setAlphaByte(uint32_t& word, double alpha)
{
    word = (word & 0xffffff) | alphaByte(alpha) << 24;
}

double clampedBlur(double value)
{
    // NaN is tested first because std::clamp would pass it through: it is neither below the low
    // bound nor above the high one.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, FilterRecord::kMaxBlur);
}

float clampedScale(double value)
{
    if (std::isnan(value))
        return 0.0f;
    // The clamp is done in double, before narrowing, so that the conversion to float is always in
    // range. The stored value has float precision: 0.1 reads back as about 0.1000000015.
    return float(std::clamp(value, -double(FilterRecord::kMaxDisplacementScale),
                            double(FilterRecord::kMaxDisplacementScale)));
}

// A convolution side: truncated toward zero, held to 0..15.
int32_t matrixSide(double value)
{
    // Converting NaN to an integer is undefined, so it is settled before the cast.
    if (std::isnan(value))
        return 0;
    // 3.9 gives 3, -2 gives 0 and 20 gives 15, so a matrix has at most 15 * 15 = 225 cells.
    return int32_t(std::clamp(std::trunc(value), 0.0, double(FilterRecord::kMaxMatrixSide)));
}

// The store only grows: cells keep their places, new ones are 0.
void resizeConvolutionMatrix(FilterRecord& record)
{
    // Places are linear indices, not rows and columns. Going from 3 by 3 to 2 by 2 leaves nine
    // cells stored; going on to 4 by 4 adds seven zeros after them.
    const size_t cells = size_t(record.matrixX) * size_t(record.matrixY);
    if (cells > record.matrix.size())
        record.matrix.resize(cells, 0.0f);
}

ArrayObject* newArray(MethodEnv* env)
{
    return razuvez::ArrayClass::of(env->toplevel())->newArray(0);
}

// Appends: the current length is the index of the next free element.
void push(ArrayObject* array, Atom value)
{
    array->setByIndex(array->getLengthProperty(), value);
}

// The body runs; after it, whether it returned or raised, so does after,
// and a raised error goes on to the caller.
template <typename Body, typename After>
void runThenAlways(razuvez::VmCore* core, Body body, After after)
{
    // An error comes back here through the jump buffer and not as a C++ exception, so the cleanup
    // is called by hand on both paths instead of being left to a destructor in the body. A local
    // of this function changed between setjmp and the jump back would have an indeterminate value
    // unless volatile, so none should be added.
    razuvez::TryFrame guard;
    guard.enter(core);
    guard.setKind(razuvez::TryFrame::kTransparent);
    if (setjmp(guard.jmpbuf()) == 0) {
        body();
        guard.leave();
        after();
        return;
    }
    // Kept in a local before the frame is resumed and left, as it is needed for the raise at the
    // end.
    razuvez::ExceptionRecord* raised = core->currentException();
    guard.resumeInCatch();
    // The frame is left before after runs and before the error is raised again, so the raise goes
    // to the caller's frame and not back to this one.
    guard.leave();
    after();
    core->raiseException(raised);
}

// Element i converted to Number, 0 past the array's end.
double elementNumber(MethodEnv* env, ArrayObject* array, uint32_t length, uint32_t i)
{
    // The conversion may run script, for instance a valueOf of the element, and may raise.
    return i < length ? env->core()->convertToNumber(array->getByIndex(i)) : 0.0;
}

} // namespace

// Each object creates its own native filter, so two script filters of one kind share no
// parameters.
BitmapFilterObject::BitmapFilterObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate,
                                       int32_t kind)
    : VmObject(dispatchTable, delegate), m_core(BitmapFilter::create(freshRecord(kind)))
{
}

BitmapFilterObject::~BitmapFilterObject() = default;

razuvez::VmObject* BitmapFilterObject::makeInstance(razuvez::ClassClosure* classObject, int32_t kind)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is the part of the instance that the traits count beyond its native part; it
    // is allocated together with the object, from the collector that holds the dispatch table.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        BitmapFilterObject(table, classObject->prototype(), kind);
}

razuvez::VmObject* BitmapFilterObject::refuseInstance(razuvez::ClassClosure* classObject)
{
    razuvez::ClassClosure::refuseInstanceFactory(classObject);
}

BitmapFilterObject* BitmapFilterObject::fromAtom(Atom value, razuvez::Toplevel* toplevel)
{
    // The check is against the base filter class, so instances of each concrete class pass, and it
    // must come before the cast, which tests nothing itself.
    if (!isApiInstance(value, classes::zephyl_filters_BitmapFilter, toplevel))
        return nullptr;
    return static_cast<BitmapFilterObject*>(razuvez::atomObject(value));
}

Atom BitmapFilterObject::mirror(razuvez::Toplevel* toplevel, const BitmapFilter& filter)
{
    const auto* entry = std::find_if(std::begin(kKindClasses), std::end(kKindClasses),
                                     [&](const KindClass& k) { return k.kind == filter.filterId(); });
    if (entry == std::end(kKindClasses))
        return razuvez::nullObjectAtom;
    razuvez::VmObject* filterClass = PlayerToplevel::from(toplevel)->apiClass(entry->classId);
    Atom argv[1] = {filterClass->toAtom()};
    // The argument count is 0: argv[0] holds the class itself and is not counted as an argument.
    const Atom made = filterClass->construct(0, argv);
    // Construction has already given the object a filter with fresh parameters; the assignment
    // frees that one and puts the copy in its place. The cast relies on the classes in
    // kKindClasses building BitmapFilterObject instances.
    static_cast<BitmapFilterObject*>(razuvez::atomObject(made))->m_core = filter.clone();
    return made;
}

// Does nothing by default; a filter class that must bring its parameters up to date before use
// overrides it.
void BitmapFilterObject::prepareForUse(MethodEnv*) {}

// Chosen by the record's kind at each call. A bevel's highlight has a word of its own, so getColor
// and getShadowColor see different words there; for kinds that take the default branch both reach
// the same one.
uint32_t& BitmapFilterObject::primaryWord()
{
    FilterRecord& r = record();
    switch (r.kind) {
    case FilterRecord::kBevel:
        return r.highlightColor;
    case FilterRecord::kConvolution:
        return r.defaultColor;
    default:
        return r.color;
    }
}

// ---- Shared accessors ---------------------------------------------------------------------

double BitmapFilterObject::getDistance(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().distance;
}

void BitmapFilterObject::setDistance(BitmapFilterObject* self, double value, MethodEnv*)
{
    self->record().distance = value;
}

double BitmapFilterObject::getAngle(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().angle * 180 / std::numbers::pi;
}

// The remainder keeps the dividend's sign: -30 stays -30, 370 becomes 10.
void BitmapFilterObject::setAngle(BitmapFilterObject* self, double value, MethodEnv*)
{
    // Degrees are reduced to less than one turn and then stored as radians: 370 becomes 10 and is
    // stored as about 0.1745, which getAngle turns back into about 10.
    self->record().angle = std::fmod(value, 360.0) * std::numbers::pi / 180;
}

uint32_t BitmapFilterObject::getColor(BitmapFilterObject* self, MethodEnv*)
{
    return self->primaryWord() & 0xffffff;
}

void BitmapFilterObject::setColor(BitmapFilterObject* self, uint32_t value, MethodEnv*)
{
    setColourBits(self->primaryWord(), value);
}

double BitmapFilterObject::getAlpha(BitmapFilterObject* self, MethodEnv*)
{
    return alphaOf(self->primaryWord());
}

void BitmapFilterObject::setAlpha(BitmapFilterObject* self, double value, MethodEnv*)
{
    setAlphaByte(self->primaryWord(), value);
}

uint32_t BitmapFilterObject::getShadowColor(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().color & 0xffffff;
}

void BitmapFilterObject::setShadowColor(BitmapFilterObject* self, uint32_t value, MethodEnv*)
{
    setColourBits(self->record().color, value);
}

double BitmapFilterObject::getShadowAlpha(BitmapFilterObject* self, MethodEnv*)
{
    return alphaOf(self->record().color);
}

void BitmapFilterObject::setShadowAlpha(BitmapFilterObject* self, double value, MethodEnv*)
{
    setAlphaByte(self->record().color, value);
}

double BitmapFilterObject::getBlurX(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().blurX;
}

void BitmapFilterObject::setBlurX(BitmapFilterObject* self, double value, MethodEnv*)
{
    self->record().blurX = clampedBlur(value);
}

double BitmapFilterObject::getBlurY(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().blurY;
}

void BitmapFilterObject::setBlurY(BitmapFilterObject* self, double value, MethodEnv*)
{
    self->record().blurY = clampedBlur(value);
}

int32_t BitmapFilterObject::getQuality(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().quality;
}

void BitmapFilterObject::setQuality(BitmapFilterObject* self, int32_t value, MethodEnv*)
{
    // Values outside the range are pulled to the nearest end without an error: -1 stores 0 and 20
    // stores 15.
    self->record().quality = std::clamp(value, 0, kMaxQuality);
}

double BitmapFilterObject::getStrength(BitmapFilterObject* self, MethodEnv*)
{
    return double(self->record().strength) / 256;
}

void BitmapFilterObject::setStrength(BitmapFilterObject* self, double value, MethodEnv*)
{
    // Strength is held in whole 1/256 steps: 1.5 stores 384 and reads back exactly, 0.001 gives
    // 0.256 and stores 0, and 300 gives 76800, which is held to 65280 and reads back as 255.
    const double steps = std::trunc(value * 256);
    // NaN must be caught before the integer cast; infinities are brought into range by the clamp.
    self->record().strength = std::isnan(steps) ? 0 : int32_t(std::clamp(steps, 0.0, kMaxStrength));
}

bool BitmapFilterObject::getInner(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().inner;
}

void BitmapFilterObject::setInner(BitmapFilterObject* self, bool value, MethodEnv*)
{
    self->record().inner = value;
}

bool BitmapFilterObject::getKnockout(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().knockout;
}

void BitmapFilterObject::setKnockout(BitmapFilterObject* self, bool value, MethodEnv*)
{
    self->record().knockout = value;
}

bool BitmapFilterObject::getHideObject(BitmapFilterObject* self, MethodEnv*)
{
    // The record holds the opposite sense, whether the source is drawn, so both accessors negate.
    return !self->record().compositeSource;
}

void BitmapFilterObject::setHideObject(BitmapFilterObject* self, bool value, MethodEnv*)
{
    self->record().compositeSource = !value;
}

String* BitmapFilterObject::getType(BitmapFilterObject* self, MethodEnv* env)
{
    const FilterRecord& r = self->record();
    // onTop is tested first, so a filter of type "full" still reads as "full" after
    // setInner(true).
    return env->core()->internCString(r.onTop ? "full" : r.inner ? "inner" : "outer");
}

void BitmapFilterObject::setType(BitmapFilterObject* self, String* value, MethodEnv* env)
{
    requireArgument(value, "type", env);
    razuvez::VmCore* core = env->core();
    // Interned strings with equal text are the same object, so names can be compared by pointer;
    // the argument has to be interned first for that to hold.
    String* name = core->internStringObject(value);
    FilterRecord& r = self->record();
    r.inner = name == core->internCString("inner");
    // The two flags encode three types: "inner" sets inner alone, "outer" clears both, and any
    // other name sets onTop alone. No name is refused here, unlike in setMode.
    r.onTop = !r.inner && name != core->internCString("outer");
}

// ---- Gradient stops -----------------------------------------------------------------------

ArrayObject* BitmapFilterObject::getColors(BitmapFilterObject* self, MethodEnv* env)
{
    // Each read builds a new array, so script that edits the result changes nothing in the filter
    // until it assigns the array back.
    ArrayObject* colors = newArray(env);
    const FilterRecord& r = self->record();
    for (int32_t i = 0; i < r.gradientCount; ++i)
        push(colors, razuvez::VmCore::atomFromUint32(r.gradientColors[size_t(i)] & 0xffffff));
    return colors;
}

void BitmapFilterObject::setColors(BitmapFilterObject* self, ArrayObject* value, MethodEnv* env)
{
    requireArgument(value, "colors Array", env);
    FilterRecord& r = self->record();
    // An array of 20 colours sets 16 stops and the rest are ignored; an empty one leaves no stops.
    r.gradientCount = int32_t(std::min<uint32_t>(value->getLengthProperty(), kMaxGradientStops));
    // Only the colour bits are replaced, so a stop keeps the alpha byte already in its word until
    // setAlphas is called.
    for (int32_t i = 0; i < r.gradientCount; ++i)
        setColourBits(r.gradientColors[size_t(i)], env->core()->convertToUint32(value->getByIndex(uint32_t(i))));
}

ArrayObject* BitmapFilterObject::getAlphas(BitmapFilterObject* self, MethodEnv* env)
{
    ArrayObject* alphas = newArray(env);
    const FilterRecord& r = self->record();
    for (int32_t i = 0; i < r.gradientCount; ++i)
        push(alphas, env->core()->atomFromDouble(alphaOf(r.gradientColors[size_t(i)])));
    return alphas;
}

// A stop past the array's end is opaque.
void BitmapFilterObject::setAlphas(BitmapFilterObject* self, ArrayObject* value, MethodEnv* env)
{
    requireArgument(value, "alphas Array", env);
    FilterRecord& r = self->record();
    const uint32_t length = value->getLengthProperty();
    // The count comes from setColors, so colours have to be set first: with three stops, an array
    // of five alphas has its last two ignored, and an array of one leaves stops two and three at
    // alpha 1.
    for (int32_t i = 0; i < r.gradientCount; ++i) {
        const double alpha = uint32_t(i) < length ? env->core()->convertToNumber(value->getByIndex(uint32_t(i))) : 1.0;
        setAlphaByte(r.gradientColors[size_t(i)], alpha);
    }
}

ArrayObject* BitmapFilterObject::getRatios(BitmapFilterObject* self, MethodEnv* env)
{
    ArrayObject* ratios = newArray(env);
    const FilterRecord& r = self->record();
    for (int32_t i = 0; i < r.gradientCount; ++i)
        push(ratios, razuvez::intAtom(r.gradientRatios[size_t(i)]));
    return ratios;
}

// A ratio is read as a signed integer: 4294967295 is -1 and stores 0.
void BitmapFilterObject::setRatios(BitmapFilterObject* self, ArrayObject* value, MethodEnv* env)
{
    requireArgument(value, "ratios", env);
    FilterRecord& r = self->record();
    // With three stops, two ratios lower the count to 2 and the third colour is no longer reported
    // by getColors, while five ratios leave it at 3.
    r.gradientCount = int32_t(std::min<uint32_t>(value->getLengthProperty(), uint32_t(r.gradientCount)));
    for (int32_t i = 0; i < r.gradientCount; ++i) {
        const auto ratio = int32_t(env->core()->convertToUint32(value->getByIndex(uint32_t(i))));
        // Clamped rather than wrapped to a byte: 300 stores 255, not 44.
        r.gradientRatios[size_t(i)] = uint8_t(std::clamp(ratio, 0, 255));
    }
}

// ---- Colour matrix and convolution --------------------------------------------------------

ArrayObject* BitmapFilterObject::getMatrix(BitmapFilterObject* self, MethodEnv* env)
{
    ArrayObject* matrix = newArray(env);
    const FilterRecord& r = self->record();
    // Generic because the colour matrix and the convolution store are containers of different
    // types.
    auto pushAll = [&](const auto& cells) {
        for (float cell : cells)
            push(matrix, env->core()->atomFromDouble(double(cell)));
    };
    if (r.kind == FilterRecord::kColorMatrix)
        pushAll(r.colorMatrix);
    else
        pushAll(r.matrix);
    return matrix;
}

// Every cell is written from the array, cells past its end with 0.
void BitmapFilterObject::setMatrix(BitmapFilterObject* self, ArrayObject* value, MethodEnv* env)
{
    requireArgument(value, "matrix", env);
    // A set made by script from inside a running fill ends here and leaves the outer fill to
    // finish. The null check comes before it, so a null argument still raises.
    if (self->m_filling)
        return;
    self->m_filling = true;
    FilterRecord& r = self->record();
    // The length is read once, before any element is converted; elements past it are taken as 0.
    const uint32_t length = value->getLengthProperty();
    const auto fill = [&](auto& cells) {
        // The store's size rules, not the array's: with nine cells, the last three of twelve
        // elements are dropped, and an array of four zeroes the other five cells. A convolution's
        // sides therefore have to be set before its matrix.
        for (uint32_t i = 0; i < uint32_t(cells.size()); ++i)
            cells[i] = float(elementNumber(env, value, length, i));
    };
    // A conversion may raise; without the cleanup on that path m_filling would stay true and later
    // matrix and size sets on this filter would be ignored.
    runThenAlways(
        env->core(),
        [&] {
            if (r.kind == FilterRecord::kColorMatrix)
                fill(r.colorMatrix);
            else
                fill(r.matrix);
        },
        [self] { self->m_filling = false; });
}

double BitmapFilterObject::getMatrixX(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().matrixX;
}

void BitmapFilterObject::setMatrixX(BitmapFilterObject* self, double value, MethodEnv*)
{
    // Resizing now could move the cells that the running fill is writing, so the new side is
    // dropped.
    if (self->m_filling)
        return;
    self->record().matrixX = matrixSide(value);
    resizeConvolutionMatrix(self->record());
}

double BitmapFilterObject::getMatrixY(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().matrixY;
}

void BitmapFilterObject::setMatrixY(BitmapFilterObject* self, double value, MethodEnv*)
{
    if (self->m_filling)
        return;
    self->record().matrixY = matrixSide(value);
    resizeConvolutionMatrix(self->record());
}

double BitmapFilterObject::getDivisor(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().divisor;
}

void BitmapFilterObject::setDivisor(BitmapFilterObject* self, double value, MethodEnv*)
{
    self->record().divisor = float(value);
}

double BitmapFilterObject::getBias(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().bias;
}

void BitmapFilterObject::setBias(BitmapFilterObject* self, double value, MethodEnv*)
{
    self->record().bias = float(value);
}

bool BitmapFilterObject::getPreserveAlpha(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().preserveAlpha;
}

void BitmapFilterObject::setPreserveAlpha(BitmapFilterObject* self, bool value, MethodEnv*)
{
    self->record().preserveAlpha = value;
}

bool BitmapFilterObject::getClamp(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().clamp;
}

void BitmapFilterObject::setClamp(BitmapFilterObject* self, bool value, MethodEnv*)
{
    self->record().clamp = value;
}

// ---- Displacement map ---------------------------------------------------------------------

razuvez::VmObject* BitmapFilterObject::getMapBitmap(BitmapFilterObject* self, MethodEnv* env)
{
    BitmapDataCore* map = self->record().map;
    if (!map)
        return nullptr;
    map->addBinding(nullptr);
    return BitmapDataObject::createForCore(env->toplevel(), map);
}

void BitmapFilterObject::setMapBitmap(BitmapFilterObject* self, BitmapDataObject* value, MethodEnv* env)
{
    requireArgument(value, "mapBitmap", env);
    // A null argument has raised by now, so the filter keeps its earlier map in that case.
    self->m_core->setDisplacementMap(&value->validCore(env));
}

razuvez::VmObject* BitmapFilterObject::getMapPoint(BitmapFilterObject* self, MethodEnv* env)
{
    // The result is a new Point, so changing its x or y does not move the map; it has to be
    // assigned to mapPoint again.
    razuvez::CompiledFrame frame(env);
    return razuvez::atomObject(PointObject::construct(frame, self->record().mapPointX, self->record().mapPointY));
}

void BitmapFilterObject::setMapPoint(BitmapFilterObject* self, PointObject* value, MethodEnv* env)
{
    requireArgument(value, "mapPoint", env);
    // Fractions are cut toward zero: the point (2.9, -1.7) is stored as (2, -1) and reads back so.
    self->record().mapPointX = razuvez::VmCore::doubleToInt32(std::trunc(value->x()));
    self->record().mapPointY = razuvez::VmCore::doubleToInt32(std::trunc(value->y()));
}

uint32_t BitmapFilterObject::getComponentX(BitmapFilterObject* self, MethodEnv*)
{
    return uint32_t(self->record().componentX);
}

void BitmapFilterObject::setComponentX(BitmapFilterObject* self, uint32_t value, MethodEnv*)
{
    // No range check is made here; a value above 2147483647 is stored as a negative number and
    // getComponentX turns it back into the same unsigned value.
    self->record().componentX = int32_t(value);
    // Both component setters clear scanned; the scale, point and mode setters leave it as it is.
    self->record().scanned = false;
}

uint32_t BitmapFilterObject::getComponentY(BitmapFilterObject* self, MethodEnv*)
{
    return uint32_t(self->record().componentY);
}

void BitmapFilterObject::setComponentY(BitmapFilterObject* self, uint32_t value, MethodEnv*)
{
    self->record().componentY = int32_t(value);
    self->record().scanned = false;
}

double BitmapFilterObject::getScaleX(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().scaleX;
}

void BitmapFilterObject::setScaleX(BitmapFilterObject* self, double value, MethodEnv*)
{
    self->record().scaleX = clampedScale(value);
}

double BitmapFilterObject::getScaleY(BitmapFilterObject* self, MethodEnv*)
{
    return self->record().scaleY;
}

void BitmapFilterObject::setScaleY(BitmapFilterObject* self, double value, MethodEnv*)
{
    self->record().scaleY = clampedScale(value);
}

namespace {

// One table serves both directions: getMode looks up by number and setMode by name.
struct ModeName {
    int32_t mode;
    const char* name;
};
// In the order the setter compares them.
constexpr ModeName kModeNames[] = {{FilterRecord::kClamp, "clamp"},
                                   {FilterRecord::kColor, "color"},
                                   {FilterRecord::kIgnore, "ignore"},
                                   {FilterRecord::kWrap, "wrap"}};

} // namespace

String* BitmapFilterObject::getMode(BitmapFilterObject* self, MethodEnv* env)
{
    for (const ModeName& entry : kModeNames)
        if (entry.mode == self->record().mode)
            return env->core()->internCString(entry.name);
    // Reached when the stored mode has no row in the table.
    return env->core()->internCString("wrap");
}

void BitmapFilterObject::setMode(BitmapFilterObject* self, String* value, MethodEnv* env)
{
    requireArgument(value, "mode", env);
    razuvez::VmCore* core = env->core();
    String* name = core->internStringObject(value);
    for (const ModeName& entry : kModeNames) {
        // Both strings are interned, so this pointer comparison is an exact, case-sensitive match:
        // "Wrap" is not accepted.
        if (name == core->internCString(entry.name)) {
            self->record().mode = entry.mode;
            return;
        }
    }
    // No name matched, and the record has not been touched, so the earlier mode stays in force.
    env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "mode");
}

} // namespace coreplayer::api
