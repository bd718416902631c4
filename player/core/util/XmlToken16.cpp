/*
 * Clears tokens for reuse and collects their attributes.
 */
#include "player/core/util/XmlToken16.h"

#include <utility>

namespace coreplayer {

// Assigning a fresh token restores each field's default, flags and position included.
void XmlToken16::reset() { *this = XmlToken16(); }

void XmlToken16::addAttribute(std::u16string name, std::u16string value)
{
    attributes.push_front({std::move(name), std::move(value)});
}

} // namespace coreplayer
