#pragma once

// One filter of a display object's list, whatever its kind: the kind's
// parameters, its place in the list that owns it, and the GPU object a
// renderer made for it. What differs between kinds (names, bounds growth,
// pixels, equality) is found through the kind's entry in the filter kinds
// table; that entry pointer is the filter's dispatch word, cleared when the
// filter is destroyed so that a dangling filter can no longer reach a kind.
// A displacement map's map is held for as long as the filter has it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/core/player/GLResourceNode.h"
#include "player/geom/SRect.h"
#include "player/render/filters/FilterRecord.h"

namespace coreplayer {

class BitmapDataCore;
class BitmapFilter;
class CorePlayer;
class GLResourceList;
class PlatformBitmap;
struct FilterKind;

// What a renderer keeps with a filter; it goes with the filter.
class FilterGpuObject {
public:
    virtual ~FilterGpuObject() = default;
};

// A renderer that makes filters' GPU objects and keeps the filters holding
// them on its resource list, so that a lost context lets them go.
class FilterGpuMaker {
public:
    // Null for a kind the renderer cannot run.
    virtual std::unique_ptr<FilterGpuObject> createFilterRenderer(BitmapFilter& filter) = 0;
    virtual GLResourceList& listenerOwner() = 0;

protected:
    ~FilterGpuMaker() = default;
};

class BitmapFilter final : public GLResourceNode {
public:
    // A filter of the kind parameters.kind names; null for an id that names
    // no kind.
    static std::unique_ptr<BitmapFilter> create(const FilterRecord& parameters);
    ~BitmapFilter() override;

    FilterRecord& parameters() { return m_parameters; }
    const FilterRecord& parameters() const { return m_parameters; }
    // The map is held from now on, the one before let go; it is measured
    // again at its next use.
    void setDisplacementMap(BitmapDataCore* map);

    int32_t filterId() const;
    // The object kind code of the older engine's filter class.
    int32_t scriptKind() const;
    const char* className() const;

    // The source rectangle grown by how far the filter reaches around it;
    // unit: output units per filter pixel, scale: device pixels per filter
    // pixel. Inner effects stay within the limit. A displacement map
    // measures its map here the first time.
    SRECT growBounds(const SRECT& limit, const SRECT& source, int32_t unit, double scaleX, double scaleY);
    // Filters the source rectangle into the destination rectangle, the limit
    // being where the source content lies. False when the kind has no
    // software kernel or its kernel refuses the surfaces.
    bool apply(CorePlayer& player, PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
               const SRECT& destinationRect, const SRECT& limit, double scaleX, double scaleY);

    // Every parameter copied; no GPU object, in no list.
    std::unique_ptr<BitmapFilter> clone() const;
    // Same kind and every parameter of the kind equal.
    bool equals(const BitmapFilter& other) const;

    // ---- GPU object ---------------------------------------------------------------

    FilterGpuObject* gpuResource() const { return m_gpuResource.get(); }
    // Asks the renderer for an object when the filter has none and goes on
    // the renderer's list.
    void attachGpuResource(FilterGpuMaker& renderer);
    // Off the renderer's list, the object deleted.
    void releaseGpuResource();
    void release() override { releaseGpuResource(); }
    // Nothing is rebuilt: the object is made again at its next use.
    bool restore() override { return false; }

    // ---- List links ---------------------------------------------------------------

    BitmapFilter* nextFilter() const { return m_nextFilter; }
    BitmapFilter* previousFilter() const { return m_previousFilter; }

    // Where the dispatch word lies, for the check that destruction clears it.
    const void* dispatchWord() const { return &m_kind; }

private:
    BitmapFilter(const FilterKind& kind, const FilterRecord& parameters);

    // The dispatch word, and the record of what the destructor clears.
    const FilterKind* m_kind;
    struct Scrub {
        void* at;
        size_t bytes;
    } m_scrub;

    BitmapFilter* m_nextFilter = nullptr;
    BitmapFilter* m_previousFilter = nullptr;
    std::unique_ptr<FilterGpuObject> m_gpuResource;
    FilterRecord m_parameters;

    friend class NodeList;
};

} // namespace coreplayer
