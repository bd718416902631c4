#pragma once

// A script SharedObject: its data object, the encoding its data are written
// in, the client the server's calls would reach, and the core that keeps it
// on disk. The object owns its core until the store lets the core go.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class ScriptSharedObjectCore;

class SharedObjectObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrFlush = 2130;        // Error
    static constexpr int32_t kErrInvalid = 2159;      // Error
    static constexpr int32_t kErrNullArgument = 2007; // TypeError
    static constexpr int32_t kErrBadValue = 2008;     // ArgumentError
    static constexpr int32_t kErrBadParameter = 2004; // TypeError
    static constexpr int32_t kErrNullObject = 1009;   // TypeError
    static constexpr int32_t kErrUndefinedObject = 1010;
    static constexpr int32_t kErrConnect = 2139;      // Error
    static constexpr int32_t kErrReadOnly = 1074;     // ReferenceError

    SharedObjectObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~SharedObjectObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // While the store holds the core the object counts one reference more,
    // so that no reap of counts destroys it unwritten: only a sweep, whose
    // hooks close it while its data can be read, frees it.
    void attachCore(ScriptSharedObjectCore* core);
    ScriptSharedObjectCore* core() const { return m_core; }
    void forgetCore();
    razuvez::Atom data() const { return m_data; }
    // Null when data holds no object.
    razuvez::VmObject* dataObject() const;
    // A new plain Object becomes the data.
    void replaceData();
    // The encoding the data are written in: a connected remote object's
    // is its connection's.
    uint32_t encoding() const;
    void setEncoding(uint32_t encoding) { m_objectEncoding = encoding; }
    // The object that hears the server's handler calls.
    razuvez::Atom clientOrSelf() const;
    // The entries of the sync event being gathered, null between events.
    razuvez::ArrayObject* syncList() const;
    void setSyncList(razuvez::ArrayObject* list);

    // ---- Natives ----------------------------------------------------------------------

    static razuvez::Atom dataGet(SharedObjectObject* self, razuvez::MethodEnv* env);
    // "flushed", or Error 2130 when the data could not be written.
    static razuvez::String* flush(SharedObjectObject* self, int32_t minDiskSpace, razuvez::MethodEnv* env);
    static void clear(SharedObjectObject* self, razuvez::MethodEnv* env);
    static void close(SharedObjectObject* self, razuvez::MethodEnv* env);
    static uint32_t size(SharedObjectObject* self, razuvez::MethodEnv* env);
    // Negative: the main movie's frame interval; 0: no automatic sends.
    static void setFps(SharedObjectObject* self, double updatesPerSecond, razuvez::MethodEnv* env);
    static void setProperty(SharedObjectObject* self, razuvez::String* propertyName, razuvez::Atom value,
        razuvez::MethodEnv* env);
    static void setDirty(SharedObjectObject* self, razuvez::String* propertyName, razuvez::MethodEnv* env);
    static uint32_t objectEncodingGet(SharedObjectObject* self, razuvez::MethodEnv* env);
    static void objectEncodingSet(SharedObjectObject* self, uint32_t version, razuvez::MethodEnv* env);
    static razuvez::Atom clientGet(SharedObjectObject* self, razuvez::MethodEnv* env);
    static void clientSet(SharedObjectObject* self, razuvez::Atom client, razuvez::MethodEnv* env);
    // Error 2139 when the connection is not one or names another object.
    static void connect(SharedObjectObject* self, razuvez::Atom connection, razuvez::String* parameters,
        razuvez::MethodEnv* env);
    static void send(SharedObjectObject* self, const razuvez::Atom* arguments, int32_t count, razuvez::MethodEnv* env);

private:
    ScriptSharedObjectCore* checkedCore(razuvez::MethodEnv* env);

    ScriptSharedObjectCore* m_core = nullptr;
    uint32_t m_objectEncoding = 3;
    razuvez::Atom m_data = razuvez::nullObjectAtom;
    razuvez::Atom m_client = razuvez::nullObjectAtom;
    razuvez::Atom m_syncList = razuvez::nullObjectAtom;
};

} // namespace coreplayer::api
