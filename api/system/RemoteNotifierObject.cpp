#include "api/system/RemoteNotifierObject.h"

#include <string>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "api/system/RemoteNotifierSubscribeOptionsObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/RemoteNotifierRegistry.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"

namespace coreplayer::api {

RemoteNotifierObject::RemoteNotifierObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

// Every entry goes, not only the one its listeners hold: listeners of other
// types add entries of their own, and none may outlive the notifier.
RemoteNotifierObject::~RemoteNotifierObject()
{
    while (m_registry && m_registry->entriesOf(this) > 0)
        m_registry->remove(this);
}

razuvez::VmObject* RemoteNotifierObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<RemoteNotifierObject>(classObject);
}

RemoteNotifierObject::Kind RemoteNotifierObject::kindOf(razuvez::String* type)
{
    static constexpr const char* kTypes[kKinds] = {"status", "notification", "token"};
    for (int32_t kind = 0; kind < kKinds; ++kind) {
        if (type && type->equalsLatin1(kTypes[kind]))
            return Kind(kind);
    }
    return kKinds;
}

bool RemoteNotifierObject::countsNone() const
{
    return m_listeners[kStatus] == 0 && m_listeners[kNotification] == 0 && m_listeners[kToken] == 0;
}

// A listener of another type enters the notifier again while no counted
// listener holds it; the platform's registry has always taken it so.
void RemoteNotifierObject::listenerAdded(razuvez::String* type)
{
    if (!m_registry)
        m_registry = &RemoteNotifierRegistry::process();
    m_registered = true;
    if (countsNone())
        m_registry->add(this);
    const Kind kind = kindOf(type);
    if (kind != kKinds)
        ++m_listeners[kind];
}

void RemoteNotifierObject::listenerRemoved(razuvez::String* type)
{
    if (!m_registered)
        return;
    const Kind kind = kindOf(type);
    if (kind != kKinds && m_listeners[kind] > 0)
        --m_listeners[kind];
    if (!countsNone())
        return;
    m_registry->remove(this);
    m_registered = false;
}

void RemoteNotifierObject::subscribe(RemoteNotifierObject*, RemoteNotifierSubscribeOptionsObject* options,
                                     razuvez::MethodEnv* env)
{
    const std::optional<std::vector<std::string>> styles =
        options ? options->styles() : std::optional<std::vector<std::string>>{};
    playerOf(env)->subscribeRemoteNotifications(styles ? &*styles : nullptr);
}

void RemoteNotifierObject::unsubscribe(RemoteNotifierObject*, razuvez::MethodEnv* env)
{
    playerOf(env)->unsubscribeRemoteNotifications();
}

} // namespace coreplayer::api
