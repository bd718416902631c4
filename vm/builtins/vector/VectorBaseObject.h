#pragma once

// The native part every vector instance shares: the class object of its
// type and the fixed flag. The element storage and its guarded length belong
// to the subclasses, one per element kind.

#include <cstddef>
#include <cstdint>

#include "vm/core/VmObject.h"

namespace razuvez {

class ClassClosure;
class MethodEnv;
enum class BuiltinType : uint8_t;

class VectorBaseObject : public VmObject {
public:
    static constexpr int32_t kErrIndexOutOfRange = 1125;
    static constexpr int32_t kErrFixedLength = 1126;
    static constexpr int32_t kErrOutOfMemory = 1000;
    // Script code asking for more elements gets MemoryError 1000.
    static constexpr uint32_t kMaxLength = 0x7ffffff;

    VectorBaseObject(DispatchTable* dispatchTable, VmObject* delegate);
    ~VectorBaseObject() override;
    // The storage kind of a vector (VectorInt, VectorUint, VectorDouble or
    // VectorObject, which every Vector.<C> extends), None for any other object.
    static BuiltinType kindOf(const VmObject* object);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Names that are indexes reach the elements; other numbers are refused
    // (or out of range under compatibility bit 2); other names are read from
    // the prototypes. Nothing stores a dynamic property on a vector.
    Atom getByAtom(Atom name) override;
    void setByAtom(Atom name, Atom value) override;
    bool hasByAtom(Atom name) override;

    // 1-based, the length read at each step.
    Atom nameAtIndex(int32_t index) override;
    Atom valueAtIndex(int32_t index) override;
    int32_t nextIndex(int32_t index) override;

    virtual uint32_t getLength() = 0;
    // RangeError 1126 on a fixed vector, which keeps its length.
    virtual void setLength(uint32_t length) = 0;

    // Storage moves that look at neither the fixed flag nor the element
    // type. Opened slots hold 0, 0.0 or null; MemoryError 1000 beyond the
    // length limit.
    virtual void openSlots(uint32_t index, uint32_t count) = 0;
    virtual void removeSlots(uint32_t index, uint32_t count) = 0;
    virtual void reverseElements() = 0;
    // deleteCount elements at the index replaced by insertCount elements of
    // the source, a vector of the same storage, from its element offset on.
    virtual void spliceStorage(uint32_t index, uint32_t insertCount, uint32_t deleteCount, VectorBaseObject* source,
                               uint32_t offset) = 0;

    // Null until the creating class object stores itself.
    ClassClosure* vectorClass() const { return m_vectorClass; }
    void setVectorClass(ClassClosure* vectorClass);

    // Only length changes look at the flag: stores at existing indexes are
    // allowed on a fixed vector.
    bool isFixed() const { return m_fixed; }
    void setFixed(bool fixed) { m_fixed = fixed; }

    // ---- Natives -----------------------------------------------------------------

    static uint32_t lengthNative(VectorBaseObject* self, MethodEnv* env);
    static void setLengthNative(VectorBaseObject* self, uint32_t length, MethodEnv* env);
    static bool fixedNative(VectorBaseObject* self, MethodEnv* env);
    static void setFixedNative(VectorBaseObject* self, bool fixed, MethodEnv* env);

    // RangeError 1126 on a fixed vector.
    void checkLengthChangeAllowed();
    // Before any room is allocated for the length.
    void checkLengthLimit(uint64_t length);

    // RangeError 1125 with the index text and the length.
    [[noreturn]] void throwIndexOutOfRange(String* index, uint32_t length);
    [[noreturn]] void throwIndexOutOfRange(uint32_t index, uint32_t length);

protected:
    // A store at the length appends unless the vector is fixed; stores
    // further out are refused, and so is an append beyond the length limit.
    void checkStoreIndex(uint32_t index, uint32_t length);

private:
    enum class NameKind { Index, NonNegativeNumber, NegativeNumber, NoNumber };
    struct ClassifiedName {
        NameKind kind;
        uint32_t index;
    };
    ClassifiedName classifyName(Atom name);
    static ClassifiedName classifyNumber(double number);
    bool numbersAreIndexes() const;
    [[noreturn]] void refuseNumberName(Atom name, bool write);
    Atom readFromPrototypes(Atom name);

    // Counted.
    ClassClosure* m_vectorClass = nullptr;
    bool m_fixed = false;
};

} // namespace razuvez
