#pragma once

// The base of every object that script code can see. Compiled code, the
// interpreter and the native classes share its layout: the virtual table and
// count word of RCObject, the dispatch table, the delegate, then the native
// fields of subclasses, then the declared slots and the dynamic-property
// table at the offsets the instance Traits give. The 40 virtual operations
// below, in this order, are how the VM reads, writes, deletes, tests,
// enumerates, calls and converts any object; subclasses append theirs.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/ScriptValueObject.h"
#include "vm/gc/GC.h"

namespace razuvez {

class ArrayObject;
class AtomHashTable;
class CodeContext;
class DispatchTable;
class HeapHashtable;
class MemoryVisitor;
class MethodClosure;
class MethodEnv;
class Multiname;
class String;
class TextWriter;
class Toplevel;
class Traits;
class VmCore;
struct SlotInfo;

class VmObject : public ScriptValueObject {
public:
    static constexpr uint32_t kAllocFlags = TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::Finalize
        | TVgc::GC::RefCounted | TVgc::GC::ExactTrace;
    // Index names at or above this are string keys; below it, integer keys.
    static constexpr uint32_t kIndexKeyLimit = 0x10000000;
    static constexpr uint32_t kFirstTableCapacity = 2;

    // extra: the Traits' total instance size minus their native size (the
    // declared slots and the in-line table), behind the C++ object.
    static void* operator new(size_t size, TVgc::GC* gc, size_t extra)
    {
        return gc->allocate(size + extra, kAllocFlags);
    }
    // Objects without slots or table room behind the C++ object.
    static void* operator new(size_t size, TVgc::GC* gc) { return gc->allocate(size, kAllocFlags); }
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void* object, TVgc::GC*, size_t) { TVgc::GC::freeObject(object); }
    static void operator delete(void* object, TVgc::GC*) { TVgc::GC::freeObject(object); }
    static void operator delete(void* object) { TVgc::GC::freeObject(object); }

    // A plain object of the dispatch table's Traits, allocated with their
    // slot and table room.
    static VmObject* create(TVgc::GC* gc, DispatchTable* dispatchTable, VmObject* delegate);

    VmObject(DispatchTable* dispatchTable, VmObject* delegate);
    // A capacity above 0 sets up the in-line table of a dynamic object at once.
    VmObject(DispatchTable* dispatchTable, VmObject* delegate, int32_t capacity);
    VmObject(const VmObject&) = delete;
    VmObject& operator=(const VmObject&) = delete;

    // ==== The virtual operations, in slot order ===============================

    ~VmObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    Atom toAtom() const override { return atomFromPointer(this, kObjectType); }
    virtual size_t approximateSize();
    virtual void reportOwnedMemory(MemoryVisitor& visitor);
    virtual Atom getDescendants(const Multiname* name);
    // argv[0] is the receiver slot; argc counts the arguments after it.
    virtual Atom callByName(const Multiname* name, int32_t argc, Atom* argv);

    // Names are any atoms; they are normalised before they reach the table.
    virtual Atom getByAtom(Atom name);
    virtual void setByAtom(Atom name, Atom value);
    virtual bool deleteByAtom(Atom name);
    virtual bool hasByAtom(Atom name);
    virtual bool isEnumerableByAtom(Atom name);
    virtual void setEnumerableByAtom(Atom name, bool enumerable);

    virtual Atom getByName(const Multiname* name);
    virtual void setByName(const Multiname* name, Atom value);
    virtual bool deleteByName(const Multiname* name);
    virtual bool hasByName(const Multiname* name);

    virtual Atom getByIndex(uint32_t index);
    virtual void setByIndex(uint32_t index, Atom value);
    virtual bool deleteByIndex(uint32_t index);
    virtual bool hasByIndex(uint32_t index);

    // Number hint.
    virtual Atom defaultValue();
    // String hint.
    virtual String* toString();
    virtual Atom call(int32_t argc, Atom* argv);
    virtual Atom construct(int32_t argc, Atom* argv);

    // Enumeration over the dynamic table: indices from nextIndex(0) on, 0 ends.
    virtual Atom nameAtIndex(int32_t index);
    virtual Atom valueAtIndex(int32_t index);
    virtual int32_t nextIndex(int32_t index);

    virtual Atom applyTypeArgs(int32_t argc, Atom* argv);
    virtual MethodClosure* asMethodClosure();
    virtual String* toObjectString();
    virtual CodeContext* functionCodeContext() const;
    virtual ArrayObject* asArrayObject();
    virtual uint32_t getLengthProperty();
    virtual void setLengthProperty(uint32_t length);
    virtual VmObject* asCallable();
    virtual void debugFormat(TextWriter& writer) const;
    virtual MethodEnv* callEnvironment() const;
    // name: already normalised. A stored 0 counts as absent.
    virtual bool findOwnDynamic(Atom name, Atom& value);

    // ==== Fields and their accessors ==========================================

    DispatchTable* dispatchTable() const { return m_dispatchTable; }
    VmObject* delegate() const { return m_delegate; }
    void setDelegate(VmObject* delegate);
    Traits* traits() const;
    Toplevel* toplevel() const;
    VmCore* core() const;
    TVgc::GC* gc() const { return TVgc::GC::collectorOf(this); }

    // A table exists only for dynamic Traits with a table offset; Traits
    // flag 0x10 keeps it in a HeapHashtable of its own.
    bool isDynamic() const;
    bool hasDynamicTableRoom() const;
    bool keepsTableOutOfLine() const;
    // The table, made on first use (capacity 2); null for objects without one.
    AtomHashTable* dynamicTable();
    void initDynamicTable(int32_t capacity);

    // ==== Declared slots ======================================================

    Atom readSlot(uint32_t index) const;
    // The object in an object slot, or in an atom slot that holds one.
    VmObject* slotObject(uint32_t index) const;
    // Converts to the slot's storage kind; a value of another class or a
    // non-namespace in a Namespace slot raises TypeError 1034. Undefined is
    // stored as null in a typed atom slot.
    void writeSlot(uint32_t index, Atom value);

    // ==== Errors of constructors and writers ==================================

    [[noreturn]] void throwCannotInstantiate() const;
    [[noreturn]] void throwCannotCreate(Atom name) const;

    // The key a name has in a dynamic table: an integer atom for an array
    // index below 2^28, else the interned string.
    Atom normaliseName(Atom name) const;

protected:
    // The value of the first object from `first` along the delegates whose
    // own table holds the key; objects without table room are passed over.
    Atom searchDelegateChain(VmObject* first, Atom key, bool& found);

private:
    void* fieldAt(uint32_t offset) const { return reinterpret_cast<char*>(const_cast<VmObject*>(this)) + offset; }
    const SlotInfo& slotInfo(uint32_t index) const;
    HeapHashtable** outOfLineTableField() const;
    AtomHashTable* existingTable() const;

    Atom readSealedChain(Atom key, Atom name);
    Atom readDynamicChain(Atom key);
    Atom indexKey(uint32_t index, bool create) const;
    Atom callPublicMethod(const char* name);
    Atom convertWithHints(const char* first, const char* second);
    void writeObjectSlot(void* field, Atom value, Traits* slotType);
    void writePointerSlot(void* field, const void* pointer);
    [[noreturn]] void throwSlotCoercion(Atom value, Traits* slotType) const;
    [[noreturn]] void throwPropertyNotFound(Atom name) const;

    DispatchTable* const m_dispatchTable;
    VmObject* m_delegate = nullptr;
};

} // namespace razuvez
