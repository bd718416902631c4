#pragma once

// The native part of a script ExtensionContext: its extension, the named
// functions the extension's context initializer gave it, the native context
// the extension holds as its handle, and the state of the calls running on
// it: the handles handed to the extension, the texts copied for it per call
// level, and the bitmaps and byte arrays it acquired.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "api/external/ZREInterface.h"
#include "vm/gc/RCList.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class HeapHashtable;
class MethodEnv;
}

namespace coreplayer::api {

class ExtensionNativeContext;
class NativeExtension;

class ExtensionContextObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrNoSuchMethod = 3500;
    static constexpr int32_t kErrDisposed = 3501;
    static constexpr int32_t kErrInvalidResult = 3502;
    static constexpr int32_t kErrInvalidState = 3503;

    ExtensionContextObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ExtensionContextObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    NativeExtension* extension() const { return m_extension; }
    bool disposed() const { return m_disposed; }
    ExtensionNativeContext* nativeContext() const { return m_nativeContext; }
    // The native context went first; called under the live-context lock.
    void nativeContextGone() { m_nativeContext = nullptr; }
    int32_t callDepth() const { return m_callDepth; }

    // ---- Call scopes ------------------------------------------------------------------

    void enterCall();
    // Unlocks the bitmaps left acquired; IllegalOperationError 3503, when
    // asked to report, for those and for a byte array left acquired.
    void leaveCall(bool reportInvalidState);

    // ---- Handles ----------------------------------------------------------------------

    static bool isImmediate(razuvez::Atom value);
    void registerHandle(razuvez::Atom value);
    bool isValidHandle(ZREObject handle) const;
    static razuvez::Atom handleToValue(ZREObject handle);
    ZREObject valueToHandle(razuvez::Atom value);
    // Freed when the current call level returns.
    char* allocateForCall(size_t size);

    // ---- Acquired objects -------------------------------------------------------------

    // Bitmaps are released when the call level returns; byte arrays stay
    // acquired across calls until released.
    enum class Acquired { kBitmapData, kByteArray };
    bool addAcquired(Acquired kind, razuvez::VmObject* object);
    bool containsAcquired(Acquired kind, razuvez::VmObject* object);
    bool removeAcquired(Acquired kind, razuvez::VmObject* object);
    bool anythingAcquired() const;

    // The code context the interface's script work runs in.
    PlayerCodeContext* interfaceCodeContext();
    razuvez::VmCore* vmCore() const;

    // ---- Natives ------------------------------------------------------------------------

    static razuvez::VmObject* createExtensionContext(razuvez::VmObject* classObject, razuvez::String* extensionId,
                                                     razuvez::String* contextType, razuvez::MethodEnv* env);
    static razuvez::String* extensionDirectory(razuvez::VmObject* classObject, razuvez::String* extensionId,
                                               razuvez::MethodEnv* env);
    static razuvez::Atom call(ExtensionContextObject* self, razuvez::String* functionName, razuvez::ArrayObject* args,
                              razuvez::MethodEnv* env);
    static void dispose(ExtensionContextObject* self, razuvez::MethodEnv* env);
    static bool isDisposed(ExtensionContextObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom getScriptData(ExtensionContextObject* self, razuvez::MethodEnv* env);
    static void setScriptData(ExtensionContextObject* self, razuvez::Atom value, razuvez::MethodEnv* env);

private:
    struct Function {
        ZREFunction function;
        void* functionData;
    };

    void attach(NativeExtension* extension, CorePlayer* player);
    void takeFunctions(uint32_t count, const ZREFunctionEntry* entries);
    const Function* findFunction(razuvez::String* name) const;
    ZREObject invoke(const Function& function, razuvez::ArrayObject* args);
    razuvez::Atom runFunction(const Function& function, razuvez::ArrayObject* args);
    TVgc::RCList<razuvez::VmObject>& acquiredList(Acquired kind);
    // How many there were.
    uint32_t releaseAcquiredBitmaps();

    NativeExtension* m_extension = nullptr;
    bool m_disposed = false;
    razuvez::Atom m_scriptData = razuvez::nullObjectAtom;
    int32_t m_callDepth = 0;
    std::unordered_map<std::string, Function> m_functions;
    ExtensionNativeContext* m_nativeContext = nullptr;
    razuvez::HeapHashtable* m_handles = nullptr;
    // One list of copies per running call level, innermost last.
    std::vector<std::vector<char*>> m_callAllocations;
    TVgc::RCList<razuvez::VmObject> m_acquiredBitmaps;
    TVgc::RCList<razuvez::VmObject> m_acquiredByteArrays;
};

} // namespace coreplayer::api
