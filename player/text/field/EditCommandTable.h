#pragma once

// The edit commands a focused text field runs by name, each a test and an
// action, and the special keys bound to them. Names are found by a hash
// that ignores case and an exact comparison, so a name in other letters
// lands in the right bucket and is still not found.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace coreplayer {

class RichEditField;

struct EditCommand {
    const char* name;
    bool (*canPerform)(RichEditField& field);
    // Whether the key was handled.
    bool (*perform)(RichEditField& field);
};

struct KeyBinding {
    uint32_t key;
    uint32_t modifiers;
    const char* command;
};

class EditCommandTable {
public:
    static constexpr size_t kBuckets = 64;
    // Modifier bits of a binding.
    static constexpr uint32_t kControl = 1;
    static constexpr uint32_t kAlt = 2;
    static constexpr uint32_t kShift = 4;
    static constexpr uint32_t kCommand = 8;

    // Made at first use, kept for the process.
    static const EditCommandTable& instance();
    static std::span<const EditCommand> commands();
    static std::span<const KeyBinding> bindings();
    // Upper-cased bytes folded in with a 4-bit rotation.
    static uint32_t hashName(const char* name);
    // The first binding of the key and modifiers; null when none.
    static const char* commandForKey(uint32_t key, uint32_t modifiers);

    const EditCommand* find(const char* name) const;

private:
    EditCommandTable();

    std::array<std::vector<const EditCommand*>, kBuckets> m_buckets;
};

} // namespace coreplayer
