#pragma once

// What a player keeps of device fonts: its last four faces, most recently
// used first, with the font-engine font found for each; the last format a
// device selected; and the font engine that finds fonts and fallbacks.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/uikit/UIFont.h"
#include "player/core/player/TextEngineLockState.h"
#include "player/text/device/ECharFormat.h"

namespace fontengine {
struct FontObject;
}

namespace coreplayer {
class CorePlayer;
class FontEngineHost;
} // namespace coreplayer

namespace vyr {

class DeviceGlyphImages;

class DeviceFaceCache final {
public:
    static constexpr int32_t kCapacity = 4;
    // Style bits of a face: bit 1 bold, bit 0 italic.
    static constexpr int32_t kBoldStyle = 2;
    static constexpr int32_t kItalicStyle = 1;

    explicit DeviceFaceCache(coreplayer::CorePlayer* player);
    ~DeviceFaceCache();
    DeviceFaceCache(const DeviceFaceCache&) = delete;
    DeviceFaceCache& operator=(const DeviceFaceCache&) = delete;

    // The player's cache, shared by its text devices: made for the first
    // and deleted with the last, whose player's heap still holds its fonts.
    static DeviceFaceCache* acquire(coreplayer::CorePlayer* player);
    static void release(DeviceFaceCache* cache);

    // The face made for this name (compared literally), size and style, moved
    // to the front; null when none is cached.
    std::shared_ptr<const host::UIFont> find(const std::string& name, float size, int32_t style);
    // At the front; the least recently used face goes when four are held.
    void insert(std::shared_ptr<const host::UIFont> font, const std::string& name, float size, int32_t style);
    // The engine font kept beside the face; null when none was found yet.
    fontengine::FontObject* engineFontOf(const host::UIFont* font, int32_t style, float size) const;
    void setEngineFont(const host::UIFont* font, int32_t style, float size, fontengine::FontObject* engineFont);
    int32_t count() const { return m_count; }
    const std::string& nameAt(int32_t index) const { return m_items[size_t(index)].name; }

    const coreplayer::ECharFormat* rememberedFormat() const { return m_remembered.get(); }
    void rememberFormat(const coreplayer::ECharFormat& format);

    // Null when the font engine could not be started.
    coreplayer::FontEngineHost* engine() const { return m_engine.get(); }
    // The glyph images of the engine's fonts; null without an engine.
    DeviceGlyphImages* glyphImages() const { return m_glyphs.get(); }

private:
    struct Item {
        std::shared_ptr<const host::UIFont> font;
        std::string name;
        float size = 0;
        int32_t style = 0;
        fontengine::FontObject* engineFont = nullptr;
    };
    const Item* itemOf(const host::UIFont* font, int32_t style, float size) const;
    void moveToFront(int32_t index);

    std::array<Item, kCapacity> m_items;
    int32_t m_count = 0;
    std::unique_ptr<coreplayer::ECharFormat> m_remembered;
    // The lock of the cache's own engine, which no line layout shares.
    coreplayer::TextEngineLockState m_engineLock;
    std::unique_ptr<coreplayer::FontEngineHost> m_engine;
    std::unique_ptr<DeviceGlyphImages> m_glyphs;
    coreplayer::CorePlayer* m_player;
    int32_t m_users = 0;
};

} // namespace vyr
