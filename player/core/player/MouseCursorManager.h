#pragma once

// The Mouse class's companion: the cursors content may choose and register.
// The platform's component factory makes it; a platform without a pointer
// supports no cursor, and then every request does nothing.

#include <cstdint>

namespace coreplayer {

class MouseCursorManager {
public:
    // What a cursor request answers: the script error it raises, or none.
    static constexpr int32_t kAccepted = 0;
    static constexpr int32_t kNullName = 2007;
    static constexpr int32_t kUnknownName = 2008;

    virtual ~MouseCursorManager() = default;
    virtual bool supportsCursor() = 0;
    virtual bool supportsNativeCursor() = 0;
    // name: UTF-8, null for none.
    virtual int32_t setCursor(const char* name) = 0;
    virtual void registerCursor(const char* name) = 0;
    virtual void unregisterCursor(const char* name) = 0;
};

} // namespace coreplayer
