#pragma once

// The native part of a script RemoteNotifierSubscribeOptions: the styles
// a subscription asks for, as a Vector of String, or null for all of them.

#include <optional>
#include <string>
#include <vector>

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class Toplevel;
class VectorBaseObject;
}

namespace coreplayer::api {

class RemoteNotifierSubscribeOptionsObject final : public razuvez::VmObject {
public:
    RemoteNotifierSubscribeOptionsObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~RemoteNotifierSubscribeOptionsObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The instance factory of RemoteNotifierSubscribeOptions.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // The stored styles as texts; none while they are null.
    std::optional<std::vector<std::string>> styles() const;

    // Natives. The setter keeps a new vector of the given elements that are
    // "alert", "sound" or "badge", in order and with their repeats; null
    // keeps an empty one.
    static razuvez::VectorBaseObject* getNotificationStyles(RemoteNotifierSubscribeOptionsObject* self,
                                                            razuvez::MethodEnv* env);
    static void setNotificationStyles(RemoteNotifierSubscribeOptionsObject* self, razuvez::VectorBaseObject* styles,
                                      razuvez::MethodEnv* env);

private:
    static razuvez::Toplevel* stylesToplevel(razuvez::MethodEnv* env);

    razuvez::VectorBaseObject* m_styles = nullptr;
};

} // namespace coreplayer::api
