#pragma once

// The GPU object of a filter record by its kind; kinds past the
// displacement map (the shader filter among them) get none.

#include <memory>

#include "player/gpu/filters/GpuFilter.h"

namespace coreplayer {

class GpuFilterFactory {
public:
    static std::unique_ptr<GpuFilter> create(GpuFilterHost& host, FilterRecord& record);
};

} // namespace coreplayer
