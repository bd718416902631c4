/*
 * Implements the base behaviour of script objects: property access by atom, multiname and index,
 * declared slots, conversions, enumeration and errors. Declared slots sit at offsets given by the
 * Traits, while dynamic properties live in a hash table, either inside the object or behind a
 * pointer in it. Access by multiname goes through the atom methods, which normalise the key first,
 * so that a property has one key however it is reached. Reads continue along the delegate chain,
 * whereas writes and deletes touch only the object's own table. That table is created on first use
 * by dynamicTable.
 */
#include "vm/core/VmObject.h"

#include <cstring>

#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/AtomHashTable.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/HeapHashtable.h"
#include "vm/core/MemoryVisitor.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/ScopeChain.h"
#include "vm/gc/MemoryObserver.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

// Neither an attribute nor a run-time name, and a name in a public namespace
// (or in a set that holds one).
bool isPlainPublicName(const Multiname* name)
{
    if (name->flags() & (Multiname::kAttribute | Multiname::kRuntimeName))
        return false;
    // Callers turn name->name() into an atom right after this check, so a multiname without a name
    // must be refused here.
    if (!name->name())
        return false;
    if (name->hasNamespaceSet()) {
        const NamespaceSet* set = name->namespaceSet();
        return set && set->containsAnyPublic();
    }
    const Namespace* ns = name->singleNamespace();
    return ns && ns->isPublic();
}

// Stored keys of an enumeration step that name no property.
bool isRealKey(Atom key) { return key != 0 && key != nullStringAtom && key != undefinedAtom; }

// Copies the bytes out instead of casting the pointer, because a slot is raw memory at an offset
// and holds no declared C++ object of that type.
template <typename T>
T loadField(const void* field)
{
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

// Writes without telling the collector, so it suits plain numbers and booleans only; pointers go
// through writePointerSlot and atoms through storeAtomWithBarrier.
template <typename T>
void storeField(void* field, T value)
{
    std::memcpy(field, &value, sizeof value);
}

} // namespace

// ---- Construction and destruction ------------------------------------------------

VmObject* VmObject::create(TVgc::GC* gc, DispatchTable* dispatchTable, VmObject* delegate)
{
    const Traits* traits = dispatchTable->traits();
    // The native C++ part is already covered by the class size, so only the remainder is added: a
    // total of 96 bytes with a native part of 56 asks for 40 extra bytes.
    return new (gc, traits->totalSize() - traits->nativeSize()) VmObject(dispatchTable, delegate);
}

VmObject::VmObject(DispatchTable* dispatchTable, VmObject* delegate) : m_dispatchTable(dispatchTable)
{
    TVgc::reportScriptObjectCreated(this, reinterpret_cast<uintptr_t>(dispatchTable));
    if (delegate)
        setDelegate(delegate);
}

VmObject::VmObject(DispatchTable* dispatchTable, VmObject* delegate, int32_t capacity)
    : VmObject(dispatchTable, delegate)
{
    // The delegated constructor has already set the dispatch table, through which these checks
    // reach the Traits. An out-of-line table ignores the capacity and is made later by
    // dynamicTable.
    if (capacity > 0 && hasDynamicTableRoom() && !keepsTableOutOfLine())
        initDynamicTable(capacity);
}

VmObject::~VmObject()
{
    // Inside a sweep the Traits may have been finalised before this object;
    // the slot values and the table die with it then.
    TVgc::GC* current = TVgc::GC::currentCollector();
    if (current && current->attachedCore() && !gc()->isSweeping() && m_dispatchTable)
        traits()->destroyInstance(this);
    // Done even when the slots were skipped above, because the delegate is a counted reference
    // held by this object itself.
    TVgc::GC::clearRCSlot(&m_delegate);
}

void VmObject::setDelegate(VmObject* delegate)
{
    // The delegate is reference counted, so a plain assignment would leave the counts of the old
    // and new delegates wrong.
    TVgc::GC::writeBarrierRC(gc(), this, &m_delegate, delegate);
}

// Needs a dispatch table; code that may run without one, such as gcTrace and the destructor, tests
// the pointer first.
Traits* VmObject::traits() const { return m_dispatchTable->traits(); }

Toplevel* VmObject::toplevel() const { return m_dispatchTable->toplevel(); }

VmCore* VmObject::core() const { return traits()->core(); }

// ---- Collector operations ----------------------------------------------------------

bool VmObject::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_dispatchTable);
    gc->markReference(m_delegate);
    // Without a table the object has no slots or table room to trace.
    if (!m_dispatchTable)
        return false;
    const Traits* t = traits();
    t->traceSlots(gc, this);
    // A table inside the object is no separate collector object, so it is traced in place rather
    // than marked.
    if (hasDynamicTableRoom()) {
        // The table object itself, whose tracer reaches the atoms.
        if (keepsTableOutOfLine())
            gc->markReference(*outOfLineTableField());
        else
            static_cast<AtomHashTable*>(fieldAt(t->dynamicTableOffset()))->trace(gc);
    }
    return false;
}

size_t VmObject::approximateSize()
{
    size_t size = traits()->totalSize();
    if (!hasDynamicTableRoom())
        return size;
    if (keepsTableOutOfLine()) {
        if (HeapHashtable* table = *outOfLineTableField())
            size += table->size();
        return size;
    }
    const AtomHashTable* table = dynamicTable();
    // The table's header is part of the object's total size, so only its atoms are added: a
    // capacity of 8 with 2 cache atoms adds 10 atoms.
    return size + sizeof(Atom) * (table->capacity() + table->cacheAtoms());
}

void VmObject::reportOwnedMemory(MemoryVisitor& visitor)
{
    // Uses existingTable because dynamicTable would allocate a table just to report it.
    if (const AtomHashTable* table = existingTable())
        visitor.dependentTable(this, table);
}

// ---- The dynamic-property table ----------------------------------------------------

bool VmObject::isDynamic() const { return traits()->isDynamic(); }

bool VmObject::hasDynamicTableRoom() const
{
    // Both conditions matter, since an offset of 0 means that no place for a table was laid out.
    const Traits* t = traits();
    return t->isDynamic() && t->dynamicTableOffset() != 0;
}

bool VmObject::keepsTableOutOfLine() const { return traits()->hasOutOfLineDynamicTable(); }

HeapHashtable** VmObject::outOfLineTableField() const
{
    // Valid only if the object has table room and keeps its table out of line; otherwise these
    // bytes are not a pointer to a table.
    return static_cast<HeapHashtable**>(fieldAt(traits()->dynamicTableOffset()));
}

// Looks without creating: the result is null both when there is no room for a table and when the
// table has not been set up yet.
AtomHashTable* VmObject::existingTable() const
{
    if (!hasDynamicTableRoom())
        return nullptr;
    if (keepsTableOutOfLine()) {
        HeapHashtable* table = *outOfLineTableField();
        return table ? &table->table() : nullptr;
    }
    AtomHashTable* table = static_cast<AtomHashTable*>(fieldAt(traits()->dynamicTableOffset()));
    // A capacity of 0 marks an in-object table that initDynamicTable has not reached.
    return table->capacity() != 0 ? table : nullptr;
}

// Returns null only if the object has no room for a table, which callers take as a sign that it
// cannot hold dynamic properties. Otherwise the table is created on demand, so even a lookup can
// allocate.
AtomHashTable* VmObject::dynamicTable()
{
    if (!hasDynamicTableRoom())
        return nullptr;
    if (keepsTableOutOfLine()) {
        HeapHashtable** field = outOfLineTableField();
        // The new table is a collector object, so the store goes through the barrier to make the
        // reference known to the collector.
        if (!*field)
            TVgc::GC::writeBarrier(gc(), this, field, HeapHashtable::create(gc(), kFirstTableCapacity));
        return &(*field)->table();
    }
    AtomHashTable* table = static_cast<AtomHashTable*>(fieldAt(traits()->dynamicTableOffset()));
    if (table->capacity() == 0)
        initDynamicTable(kFirstTableCapacity);
    return table;
}

// For the in-object form only: the field is treated as the table itself, which would overwrite the
// pointer of an out-of-line table.
void VmObject::initDynamicTable(int32_t capacity)
{
    AtomHashTable* table = static_cast<AtomHashTable*>(fieldAt(traits()->dynamicTableOffset()));
    table->setDontEnumSupport();
    table->initialize(gc(), uint32_t(capacity));
}

// Gives the one key under which a property is stored. The integer 7 stays as it is, and the string
// "7" becomes the same integer atom, so both find one entry. Integers that are negative or reach
// kIndexKeyLimit go through their interned text.
Atom VmObject::normaliseName(Atom name) const
{
    if (isIntAtom(name) && atomInt(name) >= 0 && atomInt(name) < int64_t(kIndexKeyLimit))
        return name;
    String* s = isStringAtom(name) && atomString(name)->isInterned() ? atomString(name) : core()->internAtom(name);
    const Atom index = s->intAtom();
    // A zero from intAtom means that the string has no index form, so the interned string itself
    // is the key.
    return index ? index : s->toAtom();
}

bool VmObject::findOwnDynamic(Atom name, Atom& value)
{
    const AtomHashTable* table = dynamicTable();
    // A stored zero atom counts as absent, which lets the search move on to the delegate.
    return table && table->lookup(name, value) && value != 0;
}

// The key must already be normalised, as it is compared as stored. The separate found flag is
// needed because undefined can also be a property's real value.
Atom VmObject::searchDelegateChain(VmObject* first, Atom key, bool& found)
{
    for (VmObject* o = first; o; o = o->m_delegate) {
        // An object without a table is passed over, but its own delegate is still searched.
        if (o->traits()->dynamicTableOffset() == 0)
            continue;
        Atom value;
        if (o->findOwnDynamic(key, value)) {
            found = true;
            return value;
        }
    }
    found = false;
    return undefinedAtom;
}

// ---- Access by atom ------------------------------------------------------------

Atom VmObject::getByAtom(Atom name)
{
    const Atom key = normaliseName(name);
    // A sealed object has no dynamic properties of its own, so its search starts at the delegate
    // and a miss is an error. A dynamic object starts with itself and reads a miss as undefined.
    if (!isDynamic())
        return readSealedChain(key, name);
    return readDynamicChain(key);
}

Atom VmObject::readSealedChain(Atom key, Atom name)
{
    bool found;
    const Atom value = searchDelegateChain(m_delegate, key, found);
    // The caller's original name is used for the error, not the normalised key.
    if (!found)
        throwPropertyNotFound(name);
    return value;
}

Atom VmObject::readDynamicChain(Atom key)
{
    bool found;
    // The found flag is dropped on purpose: on a miss the search already returns undefined.
    return searchDelegateChain(this, key, found);
}

void VmObject::setByAtom(Atom name, Atom value)
{
    AtomHashTable* table = dynamicTable();
    // The throw does not return, so the table is known to exist below.
    if (!table)
        throwCannotCreate(name);
    table->put(normaliseName(name), value);
}

bool VmObject::deleteByAtom(Atom name)
{
    AtomHashTable* table = dynamicTable();
    if (!table)
        return false;
    // The answer is true even if no such key was stored; false means only that the object has no
    // table.
    table->remove(normaliseName(name));
    return true;
}

bool VmObject::hasByAtom(Atom name)
{
    const AtomHashTable* table = dynamicTable();
    if (!table || !isStringAtom(name) || !atomString(name)->isInterned())
        return false;
    return table->contains(normaliseName(name));
}

bool VmObject::isEnumerableByAtom(Atom name)
{
    const AtomHashTable* table = dynamicTable();
    return table && table->isEnumerable(normaliseName(name));
}

void VmObject::setEnumerableByAtom(Atom name, bool enumerable)
{
    AtomHashTable* table = dynamicTable();
    if (!table)
        throwCannotCreate(name);
    table->setEnumerable(normaliseName(name), enumerable);
}

// ---- Access by multiname ---------------------------------------------------------

Atom VmObject::getByName(const Multiname* name)
{
    if (isPlainPublicName(name))
        return getByAtom(name->name()->toAtom());
    // A name with several candidate namespaces is reported under a different error from a name
    // with one.
    const int32_t id = name->hasNamespaceSet() ? kErrPropertyNotFoundInSet : kErrPropertyNotFound;
    toplevel()->throwReferenceError(id, name, traits());
}

void VmObject::setByName(const Multiname* name, Atom value)
{
    if (!isDynamic() || !isPlainPublicName(name))
        toplevel()->throwReferenceError(kErrCannotCreateProperty, name, traits());
    setByAtom(name->name()->toAtom(), value);
}

bool VmObject::deleteByName(const Multiname* name)
{
    // The order counts: isPlainPublicName ensures that there is a name before it is turned into an
    // atom. A sealed object or an unsuitable name gives false without an error.
    return isDynamic() && isPlainPublicName(name) && deleteByAtom(name->name()->toAtom());
}

bool VmObject::hasByName(const Multiname* name)
{
    return isDynamic() && isPlainPublicName(name) && hasByAtom(name->name()->toAtom());
}

Atom VmObject::getDescendants(const Multiname*)
{
    toplevel()->throwTypeErrorArg(kErrDescendants, core()->formatTraitsName(traits()));
}

Atom VmObject::callByName(const Multiname* name, int32_t argc, Atom* argv)
{
    const Atom function = getByName(name);
    if (!isObjectAtom(function))
        toplevel()->throwTypeErrorArg(kErrNotAFunction, core()->formatMultiname(name));
    // The receiver takes the first element, so argv needs room for it even when there are no
    // arguments, and whatever the caller put there is lost.
    argv[0] = toAtom();
    return atomObject(function)->call(argc, argv);
}

// ---- Access by index -----------------------------------------------------------

// Large indices are string keys; reading never interns their spelling.
Atom VmObject::indexKey(uint32_t index, bool create) const
{
    // Creating suits a key about to be stored. Without it, the result is 0 if the spelling is not
    // in the intern table.
    if (create)
        return core()->internUint(index)->toAtom();
    String* name;
    return core()->findInternedUint(index, name) ? name->toAtom() : 0;
}

Atom VmObject::getByIndex(uint32_t index)
{
    if (index >= kIndexKeyLimit) {
        const Atom name = indexKey(index, false);
        // String keys in the tables are interned, so a spelling that was never interned cannot be
        // a stored property and no search is needed.
        return name ? getByAtom(name) : undefinedAtom;
    }
    // Below the limit an integer atom is already the normalised key, so normaliseName can be
    // skipped.
    if (isDynamic())
        return readDynamicChain(intAtom(index));
    bool found;
    const Atom value = searchDelegateChain(m_delegate, intAtom(index), found);
    if (found)
        return value;
    const Atom name = indexKey(index, false);
    if (!name)
        return undefinedAtom;
    throwPropertyNotFound(name);
}

void VmObject::setByIndex(uint32_t index, Atom value)
{
    if (index >= kIndexKeyLimit) {
        setByAtom(indexKey(index, true), value);
        return;
    }
    AtomHashTable* table = dynamicTable();
    if (!table)
        throwCannotCreate(indexKey(index, true));
    // This is the key that normaliseName gives for the same number, so an entry stored at 7 is
    // also found under the name "7".
    table->put(intAtom(index), value);
}

bool VmObject::deleteByIndex(uint32_t index)
{
    if (index >= kIndexKeyLimit)
        return deleteByAtom(indexKey(index, true));
    AtomHashTable* table = dynamicTable();
    if (!table)
        return false;
    // As with deletion by atom, removing an index that is not there still counts as success.
    table->remove(intAtom(index));
    return true;
}

bool VmObject::hasByIndex(uint32_t index)
{
    if (index >= kIndexKeyLimit)
        return hasByAtom(indexKey(index, true));
    const AtomHashTable* table = dynamicTable();
    return table && table->contains(intAtom(index));
}

// ---- Conversions ---------------------------------------------------------------

Atom VmObject::callPublicMethod(const char* name)
{
    VmCore* c = core();
    Multiname multiname(c->publicNamespaceForCurrentApi(), c->internCString(name));
    Toplevel* t = toplevel();
    const Binding binding = t->findBinding(traits(), multiname);
    // The array holds only the receiver, which the argument count of 0 leaves out.
    Atom argv[1] = {toAtom()};
    return t->callByBinding(toAtom(), &multiname, 0, argv, m_dispatchTable, binding);
}

// An answer of kind object (null included) is no primitive: the second
// method is asked, and an object from it too is an error.
Atom VmObject::convertWithHints(const char* first, const char* second)
{
    // The second method runs only if the first gives no primitive, so script side effects of the
    // second are not seen in the usual case.
    const Atom answer = callPublicMethod(first);
    if (atomKind(answer) != kObjectType)
        return answer;
    const Atom fallback = callPublicMethod(second);
    if (atomKind(fallback) != kObjectType)
        return fallback;
    toplevel()->throwTypeErrorArg(kErrConvertToPrimitive, core()->formatTraitsName(traits()));
}

// Asks for a value first: if valueOf gives 5, the result is 5 and toString is not called.
Atom VmObject::defaultValue() { return convertWithHints("valueOf", "toString"); }

// Asks in the opposite order, then converts the primitive answer to text: a toString method that
// returns the number 12 yields "12".
String* VmObject::toString() { return core()->convertToString(convertWithHints("toString", "valueOf")); }

String* VmObject::toObjectString()
{
    VmCore* c = core();
    // For traits named Point the result is "[object Point]"; if the name is null, concatStrings
    // puts the null text in its place.
    String* text = c->concatStrings(c->newStringLatin1CString("[object "), traits()->name());
    return c->concatStrings(text, c->newStringLatin1CString("]"));
}

// ---- Calls -----------------------------------------------------------------------

Atom VmObject::call(int32_t, Atom*) { toplevel()->throwTypeErrorName(kErrNotAFunction, "value"); }

// Throws like call above, so a subclass that can be constructed has to supply its own version.
Atom VmObject::construct(int32_t, Atom*) { toplevel()->throwTypeError(kErrNotAConstructor); }

Atom VmObject::applyTypeArgs(int32_t, Atom*) { toplevel()->throwTypeError(kErrNotParameterized); }

// ---- Enumeration -----------------------------------------------------------------

Atom VmObject::nameAtIndex(int32_t index)
{
    const AtomHashTable* table = dynamicTable();
    if (!table)
        return nullStringAtom;
    const Atom key = table->keyAtIndex(index);
    // Empty or special keys are reported as the null string, so such a place in the table is not
    // taken for a property.
    return isRealKey(key) ? key : nullStringAtom;
}

Atom VmObject::valueAtIndex(int32_t index)
{
    const AtomHashTable* table = dynamicTable();
    if (!table)
        return undefinedAtom;
    // The key is tested first, because the value beside a key that names no property has no
    // meaning to the caller.
    return isRealKey(table->keyAtIndex(index)) ? table->valueAtIndex(index) : nullStringAtom;
}

int32_t VmObject::nextIndex(int32_t index)
{
    AtomHashTable* table = dynamicTable();
    // An object without table room answers 0 whatever index is passed.
    return table ? table->nextIndex(index) : 0;
}

// ---- Answers of the subclasses ---------------------------------------------------

MethodClosure* VmObject::asMethodClosure() { return nullptr; }

// A callable answers for the code its method belongs to.
CodeContext* VmObject::functionCodeContext() const
{
    // The base callEnvironment gives null, so a plain object has no code context unless a subclass
    // supplies an environment.
    MethodEnv* env = callEnvironment();
    const AbcEnv* abcEnv = env ? env->scope()->abcEnv() : nullptr;
    return abcEnv ? abcEnv->codeContext() : nullptr;
}

ArrayObject* VmObject::asArrayObject() { return nullptr; }

VmObject* VmObject::asCallable() { return nullptr; }

MethodEnv* VmObject::callEnvironment() const { return nullptr; }

uint32_t VmObject::getLengthProperty()
{
    VmCore* c = core();
    Multiname length(c->publicNamespaceForCurrentApi(), c->internCString("length"));
    // Reads through the toplevel with the dispatch table, since getByName here looks only in
    // dynamic tables and would miss a declared length.
    return c->convertToUint32(toplevel()->readProperty(toAtom(), &length, m_dispatchTable));
}

void VmObject::setLengthProperty(uint32_t value)
{
    VmCore* c = core();
    Multiname length(c->publicNamespaceForCurrentApi(), c->internCString("length"));
    toplevel()->writeProperty(toAtom(), &length, intAtom(value), m_dispatchTable);
}

void VmObject::debugFormat(TextWriter& writer) const
{
    const Traits* t = traits();
    // Traits without a name are written as "{}"; the object's atom in hexadecimal then tells
    // instances apart.
    if (t->name())
        VmCore::writeTraitsQualifiedName(writer, t->ns(), t->name());
    else
        writer.writeString("{}");
    writer.writeChar('@').writeHex(toAtom());
}

// ---- Declared slots --------------------------------------------------------------

const SlotInfo& VmObject::slotInfo(uint32_t index) const { return traits()->getBindings()->slot(index); }

Atom VmObject::readSlot(uint32_t index) const
{
    const SlotInfo& slot = slotInfo(index);
    const void* field = fieldAt(slot.offset());
    switch (slot.storage()) {
    case SlotStorageType::Atom:
        return loadField<Atom>(field);
    case SlotStorageType::String:
        // The slot holds a bare pointer, so the kind is added here from the storage type; a null
        // pointer becomes the null of that kind.
        return atomFromPointer(loadField<void*>(field), kStringType);
    case SlotStorageType::Namespace:
        return atomFromPointer(loadField<void*>(field), kNamespaceType);
    case SlotStorageType::Int:
        return intAtom(loadField<int32_t>(field));
    case SlotStorageType::Uint:
        // Loading as unsigned keeps 0xFFFFFFFF at 4294967295, where the Int case above reads the
        // same bits as -1.
        return intAtom(loadField<uint32_t>(field));
    case SlotStorageType::Boolean:
        return booleanAtom(loadField<uint32_t>(field) != 0);
    case SlotStorageType::Number:
        return core()->atomFromDouble(loadField<double>(field));
    default:
        // The remaining storage types hold object pointers, as writeSlot stores them in its own
        // default case.
        return atomFromPointer(loadField<void*>(field), kObjectType);
    }
}

VmObject* VmObject::slotObject(uint32_t index) const
{
    const SlotInfo& slot = slotInfo(index);
    const void* field = fieldAt(slot.offset());
    switch (slot.storage()) {
    case SlotStorageType::Atom: {
        const Atom value = loadField<Atom>(field);
        // An atom slot can hold a value of another kind, so the kind is checked before the atom is
        // read as an object.
        return isObjectAtom(value) ? atomObject(value) : nullptr;
    }
    case SlotStorageType::String:
    case SlotStorageType::Namespace:
    case SlotStorageType::Int:
    case SlotStorageType::Uint:
    case SlotStorageType::Boolean:
    case SlotStorageType::Number:
        return nullptr;
    default:
        return loadField<VmObject*>(field);
    }
}

void VmObject::writeSlot(uint32_t index, Atom value)
{
    const SlotInfo& slot = slotInfo(index);
    void* field = fieldAt(slot.offset());
    switch (slot.storage()) {
    case SlotStorageType::Atom:
        // A slot with a declared type but atom storage does not keep undefined and stores null
        // instead; a slot without a type keeps undefined as it is.
        if (value == undefinedAtom && slot.type)
            value = nullObjectAtom;
        storeAtomWithBarrier(gc(), this, static_cast<Atom*>(field), value);
        return;
    case SlotStorageType::Int:
    case SlotStorageType::Uint:
        // One conversion serves both types because only the 32 bits are stored: -1 becomes
        // 0xFFFFFFFF, which readSlot turns back into -1 for Int and 4294967295 for Uint.
        storeField(field, core()->convertToUint32(value));
        return;
    case SlotStorageType::Boolean:
        // Stored as 32 bits to match the width readSlot loads; a one-byte bool would leave the
        // other bytes stale.
        storeField(field, uint32_t(VmCore::convertToBoolean(value)));
        return;
    case SlotStorageType::Number:
        storeField(field, core()->convertToNumber(value));
        return;
    case SlotStorageType::String:
        // Null and undefined are caught before the conversion, which would otherwise store them as
        // text.
        writePointerSlot(field, isNullOrUndefined(value) ? nullptr : core()->convertToString(value));
        return;
    case SlotStorageType::Namespace:
        // The throw does not return, so only a namespace pointer or null can reach the store.
        if (!isNullOrUndefined(value) && !isNamespaceAtom(value))
            throwSlotCoercion(value, slot.type);
        writePointerSlot(field, isNullOrUndefined(value) ? nullptr : atomPtr(value));
        return;
    default:
        writeObjectSlot(field, value, slot.type);
        return;
    }
}

void VmObject::writeObjectSlot(void* field, Atom value, Traits* slotType)
{
    // Null and undefined fit a slot of any object type and both clear it.
    if (isNullOrUndefined(value)) {
        writePointerSlot(field, nullptr);
        return;
    }
    // The kind test comes first because the subtype test reads the atom as an object. A slot
    // without a type takes any object.
    if (!isObjectAtom(value) || (slotType && !atomObject(value)->traits()->isSubtypeOf(slotType)))
        throwSlotCoercion(value, slotType);
    writePointerSlot(field, atomPtr(value));
}

void VmObject::writePointerSlot(void* field, const void* pointer)
{
    // Pointer slots are reference counted, so this barrier must be used for them; copying the
    // bytes with storeField would leave the counts unchanged.
    TVgc::GC::writeBarrierRC(gc(), this, field, pointer);
}

// ---- Errors ----------------------------------------------------------------------

void VmObject::throwSlotCoercion(Atom value, Traits* slotType) const
{
    VmCore* c = core();
    toplevel()->throwTypeErrorArgs(kErrTypeCoercion, c->describeAtom(value), c->formatTraitsName(slotType));
}

void VmObject::throwPropertyNotFound(Atom name) const
{
    // The name may be an integer atom, so it is interned to give the message a string: 7 is
    // reported as "7".
    toplevel()->throwReferenceErrorOnTraits(kErrPropertyNotFound, core()->internAtom(name), traits());
}

void VmObject::throwCannotInstantiate() const
{
    toplevel()->throwArgumentErrorArg(kErrCannotInstantiate, core()->formatTraitsName(traits()));
}

void VmObject::throwCannotCreate(Atom name) const
{
    toplevel()->throwReferenceErrorOnTraits(kErrCannotCreateProperty, core()->internAtom(name), traits());
}

} // namespace razuvez
