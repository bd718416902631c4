#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host {
class PlatformFont;
}

namespace vyr {

// The device fonts the text engine drew with last, most recently used
// first, so that a run of text in the same few fonts opens none again. Each
// entry holds its font, the name it was asked by, its size and style and one
// data pointer of the caller's, which the cache never touches.
class DeviceFontCache {
public:
    static constexpr int32_t kEntries = 4;

    DeviceFontCache() = default;
    ~DeviceFontCache();
    DeviceFontCache(const DeviceFontCache&) = delete;
    DeviceFontCache& operator=(const DeviceFontCache&) = delete;

    // The font by name (case ignored), size and style, retained once more
    // for the caller, its entry moved to the front; null when none is kept.
    host::PlatformFont* find(const char* name, float size, int32_t style);
    // A new front entry holding the font (retained) with a null data
    // pointer; a full cache releases its last entry first.
    void add(host::PlatformFont* font, const char* name, int32_t style, float size);
    // The data pointer of the entry holding this very font at that size and
    // style; null when none does.
    void* data(const host::PlatformFont* font, int32_t style, float size) const;
    // False when no entry holds the font at that size and style.
    bool setData(void* data, const host::PlatformFont* font, int32_t style, float size);
    int32_t count() const { return m_count; }

private:
    struct Entry {
        host::PlatformFont* font = nullptr;
        std::string name;
        float size = 0;
        int32_t style = 0;
        void* data = nullptr;
    };

    const Entry* entryOf(const host::PlatformFont* font, int32_t style, float size) const;
    void moveToFront(int32_t index);

    std::array<Entry, kEntries> m_entries;
    int32_t m_count = 0;
};

} // namespace vyr
