/*
 * Turns a native class id into the dispatcher that runs its methods, and builds the function
 * objects script gets for a class id and method index. The fixed rows serve all players, a
 * parallel array holds dispatchers installed later, and a player's cache remembers the row of an
 * id. A script call enters at asNativeDispatcher, finds its row and dispatcher, and gets a
 * function that carries both dispatcher and index. The dispatcher is read once, when the function
 * is made, so an install has to come before the functions that should use it.
 */
#include "player/core/legacy/NativeClassIdTable.h"

#include <atomic>
#include <cmath>

#include "player/core/legacy/CapabilitiesQuery.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NumberNatives.h"
#include "player/core/legacy/ObjectNatives.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/array/ArrayNatives.h"
#include "player/core/legacy/date/DateNatives.h"
#include "player/core/legacy/display/OlderBitmapDataNatives.h"
#include "player/core/legacy/display/OlderButtonNatives.h"
#include "player/core/legacy/display/OlderColorNatives.h"
#include "player/core/legacy/display/OlderImeNatives.h"
#include "player/core/legacy/display/OlderMovieClipNatives.h"
#include "player/core/legacy/display/OlderVideoNatives.h"
#include "player/core/legacy/filters/OlderFilterNatives.h"
#include "player/core/legacy/globals/ConversionNatives.h"
#include "player/core/legacy/globals/ExternalInterfaceNatives.h"
#include "player/core/legacy/globals/GlobalFunctionNatives.h"
#include "player/core/legacy/globals/HostPageProbe.h"
#include "player/core/legacy/globals/MathNatives.h"
#include "player/core/legacy/globals/MouseNatives.h"
#include "player/core/legacy/globals/NativeInstaller.h"
#include "player/core/legacy/globals/PropertyFlagSetter.h"
#include "player/core/legacy/globals/StringCaseNatives.h"
#include "player/core/legacy/input/KeyNatives.h"
#include "player/core/legacy/string/StringNatives.h"
#include "player/core/legacy/text/TextSnapshotNatives.h"
#include "player/core/legacy/xml/XMLNatives.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/HashTable.h"

namespace coreplayer {

namespace {

// The dispatcher of classes whose methods other parts of the player bring:
// every call leaves the result undefined.
void awaitsItsClass(NativeCallInfo*) {}

// Class 2107 has no class; its methods do nothing.
void doesNothing(NativeCallInfo*) {}

// One dispatcher serves both text renderer ids (2150 and 2151); its class
// comes with the text engine's settings, and until then it answers nothing.
void textRendererDispatcher(NativeCallInfo*) {}

// A row's position is its identity: the player caches and g_installed use it as index. The ids are
// unsorted, so scan goes from the front and the first match wins. awaitsItsClass is also a marker:
// its rows accept a dispatcher later, while 2107, whose doesNothing is just as empty, refuses one.
// kRowCount must match the list; a larger count would leave rows with id 0 and a null dispatcher.
constexpr NativeClassIdEntry kRows[NativeClassIdTable::kRowCount] = {
    {101, 0, ObjectNatives::dispatch}, {105, 0, OlderButtonNatives::dispatch},  {667, 0, OlderVideoNatives::dispatch},
    {104, 0, awaitsItsClass},          {113, 0, awaitsItsClass},  {110, 0, awaitsItsClass},
    {106, 0, NumberNatives::dispatchNumber},          {107, 0, NumberNatives::dispatchBoolean},  {250, 0, awaitsItsClass},
    {251, 0, StringNatives::dispatch},          {252, 0, ArrayNatives::dispatch},  {253, 0, XMLNatives::dispatch},
    {1999, 0, awaitsItsClass},         {2100, 0, awaitsItsClass}, {2101, 0, awaitsItsClass},
    {2108, 0, awaitsItsClass},         {2102, 0, awaitsItsClass}, {2104, 0, awaitsItsClass},
    {2106, 0, awaitsItsClass},         {2107, 0, doesNothing},    {2150, 0, textRendererDispatcher},
    {2151, 0, textRendererDispatcher}, {2200, 0, awaitsItsClass}, {2204, 0, awaitsItsClass},
    {2205, 0, awaitsItsClass},         {13, 0, OlderImeNatives::dispatch},   {12, 0, awaitsItsClass},
    {666, 0, awaitsItsClass},          {901, 0, awaitsItsClass},  {1100, 0, OlderBitmapDataNatives::dispatch},
    {1101, 0, OlderFilterNatives::dispatchDropShadow}, {1102, 0, OlderFilterNatives::dispatchBlur},
    {1103, 0, OlderFilterNatives::dispatchGlow},
    {1105, 0, OlderColorNatives::dispatchColorTransform}, {1106, 0, OlderColorNatives::dispatchTransform},
    {1107, 0, OlderFilterNatives::dispatchBevel},
    {1108, 0, OlderFilterNatives::dispatchGradient}, {1109, 0, OlderFilterNatives::dispatchConvolution},
    {1110, 0, OlderFilterNatives::dispatchColorMatrix}, {1111, 0, OlderFilterNatives::dispatchDisplacementMap},
    {1112, 0, OlderFilterNatives::dispatchBitmapFilter}, {2401, 0, awaitsItsClass},
    {2198, 0, HostPageProbe::dispatch},         {100, 0, GlobalFunctionNatives::dispatch},  {1021, 0, awaitsItsClass},
    {1066, 0, awaitsItsClass},         {1067, 0, TextSnapshotNatives::dispatch}, {103, 0, DateNatives::dispatch},
    {200, 0, MathNatives::dispatch},          {102, 0, StringCaseNatives::dispatch},  {2, 0, awaitsItsClass},
    {3, 0, ConversionNatives::dispatch}, {1, 0, PropertyFlagSetter::dispatch}, {4, 0, NativeInstaller::dispatch},
    {9, 0, awaitsItsClass},            {700, 0, OlderColorNatives::dispatchClipColor},  {800, 0, KeyNatives::dispatch},
    {900, 0, OlderMovieClipNatives::dispatch},          {5, 0, MouseNatives::dispatch},    {11, 0, CapabilitiesQuery::dispatch},
    {500, 0, awaitsItsClass},          {300, 0, awaitsItsClass},  {301, 0, awaitsItsClass},
    {400, 0, awaitsItsClass},          {600, 0, awaitsItsClass},  {112, 0, awaitsItsClass},
    {14, 0, ExternalInterfaceNatives::dispatch}, {15, 0, awaitsItsClass},
};

// Cached for an unknown id. Row 0 is stored as a null pointer, so a miss needs a value of its own
// that reads back negative.
constexpr intptr_t kNoRow = -1;
constexpr uint32_t kDontEnumDontDelete = 3;

std::atomic<int32_t> g_scans{0};
// Parallel to kRows by index; null, the state at start, means the row's own dispatcher applies.
std::atomic<NativeDispatcher> g_installed[NativeClassIdTable::kRowCount];

} // namespace

// The index is not checked and has to be 0 to kRowCount - 1, so a -1 from scan or rowOf must be
// sorted out before.
const NativeClassIdEntry& NativeClassIdTable::row(int32_t index)
{
    return kRows[index];
}

NativeDispatcher NativeClassIdTable::dispatcherOf(int32_t index)
{
    // Acquire pairs with the release store in installDispatcher: a thread that sees the new
    // pointer also sees what the installer wrote before it. One load serves both the test and the
    // answer.
    const NativeDispatcher installed = g_installed[index].load(std::memory_order_acquire);
    return installed ? installed : kRows[index].dispatcher;
}

bool NativeClassIdTable::installDispatcher(uint32_t classId, NativeDispatcher dispatcher)
{
    const int32_t index = scan(classId);
    // The test looks at the fixed row and not at g_installed, so a row filled once can be filled
    // again or emptied with null.
    if (index < 0 || kRows[index].dispatcher != awaitsItsClass)
        return false;
    g_installed[index].store(dispatcher, std::memory_order_release);
    return true;
}

int32_t NativeClassIdTable::scan(uint32_t classId)
{
    g_scans.fetch_add(1, std::memory_order_relaxed);
    for (int32_t i = 0; i < kRowCount; ++i)
        if (kRows[i].classId == classId)
            return i;
    return -1;
}

int32_t NativeClassIdTable::scanCount()
{
    return g_scans.load(std::memory_order_relaxed);
}

int32_t NativeClassIdTable::rowOf(CorePlayer& player, uint32_t classId)
{
    HashTable* cache = player.registries().nativeClassRowCache;
    // Shifted by one so that id 0 does not become a null key; id 106 has key 107.
    const void* key = reinterpret_cast<const void*>(uintptr_t(classId) + 1);
    void* cached = nullptr;
    // The cached pointer is the row number itself, so a null one is a hit on row 0; only the
    // return value of lookup tells a hit from a miss. A player without a cache scans on each call.
    if (cache && cache->lookup(key, &cached))
        return int32_t(reinterpret_cast<intptr_t>(cached));
    const int32_t index = scan(classId);
    if (cache)
        cache->insert(key, reinterpret_cast<void*>(index < 0 ? kNoRow : intptr_t(index)));
    return index;
}

void NativeClassIdTable::newNativeFunction(CorePlayer& player, uint32_t classId, uint32_t methodIndex,
                                           bool withPrototype, ScriptAtom& result)
{
    const int32_t index = rowOf(player, classId);
    if (index < 0)
        return;
    // The caller's slot holds the function uncounted, as a stack cell would.
    result = ScriptAtom::newObject(player);
    ScriptObject* function = result.asObject();
    if (!function)
        return;
    function->setCallHandler(dispatcherOf(index));
    // The index is stored as the pointer's value with no memory behind it, so no destructor is
    // set.
    function->setNativeData(reinterpret_cast<void*>(uintptr_t(methodIndex)));
    linkFunction(player, function, withPrototype);
}

void NativeClassIdTable::linkFunction(CorePlayer& player, ScriptObject* function, bool withPrototype)
{
    // Without a global object the function still gets its prototype, but neither is linked to a
    // global class.
    LegacyPlayerState::GlobalLookup lookup = player.legacy().globalLookup();
    ScriptObject* global = lookup ? lookup(player) : nullptr;
    if (withPrototype) {
        ScriptAtom prototype = ScriptAtom::newObject(player);
        // Has to come before the next line: it sets the prototype's "constructor" to the global
        // Object, which the function then replaces. In the other order the prototype would name
        // Object as its constructor.
        linkToGlobalClass(player, global, prototype.asObject(), "Object", false);
        prototype.asObject()->setVariable(player.internAtom("constructor"), function->toAtom(), kDontEnumDontDelete);
        function->setVariable(player.internAtom("prototype"), prototype, kDontEnumDontDelete);
    }
    linkToGlobalClass(player, global, function, "Function", true);
}

void NativeClassIdTable::linkToGlobalClass(CorePlayer& player, ScriptObject* global, ScriptObject* object,
                                           const char* name, bool visibleFrom6)
{
    // Null is passed on from step to step, so a missing global, object or variable ends at the one
    // test below, before anything is written.
    ScriptVariable* record = global && object ? global->getVariableByName(name) : nullptr;
    ScriptObject* constructor = record ? record->value.asObject() : nullptr;
    if (!constructor || object->isFinalized())
        return;
    object->setVariable(player.internAtom("constructor"), constructor->toAtom(), kDontEnumDontDelete);
    ScriptVariable* prototype = constructor->getVariableByName("prototype");
    const uint32_t flags = kDontEnumDontDelete | (visibleFrom6 ? ScriptVariable::kVisibleFrom6 : 0);
    object->setPrototype(prototype ? prototype->value.seen() : ScriptAtom::undefined(), flags);
}

uint32_t NativeClassIdTable::toUint32(CorePlayer& player, ScriptAtom value)
{
    const double x = value.toNumber(player);
    // Negated because NaN fails every ordering test and so lands here with zero and the negatives.
    if (!(x > 0))
        return 0;
    // The limit comes before the cast, since converting a double beyond the range is undefined in
    // C++: 3.9 gives 3, 5e9 gives 0xffffffff.
    return x >= 4294967295.0 ? 0xffffffffu : uint32_t(x);
}

void NativeClassIdTable::asNativeDispatcher(NativeCallInfo* call)
{
    constexpr int32_t kArgumentCount = 2;
    // Any other number of arguments leaves the result as it came. With 251 and 3 the row is 9, and
    // the new function carries StringNatives::dispatch and index 3.
    if (call->argc != kArgumentCount)
        return;
    const uint32_t classId = toUint32(*call->player, call->args[0]);
    const uint32_t methodIndex = toUint32(*call->player, call->args[1]);
    newNativeFunction(*call->player, classId, methodIndex, call->methodIndex == 1, call->result);
}

} // namespace coreplayer
