#pragma once

// One native extension the application carries: its id, folder and hook
// names as its descriptor chose them, and the hooks its initializer set.
// Nothing native runs when it is registered; the first context made for it
// runs the extension's initializer, once. The platform finds the hooks by
// name (resolveInitializer, resolveFinalizer).

#include <cstdint>
#include <string>

#include "api/external/ZREInterface.h"

namespace coreplayer {
class PlatformGlobals;
}

namespace coreplayer::api {

struct NativeExtensionNames {
    std::string id;
    // The folder URL for an application-deployed entry, else the folder path.
    std::string directory;
    bool appDeployed = false;
    std::string nativeLibrary;
    std::string initializerName;
    std::string finalizerName;
};

class NativeExtension {
public:
    enum State : int32_t { kNotInitialized = 0, kInitialized = 1, kInitializationFailed = 3 };

    explicit NativeExtension(NativeExtensionNames names);
    virtual ~NativeExtension() = default;
    NativeExtension(const NativeExtension&) = delete;
    NativeExtension& operator=(const NativeExtension&) = delete;

    // The context initializer, when the extension's initializer set one.
    virtual void initializeContext(const char* contextType, ZREContext context, uint32_t* count,
                                   const ZREFunctionEntry** functions);
    virtual void finalizeContext(ZREContext context);
    // True whether or not an initializer was found.
    virtual bool initialize();
    virtual bool finalize();

    // State 3 is final.
    void ensureInitialized();

    const NativeExtensionNames& names() const { return m_names; }
    const std::string& id() const { return m_names.id; }
    const std::string& directory() const { return m_names.directory; }
    State state() const { return m_state; }
    bool hasContextInitializer() const { return m_contextInitializer != nullptr; }

protected:
    virtual ZREInitializer resolveInitializer() = 0;
    virtual ZREFinalizer resolveFinalizer() = 0;

private:
    NativeExtensionNames m_names;
    State m_state = kNotInitialized;
    void* m_extensionData = nullptr;
    ZREContextInitializer m_contextInitializer = nullptr;
    ZREContextFinalizer m_contextFinalizer = nullptr;
};

// The process's table of loaded extensions, which hangs off the platform
// globals and owns its records.
class NativeExtensionRegistry {
public:
    // False, the record deleted, when the id is registered already.
    static bool add(PlatformGlobals& globals, NativeExtension* extension);
    // Null for a null id, an unknown one, or before any registration.
    static NativeExtension* find(PlatformGlobals& globals, const char* id);
};

} // namespace coreplayer::api
