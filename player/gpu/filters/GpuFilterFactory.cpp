/*
 * Picks the class that runs a filter record on the GPU from the record's kind.
 */
#include "player/gpu/filters/GpuFilterFactory.h"

#include "player/gpu/filters/GpuBlurFilter.h"
#include "player/gpu/filters/GpuColorMatrixFilter.h"
#include "player/gpu/filters/GpuConvolutionFilter.h"
#include "player/gpu/filters/GpuDisplacementMapFilter.h"
#include "player/gpu/filters/GpuShadowFilter.h"

namespace coreplayer {

// The new object keeps references to the host and the record, so both must outlive it. Callers
// have to handle null.
std::unique_ptr<GpuFilter> GpuFilterFactory::create(GpuFilterHost& host, FilterRecord& record)
{
    switch (record.kind) {
    // These five share one chain of passes; GpuShadowFilter reads the kind again to tell them
    // apart in its shader code and keys.
    case FilterRecord::kDropShadow:
    case FilterRecord::kGlow:
    case FilterRecord::kBevel:
    case FilterRecord::kGradientGlow:
    case FilterRecord::kGradientBevel:
        return std::make_unique<GpuShadowFilter>(host, record);
    case FilterRecord::kBlur:
        return std::make_unique<GpuBlurFilter>(host, record);
    case FilterRecord::kConvolution:
        return std::make_unique<GpuConvolutionFilter>(host, record);
    case FilterRecord::kColorMatrix:
        return std::make_unique<GpuColorMatrixFilter>(host, record);
    case FilterRecord::kDisplacementMap:
        return std::make_unique<GpuDisplacementMapFilter>(host, record);
    default:
        return nullptr;
    }
}

} // namespace coreplayer
