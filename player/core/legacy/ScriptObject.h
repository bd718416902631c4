#pragma once

// The object of the older script engine: a counted collector object with
// named variables (interned names, attribute bits, counted values), a
// prototype kept equal to its "__proto__" variable, accessor and watch
// entries, and a kind byte that tells which built-in class owns its
// native data.
//
// Variables live in a table of records that grows only when a set finds it
// full and at least three quarters live; deletion leaves holes, so record
// pointers stay valid until the next growth or compaction. A hash index is
// kept once the table holds eight or more positions. Names match by
// pointer in case-sensitive movies (SWF 7 on) and by their case-folded
// representatives below. Failures are null, 0 or undefined, never errors.

#include <cstdint>
#include <string>

#include "player/core/legacy/CoreObjectModel.h"
#include "player/core/legacy/ScriptObjectAux.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/core/player/ScriptAtom.h"
#include "vm/gc/RCObject.h"

namespace TVgc {
class GCWeakRef;
}

namespace razuvez {
class VmObject;
}

namespace coreplayer {

class CorePlayer;
class LegacyPlayerState;
class PropertyEntry;
class ScriptFunction;
class ScriptObjectHandle;
class ScriptThread;
class SecurityContext;
class VariableIndex;

class ScriptObject : public TVgc::RCObject, public CoreObject {
public:
    enum Kind : uint8_t {
        kObjectKind = 0,
        kArrayKind = 7,
        kDateKind = 8,
        kSoundKind = 9,
        kCameraKind = 12,
        kMicrophoneKind = 13,
        kSharedObjectDataKind = 20,
        kVmObjectKind = 39,
    };
    enum ObjectFlags : uint8_t {
        kHasAccessors = 1,
        kNativeAccessorsInstalled = 2,
        kHasResolve = 4,
    };
    static constexpr int32_t kMinCapacity = 4;
    static constexpr int32_t kIndexedCapacity = 8;
    static constexpr int64_t kMaxCapacity = 178956971;
    static constexpr uint8_t kMaxCallbackDepth = 64;
    static constexpr int32_t kMaxScopeLinks = 16;
    static constexpr uint32_t kTableHeaderWords = 3;

    // At least four positions, with an index from eight.
    static ScriptObject* create(CorePlayer& player, int32_t capacity);
    ~ScriptObject() override;

    virtual bool isFunction() const { return callHandler() != nullptr; }
    // A function the movie's actions defined; null for every other object.
    virtual ScriptFunction* asScriptFunction() { return nullptr; }
    // The timeline of a clip object; null for every other object.
    virtual ScriptThread* scriptThread() const { return nullptr; }

    CorePlayer* player() const { return m_player; }
    uint8_t kind() const { return m_kind; }
    void setKind(uint8_t kind) { m_kind = kind; }
    uint8_t flags() const { return m_flags; }
    uint32_t clipEventFlags() const { return m_clipEventFlags; }
    bool isFinalized() const { return m_finalized; }
    ScriptObject* proto() const { return m_proto; }
    bool isActivation() const { return m_isActivation; }
    void setActivation(bool on) { m_isActivation = on; }
    SecurityContext* securityContext() const { return m_securityContext; }
    const void* debugId() const { return m_debugId; }
    // The debugger hook that was told of this object is gone: its teardown
    // tells no one, and never asks a player that may be gone by then.
    void forgetDebuggerAnnouncement() { m_announced = 0; }

    // ---- The variable table -------------------------------------------------

    uint32_t count() const { return m_count; }
    uint32_t capacity() const { return m_capacity; }
    ScriptVariable* variables() const { return m_table ? reinterpret_cast<ScriptVariable*>(m_table + kTableHeaderWords) : nullptr; }
    VariableIndex* index() const { return m_index; }
    uint32_t liveCount() const;
    // Stores into the table's collector block with its barrier.
    void storeInTable(uintptr_t* slot, uintptr_t word);

    // ---- Lookup and setting -------------------------------------------------

    // The script may reach this object (the sandbox's lenient test).
    bool accessibleNow() const;
    // Whether the running code's names are case-sensitive (SWF 7 on).
    bool namesCaseSensitive() const;
    ScriptVariable* findVariable(ScriptAtom name, bool caseSensitive);
    ScriptVariable* findVariableExact(ScriptAtom name);
    // By the running code's case rule.
    ScriptVariable* findVariableByMovie(ScriptAtom name) { return findVariable(name, namesCaseSensitive()); }
    ScriptVariable* getVariableByName(const char* name);
    ScriptVariable* findVariableIgnoreCase(const char* name);
    ScriptVariable* findResolve();
    // The record written, or null when the set failed.
    ScriptVariable* setVariable(ScriptAtom name, ScriptAtom value, uint32_t setFlags);
    // 1 deleted, 0 absent or not deletable.
    int32_t deleteVariable(ScriptAtom name);
    // Null when hidden from the running code's version.
    ScriptObject* getPrototype();
    void setPrototype(ScriptAtom value, uint32_t setFlags);
    // Keeps the record's bound name.
    void storeValue(ScriptVariable* record, ScriptAtom value);
    PropertyEntry* findPropertyEntry(ScriptAtom name);
    void dropAccessor(ScriptAtom name);
    // Runs the watch callback, which may replace value; false when the
    // callback was no function or the object died meanwhile.
    bool callWatcher(PropertyEntry* entry, ScriptVariable* record, ScriptAtom& value, bool created);
    // While text fields are bound to variables, a clip object's variable
    // carries its canonical path in its value; the record is found again
    // when the table moved. False when the object died meanwhile. A path
    // the caller built already for the same set is used as it is.
    bool bindToFieldPath(ScriptVariable*& record, ScriptAtom name, const std::string& builtPath = {});

    // ---- The auxiliary record -------------------------------------------------

    bool hasOwnAux() const { return !(m_aux & 1); }
    const ScriptObjectAux& aux() const;
    ScriptObjectAux& ensureAuxRecord();
    void* nativeData() const { return aux().nativeData; }
    void setNativeData(void* data);
    void setNativeDataDestructor(NativeDataDestructor destructor);
    NativeDispatcher callHandler() const { return aux().callHandler; }
    void setCallHandler(NativeDispatcher handler);
    ScriptAtom primitiveValue() const { return aux().primitiveValue; }
    void setPrimitiveValue(ScriptAtom value);
    const char* registeredClassName() const { return aux().registeredClassName; }
    void setRegisteredClassName(const char* name);
    int32_t amfIndex() const { return aux().amfIndex; }
    void setAmfIndex(int32_t index);
    // The object's handle, made on first use.
    ScriptObjectHandle* getHandle();
    // Kind 39 with the script object as its native data.
    void setVmObject(razuvez::VmObject* object);
    // Kind 0, no native data and no function.
    bool lacksNativeData() const { return m_kind == kObjectKind && !nativeData() && !isFunction(); }

    // ---- Accessors and watches ---------------------------------------------

    static bool isCallableValue(ScriptAtom value);
    // 1 when installed.
    int32_t addProperty(ScriptAtom name, ScriptAtom getter, ScriptAtom setter, uint32_t flags);
    int32_t watch(ScriptAtom name, ScriptAtom callback, ScriptAtom userData);
    int32_t unwatch(ScriptAtom name);
    int32_t addNativeProperty(ScriptAtom name, NativeDispatcher handler, uint32_t getterIndex, uint32_t setterIndex,
                              uint32_t flags);
    // names: NUL-separated, ending with an empty name; on the prototype, once.
    int32_t installNativeProperties(const char* names, NativeDispatcher handler, uint32_t firstIndex);
    // "arguments" of an activation object, read and written through the
    // player's accessor for it; a plain undefined variable while the player
    // has none.
    int32_t addArgumentsProperty();

    // ---- Length and elements --------------------------------------------------

    int32_t getLength();
    int32_t lengthOf();
    ScriptVariable* setLength(int32_t length, bool create);
    void push(ScriptAtom value, uint32_t setFlags);
    // Undefined when empty.
    ScriptAtom pop();
    // Undefined outside 0 .. length - 1.
    ScriptAtom getAt(int32_t index);
    // Null outside 0 .. length - 1 or when the element is missing.
    ScriptVariable* getElement(int32_t index);
    // With listeners the element keeps its record and they hear of it;
    // else it is deleted first.
    void setAt(int32_t index, ScriptAtom value);
    // Element to takes element from's value; element from stays.
    void moveElement(int32_t from, int32_t to);
    void shiftElements(int32_t count);

    // ---- Clip events and typed setters ------------------------------------------

    // The clip-event bits of the object and its prototypes that its display
    // object can receive.
    uint32_t clipEventMask();
    void updateClipEventFlags() { m_clipEventFlags = clipEventMask(); }
    // 1 when a record was written; listeners hear of the name first.
    int32_t setStringVariable(const char* name, const char* text);
    int32_t setStringVariableAtom(ScriptAtom name, const char* text);
    int32_t setNumberVariable(const char* name, double value);
    int32_t setBoolVariable(const char* name, bool value);

    // ---- Shared-object data ----------------------------------------------------

    // The listeners told before a variable changes; the record is made first.
    std::vector<SharedObjectChangeListener*>& changeListenerSlot();
    // Shared-object data, and any object with listeners, tells of its
    // changes before they happen.
    bool hearsChanges() const { return m_kind == kSharedObjectDataKind || !aux().changeListeners.empty(); }
    void tellChange(ScriptAtom name);

    // ---- The value bridge's view ------------------------------------------------

    int32_t nativeKind() const override { return m_kind; }
    // A Date's native data is its time value.
    bool dateValue(double& out) const override;
    razuvez::VmObject* heldScriptObject() const override;
    // A timeline's object is attached to its timeline.
    bool isAttached() const override { return scriptThread() != nullptr; }
    // The live variables in table order.
    int32_t variableCount() const override { return int32_t(liveCount()); }
    Variable variableAt(int32_t index) const override;
    void setVariable(StringRep16* name, ScriptAtom value) override;
    // Uncounted, and without the sandbox's test.
    ScriptAtom toAtom() const override { return {reinterpret_cast<uint64_t>(this) | ScriptAtom::kObject}; }

    // ---- Names, parents and teardown ----------------------------------------

    // The class name, computed once.
    ScriptAtom typeName();
    // The object that holds this one as a member, while it lives.
    ScriptObject* parentObject() const;
    void setParentObject(ScriptObject* parent);
    // The name under which this object stores value; undefined when none.
    ScriptAtom nameOfMember(ScriptObject* value) const;
    // Calls a native function object: its result, undefined for one without
    // a handler. thisAfter receives the this value as the native left it: a
    // constructor may refuse by clearing it.
    ScriptAtom call(ScriptAtom thisValue, const ScriptAtom* arguments, int32_t count, bool construct,
                    ScriptAtom* thisAfter = nullptr);
    // Releases everything the object holds, once.
    void teardown();

    // ---- Super references -------------------------------------------------------

    // An object standing for "super" of target, a plain object or another
    // super reference: each reference starts its lookups one prototype
    // above where its target's start.
    static ScriptObject* makeSuperReference(CorePlayer& player, ScriptObject* target);
    bool isSuperReference() const { return m_superTarget.asObject() != nullptr; }
    // The plain object under a chain of references: the this value of a
    // call made through it. Null when an object of the chain went.
    ScriptObject* innermostSuperTarget() const;
    // Where a lookup on this reference starts; null for a broken chain.
    ScriptObject* superLookupStart() const;

protected:
    explicit ScriptObject(CorePlayer& player, int32_t capacity);
    void setSecurityContext(SecurityContext* context) { m_securityContext = context; }

private:
    friend class ScriptVariableIterator;

    LegacyPlayerState& state() const;
    void allocateTable(uint32_t capacity);
    ScriptVariable* scanRecords(StringRep16* name, bool caseSensitive) const;
    void makeIndex(uint32_t capacity);
    // Room for one more record: compaction, growth when three quarters live.
    void makeRoom();
    ScriptVariable* createRecord(StringRep16* name, uint32_t flags);
    bool replaceElement(ScriptAtom name, ScriptAtom value);
    ScriptVariable* findInheritedAccessor(ScriptAtom name, ScriptObject*& holder);
    void noteSpecialName(ScriptAtom name, ScriptAtom value);
    void clearSpecialName(ScriptAtom name, ScriptAtom oldValue);
    bool runSetter(PropertyEntry* entry, ScriptAtom value);
    // The canonical path of a clip object's variable ("_level0/c:x"), its
    // record found again when the table moved while it was built; empty
    // for no clip on the display list, or when the object died or the record went.
    std::string fieldPathOf(ScriptVariable*& record, ScriptAtom name, bool& failed);
    // Fields bound to the variable take its value at the next frame; the
    // path, when it had to be built, is left in builtPath.
    bool noteBoundFields(ScriptVariable*& record, ScriptAtom name, std::string& builtPath);
    // Fields bound to a deleted variable show no text.
    void clearBoundFields(ScriptAtom name, ScriptAtom boundPath);
    PropertyEntry* ensurePropertyEntry(ScriptAtom name);
    ScriptAtom inheritedValue(ScriptAtom name);
    bool isAlive() const { return !m_finalized; }
    // The clip-event bit a name sets, or -1.
    int32_t clipEventBit(ScriptAtom name) const;
    uint32_t versionFlagsCleared(int32_t version) const;

    CorePlayer* m_player;
    RCScriptAtom m_superTarget;
    ScriptObject* m_proto = nullptr;
    ScriptVariable* m_lastFound = nullptr;
    VariableIndex* m_index = nullptr;
    // The table's collector block: a header of three words, then the records.
    uint64_t* m_table = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint8_t m_finalized = 0;
    uint32_t m_clipEventFlags = 0;
    uintptr_t m_aux;
    SecurityContext* m_securityContext = nullptr;
    const void* m_debugId;
    TVgc::GCWeakRef* m_parent = nullptr;
    RCScriptAtom m_typeName;
    uint8_t m_flags = 0;
    uint8_t m_kind = kObjectKind;
    uint8_t m_isActivation = 0;
    // Told to a debugger when made, so its removal is told too.
    uint8_t m_announced = 0;
};

} // namespace coreplayer
