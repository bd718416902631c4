#pragma once

// Where the device's checks raise their script errors: the calling script's
// environment. A check handed none only answers false. Raising does not
// return (the VM's errors long-jump to the innermost try frame).

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace coreplayer {

class Context3DErrorSink {
public:
    enum Kind : int32_t { kError, kRangeError, kArgumentError, kTypeError };

    // A decimal argument kept on the stack: raising long-jumps past any
    // destructor, so no argument may own heap memory.
    struct Decimal {
        explicit Decimal(int64_t value) { std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value)); }
        operator std::string_view() const { return text; }
        char text[24];
    };

    [[noreturn]] virtual void raise(Kind kind, int32_t id, std::initializer_list<std::string_view> arguments) = 0;
    // The SWF version of the calling code, which picks between old and new
    // error ids.
    virtual int32_t swfVersion() const = 0;

protected:
    ~Context3DErrorSink() = default;
};

} // namespace coreplayer
