// Accessor properties, watches, native properties, array-like length and
// elements, clip-event masks, typed setters and the class name of
// ScriptObject.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/ScriptClassNames.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptNameTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/SharedObjectChangeListener.h"
#include "player/core/legacy/VariableIndex.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerNames.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {
// The player's fixed name "arguments" (PlayerNames).
constexpr int32_t kArgumentsName = 19;
}

// A value that is not an object counts as not callable, so addProperty and watch turn it down
// before they touch a record or an entry.
bool ScriptObject::isCallableValue(ScriptAtom value)
{
    ScriptObject* object = value.asObject();
    return object && object->isFunction();
}

// An accessor lives in two places: the variable's record carries kHasAccessor, and the entry of
// the same name holds the getter and setter. The arguments are checked first, so a refused call
// returns 0 with nothing changed.
int32_t ScriptObject::addProperty(ScriptAtom name, ScriptAtom getter, ScriptAtom setter, uint32_t flags)
{
    // A missing setter comes as null or undefined.
    if (!name.isNonEmptyName() || !isCallableValue(getter) || !(setter.isEmpty() || isCallableValue(setter)))
        return 0;
    name = name.seen();
    ScriptVariable* record = findVariableByMovie(name);
    if (!record) {
        // kNoInheritedAccessor makes setVariable create the record on this object. Without it, an
        // accessor of the same name on a prototype would take the set and no record would be made
        // here.
        record = setVariable(name, ScriptAtom::undefined(), ScriptVariable::kNoInheritedAccessor);
        if (!record || !isAlive())
            return 0;
    }
    record->setFlags(*this, flags | ScriptVariable::kHasAccessor);
    PropertyEntry* entry = ensurePropertyEntry(name);
    entry->getter.assign(getter.seen());
    // Null and undefined are both stored as undefined. runSetter then finds no setter object and
    // calls nothing.
    entry->setter.assign(setter.isEmpty() ? ScriptAtom::undefined() : setter.seen());
    // findInheritedAccessor skips a prototype without this flag, so objects that inherit from this
    // one would miss the accessor if it were not set.
    m_flags |= kHasAccessors;
    return 1;
}

// The watch shares its entry with an accessor of the same name and leaves the getter and setter
// alone. A second watch on the name replaces the callback and its data.
int32_t ScriptObject::watch(ScriptAtom name, ScriptAtom callback, ScriptAtom userData)
{
    if (!name.isNonEmptyName() || !isCallableValue(callback))
        return 0;
    name = name.seen();
    PropertyEntry* entry = ensurePropertyEntry(name);
    entry->watchCallback.assign(callback.seen());
    entry->watchData.assign(userData.seen());
    // The variable need not exist yet. When setVariable creates it later, it finds this entry and
    // sets the flag on the new record itself.
    if (ScriptVariable* record = findVariableByMovie(name))
        record->setFlags(*this, ScriptVariable::kHasAccessor);
    return 1;
}

int32_t ScriptObject::unwatch(ScriptAtom name)
{
    // An object without a record of its own reads the shared empty one here, whose table is null,
    // so the removal at the end works on a record this object owns.
    if (!aux().propertyTable || !name.isNonEmptyName())
        return 0;
    name = name.seen();
    PropertyEntry* entry = findPropertyEntry(name);
    // An entry with a getter also serves an accessor, and removing it would take the accessor
    // along, so the call returns 0 and leaves the entry whole.
    if (!entry || !entry->getter.isUndefined())
        return 0;
    // Flag and entry must go together: setVariable aborts the player when it meets a flagged
    // record that has no entry.
    if (ScriptVariable* record = findVariableByMovie(name))
        record->clearFlags(ScriptVariable::kHasAccessor);
    aux().propertyTable->remove(*m_player, name.asText(), namesCaseSensitive());
    return 1;
}

// Getter and setter are two function objects with the same handler. Their native data is the index
// itself cast to a pointer, not an address, so it must not be dereferenced or freed.
int32_t ScriptObject::addNativeProperty(ScriptAtom name, NativeDispatcher handler, uint32_t getterIndex,
                                        uint32_t setterIndex, uint32_t flags)
{
    if (!m_player)
        return 0;
    ScriptObject* getter = ScriptObject::create(*m_player, 0);
    ScriptObject* setter = ScriptObject::create(*m_player, 0);
    getter->setCallHandler(handler);
    getter->setNativeData(reinterpret_cast<void*>(uintptr_t(getterIndex)));
    setter->setCallHandler(handler);
    setter->setNativeData(reinterpret_cast<void*>(uintptr_t(setterIndex)));
    return addProperty(name, ScriptAtom::fromObject(getter), ScriptAtom::fromObject(setter), flags);
}

// The names come as one block of zero-terminated strings, ended by an empty one. They go on the
// prototype, so objects that share it share the properties, and the flag on the prototype keeps a
// second call from adding them again.
int32_t ScriptObject::installNativeProperties(const char* names, NativeDispatcher handler, uint32_t firstIndex)
{
    ScriptObject* prototype = m_proto;
    if (!prototype || (prototype->m_flags & kNativeAccessorsInstalled))
        return 0;
    // Each name takes two indexes, the getter's and then the setter's. With firstIndex 100 the
    // first name gets 100 and 101, the second 102 and 103.
    uint32_t index = firstIndex;
    for (const char* name = names; *name; name += std::strlen(name) + 1, index += 2)
        prototype->addNativeProperty(m_player->internAtom(name), handler, index, index + 1, 0);
    prototype->m_flags |= kNativeAccessorsInstalled;
    return 1;
}

int32_t ScriptObject::addArgumentsProperty()
{
    const ScriptAtom name = m_player->names().nameAtom(kArgumentsName);
    // The plain variable is made first, so addProperty later finds a record to flag. If the state
    // has no accessor for it, the undefined variable stays and the result is 0.
    if (!setVariable(name, ScriptAtom::undefined(), 0))
        return 0;
    LegacyPlayerState::ArgumentsAccessor accessor = state().argumentsAccessor();
    return accessor ? addNativeProperty(name, accessor, 0, 1, 0) : 0;
}

// ---- Length and elements ---------------------------------------------------------

int32_t ScriptObject::lengthOf()
{
    ScriptVariable* record = getVariableByName("length");
    if (!record)
        return 0;
    const ScriptAtom value = record->value.seen();
    // An integer is returned as it is; other values go through toNumber, and NaN or an infinity
    // gives 0.
    if (value.kind() == ScriptAtom::kInteger)
        return value.asInt();
    const double x = value.toNumber(*m_player);
    if (!std::isfinite(x))
        return 0;
    // The number wraps modulo 2^32 instead of being clamped: 4294967298 gives 2 and 4294967295
    // gives -1. The step through int64_t is needed because casting a double outside the int32_t
    // range directly is undefined.
    return int32_t(int64_t(std::trunc(std::fmod(x, 4294967296.0))));
}

int32_t ScriptObject::getLength()
{
    // The object is checked after the read, so one that was torn down meanwhile reports 0 and not
    // a stale length.
    const int32_t length = lengthOf();
    return isAlive() ? length : 0;
}

// Writes through storeValue, not setVariable, because setVariable calls this method for arrays and
// would come back here. The result can be null: when there is no length and create is false, or
// when the record is gone by the end.
ScriptVariable* ScriptObject::setLength(int32_t length, bool create)
{
    const ScriptAtom name = m_player->internAtom("length");
    ScriptVariable* record = findVariableByMovie(name);
    if (!record) {
        if (!create)
            return nullptr;
        // A length made here is left out of enumeration and cannot be deleted. No elements are cut
        // on this path, since there was no old length to compare with.
        record = createRecord(name.asText(), ScriptVariable::kDontEnum | ScriptVariable::kDontDelete);
        record->value = ScriptAtom::fromInt(length, *m_player);
        return record;
    }
    const bool heard = hearsChanges();
    const ScriptAtom oldValue = record->value.seen();
    // An old length that is neither an integer nor numeric counts as 0, so no element is deleted
    // for it.
    const int32_t oldLength = oldValue.kind() == ScriptAtom::kInteger ? oldValue.asInt()
                              : oldValue.isNumeric()                   ? int32_t(oldValue.toNumber(*m_player))
                                                                       : 0;
    ScriptAtom value = ScriptAtom::fromInt(length, *m_player);
    if (PropertyEntry* entry = findPropertyEntry(name))
        callWatcher(entry, record, value, false);
    // The watch callback can change this object's variables, which may move the table or remove
    // the record, so the pointer from before the call must not be used again.
    record = findVariableByMovie(name);
    if (!record || length == oldLength)
        return record;
    // Going from 5 to 2 deletes elements 2, 3 and 4. A negative length starts the loop at 0 and
    // empties the array. Listeners hear of an element before it is deleted.
    if (m_kind == kArrayKind && length < oldLength) {
        for (int32_t i = std::max(length, 0); i < oldLength; ++i) {
            const ScriptAtom element = m_player->indexName(i);
            if (heard)
                tellChange(element);
            deleteVariable(element);
        }
    }
    if (heard)
        tellChange(name);
    // Listeners and deletions may have changed the table as well, so the record is looked up once
    // more before the store.
    record = findVariableByMovie(name);
    if (record)
        storeValue(record, ScriptAtom::fromInt(length, *m_player));
    return record;
}

// With length 3 the value goes under index 3 and the length becomes 4. For an array setVariable
// raises the length itself; other objects need the explicit call.
void ScriptObject::push(ScriptAtom value, uint32_t setFlags)
{
    const int32_t index = getLength();
    const ScriptAtom name = m_player->indexName(index);
    tellChange(name);
    setVariable(name, value, setFlags);
    if (m_kind != kArrayKind)
        setLength(index + 1, true);
}

ScriptAtom ScriptObject::pop()
{
    const int32_t length = getLength();
    if (length <= 0)
        return ScriptAtom::undefined();
    // The value is taken straight from the record, so no getter runs. A gap at the end gives
    // undefined, and an array still becomes one shorter.
    const ScriptAtom name = m_player->indexName(length - 1);
    ScriptVariable* record = findVariableByMovie(name);
    const ScriptAtom value = record ? record->value.seen() : ScriptAtom::undefined();
    // The element's reference goes with it; the caller's copy lives on the stack.
    tellChange(name);
    deleteVariable(name);
    if (m_kind == kArrayKind)
        setLength(length - 1, true);
    return value;
}

// Null means either an index outside the length or a gap inside it; callers that must tell them
// apart have to check the length themselves.
ScriptVariable* ScriptObject::getElement(int32_t index)
{
    if (index < 0 || index >= getLength())
        return nullptr;
    return findVariableByMovie(m_player->indexName(index));
}

ScriptAtom ScriptObject::getAt(int32_t index)
{
    ScriptVariable* record = getElement(index);
    return record ? record->value.seen() : ScriptAtom::undefined();
}

void ScriptObject::setAt(int32_t index, ScriptAtom value)
{
    const ScriptAtom name = m_player->indexName(index);
    // Without listeners the old element is deleted first, so its flags and accessor do not pass to
    // the new one, which gets a fresh record at the end of the table. With listeners the record
    // stays and is overwritten.
    if (hearsChanges())
        tellChange(name);
    else
        deleteVariable(name);
    setVariable(name, value, 0);
}

// The source element is left in place; shiftElements later overwrites it or cuts it off through
// setLength. A missing source is moved as undefined, so a gap becomes a real element.
void ScriptObject::moveElement(int32_t from, int32_t to)
{
    const ScriptAtom fromName = m_player->indexName(from);
    const ScriptAtom toName = m_player->indexName(to);
    ScriptVariable* source = findVariableByMovie(fromName);
    // Counted, so the value outlives the records the move clears.
    ScriptAtom value = ScriptAtom::undefined();
    value.assign(source ? source->value : ScriptAtom::undefined());
    // replaceElement writes to the slot at m_count without making room and uses the index
    // unchecked, so both are tested here. Timeline objects take the slower way because text fields
    // may be bound to their variables, and replaceElement does not tell those.
    if (m_index && m_count < m_capacity && !scriptThread()) {
        if (replaceElement(toName, value)) {
            // assign took a counted reference, so both ways out of this method have to release it.
            value.clear();
            return;
        }
    } else {
        deleteVariable(toName);
    }
    setVariable(toName, value.seen(), 0);
    value.clear();
}

// The element's record gives way to a new one at the end of the table that
// holds value (bound name and all); false when there is no such element or
// it may not be deleted.
bool ScriptObject::replaceElement(ScriptAtom name, ScriptAtom value)
{
    ScriptVariable* old = findVariableByMovie(name);
    if (!old || (old->flags() & ScriptVariable::kDontDelete))
        return false;
    // This must happen while the old record can still be found by name, since dropAccessor looks
    // it up to clear its flag.
    if (old->flags() & ScriptVariable::kHasAccessor)
        dropAccessor(name);
    ScriptVariable* records = variables();
    ScriptVariable* record = &records[m_count];
    record->value.assign(value);
    record->setName(*this, old->name());
    // The index finds the name at the old position and takes the new one.
    m_index->insert(*m_player, records, m_count);
    ++m_count;
    old->clear();
    // The old record is now a hole, so the lookup shortcut goes back to the start of the table.
    if (m_lastFound == old)
        m_lastFound = records;
    return true;
}

// A positive count moves elements up and a negative one moves them down. With length 3 and count
// 2, elements 2, 1 and 0 go to 4, 3 and 2, then 0 and 1 become undefined.
void ScriptObject::shiftElements(int32_t count)
{
    if (!accessibleNow() || count == 0)
        return;
    const int32_t length = getLength();
    if (count > 0) {
        // Moving up starts at the highest index; from the lowest, an element would be overwritten
        // before it had been moved.
        for (int32_t i = length - 1; i >= 0; --i)
            moveElement(i, i + count);
        for (int32_t i = 0; i < count; ++i)
            setAt(i, ScriptAtom::undefined());
        if (m_kind == kArrayKind)
            setLength(int32_t(std::min<int64_t>(int64_t(length) + count, INT32_MAX)), true);
        return;
    }
    for (int32_t i = 0; i < -count; ++i)
        tellChange(m_player->indexName(i));
    // Moving down runs from the lowest index for the same reason. With length 5 and count -2,
    // elements 2, 3 and 4 go to 0, 1 and 2, and setLength(3) then deletes 3 and 4.
    for (int32_t i = 0; i < length + count; ++i)
        moveElement(i - count, i);
    if (m_kind == kArrayKind)
        setLength(std::max(length + count, 0), true);
}

// ---- Clip events -------------------------------------------------------------------

uint32_t ScriptObject::clipEventMask()
{
    // A button keeps its key events; other display objects keep none of
    // the events the button or the frame deliver.
    constexpr uint32_t kNotForButtons = 0x3f | 1u << 8 | 1u << 9 | 1u << 18;
    // Bits 0 to 9 and bit 18 go for other objects, while a button keeps bits 6 and 7 of these. A
    // mask with bits 0, 6 and 18 set leaves bit 6 for a button and nothing for the others.
    constexpr uint32_t kNotForOthers = 0x3ff | 1u << 18;
    SObject* node = scriptThread() ? scriptThread()->displayNode() : nullptr;
    if (node) {
        ScriptThread* thread = node->thread();
        ScriptPlayer* movie = node->character() && node->character()->movie ? node->character()->movie
                                                                            : scriptThread()->movie();
        ScriptObject* clip = thread ? thread->clipObject() : nullptr;
        // A display object gets no events unless its movie is SWF 6 or later and its clip has a
        // security context. An object without a display node skips this test.
        if (!movie || movie->swfVersion() < 6 || !clip || !clip->securityContext())
            return 0;
    }
    uint32_t mask = m_clipEventFlags;
    int32_t steps = 0;
    for (ScriptObject* p = m_proto; p; p = p->m_proto, ++steps) {
        // A prototype chain can be a loop, so the walk is bounded. The bits gathered up to that
        // point still count.
        if (steps >= LegacyPlayerState::kMaxPrototypeSteps) {
            state().stopOverlongWalk();
            break;
        }
        mask |= p->m_clipEventFlags;
    }
    const SCharacter* character = node ? node->character() : nullptr;
    // The root, stage placeholders, sprites and objects without a character keep the full mask.
    if (!character || character->kind == SCharacter::kMovieRoot || character->kind == SCharacter::kStagePlaceholder
        || character->kind == SCharacter::kSprite)
        return mask;
    return mask & ~(character->kind == SCharacter::kButton ? kNotForButtons : kNotForOthers);
}

// ---- Typed setters -------------------------------------------------------------------

int32_t ScriptObject::setStringVariable(const char* name, const char* text)
{
    return setStringVariableAtom(m_player->internAtom(name), text);
}

// The listeners hear before the value is made: what they run cannot reach
// a value nothing holds yet.
int32_t ScriptObject::setStringVariableAtom(ScriptAtom name, const char* text)
{
    tellChange(name);
    const ScriptAtom value = ScriptAtom::fromUtf8(*m_player, text, m_player->currentSwfVersion());
    return setVariable(name, value, 0) ? 1 : 0;
}

int32_t ScriptObject::setNumberVariable(const char* name, double value)
{
    // Listeners are told before setVariable decides, so they also hear of a set that is then
    // refused, for example on a read-only variable. The result is 0 in that case.
    const ScriptAtom interned = m_player->internAtom(name);
    tellChange(interned);
    return setVariable(interned, ScriptAtom::fromDouble(*m_player, value), 0) ? 1 : 0;
}

int32_t ScriptObject::setBoolVariable(const char* name, bool value)
{
    const ScriptAtom interned = m_player->internAtom(name);
    tellChange(interned);
    return setVariable(interned, ScriptAtom::fromBool(value), 0) ? 1 : 0;
}

// ---- Shared-object data ----------------------------------------------------------------

std::vector<SharedObjectChangeListener*>& ScriptObject::changeListenerSlot()
{
    // The caller may add to this list, so the object needs its own record here; the shared empty
    // one must not be written.
    return ensureAuxRecord().changeListeners;
}

// Nothing without listeners: the shared object that watches its data joins
// the list when it takes the data.
void ScriptObject::tellChange(ScriptAtom name)
{
    if (aux().changeListeners.empty())
        return;
    // A copy: a listener may take itself off while it is told.
    const std::vector<SharedObjectChangeListener*> listeners = aux().changeListeners;
    for (SharedObjectChangeListener* listener : listeners)
        listener->variableChanging(*this, name);
}

// ---- The class name ----------------------------------------------------------------

ScriptAtom ScriptObject::typeName()
{
    // The name is looked up once and kept. While the lookup gives undefined, the next call tries
    // again.
    if (m_typeName.isUndefined())
        m_typeName.assign(ScriptClassNames::classNameOf(*m_player, this));
    return m_typeName;
}

} // namespace coreplayer
