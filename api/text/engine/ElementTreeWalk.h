#pragma once

// The walks of a content tree keep their path here, not on the machine
// stack, so that a chain of groups of any depth is walked. A visit never
// raises a script error, which would leave without freeing the path.

#include <vector>

#include "api/text/engine/GroupElementObject.h"

namespace coreplayer::api {

// Every element from the root down, in text order.
template <typename Visit>
void forEachInTree(const ContentElementObject* root, Visit visit)
{
    std::vector<const ContentElementObject*> pending{root};
    while (!pending.empty()) {
        const ContentElementObject* element = pending.back();
        pending.pop_back();
        visit(element);
        if (element->kind() != ContentElementObject::kGroup)
            continue;
        auto* group = static_cast<const GroupElementObject*>(element);
        for (int32_t i = group->count() - 1; i >= 0; --i)
            pending.push_back(group->at(i));
    }
}

} // namespace coreplayer::api
