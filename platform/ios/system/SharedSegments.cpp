/*
 * Keeps the segments in three maps that have to agree: byId owns them, while byKey and byAddress
 * hold plain pointers into it. The public calls take the lock themselves, and it is not recursive,
 * so open and releaseWhenDetached call get and control without holding it.
 */
#include "platform/ios/system/SharedSegments.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ios/system/SharedMemory.h"

namespace vyr::SharedSegments {

namespace {

struct Tables {
    std::mutex lock;
    int32_t lastId = 0;
    std::map<int32_t, SharedMemory*> byKey;
    std::map<int32_t, std::unique_ptr<SharedMemory>> byId;
    std::map<const void*, SharedMemory*> byAddress;
};

Tables& tables()
{
    static Tables made;
    return made;
}

} // namespace

// A first get(7, 100) makes segment 1; a later get(7, 200) answers 1 again, and its block still
// has 100 bytes.
int32_t get(int32_t key, int32_t size)
{
    Tables& t = tables();
    const std::lock_guard<std::mutex> hold(t.lock);
    if (auto found = t.byKey.find(key); found != t.byKey.end())
        return found->second->id();
    // The id is tried as lastId + 1 but counted only once the block exists, so a failed allocation
    // uses up no id.
    auto made = std::make_unique<SharedMemory>(t.lastId + 1, key, size);
    if (!made->memory())
        return -1;
    SharedMemory* segment = made.get();
    ++t.lastId;
    t.byKey[key] = segment;
    t.byAddress[segment->memory()] = segment;
    // The move empties made, which is why the raw pointer was taken before it.
    t.byId[segment->id()] = std::move(made);
    return segment->id();
}

int32_t control(int32_t id, int32_t command, SegmentStatus* status)
{
    Tables& t = tables();
    const std::lock_guard<std::mutex> hold(t.lock);
    auto found = t.byId.find(id);
    if (found == t.byId.end() || command == kSet)
        return -1;
    SharedMemory* segment = found->second.get();
    if (command == kStatus) {
        std::memset(status, 0, sizeof *status);
        status->attachedCount = segment->attachedCount();
        return 0;
    }
    // The owning entry goes last: erasing it frees the segment, whose key and block address the
    // two other erasures still read. Attachments are not looked at here.
    t.byKey.erase(segment->key());
    t.byAddress.erase(segment->memory());
    t.byId.erase(found);
    return 0;
}

int32_t detach(const void* address)
{
    Tables& t = tables();
    const std::lock_guard<std::mutex> hold(t.lock);
    auto found = t.byAddress.find(address);
    if (found == t.byAddress.end())
        return -1;
    found->second->detach();
    return 0;
}

void* attach(int32_t id)
{
    Tables& t = tables();
    const std::lock_guard<std::mutex> hold(t.lock);
    auto found = t.byId.find(id);
    if (found == t.byId.end())
        return nullptr;
    found->second->attach();
    return found->second->memory();
}

bool open(int32_t& idCell, int32_t key, int32_t size, bool& inUse)
{
    const int32_t id = get(key, size);
    if (id == -1)
        return false;
    SegmentStatus status;
    if (control(id, kStatus, &status) != 0)
        return false;
    // Read before the caller attaches, so it speaks of earlier attachments only. The two cells are
    // written only on success.
    inUse = status.attachedCount != 0;
    idCell = id;
    return true;
}

// An id that is not in the tables, or a segment still attached, leaves the cell as it was.
void releaseWhenDetached(int32_t& idCell)
{
    SegmentStatus status;
    if (control(idCell, kStatus, &status) == 0 && status.attachedCount == 0) {
        control(idCell, kRemove, nullptr);
        idCell = 0;
    }
}

} // namespace vyr::SharedSegments
