#pragma once

// The names of a constant-pool action: a copy of its text block and one
// value per entry. An entry starts as the offset of its text in the block
// and becomes the interned name of that text on first use, interned at the
// version of the code that reads it.

#include <cstdint>
#include <vector>

#include "player/core/player/ScriptAtom.h"
#include "vm/gc/GCFinalizedObject.h"

namespace coreplayer {

class CorePlayer;

class ConstantPool : public TVgc::GCFinalizedObject {
public:
    // count NUL-terminated texts from the block; a text the block does not
    // end ends the pool before it.
    static ConstantPool* create(CorePlayer& player, const uint8_t* block, uint32_t length, uint32_t count);

    uint32_t size() const { return m_size; }
    // 1 with the entry's name in out; 0 with undefined past the pool.
    int32_t get(uint32_t index, ScriptAtom& out);

private:
    ConstantPool(CorePlayer& player, const uint8_t* block, uint32_t length, uint32_t count);

    CorePlayer& m_player;
    std::vector<char> m_text;
    // A collector block: offsets as integer values until first use, then
    // the names, which it keeps alive.
    ScriptAtom* m_entries = nullptr;
    uint32_t m_size = 0;
};

} // namespace coreplayer
