#include "api/media/MediaPromiseObject.h"

#include <utility>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/InputMediaStreamObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/media/picked/MediaBufferSource.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

MediaPromiseObject::MediaPromiseObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

MediaPromiseObject::~MediaPromiseObject()
{
    TVgc::GC::clearRCSlot(&m_relativePath);
    TVgc::GC::clearRCSlot(&m_mediaType);
    TVgc::GC::clearRCSlot(&m_uri);
    TVgc::GC::clearRCSlot(&m_mediaStream);
    TVgc::GC::clearRCSlot(&m_opened);
}

razuvez::VmObject* MediaPromiseObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<MediaPromiseObject>(classObject);
}

bool MediaPromiseObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_relativePath);
    gc->markReference(m_mediaType);
    gc->markReference(m_uri);
    gc->markReference(m_mediaStream);
    gc->markReference(m_opened);
    return false;
}

MediaPromiseObject* MediaPromiseObject::create(razuvez::Toplevel* toplevel)
{
    razuvez::VmObject* promiseClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_media_MediaPromise);
    razuvez::Atom argv[1] = {promiseClass->toAtom()};
    return static_cast<MediaPromiseObject*>(razuvez::atomObject(promiseClass->construct(0, argv)));
}

MediaPromiseObject* MediaPromiseObject::ofFile(razuvez::Toplevel* toplevel, razuvez::String* uri,
                                               razuvez::String* mediaType, razuvez::String* relativePath)
{
    MediaPromiseObject* promise = create(toplevel);
    promise->setURI(uri);
    promise->setMediaType(mediaType);
    promise->setRelativePath(relativePath);
    return promise;
}

MediaPromiseObject* MediaPromiseObject::ofStream(razuvez::Toplevel* toplevel, InputMediaStreamObject* stream,
                                                 razuvez::String* mediaType)
{
    MediaPromiseObject* promise = create(toplevel);
    promise->setMediaStream(stream);
    promise->setMediaType(mediaType);
    return promise;
}

MediaPromiseObject* MediaPromiseObject::ofPicture(razuvez::Toplevel* toplevel,
                                                  std::unique_ptr<MediaBufferSource> picture,
                                                  razuvez::String* mediaType)
{
    razuvez::VmObject* streamClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_media_InputMediaStream);
    razuvez::Atom argv[1] = {streamClass->toAtom()};
    auto* stream = static_cast<InputMediaStreamObject*>(razuvez::atomObject(streamClass->construct(0, argv)));
    stream->attach(std::move(picture));
    return ofStream(toplevel, stream, mediaType);
}

void MediaPromiseObject::setRelativePath(razuvez::String* value)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_relativePath, value);
}

void MediaPromiseObject::setMediaType(razuvez::String* value)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_mediaType, value);
}

void MediaPromiseObject::setURI(razuvez::String* value)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_uri, value);
}

void MediaPromiseObject::setMediaStream(InputMediaStreamObject* value)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_mediaStream, value);
}

void MediaPromiseObject::setOpenedStream(razuvez::VmObject* value)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_opened, value);
}

razuvez::String* MediaPromiseObject::relativePath(MediaPromiseObject* self, razuvez::MethodEnv*)
{
    return self->m_relativePath;
}

razuvez::String* MediaPromiseObject::mediaType(MediaPromiseObject* self, razuvez::MethodEnv*)
{
    return self->m_mediaType;
}

razuvez::String* MediaPromiseObject::getURI(MediaPromiseObject* self, razuvez::MethodEnv*) { return self->m_uri; }

razuvez::VmObject* MediaPromiseObject::getMediaStreamObject(MediaPromiseObject* self, razuvez::MethodEnv*)
{
    return self->m_mediaStream;
}

} // namespace coreplayer::api
