// The script halves of LoaderInfo and Loader and the bindings of their
// natives: the loading context a load reads, the child-list methods a
// Loader refuses, and the objects made on first use.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/loading/LoaderInfoObject.h"
#include "api/loading/LoaderObject.h"
#include "api/loading/LoadingSupport.h"
#include "api/net/URLRequestObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using namespace loading;
using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

constexpr int32_t kErrNotImplemented = 2069;
constexpr int32_t kErrNoDispatch = 2118;

razuvez::VmObject* apiClass(razuvez::MethodEnv* env, uint32_t classId)
{
    return PlayerToplevel::from(env->toplevel())->apiClass(classId);
}

Atom refuseLoaderInfoDispatch(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    throwErrorOf(env, razuvez::Toplevel::kIllegalOperationErrorClass, kErrNoDispatch);
}

// A plain object with the enumerable properties of the source, when it is one.
Atom forInCopy(razuvez::CompiledFrame& frame, Atom source)
{
    Atom copy = frame.newObject({});
    if (!razuvez::isObjectAtom(source))
        return copy;
    razuvez::VmObject* from = razuvez::atomObject(source);
    razuvez::VmObject* to = razuvez::atomObject(copy);
    for (int32_t index = from->nextIndex(0); index != 0; index = from->nextIndex(index))
        to->setByAtom(from->nameAtIndex(index), from->valueAtIndex(index));
    return copy;
}

Atom loaderInfoParameters(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return forInCopy(frame, LoaderInfoObject::getArgs(static_cast<LoaderInfoObject*>(self), env));
}

// The stored dispatcher, else a new UncaughtErrorEvents kept from now on.
template <typename Owner>
Atom uncaughtErrorEventsOf(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    auto* owner = static_cast<Owner*>(self);
    if (razuvez::VmObject* stored = Owner::getUncaughtErrorEvents(owner, env))
        return stored->toAtom();
    razuvez::CompiledFrame frame(env);
    Atom made = frame.construct(apiClass(env, classes::zephyl_events_UncaughtErrorEvents)->toAtom());
    Owner::setUncaughtErrorEvents(owner, razuvez::atomObject(made), env);
    return made;
}

Atom loaderInfoInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

Atom loaderInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    static_cast<LoaderObject*>(self)->bindLoaderNode(env);
    return razuvez::undefinedAtom;
}

Atom refuseChildList(razuvez::MethodEnv* env)
{
    throwErrorOf(env, razuvez::Toplevel::kIllegalOperationErrorClass, kErrNotImplemented);
}

Atom refuseAddChild(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env) { return refuseChildList(env); }
Atom refuseAddChildAt(razuvez::VmObject*, razuvez::VmObject*, int32_t, razuvez::MethodEnv* env) { return refuseChildList(env); }
Atom refuseRemoveChild(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env) { return refuseChildList(env); }
Atom refuseRemoveChildAt(razuvez::VmObject*, int32_t, razuvez::MethodEnv* env) { return refuseChildList(env); }
Atom refuseSetChildIndex(razuvez::VmObject*, razuvez::VmObject*, int32_t, razuvez::MethodEnv* env) { return refuseChildList(env); }

Atom cloneParams(razuvez::VmObject*, razuvez::VmObject* contextObject, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom context = contextObject ? contextObject->toAtom() : razuvez::nullObjectAtom;
    const razuvez::Multiname name = frame.publicName("parameters");
    Atom parameters = frame.getProperty(name, context);
    if (razuvez::isNullOrUndefined(parameters))
        env->toplevel()->throwTypeError(1009);
    frame.setProperty(name, context, forInCopy(frame, parameters));
    return razuvez::undefinedAtom;
}

// A null context becomes a new LoaderContext, and a context without a
// domain gets a child of the caller's; the context is the caller's own
// object and is changed in place.
Atom buildLoaderContext(razuvez::CompiledFrame& frame, razuvez::VmObject* context, razuvez::MethodEnv* env)
{
    const Atom chosen =
        context ? context->toAtom() : frame.construct(apiClass(env, classes::zephyl_system_LoaderContext)->toAtom());
    const razuvez::Multiname domainName = frame.publicName("applicationDomain");
    if (razuvez::isNullOrUndefined(frame.getProperty(domainName, chosen))) {
        const Atom domainClass = apiClass(env, classes::zephyl_system_ApplicationDomain)->toAtom();
        const Atom current = frame.getProperty(frame.publicName("currentDomain"), domainClass);
        frame.setProperty(domainName, chosen, frame.construct(domainClass, current));
    }
    return chosen;
}

struct ContextValues {
    bool checkPolicyFile;
    Atom applicationDomain;
    razuvez::VmObject* securityDomain;
    razuvez::VmObject* requestedContentParent;
    Atom parameters;
    double deblockingFilter;
    bool allowCodeImport;
    razuvez::String* imageDecodingPolicy;
};

razuvez::VmObject* objectOrNull(Atom value) { return razuvez::isObjectAtom(value) ? razuvez::atomObject(value) : nullptr; }

ContextValues readContext(razuvez::CompiledFrame& frame, razuvez::VmObject* self, Atom context,
                          razuvez::MethodEnv* env)
{
    ContextValues values{};
    values.deblockingFilter = LoaderObject::jpegDeblockingFilter(static_cast<LoaderObject*>(self), context, env);
    if (!razuvez::isNullOrUndefined(frame.getProperty(frame.publicName("parameters"), context))) {
        razuvez::VmObject* loaderClass = apiClass(env, classes::zephyl_display_Loader);
        frame.callProperty(frame.publicName("cloneParams"), loaderClass->toAtom(), context);
    }
    values.checkPolicyFile = frame.toBoolean(frame.getProperty(frame.publicName("checkPolicyFile"), context));
    values.applicationDomain = frame.getProperty(frame.publicName("applicationDomain"), context);
    values.securityDomain = objectOrNull(frame.getProperty(frame.publicName("securityDomain"), context));
    values.requestedContentParent = objectOrNull(frame.getProperty(frame.publicName("requestedContentParent"), context));
    values.parameters = frame.getProperty(frame.publicName("parameters"), context);
    values.allowCodeImport = frame.toBoolean(frame.getProperty(frame.publicName("allowCodeImport"), context));
    Atom policy = frame.getProperty(frame.publicName("imageDecodingPolicy"), context);
    values.imageDecodingPolicy = razuvez::isNullOrUndefined(policy) ? nullptr : frame.coerceToString(policy);
    return values;
}

Atom loaderLoad(razuvez::VmObject* self, razuvez::VmObject* request, razuvez::VmObject* context, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom chosen = buildLoaderContext(frame, context, env);
    if (razuvez::isNullOrUndefined(frame.getProperty(frame.publicName("imageDecodingPolicy"), chosen)))
        throwErrorOf(env, razuvez::Toplevel::kArgumentErrorClass, 0);
    const ContextValues values = readContext(frame, self, chosen, env);
    auto* requestObject = static_cast<URLRequestObject*>(request);
    LoaderObject::load(static_cast<LoaderObject*>(self), requestObject, values.checkPolicyFile,
                       values.applicationDomain, values.securityDomain, values.requestedContentParent,
                       values.parameters, values.deblockingFilter, values.allowCodeImport, values.imageDecodingPolicy,
                       env);
    return razuvez::undefinedAtom;
}

Atom loaderLoadBytes(razuvez::VmObject* self, razuvez::VmObject* bytes, razuvez::VmObject* context,
                     razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom chosen = buildLoaderContext(frame, context, env);
    const ContextValues values = readContext(frame, self, chosen, env);
    LoaderObject::loadBytes(static_cast<LoaderObject*>(self),
                            static_cast<razuvez::ByteArrayObject*>(bytes), values.checkPolicyFile,
                            values.applicationDomain, values.securityDomain, values.requestedContentParent,
                            values.parameters, values.deblockingFilter, values.allowCodeImport,
                            values.imageDecodingPolicy, env);
    return razuvez::undefinedAtom;
}

// ---- File promises ------------------------------------------------------------------------

constexpr int32_t kErrStream = 2032;
constexpr int32_t kErrNullPointer = 2007;
constexpr uint32_t kPromiseChunkBytes = 200000;

LoaderObject* loaderOf(razuvez::VmObject* self) { return static_cast<LoaderObject*>(self); }

Atom atomOrNull(razuvez::VmObject* object) { return object ? object->toAtom() : razuvez::nullObjectAtom; }

Atom promiseListener(razuvez::VmObject* self, uint32_t methodIndex)
{
    return boundMethod(self->toplevel(), classes::zephyl_display_Loader, methodIndex, self->toAtom())->toAtom();
}

struct PromiseListener {
    const char* type;
    uint32_t method;
};

constexpr PromiseListener kPromiseListeners[] = {
    {"complete", methods::zephyl_display_Loader_private_onPromiseComplete},
    {"progress", methods::zephyl_display_Loader_private_onPromiseProgress},
    {"socketData", methods::zephyl_display_Loader_private_onPromiseProgress},
    {"close", methods::zephyl_display_Loader_private_onPromiseClose},
    {"ioError", methods::zephyl_display_Loader_private_onPromiseIOError},
};

void listenToPromise(razuvez::CompiledFrame& frame, razuvez::VmObject* self, Atom dispatcher, const char* method)
{
    for (const PromiseListener& listener : kPromiseListeners)
        frame.callProperty(frame.publicName(method), dispatcher, frame.core()->internCString(listener.type)->toAtom(),
                           promiseListener(self, listener.method), razuvez::falseAtom);
}

Atom unregisterPromiseStreamListeners(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (razuvez::VmObject* dispatcher = loaderOf(self)->promiseDispatcher())
        listenToPromise(frame, self, dispatcher->toAtom(), "removeEventListener");
    return razuvez::undefinedAtom;
}

// What the stream has, in chunks of 200,000 bytes and then the rest, while
// the promise still loads.
Atom promiseReadBytes(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    LoaderObject* loader = loaderOf(self);
    const Atom stream = atomOrNull(loader->promiseSource());
    const Atom chunk = atomOrNull(loader->promiseChunk());
    auto available = [&] { return frame.toUint32(frame.getProperty(frame.publicName("bytesAvailable"), stream)); };
    auto pass = [&](uint32_t length) {
        frame.callProperty(frame.publicName("readBytes"), stream, chunk, razuvez::intAtom(0),
                           frame.toAtom(double(length)));
        LoaderObject::promiseLoadProgress(loader, static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(chunk)),
                                          env);
    };
    while (available() > kPromiseChunkBytes && loader->promiseReading())
        pass(kPromiseChunkBytes);
    if (loader->promiseReading())
        pass(available());
    return razuvez::undefinedAtom;
}

Atom onPromiseProgress(razuvez::VmObject* self, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return promiseReadBytes(self, env);
}

Atom onPromiseComplete(razuvez::VmObject* self, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    unregisterPromiseStreamListeners(self, env);
    LoaderObject* loader = loaderOf(self);
    if (loader->promiseReading()) {
        promiseReadBytes(self, env);
        if (loader->promiseReading())
            LoaderObject::promiseLoadCompleted(loader, env);
    }
    loader->setPromiseReading(false);
    return razuvez::undefinedAtom;
}

Atom onPromiseClose(razuvez::VmObject* self, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    unregisterPromiseStreamListeners(self, env);
    loaderOf(self)->setPromiseReading(false);
    LoaderObject::promiseLoadCompleted(static_cast<LoaderObject*>(self), env);
    return razuvez::undefinedAtom;
}

Atom onPromiseIOError(razuvez::VmObject* self, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    unregisterPromiseStreamListeners(self, env);
    loaderOf(self)->setPromiseReading(false);
    const int32_t errorId = event ? frame.toInt32(frame.getProperty(frame.publicName("errorID"), event->toAtom())) : 0;
    LoaderObject::dispatchPromiseIOError(static_cast<LoaderObject*>(self), errorId, env);
    return razuvez::undefinedAtom;
}

Atom loaderLoadFilePromise(razuvez::VmObject* self, razuvez::VmObject* promise, razuvez::VmObject* context,
                           razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom chosen = buildLoaderContext(frame, context, env);
    LoaderObject::jpegDeblockingFilter(static_cast<LoaderObject*>(self), chosen, env);
    if (!promise)
        throwErrorOf(env, razuvez::Toplevel::kArgumentErrorClass, kErrNullPointer,
                     env->core()->internCString("promise"));
    const ContextValues values = readContext(frame, self, chosen, env);
    auto* loader = static_cast<LoaderObject*>(self);
    LoaderObject::loadFilePromiseStart(loader, values.checkPolicyFile, values.applicationDomain, values.securityDomain,
                                       values.requestedContentParent, values.parameters, values.deblockingFilter,
                                       values.allowCodeImport, env);
    razuvez::VmObject* byteArrayClass = env->toplevel()->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
    loader->setPromiseChunk(razuvez::atomObject(frame.construct(byteArrayClass->toAtom())));
    const bool isAsync = frame.toBoolean(frame.getProperty(frame.publicName("isAsync"), promise->toAtom()));
    if (isAsync) {
        loader->setPromiseDispatcher(promise);
        listenToPromise(frame, self, promise->toAtom(), "addEventListener");
    }
    const Atom stream = frame.callProperty(frame.publicName("open"), promise->toAtom());
    loader->setPromiseSource(razuvez::isObjectAtom(stream) ? razuvez::atomObject(stream) : nullptr);
    if (!loader->promiseSource()) {
        unregisterPromiseStreamListeners(self, env);
        LoaderObject::dispatchPromiseIOError(loader, kErrStream, env);
        return razuvez::undefinedAtom;
    }
    loader->setPromiseReading(true);
    if (!isAsync) {
        promiseReadBytes(self, env);
        if (loader->promiseReading())
            LoaderObject::promiseLoadCompleted(loader, env);
    }
    return razuvez::undefinedAtom;
}

// A promise that has ended cannot be closed; one that loads is told to
// close, and so is the network load.
Atom loaderClose(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    LoaderObject* loader = loaderOf(self);
    if (razuvez::VmObject* dispatcher = loader->promiseDispatcher()) {
        if (!loader->promiseReading())
            env->toplevel()->throwIOError(LoaderObject::kErrNoStream);
        unregisterPromiseStreamListeners(self, env);
        frame.callProperty(frame.publicName("close"), dispatcher->toAtom());
    }
    loader->setPromiseReading(false);
    LoaderObject::close(static_cast<LoaderObject*>(self), env);
    return razuvez::undefinedAtom;
}

Atom loaderUnload(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    LoaderObject* loader = loaderOf(self);
    loader->setPromiseReading(false);
    if (razuvez::VmObject* dispatcher = loader->promiseDispatcher()) {
        unregisterPromiseStreamListeners(self, env);
        frame.callProperty(frame.publicName("close"), dispatcher->toAtom());
    }
    LoaderObject::unload(static_cast<LoaderObject*>(self), false, false, env);
    return razuvez::undefinedAtom;
}

Atom loaderUnloadAndStop(razuvez::VmObject* self, bool gc, razuvez::MethodEnv* env)
{
    LoaderObject::unload(static_cast<LoaderObject*>(self), true, gc, env);
    return razuvez::undefinedAtom;
}

using Info = LoaderInfoObject;

const ApiBindings kLoadingBindings{
    {
        native<&Info::getLoaderURL>(methods::zephyl_display_LoaderInfo_loaderURL_get),
        native<&Info::getUrl>(methods::zephyl_display_LoaderInfo_url_get),
        native<&Info::getIsURLInaccessible>(methods::zephyl_display_LoaderInfo_isURLInaccessible_get),
        native<&Info::getBytesLoaded>(methods::zephyl_display_LoaderInfo_bytesLoaded_get),
        native<&Info::getBytesTotal>(methods::zephyl_display_LoaderInfo_bytesTotal_get),
        native<&Info::getApplicationDomain>(methods::zephyl_display_LoaderInfo_applicationDomain_get),
        native<&Info::getSwfVersion>(methods::zephyl_display_LoaderInfo_swfVersion_get),
        native<&Info::getScriptVersion>(methods::zephyl_display_LoaderInfo_scriptVersion_get),
        native<&Info::getFrameRate>(methods::zephyl_display_LoaderInfo_frameRate_get),
        native<&Info::getWidth>(methods::zephyl_display_LoaderInfo_width_get),
        native<&Info::getHeight>(methods::zephyl_display_LoaderInfo_height_get),
        native<&Info::getContentType>(methods::zephyl_display_LoaderInfo_contentType_get),
        native<&Info::getSharedEvents>(methods::zephyl_display_LoaderInfo_sharedEvents_get),
        native<&Info::getSameDomain>(methods::zephyl_display_LoaderInfo_sameDomain_get),
        native<&Info::getParentAllowsChild>(methods::zephyl_display_LoaderInfo_parentAllowsChild_get),
        native<&Info::getChildAllowsParent>(methods::zephyl_display_LoaderInfo_childAllowsParent_get),
        native<&Info::getLoader>(methods::zephyl_display_LoaderInfo_loader_get),
        native<&Info::getContent>(methods::zephyl_display_LoaderInfo_content_get),
        native<&Info::getBytes>(methods::zephyl_display_LoaderInfo_bytes_get),
        native<&Info::getParentSandboxBridge>(methods::zephyl_display_LoaderInfo_parentSandboxBridge_get),
        native<&Info::setParentSandboxBridge>(methods::zephyl_display_LoaderInfo_parentSandboxBridge_set),
        native<&Info::getChildSandboxBridge>(methods::zephyl_display_LoaderInfo_childSandboxBridge_get),
        native<&Info::setChildSandboxBridge>(methods::zephyl_display_LoaderInfo_childSandboxBridge_set),
        native<&Info::getLoaderInfoByDefinition>(methods::zephyl_display_LoaderInfo_static_getLoaderInfoByDefinition),
        native<&Info::getArgs>(methods::zephyl_display_LoaderInfo_private__getArgs),
        native<&Info::getUncaughtErrorEvents>(methods::zephyl_display_LoaderInfo_private__getUncaughtErrorEvents),
        native<&Info::setUncaughtErrorEvents>(methods::zephyl_display_LoaderInfo_private__setUncaughtErrorEvents),
        native<&LoaderObject::getContent>(methods::zephyl_display_Loader_content_get),
        native<&LoaderObject::getContentLoaderInfo>(methods::zephyl_display_Loader_contentLoaderInfo_get),
        native<&LoaderObject::getUncaughtErrorEvents>(methods::zephyl_display_Loader_private__getUncaughtErrorEvents),
        native<&LoaderObject::setUncaughtErrorEvents>(methods::zephyl_display_Loader_private__setUncaughtErrorEvents),
        native<&LoaderObject::loadFilePromiseStart>(methods::zephyl_display_Loader_private__loadFilePromiseStart),
        native<&LoaderObject::promiseLoadProgress>(methods::zephyl_display_Loader_private__promiseLoadProgress),
        native<&LoaderObject::promiseLoadCompleted>(methods::zephyl_display_Loader_private__promiseLoadCompleted),
        native<&LoaderObject::promiseLoadCompleted>(methods::zephyl_display_Loader_private__promiseLoadClose),
        native<&LoaderObject::dispatchPromiseIOError>(methods::zephyl_display_Loader_private__dispatchIOErrorEvent),
        native<&LoaderObject::jpegDeblockingFilter>(
            methods::zephyl_display_Loader_private__getJPEGLoaderContextdeblockingfilter),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_desktop_IFilePromise, classes::zephyl_display_LoaderInfo,
                                    classes::zephyl_display_Loader>>(
            methods::Loading_as_init),
        compiled<&emptyClassInit>(methods::zephyl_desktop_IFilePromise_cinit),
        compiled<&emptyClassInit>(methods::zephyl_display_LoaderInfo_cinit),
        compiled<&loaderInfoInstanceInit>(methods::zephyl_display_LoaderInfo_iinit),
        compiled<&loaderInfoParameters>(methods::zephyl_display_LoaderInfo_parameters_get),
        compiled<&uncaughtErrorEventsOf<LoaderInfoObject>>(methods::zephyl_display_LoaderInfo_uncaughtErrorEvents_get),
        compiled<&refuseLoaderInfoDispatch>(methods::zephyl_display_LoaderInfo_dispatchEvent),
        compiled<&emptyClassInit>(methods::zephyl_display_Loader_cinit),
        compiled<&loaderInstanceInit>(methods::zephyl_display_Loader_iinit),
        compiled<&uncaughtErrorEventsOf<LoaderObject>>(methods::zephyl_display_Loader_uncaughtErrorEvents_get),
        compiled<&loaderLoad>(methods::zephyl_display_Loader_load),
        compiled<&loaderLoadBytes>(methods::zephyl_display_Loader_loadBytes),
        compiled<&loaderClose>(methods::zephyl_display_Loader_close),
        compiled<&loaderLoadFilePromise>(methods::zephyl_display_Loader_loadFilePromise),
        compiled<&promiseReadBytes>(methods::zephyl_display_Loader_private_promiseReadBytes),
        compiled<&onPromiseProgress>(methods::zephyl_display_Loader_private_onPromiseProgress),
        compiled<&onPromiseComplete>(methods::zephyl_display_Loader_private_onPromiseComplete),
        compiled<&onPromiseClose>(methods::zephyl_display_Loader_private_onPromiseClose),
        compiled<&onPromiseIOError>(methods::zephyl_display_Loader_private_onPromiseIOError),
        compiled<&unregisterPromiseStreamListeners>(methods::zephyl_display_Loader_private_unregisterPromiseStreamListeners),
        compiled<&loaderUnload>(methods::zephyl_display_Loader_unload),
        compiled<&loaderUnloadAndStop>(methods::zephyl_display_Loader_unloadAndStop),
        compiled<&refuseAddChild>(methods::zephyl_display_Loader_addChild),
        compiled<&refuseAddChildAt>(methods::zephyl_display_Loader_addChildAt),
        compiled<&refuseRemoveChild>(methods::zephyl_display_Loader_removeChild),
        compiled<&refuseRemoveChildAt>(methods::zephyl_display_Loader_removeChildAt),
        compiled<&refuseSetChildIndex>(methods::zephyl_display_Loader_setChildIndex),
        compiled<&cloneParams>(methods::zephyl_display_Loader_static_cloneParams),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&LoaderInfoObject::createInstance>,
                                       razuvez::ClassClosure, LoaderInfoObject>(classes::zephyl_display_LoaderInfo),
        razuvez::builtin::classBinding<&createClassWithInstances<&LoaderObject::createInstance>, razuvez::ClassClosure,
                                       LoaderObject>(classes::zephyl_display_Loader),
    }};

} // namespace

} // namespace coreplayer::api
