#include "player/core/player/PlayerNames.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "host/codepage/CodePage.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/core/util/AsciiCase.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/TextEncodings.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/UnicodeCase.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

namespace {

constexpr uint32_t kInternCapacity = 1024;
constexpr int32_t kIndexNameCapacity = 100;
constexpr uint32_t kInternCapacityLimit = 0x1fffffff;
constexpr int32_t kLargestCachedIndex = 999999;
constexpr uintptr_t kDeletedWord = 1;
constexpr size_t kStackBytes = 255;
constexpr uint32_t kFirstProbeStep = 7;

const char* const kNameTexts[PlayerNames::kNameAtomCount] = {
    "",          "null",       "undefined", "boolean",  "string",       "object",      "movieclip",
    "function",  "number",     "false",     "true",     "callee",       "caller",      "prototype",
    "this",      "super",      "Object",    "constructor", "__proto__", "arguments",   "__constructor__",
    "Function",  "__resolve",  "length",    "scroll",   "$version",     "_global",     "_parent",
    "hitArea",   "_root",      "maxscroll", "_listeners", "deleteStream", "closeStream",
};

const char* const kEventHandlerTexts[PlayerNames::kEventHandlerCount] = {
    "onLoad",      "onEnterFrame", "onUnload",     "onMouseMove",   "onMouseDown", "onMouseUp",  "onKeyDown",
    "onKeyUp",     "onData",       "onInitialize", "onPress",       "onRelease",   "onReleaseOutside",
    "onRollOver",  "onRollOut",    "onDragOver",   "onDragOut",     "",            "onConstruct", "onChanged",
    "onScroller",  "onLoadStart",  "onLoadComplete", "onLoadError", "onLoadProgress", "onLoadInit",
};

const char* const kPropertyTexts[PlayerNames::kPropertyNameCount] = {
    "_x",      "_y",           "_xscale", "_yscale",     "_currentframe", "_totalframes", "_alpha",   "_visible",
    "_width",  "_height",      "_rotation", "_target",   "_framesloaded", "_name",        "_droptarget", "_url",
    "_highquality", "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse",
};

char16_t foldedUnit(char16_t unit, bool ignoreCase)
{
    if (!ignoreCase)
        return unit;
    return unit < 128 ? char16_t(toLowerAsciiByte(uint8_t(unit))) : razuvez::UnicodeCase::toLower(unit);
}

// The names' hash: each unit XORed with the running value shifted left by 4
// and arithmetically right by 28. Names that compare without case hash
// their lower-case form, and the bits are mixed before masking: the plain
// value keeps only the last few units in its low bits, which piles up names
// such as "instance1234" in one probe chain.
uint32_t hashName(const char16_t* units, uint32_t length, bool ignoreCase)
{
    int32_t h = 0;
    for (uint32_t i = 0; i < length; ++i)
        h = int32_t(foldedUnit(units[i], ignoreCase)) ^ int32_t(uint32_t(h) << 4) ^ (h >> 28);
    uint32_t x = uint32_t(h);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

StringRep16* recordOf(uintptr_t word)
{
    return reinterpret_cast<StringRep16*>(word & ~uintptr_t(7));
}

bool textEquals(StringRep16* body, const char16_t* units, uint32_t length, bool ignoreCase)
{
    if (body->length() != length)
        return false;
    const char16_t* mine = body->chars();
    for (uint32_t i = 0; i < length; ++i) {
        if (foldedUnit(mine[i], ignoreCase) != foldedUnit(units[i], ignoreCase))
            return false;
    }
    return true;
}

// The value of a text that is a decimal integer of 32 bits.
bool decimalValue(const char16_t* units, uint32_t length, int32_t& value)
{
    uint32_t i = units[0] == '-' ? 1 : 0;
    if (i == length || length - i > 10)
        return false;
    int64_t magnitude = 0;
    for (; i < length; ++i) {
        if (units[i] < '0' || units[i] > '9')
            return false;
        magnitude = magnitude * 10 + (units[i] - '0');
    }
    const int64_t signedValue = units[0] == '-' ? -magnitude : magnitude;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = int32_t(signedValue);
    return true;
}

bool isMarked(const void* object)
{
    return *TVgc::GC::bitsOf(object) & TVgc::ObjectBits::Mark;
}

struct FreeWithSystem {
    void operator()(void* block) const { TVgc::systemFree(block); }
};

} // namespace

PlayerNames::PlayerNames(CorePlayer& player) : m_player(player)
{
    for (ScriptAtom& atom : m_nameAtoms)
        atom = ScriptAtom::undefined();
    for (ScriptAtom& atom : m_booleanNames)
        atom = ScriptAtom::undefined();
    for (ScriptAtom& atom : m_eventHandlerNames)
        atom = ScriptAtom::undefined();
    for (ScriptAtom& atom : m_propertyNames)
        atom = ScriptAtom::undefined();
}

PlayerNames::~PlayerNames()
{
    release();
}

void PlayerNames::release()
{
    TVgc::systemFreeNonNull(std::exchange(m_indexNames, nullptr));
    TVgc::systemFreeNonNull(std::exchange(m_internTable, nullptr));
    m_indexNameCapacity = 0;
    m_internCapacity = 0;
}

bool PlayerNames::namesIgnoreCase() const
{
    return m_player.swfVersion() < 6;
}

void PlayerNames::create()
{
    m_emptyString = StringRep16::create(m_player.gc(), u"", 0, false);
    m_indexNames = static_cast<StringRep16**>(TVgc::systemAlloc(kIndexNameCapacity * sizeof(StringRep16*), TVgc::kSystemAllocZero));
    m_indexNameCapacity = kIndexNameCapacity;
    m_internTable = static_cast<uintptr_t*>(TVgc::systemAlloc(kInternCapacity * sizeof(uintptr_t), TVgc::kSystemAllocZero));
    m_internCapacity = kInternCapacity;
    fillNameAtoms();
}

void PlayerNames::fillNameAtoms()
{
    m_nameAtoms[kEmptyName] = ScriptAtom::fromName(m_emptyString);
    for (int32_t i = 1; i < kNameAtomCount; ++i)
        m_nameAtoms[i] = internAtom(kNameTexts[i]);
    m_booleanNames[0] = m_nameAtoms[9];
    m_booleanNames[1] = m_nameAtoms[10];
    for (int32_t i = 0; i < kEventHandlerCount; ++i)
        m_eventHandlerNames[i] = internAtom(kEventHandlerTexts[i]);
    for (int32_t i = 0; i < kPropertyNameCount; ++i)
        m_propertyNames[i] = internAtom(kPropertyTexts[i]);
}

void PlayerNames::growInternTableIfFull()
{
    const uint64_t capacity = m_internCapacity;
    if (4 * capacity >= 5 * (uint64_t(m_internCount) + m_internDeleted) + 5)
        return;
    rebuildInternTable(capacity < 2 * uint64_t(m_internCount) ? uint32_t(capacity * 2) : uint32_t(capacity));
}

void PlayerNames::rebuildInternTable(uint32_t capacity)
{
    if (capacity > kInternCapacityLimit)
        TVgc::GCHeap::failTooLarge();
    uintptr_t* old = m_internTable;
    const uint32_t oldCapacity = m_internCapacity;
    m_internTable = static_cast<uintptr_t*>(TVgc::systemAlloc(size_t(capacity) * sizeof(uintptr_t), TVgc::kSystemAllocZero));
    m_internCapacity = capacity;
    m_internDeleted = 0;
    const uint32_t mask = capacity - 1;
    for (uint32_t i = 0; i < oldCapacity; ++i) {
        if (old[i] <= 7)
            continue;
        StringRep16* body = recordOf(old[i]);
        uint32_t index = hashName(body->chars(), body->length(), body->isCaseInsensitive()) & mask & 0x7fffffff;
        for (uint32_t step = kFirstProbeStep; m_internTable[index]; ++step)
            index = (index + step) & mask;
        m_internTable[index] = old[i];
    }
    TVgc::systemFree(old);
}

uint32_t PlayerNames::findSlot(const char16_t* units, uint32_t length, bool ignoreCase)
{
    growInternTableIfFull();
    const uint32_t mask = m_internCapacity - 1;
    const uintptr_t firstBits = units[0] & 7;
    uint32_t index = hashName(units, length, ignoreCase) & mask & 0x7fffffff;
    int64_t firstDeleted = -1;
    for (uint32_t step = kFirstProbeStep;; ++step) {
        const uintptr_t word = m_internTable[index];
        if (word == 0)
            return firstDeleted >= 0 ? uint32_t(firstDeleted) : index;
        if (word == kDeletedWord) {
            if (firstDeleted < 0)
                firstDeleted = index;
        } else if ((word & 7) == firstBits && textEquals(recordOf(word), units, length, ignoreCase)) {
            return index;
        }
        index = (index + step) & mask;
    }
}

void PlayerNames::insertAt(uint32_t slot, StringRep16* body)
{
    if (m_internTable[slot] == kDeletedWord)
        --m_internDeleted;
    const char16_t* units = body->chars();
    m_internTable[slot] = reinterpret_cast<uintptr_t>(body) | (units[0] & 7);
    ++m_internCount;
    int32_t value = 0;
    if (decimalValue(units, body->length(), value))
        body->setIntValue(value);
    body->markInterned();
}

ScriptAtom PlayerNames::internUnits(const char16_t* units, uint32_t length)
{
    if (length == 0)
        return m_nameAtoms[kEmptyName];
    const bool ignoreCase = namesIgnoreCase();
    const uint32_t slot = findSlot(units, length, ignoreCase);
    if (m_internTable[slot] > kDeletedWord)
        return ScriptAtom::fromName(recordOf(m_internTable[slot]));
    StringRep16* body = StringRep16::create(m_player.gc(), units, length, false);
    body->setCaseInsensitive(ignoreCase);
    insertAt(slot, body);
    return ScriptAtom::fromName(body);
}

StringRep16* PlayerNames::internRep16Body(StringRep16* body)
{
    if (body->isEmpty())
        return m_emptyString;
    const bool ignoreCase = namesIgnoreCase();
    const uint32_t slot = findSlot(body->chars(), body->length(), ignoreCase);
    if (m_internTable[slot] > kDeletedWord)
        return recordOf(m_internTable[slot]);
    body->setCaseInsensitive(ignoreCase);
    insertAt(slot, body);
    return body;
}

ScriptAtom PlayerNames::internRep16(StringRep16* body)
{
    return ScriptAtom::fromName(internRep16Body(body));
}

ScriptAtom PlayerNames::internName16(const char16_t* units)
{
    return internUnits(units, uint32_t(utf16Length(units)));
}

ScriptAtom PlayerNames::internAtom(const char* text)
{
    if (!text || !*text)
        return m_nameAtoms[kEmptyName];
    std::string converted;
    if (namesIgnoreCase()) {
        converted = host::codePageToUtf8(text, kEncodingSystem, false);
        text = converted.c_str();
    }
    const size_t length = std::strlen(text);
    if (length >= size_t(INT32_MAX))
        TVgc::GCHeap::failTooLarge();
    char16_t stackBuffer[kStackBytes + 1];
    std::unique_ptr<char16_t, FreeWithSystem> heapBuffer;
    char16_t* buffer = stackBuffer;
    if (length > kStackBytes) {
        heapBuffer.reset(static_cast<char16_t*>(TVgc::systemAlloc((length + 1) * sizeof(char16_t), 0)));
        buffer = heapBuffer.get();
    }
    const int32_t count = decodeUtf8Strict(reinterpret_cast<const uint8_t*>(text), int32_t(length), buffer);
    return internUnits(buffer, uint32_t(count));
}

ScriptAtom PlayerNames::internString(razuvez::String* s)
{
    if (!s || s->length() == 0)
        return m_nameAtoms[kEmptyName];
    razuvez::StringUtf16View view(s);
    return internUnits(view.c_str(), uint32_t(view.length()));
}

ScriptAtom PlayerNames::internDecimal(int64_t n)
{
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
    return internAtom(text);
}

ScriptAtom PlayerNames::indexName(int32_t n)
{
    if (n < 0)
        return internDecimal(n);
    if (n >= m_indexNameCapacity) {
        const int64_t grown = int64_t(m_indexNameCapacity) * 5 / 4;
        if (n > kLargestCachedIndex || n >= grown)
            return internDecimal(n);
        if (grown > int64_t(INT32_MAX) / int64_t(sizeof(StringRep16*)))
            TVgc::GCHeap::failTooLarge();
        auto** cache = static_cast<StringRep16**>(TVgc::systemAlloc(size_t(grown) * sizeof(StringRep16*), TVgc::kSystemAllocZero));
        std::memcpy(cache, m_indexNames, size_t(m_indexNameCapacity) * sizeof(StringRep16*));
        TVgc::systemFree(m_indexNames);
        m_indexNames = cache;
        m_indexNameCapacity = int32_t(grown);
    }
    if (m_indexNames[n])
        return ScriptAtom::fromName(m_indexNames[n]);
    const ScriptAtom name = internDecimal(n);
    m_indexNames[n] = name.asText();
    return name;
}

ScriptAtom PlayerNames::numberName(double x)
{
    char text[kNumberText15Size];
    return internAtom(formatNumber15(x, text));
}

ScriptAtom PlayerNames::numberAtom(double x)
{
    if (x >= INT32_MIN && x <= INT32_MAX && x == double(int32_t(x))) {
        const int32_t n = int32_t(x);
        if (int32_t(uint32_t(n) << 3) >> 3 == n)
            return ScriptAtom::fromInt(n);
    }
    auto* cell = static_cast<double*>(m_player.gc()->allocate(sizeof(double), 0));
    *cell = x;
    return ScriptAtom::fromBoxedDouble(cell);
}

ScriptAtom PlayerNames::nameAtomOf(ScriptAtom value)
{
    switch (value.kind()) {
    case ScriptAtom::kInteger:
        return indexName(value.asInt());
    case ScriptAtom::kBoxedDouble:
        return numberName(value.asBoxedDouble());
    case ScriptAtom::kName:
        return value;
    case ScriptAtom::kString:
        return internRep16(value.asText());
    case ScriptAtom::kConstant:
        break;
    default:
        TVgc::logMessage("Parameters of type Object are no longer coerced into the required type - String.\n");
        return m_nameAtoms[kEmptyName];
    }
    switch (value.bits) {
    case ScriptAtom::kNull:
        return m_nameAtoms[kNullName];
    case ScriptAtom::kFalse:
        return m_booleanNames[0];
    case ScriptAtom::kTrue:
        return m_booleanNames[1];
    default:
        return m_player.rootMovie() && m_player.rootMovie()->namesUndefinedAsText() ? m_nameAtoms[kUndefinedName] : m_nameAtoms[kEmptyName];
    }
}

uint32_t PlayerNames::eventHandlerIndex(ScriptAtom name) const
{
    if (name.kind() != ScriptAtom::kName)
        return kNoEventHandler;
    for (int32_t i = 0; i < kEventHandlerCount; ++i) {
        if (StringRep16::compare(name.asText(), m_eventHandlerNames[i].asText()) == 0)
            return uint32_t(i);
    }
    return kNoEventHandler;
}

const char* PlayerNames::propertyText(int32_t number) { return kPropertyTexts[number]; }

int32_t PlayerNames::propertyNumber(ScriptAtom name) const
{
    for (int32_t i = 0; i < kPropertyNameCount; ++i) {
        if (m_propertyNames[i] == name)
            return i + 1;
    }
    return 0;
}

void PlayerNames::sweep()
{
    for (uint32_t i = 0; i < m_internCapacity; ++i) {
        if (m_internTable[i] <= kDeletedWord || isMarked(recordOf(m_internTable[i])))
            continue;
        m_internTable[i] = kDeletedWord;
        ++m_internDeleted;
        --m_internCount;
    }
    for (int32_t n = 0; n < m_indexNameCapacity; ++n) {
        if (m_indexNames[n] && !isMarked(m_indexNames[n]))
            m_indexNames[n] = nullptr;
    }
}

} // namespace coreplayer
