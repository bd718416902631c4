#pragma once

// The description of one script method: where its method_info record lies in
// its ABC block, which class declares it, and its two entry points. Made by
// the ABC reader for every method of a block; the execution manager installs
// the entry points.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/gc/GCTraceableObject.h"

namespace TVgc {
class GCWeakRef;
}

namespace razuvez {

class MethodEnv;
class MethodSignature;
class PoolObject;
class ScopeTypes;
class String;
class TextWriter;
class Toplevel;
class Traits;
struct NativeMethodBinding;

// Called with the environment, the argument count and the arguments as atoms
// (element 0 the receiver).
using MethodInvoker = Atom (*)(MethodEnv* env, int32_t argc, Atom* argv);

class MethodInfo : public TVgc::GCTraceableObject {
public:
    // The low byte is the ABC method_info flags byte as read.
    enum Flags : uint32_t {
        kNeedArguments = 0x01,
        kNeedActivation = 0x02,
        kNeedRest = 0x04,
        kHasOptional = 0x08,
        kIgnoreRest = 0x10,
        kNative = 0x20,
        kSetsDxns = 0x40,
        kHasParamNames = 0x80,
        kIsGetter = 0x100,
        kIsSetter = 0x200,
        kOverride = 0x400,
        kBuiltinPool = 0x800,
        kUnboxedThisOverride = 0x1000,
        kCompiledCode = 0x2000,
        kNeedsDxns = 0x4000,
        kHasExceptions = 0x8000,
        kVerified = 0x10000,
        kVerifyQueued = 0x20000,
        kFinal = 0x40000,
        kBoundToClass = 0x80000,
        kAbcBody = 0x100000,
        kResolved = 0x200000,
        kStaticInit = 0x400000,
        kUnboxedFrame = 0x800000,
        kInterpreted = 0x2000000,
        kAllParamsUntyped = 0x20000000,
        kIsFunction = 0x40000000,
        kAllOptionalUndefined = 0x80000000,
    };

    enum Flags2 : uint8_t {
        kBoundToDeclarer = 0x01,
        kHandlerSupplied = 0x02,
        kBindingApplied = 0x04,
        kOsrEnabled = 0x08,
        kTakesArgumentValues = 0x10,
    };

    // The handler of a native method, or the compiled code in the first word;
    // for a bytecode method its exception table and on-stack-replacement
    // threshold.
    union NativeHandler {
        struct {
            void (*function)();
            intptr_t adjustment;
        } native;
        struct {
            TVgc::GCTraceableObject* exceptionTable;
            uint32_t osrThreshold;
        } bytecode;
    };

    // A method of an ABC block: bound to a native handler, or to compiled
    // code, or with neither run from its ABC body.
    static MethodInfo* create(TVgc::GC* gc, int32_t methodId, PoolObject* pool, const uint8_t* abcInfo,
                              uint8_t abcFlags, const NativeMethodBinding* nativeBinding, const void* compiledCode);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Binds the method to its declaring class or instance; false when it has
    // a declarer already, which stays.
    bool makeMethodOf(Traits* traits);
    // Makes the method a function closing over the scope (null: none); a
    // method bound to a class cannot be one (1107).
    void makeFunction(Toplevel* toplevel, ScopeTypes* scope);
    // The declaring class or instance, or the traits of a function's scope.
    Traits* declaringTraits() const;
    // A function's declaring scope; null for other methods.
    ScopeTypes* declaringScope() const;
    bool isInitializerOf(const Traits* traits) const;
    void setActivationTraits(Traits* traits);
    void setActivationScope(ScopeTypes* scope);
    Traits* activationTraits() const;

    int32_t methodId() const { return m_methodId; }
    PoolObject* pool() const { return m_pool; }
    const uint8_t* abcInfo() const { return m_abcInfo; }
    uint32_t flags() const { return m_flags; }
    uint8_t flags2() const { return m_flags2; }
    void setFlags(uint32_t added) { m_flags |= added; }
    void clearFlags(uint32_t removed) { m_flags &= ~removed; }
    void setFlags2(uint8_t added) { m_flags2 |= added; }
    void clearFlags2(uint8_t removed) { m_flags2 &= uint8_t(~removed); }

    bool isNative() const { return m_flags & kNative; }
    bool hasAbcBody() const { return m_flags & kAbcBody; }
    bool isCompiled() const { return m_flags & kCompiledCode; }

    // The position of the method_body record (a bytecode method), or the thunk.
    const void* abcBody() const { return m_abcBody; }
    void setAbcBody(const void* body) { m_abcBody = body; }
    const NativeHandler& nativeHandler() const { return m_nativeHandler; }
    void setNativeHandler(void (*function)(), intptr_t adjustment);
    void setOsrThreshold(uint32_t threshold) { m_nativeHandler.bytecode.osrThreshold = threshold; }
    // A bytecode method's handler table, made by the verifier; null for
    // native and compiled methods, whose handler word holds code.
    TVgc::GCTraceableObject* exceptionTable() const
    {
        return isNative() || isCompiled() ? nullptr : m_nativeHandler.bytecode.exceptionTable;
    }
    void setExceptionTable(TVgc::GCTraceableObject* table);
    uint32_t osrThreshold() const { return m_nativeHandler.bytecode.osrThreshold; }

    MethodInvoker invoker() const { return m_invoker; }
    const void* machineEntry() const { return m_machineEntry; }
    void setEntries(MethodInvoker invoker, const void* machineEntry)
    {
        m_invoker = invoker;
        m_machineEntry = machineEntry;
    }

    // The signature, built again when the collector has dropped it.
    MethodSignature* getMethodSignature();
    // Builds the signature with the toplevel that type-name failures are
    // reported against, once; negative frame figures of a method run from
    // its body are corrupt ABC (1107).
    void resolveSignature(Toplevel* toplevel);
    bool isResolved() const { return m_flags & kResolved; }

    // The name of messages and stack traces, e.g. "A/get x", "Acinit",
    // "MethodInfo-3".
    String* qualifiedName(bool includeNamespace = false);
    String* methodName(const Traits* declarer, bool includeNamespace);
    void print(TextWriter& writer);

private:
    MethodInfo(int32_t methodId, PoolObject* pool, const uint8_t* abcInfo, uint32_t flags);

    const void* m_machineEntry = nullptr;
    MethodInvoker m_invoker = nullptr;
    TVgc::GCWeakRef* m_signatureRef;
    // Bit 0 set: a ScopeTypes rather than a Traits.
    uintptr_t m_declarer = 0;
    uintptr_t m_activation = 0;
    PoolObject* m_pool;
    const uint8_t* m_abcInfo;
    int32_t m_methodId;
    const void* m_abcBody = nullptr;
    NativeHandler m_nativeHandler = {};
    String* m_cachedName = nullptr;
    uint32_t m_flags;
    uint8_t m_flags2 = 0;

    static constexpr uintptr_t kScopeTag = 1;
    static const void* tagged(ScopeTypes* scope) { return reinterpret_cast<const void*>(uintptr_t(scope) | kScopeTag); }
    static Traits* traitsOfWord(uintptr_t word);

    MethodSignature* buildSignature(Toplevel* toplevel);
    // The frame sizes and code start of a method run from its body.
    void readBodyFrame(MethodSignature* signature) const;
    void cacheSignature(MethodSignature* signature);
    // The name field of the method_info record; null when it is empty.
    String* abcName() const;
    String* declaredName(const Traits* declarer, bool includeNamespace, String* name) const;
};

} // namespace razuvez
