#include "player/storage/shared/SharedObjectStore.h"

#include <algorithm>

#include "player/core/util/CStrings.h"
#include "player/storage/shared/SharedObjectCore.h"

namespace coreplayer {

SharedObjectStore::SharedObjectStore(FileManager& files, SandboxPolicyHost& policyHost)
    : m_files(files), m_roots(files), m_paths(m_roots, policyHost)
{
}

SharedObjectStore::SharedObjectStore(FileManager& files, std::unique_ptr<SandboxPolicyHost> policyHost)
    : m_ownedPolicyHost(std::move(policyHost)), m_files(files), m_roots(files), m_paths(m_roots, *m_ownedPolicyHost)
{
}

SharedObjectStore::~SharedObjectStore()
{
    destroyAll();
}

void SharedObjectStore::add(SharedObjectCore* core)
{
    m_cores.insert(m_cores.begin(), core);
}

void SharedObjectStore::unlink(SharedObjectCore* core)
{
    m_cores.erase(std::remove(m_cores.begin(), m_cores.end(), core), m_cores.end());
}

SharedObjectCore* SharedObjectStore::find(const std::string& key, const std::string* remoteUri, bool persistence,
    bool secure) const
{
    for (SharedObjectCore* core : m_cores) {
        if (!equalsNoCase(core->key().c_str(), key.c_str()))
            continue;
        const uint16_t flags = core->flags();
        if (remoteUri) {
            const bool persisted = (flags & SharedObjectCore::kPersistedOnServer) != 0;
            if (core->isLocal() || !equalsNoCase(core->remoteUri().c_str(), remoteUri->c_str()) || persisted != persistence)
                continue;
        } else if (!core->isLocal()) {
            continue;
        }
        if (((flags & SharedObjectCore::kSecure) != 0) == secure)
            return core;
    }
    return nullptr;
}

void SharedObjectStore::flush(FlushMode mode)
{
    // A flush may run script that opens or closes objects: walk a copy.
    const std::vector<SharedObjectCore*> cores = m_cores;
    for (SharedObjectCore* core : cores) {
        if (std::find(m_cores.begin(), m_cores.end(), core) == m_cores.end())
            continue;
        if ((mode & 1) && (core->flags() & SharedObjectCore::kPersistedLocally))
            core->flush(false, 0);
        if (core->closeDeferred()) {
            core->setCloseDeferred(false);
            core->close();
        }
    }
}

void SharedObjectStore::detachAndRelease(SharedObjectCore* core)
{
    if (core->detach())
        delete core;
}

void SharedObjectStore::destroyAll()
{
    while (!m_cores.empty())
        detachAndRelease(m_cores.front());
}

void SharedObjectStore::dropUnreachable()
{
    const std::vector<SharedObjectCore*> cores = m_cores;
    for (SharedObjectCore* core : cores) {
        if (!core->ownerReachable())
            detachAndRelease(core);
    }
}

} // namespace coreplayer
