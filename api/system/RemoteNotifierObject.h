#pragma once

// The native part of a script RemoteNotifier. While script listens to it
// for "status", "notification" or "token" it stands in the process's
// notifier registry, through which the platform reaches it; registering
// with the push service is the platform's, whatever the listeners.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class VectorBaseObject;
}

namespace coreplayer {
class RemoteNotifierRegistry;
}

namespace coreplayer::api {

class RemoteNotifierSubscribeOptionsObject;

class RemoteNotifierObject final : public EventDispatcherObject {
public:
    RemoteNotifierObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~RemoteNotifierObject() override;

    // The instance factory of RemoteNotifier.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    void listenerAdded(razuvez::String* type) override;
    void listenerRemoved(razuvez::String* type) override;

    // Natives.
    static void subscribe(RemoteNotifierObject* self, RemoteNotifierSubscribeOptionsObject* options,
                          razuvez::MethodEnv* env);
    static void unsubscribe(RemoteNotifierObject* self, razuvez::MethodEnv* env);

private:
    enum Kind { kStatus, kNotification, kToken, kKinds };

    // Which of the three counted types it is; kKinds for any other.
    static Kind kindOf(razuvez::String* type);
    bool countsNone() const;

    // The process's registry, once the notifier first entered it; it stays
    // for the destructor, after the listeners let the notifier go.
    RemoteNotifierRegistry* m_registry = nullptr;
    // Whether it stands in the registry for its listeners.
    bool m_registered = false;
    uint32_t m_listeners[kKinds] = {};
};

} // namespace coreplayer::api
