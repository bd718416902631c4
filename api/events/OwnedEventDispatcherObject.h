#pragma once

// An event dispatcher that wraps an object of the older script engine: the
// script classes of connections, streams and shared objects keep their
// engine object here, with the movie that made them and how their outgoing
// values cross to the engine.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace coreplayer {
class CoreObject;
class ScriptPlayerHandle;
} // namespace coreplayer

namespace coreplayer::api {

class OwnedEventDispatcherObject : public EventDispatcherObject {
public:
    // No engine object yet.
    static constexpr int32_t kNoNativeClass = -1;

    OwnedEventDispatcherObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~OwnedEventDispatcherObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    OwnedEventDispatcherObject* asOwnedDispatcher() override { return this; }

    // Null when the movie was gone before the object was made.
    ScriptPlayerHandle* ownerMovie() const { return m_ownerMovie; }
    // Null until constructed.
    CoreObject* coreObject() const { return m_coreObject; }
    void setCoreObject(CoreObject* object) { m_coreObject = object; }
    int32_t nativeClassId() const { return m_nativeClassId; }
    void setNativeClassId(int32_t id) { m_nativeClassId = id; }
    // Outgoing values are copied deeply rather than passed by reference.
    bool deepCopyValues() const { return m_deepCopyValues; }
    void setDeepCopyValues(bool deep) { m_deepCopyValues = deep; }
    razuvez::VmObject* extraReference() const { return m_extraReference; }
    void setExtraReference(razuvez::VmObject* object);

private:
    ScriptPlayerHandle* m_ownerMovie = nullptr;
    // Kept alive by the engine's model.
    CoreObject* m_coreObject = nullptr;
    int32_t m_nativeClassId = kNoNativeClass;
    bool m_deepCopyValues = false;
    // Counted.
    razuvez::VmObject* m_extraReference = nullptr;
};

} // namespace coreplayer::api
