#pragma once

// Names collector work on the attached core's call stack for the scope it
// lives in, so that samples taken meanwhile charge it to "[mark]", "[sweep]"
// or "[reap]" rather than to the script code that happened to allocate.

#include "vm/gc/AttachedCore.h"

namespace TVgc {

class GC;

class CollectorWorkFrame {
public:
    CollectorWorkFrame(GC* gc, const char* name);
    ~CollectorWorkFrame();
    CollectorWorkFrame(const CollectorWorkFrame&) = delete;
    CollectorWorkFrame& operator=(const CollectorWorkFrame&) = delete;

    void takeDueSamples() const;

private:
    AttachedCore* m_core;
    alignas(void*) unsigned char m_storage[AttachedCore::kWorkFrameSize];
};

} // namespace TVgc
