#pragma once

// The open shared objects of one player, newest first, with the storage
// roots they share. The frame's walk never writes; a flush walk, a reset
// and the player's end do.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/core/legacy/SharedObjectList.h"
#include "player/net/security/SandboxPolicyHost.h"
#include "player/storage/shared/SharedObjectPaths.h"
#include "player/storage/shared/SharedObjectRoots.h"

namespace coreplayer {

class FileManager;
class SharedObjectConnection;
class SharedObjectCore;

class SharedObjectStore : public SharedObjectList {
public:
    SharedObjectStore(FileManager& files, SandboxPolicyHost& policyHost);
    // The store keeps the host.
    SharedObjectStore(FileManager& files, std::unique_ptr<SandboxPolicyHost> policyHost);
    ~SharedObjectStore() override;

    SharedObjectRoots& roots() { return m_roots; }
    SharedObjectPaths& paths() { return m_paths; }
    FileManager& files() const { return m_files; }

    void add(SharedObjectCore* core);
    void unlink(SharedObjectCore* core);
    // The newest open object of the key (ignoring ASCII case): local, or of
    // the remote URI and persistence; the secure flag must agree.
    SharedObjectCore* find(const std::string& key, const std::string* remoteUri, bool persistence, bool secure) const;
    size_t count() const { return m_cores.size(); }
    // The open objects kept under the domain folder (ignoring ASCII case)
    // write themselves again at their next flush, as after a deletion.
    void markDirtyUnder(const std::string& secondDomainFolder);
    uint32_t nextSequence() { return ++m_created; }

    // A shared-object message the connection received: dropped unless it
    // reads and names an object connected through this connection.
    void deliverMessage(SharedObjectConnection& connection, uint8_t messageType, const std::string& bytes);
    // The connection closed: its objects forget it.
    void disconnectAll(SharedObjectConnection& connection);

    // Bit 0 of the mode flushes every persistent object; deferred closes run.
    void flush(FlushMode mode) override;
    // Every object leaves the store, closed first.
    void destroyAll() override;
    // Before a sweep: an object whose owner or data die closes now, while
    // its data can still be read.
    void dropUnreachable() override;

private:
    static void detachAndRelease(SharedObjectCore* core);

    std::unique_ptr<SandboxPolicyHost> m_ownedPolicyHost;
    FileManager& m_files;
    SharedObjectRoots m_roots;
    SharedObjectPaths m_paths;
    std::vector<SharedObjectCore*> m_cores;
    uint32_t m_created = 0;
};

} // namespace coreplayer
