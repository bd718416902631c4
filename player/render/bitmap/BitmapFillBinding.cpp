/*
 * Ties a binding's lifetime to its place in the core's list: create adds it, release takes it out
 * and deletes it.
 */
#include "player/render/bitmap/BitmapFillBinding.h"

#include "player/render/bitmap/BitmapDataCore.h"

namespace coreplayer {

BitmapFillBinding::BitmapFillBinding(BitmapDataCore& core, SObject* owner, SCharacter* character)
    : m_core(core), m_owner(owner), m_character(character)
{
    m_dirtyRect.setEmpty();
}

BitmapFillBinding* BitmapFillBinding::create(BitmapDataCore& core, SObject* owner, SCharacter* character)
{
    auto* binding = new BitmapFillBinding(core, owner, character);
    core.addBinding(binding);
    // Fills may then draw from smaller levels of the pixels.
    if (core.surface())
        core.setNoMipLevels(false);
    return binding;
}

void BitmapFillBinding::release()
{
    // Leaving the core comes first, while the binding still exists; the core may end in this call,
    // so m_core isn't used afterwards.
    m_core.removeBinding(this);
    delete this;
}

void BitmapFillBinding::addDirtyRect(const SRECT& rect)
{
    SRECT::unionWith(m_dirtyRect, m_dirtyRect, rect);
}

} // namespace coreplayer
