#pragma once

#include <string>

#include "player/display/SObject.h"

namespace coreplayer {

// The first child of parent with that instance name, or null.
inline SObject* childNamed(const SObject* parent, const std::string& name)
{
    for (SObject* child = parent->firstChild(); child; child = child->nextSibling()) {
        std::string text;
        if (child->instanceName(text) && text == name)
            return child;
    }
    return nullptr;
}

} // namespace coreplayer
