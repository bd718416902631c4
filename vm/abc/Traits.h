#pragma once

// The description of one kind of script object: an instance type, a class
// object, a script's global object, an activation or catch scope, an
// interface, a run-time instantiated type or a builtin singleton. Its member
// table (TraitsBindings) and the metadata positions of its members
// (TraitsMetadata) are rebuilt from the ABC bytes whenever the weakly held
// copies have been collected.

#include <cstdint>

#include "vm/abc/Binding.h"
#include "vm/abc/NativeClassBinding.h"
#include "vm/abc/SlotBitmap.h"
#include "vm/gc/GCTraceableObject.h"

namespace TVgc {
class GC;
class GCWeakRef;
template <class T>
class GCList;
} // namespace TVgc

namespace razuvez {

class MethodInfo;
class Namespace;
class PoolObject;
class ScopeTypes;
class String;
class TextWriter;
class Toplevel;
class TraitsBindings;
class TraitsMetadata;
class VmCore;
class VmObject;

enum class TraitsPosType : uint8_t {
    Instance = 0,
    Class = 1,
    Script = 2,
    Catch = 3,
    Activation = 4,
    Singleton = 5,
    Rt = 6,
    Interface = 7,
};

// Codes given to the builtin classes by name when the builtin block loads.
// Any stands for "*", which has no traits (a null pointer).
enum class BuiltinType : uint8_t {
    Any = 0,
    Array = 1,
    Boolean = 2,
    Class = 3,
    Date = 4,
    Error = 5,
    Function = 6,
    Int = 7,
    Math = 8,
    MethodClosure = 9,
    Namespace = 10,
    Null = 11,
    Number = 12,
    Object = 13,
    QName = 14,
    RegExp = 15,
    String = 16,
    Uint = 17,
    Vector = 18,
    VectorDouble = 19,
    VectorInt = 20,
    VectorObject = 21,
    VectorUint = 22,
    Void = 23,
    XMLList = 24,
    XML = 25,
    None = 26,
};

// Types whose values have no plain object pointer representation: Boolean,
// int, Number, Object, uint, void.
inline constexpr uint32_t kNonPointerBuiltinMask = 0x823084;

constexpr bool hasPlainPointerRepresentation(BuiltinType t) { return ((kNonPointerBuiltinMask >> uint32_t(t)) & 1) == 0; }

// Whether values of the two types share a machine representation.
bool isRepresentationCompatible(BuiltinType a, BuiltinType b);

class Traits : public TVgc::GCTraceableObject {
public:
    enum Flag : uint16_t {
        kDynamic = 0x0001,
        kResolved = 0x0002,
        kFinal = 0x0004,
        // Set and cleared again within one common-base search of the verifier.
        kCommonBaseMark = 0x0008,
        kOutOfLineDynamicTable = 0x0010,
        kClassBindingFlagA = 0x0020,
        kHasOwnInterfaces = 0x0040,
        kRestrictedInheritance = 0x0080,
        kClassBindingFlagC = 0x0100,
    };

    static constexpr uint32_t kPrimaryDepth = 8;
    // The primary offset of a traits that sits in the secondary list.
    static constexpr uint8_t kSecondaryOffset = kPrimaryDepth;
    // Room for the dynamic property table behind the slots.
    static constexpr uint32_t kDynamicTableSize = 16;

    static Traits* create(PoolObject* pool, Traits* base, uint16_t nativeSize, uint16_t slotsOffset,
                          const uint8_t* abcPosition, TraitsPosType kind);
    // A catch scope: one slot, named after the exception variable, typed by
    // the exception entry's type. Built and resolved at once.
    static Traits* newCatchTraits(Toplevel* toplevel, PoolObject* pool, const uint8_t* typePosition,
                                  Namespace* ns, String* name);
    // A run-time instantiation of a generic type (Vector.<T>).
    static Traits* newRuntimeTraits(Traits* generic, String* name, Namespace* ns, Traits* base,
                                    Traits* typeParameter);

    ~Traits() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // ---- Identity ------------------------------------------------------------

    VmCore* core() const { return m_core; }
    PoolObject* pool() const { return m_pool; }
    Traits* base() const { return m_base; }
    Traits* typeParameter() const { return m_typeParameter; }
    Traits* instanceTraits() const { return m_instanceTraits; }
    Namespace* ns() const { return m_namespace; }
    String* name() const { return m_name; }
    Namespace* protectedNamespace() const { return m_protectedNamespace; }
    MethodInfo* init() const { return m_init; }
    ClassFactory classFactory() const { return m_classFactory; }
    const uint8_t* abcPosition() const { return m_abcPosition; }
    const uint8_t* metadataPosition() const { return m_metadataPosition; }
    ScopeTypes* declaringScope() const { return m_declaringScope; }
    BuiltinType builtinType() const { return m_builtinType; }
    TraitsPosType kind() const { return m_kind; }
    uintptr_t dispatchTableWord() const { return m_dispatchTableWord; }

    void setNamespace(Namespace* ns);
    void setName(String* name);
    void setProtectedNamespace(Namespace* ns);
    void setInit(MethodInfo* init);
    void setClassFactory(ClassFactory factory) { m_classFactory = factory; }
    void setInstanceTraits(Traits* instanceTraits);
    void setMetadataPosition(const uint8_t* position) { m_metadataPosition = position; }
    void setDeclaringScope(ScopeTypes* scope);
    void setBuiltinType(BuiltinType type) { m_builtinType = type; }

    // ---- Flags ---------------------------------------------------------------

    uint16_t flags() const { return m_flags; }
    bool hasFlag(Flag flag) const { return (m_flags & flag) != 0; }
    void setFlag(Flag flag) { m_flags = uint16_t(m_flags | flag); }
    void clearFlag(Flag flag) { m_flags = uint16_t(m_flags & ~flag); }

    bool isDynamic() const { return hasFlag(kDynamic); }
    bool isResolved() const { return hasFlag(kResolved); }
    bool isFinal() const { return hasFlag(kFinal); }
    bool isInterface() const { return m_kind == TraitsPosType::Interface; }
    bool hasOutOfLineDynamicTable() const { return hasFlag(kOutOfLineDynamicTable); }

    // ---- Sizes ---------------------------------------------------------------

    uint32_t nativeSize() const { return m_nativeSize; }
    uint32_t slotsOffset() const { return m_slotsOffset; }
    // 0 when the instances have no dynamic property table.
    uint32_t dynamicTableOffset() const { return m_dynamicTableOffset; }
    uint32_t totalSize() const { return m_totalSize; }
    const SlotBitmap& slotBitmap() const { return m_slotBitmap; }

    // ---- Bindings and metadata -----------------------------------------------

    // The weakly held copies, rebuilt when they have been collected.
    TraitsBindings* getBindings();
    TraitsMetadata* getMetadata();
    // Builds a new bindings object; errors go to the toplevel, and without one
    // (data validated before) an inconsistency stops the process.
    TraitsBindings* buildTraitsBindings(Toplevel* toplevel, bool withLayout);
    TraitsMetadata* buildTraitsMetadata();
    // Fixes the slot layout and checks overrides and interface implementations,
    // of every unresolved supertype first.
    void resolveTraitsSignatures(Toplevel* toplevel);

    // Type of a slot, or the return type of a getter; null for anything else.
    Traits* bindingTraits(Binding b);

    // ---- Subtype tests -------------------------------------------------------

    // other: not null ("*" has no traits).
    bool isSubtypeOf(Traits* other)
    {
        if (supertypeAt(other->m_primaryOffset) == other)
            return true;
        if (other->m_primaryOffset != kSecondaryOffset)
            return false;
        if (m_secondaryMissCache == missCacheWord(other))
            return false;
        return this == other || isSecondarySubtype(other);
    }
    bool isSecondarySubtype(Traits* other);
    uint8_t primaryOffset() const { return m_primaryOffset; }
    Traits* primarySupertype(uint32_t depth) const { return m_primarySupertypes[depth]; }
    // Null-terminated: interfaces and ancestors deeper than the display.
    Traits* const* secondarySupertypes() const { return m_secondarySupertypes; }

    // ---- Instances -----------------------------------------------------------

    // Releases what an object holds in its slots and dynamic table and zeroes
    // them and its native part; the header stays. Not inside a sweep, whose
    // dead values must not be touched.
    void destroyInstance(VmObject* object) const;
    void traceSlots(TVgc::GC* gc, const VmObject* object) const;
    // Stores in the object the declared value of each of this traits' own
    // slots whose value is not all zero. An interpreted initialiser finds
    // them stored when its body starts; compiled initialisers store their
    // values themselves.
    void initSlotDefaults(VmObject* object, Toplevel* toplevel);

    // ---- Names ---------------------------------------------------------------

    String* qualifiedName();
    // The qualified name as messages show it; "{}" without a name.
    void print(TextWriter& writer) const;
    // Index of the namespace in the pool's namespace pool, or -1.
    int32_t namespaceIndex() const;
    void describe(TextWriter& writer) const;

private:
    Traits(PoolObject* pool, Traits* base, uint16_t nativeSize, uint16_t slotsOffset, const uint8_t* abcPosition,
           TraitsPosType kind);

    friend class TraitsBuilder;

    Traits* supertypeAt(uint8_t offset) const
    {
        return offset == kSecondaryOffset ? m_secondaryHitCache : m_primarySupertypes[offset];
    }
    static uintptr_t missCacheWord(const Traits* t) { return reinterpret_cast<uintptr_t>(t) ^ kMissCacheFlip; }
    static constexpr uintptr_t kMissCacheFlip = uintptr_t(1) << 63;

    void initPrimarySupertypes();
    void initSecondarySupertypes();
    void collectInterfaces(TVgc::GCList<Traits>& found);
    Traits** allocateSupertypeList(uint32_t count);
    void setSecondarySupertypes(Traits** list);

    uint32_t initialBindingsCapacity() const;
    void printBindings(TraitsBindings* bindings);
    void cacheBindings(TraitsBindings* bindings);
    void forgetBindings();

    void resolveSelf(Toplevel* toplevel);
    void computeInstanceSize(TraitsBindings* bindings);
    void synthesizeInit(Toplevel* toplevel, TraitsBindings* bindings);
    template <typename Visit>
    void forEachNonZeroDefault(Toplevel* toplevel, TraitsBindings* bindings, Visit visit);
    bool checkOverrideSignatures(Toplevel* toplevel, TraitsBindings* bindings);
    bool checkInterfaceImplementations(Toplevel* toplevel, TraitsBindings* bindings);
    bool checkImplementation(Toplevel* toplevel, TraitsBindings* interfaceBindings, Binding interfaceBinding,
                             TraitsBindings* bindings, Binding binding);
    bool reportSignatureMismatch(Toplevel* toplevel, MethodInfo* virt, MethodInfo* over);
    void buildSlotBitmap(TraitsBindings* bindings);

    VmCore* const m_core;
    Traits* const m_base;
    Traits* m_typeParameter = nullptr;
    Traits* m_secondaryHitCache = nullptr;
    uintptr_t m_secondaryMissCache = kMissCacheFlip;
    Traits* m_primarySupertypes[kPrimaryDepth] = {};
    Traits** m_secondarySupertypes = nullptr;
    PoolObject* const m_pool;
    Traits* m_instanceTraits = nullptr;
    Namespace* m_namespace = nullptr;
    String* m_name = nullptr;
    Namespace* m_protectedNamespace = nullptr;
    MethodInfo* m_init = nullptr;
    ClassFactory m_classFactory = nullptr;
    const uint8_t* const m_abcPosition;
    const uint8_t* m_metadataPosition = nullptr;
    SlotBitmap m_slotBitmap;
    TVgc::GCWeakRef* m_bindings;
    TVgc::GCWeakRef* m_metadata;
    ScopeTypes* m_declaringScope = nullptr;
    String* m_qualifiedName = nullptr;
    uint16_t m_nativeSize;
    uint16_t m_slotsOffset;
    uint32_t m_dynamicTableOffset = 0;
    uint32_t m_totalSize;
    BuiltinType m_builtinType = BuiltinType::None;
    TraitsPosType m_kind;
    uint8_t m_bindingsSizeExponent = 0;
    uint8_t m_primaryOffset = 0;
    uint16_t m_flags = 0;
    uintptr_t m_dispatchTableWord = 0;
};

} // namespace razuvez
