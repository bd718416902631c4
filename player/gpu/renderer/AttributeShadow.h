#pragma once

// What GL was last told of each vertex attribute array the renderer's
// programs use, so that a draw repeats no pointer call and enables no
// array twice. Arrays other than positions are disabled after their draw,
// so that a program without them never reads stale ones.

#include <cstdint>

#include "host/eagl/GlApi.h"

namespace coreplayer {

class AttributeShadow {
public:
    static constexpr int32_t kLocations = 6;

    struct Layout {
        int32_t components;
        GLenum type;
        bool normalized;
        int32_t stride;
    };

    // The array at the location reads from pointer with the layout, enabled.
    void point(const host::GlApi& gl, int32_t location, const Layout& layout, const void* pointer);
    // Every array past positions that a draw enabled goes off.
    void disableExtras(const host::GlApi& gl);
    // GL's arrays are unknown again (another user, or buffer objects bound).
    void forget();

private:
    struct Entry {
        const void* pointer = nullptr;
        Layout layout{0, 0, false, 0};
        bool known = false;
        bool enabled = false;
    };

    Entry m_entries[kLocations];
};

} // namespace coreplayer
