#include "vm/core/MethodInfo.h"

#include <cstring>

#include "vm/abc/AbcData.h"
#include "vm/abc/AbcVerifyError.h"
#include "vm/abc/NativeMethodBinding.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/String.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/exec/ScopeTypes.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

MethodInfo::MethodInfo(int32_t methodId, PoolObject* pool, const uint8_t* abcInfo, uint32_t flags)
    : m_signatureRef(static_cast<TVgc::GCWeakRef*>(collector()->emptyWeakRef())),
      m_pool(pool),
      m_abcInfo(abcInfo),
      m_methodId(methodId),
      m_flags(flags)
{
}

MethodInfo* MethodInfo::create(TVgc::GC* gc, int32_t methodId, PoolObject* pool, const uint8_t* abcInfo,
                               uint8_t abcFlags, const NativeMethodBinding* nativeBinding, const void* compiledCode)
{
    uint32_t flags = abcFlags;
    if (compiledCode)
        flags |= kCompiledCode | kNeedsDxns;
    else if (!nativeBinding)
        flags |= kAbcBody;
    auto* method = new (gc, TVgc::GC::Zero) MethodInfo(methodId, pool, abcInfo, flags);
    ExecutionManager* manager = pool->core()->execMgr();
    if (!compiledCode) {
        manager->setupMethod(method, nativeBinding);
        return method;
    }
    // Compiled code reaches the manager shaped as a native binding; the
    // thunks that enter it are installed when the entries are established.
    const NativeMethodBinding record = {reinterpret_cast<NativeHandlerFunction>(const_cast<void*>(compiledCode)), 0, nullptr, methodId, 0};
    manager->setupMethod(method, &record);
    method->m_flags |= kNative;
    method->m_flags2 |= kHandlerSupplied;
    method->setNativeHandler(record.handler, 0);
    return method;
}

bool MethodInfo::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_signatureRef);
    gc->markReference(reinterpret_cast<void*>(m_declarer & ~kScopeTag));
    gc->markReference(reinterpret_cast<void*>(m_activation & ~kScopeTag));
    gc->markReference(m_pool);
    gc->markReference(m_cachedName);
    if (!(m_flags & kNative))
        gc->markReference(m_nativeHandler.bytecode.exceptionTable);
    return false;
}

void MethodInfo::setExceptionTable(TVgc::GCTraceableObject* table)
{
    TVgc::GC::writeBarrier(collector(), this, &m_nativeHandler.bytecode.exceptionTable, table);
}

bool MethodInfo::makeMethodOf(Traits* traits)
{
    m_flags2 |= kBoundToDeclarer;
    if (m_declarer) {
        VmCore* core = m_pool->core();
        if (core->isVerbose(VmCore::kVerboseParse)) {
            TextWriter& out = core->console();
            out.writeString("WARNING: method ");
            print(out);
            out.writeString(" was already bound to ");
            if (Traits* existing = declaringTraits())
                existing->print(out);
            else
                out.writeString("{}");
            out.writeString("\n");
        }
        return false;
    }
    TVgc::GC::writeBarrier(collector(), this, &m_declarer, traits);
    m_flags |= kBoundToClass;
    return true;
}

void MethodInfo::makeFunction(Toplevel* toplevel, ScopeTypes* scope)
{
    if (m_flags2 & kBoundToDeclarer)
        raiseAbcVerifyError(toplevel, 1107);
    m_flags |= kIsFunction;
    resolveSignature(toplevel);
    TVgc::GC::writeBarrier(collector(), this, &m_declarer, tagged(scope));
}

Traits* MethodInfo::declaringTraits() const { return traitsOfWord(m_declarer); }

ScopeTypes* MethodInfo::declaringScope() const
{
    return (m_declarer & kScopeTag) ? reinterpret_cast<ScopeTypes*>(m_declarer & ~kScopeTag) : nullptr;
}

void MethodInfo::setActivationTraits(Traits* traits)
{
    TVgc::GC::writeBarrier(collector(), this, &m_activation, traits);
}

void MethodInfo::setActivationScope(ScopeTypes* scope)
{
    TVgc::GC::writeBarrier(collector(), this, &m_activation, tagged(scope));
}

Traits* MethodInfo::activationTraits() const { return traitsOfWord(m_activation); }

Traits* MethodInfo::traitsOfWord(uintptr_t word)
{
    if (!(word & kScopeTag))
        return reinterpret_cast<Traits*>(word);
    auto* scope = reinterpret_cast<ScopeTypes*>(word & ~kScopeTag);
    return scope ? scope->traits() : nullptr;
}

void MethodInfo::setNativeHandler(void (*function)(), intptr_t adjustment)
{
    m_nativeHandler.native.function = function;
    m_nativeHandler.native.adjustment = adjustment;
}

bool MethodInfo::isInitializerOf(const Traits* traits) const
{
    return traits && traits->init() == this;
}

// ---- Signatures --------------------------------------------------------------------

namespace {

// The counts a method_info record declares, and where its parts lie.
struct DeclaredShape {
    explicit DeclaredShape(const uint8_t* info)
    {
        const uint8_t* p = info;
        paramCount = int32_t(readAbcU32(p));
        returnIndex = readAbcU32(p);
        paramTypes = p;
        for (int32_t i = 0; i < paramCount; ++i)
            allUntyped = readAbcU32(p) == 0 && allUntyped;
        skipAbcU32(p);
        flags = *p++;
        options = p;
    }

    int32_t paramCount = 0;
    uint32_t returnIndex = 0;
    const uint8_t* paramTypes = nullptr;
    bool allUntyped = true;
    uint8_t flags = 0;
    // The option_count field when the method has optional parameters.
    const uint8_t* options = nullptr;
};

constexpr uint32_t kArgArrayFlags = MethodInfo::kNeedArguments | MethodInfo::kNeedRest | MethodInfo::kIgnoreRest;

} // namespace

MethodSignature* MethodInfo::getMethodSignature()
{
    if (auto* signature = static_cast<MethodSignature*>(m_signatureRef->get()))
        return signature;
    MethodSignature* signature = buildSignature(nullptr);
    cacheSignature(signature);
    return signature;
}

void MethodInfo::resolveSignature(Toplevel* toplevel)
{
    if (m_flags & kResolved)
        return;
    MethodSignature* signature = buildSignature(toplevel);
    if (!isNative() && (signature->frameSize() < 0 || signature->localCount() < 0 || signature->maxScope() < 0))
        raiseAbcVerifyError(toplevel, 1107);
    Traits* receiver = signature->paramType(0);
    if (receiver && receiver->isInterface())
        m_flags &= ~kAbcBody;
    m_flags |= kResolved;
    cacheSignature(signature);
    // Native and compiled methods keep the entries their binding gave them.
    if (hasAbcBody())
        m_pool->core()->execMgr()->onSignatureResolved(this, signature);
}

void MethodInfo::cacheSignature(MethodSignature* signature)
{
    TVgc::GC* gc = collector();
    TVgc::GC::writeBarrier(gc, this, &m_signatureRef, gc->weakRefFor(signature));
    m_pool->core()->signatureCache()->add(signature);
}

MethodSignature* MethodInfo::buildSignature(Toplevel* toplevel)
{
    VmCore* core = m_pool->core();
    TVgc::GC* gc = collector();
    if (!m_abcInfo) {
        // Synthesised initialisers: the receiver only, and room for it.
        MethodSignature* signature = MethodSignature::create(gc, 0, 0);
        signature->setParamType(0, declaringTraits());
        signature->setFrame(2, 1, 0);
        readBodyFrame(signature);
        signature->setKind(isNative(), m_flags & kArgArrayFlags);
        return signature;
    }
    const DeclaredShape shape(m_abcInfo);
    if (shape.allUntyped)
        m_flags |= kAllParamsUntyped;
    if (toplevel && (m_flags & kIsFunction)) {
        // A plain function of untyped parameters accepts any arguments.
        if (shape.paramCount == 0)
            m_flags |= kIgnoreRest;
        else if (shape.allUntyped && shape.returnIndex == 0 && !(shape.flags & kHasOptional))
            m_flags |= kAllOptionalUndefined | kIgnoreRest | kHasOptional;
    }
    const uint8_t* options = shape.options;
    int32_t optionalCount = 0;
    if (m_flags & kAllOptionalUndefined)
        optionalCount = shape.paramCount;
    else if (shape.flags & kHasOptional)
        optionalCount = int32_t(readAbcU32(options));

    MethodSignature* signature = MethodSignature::create(gc, shape.paramCount, optionalCount);
    signature->setReturnType(m_pool->resolveTypeName(int32_t(shape.returnIndex), toplevel, true));
    signature->setParamType(0, (m_flags & kBoundToClass) ? declaringTraits() : core->objectTraits());
    const uint8_t* p = shape.paramTypes;
    for (int32_t i = 1; i <= shape.paramCount; ++i)
        signature->setParamType(i, m_pool->resolveTypeName(int32_t(readAbcU32(p)), toplevel));

    const int32_t firstOptional = shape.paramCount - optionalCount;
    for (int32_t i = 0; i < optionalCount; ++i) {
        if (m_flags & kAllOptionalUndefined) {
            signature->setOptionalDefault(i, undefinedAtom);
            continue;
        }
        const int32_t index = int32_t(readAbcU32(options));
        const uint8_t kind = *options++;
        Traits* type = signature->paramType(firstOptional + i + 1);
        signature->setOptionalDefault(i, m_pool->getDefaultValue(toplevel, index, kind, type));
    }

    readBodyFrame(signature);
    signature->setKind(isNative(), m_flags & kArgArrayFlags);
    return signature;
}

void MethodInfo::readBodyFrame(MethodSignature* signature) const
{
    if (isNative() || !m_abcBody)
        return;
    const uint8_t* body = static_cast<const uint8_t*>(m_abcBody);
    const int32_t maxStack = int32_t(readAbcU32(body));
    const int32_t localCount = int32_t(readAbcU32(body));
    const int32_t initScope = int32_t(readAbcU32(body));
    const int32_t maxScope = int32_t(readAbcU32(body));
    readAbcU32(body);
    signature->setFrame(maxStack, localCount, maxScope - initScope);
    signature->setCodeStart(body);
}

// ---- Names -------------------------------------------------------------------------

String* MethodInfo::qualifiedName(bool includeNamespace)
{
    if (m_cachedName)
        return m_cachedName;
    // Only a running sampler would make the name worth keeping; there is none
    // in this core.
    return methodName(declaringTraits(), includeNamespace);
}

String* MethodInfo::abcName() const
{
    if (!m_abcInfo)
        return nullptr;
    const uint8_t* p = m_abcInfo;
    const uint32_t paramCount = readAbcU32(p);
    skipAbcU32(p, paramCount + 1);
    const int32_t index = int32_t(readAbcU32(p));
    return index > 0 && index < m_pool->stringCount() ? m_pool->getString(index) : nullptr;
}

String* MethodInfo::methodName(const Traits* declarer, bool includeNamespace)
{
    VmCore* core = m_pool->core();
    if (core->config().methodNames) {
        String* name = abcName();
        if (m_abcInfo && (!name || name->length() == 0))
            name = core->internLatin1("<anonymous>");
        if (declarer)
            return declaredName(declarer, includeNamespace, name);
        if (name)
            return name;
    }
    StringOutputBuffer buffer(core->gc());
    TextWriter writer(&buffer);
    writer.writeString("MethodInfo-").writeInt(m_methodId);
    return core->newStringLatin1(buffer.text(), buffer.length());
}

String* MethodInfo::declaredName(const Traits* declarer, bool includeNamespace, String* name) const
{
    VmCore* core = m_pool->core();
    StringOutputBuffer buffer(core->gc());
    TextWriter writer(&buffer);
    if (includeNamespace)
        declarer->print(writer);
    else
        writer.writeStringOrNull(declarer->name());
    static constexpr const char* kVectorNames[][2] = {
        {"Vector$double", "Vector.<Number>"},
        {"Vector$int", "Vector.<int>"},
        {"Vector$uint", "Vector.<uint>"},
        {"Vector$object", "Vector.<*>"},
    };
    const char* written = buffer.text();
    const char* shown = written;
    if (core->config().readableVectorNames) {
        for (const auto& names : kVectorNames) {
            if (std::strcmp(written, names[0]) == 0) {
                shown = names[1];
                break;
            }
        }
    }
    StringOutputBuffer result(core->gc());
    TextWriter out(&result);
    out.writeString(shown);
    if (isInitializerOf(declarer)) {
        if (declarer->kind() == TraitsPosType::Class)
            out.writeString("cinit");
        else if (declarer->kind() == TraitsPosType::Script)
            out.writeString("$init");
    } else if (name) {
        out.writeString((m_flags & kIsGetter) ? "/get " : (m_flags & kIsSetter) ? "/set " : "/");
        out.writeStringOrNull(name);
    }
    return core->newStringFromUtf8(result.text(), result.length());
}

void MethodInfo::print(TextWriter& writer)
{
    String* name = qualifiedName();
    if (name)
        writer.writeStringOrNull(name).writeString("()");
    else
        writer.writeString("?()");
}

} // namespace razuvez
