#pragma once

// A Worker crosses to another worker as its isolate and arrives as the
// receiving toplevel's Worker of that isolate.

#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/concurrent/ChannelItem.h"

namespace coreplayer::api {

class WorkerChannelItem final : public razuvez::ChannelItem {
public:
    explicit WorkerChannelItem(razuvez::Isolate* isolate) : m_isolate(isolate) {}

    // Null unless the value is a Worker that stands for an isolate.
    static razuvez::ChannelItem* make(razuvez::Toplevel* toplevel, razuvez::Atom value);

    razuvez::Atom materialize(razuvez::Toplevel* toplevel) override;

private:
    razuvez::FixedHeapRef<razuvez::Isolate> m_isolate;
};

} // namespace coreplayer::api
