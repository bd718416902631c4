#pragma once

// The first sprite of a display tree, depth first; null without one.

#include <cstdint>

#include "player/display/SCharacter.h"
#include "player/display/SObject.h"

namespace vyr::stagetest {

inline coreplayer::SObject* firstSprite(coreplayer::DisplayNode* node)
{
    if (node->hasCharacter() && node->characterKind() == coreplayer::SCharacter::kSprite)
        return static_cast<coreplayer::SObject*>(node);
    for (int32_t i = 0; i < node->childCount(); ++i) {
        if (coreplayer::SObject* found = firstSprite(node->childAt(i)))
            return found;
    }
    return nullptr;
}

} // namespace vyr::stagetest
