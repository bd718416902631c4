#pragma once

// How the API classes tie their C++ halves to the API block, as the builtin
// classes do to theirs: each family's source registers, from a static
// `ApiBindings` object, its natives, compiled methods and class bindings,
// made with the helpers of vm/builtins/BuiltinBindings.h and the indices of
// api/ApiIndices.h. A second registration of an index, or one beyond the
// block, stops the process at start-up.

#include <cstdint>
#include <initializer_list>

#include "vm/builtins/BuiltinBindings.h"

namespace coreplayer {
class PlayerHostServices;
}

namespace coreplayer::api {

class ApiBindings {
public:
    ApiBindings(std::initializer_list<razuvez::NativeMethodBinding> natives,
                std::initializer_list<razuvez::builtin::CompiledMethodEntry> compiledMethods = {},
                std::initializer_list<razuvez::NativeClassBinding> classes = {});
    ApiBindings(const ApiBindings&) = delete;
    ApiBindings& operator=(const ApiBindings&) = delete;
};

// The registered tables, each ended by an entry of index -1.
const razuvez::NativeMethodBinding* nativeMethodBindings();
const razuvez::NativeClassBinding* nativeClassBindings();

// The player's default host services, registered once from a static object
// of the family that answers them; a second registration stops the process.
void registerHostServices(PlayerHostServices* services);
PlayerHostServices* registeredHostServices();

} // namespace coreplayer::api
