#pragma once

// How the game's classes tie their compiled code to the game's block: each
// family's source registers, from a static `GameBindings` object, the
// compiled methods it holds, made with `razuvez::builtin::compiled` and the
// indices of game/GameIndices.h. The library is linked whole-archive so that
// no registering object file is dropped; one method bound to two codes, or
// one beyond the block, stops the process when the block is bound.

#include <initializer_list>
#include <span>

#include "vm/builtins/BuiltinBindings.h"

namespace razuvez {
struct CompiledAbcRecord;
}

namespace vyr::game {

class GameBindings {
public:
    explicit GameBindings(std::initializer_list<razuvez::builtin::CompiledMethodEntry> compiledMethods);
    // For a family whose methods come from a table of its own.
    explicit GameBindings(std::span<const razuvez::builtin::CompiledMethodEntry> compiledMethods);
    GameBindings(const GameBindings&) = delete;
    GameBindings& operator=(const GameBindings&) = delete;
};

// The game's block with every registered method bound to its code; the
// record goes into the program's list of compiled blocks before the game's
// movie loads.
const razuvez::CompiledAbcRecord* bindGameScripts();

} // namespace vyr::game
