/*
 * Collects pairs of method index and code from static GameBindings objects, then writes them into
 * the game block's method table in one pass. The constructors only append, so errors surface in
 * bindGameScripts(), which must run after static initialisation to see every pair.
 */
#include "game/library/GameBindings.h"

#include <vector>

#include "game/GameIndices.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/gc/GCHeap.h"

namespace vyr::game::block {
extern const ::razuvez::CompiledAbcRecord kGameAbcRecord;
extern const void* kGameAbcRecordMethods[];
} // namespace vyr::game::block

namespace vyr::game {

namespace {

// Filled by module initialisers, so it must exist before the first of them
// runs whatever the order of the files.
std::vector<razuvez::builtin::CompiledMethodEntry>& registered()
{
    static std::vector<razuvez::builtin::CompiledMethodEntry> entries;
    return entries;
}

} // namespace

GameBindings::GameBindings(std::initializer_list<razuvez::builtin::CompiledMethodEntry> compiledMethods)
{
    registered().insert(registered().end(), compiledMethods.begin(), compiledMethods.end());
}

// The entries are copied, so the caller's table need not outlive the call.
GameBindings::GameBindings(std::span<const razuvez::builtin::CompiledMethodEntry> compiledMethods)
{
    registered().insert(registered().end(), compiledMethods.begin(), compiledMethods.end());
}

const razuvez::CompiledAbcRecord* bindGameScripts()
{
    for (const razuvez::builtin::CompiledMethodEntry& entry : registered()) {
        // The sign is tested before the cast to unsigned; the highest index accepted is
        // kMethodCount - 1.
        if (entry.methodIndex < 0 || uint32_t(entry.methodIndex) >= block::kMethodCount)
            TVgc::GCHeap::failInconsistentState("a game method bound beyond the game's block");
        const void*& slot = block::kGameAbcRecordMethods[entry.methodIndex];
        // A null slot is still unbound. Meeting the same code again is accepted, so binding a
        // second time passes.
        if (slot && slot != entry.code)
            TVgc::GCHeap::failInconsistentState("a game method bound twice");
        slot = entry.code;
    }
    return &block::kGameAbcRecord;
}

} // namespace vyr::game
