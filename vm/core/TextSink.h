#pragma once

#include <cstddef>

#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

// Where a redirected writer's text goes, such as the player's console sink.
// A collector object: a writer holding one keeps it alive.
class TextSink : public TVgc::GCTraceableObject {
public:
    virtual void write(const char* text) = 0;
    virtual void write(const char* text, size_t length) = 0;
};

} // namespace razuvez
