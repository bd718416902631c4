/*
 * Builds the public name, for the pool's API version, by which a target's property is read and
 * written.
 */
#include "game/tween/TargetProperty.h"

#include "vm/abc/PoolObject.h"
#include "vm/core/VmCore.h"
#include "vm/core/NamespaceSet.h"

namespace vyr::game::tween {

razuvez::Multiname TargetProperty::name(razuvez::CompiledFrame& frame, razuvez::String* property)
{
    return razuvez::Multiname(frame.core()->publicNamespaces()->at(frame.pool()->apiVersion()), property);
}

} // namespace vyr::game::tween
