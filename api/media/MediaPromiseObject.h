#pragma once

// The native part of a script MediaPromise: one picked or captured item,
// either a file (its URI, relative path and media type) or a stream (an
// InputMediaStream over bytes in memory, and the media type). The player
// makes the promise and fills it before the event that carries it goes
// out; script only reads the fields.

#include <memory>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer {
class MediaBufferSource;
}

namespace coreplayer::api {

class InputMediaStreamObject;

class MediaPromiseObject final : public EventDispatcherObject {
public:
    MediaPromiseObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~MediaPromiseObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // A new promise of the toplevel, made as script's new would make it.
    static MediaPromiseObject* create(razuvez::Toplevel* toplevel);
    // A file the platform wrote, and a picture's bytes in a stream.
    static MediaPromiseObject* ofFile(razuvez::Toplevel* toplevel, razuvez::String* uri, razuvez::String* mediaType,
                                      razuvez::String* relativePath);
    static MediaPromiseObject* ofStream(razuvez::Toplevel* toplevel, InputMediaStreamObject* stream,
                                        razuvez::String* mediaType);
    // A new InputMediaStream over the picture's bytes, in a stream promise.
    static MediaPromiseObject* ofPicture(razuvez::Toplevel* toplevel, std::unique_ptr<MediaBufferSource> picture,
                                         razuvez::String* mediaType);

    void setRelativePath(razuvez::String* value);
    void setMediaType(razuvez::String* value);
    void setURI(razuvez::String* value);
    void setMediaStream(InputMediaStreamObject* value);
    // What open opened, which the script half keeps here: a class with a
    // native part has no room for slots of its own.
    razuvez::VmObject* openedStream() const { return m_opened; }
    void setOpenedStream(razuvez::VmObject* value);

    // ---- Natives ----------------------------------------------------------------------
    static razuvez::String* relativePath(MediaPromiseObject* self, razuvez::MethodEnv* env);
    static razuvez::String* mediaType(MediaPromiseObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getURI(MediaPromiseObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getMediaStreamObject(MediaPromiseObject* self, razuvez::MethodEnv* env);

private:
    razuvez::String* m_relativePath = nullptr;
    razuvez::String* m_mediaType = nullptr;
    razuvez::String* m_uri = nullptr;
    InputMediaStreamObject* m_mediaStream = nullptr;
    razuvez::VmObject* m_opened = nullptr;
};

} // namespace coreplayer::api
