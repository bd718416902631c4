#pragma once

// The resolved shape of a method: result and parameter types, default values
// and frame sizes. Built on demand from the method_info and method_body
// records and held only weakly by its method, so the core's bounded cache
// decides how many stay alive between uses.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/BoundedCache.h"

namespace razuvez {

class Traits;

class MethodSignature : public BoundedCacheItem {
public:
    // Room for the receiver's and each parameter's type, then the defaults.
    static MethodSignature* create(TVgc::GC* gc, int32_t paramCount, int32_t optionalCount);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    Traits* returnType() const { return m_returnType; }
    const uint8_t* codeStart() const { return m_codeStart; }
    int32_t paramCount() const { return m_paramCount; }
    int32_t optionalCount() const { return m_optionalCount; }
    int32_t requiredParamCount() const { return m_paramCount - m_optionalCount; }
    int32_t argBytes() const { return m_argBytes; }
    int32_t maxStack() const { return m_maxStack; }
    int32_t localCount() const { return m_localCount; }
    int32_t maxScope() const { return m_maxScope; }
    int32_t frameSize() const { return m_frameSize; }
    bool isNative() const { return m_isNative; }
    bool needsArgArray() const { return m_needsArgArray; }

    // 0 is the receiver, 1..paramCount the parameters; null for any.
    Traits* paramType(int32_t i) const { return types()[i]; }
    // The default of parameter paramCount - optionalCount + i.
    Atom optionalDefault(int32_t i) const { return defaults()[i]; }

    void setReturnType(Traits* type);
    void setParamType(int32_t i, Traits* type);
    void setOptionalDefault(int32_t i, Atom value);
    void setCodeStart(const uint8_t* code) { m_codeStart = code; }
    void setFrame(int32_t maxStack, int32_t localCount, int32_t maxScope);
    void setKind(bool isNative, bool needsArgArray);

private:
    MethodSignature(int32_t paramCount, int32_t optionalCount);

    Traits** types() const { return reinterpret_cast<Traits**>(const_cast<MethodSignature*>(this) + 1); }
    Atom* defaults() const { return reinterpret_cast<Atom*>(types() + m_paramCount + 1); }

    Traits* m_returnType = nullptr;
    const uint8_t* m_codeStart = nullptr;
    const int32_t m_paramCount;
    const int32_t m_optionalCount;
    int32_t m_argBytes;
    int32_t m_maxStack = 0;
    int32_t m_localCount = 0;
    int32_t m_maxScope = 0;
    int32_t m_frameSize = 0;
    bool m_isNative = false;
    bool m_needsArgArray = false;
};

static_assert(sizeof(Atom) == sizeof(Traits*), "types and defaults share one word array");

} // namespace razuvez
