#include "api/external/ExtensionNativeContext.h"

#include <atomic>

#include "api/events/EventRaising.h"
#include "api/external/ExtensionContextObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/util/HashTable.h"
#include "player/core/util/ScopedLock.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/String.h"

namespace coreplayer::api {

namespace {

struct LiveSet {
    HashTable* table;
    TVgc::TMutex* lock;
};

// The globals whose set the contexts live in: one per process, and a
// thread with no call of its own must find it.
std::atomic<PlatformGlobals*> g_globals{nullptr};

LiveSet liveSetOf(PlatformGlobals& globals)
{
    LiveSet set{};
    globals.ensureLiveContextSet(set.table, set.lock);
    return set;
}

// The set goes with the globals' last hold: a context that outlives every
// player has no set to leave.
bool holdsLiveSet(PlatformGlobals& globals) { return globals.playerCount() > 0; }

// Copies of the texts, so that nothing of the poster's stays referenced.
class StatusEventMessage final : public NetworkASyncMessageImpl {
public:
    StatusEventMessage(const char* code, const char* level) : m_code(code), m_level(level) {}

    void deliver(PlayerAsyncTask& task) override
    {
        static_cast<ExtensionNativeContext&>(task).deliverStatus(m_code, m_level);
    }

private:
    std::string m_code;
    std::string m_level;
};

} // namespace

ExtensionNativeContext::ExtensionNativeContext(CorePlayer* player, ExtensionContextObject* context)
    : PlayerAsyncTask(player->globals()->asyncTasks(), player), m_globals(*player->globals()), m_context(context)
{
    g_globals.store(&m_globals);
    const LiveSet set = liveSetOf(m_globals);
    ScopedLock hold(*set.lock);
    set.table->insert(this, this);
}

ExtensionNativeContext::~ExtensionNativeContext()
{
    if (!holdsLiveSet(m_globals)) {
        if (m_context)
            m_context->nativeContextGone();
        return;
    }
    const LiveSet set = liveSetOf(m_globals);
    ScopedLock hold(*set.lock);
    if (m_context)
        m_context->nativeContextGone();
    m_context = nullptr;
    set.table->remove(this);
}

void ExtensionNativeContext::dispose() { leaveLiveSet(false); }

void ExtensionNativeContext::contextCollected() { leaveLiveSet(true); }

void ExtensionNativeContext::leaveLiveSet(bool forgetContext)
{
    if (!holdsLiveSet(m_globals)) {
        if (forgetContext)
            m_context = nullptr;
        m_disposed = true;
    } else {
        const LiveSet set = liveSetOf(m_globals);
        ScopedLock hold(*set.lock);
        if (forgetContext)
            m_context = nullptr;
        m_disposed = true;
        set.table->remove(this);
    }
    ScopedLock hold(m_globals.asyncTasks().lock());
    cancel();
}

void ExtensionNativeContext::deliverStatus(const std::string& code, const std::string& level)
{
    ExtensionContextObject* context = m_context;
    if (!context || m_disposed)
        return;
    razuvez::VmCore* core = context->vmCore();
    EventRaising::dispatchStatusEvent(context, core->internCString("status"), false, false,
                                      core->newStringFromUtf8CString(code.c_str()),
                                      core->newStringFromUtf8CString(level.c_str()));
}

bool ExtensionNativeContext::postStatus(const void* handle, const char* code, const char* level)
{
    PlatformGlobals* globals = g_globals.load();
    if (!globals || !holdsLiveSet(*globals))
        return false;
    uint64_t taskId = 0;
    {
        const LiveSet set = liveSetOf(*globals);
        ScopedLock hold(*set.lock);
        void* found = nullptr;
        if (!set.table->lookup(handle, &found))
            return false;
        auto* live = static_cast<ExtensionNativeContext*>(found);
        if (live->m_disposed)
            return false;
        // Only the id leaves the lock: the context may go the moment it is
        // let go, and the task list finds the task again by its id.
        taskId = live->id();
    }
    auto* message = new StatusEventMessage(code, level);
    if (globals->asyncTasks().postIfAlive(message, nullptr, taskId))
        return true;
    message->discard();
    return false;
}

} // namespace coreplayer::api
