#pragma once

// The class object of RemoteNotifier: it keeps the vector of the styles
// the platform offers, made on the first request and answered ever after.

#include "vm/builtins/ClassClosure.h"

namespace razuvez {
class MethodEnv;
class VectorBaseObject;
}

namespace coreplayer::api {

class RemoteNotifierClass final : public razuvez::ClassClosure {
public:
    explicit RemoteNotifierClass(razuvez::DispatchTable* classTable);
    ~RemoteNotifierClass() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static razuvez::ClassClosure* createClass(razuvez::DispatchTable* classTable);

    static razuvez::VectorBaseObject* supportedNotificationStyles(RemoteNotifierClass* self, razuvez::MethodEnv* env);

private:
    razuvez::VectorBaseObject* m_supportedStyles = nullptr;
};

} // namespace coreplayer::api
