#pragma once

// The core's table of the builtin types' Traits, filled once while the
// builtin block is parsed: the instance types by their builtin type code
// (Array .. XML, the null and void types included) and the class types the
// VM tests against without a name lookup. Every type found gets its code.

#include <cstdint>

namespace razuvez {

class PoolObject;
class String;
class Traits;
enum class BuiltinType : uint8_t;

class BuiltinTraits {
public:
    enum class ClassType : uint8_t { Object, Class, Math, Int, Uint, Number, String, Boolean, Vector, Count };

    BuiltinTraits() { clear(); }

    void clear();
    // After the builtin block's instance infos: the null and void types are
    // made in the pool, the others looked up by name and given their codes.
    void initInstanceTypes(PoolObject* pool);
    // After the builtin block's class infos.
    void initClassTypes(PoolObject* pool);
    // The pool's first class Traits of the interned name, or null.
    static Traits* findClassTraits(PoolObject* pool, String* name);

    // Null for codes without an entry and for types not loaded.
    Traits* instanceTraits(BuiltinType type) const;
    Traits* classTraits(ClassType type) const { return m_classes[uint32_t(type)]; }
    void setInstanceTraits(BuiltinType type, Traits* traits);

private:
    static constexpr uint32_t kInstanceTypeCount = 25;

    Traits* makeSingletonType(PoolObject* pool, const char* name, BuiltinType type);
    void renameForDisplay(BuiltinType type, int32_t coreString);

    Traits* m_instances[kInstanceTypeCount];
    Traits* m_classes[uint32_t(ClassType::Count)];
};

} // namespace razuvez
