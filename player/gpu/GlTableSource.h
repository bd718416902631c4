#pragma once

// Where GL objects that outlive one call find the table of the context
// they belong to: the table is taken afresh for every call, never kept, so
// that a test's wrapping table is seen.

#include "host/eagl/GlApi.h"

namespace coreplayer {

class GlTableSource {
public:
    virtual ~GlTableSource() = default;
    virtual const host::GlApi& gl() = 0;
};

} // namespace coreplayer
