/*
 * Resolves option names without regard to case, either to a constant true or to a pointer to the
 * flag that holds the value, through which callers read or change it.
 */
#include "player/core/debugger/DebuggerSessionOptions.h"

#include <strings.h>

namespace coreplayer {

bool DebuggerSessionOptions::namesEqual(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so a prefix does not match and the comparison stays within both
    // views, which need not end in a 0 byte.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool DebuggerSessionOptions::isOn(std::string_view word)
{
    return namesEqual(word, "on") || namesEqual(word, "1") || namesEqual(word, "true");
}

bool DebuggerSessionOptions::isConstantTrue(std::string_view name)
{
    for (const char* constant : {"can_call_functions", "can_set_watchpoints", "can_break_on_all_exceptions",
                                 "wide_line_player", "concurrent_player"}) {
        if (namesEqual(name, constant))
            return true;
    }
    return false;
}

const bool* DebuggerSessionOptions::flag(std::string_view name) const
{
    // The cast is harmless: the other overload only compares names and returns an address, writing
    // nothing.
    return const_cast<DebuggerSessionOptions*>(this)->flag(name);
}

bool* DebuggerSessionOptions::flag(std::string_view name)
{
    // Built on each call because it holds addresses of this object's own members; a returned
    // pointer is good only while the object lives.
    const std::pair<const char*, bool*> flags[] = {
        {"break_on_fault", &breakOnFault},       {"notify_on_failure", &notifyOnFailure},
        {"enumerate_override", &enumerateOverride}, {"swf_load_messages", &swfLoadMessages},
        {"invoke_setters", &invokeSetters},      {"console_errors", &consoleErrors},
        {"wide_line_debugger", &wideLineDebugger},
    };
    for (const auto& [optionName, value] : flags) {
        if (namesEqual(name, optionName))
            return value;
    }
    return nullptr;
}

} // namespace coreplayer
