/*
 * Keeps the list of open shared objects and runs the work that touches many of them: lookup,
 * message delivery, flushing and teardown. An incoming message is turned into a key by the path
 * builder, the key finds the core, and the core reads the rest. Disconnecting, flushing or
 * dropping cores can change the list, so those walks go over a copy. The list holds raw pointers,
 * and a core is deleted here only when its detach answers true.
 */
#include "player/storage/shared/SharedObjectStore.h"

#include <algorithm>

#include "player/core/util/CStrings.h"
#include "player/storage/shared/SharedObjectConnection.h"
#include "player/storage/shared/SharedObjectCore.h"
#include "player/storage/shared/SharedObjectMessage.h"
#include "player/storage/shared/SharedObjectNames.h"

namespace coreplayer {

SharedObjectStore::SharedObjectStore(FileManager& files, SandboxPolicyHost& policyHost)
    : m_files(files), m_roots(files), m_paths(m_roots, policyHost)
{
}

// The owned host is declared before the paths that refer to it, so it is built first and destroyed
// last.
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
    // Inserting at the front is what makes find answer the newest match.
    m_cores.insert(m_cores.begin(), core);
}

void SharedObjectStore::unlink(SharedObjectCore* core)
{
    m_cores.erase(std::remove(m_cores.begin(), m_cores.end(), core), m_cores.end());
}

void SharedObjectStore::markDirtyUnder(const std::string& secondDomainFolder)
{
    for (SharedObjectCore* core : m_cores) {
        if (equalsNoCase(core->places().secondDomainFolder.c_str(), secondDomainFolder.c_str()))
            core->markDirty();
    }
}

SharedObjectCore* SharedObjectStore::find(const std::string& key, const std::string* remoteUri, bool persistence,
    bool secure) const
{
    for (SharedObjectCore* core : m_cores) {
        if (!equalsNoCase(core->key().c_str(), key.c_str()))
            continue;
        const uint16_t flags = core->flags();
        // A remote object must also match on URI and server persistence; without a URI only local
        // objects qualify, so a local and a remote object may share a key.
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

void SharedObjectStore::deliverMessage(SharedObjectConnection& connection, uint8_t messageType, const std::string& bytes)
{
    if (SharedObjectMessageReader::isAmf3Type(messageType) && connection.objectEncoding() < 3)
        return;
    SharedObjectMessageReader reader(messageType, bytes);
    SharedObjectMessageHeader header;
    if (!reader.readHeader(header))
        return;
    SharedObjectRequest request;
    request.context = connection.securityContext();
    request.remoteUri = stripStreamingPrefix(connection.uri());
    request.name = header.name;
    request.secure = (header.flags & SharedObjectCore::kSecure) != 0;
    // Only the key is needed to look the object up, so no storage root is asked for.
    request.withRoots = false;
    SharedObjectPlaces places;
    if (!m_paths.build(request, places))
        return;
    SharedObjectCore* core =
        find(places.key, &*request.remoteUri, (header.flags & SharedObjectCore::kPersistedOnServer) != 0, request.secure);
    // The same key may belong to an object on another connection, which must not receive this
    // message.
    if (core && core->connection() == &connection)
        core->receive(header, messageType, reader, bytes);
}

void SharedObjectStore::disconnectAll(SharedObjectConnection& connection)
{
    const std::vector<SharedObjectCore*> cores = m_cores;
    for (SharedObjectCore* core : cores) {
        if (core->connection() == &connection)
            core->disconnect();
    }
}

void SharedObjectStore::flush(FlushMode mode)
{
    // A flush may run script that opens or closes objects: walk a copy.
    const std::vector<SharedObjectCore*> cores = m_cores;
    for (SharedObjectCore* core : cores) {
        // Work on an earlier core may have closed and deleted this one, so its pointer is compared
        // with the live list before it is used.
        if (std::find(m_cores.begin(), m_cores.end(), core) == m_cores.end())
            continue;
        if (!core->isLocal())
            core->sendPendingChanges(false);
        // Sending may have run script too, so the test is repeated.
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
    // Each round relies on detach taking the front core out of the list; a core left there would
    // keep the loop going.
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
