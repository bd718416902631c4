/*
 * Carries a filter's parameters and sends the work that differs between kinds through the function
 * pointers of its kind entry. A filter starts in create() or clone(), which share one private
 * constructor, so both take a binding on the displacement map. The GPU object and the renderer's
 * list go together: the filter is linked there only while it holds an object.
 */
#include "player/render/filters/BitmapFilter.h"

#include <cstring>

#include "player/core/player/GLResourceList.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/filters/FilterKinds.h"

namespace coreplayer {

std::unique_ptr<BitmapFilter> BitmapFilter::create(const FilterRecord& parameters)
{
    const FilterKind* kind = filterKindOf(parameters.kind);
    if (!kind)
        return nullptr;
    return std::unique_ptr<BitmapFilter>(new BitmapFilter(*kind, parameters));
}

BitmapFilter::BitmapFilter(const FilterKind& kind, const FilterRecord& parameters)
    : GLResourceNode(nullptr), m_kind(&kind), m_scrub{&m_kind, sizeof m_kind}, m_parameters(parameters)
{
    // The record was copied with its raw map pointer, so this filter, a clone included, takes a
    // binding of its own; the destructor gives it back.
    if (m_parameters.map)
        m_parameters.map->addBinding(nullptr);
}

BitmapFilter::~BitmapFilter()
{
    releaseGpuResource();
    setDisplacementMap(nullptr);
    std::memset(m_scrub.at, 0, m_scrub.bytes);
    m_scrub = Scrub{nullptr, 0};
}

void BitmapFilter::setDisplacementMap(BitmapDataCore* map)
{
    // The new map is bound before the old one is let go, so setting the map already held never
    // leaves it without this filter's binding.
    if (map)
        map->addBinding(nullptr);
    if (m_parameters.map)
        m_parameters.map->removeBinding(nullptr);
    m_parameters.map = map;
    m_parameters.scanned = false;
}

int32_t BitmapFilter::filterId() const
{
    return m_kind->filterId;
}

int32_t BitmapFilter::scriptKind() const
{
    return m_kind->scriptKind;
}

const char* BitmapFilter::className() const
{
    return m_kind->className;
}

SRECT BitmapFilter::growBounds(const SRECT& limit, const SRECT& source, int32_t unit, double scaleX,
                               double scaleY)
{
    if (!m_kind->growBounds)
        return source;
    return m_kind->growBounds(m_parameters, limit, source, unit, scaleX, scaleY);
}

bool BitmapFilter::apply(CorePlayer& player, PlatformBitmap& source, const SRECT& sourceRect,
                         PlatformBitmap& destination, const SRECT& destinationRect, const SRECT& limit,
                         double scaleX, double scaleY)
{
    if (!m_kind->apply)
        return false;
    return m_kind->apply(m_parameters,
                         FilterApplication{player, source, sourceRect, destination, destinationRect, limit, scaleX, scaleY});
}

std::unique_ptr<BitmapFilter> BitmapFilter::clone() const
{
    return std::unique_ptr<BitmapFilter>(new BitmapFilter(*m_kind, m_parameters));
}

bool BitmapFilter::equals(const BitmapFilter& other) const
{
    // The kinds must match first, since the comparison reads both records by this kind's rules.
    return m_kind == other.m_kind && m_kind->equals(m_parameters, other.m_parameters);
}

void BitmapFilter::attachGpuResource(FilterGpuMaker& renderer)
{
    if (m_gpuResource)
        return;
    m_gpuResource = renderer.createFilterRenderer(*this);
    // A filter refused by the renderer stays unlinked and asks again at the next call.
    if (m_gpuResource)
        link(renderer.listenerOwner());
}

void BitmapFilter::releaseGpuResource()
{
    if (!m_gpuResource)
        return;
    unlink();
    m_gpuResource.reset();
}

} // namespace coreplayer
