#include "api/external/ExtensionContextObject.h"

#include <cstdlib>
#include <cstring>

#include "api/display/graphics/BitmapDataObject.h"
#include "api/external/ExtensionBitmapLock.h"
#include "api/external/ExtensionCallStack.h"
#include "api/external/ExtensionNativeContext.h"
#include "api/external/NativeExtension.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/HeapHashtable.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

constexpr int32_t kErrWorkerRestriction = 3731;
constexpr int32_t kErrInvalidParameter = 1508;
constexpr int32_t kErrNullParameter = 2007;
constexpr uint32_t kHandleSetCapacity = 128;
constexpr uint32_t kFrameHandles = 8;

CorePlayer* playerOf(razuvez::MethodEnv* env)
{
    return PlayerToplevel::from(env->toplevel())->playerCore()->player();
}

// Neither creating a context nor reading a directory is offered to a
// worker's player.
void refuseWorker(razuvez::MethodEnv* env)
{
    if (playerOf(env)->isWorkerPlayer())
        env->toplevel()->throwIllegalOperationError(kErrWorkerRestriction);
}

NativeExtension* extensionFor(razuvez::MethodEnv* env, razuvez::String* id)
{
    if (!id)
        return nullptr;
    const razuvez::StringUtf8View text(id);
    return NativeExtensionRegistry::find(*playerOf(env)->globals(), text.c_str());
}

} // namespace

ExtensionContextObject::ExtensionContextObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate),
      m_acquiredBitmaps(TVgc::GC::collectorOf(dispatchTable), 0),
      m_acquiredByteArrays(TVgc::GC::collectorOf(dispatchTable), 0)
{
}

ExtensionContextObject::~ExtensionContextObject()
{
    // The collector gives no call scope: the extension's context finalizer
    // is not called from here, since it may ask for script values.
    if (m_nativeContext)
        m_nativeContext->contextCollected();
    razuvez::clearAtomSlot(&m_scriptData);
    for (std::vector<char*>& level : m_callAllocations) {
        for (char* block : level)
            std::free(block);
    }
}

razuvez::VmObject* ExtensionContextObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ExtensionContextObject(table, classObject->prototype());
}

bool ExtensionContextObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_handles);
    gc->markAtom(m_scriptData);
    m_acquiredBitmaps.gcTrace(gc);
    m_acquiredByteArrays.gcTrace(gc);
    return false;
}

razuvez::VmCore* ExtensionContextObject::vmCore() const { return core(); }

PlayerCodeContext* ExtensionContextObject::interfaceCodeContext()
{
    if (PlayerCodeContext* context = codeContext())
        return context;
    return PlayerToplevel::from(toplevel())->codeContext();
}

// ---- Call scopes --------------------------------------------------------------------------

void ExtensionContextObject::enterCall()
{
    ++m_callDepth;
    m_callAllocations.emplace_back();
    ExtensionCallStack::push(this);
}

void ExtensionContextObject::leaveCall(bool reportInvalidState)
{
    if (--m_callDepth == 0)
        TVgc::GC::writeBarrier(TVgc::GC::collectorOf(this), this, &m_handles, nullptr);
    for (char* block : m_callAllocations.back())
        std::free(block);
    m_callAllocations.pop_back();
    const uint32_t bitmapsLeft = releaseAcquiredBitmaps();
    const bool byteArrayAcquired = !m_acquiredByteArrays.isEmpty();
    ExtensionCallStack::pop();
    if (reportInvalidState && (bitmapsLeft > 0 || byteArrayAcquired))
        toplevel()->throwIllegalOperationError(kErrInvalidState);
}

uint32_t ExtensionContextObject::releaseAcquiredBitmaps()
{
    const uint32_t count = m_acquiredBitmaps.length();
    for (uint32_t i = count; i-- > 0;) {
        // Unlocked while the list still holds it.
        ExtensionBitmapLock::unlock(*static_cast<BitmapDataObject*>(m_acquiredBitmaps.get(i)));
        m_acquiredBitmaps.removeAt(i);
    }
    return count;
}

// ---- Handles ------------------------------------------------------------------------------

bool ExtensionContextObject::isImmediate(Atom value)
{
    return razuvez::isBooleanAtom(value) || razuvez::isIntAtom(value) || razuvez::isNullOrUndefined(value);
}

void ExtensionContextObject::registerHandle(Atom value)
{
    if (isImmediate(value) || m_callDepth == 0)
        return;
    // Made at the first handle that needs it: calls that hand over only
    // numbers and booleans leave the collector nothing to make and sweep.
    if (!m_handles) {
        TVgc::GC* gc = TVgc::GC::collectorOf(this);
        TVgc::GC::writeBarrier(gc, this, &m_handles, razuvez::HeapHashtable::create(gc, kHandleSetCapacity));
    }
    m_handles->add(value, razuvez::trueAtom);
}

bool ExtensionContextObject::isValidHandle(ZREObject handle) const
{
    const Atom value = handleToValue(handle);
    if (isImmediate(value))
        return true;
    return m_handles && m_handles->contains(value);
}

Atom ExtensionContextObject::handleToValue(ZREObject handle)
{
    return handle ? reinterpret_cast<Atom>(handle) : razuvez::nullObjectAtom;
}

ZREObject ExtensionContextObject::valueToHandle(Atom value)
{
    if (razuvez::isNull(value))
        return nullptr;
    registerHandle(value);
    return reinterpret_cast<ZREObject>(value);
}

char* ExtensionContextObject::allocateForCall(size_t size)
{
    char* block = static_cast<char*>(std::malloc(size));
    if (block)
        m_callAllocations.back().push_back(block);
    return block;
}

// ---- Acquired objects ---------------------------------------------------------------------

TVgc::RCList<razuvez::VmObject>& ExtensionContextObject::acquiredList(Acquired kind)
{
    return kind == Acquired::kBitmapData ? m_acquiredBitmaps : m_acquiredByteArrays;
}

bool ExtensionContextObject::addAcquired(Acquired kind, razuvez::VmObject* object)
{
    if (containsAcquired(kind, object))
        return false;
    acquiredList(kind).add(object);
    return true;
}

bool ExtensionContextObject::containsAcquired(Acquired kind, razuvez::VmObject* object)
{
    return acquiredList(kind).indexOf(object) >= 0;
}

bool ExtensionContextObject::removeAcquired(Acquired kind, razuvez::VmObject* object)
{
    TVgc::RCList<razuvez::VmObject>& list = acquiredList(kind);
    const int32_t index = list.indexOf(object);
    if (index < 0)
        return false;
    list.removeAt(uint32_t(index));
    return true;
}

bool ExtensionContextObject::anythingAcquired() const
{
    return !m_acquiredBitmaps.isEmpty() || !m_acquiredByteArrays.isEmpty();
}

// ---- Making a context ---------------------------------------------------------------------

void ExtensionContextObject::attach(NativeExtension* extension, CorePlayer* player)
{
    m_extension = extension;
    m_nativeContext = new ExtensionNativeContext(player, this);
}

void ExtensionContextObject::takeFunctions(uint32_t count, const ZREFunctionEntry* entries)
{
    for (uint32_t i = 0; entries && i < count; ++i) {
        const char* name = reinterpret_cast<const char*>(entries[i].name);
        if (name)
            m_functions.try_emplace(name, Function{entries[i].function, entries[i].functionData});
    }
}

razuvez::VmObject* ExtensionContextObject::createExtensionContext(razuvez::VmObject* classObject,
                                                                  razuvez::String* extensionId,
                                                                  razuvez::String* contextType,
                                                                  razuvez::MethodEnv* env)
{
    refuseWorker(env);
    NativeExtension* extension = extensionFor(env, extensionId);
    if (!extension)
        return nullptr;
    if (extension->state() != NativeExtension::kInitialized)
        extension->ensureInitialized();
    if (extension->state() != NativeExtension::kInitialized)
        return nullptr;
    razuvez::CompiledFrame frame(env);
    auto* context = static_cast<ExtensionContextObject*>(razuvez::atomObject(frame.construct(classObject->toAtom())));
    context->attach(extension, playerOf(env));
    const razuvez::StringUtf8View type(contextType);
    uint32_t count = 0;
    const ZREFunctionEntry* functions = nullptr;
    context->enterCall();
    extension->initializeContext(type.c_str(), context->m_nativeContext, &count, &functions);
    context->leaveCall(false);
    context->takeFunctions(count, functions);
    return context;
}

razuvez::String* ExtensionContextObject::extensionDirectory(razuvez::VmObject*, razuvez::String* extensionId,
                                                            razuvez::MethodEnv* env)
{
    refuseWorker(env);
    razuvez::Toplevel* toplevel = env->toplevel();
    if (!extensionId)
        toplevel->throwTypeErrorName(kErrNullParameter, "extensionID");
    NativeExtension* extension = extensionFor(env, extensionId);
    if (!extension)
        toplevel->throwArgumentErrorCString(kErrInvalidParameter, "extensionID");
    return env->core()->newStringFromUtf8CString(extension->directory().c_str());
}

// ---- Calls --------------------------------------------------------------------------------

ZREObject ExtensionContextObject::invoke(const Function& function, razuvez::ArrayObject* args)
{
    const uint32_t argc = args ? args->getLengthProperty() : 0;
    // Most calls fit the frame's own array.
    ZREObject frameHandles[kFrameHandles];
    std::vector<ZREObject> heapHandles(argc > kFrameHandles ? argc : 0);
    ZREObject* handles = argc > kFrameHandles ? heapHandles.data() : frameHandles;
    for (uint32_t i = 0; i < argc; ++i)
        handles[i] = valueToHandle(args->getByIndex(i));
    return function.function(m_nativeContext, function.functionData, argc, handles);
}

// What raises here long-jumps past this frame: nothing in it owns memory.
Atom ExtensionContextObject::runFunction(const Function& function, razuvez::ArrayObject* args)
{
    enterCall();
    const ZREObject result = invoke(function, args);
    if (!result) {
        leaveCall(true);
        return razuvez::nullObjectAtom;
    }
    const bool valid = isValidHandle(result);
    const Atom value = handleToValue(result);
    leaveCall(true);
    if (!valid)
        toplevel()->throwIllegalOperationError(kErrInvalidResult);
    return value;
}

const ExtensionContextObject::Function* ExtensionContextObject::findFunction(razuvez::String* name) const
{
    const razuvez::StringUtf8View text(name);
    const auto found = m_functions.find(text.c_str());
    return found == m_functions.end() ? nullptr : &found->second;
}

Atom ExtensionContextObject::call(ExtensionContextObject* self, razuvez::String* functionName,
                                  razuvez::ArrayObject* args, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    if (self->m_disposed)
        toplevel->throwIllegalOperationError(kErrDisposed);
    // A context script made with its constructor has no extension and so no
    // functions: every name is unknown to it.
    const Function* function = self->findFunction(functionName);
    if (!function) {
        razuvez::String* shown = functionName ? functionName : env->core()->internCString("null");
        toplevel->throwArgumentErrorArg(kErrNoSuchMethod, shown);
    }
    return self->runFunction(*function, args);
}

void ExtensionContextObject::dispose(ExtensionContextObject* self, razuvez::MethodEnv*)
{
    if (self->m_disposed)
        return;
    ExtensionNativeContext* native = self->m_nativeContext;
    CorePlayer* player = native ? native->owner() : nullptr;
    if (self->m_extension && self->m_extension->state() == NativeExtension::kInitialized && player
        && !player->stopping()) {
        self->enterCall();
        self->m_extension->finalizeContext(native);
        self->leaveCall(false);
    }
    if (self->m_nativeContext)
        self->m_nativeContext->dispose();
    self->m_disposed = true;
}

bool ExtensionContextObject::isDisposed(ExtensionContextObject* self, razuvez::MethodEnv*) { return self->m_disposed; }

Atom ExtensionContextObject::getScriptData(ExtensionContextObject* self, razuvez::MethodEnv*)
{
    return self->m_scriptData;
}

void ExtensionContextObject::setScriptData(ExtensionContextObject* self, Atom value, razuvez::MethodEnv*)
{
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(self), self, &self->m_scriptData, value);
}

} // namespace coreplayer::api
