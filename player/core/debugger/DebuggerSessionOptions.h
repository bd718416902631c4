#pragma once

// The debugger options a session keeps for itself, and the rules of their
// names and words: names ignore case, and a boolean option is on only for
// "on", "1" or "true" in any case.

#include <optional>
#include <string>
#include <string_view>

namespace coreplayer {

struct DebuggerSessionOptions {
    bool breakOnFault = false;
    bool notifyOnFailure = false;
    bool enumerateOverride = false;
    bool swfLoadMessages = false;
    bool invokeSetters = false;
    bool consoleErrors = false;
    bool wideLineDebugger = false;

    // The flag of a session option by name; null for another name.
    bool* flag(std::string_view name);
    const bool* flag(std::string_view name) const;

    static bool namesEqual(std::string_view a, std::string_view b);
    static bool isOn(std::string_view word);
    // The option names whose value is always true.
    static bool isConstantTrue(std::string_view name);
};

} // namespace coreplayer
