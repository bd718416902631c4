// The script half of zephyl.net::URLLoader: a whole URL loaded over a
// URLStream of its own, whose events the loader hears and sends on as its
// own, the bytes converted by dataFormat once the stream completes. Calls a
// subclass may override (load, dispatchEvent) go through the object's own
// methods.

#include <cstdint>

#include "api/ApiIndices.h"
#include "api/events/EventDispatcherObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;

constexpr int32_t kErrNullObject = 1009;

// The instance slots URLLoader declares, in their order.
enum LoaderSlot : uint32_t { kData, kDataFormat, kStream, kBytesLoaded, kBytesTotal, kLoaderSlotCount };

// Counted from URLLoader's own traits: a subclass's slots come after these.
uint32_t loaderSlot(razuvez::Toplevel* toplevel, LoaderSlot slot)
{
    auto* loaderClass =
        static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_net_URLLoader));
    return loaderClass->instanceTraits()->getBindings()->slotCount() - kLoaderSlotCount + slot;
}

Atom readLoaderSlot(razuvez::CompiledFrame& frame, razuvez::VmObject* self, LoaderSlot slot)
{
    return self->readSlot(loaderSlot(frame.toplevel(), slot));
}

void writeLoaderSlot(razuvez::CompiledFrame& frame, razuvez::VmObject* self, LoaderSlot slot, Atom value)
{
    self->writeSlot(loaderSlot(frame.toplevel(), slot), value);
}

// The loader's stream, or TypeError 1009 without one.
Atom loaderStream(razuvez::CompiledFrame& frame, razuvez::VmObject* self)
{
    const Atom stream = readLoaderSlot(frame, self, kStream);
    if (razuvez::isNullOrUndefined(stream))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    return stream;
}

Atom text(razuvez::CompiledFrame& frame, const char* value) { return frame.core()->internCString(value)->toAtom(); }

bool isText(Atom value, const char* expected)
{
    return razuvez::isStringAtom(value) && razuvez::atomString(value)->equalsLatin1(expected);
}

Atom loaderMethod(razuvez::CompiledFrame& frame, razuvez::VmObject* self, uint32_t methodIndex)
{
    return boundMethod(frame.toplevel(), classes::zephyl_net_URLLoader, methodIndex, self->toAtom())->toAtom();
}

void listenOnStream(razuvez::CompiledFrame& frame, Atom stream, const char* type, Atom listener)
{
    frame.callProperty(frame.publicName("addEventListener"), stream, text(frame, type), listener, razuvez::falseAtom,
                       razuvez::intAtom(0), razuvez::falseAtom);
}

Atom redirectEventListener(razuvez::CompiledFrame& frame, razuvez::VmObject* self)
{
    return loaderMethod(frame, self, methods::zephyl_net_URLLoader_private_redirectEvent);
}

Atom urlLoaderInstanceInit(razuvez::VmObject* self, razuvez::VmObject* request, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    writeLoaderSlot(frame, self, kData, razuvez::undefinedAtom);
    writeLoaderSlot(frame, self, kDataFormat, text(frame, "text"));
    constructSuper(env, self->toAtom(), {});
    razuvez::VmObject* streamClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_net_URLStream);
    const Atom stream = frame.construct(streamClass->toAtom());
    writeLoaderSlot(frame, self, kStream, stream);
    const Atom redirect = redirectEventListener(frame, self);
    for (const char* type : {"open", "ioError", "securityError", "httpStatus"})
        listenOnStream(frame, stream, type, redirect);
    listenOnStream(frame, stream, "progress", loaderMethod(frame, self, methods::zephyl_net_URLLoader_private_onProgress));
    listenOnStream(frame, stream, "complete", loaderMethod(frame, self, methods::zephyl_net_URLLoader_private_onComplete));
    if (request)
        frame.callProperty(frame.publicName("load"), self->toAtom(), request->toAtom());
    return razuvez::undefinedAtom;
}

// The stream sends "httpResponseStatus" only while someone listens for it:
// the loader subscribes once its own script asks for the event.
Atom urlLoaderAddEventListener(EventDispatcherObject* self, razuvez::String* type, razuvez::VmObject* listener,
                               bool useCapture, int32_t priority, bool useWeakReference, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    EventDispatcherObject::addEventListener(self, type, listener, useCapture, priority, useWeakReference, env);
    if (type->equalsLatin1("httpResponseStatus"))
        listenOnStream(frame, readLoaderSlot(frame, self, kStream), "httpResponseStatus",
                       redirectEventListener(frame, self));
    return razuvez::undefinedAtom;
}

Atom urlLoaderLoad(razuvez::VmObject* self, razuvez::VmObject* request, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.callProperty(frame.publicName("load"), loaderStream(frame, self),
                       request ? request->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

Atom urlLoaderClose(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.callProperty(frame.publicName("close"), loaderStream(frame, self));
    return razuvez::undefinedAtom;
}

void dispatchFromLoader(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::VmObject* event)
{
    frame.callProperty(frame.publicName("dispatchEvent"), self->toAtom(),
                       event ? event->toAtom() : razuvez::nullObjectAtom);
}

Atom urlLoaderRedirectEvent(razuvez::VmObject* self, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    dispatchFromLoader(frame, self, event);
    return razuvez::undefinedAtom;
}

Atom urlLoaderOnProgress(razuvez::VmObject* self, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom progress = event ? event->toAtom() : razuvez::nullObjectAtom;
    const uint32_t loaded = frame.toUint32(frame.getProperty(frame.publicName("bytesLoaded"), progress));
    const uint32_t total = frame.toUint32(frame.getProperty(frame.publicName("bytesTotal"), progress));
    writeLoaderSlot(frame, self, kBytesLoaded, frame.core()->atomFromDouble(double(loaded)));
    writeLoaderSlot(frame, self, kBytesTotal, frame.core()->atomFromDouble(double(total)));
    dispatchFromLoader(frame, self, event);
    return razuvez::undefinedAtom;
}

// The bytes as dataFormat asks: "binary" the bytes themselves, "variables"
// their decoded text (an empty body stays the empty text), anything else
// their text.
Atom convertedData(razuvez::CompiledFrame& frame, Atom dataFormat, Atom bytes)
{
    if (isText(dataFormat, "binary"))
        return bytes;
    razuvez::String* bytesText = frame.toString(bytes);
    if (!isText(dataFormat, "variables") || frame.toUint32(frame.getProperty(frame.publicName("length"), bytes)) == 0)
        return bytesText->toAtom();
    razuvez::VmObject* variablesClass =
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_net_URLVariables);
    return frame.construct(variablesClass->toAtom(), bytesText->toAtom());
}

Atom urlLoaderOnComplete(razuvez::VmObject* self, razuvez::VmObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmObject* bytesClass = frame.toplevel()->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
    const Atom bytes = frame.construct(bytesClass->toAtom());
    frame.callProperty(frame.publicName("readBytes"), loaderStream(frame, self), bytes, razuvez::intAtom(0),
                       razuvez::intAtom(0));
    const Atom data = convertedData(frame, readLoaderSlot(frame, self, kDataFormat), bytes);
    writeLoaderSlot(frame, self, kData, data);
    dispatchFromLoader(frame, self, event);
    return razuvez::undefinedAtom;
}

const ApiBindings kUrlLoaderBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_net_URLLoader>>(methods::URLLoader_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_URLLoader_cinit),
        compiled<&urlLoaderInstanceInit>(methods::zephyl_net_URLLoader_iinit),
        compiled<&urlLoaderAddEventListener>(methods::zephyl_net_URLLoader_addEventListener),
        compiled<&urlLoaderLoad>(methods::zephyl_net_URLLoader_load),
        compiled<&urlLoaderClose>(methods::zephyl_net_URLLoader_close),
        compiled<&urlLoaderRedirectEvent>(methods::zephyl_net_URLLoader_private_redirectEvent),
        compiled<&urlLoaderOnProgress>(methods::zephyl_net_URLLoader_private_onProgress),
        compiled<&urlLoaderOnComplete>(methods::zephyl_net_URLLoader_private_onComplete),
    }};

} // namespace

} // namespace coreplayer::api
