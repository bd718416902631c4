#pragma once

// The characters a StageText lets the user enter: one bit per UTF-16 unit,
// built from the script's restrict string. The controller asks the map about
// every unit of every proposed change; an empty replacement (a deletion) is
// never asked about, so even a map that allows nothing lets text be removed.

#include <cstdint>
#include <memory>
#include <string_view>

namespace vyr {

class RestrictMap {
public:
    static constexpr uint32_t kMapSize = 8192; // 65536 bits, every 16-bit unit

    // A disabled map (restrict null) allows everything. An empty string
    // builds no bits at all, so an enabled map of it allows nothing.
    RestrictMap(std::u16string_view restrict, bool enabled);

    // With ignoreCase, an ASCII letter also passes when its other case does.
    bool isCharAvailable(char16_t unit, bool ignoreCase) const;
    void setCode(char16_t unit, bool on);
    void setAll(bool on);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    uint32_t mapSize() const { return m_mapSize; }
    bool hasMap() const { return m_map != nullptr; }

private:
    struct SystemFree {
        void operator()(uint8_t* map) const;
    };

    void build(std::u16string_view restrict);
    void setRange(char16_t first, char16_t last, bool on);

    bool m_enabled;
    uint32_t m_mapSize = kMapSize;
    std::unique_ptr<uint8_t, SystemFree> m_map;
};

} // namespace vyr
