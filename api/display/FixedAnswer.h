#pragma once

// Compiled members of the classes that exist on this platform only so that
// content written for desktops loads: whatever their arguments, they answer
// one fixed value and keep nothing.

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class MethodEnv;
}

namespace coreplayer::api {

// R is the member's machine result type, Params its declared parameters'.
template <typename R, auto Answer, typename... Params>
R fixedAnswer(razuvez::VmObject*, Params..., razuvez::MethodEnv*)
{
    return R(Answer);
}

template <typename... Params>
razuvez::Atom noEffect(razuvez::VmObject*, Params..., razuvez::MethodEnv*)
{
    return razuvez::undefinedAtom;
}

template <typename... Params>
razuvez::Atom answersNull(razuvez::VmObject*, Params..., razuvez::MethodEnv*)
{
    return razuvez::nullObjectAtom;
}

} // namespace coreplayer::api
