/*
 * Builds a script object's record table, looks variables up in it, manages the auxiliary record
 * and takes the object apart. A lookup turns a name into its interned body, tries the record found
 * last, then asks the hash index if there is one, or else scans the records. Native data, handlers
 * and similar extras sit in the auxiliary record, which starts as a shared empty one and is
 * replaced on the first write that differs. teardown() leaves an empty object on which lookups
 * find nothing, and the destructor runs it before dropping the prototype.
 */
#include "player/core/legacy/ScriptObject.h"

#include <cstring>

#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/OpenAddressProbe.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/ScriptNameTable.h"
#include "player/core/legacy/ScriptObjectHandle.h"
#include "player/core/legacy/VariableIndex.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/PlayerNames.h"
#include "player/core/util/StringRep16.h"
#include "player/net/security/SecurityContext.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

constexpr int32_t kLenientAccess = 1;
constexpr int32_t kFirstCaseSensitiveVersion = 7;
// Objects of content up to this version are left to the collector's
// marking rather than the zero-count table.
constexpr int32_t kLastMarkedOnlyVersion = 8;

// The sandbox's view of an object: its own context and its movie's version.
class ObjectAccessView : public AccessibleObject {
public:
    explicit ObjectAccessView(const SecurityContext* context) : m_context(context) {}
    // An object without a context reports version 0.
    int32_t movieSwfVersion() const override { return m_context ? m_context->swfVersion() : 0; }
    bool isOwnRoot() const override { return false; }
    const AccessContext* accessContext() const override { return m_context; }

private:
    const SecurityContext* m_context;
};

// Null when no script is running, or when the running context is not a SecurityContext.
SecurityContext* currentSecurityContext(const CorePlayer& player)
{
    const ExecutionScope* scope = player.executionScope();
    const AccessContext* current = scope ? scope->currentContext() : nullptr;
    return current ? const_cast<SecurityContext*>(current->asSecurityContext()) : nullptr;
}

// Interned names are equal when their pointers are, so the folded representatives are compared
// just for different spellings in case-insensitive code. Two nulls match; a null and a name do
// not.
bool sameName(CorePlayer& player, StringRep16* a, StringRep16* b, bool caseSensitive)
{
    if (a == b)
        return true;
    return !caseSensitive && a && b && representativeOf(player, a) == representativeOf(player, b);
}

} // namespace

ScriptObject* ScriptObject::create(CorePlayer& player, int32_t capacity)
{
    return new (player.gc()) ScriptObject(player, capacity);
}

ScriptObject::ScriptObject(CorePlayer& player, int32_t capacity) : m_player(&player), m_debugId(this)
{
    m_superTarget.bits = ScriptAtom::kUndefined;
    m_typeName.bits = ScriptAtom::kUndefined;
    // Bit 0 of m_aux marks the shared empty record. Readers mask it off, so aux() works from the
    // start without an allocation; ensureAuxRecord() replaces the word before a write.
    m_aux = reinterpret_cast<uintptr_t>(&ScriptObjectAux::sharedEmpty()) | 1;
    // A request for 0 or 3 positions gets 4 and no index, while a request for 8 gets an index too.
    // When the player is aborting the index is left out, and lookups fall back to the scan.
    const uint32_t positions = uint32_t(capacity < kMinCapacity ? kMinCapacity : capacity);
    allocateTable(positions);
    if (positions >= uint32_t(kIndexedCapacity) && !player.life().aborting)
        makeIndex(positions);
    // The object belongs to the sandbox of the code that makes it, unless a derived class sets
    // another context afterwards.
    m_securityContext = currentSecurityContext(player);
    if (m_securityContext && m_securityContext->swfVersion() <= kLastMarkedOnlyVersion)
        dropFromZeroCountTable();
    if (LegacyDebuggerHook* hook = state().debuggerHook()) {
        hook->objectCreated(this);
        m_announced = 1;
    }
}

// teardown() may have run long before this. It leaves the type name, the super target and the
// prototype in place, so their references are given back here.
ScriptObject::~ScriptObject()
{
    teardown();
    m_typeName.clear();
    m_superTarget.clear();
    if (m_proto)
        m_proto->decrementRef();
    m_proto = nullptr;
}

LegacyPlayerState& ScriptObject::state() const
{
    return m_player->legacy();
}

void ScriptObject::allocateTable(uint32_t capacity)
{
    if (capacity > kMaxCapacity)
        TVgc::GCHeap::failTooLarge();
    // The sum is done in 64 bits: three header words and three words for each record, so a
    // capacity of 4 takes 15 words, or 120 bytes.
    const uint64_t bytes = (uint64_t(kTableHeaderWords) + uint64_t(capacity) * 3) * sizeof(uint64_t);
    TVgc::GC* gc = collector();
    auto* block = static_cast<uint64_t*>(gc->allocate(size_t(bytes), TVgc::GC::ContainsPointers | TVgc::GC::Zero));
    block[1] = capacity;
    ScriptVariable* records = reinterpret_cast<ScriptVariable*>(block + kTableHeaderWords);
    for (uint32_t i = 0; i < capacity; ++i)
        records[i].value = ScriptAtom::undefined();
    TVgc::GC::writeBarrier(gc, this, &m_table, block);
    m_capacity = capacity;
    // The last-found pointer must not keep pointing into an earlier block, so it starts over at
    // the first record of this one.
    m_lastFound = records;
}

// The barrier names the table block as the container, not this object, because the slot lies
// inside that block.
void ScriptObject::storeInTable(uintptr_t* slot, uintptr_t word)
{
    TVgc::GC::writeBarrier(collector(), m_table, slot, reinterpret_cast<const void*>(word));
}

// The index works with positions in the table, which callers turn back into records through
// variables(). Records already present are entered here, holes left out; from the constructor
// m_count is still 0 and the index starts empty.
void ScriptObject::makeIndex(uint32_t capacity)
{
    VariableIndex* index = VariableIndex::create(collector(), capacity);
    TVgc::GC::writeBarrier(collector(), this, &m_index, index);
    ScriptVariable* records = variables();
    for (uint32_t i = 0; i < m_count; ++i)
        if (!records[i].isHole())
            index->insert(*m_player, records, i);
}

// Holes are skipped, so the result can be smaller than m_count. After teardown both the table and
// the capacity are gone and the result is 0.
uint32_t ScriptObject::liveCount() const
{
    uint32_t live = 0;
    const ScriptVariable* records = variables();
    for (uint32_t i = 0; i < m_capacity; ++i)
        live += records && !records[i].isHole();
    return live;
}

// Without running script there is no context to refuse anything.
bool ScriptObject::accessibleNow() const
{
    return !m_player || !m_player->executionScope()
           || m_player->objectAccessAllowed(ObjectAccessView(m_securityContext), kLenientAccess);
}

bool ScriptObject::namesCaseSensitive() const
{
    return m_player->currentSwfVersion() >= kFirstCaseSensitiveVersion;
}

// m_count bounds the positions in use, holes included. When case is ignored, the first matching
// spelling in table order is returned.
ScriptVariable* ScriptObject::scanRecords(StringRep16* name, bool caseSensitive) const
{
    ScriptVariable* records = variables();
    for (uint32_t i = 0; i < m_count; ++i)
        if (!records[i].isHole() && sameName(*m_player, records[i].name(), name, caseSensitive))
            return &records[i];
    return nullptr;
}

namespace {

// Names come plain; only a bound value needs looking through.
ScriptAtom plainName(ScriptAtom name)
{
    return name.kind() == ScriptAtom::kReference ? name.seen() : name;
}

} // namespace

// The access test comes before the last-found shortcut, so a refused caller gets null even for a
// remembered record. That shortcut compares name pointers, and an identical name matches under
// either case rule. Unlike findVariableExact(), this lookup does not remember what it finds.
ScriptVariable* ScriptObject::findVariable(ScriptAtom name, bool caseSensitive)
{
    name = plainName(name);
    if (!m_table || name.kind() != ScriptAtom::kName || !accessibleNow())
        return nullptr;
    StringRep16* body = name.asText();
    if (m_lastFound && m_lastFound->name() == body)
        return m_lastFound;
    if (m_index) {
        const int32_t position = m_index->find(*m_player, variables(), body, caseSensitive);
        return position < 0 ? nullptr : &variables()[position];
    }
    return scanRecords(body, caseSensitive);
}

// Skips the sandbox test and matches case exactly whatever the running version. A hit is
// remembered in m_lastFound, which also speeds up a following findVariable() for the same name.
ScriptVariable* ScriptObject::findVariableExact(ScriptAtom name)
{
    name = plainName(name);
    if (!m_table || name.kind() != ScriptAtom::kName)
        return nullptr;
    StringRep16* body = name.asText();
    if (m_lastFound && m_lastFound->name() == body)
        return m_lastFound;
    ScriptVariable* found = nullptr;
    if (m_index) {
        const int32_t position = m_index->find(*m_player, variables(), body, true);
        found = position < 0 ? nullptr : &variables()[position];
    } else {
        found = scanRecords(body, true);
    }
    if (found)
        m_lastFound = found;
    return found;
}

// The text is interned first, because records are matched by name pointer. The sandbox test in
// findVariable() still applies.
ScriptVariable* ScriptObject::getVariableByName(const char* name)
{
    return findVariable(m_player->internAtom(name), namesCaseSensitive());
}

ScriptVariable* ScriptObject::findVariableIgnoreCase(const char* name)
{
    return findVariable(m_player->internAtom(name), false);
}

ScriptVariable* ScriptObject::findResolve()
{
    return getVariableByName("__resolve");
}

// ---- The auxiliary record ------------------------------------------------------

const ScriptObjectAux& ScriptObject::aux() const
{
    return *reinterpret_cast<const ScriptObjectAux*>(m_aux & ~uintptr_t(1));
}

// Leaves the shared empty record untouched: when bit 0 is set, a fresh record is made and its
// plain pointer stored, which clears the mark. Setters must come through here before they write,
// since a store into the shared record would show up in other objects.
ScriptObjectAux& ScriptObject::ensureAuxRecord()
{
    if (m_aux & 1) {
        auto* record = new (collector(), TVgc::GC::ContainsPointers) ScriptObjectAux();
        TVgc::GC::writeBarrier(collector(), this, &m_aux, record);
    }
    return *reinterpret_cast<ScriptObjectAux*>(m_aux);
}

void ScriptObject::setNativeData(void* data)
{
    if (aux().nativeData == data)
        return;
    // The record is traced, and the data may be a collector object (a string,
    // an XML node, a VM object): a store into a record already marked must
    // send it back to the mark stack.
    ScriptObjectAux& record = ensureAuxRecord();
    TVgc::GC::writeBarrier(collector(), &record, &record.nativeData, data);
}

void ScriptObject::setNativeDataDestructor(NativeDataDestructor destructor)
{
    // Comparing through aux() first means that setting a value equal to the shared default
    // allocates no record.
    if (aux().nativeDataDestructor != destructor)
        ensureAuxRecord().nativeDataDestructor = destructor;
}

void ScriptObject::setCallHandler(NativeDispatcher handler)
{
    if (aux().callHandler != handler)
        ensureAuxRecord().callHandler = handler;
}

void ScriptObject::setPrimitiveValue(ScriptAtom value)
{
    if (aux().primitiveValue != value)
        ensureAuxRecord().primitiveValue.assign(value);
}

// Keeps its own copy of the text, so the caller's buffer may go afterwards. An equal name is left
// alone, null removes the name, and the copied length + 1 bytes include the terminator: a
// five-letter name takes 6.
void ScriptObject::setRegisteredClassName(const char* name)
{
    const char* old = aux().registeredClassName;
    if (old == name || (old && name && std::strcmp(old, name) == 0))
        return;
    ScriptObjectAux& record = ensureAuxRecord();
    TVgc::systemFree(record.registeredClassName);
    record.registeredClassName = nullptr;
    if (name) {
        const size_t length = std::strlen(name);
        record.registeredClassName = static_cast<char*>(TVgc::systemAlloc(length + 1, 0));
        std::memcpy(record.registeredClassName, name, length + 1);
    }
}

void ScriptObject::setAmfIndex(int32_t index)
{
    if (aux().amfIndex != index)
        ensureAuxRecord().amfIndex = index;
}

ScriptObjectHandle* ScriptObject::getHandle()
{
    if (ScriptObjectHandle* handle = aux().handle)
        return handle;
    // Later calls return this same handle. The record refers to it until teardown() detaches it,
    // which is how its holders are told that the object went.
    ScriptObjectHandle* handle = ScriptObjectHandle::create(*this);
    ScriptObjectAux& record = ensureAuxRecord();
    TVgc::GC::writeBarrier(collector(), &record, &record.handle, handle);
    return handle;
}

void ScriptObject::setVmObject(razuvez::VmObject* object)
{
    // heldScriptObject() reads the native data as a VM object on the strength of this kind alone,
    // so the two must be set together.
    m_kind = kVmObjectKind;
    setNativeData(object);
}

// ---- The value bridge's view ------------------------------------------------------

bool ScriptObject::dateValue(double& out) const
{
    const auto* time = static_cast<const double*>(nativeData());
    // Other kinds use the same native data slot for other things, so the pointer is followed only
    // for a Date. On false, out is left unwritten.
    if (m_kind != kDateKind || !time)
        return false;
    out = *time;
    return true;
}

razuvez::VmObject* ScriptObject::heldScriptObject() const
{
    return m_kind == kVmObjectKind ? static_cast<razuvez::VmObject*>(nativeData()) : nullptr;
}

// The index counts live variables, not table positions: with records at 0 and 2 and a hole at 1,
// index 1 gives the record at 2. Each call walks from the start. An index past the last live
// variable gives a null name.
CoreObject::Variable ScriptObject::variableAt(int32_t index) const
{
    const ScriptVariable* records = variables();
    for (uint32_t i = 0; i < m_capacity; ++i) {
        if (records[i].isHole())
            continue;
        if (index-- == 0)
            return {records[i].name(), records[i].value.seen(), records[i].flags()};
    }
    return {nullptr, ScriptAtom::undefined(), 0};
}

void ScriptObject::setVariable(StringRep16* name, ScriptAtom value)
{
    // The name must be the interned one, or later lookups by pointer would miss the record.
    setVariable(m_player->names().internRep16(name), value, 0);
}

// ---- Calls, parents and teardown -----------------------------------------------

ScriptAtom ScriptObject::call(ScriptAtom thisValue, const ScriptAtom* arguments, int32_t count, bool construct,
                              ScriptAtom* thisAfter)
{
    NativeDispatcher handler = callHandler();
    // Set before the handler test, so a caller gets its own this value back when there is nothing
    // to call.
    if (thisAfter)
        *thisAfter = thisValue;
    if (!handler)
        return ScriptAtom::undefined();
    NativeCallInfo info{};
    info.player = m_player;
    info.argc = count;
    info.args = const_cast<ScriptAtom*>(arguments);
    info.isConstruct = construct;
    info.result = ScriptAtom::undefined();
    info.thisValue = thisValue;
    // The native data word is passed on as a number, so function objects that share one handler
    // can be told apart by it.
    info.methodIndex = uint64_t(reinterpret_cast<uintptr_t>(nativeData()));
    info.function = this;
    handler(&info);
    if (thisAfter)
        *thisAfter = info.thisValue;
    return info.result;
}

// Capacity 0 still gives the minimum table. The reference keeps its target in a counted slot,
// which the destructor clears.
ScriptObject* ScriptObject::makeSuperReference(CorePlayer& player, ScriptObject* target)
{
    ScriptObject* reference = create(player, 0);
    reference->m_superTarget.setObject(target);
    return reference;
}

// Starts at this object, so a plain live object returns itself. A finalized object anywhere along
// the chain ends the walk with null.
ScriptObject* ScriptObject::innermostSuperTarget() const
{
    const ScriptObject* object = this;
    while (object && !object->isFinalized() && object->isSuperReference())
        object = object->m_superTarget.asObject();
    return object && !object->isFinalized() ? const_cast<ScriptObject*>(object) : nullptr;
}

// Take A with prototype B, and B with prototype C. A reference to A starts at B; a reference to
// that reference first gets B from the recursive call and so starts at C. On an object that is no
// super reference the result is null.
ScriptObject* ScriptObject::superLookupStart() const
{
    ScriptObject* target = m_superTarget.asObject();
    if (!target || target->isFinalized())
        return nullptr;
    ScriptObject* below = target->isSuperReference() ? target->superLookupStart() : target;
    return below ? below->proto() : nullptr;
}

ScriptObject* ScriptObject::parentObject() const
{
    return m_parent ? static_cast<ScriptObject*>(m_parent->get()) : nullptr;
}

// The parent is held through a weak reference, so a member does not keep its holder alive. The
// weak reference is itself stored with a barrier, and a null parent clears the slot.
void ScriptObject::setParentObject(ScriptObject* parent)
{
    TVgc::GCWeakRef* ref = parent ? collector()->weakRefFor(parent) : nullptr;
    TVgc::GC::writeBarrier(collector(), this, &m_parent, ref);
}

// value must not be null, because a variable that holds no object also yields null from asObject()
// and would match. If several variables hold the object, the first in table order gives the name.
ScriptAtom ScriptObject::nameOfMember(ScriptObject* value) const
{
    const ScriptVariable* records = variables();
    for (uint32_t i = 0; i < m_count; ++i)
        if (!records[i].isHole() && records[i].value.asObject() == value)
            return records[i].nameAtom();
    return ScriptAtom::undefined();
}

void ScriptObject::teardown()
{
    if (m_finalized)
        return;
    // Set before anything is released, so a second call, whether from the native destructor below
    // or from ~ScriptObject(), returns at once.
    m_finalized = 1;
    // An object still on the shared empty record has nothing of its own to release there, and that
    // record must not be changed.
    if (hasOwnAux()) {
        ScriptObjectAux& record = *reinterpret_cast<ScriptObjectAux*>(m_aux);
        if (NativeDataDestructor destructor = record.nativeDataDestructor) {
            // The callback is taken out of the record before it runs, and it runs while the native
            // data and the variable table are still in place.
            record.nativeDataDestructor = nullptr;
            destructor(this, record.nativeData);
        }
        if (m_kind == kVmObjectKind)
            record.nativeData = nullptr;
        TVgc::systemFree(record.registeredClassName);
        record.registeredClassName = nullptr;
        if (record.propertyTable)
            record.propertyTable->releaseAll();
        if (record.handle)
            record.handle->detach();
        record.handle = nullptr;
        record.changeListeners.clear();
    }
    // Only an announced object asks its player: without a debugger the
    // collector may reap objects after their player went.
    if (m_announced)
        if (LegacyDebuggerHook* hook = state().debuggerHook())
            hook->objectRemoved(m_debugId);
    m_debugId = nullptr;
    m_isActivation = 0;
    m_securityContext = nullptr;
    // The counted values must be cleared while m_count and the table are still set. Once the table
    // pointer is null, variables() gives null and lookups return without a record.
    ScriptVariable* records = variables();
    for (uint32_t i = 0; i < m_count; ++i)
        records[i].value.clear();
    m_table = nullptr;
    m_lastFound = nullptr;
    m_index = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_flags = 0;
    m_kind = 0;
    m_clipEventFlags = 0;
    // Back to the shared empty record, so accessors such as nativeData() and callHandler() can
    // still be called on the finished object.
    m_aux = reinterpret_cast<uintptr_t>(&ScriptObjectAux::sharedEmpty()) | 1;
}

} // namespace coreplayer
