#pragma once

// The process's emulated shared segments, after the system calls for them
// (get, control, detach), in three tables made with the first segment: by
// key, by id and by the block's address (the full address). Ids count from
// 1. Every call runs under the tables' lock.

#include <cstdint>

namespace vyr {

// What the status command fills in: the attachments, the rest cleared.
struct SegmentStatus {
    int32_t attachedCount;
    uint8_t rest[72];
};
static_assert(sizeof(SegmentStatus) == 76);

namespace SharedSegments {

enum Command : int32_t {
    kRemove = 0,
    kSet = 1,
    kStatus = 2,
};

// The id of the segment with the key, made with the size when none has it
// (an existing segment's size is not compared); -1 when it cannot be made.
int32_t get(int32_t key, int32_t size);
// -1 for an id not in the tables and for kSet; kStatus fills the status;
// any other command removes and frees the segment. 0 otherwise.
int32_t control(int32_t id, int32_t command, SegmentStatus* status);
// The segment whose block is at the address loses an attachment: 0; -1 when
// none is there.
int32_t detach(const void* address);
// The segment gains an attachment: its block, null for an id not in the tables.
void* attach(int32_t id);

// What the transport does with them: get, then whether the segment was in
// use (attached) already; the id goes to the cell. False when it cannot be had.
bool open(int32_t& idCell, int32_t key, int32_t size, bool& inUse);
// Removes the segment once nothing is attached, the cell then 0.
void releaseWhenDetached(int32_t& idCell);

} // namespace SharedSegments

} // namespace vyr
