#pragma once

// The text block as its content elements and its lines see it: the block
// whose content tree they are in, the lines an edit of that tree makes
// stale, and what a line reads of the block while it is made.

#include <cstdint>

#include "vm/core/VmObject.h"

namespace fontengine {
class LayoutBuffer;
}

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

    // What its lines read. An owner that makes no lines has no paragraph,
    // no rotation, no mirrors and no line to look for.
    // The content as engine units; null while none is built.
    virtual fontengine::LayoutBuffer* paragraph() const { return nullptr; }
    // Quarter turns: 0 "rotate0", 1 "rotate270", 2 "rotate180", 3 "rotate90".
    virtual int32_t lineRotation() const { return 0; }
    // Some element of the content has an event mirror.
    virtual bool hasEventMirrors() const { return false; }
    // Script changed a line's validity: firstInvalidLine is looked for again.
    virtual void markFirstInvalidLineStale() {}
};

} // namespace coreplayer::api
