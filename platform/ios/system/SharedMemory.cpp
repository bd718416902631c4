/*
 * Allocates and frees the block behind one segment; the attachment count has no part in when it is
 * freed.
 */
#include "platform/ios/system/SharedMemory.h"

#include <cstdlib>

namespace vyr {

SharedMemory::SharedMemory(int32_t id, int32_t key, int32_t size) : m_id(id), m_key(key), m_size(size)
{
    // Size 0 still takes one byte, so null is left to mean failure.
    if (size >= 0)
        m_memory = std::malloc(size_t(size) ? size_t(size) : 1);
}

SharedMemory::~SharedMemory() { std::free(m_memory); }

} // namespace vyr
