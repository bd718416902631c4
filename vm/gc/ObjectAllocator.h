#pragma once

namespace TVgc {

// What an explicit free needs of the allocator that a page header names.
class ObjectAllocator {
public:
    virtual ~ObjectAllocator() = default;
    virtual void free(void* item) = 0;
};

} // namespace TVgc
