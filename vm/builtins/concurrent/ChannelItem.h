#pragma once

// A script value on its way from one worker to another: numbers and
// booleans travel as they are, a Mutex or a Condition as a counted
// reference to the native object every worker shares, anything else as its
// AMF3 bytes, which each receipt reads into a new copy. Items are counted:
// the holder (a queue slot, a shared property) keeps one reference, and a
// reader takes another for the time it reads, so that it never reads under
// the holder's lock.

#include <cstdint>

#include "vm/builtins/AtomicRefCounted.h"
#include "vm/core/Atom.h"

namespace razuvez {

class Toplevel;

class ChannelItem : public AtomicRefCounted {
public:
    void destroy() override { delete this; }

    // Null for undefined, which stands for no value. MemoryError 1000, with
    // nothing made, when the copy of the value's bytes cannot be allocated.
    static ChannelItem* make(Toplevel* toplevel, Atom value);

    // The value in the receiving worker.
    virtual Atom materialize(Toplevel* toplevel) = 0;
};

} // namespace razuvez
