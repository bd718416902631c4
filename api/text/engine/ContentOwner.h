#pragma once

// The text block as its content elements see it: the block whose content
// tree they are in, and the lines an edit of that tree makes stale.

#include <cstdint>

#include "vm/core/VmObject.h"

namespace coreplayer::api {

class ContentElementObject;

class ContentOwner : public razuvez::VmObject {
public:
    using razuvez::VmObject::VmObject;

    // The root of the block's content tree.
    virtual ContentElementObject* content() const = 0;
    // The lines holding any of count characters from the first.
    virtual void invalidateCharRange(int32_t first, int32_t count) = 0;
    // The line holding the position and every line after it; nothing for a
    // position outside the content.
    virtual void invalidateFrom(int32_t position) = 0;
    virtual void invalidateAllLines() = 0;
};

} // namespace coreplayer::api
