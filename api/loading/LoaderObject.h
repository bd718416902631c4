#pragma once

// The native part of a script Loader: a container whose only child is the
// content it loaded from a URL or from bytes. The loading movie reports to
// it (opened, byte counts, content ready, initialised, complete, failures)
// and it installs and removes the content and sends every loading event on
// its contentLoaderInfo, never on itself.
//
// Sources: LoaderObject.cpp (the object, the events, the content),
// LoaderRequests.cpp (load, loadBytes, close, unload and their checks).

#include <cstdint>
#include <functional>
#include <string>

#include "api/display/DisplayObjectContainerObject.h"
#include "api/net/URLStreamLoadRequest.h"
#include "player/net/UrlResolution.h"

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

class ApplicationDomainObject;
class ImageDecodeTask;
class LoaderInfoObject;
class LoaderMovie;
class LoaderNetworkLoader;
class URLRequestObject;

class LoaderObject final : public DisplayObjectContainerObject {
public:
    enum LoadState : int32_t { kIdle = 0, kLoading = 1, kInitialised = 2, kBytesComplete = 3, kDecoding = 4 };
    enum ImageDecodingPolicy : int32_t { kDecodeOnDemand = 0, kDecodeOnLoad = 1 };
    // What the Loader's code may read of the content's bytes.
    static constexpr int32_t kContentAccessPending = 0;
    static constexpr int32_t kContentAccessAllowed = 1;
    static constexpr int32_t kContentAccessRefused = 4;

    static constexpr int32_t kErrNoStream = 2029;            // IOError
    static constexpr int32_t kErrDigest = 2042;              // IOError
    static constexpr int32_t kErrNotImplemented = 2069;      // IllegalOperationError
    static constexpr int32_t kErrEmptyBytes = 2100;          // ArgumentError
    static constexpr int32_t kErrLocalSecurityDomain = 2142; // SecurityError
    static constexpr int32_t kErrMustBeNull = 2114;          // IllegalOperationError
    static constexpr int32_t kErrMustBeFalse = 2115;         // IllegalOperationError
    static constexpr int32_t kErrParentIsLoader = 2194;      // IllegalOperationError
    static constexpr int32_t kErrStringParameters = 2196;    // IllegalOperationError
    static constexpr int32_t kErrCodeImport = 3226;          // SecurityError
    static constexpr int32_t kErrCodeExecution = 3015;       // SecurityError
    static constexpr int32_t kErrNullDomain = 1507;          // ArgumentError
    static constexpr int32_t kErrDisallowedDomain = 2112;    // SecurityError
    static constexpr int32_t kErrDisallowedSecurityDomain = 2113; // SecurityError
    static constexpr int32_t kErrOneDomainOnly = 3747;       // IllegalOperationError
    static constexpr int32_t kErrUrlNotFound = 2035;         // IOErrorEvent
    static constexpr int32_t kErrNeverCompleted = 2036;      // IOErrorEvent
    static constexpr int32_t kErrUnknownType = 2124;         // IOErrorEvent
    static constexpr int32_t kErrLoadRefused = 2048;         // SecurityErrorEvent
    static constexpr int32_t kErrUploadRefused = 2049;       // SecurityErrorEvent
    static constexpr int32_t kErrHeadersRefused = 2170;      // SecurityErrorEvent
    static constexpr int32_t kErrAttachment = 2190;          // SecurityErrorEvent
    static constexpr int32_t kErrImportRefused = 2125;      // SecurityErrorEvent
    static constexpr int32_t kErrParentRefused = 2047;       // SecurityErrorEvent
    static constexpr int32_t kErrAddChildThrew = 2195;       // AsyncErrorEvent
    static constexpr int32_t kErrOlderEngineContentMoved = 2180; // ArgumentError

    LoaderObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~LoaderObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // After the base constructor: the node and the LoaderInfo.
    void bindLoaderNode(razuvez::MethodEnv* env);

    LoaderInfoObject* contentLoaderInfo() const { return m_contentLoaderInfo; }
    DisplayObjectObject* contentObject() const { return m_content; }
    int32_t loadState() const { return m_loadState; }
    int32_t contentAccess() const { return m_contentAccess; }
    void setContentAccess(int32_t access) { m_contentAccess = access; }
    bool allowCodeImport() const { return m_allowCodeImport; }
    bool fromBytes() const { return m_fromBytes; }
    // The final URL of the last URL load differed from the requested one.
    bool redirected() const;
    LoaderMovie* movie() const { return m_movie; }
    EventDispatcherObject* uncaughtErrorEventsObject() const;

    // ---- The script half's file promise -------------------------------------------------

    // The promise while it is the load's event source, the data source it
    // opened, the chunk read from that, and whether the promise still loads.
    razuvez::VmObject* promiseDispatcher() const { return m_promiseDispatcher; }
    void setPromiseDispatcher(razuvez::VmObject* value) { setReference(&m_promiseDispatcher, value); }
    razuvez::VmObject* promiseSource() const { return m_promiseSource; }
    void setPromiseSource(razuvez::VmObject* value) { setReference(&m_promiseSource, value); }
    razuvez::VmObject* promiseChunk() const { return m_promiseChunk; }
    void setPromiseChunk(razuvez::VmObject* value) { setReference(&m_promiseChunk, value); }
    bool promiseReading() const { return m_promiseReading; }
    void setPromiseReading(bool on) { m_promiseReading = on; }

    // ---- What the loading movie and its stream tell ----------------------------------

    void dispatchOpenEvent();
    void setBytesTotal(int32_t total);
    void addBytesLoaded(int32_t count);
    // An image's bytes are all in: its bitmap becomes the content, at once
    // or, with the "onLoad" policy, once its decode's turn came.
    void imageArrived(LoaderMovie& movie);
    void decodeFinished(ImageDecodeTask* task);
    void forgetDecodeTask(ImageDecodeTask* task);
    // A movie's bytes are all in: its root, at its first frame, becomes the content.
    void movieArrived(LoaderMovie& movie);
    void contentReady(DisplayObjectObject* content);
    void contentInitialized();
    void streamCompleted();
    void failWithIOError(int32_t errorId);
    void failWithSecurityError(int32_t errorId, const char* first, const char* second);
    void contentAccessDenied(bool headersOnly, const char* target);
    void attachmentRefused(const char* url);
    // SWF data arrived for a load that refuses code: the content goes and
    // the load ends; a load from bytes raises 3226 (or 3015) to its caller.
    void refuseCodeImport();
    // The loaded movie imported from a movie of the other script engine:
    // told, and the load goes on.
    void importRefused(const char* importerUrl, const char* exporterUrl);
    // The loaded movie's sandbox may not meet the loading tree's: the error
    // id with the two URLs.
    void refuseAdmission(int32_t errorId, const char* requestingUrl, const char* loadedUrl);
    // The stream gives up its status and URLs and is forgotten.
    void takeNetworkStatus();
    void dispatchHttpStatus();
    void forgetNetworkLoader(LoaderNetworkLoader* loader);

    // ---- Natives (LoaderRequests.cpp) ---------------------------------------------------

    static razuvez::VmObject* getContent(LoaderObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getContentLoaderInfo(LoaderObject* self, razuvez::MethodEnv* env);
    static void load(LoaderObject* self, URLRequestObject* request, bool checkPolicyFile, razuvez::Atom applicationDomain,
                     razuvez::VmObject* securityDomain, razuvez::VmObject* requestedContentParent,
                     razuvez::Atom parameters, double deblockingFilter, bool allowCodeImport,
                     razuvez::String* imageDecodingPolicy, razuvez::MethodEnv* env);
    static void loadBytes(LoaderObject* self, razuvez::ByteArrayObject* bytes, bool checkPolicyFile,
                          razuvez::Atom applicationDomain, razuvez::VmObject* securityDomain,
                          razuvez::VmObject* requestedContentParent, razuvez::Atom parameters,
                          double deblockingFilter, bool allowCodeImport, razuvez::String* imageDecodingPolicy,
                          razuvez::MethodEnv* env);
    static void loadFilePromiseStart(LoaderObject* self, bool checkPolicyFile, razuvez::Atom applicationDomain,
                                     razuvez::VmObject* securityDomain, razuvez::VmObject* requestedContentParent,
                                     razuvez::Atom parameters, double deblockingFilter, bool allowCodeImport,
                                     razuvez::MethodEnv* env);
    static void promiseLoadProgress(LoaderObject* self, razuvez::ByteArrayObject* bytes, razuvez::MethodEnv* env);
    static void promiseLoadCompleted(LoaderObject* self, razuvez::MethodEnv* env);
    static void dispatchPromiseIOError(LoaderObject* self, int32_t errorId, razuvez::MethodEnv* env);
    static void close(LoaderObject* self, razuvez::MethodEnv* env);
    static void unload(LoaderObject* self, bool stop, bool gc, razuvez::MethodEnv* env);
    static double jpegDeblockingFilter(LoaderObject* self, razuvez::Atom context, razuvez::MethodEnv* env);
    static razuvez::VmObject* getUncaughtErrorEvents(LoaderObject* self, razuvez::MethodEnv* env);
    static void setUncaughtErrorEvents(LoaderObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);

private:
    void installContent(DisplayObjectObject* content);
    void tellFieldOfContent(DisplayObjectObject* content);
    void giveImageItsDomain(LoaderMovie& movie);
    void bindApplicationDomain(LoaderMovie& movie);
    razuvez::ClassClosure* domainClass() const;
    void removeContent(bool stop, bool gc);
    void setContent(DisplayObjectObject* content);
    void stopSubtree(SObject* node, ScriptPlayer* parentMovie);
    void stopMovieActivity(ScriptPlayer& movie);
    bool installInRequestedParent(DisplayObjectObject* content);
    void refuseOlderEngineContent(DisplayObjectObject* content);
    bool runGuarded(const std::function<void()>& body, razuvez::Atom& caught);
    void callAddChildAsCreator(DisplayObjectObject* parent, DisplayObjectObject* content);
    void dispatchAddChildError(razuvez::Atom caught);
    void constructRootObject(LoaderMovie& movie, SObject* root);
    void finishLoad();
    void dispatchIOError(int32_t errorId);
    void cancelNetworkLoad();
    void cancelDecode();
    void showImage(LoaderMovie& movie);
    void resetLoad();
    LoaderMovie* createMovie(const char* url, SecurityContext* sandbox, razuvez::MethodEnv* env);
    void releaseMovie();
    void setReference(razuvez::VmObject** slot, razuvez::VmObject* value);
    razuvez::String* intern(const char* text) const;

    // The checks the requests share.
    void checkRequestedContentParent(razuvez::VmObject* parent, razuvez::MethodEnv* env);
    void checkParameters(razuvez::Atom parameters, razuvez::MethodEnv* env);
    void takeImageDecodingPolicy(razuvez::String* policy, razuvez::MethodEnv* env);
    void applyBytesContext(bool checkPolicyFile, razuvez::Atom applicationDomain, razuvez::VmObject* securityDomain,
                           double deblockingFilter, bool allowCodeImport, razuvez::MethodEnv* env);
    static ApplicationDomainObject* applicationDomainOf(razuvez::Atom value, razuvez::MethodEnv* env);
    void storeApplicationDomain(razuvez::VmObject* domain);
    void checkOneDomain(ApplicationDomainObject* domain, razuvez::MethodEnv* env);
    void storeRequestedContentParent(razuvez::VmObject* parent, razuvez::MethodEnv* env);
    void deliverBytes(razuvez::ByteArrayObject* bytes, razuvez::MethodEnv* env);
    void refuseRefusedCode(razuvez::MethodEnv* env);
    void startNetworkLoad(razuvez::MethodEnv* env);
    void queueNetworkLoad(bool checkPolicyFile, const char* target, razuvez::MethodEnv* env);

    int32_t m_loadState = kIdle;
    int32_t m_imageDecodingPolicy = kDecodeOnDemand;
    ImageDecodeTask* m_decodeTask = nullptr;
    DisplayObjectObject* m_content = nullptr;
    razuvez::VmObject* m_uncaughtErrorEvents = nullptr;
    LoaderNetworkLoader* m_networkLoader = nullptr;
    int32_t m_httpStatus = -1;
    uint32_t m_bytesLoaded = 0;
    uint32_t m_bytesTotal = 0;
    razuvez::VmObject* m_applicationDomain = nullptr;
    bool m_fromBytes = false;
    int32_t m_contentAccess = kContentAccessAllowed;
    bool m_allowCodeImport = true;
    bool m_securityErrorRaised = false;
    bool m_attachmentErrorRaised = false;
    bool m_promiseLoading = false;
    bool m_promiseReading = false;
    razuvez::VmObject* m_promiseDispatcher = nullptr;
    razuvez::VmObject* m_promiseSource = nullptr;
    razuvez::VmObject* m_promiseChunk = nullptr;
    LoaderMovie* m_movie = nullptr;
    double m_deblockingFilter = 0;
    razuvez::VmObject* m_requestedContentParent = nullptr;
    LoaderInfoObject* m_contentLoaderInfo = nullptr;
    razuvez::String* m_requestUrl = nullptr;
    std::string m_requestedUrlText;
    std::string m_responseUrlText;
    // What a load resolves, a member so that a refusal raised meanwhile
    // leaves nothing behind.
    UrlResolution m_loadUrl;
    URLStreamLoadRequest m_loadRequest;
};

} // namespace coreplayer::api
