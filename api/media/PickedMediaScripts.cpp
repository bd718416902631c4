// The script halves of the picked-media classes: InputMediaStream is a plain
// EventDispatcher whose members are its native part's; MediaType holds the
// kinds' names; MediaPromise opens its item (the file of its URI, read
// through a FileStream, or its stream) and passes on what the opened
// stream tells; CameraUI launches only the two kinds; CameraRoll is all
// native; CameraRollBrowseOptions starts with no size and an empty origin.

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/geom/RectangleObject.h"
#include "api/media/CameraRollBrowseOptionsObject.h"
#include "api/media/CameraRollObject.h"
#include "api/media/CameraUIObject.h"
#include "api/media/InputMediaStreamObject.h"
#include "api/media/MediaPromiseObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Promise = MediaPromiseObject;
using Stream = InputMediaStreamObject;
using Roll = CameraRollObject;
using Options = CameraRollBrowseOptionsObject;

// Pairs of constant name and text. cameraLaunch spells the same two texts out for its own test, so
// a kind added here is not accepted there until that test is extended as well.
constexpr TypeConstant kMediaTypes[] = {{"IMAGE", "image"}, {"VIDEO", "video"}};

// The events of an opened stream the promise tells again as its own.
constexpr const char* kReflected[] = {"complete", "progress", "ioError", "close"};

// Runs as MediaType's class initialiser, where self is the class object, so the constants become
// static: MediaType.IMAGE reads "image". The count comes from the table and follows it when it
// grows.
Atom mediaTypeClassInit(VmObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeTypeConstants(frame, self, kMediaTypes, std::size(kMediaTypes));
    return razuvez::undefinedAtom;
}

// The URI, when the promise is a file's.
String* uriOf(Promise* self, MethodEnv* env)
{
    // A null and an empty URI both become null, so callers need one test only. An empty URI
    // therefore sends promiseOpen to the media stream instead of to a file with no path.
    String* uri = Promise::getURI(self, env);
    return uri && uri->length() > 0 ? uri : nullptr;
}

// Constructs an instance of an API class from its index, running the class's own constructor as a
// script's "new" would. The arguments have to be atoms already, and the result is an atom that
// callers convert when they need the object.
template <typename... Args>
Atom newOfClass(razuvez::CompiledFrame& frame, uint32_t classId, Args... arguments)
{
    return frame.construct(PlayerToplevel::from(frame.toplevel())->apiClass(classId)->toAtom(), arguments...);
}

// The answer does not depend on the promise: file promises and stream promises both report true.
bool promiseIsAsync(Promise*, MethodEnv*) { return true; }

// Each read constructs a new File from the URI, so two reads give two different objects for the
// same path. A promise without a URI gives null.
VmObject* promiseFile(Promise* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    String* uri = uriOf(self, env);
    return uri ? razuvez::atomObject(newOfClass(frame, classes::zephyl_filesystem_File, uri->toAtom())) : nullptr;
}

// Adds or removes the promise as listener on its opened stream; registration is the name of the
// stream's method to call. One function does both, so the set of event types cannot drift apart
// between adding and removing.
void follow(razuvez::CompiledFrame& frame, Promise* self, const char* registration)
{
    // Without an opened stream there is nothing to follow, which makes it harmless to register or
    // unregister before open.
    VmObject* stream = self->openedStream();
    if (!stream)
        return;
    // Makes one call for each type, with reflectURLStreamEvent bound to this promise as the
    // listener. For a removal to match, boundMethod has to give the listener that was added, so
    // both directions must build it from the same class, method and receiver.
    for (const char* type : kReflected)
        frame.callProperty(frame.publicName(registration), stream->toAtom(), frame.core()->internCString(type)->toAtom(),
                           boundMethod(frame.toplevel(), classes::zephyl_media_MediaPromise,
                                       methods::zephyl_media_MediaPromise_private_reflectURLStreamEvent,
                                       self->toAtom())
                               ->toAtom());
}

// Acts on the stream that is stored at the time of the call, so setOpenedStream has to come first.
Atom registerEventHandlers(Promise* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    follow(frame, self, "addEventListener");
    return razuvez::undefinedAtom;
}

// Also works on the stored stream: once another stream has taken its place, this no longer reaches
// the handlers on the earlier one.
Atom unregisterEventHandlers(Promise* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    follow(frame, self, "removeEventListener");
    return razuvez::undefinedAtom;
}

// Prefers the file: the media stream is asked for only when there is no URI. In both cases the
// order is store, register, open. Registering reads the stored stream, and events raised while
// opening would be missed if the handlers came later.
VmObject* promiseOpen(Promise* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (String* uri = uriOf(self, env)) {
        // Every open of a file promise makes a new FileStream, which replaces the one stored
        // before.
        const Atom stream = newOfClass(frame, classes::zephyl_filesystem_FileStream);
        self->setOpenedStream(razuvez::atomObject(stream));
        registerEventHandlers(self, env);
        // The File is made from the URI text and opened for reading only. If open throws, the
        // stream is already stored and followed, so promiseClose can still find it.
        const Atom file = newOfClass(frame, classes::zephyl_filesystem_File, uri->toAtom());
        frame.callProperty(frame.publicName("open"), stream, file, frame.core()->internCString("read")->toAtom());
    } else if (VmObject* media = Promise::getMediaStreamObject(self, env)) {
        // The promise's own stream takes the same path but opens without arguments, since it
        // already knows its source.
        self->setOpenedStream(media);
        registerEventHandlers(self, env);
        frame.callProperty(frame.publicName("open"), media->toAtom());
    }
    // With neither a URI nor a media stream nothing was opened here, and the answer is whatever
    // was stored before, which can be null.
    return self->openedStream();
}

// Closes the stored stream but neither forgets it nor removes the handlers. They stay so that the
// stream's "close" event can still be passed on; reflectURLStreamEvent removes them after that.
Atom promiseClose(Promise* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom stream = self->openedStream() ? self->openedStream()->toAtom() : razuvez::nullObjectAtom;
    // Only the two stream classes that promiseOpen deals with are closed. A missing stream is
    // represented by the null atom, so one test covers that case too and the call is simply
    // skipped.
    if (isApiInstance(stream, classes::zephyl_media_InputMediaStream, frame.toplevel()) ||
        isApiInstance(stream, classes::zephyl_filesystem_FileStream, frame.toplevel()))
        frame.callProperty(frame.publicName("close"), stream);
    return razuvez::undefinedAtom;
}

// Dispatches the given event on the promise itself. It is a public method, so a script can report
// its own error through it, just as reflectURLStreamEvent does for the stream's errors.
Atom promiseReportError(Promise* self, VmObject* event, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The call goes through the public name and not straight to native code, so it is resolved on
    // the object as a call from script would be.
    frame.callProperty(frame.publicName("dispatchEvent"), self->toAtom(),
                       event ? event->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// The listener that follow puts on the stream. It passes a "progress" event on with dispatchEvent
// and keeps the handlers; an IOErrorEvent goes to reportError; a "close" event is passed on and
// then ends the following.
Atom reflectURLStreamEvent(Promise* self, VmObject* event, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom e = event ? event->toAtom() : razuvez::nullObjectAtom;
    // The choice is made by the event's class, not by its type text. This branch returns early, so
    // an I/O error leaves the handlers in place and later events of the stream are still heard.
    if (isApiInstance(e, classes::zephyl_events_IOErrorEvent, frame.toplevel())) {
        frame.callProperty(frame.publicName("reportError"), self->toAtom(), e);
        return razuvez::undefinedAtom;
    }
    // The promise's listeners hear the event before the handlers are removed, so a "close"
    // listener runs while the promise still follows the stream.
    frame.callProperty(frame.publicName("dispatchEvent"), self->toAtom(), e);
    const Atom type = frame.getProperty(frame.publicName("type"), e);
    // The comparison is between string pointers, so it relies on the event's type being the
    // interned string. The tag is tested first because atomString may only be applied to a string
    // atom.
    if (razuvez::isStringAtom(type) && razuvez::atomString(type) == frame.core()->internCString("close"))
        unregisterEventHandlers(self, env);
    return razuvez::undefinedAtom;
}

// ArgumentError 2004 for a kind other than MediaType's two.
Atom cameraLaunch(CameraUIObject* self, String* requested, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    // Interning gives equal texts the same pointer, which lets the next test compare pointers. A
    // null request stays null and matches neither kind, so it ends in the same error as an unknown
    // text.
    String* kind = requested ? core->internStringObject(requested) : nullptr;
    // Exact spelling counts: "image" passes, while "Image" and "audio" raise the error. The throw
    // leaves the function, so the launch below sees only the two kinds.
    if (kind != core->internCString("image") && kind != core->internCString("video"))
        frame.throwError(razuvez::Toplevel::kArgumentErrorClass, 2004);
    // The interned kind is passed on, not the string the script gave. The native launch is called
    // directly here, although it is also bound as a private method.
    CameraUIObject::internalLaunch(self, kind, env);
    return razuvez::undefinedAtom;
}

// The constructor of CameraRollBrowseOptions, which gives every new object its starting values.
Atom browseOptionsInstanceInit(Options* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The super constructor runs first, as the properties below are set on an object whose base
    // part is ready.
    constructSuper(env, self->toAtom(), {});
    const Atom atom = self->toAtom();
    // The values go through the public properties, and so through widthSet, heightSet and
    // originSet, instead of into native fields. A rule added to one of those setters therefore
    // applies to the starting values too.
    frame.setProperty(frame.publicName("width"), atom, frame.toAtom(0.0));
    frame.setProperty(frame.publicName("height"), atom, frame.toAtom(0.0));
    // Each object gets a Rectangle of its own, with all four values 0. Sharing one would let a
    // change to one object's origin show in the others.
    frame.setProperty(frame.publicName("origin"), atom, RectangleObject::construct(frame, 0, 0, 0, 0));
    return razuvez::undefinedAtom;
}

// Ties the five picked-media classes and MediaType to their functions: natives first, then
// initialisers and the script methods written above, then the classes with a native instance.
// MediaType is absent from the last list because it only holds constants. Private methods such as
// reflectURLStreamEvent need their entries too: follow binds that one by its method index, so its
// entry is what makes the stream's events arrive. CameraUI's launch is in the second list and
// internalLaunch in the first, as the one checks the kind and the other does the work.
const ApiBindings kPickedMediaBindings{
    {
        native<&Stream::open>(methods::zephyl_media_InputMediaStream_open),
        native<&Stream::close>(methods::zephyl_media_InputMediaStream_close),
        native<&Stream::readBytes>(methods::zephyl_media_InputMediaStream_readBytes),
        native<&Stream::readBoolean>(methods::zephyl_media_InputMediaStream_readBoolean),
        native<&Stream::readByte>(methods::zephyl_media_InputMediaStream_readByte),
        native<&Stream::readUnsignedByte>(methods::zephyl_media_InputMediaStream_readUnsignedByte),
        native<&Stream::readShort>(methods::zephyl_media_InputMediaStream_readShort),
        native<&Stream::readUnsignedShort>(methods::zephyl_media_InputMediaStream_readUnsignedShort),
        native<&Stream::readInt>(methods::zephyl_media_InputMediaStream_readInt),
        native<&Stream::readUnsignedInt>(methods::zephyl_media_InputMediaStream_readUnsignedInt),
        native<&Stream::readFloat>(methods::zephyl_media_InputMediaStream_readFloat),
        native<&Stream::readDouble>(methods::zephyl_media_InputMediaStream_readDouble),
        native<&Stream::readMultiByte>(methods::zephyl_media_InputMediaStream_readMultiByte),
        native<&Stream::readUTF>(methods::zephyl_media_InputMediaStream_readUTF),
        native<&Stream::readUTFBytes>(methods::zephyl_media_InputMediaStream_readUTFBytes),
        native<&Stream::bytesAvailable>(methods::zephyl_media_InputMediaStream_bytesAvailable_get),
        native<&Stream::readObject>(methods::zephyl_media_InputMediaStream_readObject),
        native<&Stream::objectEncodingGet>(methods::zephyl_media_InputMediaStream_objectEncoding_get),
        native<&Stream::objectEncodingSet>(methods::zephyl_media_InputMediaStream_objectEncoding_set),
        native<&Stream::endianGet>(methods::zephyl_media_InputMediaStream_endian_get),
        native<&Stream::endianSet>(methods::zephyl_media_InputMediaStream_endian_set),
        native<&Promise::relativePath>(methods::zephyl_media_MediaPromise_relativePath_get),
        native<&Promise::mediaType>(methods::zephyl_media_MediaPromise_mediaType_get),
        native<&Promise::getURI>(methods::zephyl_media_MediaPromise_private_getURI),
        native<&Promise::getMediaStreamObject>(methods::zephyl_media_MediaPromise_private_getMediaStreamObject),
        native<&CameraUIObject::isSupported>(methods::zephyl_media_CameraUI_static_isSupported_get),
        native<&CameraUIObject::permissionStatus>(methods::zephyl_media_CameraUI_static_permissionStatus_get),
        native<&CameraUIObject::requestPermission>(methods::zephyl_media_CameraUI_requestPermission),
        native<&CameraUIObject::internalLaunch>(methods::zephyl_media_CameraUI_private_internalLaunch),
        native<&Roll::supportsAddBitmapData>(methods::zephyl_media_CameraRoll_static_supportsAddBitmapData_get),
        native<&Roll::supportsBrowseForImage>(methods::zephyl_media_CameraRoll_static_supportsBrowseForImage_get),
        native<&Roll::permissionStatus>(methods::zephyl_media_CameraRoll_static_permissionStatus_get),
        native<&Roll::requestPermission>(methods::zephyl_media_CameraRoll_requestPermission),
        native<&Roll::addBitmapData>(methods::zephyl_media_CameraRoll_addBitmapData),
        native<&Roll::browseForImage>(methods::zephyl_media_CameraRoll_browseForImage),
        native<&Options::widthGet>(methods::zephyl_media_CameraRollBrowseOptions_width_get),
        native<&Options::widthSet>(methods::zephyl_media_CameraRollBrowseOptions_width_set),
        native<&Options::heightGet>(methods::zephyl_media_CameraRollBrowseOptions_height_get),
        native<&Options::heightSet>(methods::zephyl_media_CameraRollBrowseOptions_height_set),
        native<&Options::originGet>(methods::zephyl_media_CameraRollBrowseOptions_origin_get),
        native<&Options::originSet>(methods::zephyl_media_CameraRollBrowseOptions_origin_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_media_InputMediaStream>>(methods::InputMediaStream_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_InputMediaStream_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_InputMediaStream_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_MediaType>>(methods::MediaType_as_init),
        compiled<&mediaTypeClassInit>(methods::zephyl_media_MediaType_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_MediaType_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_MediaPromise>>(methods::MediaPromise_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_MediaPromise_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_MediaPromise_iinit),
        compiled<&promiseIsAsync>(methods::zephyl_media_MediaPromise_isAsync_get),
        compiled<&promiseFile>(methods::zephyl_media_MediaPromise_file_get),
        compiled<&promiseOpen>(methods::zephyl_media_MediaPromise_open),
        compiled<&promiseClose>(methods::zephyl_media_MediaPromise_close),
        compiled<&promiseReportError>(methods::zephyl_media_MediaPromise_reportError),
        compiled<&registerEventHandlers>(methods::zephyl_media_MediaPromise_private_registerEventHandlers),
        compiled<&unregisterEventHandlers>(methods::zephyl_media_MediaPromise_private_unregisterEventHandlers),
        compiled<&reflectURLStreamEvent>(methods::zephyl_media_MediaPromise_private_reflectURLStreamEvent),
        compiled<&classesScriptInit<classes::zephyl_media_CameraUI>>(methods::CameraUI_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_CameraUI_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_CameraUI_iinit),
        compiled<&cameraLaunch>(methods::zephyl_media_CameraUI_launch),
        compiled<&classesScriptInit<classes::zephyl_media_CameraRoll>>(methods::CameraRoll_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_CameraRoll_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_CameraRoll_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_CameraRollBrowseOptions>>(
            methods::CameraRollBrowseOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_CameraRollBrowseOptions_cinit),
        compiled<&browseOptionsInstanceInit>(methods::zephyl_media_CameraRollBrowseOptions_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&Stream::createInstance>, razuvez::ClassClosure,
                                       Stream>(classes::zephyl_media_InputMediaStream),
        razuvez::builtin::classBinding<&createClassWithInstances<&Promise::createInstance>, razuvez::ClassClosure,
                                       Promise>(classes::zephyl_media_MediaPromise),
        razuvez::builtin::classBinding<&createClassWithInstances<&CameraUIObject::createInstance>,
                                       razuvez::ClassClosure, CameraUIObject>(classes::zephyl_media_CameraUI),
        razuvez::builtin::classBinding<&createClassWithInstances<&Roll::createInstance>, razuvez::ClassClosure, Roll>(
            classes::zephyl_media_CameraRoll),
        razuvez::builtin::classBinding<&createClassWithInstances<&Options::createInstance>, razuvez::ClassClosure,
                                       Options>(classes::zephyl_media_CameraRollBrowseOptions),
    }};

} // namespace

} // namespace coreplayer::api
