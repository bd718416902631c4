#pragma once

// The native part of a script LoaderInfo: what one loaded movie or image
// tells about itself (URLs, byte counts, header values, content type), the
// objects passed between the loading and the loaded code, and the sandbox
// relations between them. Every Loader owns one and sends all its loading
// events through it; a movie root not loaded by a Loader gets one on demand.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer {
class ScriptPlayer;
class ScriptPlayerHandle;
class SecurityContext;
}

namespace coreplayer::api {

class DisplayObjectObject;
class LoaderObject;

class LoaderInfoObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrNotLoaded = 2099;          // Error
    static constexpr int32_t kErrNotSwf = 2098;             // Error
    static constexpr int32_t kErrNoDispatch = 2118;         // IllegalOperationError
    static constexpr int32_t kErrDomainRefused = 2119;      // SecurityError
    static constexpr int32_t kErrBytesRefused = 2121;       // SecurityErrorEvent
    static constexpr int32_t kErrBridgeRefused = 3206;      // SecurityError
    static constexpr int32_t kErrInvalidParameter = 2004;   // ArgumentError
    static constexpr int32_t kErrInvalidArgument = 1508;    // ArgumentError

    // The content kinds of a loaded movie, as the movie names them.
    static constexpr int32_t kKindMovie = 1;
    static constexpr int32_t kKindJpeg = 2;
    static constexpr int32_t kKindPng = 16;
    static constexpr int32_t kKindGif = 32;
    static constexpr int32_t kKindJpegXr = 64;
    static constexpr int32_t kKindAtf = 256;

    LoaderInfoObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~LoaderInfoObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // A new LoaderInfo of the toplevel, with its shared events dispatcher.
    static LoaderInfoObject* create(razuvez::Toplevel* toplevel);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // ---- What the Loader and the player use -------------------------------------------

    // A new movie handle, loader, content and domain; the per-load objects
    // cleared; the header filled at once when asked.
    void bind(ScriptPlayerHandle* handle, LoaderObject* loader, DisplayObjectObject* content,
              razuvez::VmObject* applicationDomain, bool initialiseNow);
    void setMovieHandle(ScriptPlayerHandle* handle);
    void setApplicationDomain(razuvez::VmObject* domain);
    void setParameters(razuvez::VmObject* parameters);
    void setContent(DisplayObjectObject* content);
    // Back to the state before any load.
    void reset();
    // The header values of the content, by its kind.
    void fillHeader();
    // "init": the header getters answer from now on.
    void markInitialised();
    bool initialised() const { return m_initialised; }
    // The loaded movie, found through the content when its handle lost it.
    ScriptPlayer* movie();
    LoaderObject* loader() const { return m_loader; }
    EventDispatcherObject* uncaughtErrorEventsObject() const;

    // ---- Natives -------------------------------------------------------------------

    static razuvez::String* getLoaderURL(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getUrl(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static bool getIsURLInaccessible(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static uint32_t getBytesLoaded(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static uint32_t getBytesTotal(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom getApplicationDomain(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static uint32_t getSwfVersion(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static uint32_t getScriptVersion(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static double getFrameRate(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static int32_t getWidth(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static int32_t getHeight(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getContentType(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getSharedEvents(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static bool getSameDomain(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static bool getParentAllowsChild(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static bool getChildAllowsParent(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getLoader(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getContent(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static razuvez::ByteArrayObject* getBytes(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom getArgs(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getUncaughtErrorEvents(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static void setUncaughtErrorEvents(LoaderInfoObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);
    static razuvez::Atom getParentSandboxBridge(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static void setParentSandboxBridge(LoaderInfoObject* self, razuvez::Atom door, razuvez::MethodEnv* env);
    static razuvez::Atom getChildSandboxBridge(LoaderInfoObject* self, razuvez::MethodEnv* env);
    static void setChildSandboxBridge(LoaderInfoObject* self, razuvez::Atom door, razuvez::MethodEnv* env);
    static razuvez::VmObject* getLoaderInfoByDefinition(razuvez::VmObject* classObject, razuvez::Atom object,
                                                        razuvez::MethodEnv* env);

private:
    // The sides of the load: the Loader's creator and its content's creator,
    // else the calling code's.
    SecurityContext* loadingContext(razuvez::MethodEnv* env);
    SecurityContext* contentContext(razuvez::MethodEnv* env);
    void requireInitialised(razuvez::MethodEnv* env) const;
    void requireSwf(razuvez::MethodEnv* env) const;
    void fillMovieHeader(ScriptPlayer& movie);
    const uint8_t* imageBytesOf(const ScriptPlayer* loaded) const;
    void fillImageHeader(int32_t kind);
    // The object itself for the code that set it; other sandboxes, which
    // would need a proxy of their own toplevel, read null.
    razuvez::Atom readBridge(razuvez::VmObject* bridge, SecurityContext* setter, razuvez::MethodEnv* env);
    void writeBridge(bool parent, razuvez::Atom door, razuvez::MethodEnv* env);
    bool maySetBridge(bool parent, SecurityContext* caller) const;
    void setReference(razuvez::VmObject** slot, razuvez::VmObject* value);
    razuvez::String* text(const char* value) const;

    ScriptPlayerHandle* m_movieHandle = nullptr;
    LoaderObject* m_loader = nullptr;
    razuvez::VmObject* m_content = nullptr;
    razuvez::VmObject* m_applicationDomain = nullptr;
    double m_width = 0;
    double m_height = 0;
    int32_t m_swfVersion = 0;
    int32_t m_scriptVersion = 0;
    double m_frameRate = 0;
    razuvez::String* m_contentType = nullptr;
    razuvez::VmObject* m_sharedEvents = nullptr;
    razuvez::VmObject* m_uncaughtErrorEvents = nullptr;
    razuvez::VmObject* m_parameters = nullptr;
    razuvez::VmObject* m_parentBridge = nullptr;
    SecurityContext* m_parentBridgeSetter = nullptr;
    razuvez::VmObject* m_childBridge = nullptr;
    SecurityContext* m_childBridgeSetter = nullptr;
    razuvez::ByteArrayObject* m_bytesCopy = nullptr;
    bool m_initialised = false;
    bool m_isSwf = false;
};

} // namespace coreplayer::api
