// Setting and deleting variables, the prototype, accessor entries and
// watch callbacks of ScriptObject.

#include <cstring>

#include "player/core/legacy/LegacyBoundFields.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/ScriptNameTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/VariableIndex.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerNames.h"
#include "player/core/util/StringRep16.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

// From this version on a callback may set its own variable and be called again, until the depth
// passes kMaxCallbackDepth. Below it, a set made inside the callback skips the callback.
constexpr int32_t kFirstVersionWithCallbackDepth = 7;
// The player's fixed names (PlayerNames) the setter compares against.
constexpr int32_t kProtoName = 18;
constexpr int32_t kResolveName = 22;
constexpr int32_t kLengthName = 23;
// Lets getPrototype pass a record with none of these bits in one test, without asking for the
// version.
constexpr uint32_t kVisibilityBits = 0x7480;

// The clip events an object's bits record are the player's event handler
// names up to "onConstruct" (bit 18); bit 17 names none, and the later names
// ("onChanged" and on) set no bit.
constexpr int32_t kLastClipEventBit = 18;
constexpr int32_t kUnnamedClipEventBit = 17;

// Holds an entry's guard around a callback: its depth from SWF 7, its
// busy flag below.
class CallbackGuard {
public:
    CallbackGuard(PropertyEntry& entry, bool depthCounted) : m_entry(entry), m_depthCounted(depthCounted)
    {
        // The depth can nest. The busy flag cannot, which is why callWatcher and runSetter test it
        // before they make a guard.
        if (m_depthCounted)
            ++m_entry.depth;
        else
            m_entry.busy = 1;
    }
    ~CallbackGuard()
    {
        if (m_depthCounted)
            --m_entry.depth;
        else
            m_entry.busy = 0;
    }
    // A copy would undo the depth or the busy flag a second time.
    CallbackGuard(const CallbackGuard&) = delete;
    CallbackGuard& operator=(const CallbackGuard&) = delete;

private:
    // Not owned: the entry must outlive the guard. setVariable holds a reference to it while
    // callbacks run.
    PropertyEntry& m_entry;
    // Kept from construction so that the destructor undoes what was done, even if the current SWF
    // version differs by then.
    bool m_depthCounted;
};

// A cheap filter that spares most names the comparison with the event names. The bare word "on" is
// too short to pass.
bool startsWithOn(StringRep16* name)
{
    return name->length() > 2 && name->startsWithAscii("on");
}

// One of the player's fixed names, by the case rule.
bool isNamed(CorePlayer& player, ScriptAtom name, int32_t fixedName, bool caseSensitive)
{
    // Equal atoms are the same name. Otherwise, when case does not matter, the lower-case
    // representatives are compared by pointer, which relies on equal names sharing one
    // representative.
    const ScriptAtom other = player.names().nameAtom(fixedName);
    if (name == other)
        return true;
    return !caseSensitive && name.asText()->canonicalLower(player) == other.asText()->canonicalLower(player);
}

} // namespace

// Gives the bit number, or -1 for a name that is no recorded event. Case is ignored here whatever
// the movie's own case rule is.
int32_t ScriptObject::clipEventBit(ScriptAtom name) const
{
    StringRep16* body = name.asText();
    if (!startsWithOn(body))
        return -1;
    StringRep16* representative = body->canonicalLower(*m_player);
    for (int32_t bit = 0; bit <= kLastClipEventBit; ++bit)
        if (bit != kUnnamedClipEventBit
            && m_player->names().eventHandlerName(bit).asText()->canonicalLower(*m_player) == representative)
            return bit;
    return -1;
}

// Collects the visibility flags that would hide a variable from content of the given version.
// Version 8 gives kVisibleFrom9 and kVisibleFrom10; version 10 gives none.
uint32_t ScriptObject::versionFlagsCleared(int32_t version) const
{
    uint32_t cleared = 0;
    if (version <= 5)
        cleared |= ScriptVariable::kVisibleFrom6 | ScriptVariable::kVisibleFrom7;
    if (version <= 7)
        cleared |= ScriptVariable::kVisibleFrom8;
    if (version <= 8)
        cleared |= ScriptVariable::kVisibleFrom9;
    if (version <= 9)
        cleared |= ScriptVariable::kVisibleFrom10;
    return cleared;
}

// Afterwards there is a free slot at m_count. The records may have moved, so record pointers taken
// before the call are no longer valid.
void ScriptObject::makeRoom()
{
    if (m_count < m_capacity)
        return;
    const uint32_t live = liveCount();
    ScriptVariable* old = variables();
    const uint32_t oldCapacity = m_capacity;
    uint64_t* oldTable = m_table;
    // Deleted variables leave holes, so a full table may need no growth. With 16 slots, 12 live
    // records double the table, while 11 are packed together in place and free 5 slots. The
    // product is made in 64 bits so it cannot overflow.
    if (uint64_t(live) * 4 >= uint64_t(m_capacity) * 3)
        allocateTable(m_capacity * 2);
    ScriptVariable* records = variables();
    uint32_t next = 0;
    if (m_table == oldTable) {
        for (uint32_t i = 0; i < oldCapacity; ++i) {
            if (old[i].isHole())
                continue;
            if (i != next) {
                // The record moves together with its reference count, so the old slot is
                // overwritten without a release; clearing it the counted way would drop a
                // reference the new slot now holds.
                records[next] = records[i];
                records[i].value = ScriptAtom::undefined();
                records[i].nameWord = 0;
            }
            ++next;
        }
        // The collector may already have scanned this table, and a value that moved inside it
        // could be missed, so the table is handed back to be scanned again.
        TVgc::GC::regrayContaining(collector(), m_table);
    } else {
        for (uint32_t i = 0; i < oldCapacity; ++i)
            if (!old[i].isHole())
                records[next++] = old[i];
        // The old block's values moved with their counts; it must count none.
        std::memset(static_cast<void*>(old), 0, sizeof(ScriptVariable) * oldCapacity);
        TVgc::GC::regrayContaining(collector(), m_table);
    }
    const bool holesRemoved = next != m_count;
    m_count = next;
    m_lastFound = records;
    // The index stores positions, so it is rebuilt when records have shifted or the table is a new
    // one.
    if (m_index && (holesRemoved || m_table != oldTable)) {
        m_index->clear();
        for (uint32_t i = 0; i < m_count; ++i)
            m_index->insert(*m_player, records, i);
    }
}

// Does not look for an existing record, so the caller must have found that there is none. The
// returned pointer holds until the table next moves.
ScriptVariable* ScriptObject::createRecord(StringRep16* name, uint32_t flags)
{
    makeRoom();
    ScriptVariable* record = &variables()[m_count];
    record->value.clear();
    record->setName(*this, name);
    record->setFlags(*this, flags);
    if (m_index) {
        m_index->insert(*m_player, variables(), m_count);
    } else if (m_count > 7) {
        ++m_count;
        makeIndex(16);
        return record;
    }
    ++m_count;
    return record;
}

// Finds the nearest prototype whose entry has a getter. Plain variables and entries that are just
// watched do not stop the search. holder changes on a hit alone, so the caller's default stays
// otherwise.
ScriptVariable* ScriptObject::findInheritedAccessor(ScriptAtom name, ScriptObject*& holder)
{
    const int32_t version = m_player->currentSwfVersion();
    ScriptObject* prototype = m_proto;
    for (int32_t steps = 0; prototype; ++steps, prototype = prototype->m_proto) {
        if (steps >= LegacyPlayerState::kMaxPrototypeSteps) {
            state().stopOverlongWalk();
            return nullptr;
        }
        if (!(prototype->m_flags & kHasAccessors))
            continue;
        ScriptVariable* record = prototype->findVariableByMovie(name);
        PropertyEntry* entry = record ? prototype->findPropertyEntry(name) : nullptr;
        // Up to version 7 an accessor marked kVisibleFrom8 is passed over, and the walk goes on to
        // the next prototype.
        if (entry && !entry->getter.isUndefined()
            && (version > 7 || !(record->flags() & ScriptVariable::kVisibleFrom8))) {
            holder = prototype;
            return record;
        }
    }
    return nullptr;
}

// Returns the record that took the value, which for an inherited accessor belongs to the
// prototype, or null when the set was refused or the object died on the way. Callbacks may run
// inside, so callers must not keep older record pointers across this call.
ScriptVariable* ScriptObject::setVariable(ScriptAtom name, ScriptAtom value, uint32_t setFlags)
{
    // 1. Who may set what.
    if (!m_player || !isAlive() || !name.isNonEmptyName() || !accessibleNow())
        return nullptr;
    name = name.seen();
    const bool caseSensitive = namesCaseSensitive();
    const int32_t version = m_player->currentSwfVersion();
    // 2. Array length upkeep.
    if (m_kind == kArrayKind) {
        StringRep16* body = name.asText();
        // Writing index 7 to an array of length 3 first raises the length to 8. An index below the
        // length leaves it alone.
        if (body->hasIntValue() && body->intValue() >= 0) {
            if (body->intValue() >= lengthOf())
                setLength(body->intValue() + 1, true);
        } else if (isNamed(*m_player, name, kLengthName, caseSensitive)) {
            // Here setLength mainly cuts off surplus elements; the steps below still store the
            // value under the name as for other variables.
            setLength(value.toRoundedInt(*m_player), false);
        }
    }
    // 3 and 4. An existing record, unless read-only.
    ScriptVariable* record = caseSensitive ? findVariableExact(name) : findVariable(name, false);
    ScriptVariable* inherited = nullptr;
    // The object that owns the record and its entry: this one, or the prototype on which an
    // inherited accessor was found. Later lookups must go through it.
    ScriptObject* holder = this;
    uint32_t flags = setFlags;
    bool created = false;
    if (record) {
        // kForce is the one way past a read-only record.
        if (!(setFlags & ScriptVariable::kForce) && (record->flags() & ScriptVariable::kReadOnly))
            return nullptr;
    } else {
        // 5 and 6. An inherited accessor handles the set; else a new record.
        flags &= ~uint32_t(ScriptVariable::kForce);
        if (!(setFlags & ScriptVariable::kNoInheritedAccessor))
            inherited = findInheritedAccessor(name, holder);
        if (inherited) {
            record = inherited;
        } else {
            // kForce and kNoInheritedAccessor are instructions to this method, so neither is
            // stored in the record.
            record = createRecord(name.asText(), flags & ~uint32_t(ScriptVariable::kNoInheritedAccessor));
            // A watch can be set before its variable exists; its entry is picked up here.
            if (findPropertyEntry(name))
                record->setFlags(*this, ScriptVariable::kHasAccessor);
            created = true;
        }
    }
    // 7. Text fields bound to the variable; the path built for them serves
    // step 13 too.
    std::string fieldPath;
    if (!inherited && !noteBoundFields(record, name, fieldPath))
        return nullptr;
    // 8. Accessors and watches.
    if (record->flags() & ScriptVariable::kHasAccessor) {
        PropertyEntry* entry = holder->findPropertyEntry(name);
        if (!entry) {
            m_player->setAborting(true);
            return nullptr;
        }
        const uint32_t recordFlags = record->flags();
        if (((recordFlags & ScriptVariable::kVisibleFrom8) && version <= 7)
            || ((recordFlags & ScriptVariable::kVisibleFrom9) && version <= 8)
            || ((recordFlags & ScriptVariable::kVisibleFrom10) && version <= 9)) {
            // An accessor too new for the running content is taken off and the record goes on as
            // plain data, for example one marked kVisibleFrom9 at version 8.
            entry->getter.setUndefined();
            entry->setter.setUndefined();
            record->clearFlags(ScriptVariable::kHasAccessor);
            inherited = nullptr;
        }
        // The callbacks may delete the variable or end the watch, which takes the entry out of its
        // table. This reference keeps it alive until both calls are over.
        entry->incrementRef();
        // Together these tell afterwards whether the record pointer still means the same variable:
        // the table may have moved, or the slot may have been cleared or reused.
        const uint64_t* table = holder->m_table;
        const uintptr_t nameWord = record->nameWord;
        // The value goes by reference, so what the watch callback returns is what the setter
        // receives and what is stored below.
        holder->callWatcher(entry, record, value, created);
        // The order matters: the setter does not run if the watch callback has torn down either
        // object.
        const bool alive = isAlive() && holder->isAlive() && runSetter(entry, value);
        entry->decrementRef();
        if (!alive)
            return nullptr;
        if (holder->m_table != table || record->nameWord != nameWord) {
            record = holder->findVariableByMovie(name);
            if (!record)
                return nullptr;
        }
    }
    // 9. Older content makes what it writes visible to itself.
    record->clearFlags(versionFlagsCleared(version) & ~flags);
    // 10. The store.
    if (!inherited) {
        // With an inherited accessor the setter is the whole effect. An own accessor's record
        // takes the value as well, after its setter has run.
        storeValue(record, value);
        record->clearFlags(ScriptVariable::kClearedOnStore);
        // 11. Names with a meaning of their own.
        noteSpecialName(name, value);
    }
    // 13. The value carries its path for the fields bound to it.
    if (!inherited && !bindToFieldPath(record, name, fieldPath))
        return nullptr;
    // 12. Locals and the debugger.
    if (m_isActivation)
        record->setFlags(*this, ScriptVariable::kLocal);
    // Comes last so that the debugger sees the final value and flags.
    if (LegacyDebuggerHook* hook = state().debuggerHook())
        hook->variableSet(m_debugId, name, record->value, record->flags());
    return record;
}

// The bound name travels in the value, so a plain assignment would lose it. It is saved and put
// back, which keeps the variable tied to its text field through later stores.
void ScriptObject::storeValue(ScriptVariable* record, ScriptAtom value)
{
    const ScriptAtom bound = record->value.boundName();
    record->value.assign(value.seen());
    if (!bound.isUndefined())
        record->value.setBoundName(*m_player, bound);
    // During marking the table may have been scanned already, and the newly stored reference would
    // go unseen without another scan.
    if (record->value.bits >= 8 && collector()->isMarking())
        TVgc::GC::regrayContaining(collector(), m_table);
}

// Keeps the object's shortcuts in step with what was stored: m_proto for prototype walks,
// kHasResolve, and the clip event bits read by clipEventMask.
void ScriptObject::noteSpecialName(ScriptAtom name, ScriptAtom value)
{
    const bool caseSensitive = namesCaseSensitive();
    if (isNamed(*m_player, name, kProtoName, caseSensitive)) {
        ScriptObject* prototype = value.asObject();
        // The new prototype is counted before the old one is released. If both are the same
        // object, its count does not drop to zero in between.
        if (prototype)
            prototype->incrementRef();
        if (m_proto)
            m_proto->decrementRef();
        TVgc::GC::writeBarrier(collector(), this, &m_proto, prototype);
        // The chain is searched for event handlers until the state has been told of some once;
        // after that the walk is not needed.
        if (prototype && !state().clipEventHandlersNoted()) {
            int32_t steps = 0;
            for (ScriptObject* p = prototype; p && steps < LegacyPlayerState::kMaxPrototypeSteps; p = p->m_proto, ++steps)
                if (p->m_clipEventFlags) {
                    state().noteClipEventHandlers();
                    break;
                }
        }
        return;
    }
    if (isNamed(*m_player, name, kResolveName, caseSensitive)) {
        if (value.asObject())
            m_flags |= kHasResolve;
        return;
    }
    const int32_t bit = clipEventBit(name);
    if (bit >= 0) {
        // The bit is set whatever the value is, even undefined. It stays until the variable is
        // deleted and clearSpecialName takes it off.
        m_clipEventFlags |= 1u << bit;
        state().noteClipEventHandlers();
    }
}

// Returns 1 when the variable was removed and 0 when it is absent or marked kDontDelete.
int32_t ScriptObject::deleteVariable(ScriptAtom name)
{
    if (!name.isNonEmptyName())
        return 0;
    name = name.seen();
    ScriptVariable* record = findVariableByMovie(name);
    if (!record || (record->flags() & ScriptVariable::kDontDelete))
        return 0;
    // Both are read before the record is cleared, because the steps after it still need them.
    const ScriptAtom oldValue = record->value.seen();
    const ScriptAtom boundPath = record->value.boundName();
    // The index is searched by the record's name, so this has to come before the clear.
    if (m_index)
        m_index->remove(*m_player, variables(), record->name(), true);
    // Leaves a hole and does not lower m_count; makeRoom closes such holes when the table is full.
    record->clear();
    if (m_lastFound == record)
        m_lastFound = variables();
    clearSpecialName(name, oldValue);
    if (LegacyDebuggerHook* hook = state().debuggerHook())
        hook->variableDeleted(m_debugId, name);
    clearBoundFields(name, boundPath);
    // A watch outlives the deletion: its entry stays, and setVariable flags the record again when
    // the variable comes back.
    dropAccessor(name);
    return 1;
}

// An empty path with failed unset means the object is no timeline on display. failed is set when
// the object died or the record vanished while the path was built.
std::string ScriptObject::fieldPathOf(ScriptVariable*& record, ScriptAtom name, bool& failed)
{
    failed = false;
    ScriptThread* thread = scriptThread();
    if (!thread || !thread->displayNode())
        return {};
    const uint64_t* table = m_table;
    const uintptr_t nameWord = record->nameWord;
    std::string path = m_player->canonicalVariablePathText(thread, LegacyConversions::utf8Text(name).c_str());
    if (!isAlive()) {
        failed = true;
        return {};
    }
    // Building the path may have changed the variables, so the caller's record pointer is renewed
    // through the reference.
    if (m_table != table || record->nameWord != nameWord) {
        record = findVariableByMovie(name);
        failed = !record;
    }
    return failed ? std::string() : path;
}

// False tells setVariable to give up, because the record is no longer there. Without bound fields
// it returns at once and no path is built.
bool ScriptObject::noteBoundFields(ScriptVariable*& record, ScriptAtom name, std::string& builtPath)
{
    LegacyBoundFields& fields = state().boundFields();
    if (fields.empty())
        return true;
    const ScriptAtom bound = record->value.boundName();
    // A value that carries its path needs no new one. builtPath then stays empty.
    if (!bound.isUndefined()) {
        fields.markChanged(LegacyConversions::utf8Text(bound).c_str());
        return true;
    }
    bool failed = false;
    builtPath = fieldPathOf(record, name, failed);
    if (!builtPath.empty())
        fields.markChanged(builtPath.c_str());
    return !failed;
}

bool ScriptObject::bindToFieldPath(ScriptVariable*& record, ScriptAtom name, const std::string& builtPath)
{
    // Once a value has a bound name, storeValue preserves it, so the path is attached a single
    // time.
    if (!scriptThread() || !record->value.boundName().isUndefined() || state().boundFields().empty())
        return true;
    bool failed = false;
    // The path is built here if the earlier step left none, for instance when the first text field
    // was bound while a callback ran.
    const std::string path = builtPath.empty() ? fieldPathOf(record, name, failed) : builtPath;
    if (!path.empty())
        record->value.setBoundName(*m_player, m_player->internAtom(path.c_str()));
    return !failed;
}

// Only the fields bound under the deleted variable's own path are emptied.
void ScriptObject::clearBoundFields(ScriptAtom name, ScriptAtom boundPath)
{
    LegacyBoundFields& fields = state().boundFields();
    ScriptThread* thread = scriptThread();
    if (!thread || !thread->displayNode() || fields.empty())
        return;
    // The record is already cleared at this point, so the path comes from the caller's saved copy,
    // or is built from the name if the value carried none.
    const std::string path = boundPath.isUndefined()
                                 ? m_player->canonicalVariablePathText(thread, LegacyConversions::utf8Text(name).c_str())
                                 : LegacyConversions::utf8Text(boundPath);
    fields.clearFields(path.c_str());
}

void ScriptObject::clearSpecialName(ScriptAtom name, ScriptAtom oldValue)
{
    // Undoes what noteSpecialName recorded on this object. The state's own note that event
    // handlers exist is not taken back.
    const int32_t bit = clipEventBit(name);
    if (bit >= 0)
        m_clipEventFlags &= ~(1u << bit);
    if (oldValue.asObject() && isNamed(*m_player, name, kResolveName, namesCaseSensitive()))
        m_flags &= ~uint8_t(kHasResolve);
}

// Reads the variable and not m_proto, so the prototype is subject to the version rules. A record
// marked kVisibleFrom9 gives null at version 8 and the object at version 9.
ScriptObject* ScriptObject::getPrototype()
{
    ScriptVariable* record = getVariableByName("__proto__");
    if (!record || !record->value.asObject())
        return nullptr;
    const uint32_t flags = record->flags();
    if (flags & kVisibilityBits) {
        const int32_t version = m_player->currentSwfVersion();
        if (version < 6 || (version == 6 && (flags & ScriptVariable::kVisibleFrom7))
            || (version == 7 && (flags & ScriptVariable::kVisibleFrom8))
            || (version == 8 && (flags & ScriptVariable::kVisibleFrom9))
            || (version == 9 && (flags & ScriptVariable::kVisibleFrom10)))
            return nullptr;
    }
    return record->value.asObject();
}

void ScriptObject::setPrototype(ScriptAtom value, uint32_t setFlags)
{
    // Going through setVariable lets noteSpecialName update m_proto and the reference counts. The
    // two added flags take effect when the record is created; an existing record does not gain
    // them.
    setVariable(m_player->internAtom("__proto__"), value, setFlags | ScriptVariable::kDontEnum | ScriptVariable::kDontDelete);
}

// Looks at this object's own entries and not at those of its prototypes. It creates nothing, and
// an object without a table gives null.
PropertyEntry* ScriptObject::findPropertyEntry(ScriptAtom name)
{
    ScriptNameTable* table = aux().propertyTable;
    if (!table || name.seen().kind() != ScriptAtom::kName)
        return nullptr;
    return static_cast<PropertyEntry*>(table->find(*m_player, name.seen().asText(), namesCaseSensitive()));
}

// The name must be a non-empty name, which the callers check beforehand. Accessor and watch get
// the same entry, so a caller must fill in just its own fields.
PropertyEntry* ScriptObject::ensurePropertyEntry(ScriptAtom name)
{
    constexpr uint32_t kPropertyTableHint = 16;
    ScriptObjectAux& record = ensureAuxRecord();
    if (!record.propertyTable) {
        ScriptNameTable* table = ScriptNameTable::create(collector(), kPropertyTableHint);
        // The record may have been marked already, so the collector has to be told of the new
        // table.
        TVgc::GC::writeBarrier(collector(), &record, &record.propertyTable, table);
    }
    if (PropertyEntry* entry = findPropertyEntry(name))
        return entry;
    PropertyEntry* entry = PropertyEntry::create(collector());
    record.propertyTable->insert(*m_player, name.seen().asText(), entry);
    return entry;
}

void ScriptObject::dropAccessor(ScriptAtom name)
{
    PropertyEntry* entry = findPropertyEntry(name);
    if (!entry)
        return;
    entry->getter.setUndefined();
    entry->setter.setUndefined();
    // The entry still serves a watch, so it stays and the record keeps its flag; just the getter
    // and setter are gone.
    if (!entry->watchCallback.isUndefined())
        return;
    if (ScriptVariable* record = findVariableByMovie(name))
        record->clearFlags(ScriptVariable::kHasAccessor);
    aux().propertyTable->remove(*m_player, name.seen().asText(), namesCaseSensitive());
}

// Starts at the prototype, not at this object, and returns the nearest stored value without
// running a getter.
ScriptAtom ScriptObject::inheritedValue(ScriptAtom name)
{
    int32_t steps = 0;
    for (ScriptObject* p = m_proto; p; p = p->m_proto, ++steps) {
        if (steps >= LegacyPlayerState::kMaxPrototypeSteps) {
            state().stopOverlongWalk();
            break;
        }
        if (ScriptVariable* record = p->findVariableByMovie(name))
            return record->value.seen();
    }
    return ScriptAtom::undefined();
}

// Returns true when there is nothing to call or the callback is already running. False means the
// callback is no function or the object did not survive the call.
bool ScriptObject::callWatcher(PropertyEntry* entry, ScriptVariable* record, ScriptAtom& value, bool created)
{
    const bool depthCounted = m_player && m_player->currentSwfVersion() >= kFirstVersionWithCallbackDepth;
    if (!entry || !m_player || entry->busy || entry->depth > kMaxCallbackDepth)
        return true;
    ScriptObject* callback = entry->watchCallback.asObject();
    if (entry->watchCallback.isUndefined())
        return true;
    if (!callback || !callback->isFunction())
        return false;
    ScriptAtom oldValue = record->value.seen();
    // A record just created has no old value, so the callback gets the inherited one. If the
    // prototype holds 5, the first set on this object reports 5 as the old value.
    if (created && oldValue.isUndefined())
        oldValue = inheritedValue(record->nameAtom());
    ScriptValueStack& stack = m_player->actionLists().contexts.values();
    // The pushes run in reverse, so reading from the top gives the callback the name, the old
    // value, the new value and the watch data. The values stay on the stack until the call is
    // over.
    stack.push(entry->watchData);
    stack.push(value);
    stack.push(oldValue);
    stack.push(record->nameAtom());
    const ScriptAtom arguments[4] = {stack.fromTop(0), stack.fromTop(1), stack.fromTop(2), stack.fromTop(3)};
    ScriptAtom result;
    {
        CallbackGuard guard(*entry, depthCounted);
        result = callback->call(ScriptAtom::fromObject(this), arguments, 4, false);
    }
    stack.release(4);
    m_player->debuggerSafePoint(1);
    stack.push(result);
    // The callback's result replaces the caller's value.
    value = stack.pop();
    return isAlive();
}

// False means that the object died in the setter. A missing setter, or one that is already
// running, counts as success, and setVariable carries on.
bool ScriptObject::runSetter(PropertyEntry* entry, ScriptAtom value)
{
    const bool depthCounted = m_player->currentSwfVersion() >= kFirstVersionWithCallbackDepth;
    ScriptObject* setter = entry->setter.asObject();
    if (entry->busy || entry->depth > kMaxCallbackDepth || !setter || !setter->isFunction())
        return true;
    {
        CallbackGuard guard(*entry, depthCounted);
        // The setter runs on the object being set, even when the entry belongs to a prototype, and
        // its result is ignored.
        setter->call(ScriptAtom::fromObject(this), &value, 1, false);
    }
    return isAlive();
}

} // namespace coreplayer
